#include "Geometry/alg/mesh/zoGeomMeshIntersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::MeshIntersect;
using zoGeom::MeshIntersectPair;
using zoGeom::Octree;
using zoGeom::OctreeTris;
using zoLinear::AffineMatrix;
using zoLinear::Point;
using zoUtil::ThreadPool;
using Pairs = std::set<std::pair<int, int>>;
using Records = std::deque<MeshIntersectPair>;

class MeshIntersectTest : public ::testing::Test {
protected:
  void TearDown() override { ThreadPool::setSharedThreadCount(0); }
};

// A mesh's vertex octree at a leaf size (in the vertices' box, as the cache builds it) and its
// triangle table with gap lists.
struct Indexed {
  explicit Indexed(CompactMesh const& m, int leafSize = 16) : mesh(m) {
    BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    octree = new Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
    zoGeom::computeOctreeTris(mesh, *octree, tris);
  }
  CompactMesh const& mesh;
  zo::Reference<Octree> octree;
  OctreeTris tris;
};

Point corner(CompactMesh const& m, int t, int k, AffineMatrix const* matrix = nullptr) {
  float const* v = m.getVerticesRaw() + 3 * m.getTrianglesRaw()[3 * t + k];
  Point const p(v[0], v[1], v[2]);
  return matrix ? p * *matrix : p;
}

double scaleOf(CompactMesh const& m) {
  BoundingBox box;
  zoGeom::meshBoundingBox(m, box);
  return box.diagonalLength();
}

// The reference test of one pair: shared vertex indices skip a pair of one mesh, then the same
// triangle/triangle test, with a's corners mapped for two meshes.
bool crosses(CompactMesh const& m1, int a, CompactMesh const& m2, int b,
             AffineMatrix const* matrix) {
  int const* ta = m1.getTrianglesRaw() + 3 * a;
  int const* tb = m2.getTrianglesRaw() + 3 * b;
  if (!matrix)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (ta[i] == tb[j])
          return false;
  Point p, q;
  return zoGeom::intersect(corner(m1, a, 0, matrix), corner(m1, a, 1, matrix),
                           corner(m1, a, 2, matrix), corner(m2, b, 0), corner(m2, b, 1),
                           corner(m2, b, 2), p, q);
}

// Every crossing pair by testing all pairs (self: (larger, smaller)); with sweep, every pair
// whose boxes overlap, which holds every crossing pair, so large meshes stay quick.
Pairs reference(CompactMesh const& m1, CompactMesh const* m2, AffineMatrix const* matrix,
                bool sweep) {
  CompactMesh const& other = m2 ? *m2 : m1;
  int const n1 = m1.getNumTriangles(), n2 = other.getNumTriangles();
  Pairs out;
  if (!sweep) {
    for (int a = 0; a < n1; ++a)
      for (int b = 0; b < (m2 ? n2 : a); ++b)
        if (crosses(m1, a, other, b, matrix))
          out.insert({a, b});
    return out;
  }
  // (min x, max x, triangle, side) of each box, side 0 for m1 (mapped) and 1 for m2.
  struct Span {
    double lo, hi, box[4];
    int t, side;
  };
  std::vector<Span> spans;
  for (int side = 0; side < (m2 ? 2 : 1); ++side) {
    CompactMesh const& m = side ? *m2 : m1;
    for (int t = 0; t < m.getNumTriangles(); ++t) {
      Span span{1e300, -1e300, {1e300, 1e300, -1e300, -1e300}, t, side};
      for (int k = 0; k < 3; ++k) {
        Point const c = corner(m, t, k, side ? nullptr : matrix);
        span.lo = std::min(span.lo, c.x);
        span.hi = std::max(span.hi, c.x);
        span.box[0] = std::min(span.box[0], c.y);
        span.box[1] = std::min(span.box[1], c.z);
        span.box[2] = std::max(span.box[2], c.y);
        span.box[3] = std::max(span.box[3], c.z);
      }
      spans.push_back(span);
    }
  }
  std::sort(spans.begin(), spans.end(), [](Span const& x, Span const& y) { return x.lo < y.lo; });
  for (std::size_t i = 0; i < spans.size(); ++i)
    for (std::size_t j = i + 1; j < spans.size() && spans[j].lo <= spans[i].hi; ++j) {
      Span const& x = spans[i];
      Span const& y = spans[j];
      if ((m2 && x.side == y.side) || x.box[0] > y.box[2] || y.box[0] > x.box[2] ||
          x.box[1] > y.box[3] || y.box[1] > x.box[3])
        continue;
      int const a = m2 ? (x.side == 0 ? x.t : y.t) : std::max(x.t, y.t);
      int const b = m2 ? (x.side == 0 ? y.t : x.t) : std::min(x.t, y.t);
      if (crosses(m1, a, other, b, matrix))
        out.insert({a, b});
    }
  return out;
}

