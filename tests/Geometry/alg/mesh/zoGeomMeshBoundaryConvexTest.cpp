#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaryConvex.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "support/zoTestMeshListener.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

std::vector<int> trianglesOf(CompactMesh const& mesh) {
  int const* t = mesh.getTrianglesRaw();
  return t ? std::vector<int>(t, t + 3 * mesh.getNumTriangles()) : std::vector<int>();
}

// A flat fan of n rim vertices 1 .. n around the centre 0, counter-clockwise seen from +z, rim
// vertex k at angle 2 pi (k - 1) / n and radius radii[k - 1] (1 where not given), times scale.
CompactMesh fanDisk(int n, std::vector<float> radii, float scale) {
  radii.resize(n, 1.0f);
  std::vector<MeshVertex> v{{0, 0, 0}};
  std::vector<int> tris;
  for (int k = 0; k < n; ++k) {
    double const a = 2.0 * 3.14159265358979323846 * k / n;
    v.push_back({static_cast<float>(scale * radii[k] * std::cos(a)),
                 static_cast<float>(scale * radii[k] * std::sin(a)), 0.0f});
    tris.insert(tris.end(), {0, 1 + k, 1 + (k + 1) % n});
  }
  return zoGeomTest::meshFromCorners(v, tris);
}

// Twice the signed area of the polygon of the given vertices in the xy plane, and whether all
// its turns are left turns (within a tolerance relative to its size).
bool isConvexLoop(CompactMesh const& mesh, std::vector<int> const& loop, double tol) {
  MeshVertex const* p = mesh.getVertices();
  std::size_t const n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    MeshVertex const &a = p[loop[i]], &b = p[loop[(i + 1) % n]], &c = p[loop[(i + 2) % n]];
    double const cross =
        (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
    if (cross < -tol)
      return false;
  }
  return true;
}

double polygonArea(CompactMesh const& mesh, std::vector<int> const& loop) {
  MeshVertex const* p = mesh.getVertices();
  double twice = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    MeshVertex const &a = p[loop[i]], &b = p[loop[(i + 1) % loop.size()]];
    twice += double(a.x) * b.y - double(b.x) * a.y;
  }
  return 0.5 * twice;
}

std::vector<int> boundaryOf(CompactMesh const& mesh) {
  SimpleMeshCache cache;
  zo::Reference<MeshBoundaries> b = cache.getBoundaries(mesh);
  if (b->size() != 1)
    return {};
  return std::vector<int>(b->getStart(0), b->getEnd(0));
}

} // namespace

TEST(MeshBoundaryMakeConvex, RectangularCornerGetsOneTriangle) {
  // The L of [0, 2] x [0, 2] without [0, 1] x [0, 1]: six boundary vertices, the one at (1, 1)
  // reflex. Dropping it leaves five and one triangle over the notch, of area 1/2.
  float const range[2] = {0, 2}, corner[2] = {1, 1};
  CompactMesh mesh;
  constructRectangularCorner(range, range, corner, mesh, false);
  ASSERT_EQ(mesh.getNumVertices(), 6);
  int inner = -1;
  for (int k = 0; k < 6; ++k)
    if (mesh.getVertices()[k].x == 1 && mesh.getVertices()[k].y == 1)
      inner = k;
  ASSERT_GE(inner, 0);
  std::vector<int> const loop = boundaryOf(mesh);
  int const oldTris = mesh.getNumTriangles();

  zoGeomTest::MeshListener listener;
  listener.listenTo(mesh);
  zo::vector<int> boundary{42};
  ASSERT_EQ(meshBoundaryMakeConvex(mesh, boundary), 0);
  ASSERT_EQ(boundary.size(), 5u);
  std::vector<int> expected;
  for (int v : loop)
    if (v != inner)
      expected.push_back(v);
  EXPECT_EQ(std::vector<int>(boundary.begin(), boundary.end()), expected);
  ASSERT_EQ(mesh.getNumTriangles(), oldTris + 1);
  MeshTriangle const& t = mesh.getTriangles()[oldTris];
  EXPECT_TRUE(t.v0 == inner || t.v1 == inner || t.v2 == inner);
  EXPECT_NEAR(meshArea(mesh, MeshChannelPositions), 3.5, 1e-6);
  // The mesh's new boundary is the returned one, wound as the mesh.
  std::vector<int> now = boundaryOf(mesh);
  ASSERT_EQ(now.size(), 5u);
  EXPECT_GT(polygonArea(mesh, now), 0.0);
  EXPECT_TRUE(isConvexLoop(mesh, now, 1e-9));
  EXPECT_EQ(listener.types, (zo::vector<int>{MeshModification::Topology}));
  EXPECT_TRUE(listener.trianglesModified);
}

