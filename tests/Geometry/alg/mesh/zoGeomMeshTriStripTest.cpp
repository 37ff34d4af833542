#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshTriStrip.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestStrips.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::NoticeLog;
using zoGeomTest::Tri;

namespace {

CompactMesh meshOf(int numVertices, zo::vector<int> const& corners) {
  CompactMesh m(numVertices);
  for (int i = 0; i < numVertices; ++i)
    m.getVertices()[i].set(float(i), float(i * i % 7), 0.0f);
  m.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  return m;
}

void strip(CompactMesh& m, int maxLength, bool stitch) {
  MeshAdjTris adj;
  meshAdjTris(m, adj);
  MeshTriStrip(m, adj).computeStrips(maxLength, stitch);
}

zo::vector<int> lengthsOf(CompactMesh const& m) {
  MeshSequence const& s = m.getTriStrips();
  return s.getLengths() ? zo::vector<int>(s.getLengths(), s.getLengths() + s.getNumRows())
                        : zo::vector<int>();
}

zo::vector<int> pointsOf(CompactMesh const& m) {
  MeshSequence const& s = m.getTriStrips();
  return s.getPoints() ? zo::vector<int>(s.getPoints(), s.getPoints() + s.getNumPoints())
                       : zo::vector<int>();
}

} // namespace

TEST(MeshTriStrip, EmptyMeshStoresNoStripRemovesFansAndLogs) {
  CompactMesh m(3);
  m.resizeTriFanArrays(3, 1);
  m.getTriFanLengths()[0] = 3;
  MeshAdjTris adj;
  meshAdjTris(m, adj);
  NoticeLog log(m);
  zoTest::DebugCapture capture(debugChannel());
  MeshTriStrip(m, adj).computeStrips(10, true);
  EXPECT_EQ(m.getNumTriStrips(), 0);
  EXPECT_EQ(m.getNumTriStripPoints(), 0);
  EXPECT_FALSE(m.hasTriFans());
  EXPECT_TRUE(
      zoTest::matchesFormat(capture.text(), "MeshTriStrip: triangles(%d) compactness(%f): %f s\n"))
      << capture.text();
  EXPECT_EQ(capture.text().rfind("MeshTriStrip: triangles(0) compactness(1.000000): ", 0), 0u)
      << capture.text();
  ASSERT_EQ(log.types.size(), 1u);
  EXPECT_EQ(log.types[0], MeshModification::Data);
}

