#include "Geometry/alg/mesh/zoGeomMeshPtInside.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshCoord;
using zoLinear::Point;
using zoLinear::Vector;

struct Scene {
  CompactMesh mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeTris tris;
  zoGeom::MeshAdjTris adjTris;
  void build(int leafSize = 16) {
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    zoGeom::Octree o(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
    octree.swap(o);
    zoGeom::computeOctreeTris(mesh, octree, tris);
    zoGeom::meshAdjTris(mesh, adjTris);
  }
};

Point corner(CompactMesh const& m, int t, int k) {
  float const* v = m.getVerticesRaw() + 3 * m.getTrianglesRaw()[3 * t + k];
  return Point(v[0], v[1], v[2]);
}

// Parameter of the crossing of the ray o + s d with triangle t, in double; false on a miss.
bool crossing(CompactMesh const& m, int t, Point const& o, Vector const& d, double& s) {
  Point const a = corner(m, t, 0), b = corner(m, t, 1), c = corner(m, t, 2);
  Vector const e1 = b - a, e2 = c - a, pv = zoLinear::cross(d, e2);
  double const det = zoLinear::dot(e1, pv);
  if (std::fabs(det) < 1e-300)
    return false;
  Vector const tv = o - a;
  double const u = zoLinear::dot(tv, pv) / det;
  Vector const qv = zoLinear::cross(tv, e1);
  double const v = zoLinear::dot(d, qv) / det;
  if (u < 0 || v < 0 || u + v > 1)
    return false;
  s = zoLinear::dot(e2, qv) / det;
  return true;
}

// Inside by the parity of crossings along a direction no mesh edge lines up with.
bool insideByParity(CompactMesh const& m, Point const& p) {
  Vector const d(0.5773502691896258, 0.5773502691896258 * 1.0000137, 0.5773502691896258 * 0.99991);
  int n = 0;
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    double s = 0;
    if (crossing(m, t, p, d, s) && s > 0)
      ++n;
  }
  return n % 2 == 1;
}

// The brute-force distance from p to the mesh.
double bruteDistance(CompactMesh const& m, Point const& p) {
  double best = DBL_MAX;
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    MeshCoord c;
    if (!c.project(t, m.getVerticesRaw(), m.getTrianglesRaw(), p))
      continue;
    best =
        std::min(best, zoLinear::distance(p, c.evaluate(m.getVerticesRaw(), m.getTrianglesRaw())));
  }
  return best;
}

std::vector<Point> randomPoints(zoGeom::BoundingBox const& box, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Point> out;
  for (int i = 0; i < n; ++i) {
    out.emplace_back(box.data()[0] + u(rng) * (box.data()[3] - box.data()[0]),
                     box.data()[1] + u(rng) * (box.data()[4] - box.data()[1]),
                     box.data()[2] + u(rng) * (box.data()[5] - box.data()[2]));
  }
  return out;
}

// On a sphere the normal test agrees with the parity of ray crossings for every point away from
// the on-surface band, at every scale; points within tol give 2, outside the box 1.
TEST(MeshPtInside, SphereMatchesRayParityAtEveryScale) {
  for (double scale : {1e-3, 1.0, 1e3}) {
    Scene s;
    zoGeom::constructSphere(Point(0.3 * scale, -0.2 * scale, 0.1 * scale), float(scale), 6, s.mesh);
    s.build(8);
    double const tol = 1e-3 * scale;
    zoGeom::MeshPtInside inside(s.mesh, s.octree, s.tris, tol);
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(s.mesh, box);
    int compared = 0;
    for (Point const& p : randomPoints(box, 400, 7u)) {
      double const d = bruteDistance(s.mesh, p);
      int const r = inside.evaluate(p);
      if (d < 0.999 * tol) {
        EXPECT_EQ(r, 2);
      } else if (d > 1.001 * tol) {
        EXPECT_EQ(r, insideByParity(s.mesh, p) ? 0 : 1) << "scale " << scale;
        ++compared;
      }
    }
    EXPECT_GT(compared, 350);
    // A point just inside and just outside the surface (in the box), and one beyond the box.
    Point const c(0.3 * scale, -0.2 * scale, 0.1 * scale);
    EXPECT_EQ(inside.evaluate(c + Vector(0, 0, 0.9 * scale)), 0);
    EXPECT_EQ(inside.evaluate(c + Vector(0.8 * scale, 0.8 * scale, 0)), 1);
    EXPECT_EQ(inside.evaluate(c + Vector(0, 0, 1.0 * scale)), 2);
    EXPECT_EQ(inside.evaluate(c + Vector(0, 0, 3.0 * scale)), 1);
  }
}

