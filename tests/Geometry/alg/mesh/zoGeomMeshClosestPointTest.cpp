#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::MeshCoord;
using zoGeom::MeshVertex;
using zoLinear::Point;

double const kNothing = 1.3407807929942596e154; // sqrt(DBL_MAX)

// A mesh with its vertex octree (over the mesh's box), the octree's triangle table and the
// vertex-to-triangle adjacency.
struct Scene {
  CompactMesh mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeTris tris;
  zoGeom::MeshAdjTris adjTris;

  Scene() = default;
  Scene(std::vector<MeshVertex> const& v, std::vector<int> const& t, int leafSize)
      : mesh((int)v.size(), v.data(), nullptr, nullptr, nullptr) {
    mesh.copyTriangles((int)t.size() / 3, t.data());
    build(leafSize);
  }
  void build(int leafSize) {
    BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    zoGeom::Octree o(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
    octree.swap(o);
    zoGeom::computeOctreeTris(mesh, octree, tris);
    zoGeom::meshAdjTris(mesh, adjTris);
  }
};

// The nearest triangle by trying them all in index order, measured as the searches measure
// (meshTriClosestPt, then the evaluated point), so the same winner gives the same bits. The box
// prefilter only skips triangles that are farther with a wide margin.
class BruteForce {
public:
  explicit BruteForce(CompactMesh const& mesh) : m_mesh(mesh) {
    float const* v = mesh.getVerticesRaw();
    int const* t = mesh.getTrianglesRaw();
    for (int i = 0; i < mesh.getNumTriangles(); ++i) {
      Box b;
      for (int k = 0; k < 3; ++k) {
        b.lo[k] = DBL_MAX, b.hi[k] = -DBL_MAX;
        for (int c = 0; c < 3; ++c) {
          double const x = v[3 * t[3 * i + c] + k];
          b.lo[k] = x < b.lo[k] ? x : b.lo[k];
          b.hi[k] = x > b.hi[k] ? x : b.hi[k];
        }
      }
      m_boxes.push_back(b);
    }
  }

  double operator()(Point const& p, int* triangle) const {
    float const* v = m_mesh.getVerticesRaw();
    int const* t = m_mesh.getTrianglesRaw();
    double best2 = DBL_MAX;
    *triangle = -1;
    for (int i = 0; i < (int)m_boxes.size(); ++i) {
      Box const& b = m_boxes[(size_t)i];
      double box2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        double const d = p[k] < b.lo[k] ? b.lo[k] - p[k] : (p[k] > b.hi[k] ? p[k] - b.hi[k] : 0.0);
        box2 += d * d;
      }
      if (box2 > best2 * (1.0 + 1e-6) + 1e-30)
        continue;
      MeshCoord const c = zoGeom::meshTriClosestPt(v, t, i, p);
      if (!c.valid())
        continue;
      double const d2 = zoLinear::distance2(p, c.evaluate(v, t));
      if (d2 < best2) {
        best2 = d2;
        *triangle = i;
      }
    }
    return std::sqrt(best2);
  }

private:
  struct Box {
    double lo[3], hi[3];
  };
  CompactMesh const& m_mesh;
  std::vector<Box> m_boxes;
};

double bruteForce(CompactMesh const& mesh, Point const& p, int* triangle) {
  return BruteForce(mesh)(p, triangle);
}

double bruteForceVertex2(CompactMesh const& mesh, Point const& p) {
  float const* v = mesh.getVerticesRaw();
  double best2 = DBL_MAX;
  for (int i = 0; i < mesh.getNumVertices(); ++i) {
    double const d2 = zoLinear::distance2(p, Point(v[3 * i], v[3 * i + 1], v[3 * i + 2]));
    best2 = d2 < best2 ? d2 : best2;
  }
  return best2;
}

