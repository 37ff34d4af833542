// Screen-space picking by brute force with screen-space rejection: every vertex is projected
// once and given an outcode against the pick square (Cohen and Sutherland), then every
// triangle whose corners do not share an outside side is tested against the pick line with
// the library's ray/triangle tests. Nothing is built per pick, so a one-off pick costs one pass
// over the vertices and one over the triangles: O(V + T). Both passes are contiguous blocks
// on the pool above 9,999 items; the blocks' best hits are merged in block order with a strict
// comparison, so ties go to the lowest triangle index whatever the thread count.

#include "Geometry/alg/projective/zoGeomMeshRayIntersectScreen.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshIterators.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/alg/zoGeomPoolBySizePrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"

namespace zoGeom {

namespace {

// Casting to unsigned folds both bounds into one comparison: -1 becomes 4294967295, which is not
// below any count. n must not be negative, since a negative n would wrap to a huge limit and let
// bad indices through.
bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

// The nearest hit so far along one line. Until an offer succeeds t stays DBL_MAX, so the first
// acceptable hit wins; the merge in MeshClickIntersect reads a coord.triangle of -1 as no hit.
struct ClickHit {
  double t = DBL_MAX;
  MeshCoord coord;

  // Takes the hit when it is strictly nearer and not at the line's origin.
  void offer(double tt, double u, double v, int triangle) {
    // Triangles are offered in ascending order within a block, so the strict comparison keeps the
    // lowest index among equal t. A NaN t fails both comparisons and is never stored.
    if (tt < t && tt >= zoLinear::epsilonTol) {
      t = tt;
      // u and v weight the second and third corners and the first gets the remainder: u = 0.25, v
      // = 0.5 is stored as (0.25, 0.25, 0.5).
      coord = MeshCoord(1.0 - u - v, u, v, triangle);
    }
  }
};

// Each block writes only its own range of the outcode array and its own slot of m_ands, so blocks
// need no locking. initialize must come before execute, which indexes m_ands by chunk, and
// finalize after every block is done.
class MeshProjectToScreen : public zoUtil::ThreadedAlg {
public:
  MeshProjectToScreen(zoLinear::ProjMatrix const& matrix, float const* vertices, int numVertices,
                      int stride, float xmin, float xmax, float ymin, float ymax,
                      std::uint8_t* outcodes)
      : m_matrix(matrix), m_vertices(vertices), m_numVertices(numVertices), m_stride(stride),
        m_xmin(xmin), m_xmax(xmax), m_ymin(ymin), m_ymax(ymax), m_outcodes(outcodes) {}

  void initialize(int count) override {
    m_ands.assign(static_cast<std::size_t>(count < 1 ? 1 : count), zoUtil::PaddedSlot<int>{});
  }

  void execute(int chunk, int count) override {
    int begin, end;
    // A block with no vertices gets 0xFF back from project, the neutral value of the AND, so it
    // cannot affect the result in finalize.
    blockRange(m_numVertices, chunk, count, begin, end);
    // Packed xyz is the common case: a fixed stride lets the loop vectorise.
    unsigned const all = m_stride == 3 ? project(begin, end, std::integral_constant<int, 3>())
                                       : project(begin, end, m_stride);
    m_ands[static_cast<std::size_t>(chunk)].value = static_cast<int>(all);
  }

  void finalize() override {
    unsigned all = 0xFF;
    for (auto const& a : m_ands)
      all &= static_cast<unsigned>(a.value);
    // A bit that survives the AND is a side every vertex lies beyond. Codes 1, 5 and 9 leave 1, so
    // the whole mesh is left of xmin; codes 1 and 2 leave 0, because the mesh may span the square.
    m_allOutside = all != 0;
  }