// The pairs of a self-intersection output, checking its shape: records two by two, the larger
// triangle first, each record on one triangle, both records naming the same points in space.
Pairs selfPairs(CompactMesh const& m, Records const& records) {
  Pairs out;
  EXPECT_EQ(records.size() % 2, 0u);
  double const tol = 1e-5 * scaleOf(m);
  for (std::size_t i = 0; i + 1 < records.size(); i += 2) {
    MeshIntersectPair const& r = records[i];
    MeshIntersectPair const& s = records[i + 1];
    EXPECT_EQ(r.start.triangle, r.end.triangle);
    EXPECT_EQ(s.start.triangle, s.end.triangle);
    EXPECT_GT(r.start.triangle, s.start.triangle);
    float const* v = m.getVerticesRaw();
    int const* t = m.getTrianglesRaw();
    EXPECT_LT((r.start.evaluate(v, t) - s.start.evaluate(v, t)).length(), tol);
    EXPECT_LT((r.end.evaluate(v, t) - s.end.evaluate(v, t)).length(), tol);
    EXPECT_TRUE(out.insert({r.start.triangle, s.start.triangle}).second) << "pair twice";
  }
  return out;
}

// The pairs of a two-mesh output: equal lengths, record i of each on one triangle, and the
// points on a, mapped, are those on b.
Pairs twoMeshPairs(CompactMesh const& m1, CompactMesh const& m2, AffineMatrix const& matrix,
                   Records const& p1, Records const& p2) {
  Pairs out;
  EXPECT_EQ(p1.size(), p2.size());
  double const tol = 1e-5 * scaleOf(m2);
  for (std::size_t i = 0; i < std::min(p1.size(), p2.size()); ++i) {
    EXPECT_EQ(p1[i].start.triangle, p1[i].end.triangle);
    EXPECT_EQ(p2[i].start.triangle, p2[i].end.triangle);
    float const* v1 = m1.getVerticesRaw();
    int const* t1 = m1.getTrianglesRaw();
    float const* v2 = m2.getVerticesRaw();
    int const* t2 = m2.getTrianglesRaw();
    EXPECT_LT((p1[i].start.evaluate(v1, t1) * matrix - p2[i].start.evaluate(v2, t2)).length(), tol);
    EXPECT_LT((p1[i].end.evaluate(v1, t1) * matrix - p2[i].end.evaluate(v2, t2)).length(), tol);
    EXPECT_TRUE(out.insert({p1[i].start.triangle, p2[i].start.triangle}).second) << "pair twice";
  }
  return out;
}

Pairs runSelf(Indexed const& x) {
  zoUtil::Progress progress;
  Records records;
  MeshIntersect(x.mesh, *x.octree, x.tris).selfIntersect(progress, records);
  return selfPairs(x.mesh, records);
}

Pairs runTwo(Indexed const& x, Indexed const& y, AffineMatrix const& matrix) {
  zoUtil::Progress progress;
  Records p1, p2;
  MeshIntersect(x.mesh, *x.octree, x.tris)
      .intersect(y.mesh, *y.octree, y.tris, matrix, progress, p1, p2);
  return twoMeshPairs(x.mesh, y.mesh, matrix, p1, p2);
}

// A soup of n triangles around eight cluster centres at the corners of [0, 1]^3: most small
// (within 0.05 of their centre), one in eight long (corners at three different clusters, so it
// crosses the empty middle). One in five reuses a vertex of the triangle before it.
void buildSoup(int n, unsigned seed, CompactMesh& mesh) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, 7);
  std::vector<float> xyz;
  std::vector<int> corners;
  auto point = [&](int cluster, float spread) {
    for (int axis = 0; axis < 3; ++axis)
      xyz.push_back(float((cluster >> axis) & 1) + spread * u(rng));
    return static_cast<int>(xyz.size() / 3 - 1);
  };
  for (int t = 0; t < n; ++t) {
    bool const long_ = t % 8 == 7;
    int const c = pick(rng);
    int const k0 = (t % 5 == 4 && !corners.empty()) ? corners.back() : point(c, 0.05f);
    int const k1 = point(long_ ? (c + 3) % 8 : c, 0.05f);
    int const k2 = point(long_ ? (c + 5) % 8 : c, 0.05f);
    corners.insert(corners.end(), {k0, k1, k2});
  }
  mesh.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  mesh.copyTriangles(n, corners.data());
}