// Queries of four kinds around a mesh: on the surface, just off it (both sides), anywhere in its
// box (inside the solid for closed meshes) and far away (one to four diagonals out).
std::vector<Point> queriesAround(CompactMesh const& mesh, int perKind, unsigned seed) {
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  double const diag = box.diagonalLength();
  Point const lo(box.getMin()), hi(box.getMax()), centre(box.centre());
  float const* v = mesh.getVerticesRaw();
  int const* t = mesh.getTrianglesRaw();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> pick(0, mesh.getNumTriangles() - 1);
  std::vector<Point> q;
  for (int i = 0; i < 2 * perKind; ++i) {
    int const tri = pick(rng);
    double a = unit(rng), b = unit(rng);
    if (a + b > 1.0)
      a = 1.0 - a, b = 1.0 - b;
    Point const s = MeshCoord(1.0 - a - b, a, b, tri).evaluate(v, t);
    zoLinear::Vector const n(zoGeom::meshTriNormal(v, t + 3 * tri));
    q.push_back(i < perKind ? s : s + (0.02 * diag * (2.0 * unit(rng) - 1.0)) * n);
  }
  for (int i = 0; i < perKind; ++i)
    q.push_back(Point(lo.x + unit(rng) * (hi.x - lo.x), lo.y + unit(rng) * (hi.y - lo.y),
                      lo.z + unit(rng) * (hi.z - lo.z)));
  for (int i = 0; i < perKind; ++i) {
    zoLinear::Vector d(2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0);
    d = (1.0 / std::fmax(d.length(), 1e-9)) * d;
    q.push_back(centre + (diag * (1.0 + 3.0 * unit(rng))) * d);
  }
  return q;
}

// Every search against brute force, on real meshes (closed, with holes, with sharp features) and
// octrees from one vertex per leaf (many empty cells) to the cache's default. The searches keep
// the nearest triangle they examine, measured as brute force measures it, so a search that
// examines the true winner returns exactly its distance: equality is exact.
TEST(MeshClosestPoint, RealMeshesAgainstBruteForce) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* file;
    int leafSize;
    int perKind;
  } const cases[] = {
      {"bunny.obj", 16, 300},
      {"mech-holes-shark.obj", 16, 500},
      {"elephant-with-holes.obj", 1, 500},
      {"elephant-with-holes.obj", 64, 500},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " leaf size " + std::to_string(c.leafSize));
    Scene s;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(c.file), s.mesh));
    s.build(c.leafSize);
    std::vector<BoundingBox> boxes((size_t)s.mesh.getNumVertices());
    zoGeom::meshComputeNeighbourBBoxes(s.mesh, s.adjTris, boxes.data());
    double const edge = zoGeom::meshLongestEdge(s.mesh);
    float const* v = s.mesh.getVerticesRaw();
    int const* t = s.mesh.getTrianglesRaw();

    BruteForce const brute(s.mesh);
    zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
    std::vector<Point> const points = queriesAround(s.mesh, c.perKind, 7);
    int wrong[4] = {0, 0, 0, 0};
    int firstWrong = -1;
    for (size_t i = 0; i < points.size(); ++i) {
      Point const& p = points[i];
      int tri = -1;
      double const expected = brute(p, &tri);
      ASSERT_GE(tri, 0);

      MeshCoord coord;
      double const d = query.compute(p, &coord);
      bool ok = d == expected && coord.valid() &&
                std::sqrt(zoLinear::distance2(p, coord.evaluate(v, t))) == d;
      MeshCoord coordV;
      double const dv = zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, &coordV);
      bool okV = dv == expected && coordV.valid();
      double const db = zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, edge, DBL_MAX,
                                                 boxes.data(), nullptr);
      bool okB = db == expected;
      bool okN = zoGeom::meshClosestVertex2(s.mesh, s.octree, p) == bruteForceVertex2(s.mesh, p);
      wrong[0] += !ok, wrong[1] += !okV, wrong[2] += !okB, wrong[3] += !okN;
      if (!(ok && okV && okB && okN) && firstWrong < 0)
        firstWrong = (int)i;
    }
    EXPECT_EQ(wrong[0], 0) << "MeshClosestPoint, first wrong query " << firstWrong;
    EXPECT_EQ(wrong[1], 0) << "vertex search";
    EXPECT_EQ(wrong[2], 0) << "vertex search with vertex boxes";
    EXPECT_EQ(wrong[3], 0) << "nearest vertex";
  }
}