  bool allOutside() const { return m_allOutside; }

private:
  // Outcodes of vertices [begin, end); returns their AND.
  template <class Stride> unsigned project(int begin, int end, Stride strideValue) const {
    // Row-vector convention: the translation is in m[12] and m[13], and w comes from m[3], m[7],
    // m[11] and m[15]. The projected z is not computed, since the outcodes test x and y only.
    double const* m = m_matrix.m;
    double const xmin = m_xmin, xmax = m_xmax, ymin = m_ymin, ymax = m_ymax;
    std::size_t const stride = static_cast<std::size_t>(static_cast<int>(strideValue));
    unsigned all = 0xFF;
    for (int i = begin; i < end; ++i) {
      float const* p = m_vertices + static_cast<std::size_t>(i) * stride;
      double const x = p[0], y = p[1], z = p[2];
      // There is no branch for w = 0. If a coordinate then comes out as NaN, it fails both
      // comparisons below and sets no bit, so it cannot by itself get a triangle rejected.
      double const inv = 1.0 / (((x * m[3] + y * m[7]) + z * m[11]) + m[15]);
      double const sx = (((x * m[0] + y * m[4]) + z * m[8]) + m[12]) * inv;
      double const sy = (((x * m[1] + y * m[5]) + z * m[9]) + m[13]) * inv;
      // Strict comparisons make a vertex on the border count as inside. With the square [-1, 1] x
      // [-1, 1], a vertex at (1.5, -2) gets 2 | 4 = 6.
      unsigned const code =
          (sx < xmin ? 1u : (sx > xmax ? 2u : 0u)) | (sy < ymin ? 4u : (sy > ymax ? 8u : 0u));
      m_outcodes[i] = static_cast<std::uint8_t>(code);
      all &= code;
    }
    return all;
  }

  zoLinear::ProjMatrix m_matrix;
  // Borrowed, like m_outcodes: both arrays belong to the caller and must outlive the run.
  // m_outcodes needs room for m_numVertices entries.
  float const* m_vertices;
  int m_numVertices;
  int m_stride;
  float m_xmin, m_xmax, m_ymin, m_ymax;
  std::uint8_t* m_outcodes;
  zo::vector<zoUtil::PaddedSlot<int>> m_ands;
  bool m_allOutside = false;
};

// The pick line in the two forms the ray tests take.
struct PickLine {
  // The direction is taken as given, without normalizing. end stays zero because test does not
  // read it in this form.
  explicit PickLine(zoLinear::Line const& line)
      : isParam(false), dir{line.direction.x, line.direction.y, line.direction.z},
        origin{line.origin.x, line.origin.y, line.origin.z},
        originFlt{static_cast<float>(line.origin.x), static_cast<float>(line.origin.y),
                  static_cast<float>(line.origin.z)} {}
  explicit PickLine(zoLinear::ParamLine const& line)
      : isParam(true), origin{line.origin.x, line.origin.y, line.origin.z} {
    // dir is normalized while end keeps the full length: origin (1, 0, 0) with direction (0, 0, 5)
    // gives dir (0, 0, 1) and end (1, 0, 5). The yes/no test uses end, the coordinate computation
    // uses dir.
    zoLinear::Normal const unit(line.direction);
    dir[0] = unit.x;
    dir[1] = unit.y;
    dir[2] = unit.z;
    end[0] = line.origin.x + line.direction.x;
    end[1] = line.origin.y + line.direction.y;
    end[2] = line.origin.z + line.direction.z;
  }

  // Offers the hit of the triangle to best.
  void test(float const* c0, float const* c1, float const* c2, int triangle, ClickHit& best) const {
    // Left unset on purpose: both miss paths return before the values are read. In the ParamLine
    // form checkRayTriangle decides first and rayTriangleCoord runs only for triangles that
    // passed; in the Line form one call does both.
    double t, u, v;
    if (isParam) {
      if (!checkRayTriangle(origin, end, c0, c1, c2))
        return;
      rayTriangleCoord(origin, dir, c0, c1, c2, t, u, v);
    } else if (!intersectRayTriangle(dir, originFlt, c0, c1, c2, t, u, v)) {
      return;
    }
    best.offer(t, u, v, triangle);
  }

  bool isParam;
  double dir[3] = {0, 0, 0};
  double origin[3];
  double end[3] = {0, 0, 0};
  float originFlt[3] = {0, 0, 0};
};

// The corners of the next triangle when it is to be ray-tested: in range, not degenerate by
// index, and not wholly beyond one side of the square.
struct TriangleFilter {
  // The filter only borrows its arrays, so copies are cheap and share the same outcodes. Whoever
  // owns the outcodes must keep them alive for as long as any copy is in use.
  float const* vertices;
  std::size_t stride;
  std::uint8_t const* outcodes;
  int numVertices;

