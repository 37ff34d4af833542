#include "Geometry/alg/mesh/zoGeomMeshRepair.h"

#include <gtest/gtest.h>

#include "Geometry/alg/mesh/zoGeomMeshOrient.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;

TEST(MeshRepair, CleanMeshNeedsNothing) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  zoGeomTest::NoticeLog log(cube);
  MeshRepair repair(cube);
  EXPECT_FALSE(repair.needsRepair());
  EXPECT_FALSE(repair.canRepair());
  EXPECT_FALSE(repair.repair());
  bool clean = false;
  EXPECT_FALSE(repair.repairAll(&clean));
  EXPECT_TRUE(clean);
  EXPECT_TRUE(log.types.empty());
  EXPECT_EQ(cube.getNumTriangles(), 12);
}

// The cube with a thirteenth triangle (0, 0, 1): the first step removes only it.
TEST(MeshRepair, RepeatedCornerTriangleGoes) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  cube.resizeTriangleArray(13);
  cube.getTriangles()[12].set(0, 0, 1);
  MeshRepair repair(cube);
  EXPECT_TRUE(repair.needsRepair());
  EXPECT_TRUE(repair.canRepair());
  EXPECT_TRUE(repair.repair());
  EXPECT_EQ(cube.getNumTriangles(), 12);
  EXPECT_FALSE(repair.needsRepair());
  EXPECT_FALSE(repair.repairOnce());
}

TEST(MeshRepair, ShuffledOrientationsEndOriented) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"cube-shuffled.obj", "blobby-shuffled.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), mesh));
    int const triangles = mesh.getNumTriangles();
    MeshRepair repair(mesh);
    EXPECT_TRUE(repair.needsRepair());
    bool clean = false;
    EXPECT_TRUE(repair.repairAll(&clean));
    EXPECT_TRUE(clean);
    EXPECT_TRUE(meshOriented(mesh, adjacencyOf(mesh)));
    EXPECT_EQ(mesh.getNumTriangles(), triangles);
    EXPECT_FALSE(repair.hasMobiusStrip());
  }
}

// A Moebius band alone: the first step runs the orientation fixer, whose last search (from the
// conflict) visits the whole band, so no strip is recorded and the repair ends there. With a
// separate triangle beside it the visited band is 16 of 17 triangles: the second step deletes
// it and the triangle left is oriented.
TEST(MeshRepair, MoebiusBandTakesTwoSteps) {
  CompactMesh band;
  zoGeomTest::buildMoebius(8, band);
  {
    CompactMesh alone = band;
    MeshRepair repair(alone);
    EXPECT_TRUE(repair.repair());
    EXPECT_TRUE(repair.hasMobiusStrip());
    EXPECT_FALSE(repair.isMobiusStripRemovable());
    EXPECT_FALSE(repair.canRepair());
    EXPECT_FALSE(repair.repair());
    bool clean = true;
    EXPECT_FALSE(repair.repairAll(&clean));
    EXPECT_FALSE(clean);
    EXPECT_EQ(alone.getNumTriangles(), 16);
  }
  int const v = band.getNumVertices();
  band.resizeVertexArray(v + 3);
  band.getVertices()[v].set(5, 0, 0);
  band.getVertices()[v + 1].set(6, 0, 0);
  band.getVertices()[v + 2].set(5, 1, 0);
  band.resizeTriangleArray(17);
  band.getTriangles()[16].set(v, v + 1, v + 2);
  MeshRepair repair(band);
  EXPECT_FALSE(repair.hasMobiusStrip());
  EXPECT_TRUE(repair.repair());
  EXPECT_TRUE(repair.hasMobiusStrip());
  ASSERT_TRUE(repair.isMobiusStripRemovable());
  EXPECT_EQ(band.getNumTriangles(), 17);
  EXPECT_TRUE(repair.repair());
  EXPECT_EQ(band.getNumTriangles(), 1);
  EXPECT_EQ(band.getNumVertices(), 3);
  EXPECT_FALSE(repair.hasMobiusStrip());
  bool clean = false;
  repair.repairAll(&clean);
  repair.repairAll(nullptr);
  EXPECT_TRUE(clean);
}

// Self-intersections are ignored until asked for; the pierced tetrahedron then loses the
// crossing triangles, and disabling the check again forgets its result.
TEST(MeshRepair, SelfIntersectionOnlyWhenEnabled) {
  ZO_REQUIRE_MESHES();
  CompactMesh mesh;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("tetra_intersected_by_triangle.obj"), mesh));
  int const triangles = mesh.getNumTriangles();
  MeshRepair repair(mesh);
  EXPECT_FALSE(repair.needsRepair());
  EXPECT_FALSE(repair.repairAll(nullptr));
  EXPECT_EQ(mesh.getNumTriangles(), triangles);
  repair.checkSelfIntersection(true);
  EXPECT_TRUE(repair.needsRepair());
  EXPECT_TRUE(repair.canRepair());
  EXPECT_TRUE(repair.repair());
  EXPECT_LT(mesh.getNumTriangles(), triangles);
  EXPECT_FALSE(repair.needsRepair());
  repair.checkSelfIntersection(false);
  EXPECT_EQ(repair.getCharacteristics()->getTestsPerformed() & MeshCharacteristics::NonIntersecting,
            0);
}

TEST(MeshRepair, ReportCanBeReplaced) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  MeshRepair repair(cube);
  zo::Reference<MeshCharacteristics> mine(new MeshCharacteristics(cube));
  repair.setCharacteristics(mine);
  EXPECT_EQ(repair.getCharacteristics().get(), mine.get());
  repair.setCharacteristics(repair.getCharacteristics());
  EXPECT_EQ(repair.getCharacteristics().get(), mine.get());
}
