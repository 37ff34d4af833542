#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;
using zoGeomTest::setMesh;

namespace {

double const pi = 3.14159265358979323846;

zo::vector<std::pair<int, int>> folds(CompactMesh const& mesh, double degrees) {
  MeshDihedralAnglesResult r;
  meshFindAnglesLessThan(mesh, adjacencyOf(mesh), degrees, r);
  return r.edges;
}

} // namespace

// The welded cube: its 12 edges meet at 90 degrees (normals pi/2 apart), its 6 face diagonals
// are flat (normals 0 apart). t = pi - pi/2 is exact, as is atan2(1, 0), so 90 lists the 12
// edges and 89 none; 180 lists all 18 neighbouring pairs.
TEST(MeshDihedralAngles, WeldedCubeFoldsAtNinetyDegrees) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  MeshAdjTris const adj = adjacencyOf(cube);
  EXPECT_DOUBLE_EQ(meshMaxDihedralAngle(cube, adj), pi / 2);

  auto const at90 = folds(cube, 90.0);
  EXPECT_EQ(at90.size(), 12u);
  std::set<std::pair<int, int>> undirected;
  for (auto const& e : at90) {
    // A cube edge joins corners that differ in one coordinate bit.
    int const diff = e.first ^ e.second;
    EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << e.first << "-" << e.second;
    undirected.insert({std::min(e.first, e.second), std::max(e.first, e.second)});
  }
  EXPECT_EQ(undirected.size(), 12u);
  EXPECT_TRUE(folds(cube, 89.0).empty());
  EXPECT_EQ(folds(cube, 180.0).size(), 18u);

  // Each reported edge names the two triangles on it.
  MeshDihedralAnglesResult one;
  one.edges.push_back(at90.front());
  zo::vector<int> around{99};
  one.getAdjacentTriangles(cube, adj, around);
  EXPECT_EQ(around.size(), 2u);
}

// Two triangles on edge 1-2: (0, 1, 2) in z = 0 and (2, 1, 3) with 3 placed to give the fold.
//   flat:  3 = (1, 1, 0), normals equal, dihedral 180
//   right: 3 = (0.5, 0.5, 1) above the edge's midpoint: a vertical face, dihedral 90 (up to
//          rounding, so the limit that lists it is 90.0001)
//   back:  3 = (0.2, 0.2, 0) on 0's side: folded flat back, normals opposite, dihedral 0
// and an inconsistent pair (0, 1, 2), (1, 2, 3) that is never listed.
TEST(MeshDihedralAngles, FoldedAndInconsistentPairs) {
  struct Case {
    char const* name;
    float x, y, z;
    bool consistent;
    double below, atOrAbove; // largest limit not listing the pair, smallest listing it
  };
  Case const cases[] = {
      {"flat", 1.0f, 1.0f, 0.0f, true, 179.0, 180.0},
      {"right", 0.5f, 0.5f, 1.0f, true, 89.0, 90.0001},
      {"back", 0.2f, 0.2f, 0.0f, true, -1.0, 0.0},
      {"inconsistent flat", 1.0f, 1.0f, 0.0f, false, 180.0, 1000.0},
      {"inconsistent back", 0.2f, 0.2f, 0.0f, false, 180.0, 1000.0},
  };
  for (Case const& c : cases) {
    CompactMesh m;
    setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, c.x, c.y, c.z},
            c.consistent ? std::vector<int>{0, 1, 2, 2, 1, 3} : std::vector<int>{0, 1, 2, 1, 2, 3},
            m);
    if (c.below >= 0.0) {
      EXPECT_TRUE(folds(m, c.below).empty()) << c.name;
    }
    if (c.consistent) {
      auto const e = folds(m, c.atOrAbove);
      ASSERT_EQ(e.size(), 1u) << c.name;
      EXPECT_EQ(e[0], std::make_pair(1, 2)) << c.name; // directed edge of triangle 0
    }
  }
  // Degenerate neighbour: no normal, never listed, and no part of the largest angle.
  CompactMesh d;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0}, {0, 1, 2, 2, 1, 3}, d);
  EXPECT_TRUE(folds(d, 180.0).empty());
  EXPECT_EQ(meshMaxDihedralAngle(d, adjacencyOf(d)), 0.0);
}

TEST(MeshDihedralAngles, EmptyOneTriangleAndBadCorners) {
  CompactMesh empty;
  MeshAdjTris const none = adjacencyOf(empty);
  zoTest::DebugCapture capture(debugChannel());
  MeshDihedralAnglesResult r;
  r.edges.push_back({7, 8});
  meshFindAnglesLessThan(empty, none, 30.0, r);
  EXPECT_TRUE(r.edges.empty());
  EXPECT_TRUE(zoTest::matchesFormat(capture.text(), "   meshFindAnglesLessThan: %f s\n"))
      << capture.text();
  EXPECT_EQ(meshMaxDihedralAngle(empty, adjacencyOf(empty)), 0.0);

  CompactMesh one;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, one);
  EXPECT_EQ(meshMaxDihedralAngle(one, adjacencyOf(one)), 0.0);

  // A corner past the vertices: that triangle is skipped, never read.
  CompactMesh bad;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3, 2, 1, 40}, bad);
  EXPECT_EQ(folds(bad, 180.0).size(), 1u);
}

// A flat open sheet lists nothing at 15 degrees; a sphere lists the same edges in the same
// order on one thread and on several.
TEST(MeshDihedralAngles, SheetAndThreadCounts) {
  CompactMesh grid;
  zoGeomTest::buildGrid(20, grid);
  MeshDihedralAnglesResult r;
  meshFindAnglesLessThan(grid, adjacencyOf(grid), 15.0, r);
  EXPECT_TRUE(r.edges.empty());
  zo::vector<int> around{1, 2};
  r.getAdjacentTriangles(grid, adjacencyOf(grid), around);
  EXPECT_TRUE(around.empty());

  CompactMesh sphere;
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 12, sphere);
  zoUtil::ThreadPool::setSharedThreadCount(1);
  auto const serial = folds(sphere, 175.0);
  zoUtil::ThreadPool::setSharedThreadCount(5);
  auto const parallel = folds(sphere, 175.0);
  zoUtil::ThreadPool::setSharedThreadCount(0);
  EXPECT_FALSE(serial.empty());
  EXPECT_EQ(serial, parallel);
}