  bool corners(int i0, int i1, int i2, float const*& c0, float const*& c1, float const*& c2) const {
    if (i1 == i0 || i1 == i2)
      return false;
    // Must stay ahead of the outcode lookup, which would otherwise read outside the array for a
    // bad index.
    if (!inRange(i0, numVertices) || !inRange(i1, numVertices) || !inRange(i2, numVertices))
      return false;
    // Conservative rejection: corner codes 1, 5 and 9 share bit 1 and are dropped, while 1, 4 and
    // 0 share nothing and go on to the ray test, even if the triangle in fact misses the square.
    if ((outcodes[i0] & outcodes[i1] & outcodes[i2]) != 0)
      return false;
    // Widened before multiplying, because the product can exceed int in a large mesh: index
    // 1,000,000,000 with stride 3 already does.
    c0 = vertices + static_cast<std::size_t>(i0) * stride;
    c1 = vertices + static_cast<std::size_t>(i1) * stride;
    c2 = vertices + static_cast<std::size_t>(i2) * stride;
    return true;
  }
};

// Finds the nearest hit of one line over all triangles of the iterator. Each block searches its
// own index range with its own iterator and leaves one candidate in its slot; finalize picks the
// winner on a single pass over the slots.
template <class Iterator> class MeshClickIntersect : public zoUtil::ThreadedAlg {
public:
  MeshClickIntersect(TriangleFilter const& filter, zo::Reference<Iterator> const& iterator,
                     PickLine const& line)
      : m_filter(filter), m_iterator(iterator), m_line(line) {}

  void initialize(int count) override {
    m_hits.assign(static_cast<std::size_t>(count < 1 ? 1 : count), zoUtil::PaddedSlot<ClickHit>{});
  }

  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_iterator->numTri(), chunk, count, begin, end);
    // The slot keeps its default hit, which finalize skips.
    if (begin >= end)
      return;
    // nextTriangle advances the iterator, so blocks sharing one would disturb each other's
    // position. The clone is moved to the block's first triangle, and the shared iterator is left
    // where it was.
    zo::Reference<Iterator> it = m_iterator->clone();
    it->seek(begin);
    ClickHit best;
    // k and the iterator must move in step, because k is the triangle index reported. That is why
    // nextTriangle is called before the filter: a rejected triangle still uses up its number.
    for (int k = begin; k < end; ++k) {
      int i0, i1, i2;
      if (!it->nextTriangle(i0, i1, i2))
        break;
      float const *c0, *c1, *c2;
      if (m_filter.corners(i0, i1, i2, c0, c1, c2))
        m_line.test(c0, c1, c2, k, best);
    }
    m_hits[static_cast<std::size_t>(chunk)].value = best;
  }

  // m_best is not reset by initialize, so an object is meant for one pick; a second run would
  // compete with the first one's hit.
  void finalize() override {
    for (auto const& h : m_hits)
      if (h.value.coord.triangle != -1 && h.value.t < m_best.t)
        m_best = h.value;
  }

  ClickHit const& best() const { return m_best; }

private:
  TriangleFilter m_filter;
  zo::Reference<Iterator> m_iterator;
  // Held by reference, so the PickLine must outlive this object. The callers pass a temporary that
  // lasts until their call to pick has returned.
  PickLine const& m_line;
  zo::vector<zoUtil::PaddedSlot<ClickHit>> m_hits;
  ClickHit m_best;
};

// Many lines over one pass of the strips' triangles, on the caller's thread.
class MultiRayClick {
public:
  MultiRayClick(TriangleFilter const& filter, zo::vector<zoLinear::ParamLine> const& lines,
                zo::Reference<ShortTriStripIterator> const& iterator)
      : m_filter(filter), m_iterator(iterator), m_hits(lines.size()) {
    m_lines.reserve(lines.size());
    for (zoLinear::ParamLine const& l : lines)
      m_lines.emplace_back(l);
    // Parallel to m_lines. A line of zero direction has no unit vector to test with, so run passes
    // over it and its hit stays at the default.
    m_skip.reserve(lines.size());
    for (zoLinear::ParamLine const& l : lines)
      m_skip.push_back(l.direction == zoLinear::Vector::zero);
  }

