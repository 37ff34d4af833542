#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;
using zoGeomTest::Rows;
using zoGeomTest::setMesh;

// Vertices 0-3 at distinct places, 4 and 5 both at (9, 9, 9), 6 at (7, 0, 0).
//   t0 (0, 1, 2)   t1 (2, 1, 0): t0 reversed    t2 (1, 2, 0): t0 rotated
//   t3 (4, 4, 6): repeated index                t4 (4, 6, 4): t3 again
//   t5 (4, 5, 6): distinct indices, 4 and 5 coincide
//   t6 (0, 1, 3): clean                         t7 (0, 1, 60): corner past the vertices
// duplicates: t1, t2 (t0 is the lowest of its group), t4 (t3 lowest); topo: t3, t4, t7;
// geom: t5.
TEST(MeshDuplicateTris, ListsEachKind) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 7, 0, 0},
          {0, 1, 2, 2, 1, 0, 1, 2, 0, 4, 4, 6, 4, 6, 4, 4, 5, 6, 0, 1, 3, 0, 1, 60}, m);
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    zoTest::DebugCapture capture(debugChannel());
    MeshDuplicateTrisResult r;
    r.duplicates = {42};
    EXPECT_TRUE(meshDuplicateTris(m, r));
    EXPECT_EQ(r.duplicates, (zo::vector<int>{1, 2, 4}));
    EXPECT_EQ(r.topoDegenerate, (zo::vector<int>{3, 4, 7}));
    EXPECT_EQ(r.geomDegenerate, (zo::vector<int>{5}));
    EXPECT_TRUE(zoTest::matchesFormat(
        capture.text(), "meshDuplicateTris:  verts(7) tris(8) dup(3) degenerate(4) %f s\n"));
    zo::vector<int> bad;
    r.getBadTriangles(m, bad);
    EXPECT_EQ(bad, (zo::vector<int>{1, 2, 3, 4, 5, 7}));
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);

  CompactMesh empty;
  MeshDuplicateTrisResult r;
  zoTest::DebugCapture capture(debugChannel());
  EXPECT_FALSE(meshDuplicateTris(empty, r));
  EXPECT_TRUE(zoTest::matchesFormat(
      capture.text(), "meshDuplicateTris:  verts(0) tris(0) dup(0) degenerate(0) %f s\n"));
}

// A 40 x 40 grid (3200 triangles) with 32 of them appended again, rotated or reversed: exactly
// the appended copies are listed, on one thread and on several.
TEST(MeshDuplicateTris, AppendedCopiesOfAGrid) {
  CompactMesh m;
  zoGeomTest::buildGrid(40, m);
  int const n = m.getNumTriangles();
  std::mt19937 rng(7);
  std::vector<int> picks(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    picks[i] = i;
  std::shuffle(picks.begin(), picks.end(), rng);
  picks.resize(static_cast<std::size_t>(n / 100));
  Rows tris = zoGeomTest::trianglesOf(m);
  zo::vector<int> expected;
  std::vector<int> corners;
  for (auto const& t : tris)
    corners.insert(corners.end(), t.begin(), t.end());
  for (std::size_t k = 0; k < picks.size(); ++k) {
    auto const& t = tris[static_cast<std::size_t>(picks[k])];
    if (k % 2)
      corners.insert(corners.end(), {t[1], t[2], t[0]});
    else
      corners.insert(corners.end(), {t[2], t[1], t[0]});
    expected.push_back(n + static_cast<int>(k));
  }
  m.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  for (int threads : {1, 3}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    MeshDuplicateTrisResult r;
    meshDuplicateTris(m, r);
    zo::vector<int> got = r.duplicates;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(r.topoDegenerate.empty() && r.geomDegenerate.empty());
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

// Removal deletes the listed triangles and the vertices only they used; the caller's other
// selected triangles and vertices stay selected, renumbered.
// t0 (0, 1, 2), t1 (0, 2, 3), t2 (2, 1, 0) duplicate of t0, t3 (0, 3, 4, degenerate: 4 at 3's
// place) -> vertex 4 goes; t0, t1 survive as 0, 1. Selected before: t1, vertices 3 and 4.
TEST(MeshDuplicateTris, RemovalKeepsTheCallersSelection) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3, 2, 1, 0, 0, 3, 4}, m);
  zoGeomTest::addTaggedVertexData(m, false);
  m.getSelectedTriangles().set(1);
  m.getSelectedVertices().set(3);
  m.getSelectedVertices().set(4);
  CompactMesh const before(m);
  zoGeomTest::NoticeRecorder rec(m);
  meshRemoveDuplicateTris(m, adjacencyOf(m));
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (Rows{{0, 1, 2}, {0, 2, 3}}));
  ASSERT_EQ(rec.notices.size(), 1u);
  ASSERT_TRUE(rec.notices[0].hasRemap);
  EXPECT_EQ(rec.notices[0].vertexMap, (std::vector<int>{0, 1, 2, 3, -1}));
  zoGeomTest::expectDataFollowsMap(before, m, rec.notices[0].vertexMap);
  EXPECT_EQ(m.getSelectedTriangles().count(), 1);
  EXPECT_TRUE(m.getSelectedTriangles().test(1));
  EXPECT_EQ(m.getSelectedVertices().count(), 1);
  EXPECT_TRUE(m.getSelectedVertices().test(3));

  // A clean mesh: nothing printed, nothing sent, selections untouched.
  MeshAdjTris const adj = adjacencyOf(m);
  zoTest::DebugCapture capture(debugChannel());
  meshRemoveDuplicateTris(m, adj, MeshDuplicateTrisResult());
  EXPECT_TRUE(capture.text().empty());
  EXPECT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(m.getSelectedTriangles().count(), 1);
}

// Its zero-area triangles have distinct corners at distinct places: nothing is listed.
TEST(MeshDuplicateTris, SlidingDegenerateMeshListsNothing) {
  ZO_REQUIRE_MESHES();
  CompactMesh m;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("degtri_sliding.obj"), m));
  MeshDuplicateTrisResult r;
  EXPECT_FALSE(meshDuplicateTris(m, r));
}