// The bunny is closed but not convex: the normal test may differ from parity next to folds; the
// count where it differs is printed and stays a small share.
TEST(MeshPtInside, BunnyAgreesWithRayParityAlmostEverywhere) {
  ZO_REQUIRE_MESHES();
  Scene s;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), s.mesh));
  zoGeom::meshComputeNormals(s.mesh);
  s.build();
  zoGeom::BoundingBox box;
  zoGeom::meshBoundingBox(s.mesh, box);
  double const diag =
      std::sqrt(zoLinear::distance2(Point(box.data()[0], box.data()[1], box.data()[2]),
                                    Point(box.data()[3], box.data()[4], box.data()[5])));
  zoGeom::MeshPtInside inside(s.mesh, s.octree, s.tris, 1e-6 * diag);
  int differ = 0, n = 0;
  for (Point const& p : randomPoints(box, 300, 11u)) {
    int const r = inside.evaluate(p);
    if (r == 2)
      continue;
    ++n;
    differ += r != (insideByParity(s.mesh, p) ? 0 : 1);
  }
  std::printf("bunny: normal test differs from parity at %d of %d points\n", differ, n);
  EXPECT_LE(differ, n / 50);
}

// Nothing to orient by: no normals, or no triangles. Both answer outside, never reading a
// normal of triangle -1 or a null array.
TEST(MeshPtInside, MeshWithoutNormalsOrTrianglesIsOutside) {
  Scene s;
  s.mesh = zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
                                       {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
  s.build(1);
  ASSERT_EQ(s.mesh.getNormalsRaw(), nullptr);
  zoGeom::MeshPtInside a(s.mesh, s.octree, s.tris, 1e-9);
  EXPECT_EQ(a.evaluate(Point(0.1, 0.1, 0.1)), 1);
  EXPECT_EQ(a.evaluate(Point(0.0, 0.0, 0.0)), 2);
  Scene points;
  points.mesh = zoGeomTest::meshFromCorners({0, 0, 0, 1, 1, 1}, {});
  zoGeom::meshComputeNormals(points.mesh);
  points.build(1);
  zoGeom::MeshPtInside b(points.mesh, points.octree, points.tris, 1e-9);
  EXPECT_EQ(b.evaluate(Point(0.5, 0.5, 0.5)), 1);
}

// A thin frustum around the ray from o along d: near cap at o, far cap at o + len d.
zoGeom::Frustum thinFrustum(Point const& o, Vector const& d, double len, double w) {
  zoLinear::Normal const n(d);
  Vector const a = zoLinear::Normal(n.orthogonalVector()), b = zoLinear::cross(n, a);
  Point c[8];
  double const sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    c[i] = o + (sx[i] * w) * a + (sy[i] * w) * b;
    c[i + 4] = c[i] + len * n;
  }
  return zoGeom::Frustum(c);
}

// meshRayIntersect against all triangles under its rule: it hits exactly when some triangle with
// a vertex in a leaf the frustum meets is hit, and what it returns is such a hit. On a convex mesh
// the ray from outside crosses twice, so the hit is one of the two crossings.
TEST(MeshRayIntersect, MatchesBruteForceOverCandidates) {
  Scene s;
  zoGeom::constructSphere(Point(0, 0, 0), 1.0f, 8, s.mesh);
  s.build(8);
  std::mt19937 rng(5u);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    Point const o(3 * u(rng), 3 * u(rng), -3.0);
    Point const target(0.6 * u(rng), 0.6 * u(rng), 0.6 * u(rng));
    Vector const d = zoLinear::Normal(target - o);
    zoGeom::Frustum const f = thinFrustum(o, d, 8.0, 1e-3);
    zoLinear::Line const line = f.getRay();
    // Candidates: the triangles around the vertices of the leaves the frustum meets.
    std::vector<char> candidate(s.mesh.getNumTriangles(), 0);
    for (zoGeom::OctreeIntersectIt it(s.octree, f); it.valid(); it.next())
      for (int k = it.get().getPointBegin(); k < it.get().getPointEnd(); ++k) {
        int const* row;
        int const n = s.adjTris.getRow(s.octree.getPointIndices()[k], row);
        for (int j = 0; j < n; ++j)
          candidate[row[j]] = 1;
      }
    bool anyHit = false;
    for (int t = 0; t < s.mesh.getNumTriangles(); ++t) {
      zoLinear::PointFlt h;
      if (candidate[t] && zoGeom::meshRayTriIntersect(s.mesh, t, line, h))
        anyHit = true;
    }
    zoLinear::PointFlt hit(-7, -7, -7);
    int tri = -7;
    capture.clear();
    bool const found = zoGeom::meshRayIntersect(s.mesh, s.octree, s.adjTris, f, hit, &tri);
    ASSERT_EQ(found, anyHit) << "ray " << i;
    if (!found) {
      EXPECT_EQ(tri, -7);
      EXPECT_EQ(hit.x, -7.0f);
      EXPECT_TRUE(
          zoTest::matchesFormat(capture.text(), "meshRayIntersect:  no intersection %f s\n"))
          << capture.text();
      continue;
    }
    ++hits;
    ASSERT_TRUE(tri >= 0 && candidate[tri]);
    zoLinear::PointFlt again;
    ASSERT_TRUE(zoGeom::meshRayTriIntersect(s.mesh, tri, line, again));
    EXPECT_EQ(again.x, hit.x);
    EXPECT_NEAR(zoLinear::distance(Point(hit), Point(0, 0, 0)), 1.0, 0.02);
    EXPECT_EQ(capture.text().rfind("meshRayIntersect:  (", 0), 0u) << capture.text();
  }
  EXPECT_GT(hits, 100);
}