// The bunny at leaf sizes from one vertex per leaf to coarse, near and far queries: the
// distance equals brute force exactly, the coordinate's triangle is brute force's (the lowest
// index) unless another triangle ties in distance, and its point is brute force's point to
// rounding.
TEST(MeshClosestPoint, BunnyAtSeveralLeafSizesAgainstBruteForce) {
  ZO_REQUIRE_MESHES();
  Scene s;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), s.mesh));
  BoundingBox box;
  zoGeom::meshBoundingBox(s.mesh, box);
  double const tol = 1e-6 * box.diagonalLength();
  float const* v = s.mesh.getVerticesRaw();
  int const* t = s.mesh.getTrianglesRaw();
  BruteForce const brute(s.mesh);
  std::vector<Point> const points = queriesAround(s.mesh, 60, 11);
  for (int leafSize : {1, 4, 16, 100}) {
    SCOPED_TRACE(leafSize);
    s.build(leafSize);
    zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
    for (size_t i = 0; i < points.size(); ++i) {
      Point const& p = points[i];
      int tri = -1;
      double const expected = brute(p, &tri);
      ASSERT_GE(tri, 0);
      MeshCoord coord;
      double const d = query.compute(p, &coord);
      ASSERT_EQ(d, expected) << "query " << i;
      ASSERT_TRUE(coord.valid());
      Point const got = coord.evaluate(v, t);
      EXPECT_EQ(std::sqrt(zoLinear::distance2(p, got)), d) << "query " << i;
      MeshCoord const want = zoGeom::meshTriClosestPt(v, t, tri, p);
      EXPECT_LE(std::sqrt(zoLinear::distance2(got, want.evaluate(v, t))), tol) << "query " << i;
      if (coord.getTriangle() != tri) {
        // Only a tie may pick another triangle.
        MeshCoord const other = zoGeom::meshTriClosestPt(v, t, coord.getTriangle(), p);
        EXPECT_EQ(std::sqrt(zoLinear::distance2(p, other.evaluate(v, t))), expected);
      }
    }
  }
}

// A large triangle over empty space, its corners in far leaves, and a small decoy triangle:
//
//   z = 20.2   decoy (small, above p)               distance 10.2
//   z = 10     p
//   z = 0      big triangle, circumradius 5.7 about the axis: distance 10, but its corners are
//              about 11.5 from p and lie in tiny leaves (each corner has a partner vertex 0.05
//              away, so one vertex per leaf splits them down).
// Every leaf listing the big triangle is farther from p than the decoy, so a walk that stops at
// the first leaf beyond the best distance answers the decoy. Checked at three scales.
TEST(MeshClosestPoint, LargeTriangleOverFarLeaves) {
  for (double scale : {1.0, 1e-3, 1e4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    auto at = [scale](double x, double y, double z) {
      return MeshVertex((float)(x * scale), (float)(y * scale), (float)(z * scale));
    };
    double const r = 5.7, cx = r * std::sqrt(3.0) / 2.0;
    std::vector<MeshVertex> v = {at(0, r, 0),
                                 at(-cx, -r / 2, 0),
                                 at(cx, -r / 2, 0),
                                 at(-0.5, -0.5, 20.2),
                                 at(0.5, -0.5, 20.2),
                                 at(0, 0.5, 20.2),
                                 at(0.05, r - 0.05, 0.05),
                                 at(-cx + 0.05, -r / 2 + 0.05, 0.05),
                                 at(cx - 0.05, -r / 2 + 0.05, 0.05)};
    Scene s(v, {3, 4, 5, 0, 1, 2}, 1);
    Point const p(0.0, 0.0, 10.0 * scale);
    int tri = -1;
    double const expected = bruteForce(s.mesh, p, &tri);
    ASSERT_EQ(tri, 1);
    ASSERT_NEAR(expected, 10.0 * scale, 1e-5 * scale);

    // The fixture does what it claims: the decoy is nearer than every leaf listing the big one.
    double const decoy = std::sqrt(zoLinear::distance2(
        p, zoGeom::meshTriClosestPt(s.mesh.getVerticesRaw(), s.mesh.getTrianglesRaw(), 0, p)
               .evaluate(s.mesh.getVerticesRaw(), s.mesh.getTrianglesRaw())));
    for (zoGeom::OctreeLeafIterator it(s.octree); it.valid(); it.next()) {
      int const* row = nullptr;
      int const n = s.tris.getTriangles(it.get().getVoxel(), row);
      for (int i = 0; i < n; ++i) {
        if (row[i] != 1)
          continue;
        EXPECT_GT(it.get().getBox().distance(zoLinear::PointFlt(p)), 1.1 * decoy);
      }
    }

    zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
    MeshCoord coord;
    EXPECT_EQ(query.compute(p, &coord), expected);
    EXPECT_EQ(coord.triangle, 1);
    MeshCoord coordV;
    EXPECT_EQ(zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, &coordV), expected);
    EXPECT_EQ(coordV.triangle, 1);
  }
}

