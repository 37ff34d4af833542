#include "Geometry/alg/mesh/zoGeomMeshOrient.h"

#include <gtest/gtest.h>

#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "zoGeomMeshCheck.h"
#include "zoGeomMeshQualityFixtures.h"
#include "zoGeomMeshRemapCheck.h"
#include "zoGeomMeshSurfaces.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;
using zoGeomTest::setMesh;

TEST(MeshOrient, ConsistentMeshIsLeftAlone) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  MeshAdjTris const adj = adjacencyOf(cube);
  zoGeomTest::NoticeLog log(cube);
  MeshOrient o(cube, adj);
  EXPECT_TRUE(o.oriented);
  EXPECT_TRUE(o.orientable);
  EXPECT_EQ(o.conflictTriangle, -1);
  o.orient();
  EXPECT_TRUE(log.types.empty());
  EXPECT_EQ(o.visited.size(), 0);
  EXPECT_TRUE(meshOriented(CompactMesh(), MeshAdjTris()));
}

// (0, 1, 2) and (1, 2, 3) both run 1 -> 2: the second becomes (1, 3, 2), its stored triangle
// normal negated, with one notice of type 1 keeping UVs, STs and colours.
TEST(MeshOrient, FlipsTheDisagreeingNeighbour) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 2, 3}, m);
  float* tn = m.allocTriangleNormalArray();
  for (int t = 0; t < 2; ++t)
    tn[3 * t + 2] = t == 0 ? 1.0f : -1.0f;
  MeshAdjTris const adj = adjacencyOf(m);
  zoGeomTest::NoticeRecorder rec(m);
  MeshOrient o(m, adj);
  EXPECT_FALSE(o.oriented);
  EXPECT_FALSE(o.orientable);
  o.orient();
  EXPECT_TRUE(o.oriented);
  EXPECT_TRUE(o.orientable);
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (zoGeomTest::Rows{{0, 1, 2}, {1, 3, 2}}));
  EXPECT_EQ(m.getTriangleNormals()[5], 1.0f);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].type, MeshModification::Topology);
  EXPECT_FALSE(rec.notices[0].hasRemap);
  EXPECT_TRUE(rec.notices[0].uvsValid && rec.notices[0].stsValid && rec.notices[0].coloursValid);
}

// Two separate pieces, each taking the orientation of its lowest triangle: piece A (0, 1) is
// consistent; piece B's lowest triangle 2 is the odd one out, so 3 is flipped to agree with it.
TEST(MeshOrient, EachRegionFollowsItsLowestTriangle) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0, 6, 1, 0},
          {0, 1, 2, 2, 1, 3, 5, 4, 6, 6, 5, 7}, m);
  EXPECT_TRUE(meshMakeOriented(m, adjacencyOf(m)));
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (zoGeomTest::Rows{{0, 1, 2}, {2, 1, 3}, {5, 4, 6},
                                                          {6, 7, 5}}));
}

// The Moebius strip has no consistent orientation: orient() fails, and visited holds what the
// search from the conflict triangle reached before it stopped.
TEST(MeshOrient, MoebiusStripFails) {
  CompactMesh m;
  zoGeomTest::buildMoebius(8, m);
  MeshAdjTris const adj = adjacencyOf(m);
  zoGeomTest::NoticeLog log(m);
  MeshOrient o(m, adj);
  o.orient();
  EXPECT_FALSE(o.oriented);
  EXPECT_FALSE(o.orientable);
  ASSERT_GE(o.conflictTriangle, 0);
  EXPECT_TRUE(o.visited.test(o.conflictTriangle));
  EXPECT_GT(o.visited.count(), 0);
  EXPECT_LE(o.visited.count(), m.getNumTriangles());
  EXPECT_LE(log.types.size(), 1u);

  // Three triangles on one edge, all agreeing with the first: the third meets the second.
  CompactMesh fin;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1}, {0, 1, 2, 1, 0, 3, 1, 0, 4}, fin);
  EXPECT_FALSE(meshMakeOriented(fin, adjacencyOf(fin)));
}

// Shuffled real meshes come out consistently oriented with one notice, and stay closed.
TEST(MeshOrient, ShuffledRealMeshes) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"cube-shuffled.obj", "blobby-shuffled.obj", "obj-cases/spider.obj"}) {
    CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), m)) << name;
    MeshAdjTris const adj = adjacencyOf(m);
    ASSERT_FALSE(meshOriented(m, adj)) << name;
    int const before = zoGeomTest::surfaceReport(m, false).boundaryEdges;
    zoGeomTest::NoticeLog log(m);
    MeshOrient o(m, adj);
    o.orient();
    EXPECT_TRUE(o.oriented) << name;
    EXPECT_EQ(log.types.size(), 1u) << name;
    EXPECT_TRUE(meshOriented(m, adj)) << name;
    EXPECT_EQ(zoGeomTest::surfaceReport(m, false).boundaryEdges, before) << name;
  }
}
