#include "Geometry/alg/mesh/zoGeomMeshCircleIntersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::CompactMesh;
using zoLinear::Normal;
using zoLinear::Plane;
using zoLinear::Point;
using zoLinear::Vector;
using Points = zo::vector<Point>;

struct Scene {
  CompactMesh mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeTris tris;
  void build(int leafSize) {
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    zoGeom::Octree o(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
    octree.swap(o);
    zoGeom::computeOctreeTris(mesh, octree, tris);
  }
};

// Every triangle, in index order, through the same plane and on-triangle tests.
Points bruteForce(CompactMesh const& m, Plane const& circle, double radius, double tol) {
  Points out;
  float const* v = m.getVerticesRaw();
  int const* t = m.getTrianglesRaw();
  for (int i = 0; i < m.getNumTriangles(); ++i) {
    Point p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = Point(v[3 * t[3 * i + k]], v[3 * t[3 * i + k] + 1], v[3 * t[3 * i + k] + 2]);
    Point x[2];
    int const n = zoGeom::circlePlaneIntersect(circle, radius,
                                               Plane(p[0], zoGeom::triNormal(p[0], p[1], p[2])), x);
    for (int j = 0; j < n; ++j) {
      zoGeom::MeshCoord c(0, 0, 0, -1);
      if (c.project(i, v, t, x[j]) && zoLinear::equivalent(c.evaluate(v, t), x[j], tol))
        out.push_back(x[j]);
    }
  }
  return out;
}

Points sorted(Points p) {
  std::sort(p.begin(), p.end(), [](Point const& a, Point const& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  });
  return p;
}

// Random circles over the bunny and a sphere give exactly the brute-force points (the same
// tests on the same triangles give the same bits), each triangle's once.
TEST(MeshCircleIntersect, MatchesBruteForceOverEveryTriangle) {
  ZO_REQUIRE_MESHES();
  Scene s;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), s.mesh));
  s.build(16);
  zoGeom::BoundingBox box;
  zoGeom::meshBoundingBox(s.mesh, box);
  float const* b = box.data();
  double const size = b[3] - b[0];
  double const tol = 1e-9 * size;
  zoGeom::MeshCircleIntersect query(s.mesh, s.octree, s.tris, tol);
  std::mt19937 rng(21u);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int total = 0;
  for (int i = 0; i < 40; ++i) {
    Point const c(b[0] + u(rng) * (b[3] - b[0]), b[1] + u(rng) * (b[4] - b[1]),
                  b[2] + u(rng) * (b[5] - b[2]));
    Plane const circle(c, Normal(Vector(u(rng) - 0.5, u(rng) - 0.5, u(rng) - 0.5)));
    double const r = (0.02 + 0.3 * u(rng)) * size;
    Points got;
    query(circle, r, got);
    Points const want = bruteForce(s.mesh, circle, r, tol);
    EXPECT_EQ(sorted(got), sorted(want)) << "circle " << i;
    total += static_cast<int>(got.size());
  }
  EXPECT_GT(total, 20);
}

// A 2 x 1 grid of unit squares in z = 0 (split along their (i, j)-(i+1, j+1) diagonals):
//
//   (0,1)---(1,1)---(2,1)      circle in the plane y = 0.5, centre (1.4, 0.5, 0.3), radius 0.5:
//     |  /    |   /  |         it meets z = 0 at x = 1.4 -+ 0.4, that is (1.0, 0.5) on the shared
//     | /     |  /   |         edge x = 1 (in both triangles next to it) and (1.8, 0.5) inside
//   (0,0)---(1,0)---(2,0)      the lower triangle of the right square: three points.
TEST(MeshCircleIntersect, SharedEdgePointComesOncePerTriangle) {
  Scene s;
  s.mesh.resizeVertexArray(6);
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i)
      s.mesh.getVertices()[j * 3 + i].set(float(i), float(j), 0.0f);
  s.mesh.copyTriangles(4, std::vector<int>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}.data());
  s.build(1);
  zoGeom::MeshCircleIntersect query(s.mesh, s.octree, s.tris, 1e-9);
  Points got{Point(7, 7, 7)};
  query(Plane(Point(1.4, 0.5, 0.3), Normal(0, 1, 0)), 0.5, got);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], Point(7, 7, 7)); // earlier contents kept in front
  Points const p = sorted(Points(got.begin() + 1, got.end()));
  EXPECT_NEAR(zoLinear::distance(p[0], Point(1.0, 0.5, 0.0)), 0.0, 1e-12);
  EXPECT_NEAR(zoLinear::distance(p[1], Point(1.0, 0.5, 0.0)), 0.0, 1e-12);
  EXPECT_NEAR(zoLinear::distance(p[2], Point(1.8, 0.5, 0.0)), 0.0, 1e-12);
  // The same circle lying in the plane of the mesh meets nothing; so does a bad circle.
  Points none;
  query(Plane(Point(1.0, 0.5, 0.0), Normal(0, 0, 1)), 0.3, none);
  query(Plane(Point(1.0, 0.5, 0.0), Normal()), 0.3, none);
  query(Plane(Point(1.0, 0.5, 0.0), Normal(0, 1, 0)), std::nan(""), none);
  query(Plane(Point(1.0, 0.5, 0.0), Normal(0, 1, 0)), -1.0, none);
  EXPECT_TRUE(none.empty());
  // Tangent inside a triangle: the circle touches z = 0 at (1.6, 0.4) only.
  Points one;
  query(Plane(Point(1.6, 0.4, 0.2), Normal(1, 0, 0)), 0.2, one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(zoLinear::distance(one[0], Point(1.6, 0.4, 0.0)), 0.0, 1e-7);
}

