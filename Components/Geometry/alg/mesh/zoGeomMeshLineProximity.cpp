// Line proximity: the segments of a mesh's line array within a distance of a vertex.
//
// Each query walks the vertex octree over the box of half-size d around the vertex in gap mode,
// so the candidates are the rows of the leaves met plus the gap lists of the inner nodes met,
// which together hold every segment meeting the box (see zoGeomMeshOctreeGaps.h); without the
// gap lists a segment that crosses an absent child's space near the vertex would be missed.
// Visit stamps test each segment once per query. The cheap tests run first (per-axis box
// rejection or the sphere test, then the end distances in float), the exact segment distance in
// double last. The batch collects (vertex, count, lines) records in one stream and builds the
// table in two passes. O(ends * candidates per box).

#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"

namespace zoGeom {

namespace {

float dist2(float const* a, float const* p) {
  float const x = a[0] - p[0], y = a[1] - p[1], z = a[2] - p[2];
  return x * x + y * y + z * z;
}

// The closeness rule; r2 is the float square, compared widened to double for the segment.
bool isClose(float const* p, float const* a, float const* b, float r2) {
  if (r2 > dist2(a, p) || r2 > dist2(b, p))
    return true;
  zoLinear::Point const A(a[0], a[1], a[2]), B(b[0], b[1], b[2]), P(p[0], p[1], p[2]);
  zoLinear::Point const r = zoLinear::ParamLine(A, B - A).projectBounded(P, 0.0, 1.0);
  return static_cast<double>(r2) > zoLinear::distance2(P, r);
}

BoundingBox boxAround(float const* p, float d) {
  return BoundingBox(p[0] - d, p[1] - d, p[2] - d, p[0] + d, p[1] + d, p[2] + d);
}

// The table itself when it has gap lists, else a copy given them (kept in own).
OctreeLines const* tableWithGaps(CompactMesh const& mesh, Octree const& octree,
                                 OctreeLines const& lines, std::unique_ptr<OctreeLines>& own) {
  if (lines.hasGaps() || octree.getNumVoxels() < 1)
    return &lines;
  own.reset(new OctreeLines(lines.getData()));
  computeOctreeGaps(mesh, octree, *own);
  return own.get();
}

// The segment's two ends, or false for an end outside the vertices.
bool segmentEnds(int const* lines, int l, int V, int& i, int& j) {
  i = lines[2 * static_cast<std::size_t>(l)];
  j = lines[2 * static_cast<std::size_t>(l) + 1];
  return static_cast<unsigned>(i) < static_cast<unsigned>(V) &&
         static_cast<unsigned>(j) < static_cast<unsigned>(V);
}

} // namespace

MeshLineProximity::MeshLineProximity(CompactMesh const& mesh_, Octree const& octree_,
                                     OctreeLines const& lines_)
    : mesh(&mesh_), octree(&octree_), lines(&lines_) {}

void MeshLineProximity::compute(double d) {
  int const V = mesh->getNumVertices();
  int const L = mesh->getNumLines();
  if (!(d > 0.0) || V < 1 || L < 1) {
    ArrayOfSets empty(V, 0);
    closeLines.swap(empty);
    return;
  }
  float const* xyz = mesh->getVerticesRaw();
  int const* segs = mesh->getLinesRaw();
  float const df = static_cast<float>(d);
  float const r2 = static_cast<float>(d * d);
  std::unique_ptr<OctreeLines> own;
  OctreeLines const* table = tableWithGaps(*mesh, *octree, *lines, own);

  BitVector handled(V);
  zo::vector<int> stream;
  VisitStamps marks(L);
  OctreeBBoxIntersectIt it(*octree);
  it.setGaps(table);
  for (int k = 0; k < L; ++k) {
    int ends[2];
    if (!segmentEnds(segs, k, V, ends[0], ends[1]))
      continue;
    for (int v : ends) {
      if (handled.test(v))
        continue;
      handled.set(v);
      stream.push_back(v);
      std::size_t const countAt = stream.size();
      stream.push_back(0);
      marks.advance();
      float const* p = xyz + 3 * static_cast<std::size_t>(v);
      BoundingBox const box = boxAround(p, df);
      int count = 0;
      for (it.reset(box); it.valid(); it.next()) {
        int const* items = nullptr;
        int const n = table->getNodeItems(it.get(), items);
        for (int j = 0; j < n; ++j) {
          int const l = items[j];
          if (!marks.visit(l))
            continue;
          int a, b;
          if (!segmentEnds(segs, l, V, a, b) || a == v || b == v)
            continue;
          float const* pa = xyz + 3 * static_cast<std::size_t>(a);
          float const* pb = xyz + 3 * static_cast<std::size_t>(b);
          bool outside = false;
          for (int c = 0; c < 3 && !outside; ++c)
            outside =
                (pa[c] < box[c] && pb[c] < box[c]) || (pa[c] > box[c + 3] && pb[c] > box[c + 3]);
          if (outside || !isClose(p, pa, pb, r2))
            continue;
          stream.push_back(l);
          ++count;
        }
      }
      stream[countAt] = count;
    }
  }

  zo::vector<int> starts(static_cast<std::size_t>(V), 0);
  int total = 0;
  for (std::size_t at = 0; at < stream.size(); at += 2 + static_cast<std::size_t>(stream[at + 1])) {
    starts[stream[at]] = stream[at + 1];
    total += stream[at + 1];
  }
  for (int v = 0, sum = 0; v < V; ++v) {
    int const c = starts[v];
    starts[v] = sum;
    sum += c;
  }
  ArrayOfSets result(V, total);
  std::copy(starts.begin(), starts.end(), result.getStarts());
  int* elements = result.getElements();
  for (std::size_t at = 0; at < stream.size(); at += 2 + static_cast<std::size_t>(stream[at + 1]))
    std::copy(stream.begin() + static_cast<std::ptrdiff_t>(at + 2),
              stream.begin() + static_cast<std::ptrdiff_t>(at + 2 + stream[at + 1]),
              elements + starts[stream[at]]);
  closeLines.swap(result);
}

bool MeshLineProximity::checkClose(int a, int b) const {
  MeshSequence const& strips = mesh->getLineStrips();
  int const numStrips = strips.getNumRows();
  if (static_cast<unsigned>(a) >= static_cast<unsigned>(numStrips) ||
      static_cast<unsigned>(b) >= static_cast<unsigned>(numStrips))
    return false;
  auto rowOf = [&strips](int row, int const*& pts) {
    pts = strips.getRow(row);
    int const avail = strips.getNumPoints() - strips.getRowStart(row);
    return pts ? std::max(0, std::min(strips.getRowLength(row), avail)) : 0;
  };
  int const* pa = nullptr;
  int const* pb = nullptr;
  int const na = rowOf(a, pa), nb = rowOf(b, pb);
  if (nb == 0)
    return true;
  // Strip a's vertices sorted: a membership test without a bit set over every vertex.
  zo::vector<int> onA(pa, pa + na);
  std::sort(onA.begin(), onA.end());
  int const* segs = mesh->getLinesRaw();
  int const L = mesh->getNumLines();
  for (int i = 0; i < nb; ++i) {
    int const* close = nullptr;
    int const n = closeLines.getSet(pb[i], close);
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      found =
          static_cast<unsigned>(close[j]) < static_cast<unsigned>(L) &&
          std::binary_search(onA.begin(), onA.end(), segs[2 * static_cast<std::size_t>(close[j])]);
    if (!found)
      return false;
  }
  return true;
}

bool MeshLineProximity::checkLineStripsClose(int a, int b) const {
  return checkClose(a, b) && checkClose(b, a);
}

namespace MeshLineProximity2 {

Context::Context(int n, Octree const& octree)
    : m_n(std::max(n, 0)), m_marks(n), m_result(n), m_it(octree) {}

Context::~Context() = default;

Alg::Alg(CompactMesh const& mesh, Octree const& octree, OctreeLines const& lines)
    : m_mesh(&mesh), m_octree(&octree), m_lines(&lines), m_vertices(mesh.getVerticesRaw()),
      m_lineIndices(mesh.getLinesRaw()), m_numLines(mesh.getNumLines()) {}

Alg::~Alg() { delete m_ownLines; }

void Alg::compute(float d) {
  if (!m_ownLines && !m_lines->hasGaps() && m_octree->getNumVoxels() > 0) {
    std::unique_ptr<OctreeLines> own;
    tableWithGaps(*m_mesh, *m_octree, *m_lines, own);
    m_ownLines = own.release();
  }
  int const V = m_mesh->getNumVertices();
  m_spheres.resize(4 * m_numLines);
  for (int l = 0; l < m_numLines; ++l) {
    int a, b;
    float* s = m_spheres.data() + 4 * static_cast<std::size_t>(l);
    if (!segmentEnds(m_lineIndices, l, V, a, b)) {
      s[0] = s[1] = s[2] = 0.0f;
      s[3] = -1.0f; // never close
      continue;
    }
    zoLinear::PointFlt const A(m_vertices[3 * a], m_vertices[3 * a + 1], m_vertices[3 * a + 2]);
    zoLinear::PointFlt const B(m_vertices[3 * b], m_vertices[3 * b + 1], m_vertices[3 * b + 2]);
    zoLinear::PointFlt const c = zoLinear::combine(0.5f, A, 0.5f, B);
    s[0] = c.x;
    s[1] = c.y;
    s[2] = c.z;
    s[3] = zoLinear::distance(A, B);
  }
  m_d = d > 0.0f ? d : 0.0f;
  m_d2 = m_d * m_d;
}

zo::Reference<Context> Alg::allocContext() {
  return zo::Reference<Context>(new Context(m_numLines, *m_octree));
}

int Alg::getCloseLines(Context& context, int vertex, int const*& lines) {
  lines = context.m_result.data();
  int const V = m_mesh->getNumVertices();
  if (m_spheres.size() != 4 * m_numLines || m_numLines < 1 || !(m_d > 0.0f) ||
      static_cast<unsigned>(vertex) >= static_cast<unsigned>(V))
    return 0;
  if (context.m_n < m_numLines) {
    context.m_n = m_numLines;
    context.m_marks.resize(m_numLines);
    context.m_result.resize(m_numLines);
    lines = context.m_result.data();
  }
  OctreeLines const* table = m_ownLines ? m_ownLines : m_lines;
  float const* p = m_vertices + 3 * static_cast<std::size_t>(vertex);
  float const dR = m_d;
  context.m_marks.advance();
  int count = 0;
  int* out = context.m_result.data();
  // The walk reads the box while it runs.
  BoundingBox const box = boxAround(p, m_d);
  context.m_it.setGaps(table);
  for (context.m_it.reset(box); context.m_it.valid(); context.m_it.next()) {
    int const* items = nullptr;
    int const n = table->getNodeItems(context.m_it.get(), items);
    for (int j = 0; j < n; ++j) {
      int const l = items[j];
      if (!context.m_marks.visit(l) || l >= m_numLines)
        continue;
      int a, b;
      if (!segmentEnds(m_lineIndices, l, V, a, b) || a == vertex || b == vertex)
        continue;
      float const* s = m_spheres.data() + 4 * static_cast<std::size_t>(l);
      float const reach = dR + s[3];
      if (dist2(s, p) > reach * reach)
        continue;
      if (isClose(p, m_vertices + 3 * static_cast<std::size_t>(a),
                  m_vertices + 3 * static_cast<std::size_t>(b), m_d2))
        out[count++] = l;
    }
  }
  return count;
}

} // namespace MeshLineProximity2

} // namespace zoGeom