// Two triangles far apart, one vertex per leaf: a query beside one examines only that one.
Scene twoFarTriangles() {
  return Scene({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {100, 0, 0}, {101, 0, 0}, {100, 1, 0}},
               {0, 1, 2, 3, 4, 5}, 1);
}

// Stamps wrap in 32 bits and skip 0 and -1. The first query at A marks triangle 0 with stamp 1;
// a query at B with stamp -2 marks triangle 1 and wraps the stamp to 1. Unless that wrap
// cleared the marks, A's next query would take triangle 0 as already examined and answer
// triangle 1.
TEST(MeshClosestPoint, StampWrap) {
  Scene s = twoFarTriangles();
  Point const a(0.25, 0.25, 1.0), b(100.25, 0.25, 2.0);
  struct Case {
    int start;
    int after;
  } const cases[] = {{-2, 1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 1}, {0, 2}, {-1, 2}};
  for (Case const& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start));
    zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
    ASSERT_EQ(query.getStamp(), 1);
    MeshCoord coord;
    EXPECT_EQ(query.compute(a, &coord), 1.0);
    query.setStamp(c.start);
    EXPECT_EQ(query.compute(b, &coord), 2.0);
    EXPECT_EQ(coord.triangle, 1);
    EXPECT_EQ(query.getStamp(), c.after);
    EXPECT_EQ(query.compute(a, &coord), 1.0);
    EXPECT_EQ(coord.triangle, 0);
  }
}

// A point on a triangle gives 0 and that triangle's weights. For the right triangle (0,0,0),
// (1,0,0), (0,1,0) and p = (0.25, 0.25, 0) every product and sum of the projection is a short
// dyadic fraction, so the weights (0.5, 0.25, 0.25) and the distance 0 come out exactly.
// Triangles at the same distance: the first in the leaf's row wins, in either index order.
TEST(MeshClosestPoint, OnTriangleAndTies) {
  Scene on({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5},
           16);
  zoGeom::MeshClosestPoint query(on.mesh, on.octree, on.tris);
  MeshCoord coord;
  EXPECT_EQ(query.compute(Point(0.25, 0.25, 0.0), &coord), 0.0);
  EXPECT_EQ(coord.triangle, 1);
  EXPECT_EQ(coord.weights[0], 0.5);
  EXPECT_EQ(coord.weights[1], 0.25);
  EXPECT_EQ(coord.weights[2], 0.25);

  // Planes z = 1 and z = -1 over the origin, both at distance exactly 1 from it.
  std::vector<MeshVertex> const v = {{-1, -1, 1},  {1, -1, 1},  {0, 1, 1},
                                     {-1, -1, -1}, {1, -1, -1}, {0, 1, -1}};
  for (auto const& order :
       {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{3, 4, 5, 0, 1, 2}}) {
    Scene s(v, order, 16);
    zoGeom::MeshClosestPoint q(s.mesh, s.octree, s.tris);
    MeshCoord c;
    EXPECT_EQ(q.compute(Point(0, 0, 0), &c), 1.0);
    EXPECT_EQ(c.triangle, 0);
  }
}

// What the searches give when nothing can be found, and bad input that must not crash.
TEST(MeshClosestPoint, NothingFound) {
  Scene empty({}, {}, 16);
  Scene noTriangles({{0, 0, 0}, {1, 0, 0}}, {}, 16);
  Scene degenerate({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, 16);
  Scene good = twoFarTriangles();
  double const nan = std::nan("");
  struct Case {
    char const* name;
    Scene const* scene;
    Point p;
    double vertex2; // meshClosestVertex2
  } const cases[] = {
      {"empty mesh", &empty, Point(1, 2, 3), DBL_MAX},
      {"no triangles", &noTriangles, Point(0, 0, 3), 9.0},
      {"degenerate triangle", &degenerate, Point(0, 0, 3), 9.0},
      {"NaN point", &good, Point(nan, 0, 0), DBL_MAX},
      {"infinite point", &good, Point(INFINITY, 0, 0), DBL_MAX},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Scene const& s = *c.scene;
    MeshCoord const untouched(0.1, 0.2, 0.7, 42);
    MeshCoord coord = untouched;
    zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
    EXPECT_EQ(query.compute(c.p, &coord), kNothing);
    EXPECT_EQ(coord.triangle, 42);
    EXPECT_EQ(coord.weights[2], 0.7);
    EXPECT_EQ(zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, c.p, &coord), kNothing);
    EXPECT_EQ(coord.triangle, 42);
    EXPECT_EQ(zoGeom::meshClosestVertex2(s.mesh, s.octree, c.p), c.vertex2);
  }
}