// Two vertex clusters at opposite corners of the box and a sliver triangle between them: the
// octree has leaves only at the corners, so the middle of the sliver lies in no leaf. A small
// circle across the sliver's middle crosses it twice; the chord boxes meet no leaf, and the
// points come from the root's gap list.
TEST(MeshCircleIntersect, CircleThroughAGapBetweenClusters) {
  Scene s;
  s.mesh = zoGeomTest::meshFromCorners(
      {0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 0, 1, 1, 1, 0.99f, 1, 1, 1, 0.99f, 1},
      {0, 1, 2, 3, 4, 5, 0, 1, 3});
  s.build(1);
  ASSERT_EQ(s.octree.getRoot().getChildMask(), 0x81);
  Point const v0(0, 0, 0), v1(0.01f, 0, 0), v3(1, 1, 1);
  Normal const axis(v3 - v0);
  // Halfway along the sliver, midway across it.
  Point const c = zoLinear::combine(0.5, zoLinear::combine(v0, v3), 0.5, zoLinear::combine(v1, v3));
  Plane const circle(c, axis);
  double const r = 0.001;
  zoGeom::BoundingBox const around(float(c.x - 2 * r), float(c.y - 2 * r), float(c.z - 2 * r),
                                   float(c.x + 2 * r), float(c.y + 2 * r), float(c.z + 2 * r));
  EXPECT_FALSE(zoGeom::OctreeBBoxIntersectIt(s.octree, around).valid());
  Points const want = bruteForce(s.mesh, circle, r, 1e-9);
  ASSERT_EQ(want.size(), 2u);
  zoGeom::MeshCircleIntersect query(s.mesh, s.octree, s.tris, 1e-9);
  Points got;
  query(circle, r, got);
  EXPECT_EQ(sorted(got), sorted(want));
  // A table without gap lists gets its own copy with them.
  zoGeom::OctreeTris rowsOnly(s.tris.getData());
  ASSERT_FALSE(rowsOnly.hasGaps());
  zoGeom::MeshCircleIntersect fromRows(s.mesh, s.octree, rowsOnly, 1e-9);
  Points again;
  fromRows(circle, r, again);
  EXPECT_EQ(sorted(again), sorted(want));
}

// Stamps: 1 at construction, 2 after the first query; from -2 a query clears the marks and
// uses 1, and still finds everything.
TEST(MeshCircleIntersect, StampStartsAtTwoAndWrapsToOne) {
  Scene s;
  zoGeomTest::buildGrid(4, s.mesh);
  s.build(2);
  zoGeom::MeshCircleIntersect query(s.mesh, s.octree, s.tris, 1e-9);
  EXPECT_EQ(query.getStamp(), 1);
  Plane const circle(Point(2.3, 2.2, 0.1), Normal(0.2, 1, 0.1));
  Points first;
  query(circle, 1.3, first);
  EXPECT_EQ(query.getStamp(), 2);
  ASSERT_FALSE(first.empty());
  query.setStamp(-2);
  Points wrapped;
  query(circle, 1.3, wrapped);
  EXPECT_EQ(query.getStamp(), 1);
  EXPECT_EQ(wrapped, first);
  Points next;
  query(circle, 1.3, next);
  EXPECT_EQ(query.getStamp(), 2);
  EXPECT_EQ(next, first);
}

} // namespace