// Back-to-back calls on meshes of different sizes on one thread reuse the marks correctly: every
// call sees every candidate afresh (a stale mark would hide the hit).
TEST(MeshRayIntersect, RepeatedCallsAcrossMeshesSeeFreshMarks) {
  Scene big, small;
  zoGeom::constructSphere(Point(0, 0, 0), 1.0f, 8, big.mesh);
  big.build(8);
  small.mesh = zoGeomTest::meshFromCorners({-1, -1, 0, 1, -1, 0, 0, 1, 0}, {0, 1, 2});
  small.build(1);
  zoGeom::Frustum const f = thinFrustum(Point(0, 0, -3), Vector(0, 0, 1), 8.0, 1e-3);
  for (int round = 0; round < 3; ++round) {
    zoLinear::PointFlt hit;
    int tri = -1;
    EXPECT_TRUE(zoGeom::meshRayIntersect(big.mesh, big.octree, big.adjTris, f, hit, &tri));
    EXPECT_TRUE(zoGeom::meshRayIntersect(small.mesh, small.octree, small.adjTris, f, hit, &tri));
    EXPECT_EQ(tri, 0);
    EXPECT_EQ(hit.z, 0.0f);
    EXPECT_TRUE(zoGeom::meshRayIntersect(small.mesh, small.octree, small.adjTris, f, hit, nullptr));
  }
  // Triangle index out of range, or a corner out of range: a miss, hit untouched.
  zoLinear::Point h(9, 9, 9);
  zoLinear::Line const line(Point(0, 0, -1), Vector(0, 0, 1));
  EXPECT_FALSE(zoGeom::meshRayTriIntersect(small.mesh, 1, line, h));
  EXPECT_FALSE(zoGeom::meshRayTriIntersect(small.mesh, -1, line, h));
  EXPECT_TRUE(zoGeom::meshRayTriIntersect(small.mesh, 0, line, h));
  EXPECT_EQ(h, Point(0, 0, 0));
}

// meshRayClosestPt against brute force over all triangles from the foot of p on the line.
TEST(MeshRayClosestPt, MatchesBruteForce) {
  Scene s;
  zoGeom::constructSphere(Point(0, 0, 0), 1.0f, 6, s.mesh);
  s.build(8);
  double const edge = zoGeom::meshLongestEdge(s.mesh);
  std::mt19937 rng(9u);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int i = 0; i < 100; ++i) {
    zoLinear::Line const line(Point(u(rng), u(rng), u(rng)), Vector(u(rng), u(rng), u(rng) + 0.1));
    Point const p(u(rng), u(rng), u(rng));
    MeshCoord const c = zoGeom::meshRayClosestPt(s.mesh, edge, s.octree, s.adjTris, line, p);
    ASSERT_GE(c.getTriangle(), 0);
    double const t = zoLinear::dot(p - line.origin, line.direction);
    Point const x = line.eval(t);
    Point const q = c.evaluate(s.mesh.getVerticesRaw(), s.mesh.getTrianglesRaw());
    EXPECT_NEAR(zoLinear::distance(x, q), bruteDistance(s.mesh, x), 1e-9);
  }
  // p on the line is its own foot.
  zoLinear::Line const line(Point(0, 0, 5), Vector(0, 0, -1));
  MeshCoord const c =
      zoGeom::meshRayClosestPt(s.mesh, edge, s.octree, s.adjTris, line, Point(0, 0, 2));
  Point const q = c.evaluate(s.mesh.getVerticesRaw(), s.mesh.getTrianglesRaw());
  EXPECT_NEAR(zoLinear::distance(Point(0, 0, 2), q), bruteDistance(s.mesh, Point(0, 0, 2)), 1e-12);
  // An empty mesh finds nothing.
  Scene empty;
  empty.build(1);
  EXPECT_EQ(
      zoGeom::meshRayClosestPt(empty.mesh, 0.0, empty.octree, empty.adjTris, line, Point(0, 0, 0))
          .getTriangle(),
      -1);
}

} // namespace