// Triangles naming vertices the mesh lacks are never found, by any search.
TEST(MeshClosestPoint, TrianglesWithBadCorners) {
  Scene s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}}, {0, 1, 99, 0, 1, 2, -4, 3, 1}, 16);
  Point const p(0.25, 0.25, 0.5);
  zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
  MeshCoord coord;
  EXPECT_EQ(query.compute(p, &coord), 0.5);
  EXPECT_EQ(coord.triangle, 1);
  MeshCoord coordV;
  EXPECT_EQ(zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, &coordV), 0.5);
  EXPECT_EQ(coordV.triangle, 1);
}

// Non-finite vertices leave the finite part searchable. A 4 x 4 grid of unit squares in z = 0
// plus two unused vertices at x = -inf and x = +inf (and, in a second case, a triangle with a NaN
// and an infinite corner): the box stays the grid's, and the point (1.5, 1.5, 0.25) lies 0.25
// above the grid, on its triangles around (1.5, 1.5).
TEST(MeshClosestPoint, NonFiniteVerticesLeaveTheFinitePartSearchable) {
  double const inf = INFINITY;
  for (bool badTriangle : {false, true}) {
    SCOPED_TRACE(badTriangle ? "with a non-finite triangle" : "unused non-finite vertices");
    std::vector<MeshVertex> v;
    std::vector<int> t;
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i)
        v.push_back({float(i), float(j), 0});
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        int const a = j * 5 + i;
        t.insert(t.end(), {a, a + 1, a + 6, a, a + 6, a + 5});
      }
    v.push_back({float(-inf), 0, 0});
    v.push_back({float(inf), 0, 0});
    if (badTriangle) {
      v.push_back({std::nanf(""), 1, 1});
      t.insert(t.end(), {25, 26, 27});
    }
    for (int leafSize : {1, 4, 64}) {
      SCOPED_TRACE(leafSize);
      Scene s(v, t, leafSize);
      BoundingBox box;
      zoGeom::meshBoundingBox(s.mesh, box);
      float const want[6] = {0, 0, 0, 4, 4, badTriangle ? 1.0f : 0.0f};
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ(box[k], want[k]) << k;
      Point const p(1.5, 1.5, 0.25);
      zoGeom::MeshClosestPoint query(s.mesh, s.octree, s.tris);
      MeshCoord coord;
      EXPECT_EQ(query.compute(p, &coord), 0.25);
      EXPECT_GE(coord.triangle, 0);
      EXPECT_LT(coord.triangle, 32);
      EXPECT_EQ(zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, &coord), 0.25);
    }
  }
}

// The bound of the vertex search: nothing nearer than sqrt(bound2) gives sqrt(bound2) and leaves
// the coordinate as it was; a negative or NaN bound counts as 0.
TEST(MeshClosestPoint, VertexSearchBound) {
  Scene s = twoFarTriangles();
  Point const p(0.25, 0.25, 1.0); // 1 above triangle 0
  double const edge = zoGeom::meshLongestEdge(s.mesh);
  struct Case {
    double bound2;
    double result;
    int triangle;
  } const cases[] = {{0.25, 0.5, 42},   {1.0, 1.0, 42},  {4.0, 1.0, 0},
                     {DBL_MAX, 1.0, 0}, {-1.0, 0.0, 42}, {std::nan(""), 0.0, 42}};
  for (Case const& c : cases) {
    SCOPED_TRACE("bound2 " + std::to_string(c.bound2));
    MeshCoord coord(0.0, 0.0, 0.0, 42);
    EXPECT_EQ(
        zoGeom::meshClosestPoint(s.mesh, s.octree, s.adjTris, p, edge, c.bound2, nullptr, &coord),
        c.result);
    EXPECT_EQ(coord.triangle, c.triangle);
  }
}

// The squared distance to the nearest vertex (3 away: 9, not 3) and its timing line.
TEST(MeshClosestPoint, ClosestVertex2) {
  Scene s({{1, 2, 2}, {4, 4, 4}, {-3, 0, 0}}, {}, 1);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  EXPECT_EQ(zoGeom::meshClosestVertex2(s.mesh, s.octree, Point(1, 2, 5)), 9.0);
  EXPECT_TRUE(zoTest::matchesFormat(capture.text(), "   meshClosestVertex: %f s\n"))
      << capture.text();
}

} // namespace