TEST(MeshBoundaryMakeConvex, NotchedDiskComesBackConvexWithNotchesFilled) {
  // 16 rim vertices on the unit circle but for notches pulled in at rim positions 4, {8, 9} and
  // 13. They are peeled (the pair over two passes or one), leaving the 12 vertices on the
  // circle; the notches take 1, 2 and 1 triangles, and the area becomes that of the convex
  // 12-gon the survivors span. Same at scales 1e-3 and 1e3.
  for (float scale : {1.0f, 1e-3f, 1e3f}) {
    SCOPED_TRACE(scale);
    std::vector<float> radii(16, 1.0f);
    radii[4] = 0.5f, radii[8] = 0.55f, radii[9] = 0.6f, radii[13] = 0.3f;
    CompactMesh mesh = fanDisk(16, radii, scale);
    int const oldTris = mesh.getNumTriangles();
    zo::vector<int> boundary;
    ASSERT_EQ(meshBoundaryMakeConvex(mesh, boundary), 0);
    std::vector<int> result(boundary.begin(), boundary.end());
    ASSERT_EQ(result.size(), 12u);
    for (int v : result)
      EXPECT_EQ(radii[v - 1], 1.0f) << v;
    EXPECT_EQ(mesh.getNumTriangles(), oldTris + 4);
    EXPECT_EQ(boundaryOf(mesh), result);
    double const area2 = double(scale) * scale;
    EXPECT_TRUE(isConvexLoop(mesh, result, 1e-9 * area2));
    EXPECT_NEAR(meshArea(mesh, MeshChannelPositions), polygonArea(mesh, result), 1e-5 * area2);
  }
}

TEST(MeshBoundaryMakeConvex, ConvexBoundaryIsKeptWhole) {
  CompactMesh mesh = fanDisk(7, {}, 1.0f);
  std::vector<int> const before = trianglesOf(mesh);
  zoGeomTest::MeshListener listener;
  listener.listenTo(mesh);
  zo::vector<int> boundary{5, 5};
  ASSERT_EQ(meshBoundaryMakeConvex(mesh, boundary), 0);
  EXPECT_EQ(std::vector<int>(boundary.begin(), boundary.end()), boundaryOf(mesh));
  EXPECT_EQ(boundary.size(), 7u);
  EXPECT_EQ(trianglesOf(mesh), before);
  EXPECT_EQ(listener.types, (zo::vector<int>{MeshModification::Topology})); // still sent
}

TEST(MeshBoundaryMakeConvex, RejectedMeshesAreLeftAsTheyWere) {
  // Octahedron (closed); two separate triangles (two loops); the octahedron without one face,
  // whose triangular hole is concave at every corner seen from the surface, so the peeling
  // leaves no hull.
  std::vector<MeshVertex> const octV{{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                     {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  std::vector<int> const octT{0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4,
                              2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  struct Case {
    char const* name;
    CompactMesh mesh;
  };
  Case cases[] = {
      {"closed", zoGeomTest::meshFromCorners(octV, octT)},
      {"two loops", zoGeomTest::meshFromCorners(
                        std::vector<MeshVertex>{
                            {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                        {0, 1, 2, 3, 4, 5})},
      {"hole in a closed surface",
       zoGeomTest::meshFromCorners(octV, std::vector<int>(octT.begin() + 3, octT.end()))},
      {"empty", CompactMesh()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> const before = trianglesOf(c.mesh);
    zoGeomTest::MeshListener listener;
    listener.listenTo(c.mesh);
    zo::vector<int> boundary{7, 8, 9};
    EXPECT_EQ(meshBoundaryMakeConvex(c.mesh, boundary), -1);
    EXPECT_EQ(trianglesOf(c.mesh), before);
    EXPECT_EQ(boundary, (zo::vector<int>{7, 8, 9}));
    EXPECT_TRUE(listener.types.empty());
  }
}