TEST(MeshTriStrip, SmallFixtures) {
  // 3 --- 2   square: (0, 1, 3) and (1, 2, 3) share 1-3 in opposite directions;
  // | \   |   flipped: (0, 1, 3) and (3, 2, 1) hold 1-3 in the same direction.
  // 0 --- 1   disjoint: (0, 1, 2) and (3, 4, 5).
  struct Case {
    char const* what;
    int numVertices;
    zo::vector<int> corners;
    int maxLength;
    bool stitch;
    zo::vector<int> lengths, points;
  };
  Case const cases[] = {
      // Trial 0 from (0, 1, 3) starts 3, 0, 1 and finds no neighbour across 0-1; trial 1 starts
      // 0, 1, 3 and crosses 1-3 into (1, 2, 3), adding 2.
      {"square", 4, {0, 1, 3, 1, 2, 3}, 10, false, {4}, {0, 1, 3, 2}},
      // No trial grows: all three tie at 3 points and the rule takes trial 2, which starts
      // t1, t2, t0.
      {"flipped", 4, {0, 1, 3, 3, 2, 1}, 10, false, {3, 3}, {1, 3, 0, 2, 1, 3}},
      // maxLength 3: trial 0 is full and taken as it is.
      {"square, maxLength 3", 4, {0, 1, 3, 1, 2, 3}, 3, false, {3, 3}, {3, 0, 1, 3, 1, 2}},
      // Below 3 counts as 3.
      {"square, maxLength 0", 4, {0, 1, 3, 1, 2, 3}, 0, false, {3, 3}, {3, 0, 1, 3, 1, 2}},
      {"square, maxLength -7", 4, {0, 1, 3, 1, 2, 3}, -7, false, {3, 3}, {3, 0, 1, 3, 1, 2}},
      {"square, no limit", 4, {0, 1, 3, 1, 2, 3}, INT_MAX, false, {4}, {0, 1, 3, 2}},
      // (0, 1, 2) with neighbours (1, 0, 3) across 0-1 and (2, 1, 4) across 1-2: trials 0 and 1
      // tie at 4 points, so trial 2 is taken with 3 (nothing lies across 2-0). The neighbours then
      // each make a strip of their own, again by trial 2.
      {"tie of trials 0 and 1",
       5,
       {0, 1, 2, 1, 0, 3, 2, 1, 4},
       10,
       false,
       {3, 3, 3},
       {1, 2, 0, 0, 3, 1, 1, 4, 2}},
      // Only trial 0 grows: it is taken.
      {"trial 0 longest", 4, {0, 1, 2, 1, 0, 3}, 10, false, {4}, {2, 0, 1, 3}},
      // Three points written (odd): the last, then the next first twice, then the strip.
      {"disjoint, stitched", 6, {0, 1, 2, 3, 4, 5}, 10, true, {9}, {1, 2, 0, 0, 4, 4, 4, 5, 3}},
      {"disjoint", 6, {0, 1, 2, 3, 4, 5}, 10, false, {3, 3}, {1, 2, 0, 4, 5, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CompactMesh m = meshOf(c.numVertices, c.corners);
    strip(m, c.maxLength, c.stitch);
    EXPECT_EQ(lengthsOf(m), c.lengths);
    EXPECT_EQ(pointsOf(m), c.points);
    EXPECT_EQ(zoGeomTest::stripTriangles(m, true), zoGeomTest::meshTriangles(m));
  }
}

TEST(MeshTriStrip, ABandAroundACylinderStopsAtItsOwnFirstTriangle) {
  // One ring of 4 quads, 8 triangles: the best trial runs once around and would step into its
  // first triangle again.
  CompactMesh m;
  zoGeomTest::buildCylinder(1.0, 1.0, 4, 1, m);
  strip(m, 100, false);
  EXPECT_EQ(lengthsOf(m), (zo::vector<int>{10}));
  EXPECT_EQ(zoGeomTest::stripTriangles(m, false), zoGeomTest::meshTriangles(m));
}

TEST(MeshTriStrip, ASecondComputationCoversTheTrianglesAgain) {
  CompactMesh m;
  zoGeomTest::buildGrid(5, m);
  MeshAdjTris adj;
  meshAdjTris(m, adj);
  MeshTriStrip s(m, adj);
  s.computeStrips(12, false);
  zo::vector<int> const lengths = lengthsOf(m), points = pointsOf(m);
  s.computeStrips(12, false);
  EXPECT_EQ(lengthsOf(m), lengths);
  EXPECT_EQ(pointsOf(m), points);
  EXPECT_EQ(zoGeomTest::stripTriangles(m, false), zoGeomTest::meshTriangles(m));
}

TEST(MeshTriStrip, AStaleAdjacencyIsPassedOverSafely) {
  // The adjacency of a larger mesh names triangles and vertices this one lacks.
  CompactMesh big;
  zoGeomTest::buildGrid(4, big);
  MeshAdjTris adj;
  meshAdjTris(big, adj);
  CompactMesh m = meshOf(4, {0, 1, 3, 1, 2, 3});
  MeshTriStrip(m, adj).computeStrips(10, true);
  EXPECT_EQ(zoGeomTest::stripTriangles(m, true), zoGeomTest::meshTriangles(m));
}

TEST(MeshTriStrip, RealMeshesAreCoveredExactly) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"bunny.obj", "elephant-with-holes.obj", "knot1.obj", "cube_quad.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), m));
    for (bool stitch : {false, true}) {
      for (int maxLength : {3, 7, INT_MAX}) {
        SCOPED_TRACE(std::to_string(maxLength) + (stitch ? " stitched" : ""));
        strip(m, maxLength, stitch);
        // Stitching adds only degenerate triangles: without them the strips are the mesh.
        EXPECT_EQ(zoGeomTest::stripTriangles(m, stitch), zoGeomTest::meshTriangles(m));
        EXPECT_EQ(m.getNumTriStrips(), stitch && m.getNumTriangles() ? 1 : m.getNumTriStrips());
        if (!stitch) {
          for (int len : lengthsOf(m)) {
            EXPECT_LE(len, maxLength);
          }
        }
      }
    }
  }
}

TEST(MeshTriStrip, BunnyCounts) {
  ZO_REQUIRE_MESHES();
  CompactMesh m;
  ASSERT_TRUE(meshReadObj(m, zoOS::Filename(zoTest::meshPath("bunny.obj").c_str())));
  strip(m, INT_MAX, false);
  EXPECT_EQ(m.getNumTriStrips(), 11092);
  EXPECT_EQ(m.getNumTriStripPoints(), 91850);
  strip(m, INT_MAX, true);
  EXPECT_EQ(m.getNumTriStrips(), 1);
  EXPECT_EQ(m.getNumTriStripPoints(), 119993);
}