  // Advances the iterator it was given, without cloning or rewinding, so it is good for one call
  // per object.
  void run() {
    int const n = m_iterator->numTri();
    std::size_t const L = m_lines.size();
    for (int k = 0; k < n; ++k) {
      int i0, i1, i2;
      if (!m_iterator->nextTriangle(i0, i1, i2))
        break;
      float const *c0, *c1, *c2;
      if (!m_filter.corners(i0, i1, i2, c0, c1, c2))
        continue;
      // The lines are the inner loop so that each triangle is fetched and filtered once, however
      // many lines there are. All lines share one square: a triangle rejected against it is missed
      // by every line.
      for (std::size_t j = 0; j < L; ++j)
        if (!m_skip[j])
          m_lines[j].test(c0, c1, c2, k, m_hits[j]);
    }
  }

  ClickHit const& hit(std::size_t j) const { return m_hits[j]; }

private:
  TriangleFilter m_filter;
  zo::Reference<ShortTriStripIterator> m_iterator;
  zo::vector<PickLine> m_lines;
  zo::vector<char> m_skip;
  zo::vector<ClickHit> m_hits;
};

// Outcodes of every vertex; null (no allocation) when every vertex lies beyond one side of
// the square, or there is nothing to project.
std::unique_ptr<std::uint8_t[]> projectToScreen(float const* vertices, int numVertices, int stride,
                                                zoLinear::ProjMatrix const& m, float xmin,
                                                float xmax, float ymin, float ymax) {
  // stride counts floats, and project reads three per vertex, so a smaller stride is refused.
  if (!vertices || numVertices <= 0 || stride < 3)
    return nullptr;
  // The array starts uninitialized; the projection fills it before any triangle looks up a code.
  std::unique_ptr<std::uint8_t[]> outcodes(new std::uint8_t[static_cast<std::size_t>(numVertices)]);
  MeshProjectToScreen project(m, vertices, numVertices, stride, xmin, xmax, ymin, ymax,
                              outcodes.get());
  poolBySize(numVertices).run(project);
  if (project.allOutside())
    outcodes.reset();
  return outcodes;
}

// Runs the two passes in order: project, then ray-test. The iterator comes from a callable so that
// it is built only once the projection has left something to test. outcodes has to stay in scope
// until click has finished, since the filter holds a raw pointer into it.
template <class Iterator, class MakeIterator>
ClickHit pick(float const* vertices, int numVertices, int stride, zoLinear::ProjMatrix const& m,
              float xmin, float xmax, float ymin, float ymax, PickLine const& line,
              MakeIterator makeIterator) {
  std::unique_ptr<std::uint8_t[]> const outcodes =
      projectToScreen(vertices, numVertices, stride, m, xmin, xmax, ymin, ymax);
  if (!outcodes)
    return ClickHit();
  zo::Reference<Iterator> const iterator = makeIterator();
  TriangleFilter const filter{vertices, static_cast<std::size_t>(stride), outcodes.get(),
                              numVertices};
  MeshClickIntersect<Iterator> click(filter, iterator, line);
  poolBySize(iterator->numTri()).run(click);
  return click.best();
}

// The integer square [x - r, x + r] x [y - r, y + r], formed without overflow.
void integerSquare(int x, int y, int r, float& xmin, float& xmax, float& ymin, float& ymax) {
  // In int, x = 2147483647 with r = 1 would overflow; in long long the sum is 2147483648. The
  // conversion to float rounds beyond 2^24, so 16777217 becomes 16777216.
  long long const X = x, Y = y, R = r;
  xmin = static_cast<float>(X - R);
  xmax = static_cast<float>(X + R);
  ymin = static_cast<float>(Y - R);
  ymax = static_cast<float>(Y + R);
}

// Shared by the Line and ParamLine overloads for indexed triangles. Vertices are packed xyz, hence
// the stride of 3, and the matrix is widened to double for the projection.
MeshCoord pickIndexed(float const* vertices, int numVertices, int const* triangles,
                      int numTriangles, zoLinear::ProjMatrixFlt const& m, int x, int y, int r,
                      PickLine const& line) {
  float xmin, xmax, ymin, ymax;
  integerSquare(x, y, r, xmin, xmax, ymin, ymax);
  return pick<RawTriIterator>(
             vertices, numVertices, 3, zoLinear::ProjMatrix(m), xmin, xmax, ymin, ymax, line,
             [&] {
               return zo::Reference<RawTriIterator>(new RawTriIterator(numTriangles, triangles));
             })
      .coord;
}

} // namespace

MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices, int const* triangles,
                                 int numTriangles, zoLinear::ProjMatrixFlt const& m, int x, int y,
                                 int r, zoLinear::Line const& line) {
  return pickIndexed(vertices, numVertices, triangles, numTriangles, m, x, y, r, PickLine(line));
}

MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices, int const* triangles,
                                 int numTriangles, zoLinear::ProjMatrixFlt const& m,
                                 zoLinear::Line const& line) {
  // Centre (0, 0) and radius 1 give the square [-1, 1] x [-1, 1], the x and y extent of the
  // canonical view volume after division by w, so only triangles wholly beyond one side of the
  // view are skipped.
  return meshRayIntersectScreen(vertices, numVertices, triangles, numTriangles, m, 0, 0, 1, line);
}

MeshCoord meshRayIntersectScreen(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m, int x,
                                 int y, int r, zoLinear::Line const& line) {
  return meshRayIntersectScreen(mesh.getVerticesRaw(), mesh.getNumVertices(),
                                mesh.getTrianglesRaw(), mesh.getNumTriangles(), m, x, y, r, line);
}

MeshCoord meshRayIntersectScreen(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m,
                                 zoLinear::Line const& line) {
  return meshRayIntersectScreen(mesh, m, 0, 0, 1, line);
}

MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices, int const* triangles,
                                 int numTriangles, zoLinear::ProjMatrixFlt const& m, int x, int y,
                                 int r, zoLinear::ParamLine const& line) {
  // The ParamLine constructor of PickLine is chosen here, so hits are decided by checkRayTriangle
  // from the line's two end points.
  return pickIndexed(vertices, numVertices, triangles, numTriangles, m, x, y, r, PickLine(line));
}

MeshCoord meshRayIntersectScreen(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m, int x,
                                 int y, int r, zoLinear::ParamLine const& line) {
  return meshRayIntersectScreen(mesh.getVerticesRaw(), mesh.getNumVertices(),
                                mesh.getTrianglesRaw(), mesh.getNumTriangles(), m, x, y, r, line);
}

MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices, int stride,
                                 MeshSequenceShort const& strips, zoLinear::ProjMatrixFlt const& m,
                                 int x, int y, int r, zoLinear::ParamLine const& line, double& t) {
  float xmin, xmax, ymin, ymax;
  integerSquare(x, y, r, xmin, xmax, ymin, ymax);
  ClickHit const hit = pick<ShortTriStripIterator>(
      vertices, numVertices, stride, zoLinear::ProjMatrix(m), xmin, xmax, ymin, ymax,
      PickLine(line),
      [&] { return zo::Reference<ShortTriStripIterator>(new ShortTriStripIterator(strips)); });
  // Written on a miss too, when it is DBL_MAX, so the caller need not preset it.
  t = hit.t;
  return hit.coord;
}

void meshRayIntersectScreen(float const* vertices, int numVertices, int stride,
                            MeshSequenceShort const& strips, zoLinear::ProjMatrix const& m,
                            float xmin, float xmax, float ymin, float ymax,
                            zo::vector<zoLinear::ParamLine> const& lines, zo::vector<double>& ts,
                            zo::vector<MeshCoord>& coords) {
  // Both outputs are sized and filled with misses before any early return, so the caller always
  // gets one entry per line and old contents are discarded.
  ts.assign(lines.size(), DBL_MAX);
  coords.assign(lines.size(), MeshCoord());
  if (lines.empty())
    return;
  // The square and the matrix arrive in the types projectToScreen takes, so integerSquare and the
  // widening are not needed. One projection serves all the lines.
  std::unique_ptr<std::uint8_t[]> const outcodes =
      projectToScreen(vertices, numVertices, stride, m, xmin, xmax, ymin, ymax);
  if (!outcodes)
    return;
  TriangleFilter const filter{vertices, static_cast<std::size_t>(stride), outcodes.get(),
                              numVertices};
  MultiRayClick click(filter, lines,
                      zo::Reference<ShortTriStripIterator>(new ShortTriStripIterator(strips)));
  click.run();
  // Results go back by position: entry j belongs to lines[j], and a skipped or missed line gets
  // its default hit.
  for (std::size_t j = 0; j < lines.size(); ++j) {
    ts[j] = click.hit(j).t;
    coords[j] = click.hit(j).coord;
  }
}

} // namespace zoGeom