AffineMatrix placement() {
  // A turn of 0.5 radians about z and a shift, so that leaf boxes map to slanted boxes.
  double const c = std::cos(0.5), s = std::sin(0.5);
  AffineMatrix m;
  m.m[0] = c, m.m[1] = s, m.m[3] = -s, m.m[4] = c;
  m.m[9] = 0.1, m.m[10] = -0.05, m.m[11] = 0.02;
  return m;
}

AffineMatrix shift(double x) {
  AffineMatrix m;
  m.m[9] = x;
  return m;
}

TEST_F(MeshIntersectTest, SoupsMatchAllPairsOnOneThreadAndSeveral) {
  for (unsigned seed : {1u, 2u}) {
    CompactMesh a, b;
    buildSoup(700, seed, a);
    buildSoup(500, seed + 10, b);
    AffineMatrix const m = placement();
    Pairs const self = reference(a, nullptr, nullptr, false);
    Pairs const two = reference(a, &b, &m, false);
    ASSERT_GT(self.size(), 10u);
    ASSERT_GT(two.size(), 10u);
    for (int leafSize : {4, 16})
      for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", leaf size " << leafSize << ", "
                                        << threads << " threads");
        ThreadPool::setSharedThreadCount(threads);
        Indexed const x(a, leafSize), y(b, leafSize);
        EXPECT_EQ(runSelf(x), self);
        EXPECT_EQ(runTwo(x, y, m), two);
      }
  }
}

// Eight tight clusters of 16 vertices at the corners of [-1, 1]^3, leaf size 4: leaves exist only
// near the corners. The faces of the two tetrahedra inscribed in the cube (corners of even and
// of odd coordinate sum) cross around the centre, where no leaf lies:
//
//      T1 = (-1,-1,-1) (1,1,-1) (1,-1,1) (-1,1,1)   T2 = the other four corners
//
// Each face of T1 crosses three faces of T2 (each pair shares no corner; by symmetry the
// octahedron T1 n T2 has an edge on each such pair), so 4 x 3 = 12 pairs, some of which share
// no leaf. As two meshes (T1's faces placed on T2's) the same 12 crossings.
TEST_F(MeshIntersectTest, CrossingsOverEmptySpaceBetweenClustersAreFound) {
  CompactMesh mesh;
  std::vector<int> const corners = zoGeomTest::buildCornerClusters(16, mesh);
  CompactMesh t1 = mesh, t2 = mesh;
  t1.copyTriangles(4, corners.data());
  t2.copyTriangles(4, corners.data() + 12);

  Pairs const expected = reference(mesh, nullptr, nullptr, false);
  ASSERT_EQ(expected.size(), 12u);
  for (int threads : {1, 4}) {
    ThreadPool::setSharedThreadCount(threads);
    Indexed const x(mesh, 4);
    // The fixture does what it is for: some crossing pair shares no leaf row.
    int sharingNoLeaf = 0;
    for (auto const& p : expected) {
      bool shared = false;
      for (int v = 0; v < x.tris.getNumVoxels(); ++v) {
        int const* items = nullptr;
        int const n = x.tris.getItems(v, items);
        shared |= std::count(items, items + n, p.first) && std::count(items, items + n, p.second);
      }
      sharingNoLeaf += !shared;
    }
    EXPECT_GT(sharingNoLeaf, 0);
    EXPECT_EQ(runSelf(x), expected);

    // A table without gap lists is completed by the query itself.
    OctreeTris rowsOnly(x.tris.getData());
    zoUtil::Progress progress;
    Records records;
    MeshIntersect(mesh, *x.octree, rowsOnly).selfIntersect(progress, records);
    EXPECT_EQ(selfPairs(mesh, records), expected);

    Indexed const y1(t1, 4), y2(t2, 4);
    Pairs const two = runTwo(y1, y2, AffineMatrix());
    EXPECT_EQ(two.size(), 12u);
    EXPECT_EQ(two, reference(t1, &t2, nullptr, false));
  }
}

