#include <gtest/gtest.h>

#include <vector>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshTriangulate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestMeshListener.h"
#include "support/zoTestMeshes.h"

using namespace zoGeom;

namespace {

// A mesh of numVertices vertices holding only the given polygons.
CompactMesh polygonMesh(int numVertices, std::vector<int> const& sizes,
                        std::vector<int> const& corners) {
  CompactMesh mesh(numVertices);
  mesh.resizePolyArrays(static_cast<int>(corners.size()), static_cast<int>(sizes.size()));
  std::copy(sizes.begin(), sizes.end(), mesh.getPolySizes());
  std::copy(corners.begin(), corners.end(), mesh.getPolyIndices());
  mesh.getPolys().clearRowStarts();
  return mesh;
}

std::vector<int> trianglesOf(CompactMesh const& mesh) {
  int const* t = mesh.getTrianglesRaw();
  return t ? std::vector<int>(t, t + 3 * mesh.getNumTriangles()) : std::vector<int>();
}

} // namespace

TEST(MeshTriangulate, FansQuadAndPentagonWithTheirMap) {
  // Quad (a, b, c, d) = (0, 1, 2, 3) and pentagon (e .. i) = (4 .. 8):
  //   (a,b,c) (a,c,d) | (e,f,g) (e,g,h) (e,h,i), from polygons 0, 0, 1, 1, 1.
  CompactMesh mesh = polygonMesh(9, {4, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  zoGeomTest::MeshListener listener;
  listener.listenTo(mesh);
  Remap remap;
  meshTriangulate(mesh, remap);
  EXPECT_EQ(trianglesOf(mesh), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 7, 8}));
  ASSERT_EQ(remap.size(), 5);
  EXPECT_EQ(remap.getNumNew(), 2);
  int const expected[] = {0, 0, 1, 1, 1};
  for (int t = 0; t < 5; ++t)
    EXPECT_EQ(remap[t], expected[t]) << t;
  EXPECT_EQ(mesh.getNumPolys(), 2); // the polygons stay
  // Caches must learn that the mesh now has triangles.
  ASSERT_EQ(listener.types, (zo::vector<int>{MeshModification::Topology}));
  EXPECT_TRUE(listener.trianglesModified);

  CompactMesh plain = polygonMesh(9, {4, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  meshTriangulate(plain);
  EXPECT_EQ(trianglesOf(plain), trianglesOf(mesh));
}

TEST(MeshTriangulate, LeavesMeshesWithTrianglesOrWithoutPolygonsAlone) {
  CompactMesh mesh = polygonMesh(4, {4}, {0, 1, 2, 3});
  int const tri[] = {0, 1, 2};
  mesh.copyTriangles(1, tri);
  zoGeomTest::MeshListener listener;
  listener.listenTo(mesh);
  Remap remap(3, 7);
  meshTriangulate(mesh, remap);
  EXPECT_EQ(trianglesOf(mesh), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh.getNumPolys(), 1);
  EXPECT_EQ(remap.size(), 3);
  EXPECT_EQ(remap.getNumNew(), 7);

  CompactMesh empty(5);
  listener.listenTo(empty);
  meshTriangulate(empty);
  EXPECT_EQ(empty.getNumTriangles(), 0);
  EXPECT_TRUE(listener.types.empty());
}

TEST(MeshTriangulate, SkipsPolygonsThatCannotBeFanned) {
  // Polygon sizes 1, 2, -3, 3, 4 over the corner array [0 | 1 2 | 0 1 2 | 0 1 2 3]: the one and
  // two-corner polygons and the negative one give nothing (a negative size counts as 0, as the
  // sequence's row starts take it); the triangle gives (0,1,2) and the quad (0,1,2), (0,2,3),
  // from polygons 3 and 4. The old count C - 2P = 10 - 10 = 0 would have dropped them all.
  CompactMesh mesh = polygonMesh(4, {1, 2, -3, 3, 4}, {0, 1, 2, 0, 1, 2, 0, 1, 2, 3});
  Remap remap;
  meshTriangulate(mesh, remap);
  EXPECT_EQ(trianglesOf(mesh), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(remap.size(), 3);
  EXPECT_EQ(remap[0], 3);
  EXPECT_EQ(remap[2], 4);

  // Sizes claiming more corners than stored: the quad that runs past the end is skipped; a
  // corner outside the vertex range drops its polygon.
  CompactMesh truncated = polygonMesh(4, {3, 4}, {0, 1, 2, 0, 1});
  meshTriangulate(truncated);
  EXPECT_EQ(trianglesOf(truncated), (std::vector<int>{0, 1, 2}));
  CompactMesh outside = polygonMesh(4, {3, 3}, {0, 1, 9, 1, 2, 3});
  meshTriangulate(outside);
  EXPECT_EQ(trianglesOf(outside), (std::vector<int>{1, 2, 3}));

  // Only two-corner polygons: nothing to make, no notice.
  CompactMesh lines = polygonMesh(3, {2, 2}, {0, 1, 1, 2});
  zoGeomTest::MeshListener listener;
  listener.listenTo(lines);
  meshTriangulate(lines);
  EXPECT_EQ(lines.getNumTriangles(), 0);
  EXPECT_TRUE(listener.types.empty());
}

TEST(MeshTriangulate, QuadMeshesFromFiles) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* name;
    int triangles;
  };
  for (Case const& c : {Case{"cube_quad.obj", 12}, Case{"torus_quad.obj", 50}}) {
    SCOPED_TRACE(c.name);
    CompactMesh mesh;
    ASSERT_TRUE(meshReadObj(mesh, zoOS::Filename(zoTest::meshPath(c.name).c_str())));
    ASSERT_TRUE(mesh.hasPolys());
    mesh.resizeTriangleArray(0); // keep only the polygons, whatever the reader made of them
    Remap remap;
    meshTriangulate(mesh, remap);
    ASSERT_EQ(mesh.getNumTriangles(), c.triangles);
    // Every quad gives two triangles sharing its first corner.
    for (int t = 0; t < c.triangles; ++t) {
      EXPECT_EQ(remap[t], t / 2);
      EXPECT_EQ(mesh.getTriangles()[t].v0, mesh.getPolys().getRow(t / 2)[0]);
    }
  }
}
