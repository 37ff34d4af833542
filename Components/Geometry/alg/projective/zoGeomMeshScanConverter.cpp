// Scan conversion of triangles in the unit square onto a sample grid: the rows of the
// triangle's sample box, each scanned from its first column until the run of covered samples
// ends (a triangle meets a row in one interval). O(rows x columns up to the run's end) per
// triangle, no allocation. Coverage is decided in grid units, where a sample sits at integer
// coordinates: the inside test's degeneracy guard is absolute, so in unit-square coordinates
// it would reject every triangle of a grid finer than about 1000 x 1000 cells. The sample box
// is found through the inverse of the sample mapping, so a margin of one cell or more loses no
// row or column.

#include "Geometry/alg/projective/zoGeomMeshScanConverter.h"

#include <algorithm>
#include <cmath>

#include "Geometry/alg/spatial/zoGeomPointContainment.h"

namespace zoGeom {

namespace {

// ceil(v) when up, else floor(v), clamped to [lo, hi] (lo >= 0), without overflow; cheaper
// than the library's floor and ceil, which the baseline instruction set has no instruction for.
int roundedIndex(float v, int lo, int hi, bool up) {
  if (!(v > static_cast<float>(lo)))
    return lo;
  if (!(v < static_cast<float>(hi)))
    return hi;
  int const i = static_cast<int>(v); // v > 0: truncation is floor
  return up && static_cast<float>(i) < v ? i + 1 : i;
}
int floorIndex(float v, int lo, int hi) { return roundedIndex(v, lo, hi, false); }
int ceilIndex(float v, int lo, int hi) { return roundedIndex(v, lo, hi, true); }

bool finite(MeshVertex const& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Rows and columns this far (in grid units) beyond the triangle's extent are passed over
// untested: well above the rounding of grid coordinates (a few float ulps of the grid size),
// well below a cell.
constexpr float kSlack = 0.01f;

// A sample this close to an edge in barycentric terms is tested again from the other corners.
constexpr float kNearEdge = 1e-4f;

// Whether p is covered, with wb, wc the weights of b and c. The inside test solves from corner
// a, so a sample exactly on the edge opposite a can fail by one rounding (the weights' sum
// just above 1); solved from b or c that edge's weight comes out exactly 0. Without the retry
// the border row of a grid mesh would lose samples.
bool covered(zoLinear::Point2Flt const& p, zoLinear::Point2Flt const& a,
             zoLinear::Point2Flt const& b, zoLinear::Point2Flt const& c, float& wb, float& wc) {
  float s, t;
  if (isPointInTriangleDefinitive(p, a, b, c, s, t)) {
    wb = t;
    wc = s;
    return true;
  }
  if (!(s > -kNearEdge && t > -kNearEdge && 1.0f - s - t > -kNearEdge))
    return false;
  if (isPointInTriangleDefinitive(p, b, c, a, s, t)) { // t: weight of c, s: of a
    wb = 1.0f - s - t;
    wc = t;
    return true;
  }
  if (isPointInTriangleDefinitive(p, c, a, b, s, t)) { // t: weight of a, s: of b
    wb = s;
    wc = 1.0f - s - t;
    return true;
  }
  return false;
}

} // namespace

MeshScanConverter::MeshScanConverter(int width, int height, float margin)
    : m_lastColumn(width - 1), m_lastRow(height - 1), m_margin(margin),
      m_xSpan(static_cast<float>(width - 1) + 2.0f * margin),
      m_ySpan(static_cast<float>(height - 1) + 2.0f * margin) {
  m_valid = width >= 1 && height >= 1 && std::isfinite(margin) && m_xSpan > 0.0f &&
            m_ySpan > 0.0f && std::isfinite(m_xSpan) && std::isfinite(m_ySpan);
}

MeshScanConverter::~MeshScanConverter() = default;

void MeshScanConverter::setPointSampleCB(PointSampleFunc func, void* user) {
  m_pointFunc = func;
  m_pointUser = user;
}

void MeshScanConverter::setTriangleCB(TriangleFunc func, void* user) {
  m_triangleFunc = func;
  m_triangleUser = user;
}

zoLinear::Point2Flt MeshScanConverter::toGrid(zoLinear::Point2Flt const& p) const {
  return zoLinear::Point2Flt(p.x * m_xSpan - m_margin, p.y * m_ySpan - m_margin);
}

zoLinear::Point2Flt MeshScanConverter::toGrid(MeshVertex const& p) const {
  return toGrid(zoLinear::Point2Flt(p.x, p.y));
}

int MeshScanConverter::scanGridSpan(zoLinear::Point2Flt const& a, zoLinear::Point2Flt const& b,
                                    zoLinear::Point2Flt const& c, int first, int last, int row) {
  int count = 0;
  float const y = static_cast<float>(row);
  for (int i = first; i <= last; ++i) {
    float wb, wc;
    if (covered(zoLinear::Point2Flt(static_cast<float>(i), y), a, b, c, wb, wc)) {
      if (m_pointFunc)
        m_pointFunc(m_pointUser, i, row, wb, wc);
      ++count;
    } else if (count > 0) {
      break;
    }
  }
  return count;
}

int MeshScanConverter::scanSpan(zoLinear::Point2Flt const& a, zoLinear::Point2Flt const& b,
                                zoLinear::Point2Flt const& c, int first, int last, int row) {
  if (!m_valid || row < 0 || row > m_lastRow)
    return 0;
  first = first < 0 ? 0 : first;
  last = last > m_lastColumn ? m_lastColumn : last;
  return scanGridSpan(toGrid(a), toGrid(b), toGrid(c), first, last, row);
}

int MeshScanConverter::scanTriangle(MeshVertex const& a, MeshVertex const& b, MeshVertex const& c) {
  if (!m_valid || !finite(a) || !finite(b) || !finite(c))
    return 0;
  // Lowest and highest corner by y, ties by x: only the row range depends on them.
  auto below = [](MeshVertex const& p, MeshVertex const& q) {
    return p.y < q.y || (p.y == q.y && p.x < q.x);
  };
  MeshVertex const* lo = &a;
  MeshVertex const* hi = &a;
  for (MeshVertex const* p : {&b, &c}) {
    if (below(*p, *lo))
      lo = p;
    if (below(*hi, *p))
      hi = p;
  }
  // Corners are finite here, so plain comparisons serve (fmin would be a library call).
  float const xmin = std::min(a.x, std::min(b.x, c.x));
  float const xmax = std::max(a.x, std::max(b.x, c.x));
  if (lo->y > 1.0f || hi->y < 0.0f || xmin > 1.0f || xmax < 0.0f)
    return 0;

  // The box of the unit-square rule, widened to every sample the inverse mapping puts inside
  // the triangle's extent; for margins below 1 the latter lies within the former.
  float const W = static_cast<float>(m_lastColumn), H = static_cast<float>(m_lastRow);
  float const gxmin = xmin * m_xSpan - m_margin, gxmax = xmax * m_xSpan - m_margin;
  float const gymin = lo->y * m_ySpan - m_margin, gymax = hi->y * m_ySpan - m_margin;
  int const L = m_lastRow, C = m_lastColumn;
  int const firstRow = std::min(floorIndex(H * lo->y, 0, L), ceilIndex(gymin, 0, L));
  int const lastRow = std::max(ceilIndex(H * hi->y, 0, L), floorIndex(gymax, 0, L));
  int const firstColumn = std::min(floorIndex(W * xmin, 0, C), ceilIndex(gxmin, 0, C));
  int const lastColumn = std::max(ceilIndex(W * xmax, 0, C), floorIndex(gxmax, 0, C));

  if (m_triangleFunc)
    m_triangleFunc(m_triangleUser, lastColumn - firstColumn + 1, lastRow - firstRow + 1);

  zoLinear::Point2Flt const ga = toGrid(a), gb = toGrid(b), gc = toGrid(c);
  // Per edge: its y range and slope, for the x range the triangle covers at each row.
  zoLinear::Point2Flt const g[3] = {ga, gb, gc};
  float ylo[3], yhi[3], slope[3];
  for (int e = 0; e < 3; ++e) {
    zoLinear::Point2Flt const& p = g[e];
    zoLinear::Point2Flt const& q = g[(e + 1) % 3];
    ylo[e] = std::min(p.y, q.y);
    yhi[e] = std::max(p.y, q.y);
    slope[e] = p.y == q.y ? 0.0f : (q.x - p.x) / (q.y - p.y);
  }
  int count = 0;
  for (int j = firstRow; j <= lastRow; ++j) {
    // Only the columns the triangle meets at this row's height can be covered: test those.
    float const y = static_cast<float>(j);
    if (y < gymin - kSlack || y > gymax + kSlack)
      continue;
    float const yc = std::min(std::max(y, gymin), gymax);
    float xl = gxmax, xr = gxmin;
    for (int e = 0; e < 3; ++e) {
      if (yc < ylo[e] || yc > yhi[e])
        continue;
      zoLinear::Point2Flt const& p = g[e];
      zoLinear::Point2Flt const& q = g[(e + 1) % 3];
      float x = p.x, x2 = q.x;
      if (p.y != q.y)
        x = x2 = p.x + (yc - p.y) * slope[e];
      xl = std::min(xl, std::min(x, x2));
      xr = std::max(xr, std::max(x, x2));
    }
    int const from = std::max(firstColumn, ceilIndex(xl - kSlack, 0, C));
    int const to = std::min(lastColumn, floorIndex(xr + kSlack, 0, C));
    count += scanGridSpan(ga, gb, gc, from, to, j);
  }
  return count;
}

} // namespace zoGeom