// Two triangles crossing along a segment:
//   t0 = (0,0,0) (2,0,0) (1,0,2)     in the plane y = 0
//   t1 = (1,-1,1) (1,1,1) (1,0,-1)   in the plane x = 1; both hold (1,0,z) for z in [0, 1]
// With t1's last corner on t0's vertex 0 (index 0 shared) t1 lies in the plane x = z and still
// meets t0 along (0,0,0)-(1,0,1), yet is never reported. With a distinct vertex 5 at the same
// position as vertex 0 the pair is tested and reported.
TEST_F(MeshIntersectTest, SharedIndicesSkipAPairCoincidentVerticesDoNot) {
  std::vector<float> const xyz = {0, 0, 0, 2, 0, 0, 1, 0, 2, 1, -1, 1, 1, 1, 1, 0, 0, 0, 1, 0, -1};
  struct Case {
    char const* name;
    std::vector<int> corners;
    std::size_t pairs;
  };
  Case const cases[] = {{"distinct, crossing", {0, 1, 2, 3, 4, 6}, 1},
                        {"sharing index 0", {0, 1, 2, 3, 4, 0}, 0},
                        {"coincident, distinct", {0, 1, 2, 3, 4, 5}, 1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m;
    m.copyVertices(7, xyz.data());
    m.copyTriangles(2, c.corners.data());
    Indexed const x(m);
    Pairs const got = runSelf(x);
    EXPECT_EQ(got.size(), c.pairs);
    EXPECT_EQ(got, reference(m, nullptr, nullptr, false));
    if (c.pairs) {
      EXPECT_EQ(*got.begin(), std::make_pair(1, 0));
    }
  }
}

TEST_F(MeshIntersectTest, PiercedTetrahedronHasOnePairFourAndTwo) {
  ZO_REQUIRE_MESHES();
  CompactMesh m;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("tetra_intersected_by_triangle.obj"), m));
  zoGeom::SimpleMeshCache cache;
  zo::Reference<Octree> octree = cache.getOctree(m, -1);
  zo::Reference<OctreeTris> tris = cache.getOctreeTris(m);
  zoUtil::Progress progress;
  Records records;
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  MeshIntersect(m, *octree, *tris).selfIntersect(progress, records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].start.triangle, 4);
  EXPECT_EQ(records[1].start.triangle, 2);
  EXPECT_TRUE(zoTest::matchesFormat(capture.text(), "zoGeom::meshSelfIntersect: 5 triangles\n"
                                                    "    2 tri/tri intersections\n    %f s\n"))
      << capture.text();
}

// The bunny has no crossing pair of triangles without a common vertex; placed against a copy of
// itself moved by a fifth of its width, the two surfaces cross along closed curves.
TEST_F(MeshIntersectTest, BunnyAgainstItselfMovedMatchesTheSweep) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  AffineMatrix const m = shift(0.4);
  Pairs const expected = reference(bunny, &bunny, &m, true);
  EXPECT_GT(expected.size(), 3000u);
  // The bunny and its moved copy as one mesh: the same pairs, mesh 1 being the copy.
  CompactMesh both = bunny;
  int const nv = bunny.getNumVertices(), nt = bunny.getNumTriangles();
  {
    std::vector<float> xyz(bunny.getVerticesRaw(), bunny.getVerticesRaw() + 3 * nv);
    std::vector<int> tri(bunny.getTrianglesRaw(), bunny.getTrianglesRaw() + 3 * nt);
    for (int v = 0; v < nv; ++v)
      xyz.insert(xyz.end(), {xyz[3 * v] + 0.4f, xyz[3 * v + 1], xyz[3 * v + 2]});
    for (int i = 0; i < 3 * nt; ++i)
      tri.push_back(tri[i] + nv);
    both.copyVertices(2 * nv, xyz.data());
    both.copyTriangles(2 * nt, tri.data());
  }
  Pairs const expectedBoth = reference(both, nullptr, nullptr, true);
  for (int threads : {1, 4}) {
    ThreadPool::setSharedThreadCount(threads);
    Indexed const x(bunny);
    EXPECT_EQ(runSelf(x).size(), 0u);
    EXPECT_EQ(runTwo(x, x, m), expected);
    Indexed const y(both);
    EXPECT_EQ(runSelf(y), expectedBoth);
  }
  std::printf("bunny against itself moved by 0.4: %zu crossing pairs (appended: %zu)\n",
              expected.size(), expectedBoth.size());
}

