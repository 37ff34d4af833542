// Uniform and chord-length parameterizations of grid meshes. The chord tables are cumulative
// edge lengths per row and per column, normalised to [0, 1]; the forward mapping interpolates
// them bilinearly in the uniform cell of a parameter, the inverse scan-converts the grid's cells
// laid out in chord space and interpolates the uniform parameters of their corners
// barycentrically at every raster sample. All O(C R) plus the raster samples covered.
#include "Geometry/alg/mesh/zoGeomChordLengthParameterization.h"

#include <cfloat>
#include <cmath>

#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/projective/zoGeomMeshScanConverter.h"
#include "Geometry/defs/zoGeomGridMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

// Measures how far along its row and its column each grid vertex lies, and converts parameters
// between that measure and an even spacing. measureChordLengths has to run first, because both
// mappings read the tables, grid size and float range it stores and return at once while the
// tables are empty. createChordLengthMapping only reads this state; invertChordLengthMapping also
// passes the current triangle to pointSampler through members, so inversions on one object must
// run one at a time. The free functions at the end use none of this state and work on the grid
// directly.
zoString::CString const ChordLengthParameterization::attrName("ChordLengthUVs");

namespace {

// Whether the grid's vertex array holds its C x R vertices.
bool holdsGrid(GridMesh const& grid) {
  // The cast comes before the multiplication so that a large grid cannot overflow int. Spare
  // vertices beyond C x R are accepted.
  return static_cast<long long>(grid.getNumColumns()) * grid.getNumRows() <= grid.getNumVertices();
}

bool isUV(MeshAttributes const& a) { return a.getDimension() == 2 && a.hasStorage(); }

float edgeLength(MeshVertex const& a, MeshVertex const& b) {
  float const dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// Cumulative lengths of the n points point(0) .. point(n - 1) into out[0 .. n-1], normalised
// to end at 1 unless the total is below epsilonTolFlt (or NaN).
template <class PointAt> void chordTable(int n, PointAt&& point, float* out) {
  out[0] = 0.0f;
  for (int j = 1; j < n; ++j)
    out[j] = out[j - 1] + edgeLength(point(j - 1), point(j));
  float const total = out[n - 1];
  if (std::fabs(total) >= zoLinear::epsilonTolFlt && n > 1) {
    float const scale = 1.0f / total;
    for (int j = 1; j < n; ++j)
      out[j] *= scale;
  }
}

// trunc(x / d) as a cell index, clamped to [0, cells]; a quotient that is not a finite number
// below cells (d rounded to 0, say) is the last cell's end.
int cellOf(float x, float d, int cells) {
  float const q = x / d;
  // NaN fails this test and the one below, so 0 / 0 gives cells, while a negative quotient gives
  // 0. The range is settled before the cast because converting an out-of-range float to int is
  // undefined. With x = 0.6, d = 0.25 and 4 cells, q = 2.4 gives cell 2.
  if (!(q >= 0.0f))
    return q < 0.0f ? 0 : cells;
  return q < static_cast<float>(cells) ? static_cast<int>(q) : cells;
}

} // namespace

ChordLengthParameterization::ChordLengthParameterization() = default;

ChordLengthParameterization::~ChordLengthParameterization() = default;

void ChordLengthParameterization::measureChordLengths(GridMesh const& grid,
                                                      zoLinear::Range2d const& range) {
  // Cleared before the checks, so a rejected grid leaves no tables from an earlier measurement
  // behind.
  m_u.clear();
  m_v.clear();
  m_columns = m_rows = 0;
  if (!holdsGrid(grid) || grid.getNumColumns() < 1 || grid.getNumRows() < 1)
    return;
  int const C = grid.getNumColumns(), R = grid.getNumRows();
  m_columns = C;
  m_rows = R;
  m_uLow = static_cast<float>(range.lo.x);
  m_uHigh = static_cast<float>(range.hi.x);
  m_vLow = static_cast<float>(range.lo.y);
  m_vHigh = static_cast<float>(range.hi.y);
  std::size_t const n = static_cast<std::size_t>(C) * static_cast<std::size_t>(R);
  m_u.assign(n, 0.0f);
  m_v.assign(n, 0.0f);
  MeshVertex const* p = grid.getVertices();
  for (int i = 0; i < R; ++i)
    chordTable(
        C, [&](int j) -> MeshVertex const& { return p[j + std::size_t(i) * C]; },
        m_u.data() + std::size_t(i) * C);
  // Each column fills a contiguous run of R entries, so this table is transposed against m_u. With
  // C = 3 and R = 2, the vertex at column 1, row 1 is m_u[4] but m_v[3].
  for (int i = 0; i < C; ++i)
    chordTable(
        R, [&](int j) -> MeshVertex const& { return p[i + std::size_t(j) * C]; },
        m_v.data() + std::size_t(i) * R);
}

void ChordLengthParameterization::createChordLengthMapping(MeshAttributes const& in,
                                                           MeshAttributes& out) const {
  if (m_u.empty() || m_columns < 2 || m_rows < 2 || !isUV(in) || !isUV(out))
    return;
  int const N = in.getNumElements();
  if (out.getNumElements() < N)
    return;
  int const C = m_columns, R = m_rows;
  float const spanU = m_uHigh - m_uLow, spanV = m_vHigh - m_vLow;
  float const* src = in.getData();
  float* dst = out.getData();
  // Returning here keeps the zero span out of the divisions below.
  if (spanU == 0.0f || spanV == 0.0f) {
    if (src != dst)
      std::copy(src, src + 2 * static_cast<std::size_t>(N), dst);
    return;
  }
  float const du = spanU / static_cast<float>(C - 1);
  float const dv = spanV / static_cast<float>(R - 1);
  double const P = 1.0 / (static_cast<double>(du) * static_cast<double>(dv));
  for (int k = 0; k < N; ++k) {
    // Both components are read before anything is written, which is what lets in and out share
    // storage.
    float const s = src[2 * std::size_t(k)], t = src[2 * std::size_t(k) + 1];
    float* o = dst + 2 * std::size_t(k);
    // Written as a negated conjunction so that NaN also takes this branch. The result is not
    // clamped: over the range [2, 4], s = 5 gives 1.5.
    if (!(s >= m_uLow && s <= m_uHigh && t >= m_vLow && t <= m_vHigh)) {
      o[0] = (s - m_uLow) / spanU;
      o[1] = (t - m_vLow) / spanV;
      continue;
    }
    float x = s - m_uLow;
    int c0 = cellOf(x, du, C - 1);
    // A parameter on the high bound lands one past the last cell. Stepping back keeps c0 + 1 a
    // valid column, and setting x to the full span puts the weight on that last column: with C = 5
    // and a span of 1, x = 1 gives c0 = 3 and the weight goes to column 4.
    if (c0 >= C - 1) {
      c0 = C - 2;
      x = spanU;
    }
    float y = t - m_vLow;
    int r0 = cellOf(y, dv, R - 1);
    if (r0 >= R - 1) {
      r0 = R - 2;
      y = spanV;
    }
    float su = 0.0f, sv = 0.0f;
    int const corners[4][2] = {{c0, r0}, {c0, r0 + 1}, {c0 + 1, r0}, {c0 + 1, r0 + 1}};
    for (auto const& cr : corners) {
      int const c = cr[0], r = cr[1];
      float const ex = std::fabs(x - static_cast<float>(c) * du);
      float const ey = std::fabs(y - static_cast<float>(r) * dv);
      // The weight is the area of the sub-rectangle opposite the corner, and P divides by the
      // cell's area. For du = 0.25 and x = 0.3125, column 1 gets the factor 0.1875 / 0.25 = 0.75
      // and column 2 gets 0.25.
      float const w =
          static_cast<float>((static_cast<double>(du) - ex) * P * (static_cast<double>(dv) - ey));
      su += w * m_u[c + std::size_t(r) * C];
      sv += w * m_v[r + std::size_t(c) * R];
    }
    o[0] = su;
    o[1] = sv;
  }
}

void ChordLengthParameterization::invertChordLengthMapping(int width, int height, float margin,
                                                           MeshAttributes& target) {
  if (m_u.empty() || m_columns < 2 || m_rows < 2 || !isUV(target) || width < 1 || height < 1 ||
      static_cast<long long>(width) * height > target.getNumElements())
    return;
  int const C = m_columns, R = m_rows;
  m_target = &target;
  m_width = width;
  // The steps are only multiplied by, so a range of zero width needs no special case here, unlike
  // in the forward mapping.
  float const du = (m_uHigh - m_uLow) / static_cast<float>(C - 1);
  float const dv = (m_vHigh - m_vLow) / static_cast<float>(R - 1);
  MeshScanConverter scan(width, height, margin);
  scan.setPointSampleCB(&ChordLengthParameterization::pointSamplerCB, this);
  // The grid vertex of row p, column q laid out in chord space.
  auto corner = [&](int p, int q) {
    return MeshVertex(m_u[q + std::size_t(p) * C], m_v[p + std::size_t(q) * R], 1.0f);
  };
  for (int n = 0; n + 1 < R; ++n)
    for (int j = 1; j < C; ++j) {
      // b and c span the diagonal shared by the cell's two triangles, so their parameters are set
      // once and only corner 0 changes between the scans. In a 3 x 3 grid over [0, 1], the first
      // cell has b = (0, 0.5), c = (0.5, 0), and corner 0 is first (0, 0), then (0.5, 0.5). Each
      // set must be complete before its scanTriangle call, because pointSampler reads it.
      MeshVertex const b = corner(n + 1, j - 1), c = corner(n, j);
      m_a1 = static_cast<float>(j - 1) * du + m_uLow;
      m_b1 = static_cast<float>(n + 1) * dv + m_vLow;
      m_a2 = static_cast<float>(j) * du + m_uLow;
      m_b2 = static_cast<float>(n) * dv + m_vLow;
      m_a0 = static_cast<float>(j - 1) * du + m_uLow;
      m_b0 = static_cast<float>(n) * dv + m_vLow;
      scan.scanTriangle(corner(n, j - 1), b, c);
      m_a0 = static_cast<float>(j) * du + m_uLow;
      m_b0 = static_cast<float>(n + 1) * dv + m_vLow;
      scan.scanTriangle(corner(n + 1, j), b, c);
    }
  // Makes pointSampler do nothing again once the inversion ends.
  m_target = nullptr;
}

void ChordLengthParameterization::pointSampler(int column, int row, float w1, float w2) {
  // The column is checked by itself because an excess one would fold into the next row: at width
  // 4, column 5 of row 0 has the index of column 1, row 1.
  if (!m_target || !isUV(*m_target) || column < 0 || column >= m_width || row < 0)
    return;
  long long const index = column + static_cast<long long>(row) * m_width;
  if (index >= m_target->getNumElements())
    return;
  // The three weights sum to 1, so the first follows from the others. With w1 = w2 = 0.25 and
  // corner values 0, 0 and 0.5, o[0] is 0.125.
  float const w0 = 1.0f - w1 - w2;
  float* o = m_target->element(static_cast<int>(index));
  o[0] = w0 * m_a0 + w1 * m_a1 + w2 * m_a2;
  o[1] = w0 * m_b0 + w1 * m_b1 + w2 * m_b2;
}

void ChordLengthParameterization::pointSamplerCB(void* self, int column, int row, float w1,
                                                 float w2) {
  // self must be the object registered with setPointSampleCB, as the cast is unchecked.
  static_cast<ChordLengthParameterization*>(self)->pointSampler(column, row, w1, w2);
}

void measureMaximumChordLengths(GridMesh const& grid, float& maxU, float& maxV) {
  maxU = maxV = 0.0f;
  if (!holdsGrid(grid))
    return;
  int const C = grid.getNumColumns(), R = grid.getNumRows();
  MeshVertex const* p = grid.getVertices();
  for (int i = 0; i < R; ++i) {
    float length = 0.0f;
    for (int j = 0; j + 1 < C; ++j)
      length += edgeLength(p[j + std::size_t(i) * C], p[j + 1 + std::size_t(i) * C]);
    // fmax returns the other operand when one is NaN, so a row of NaN length does not affect the
    // maximum.
    maxU = std::fmax(maxU, length);
  }
  for (int i = 0; i < C; ++i) {
    float length = 0.0f;
    for (int j = 0; j + 1 < R; ++j)
      length += edgeLength(p[i + std::size_t(j) * C], p[i + std::size_t(j + 1) * C]);
    maxV = std::fmax(maxV, length);
  }
}

void createUniformParameterization(GridMesh& grid, zoString::CString const& name,
                                   zoLinear::Range2d const& range, double margin) {
  int const C = grid.getNumColumns(), R = grid.getNumRows();
  if (C < 2 || R < 2 || !holdsGrid(grid))
    return;
  // Each bound the nearest float on the inner side of the double.
  auto lower = [](double d) {
    float const f = static_cast<float>(d);
    // The cast rounds to nearest and may land below d, outside the range; one step up brings it
    // back inside.
    return static_cast<double>(f) < d ? std::nextafterf(f, FLT_MAX) : f;
  };
  auto upper = [](double d) {
    float const f = static_cast<float>(d);
    // The mirror case: 0.1 as a float lies slightly above 0.1, so the high bound steps down.
    return static_cast<double>(f) > d ? std::nextafterf(f, -FLT_MAX) : f;
  };
  float uLow = lower(range.lo.x), vLow = lower(range.lo.y);
  float uHigh = upper(range.hi.x), vHigh = upper(range.hi.y);
  MeshAttributes* attr = grid.allocAttributes(name, 2);
  if (!attr || attr->getDimension() != 2 || !attr->getData())
    return;
  // The span is shared among R - 1 cells plus a margin at each end. With R = 5, a span of 1 and
  // margin 0.5, the inset is 1 / 5 * 0.5 = 0.1, half of the resulting 0.2 cell.
  float const mv =
      static_cast<float>(static_cast<double>(vHigh - vLow) / (2.0 * margin + (R - 1)) * margin);
  float const mu =
      static_cast<float>(static_cast<double>(uHigh - uLow) / ((C - 1) + 2.0 * margin) * margin);
  vLow += mv;
  vHigh -= mv;
  uLow += mu;
  uHigh -= mu;
  float* out = attr->getData();
  for (int i = 0; i < R; ++i) {
    float const r = static_cast<float>(i) / static_cast<float>(R - 1);
    // This blend gives exactly vLow in the first row and vHigh in the last for finite bounds.
    float const v = (1.0f - r) * vLow + r * vHigh;
    for (int j = 0; j < C; ++j) {
      float const t = static_cast<float>(j) / static_cast<float>(C - 1);
      float* o = out + 2 * (j + std::size_t(i) * C);
      o[0] = (1.0f - t) * uLow + t * uHigh;
      o[1] = v;
    }
  }
  // Sent only after the values are filled in, so listeners see finished data; the early returns
  // above send nothing.
  MeshModification mod(&grid, MeshModification::Data);
  mod.vertexAttribsModified(name);
  grid.modified(mod);
}

} // namespace zoGeom
