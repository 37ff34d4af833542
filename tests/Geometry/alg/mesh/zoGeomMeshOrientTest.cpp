#include "Geometry/alg/mesh/zoGeomMeshOrient.h"

#include <gtest/gtest.h>

#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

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
  EXPECT_EQ(zoGeomTest::trianglesOf(m),
            (zoGeomTest::Rows{{0, 1, 2}, {2, 1, 3}, {5, 4, 6}, {6, 7, 5}}));
}

// A Moebius strip of 4 quads: t0 (0 2 3) t1 (0 3 1) t2 (2 4 5) t3 (2 5 3) t4 (4 6 7) t5 (4 7 5)
// t6 (6 1 0) t7 (6 0 7), the twist joining column 3 (6, 7) to column 0 as (1, 0).
// First search from t0: queues t3, t1, then t2; t1's edge 1->0 flips t6 to (6 0 1); t6's edge
// 6->0 flips t7 to (6 7 0); t5 queues t4; t7's edge 6->7 meets the queued t4 the same way:
// conflict at t4. Second search from t4 (visited cleared): flips t7 back to (6 0 7), then t6 to
// (6 1 0), t1 to (0 1 3), t0 to (0 3 2), and fails at t3's edge 3->2 against the visited t0,
// having queued all eight triangles. So conflictTriangle 0, every triangle visited, and the
// flips of both searches stay, announced once.
TEST(MeshOrient, MoebiusStripFails) {
  CompactMesh m;
  zoGeomTest::buildMoebius(4, m);
  ASSERT_EQ(
      zoGeomTest::trianglesOf(m),
      (zoGeomTest::Rows{
          {0, 2, 3}, {0, 3, 1}, {2, 4, 5}, {2, 5, 3}, {4, 6, 7}, {4, 7, 5}, {6, 1, 0}, {6, 0, 7}}));
  MeshAdjTris const adj = adjacencyOf(m);
  zoGeomTest::NoticeLog log(m);
  MeshOrient o(m, adj);
  o.orient();
  EXPECT_FALSE(o.oriented);
  EXPECT_FALSE(o.orientable);
  EXPECT_EQ(o.conflictTriangle, 0);
  EXPECT_EQ(o.visited.count(), 8);
  EXPECT_EQ(
      zoGeomTest::trianglesOf(m),
      (zoGeomTest::Rows{
          {0, 3, 2}, {0, 1, 3}, {2, 4, 5}, {2, 5, 3}, {4, 6, 7}, {4, 7, 5}, {6, 1, 0}, {6, 0, 7}}));
  EXPECT_EQ(log.types.size(), 1u);

  // A longer strip fails too, whatever it reaches.
  CompactMesh longer;
  zoGeomTest::buildMoebius(12, longer);
  EXPECT_FALSE(meshMakeOriented(longer, adjacencyOf(longer)));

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