TEST_F(MeshIntersectTest, CancelledOrApartQueriesEmptyTheirOutputs) {
  CompactMesh a, b;
  buildSoup(300, 5u, a);
  buildSoup(300, 6u, b);
  Indexed const x(a), y(b);
  MeshIntersectPair const stale{zoGeom::MeshCoord(1, 0, 0, 0), zoGeom::MeshCoord(1, 0, 0, 0)};
  MeshIntersect query(a, *x.octree, x.tris);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  {
    zoUtil::Progress cancelled;
    cancelled.cancel();
    Records p(3, stale), p1(3, stale), p2(3, stale);
    query.selfIntersect(cancelled, p);
    query.intersect(b, *y.octree, y.tris, placement(), cancelled, p1, p2);
    EXPECT_TRUE(p.empty());
    EXPECT_TRUE(p1.empty());
    EXPECT_TRUE(p2.empty());
  }
  {
    // Moved 10 along x, the roots' boxes are apart.
    capture.clear();
    zoUtil::Progress progress;
    Records p1(3, stale), p2(3, stale);
    query.intersect(b, *y.octree, y.tris, shift(10.0), progress, p1, p2);
    EXPECT_TRUE(p1.empty());
    EXPECT_TRUE(p2.empty());
    EXPECT_EQ(capture.text(), "zoGeom::meshIntersect: bboxes don't overlap\n");
  }
  {
    capture.clear();
    zoUtil::Progress progress;
    Records p1, p2;
    query.intersect(b, *y.octree, y.tris, AffineMatrix(), progress, p1, p2);
    std::string const line = "meshIntersect: triangles1(300) triangles2(300)\n    " +
                             std::to_string(p1.size()) + " intersections, %f s\n";
    EXPECT_TRUE(zoTest::matchesFormat(capture.text(), line)) << capture.text();
    EXPECT_GT(p1.size(), 0u);
  }
  {
    // An empty mesh: no records, the count line with 0 triangles.
    CompactMesh empty;
    Indexed const e(empty);
    capture.clear();
    zoUtil::Progress progress;
    Records p(2, stale);
    MeshIntersect(empty, *e.octree, e.tris).selfIntersect(progress, p);
    EXPECT_TRUE(p.empty());
    EXPECT_TRUE(zoTest::matchesFormat(capture.text(), "zoGeom::meshSelfIntersect: 0 triangles\n"
                                                      "    0 tri/tri intersections\n    %f s\n"))
        << capture.text();
  }
}

// A table made for another, larger mesh lists triangles beyond this one and triangles whose
// corners this one lacks: the queries skip them instead of reading outside the arrays.
TEST_F(MeshIntersectTest, TableOfAnotherMeshReadsNothingOutside) {
  CompactMesh small, large;
  buildSoup(100, 11u, small);
  buildSoup(900, 12u, large);
  Indexed const x(large, 4);
  zoUtil::Progress progress;
  Records self, p1, p2;
  MeshIntersect query(small, *x.octree, x.tris);
  query.selfIntersect(progress, self);
  query.intersect(small, *x.octree, x.tris, AffineMatrix(), progress, p1, p2);
  for (Records const* d : {&self, &p1, &p2})
    for (MeshIntersectPair const& r : *d)
      EXPECT_LT(r.start.triangle, small.getNumTriangles());
}

// A matrix that flattens mesh 1 onto z = 0 has no inverse; the coordinates on mesh 1 still name
// the crossing points (the twoMeshPairs check), found as for any placement.
TEST_F(MeshIntersectTest, SingularPlacementStillGivesPointsOnBothMeshes) {
  CompactMesh a, b;
  buildSoup(300, 7u, a);
  buildSoup(300, 8u, b);
  AffineMatrix flat;
  flat.m[8] = 0.0;
  flat.m[11] = 0.5;
  Pairs const expected = reference(a, &b, &flat, false);
  ASSERT_GT(expected.size(), 0u);
  Indexed const x(a), y(b);
  EXPECT_EQ(runTwo(x, y, flat), expected);
}

} // namespace
