#include "Geometry/alg/mesh/zoGeomMeshCharacteristics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshCharacteristics;
using Report = MeshCharacteristics;

// How often a search printed its line.
int searches(zoTest::DebugCapture const& capture, std::string const& head) {
  int n = 0;
  for (std::size_t at = capture.text().find(head); at != std::string::npos;
       at = capture.text().find(head, at + 1))
    ++n;
  return n;
}

// The welded unit cube with extra vertices and triangles appended.
CompactMesh cubeWith(std::vector<float> const& moreXyz, std::vector<int> const& moreCorners) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  std::vector<float> xyz(cube.getVerticesRaw(), cube.getVerticesRaw() + 24);
  std::vector<int> corners(cube.getTrianglesRaw(), cube.getTrianglesRaw() + 36);
  xyz.insert(xyz.end(), moreXyz.begin(), moreXyz.end());
  corners.insert(corners.end(), moreCorners.begin(), moreCorners.end());
  CompactMesh m;
  zoGeomTest::setMesh(xyz, corners, m);
  return m;
}

CompactMesh cleanCube() { return cubeWith({}, {}); }
// Triangle 12 repeats triangle 0 (0, 2, 1): edges held three times, two triangles running the
// same way along them (not manifold, not oriented); no fold, no crossing of distinct vertices.
CompactMesh cubeWithDuplicate() { return cubeWith({}, {0, 2, 1}); }
// Vertex 8 sits on vertex 0; triangle 12 = (0, 8, 3) has distinct indices and two equal corners.
CompactMesh cubeWithGeomDegenerate() { return cubeWith({0, 0, 0}, {0, 8, 3}); }

// Test bits, for the table.
constexpr int G = Report::GoodTriangles, M = Report::Manifold, O = Report::Oriented,
              I = Report::NonIntersecting, A = Report::GoodAngles, T = Report::TopoGoodTriangles;

TEST(MeshCharacteristics, CallsAndMasks) {
  struct Case {
    char const* name;
    std::function<CompactMesh()> mesh;
    std::function<void(Report&)> calls;
    int passed;
    int performed;
  };
  Case const cases[] = {
      {"no triangles: all six pass", [] { return CompactMesh(); },
       [](Report& r) { EXPECT_EQ(r.check(63), 63); }, 63, 63},
      {"clean cube: all six pass", cleanCube, [](Report& r) { EXPECT_EQ(r.check(63), 63); }, 63,
       63},
      // The topological search passes bit 1 too, but only 0x20 is performed.
      {"clean, check(0x20)", cleanCube, [](Report& r) { EXPECT_EQ(r.check(T), T); }, G | T, T},
      {"clean, check(0x20) then check(1)", cleanCube,
       [](Report& r) {
         r.check(T);
         EXPECT_EQ(r.check(G), G);
       },
       G | T, G | T},
      // The mend: bit 0x20 takes its verdict from the good-triangles search's own result.
      // (Applying no criterion would leave 0x20 failed here.)
      {"geometrically degenerate only: 1 fails, 0x20 passes", cubeWithGeomDegenerate,
       [](Report& r) {
         EXPECT_FALSE(r.checkGoodTriangles());
         EXPECT_TRUE(r.checkTopoGoodTriangles());
       },
       T, G | T},
      {"geometrically degenerate, reset(0x20), 0x20 again", cubeWithGeomDegenerate,
       [](Report& r) {
         r.checkGoodTriangles();
         r.reset(T);
         EXPECT_TRUE(r.checkTopoGoodTriangles());
       },
       T, G | T},
      {"duplicate: check(63), reset(1) keeps 0x20 performed and failed", cubeWithDuplicate,
       [](Report& r) {
         r.check(63);
         r.reset(G);
         EXPECT_EQ(r.getDuplicateTrisResult(), nullptr);
         EXPECT_FALSE(r.checkTopoGoodTriangles());
       },
       I | A, 63 & ~G},
      {"clean, reset(63) forgets all", cleanCube,
       [](Report& r) {
         r.check(63);
         r.reset(63);
       },
       0, 0},
      // The cube's 12 edges fold at 90 degrees (its 6 face diagonals are flat): a limit of 100
      // finds 12 edges, 24 triangles; 15 finds none.
      {"angles: 100 fails, then 15 passes", cleanCube,
       [](Report& r) {
         EXPECT_FALSE(r.checkGoodAngles(100.0));
         EXPECT_EQ(r.getNumFoldedTriangles(), 24);
         EXPECT_TRUE(r.checkGoodAngles(15.0));
         EXPECT_EQ(r.getNumFoldedTriangles(), 0);
       },
       A, A},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh const mesh = c.mesh();
    Report report(mesh);
    c.calls(report);
    EXPECT_EQ(report.getTestsPassed(), c.passed);
    EXPECT_EQ(report.getTestsPerformed(), c.performed);
  }
}

TEST(MeshCharacteristics, SearchesRunOnceAndResultsAreReleased) {
  CompactMesh const mesh = cleanCube();
  Report report(mesh);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  // The fixed order: manifold, duplicates, intersection, angles.
  report.check(63);
  std::string const& text = capture.text();
  std::size_t const manifold = text.find("meshManifold:"), dup = text.find("meshDuplicateTris:"),
                    self = text.find("zoGeom::meshSelfIntersect:"),
                    angles = text.find("meshFindAnglesLessThan:");
  ASSERT_NE(angles, std::string::npos);
  EXPECT_LT(manifold, dup);
  EXPECT_LT(dup, self);
  EXPECT_LT(self, angles);
  EXPECT_EQ(searches(capture, "meshDuplicateTris:"), 1); // one search serves 1 and 0x20

  capture.clear();
  EXPECT_TRUE(report.checkGoodAngles(15.0));
  EXPECT_TRUE(report.checkGoodAngles(15.0));
  EXPECT_EQ(searches(capture, "meshFindAnglesLessThan:"), 0); // 15 was check(63)'s limit
  EXPECT_TRUE(report.checkGoodAngles(20.0));
  EXPECT_EQ(searches(capture, "meshFindAnglesLessThan:"), 1);

  ASSERT_NE(report.getGoodAnglesResult(), nullptr);
  report.reset(Report::GoodTriangles);
  EXPECT_NE(report.getGoodAnglesResult(), nullptr);
  EXPECT_EQ(report.getDuplicateTrisResult(), nullptr);
  EXPECT_EQ(report.getTestsPerformed() & Report::GoodAngles, Report::GoodAngles);
  report.reset(Report::GoodAngles);
  EXPECT_EQ(report.getGoodAnglesResult(), nullptr);
  ASSERT_NE(report.getManifoldResult(), nullptr);
  report.reset(Report::Manifold);
  EXPECT_EQ(report.getManifoldResult(), nullptr);
}

// The topological search on a clean mesh passes bit 1 without performing it. After an edit that
// adds a duplicate and a reset of 0x20, neither bit may pass on the old verdict.
TEST(MeshCharacteristics, NoPassedBitOutlivesTheSearchThatSetIt) {
  CompactMesh mesh = cleanCube();
  Report report(mesh);
  EXPECT_TRUE(report.checkTopoGoodTriangles());
  EXPECT_EQ(report.getTestsPassed(), G | T);
  mesh = cubeWithDuplicate();
  report.reset(T);
  EXPECT_FALSE(report.checkTopoGoodTriangles());
  EXPECT_FALSE(report.checkGoodTriangles());
  EXPECT_EQ(report.getTestsPassed(), 0);
}

// The counts read their result objects; before their test ran there is none: -1.
TEST(MeshCharacteristics, CountsBeforeAndAfterTheirTests) {
  // Triangle 12 duplicates triangle 0, triangle 13 repeats index 1: two bad triangles.
  CompactMesh const mesh = cubeWith({}, {0, 2, 1, 1, 1, 4});
  Report report(mesh);
  EXPECT_EQ(report.getNumBadTriangles(), -1);
  EXPECT_EQ(report.getNumNonManifoldVertices(), -1);
  EXPECT_EQ(report.getNumNonManifoldEdges(), -1);
  EXPECT_EQ(report.getNumFoldedTriangles(), -1);
  EXPECT_FALSE(report.checkGoodTriangles());
  EXPECT_FALSE(report.checkTopoGoodTriangles());
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  EXPECT_EQ(report.getNumBadTriangles(), 2);
  EXPECT_EQ(report.getNumBadTriangles(), 2);
  EXPECT_EQ(searches(capture, "meshDuplicateTris:"), 0);
  // The duplicate makes edges 0-1, 1-2, 0-2 each held by three triangles.
  EXPECT_FALSE(report.checkManifold());
  EXPECT_GE(report.getNumNonManifoldEdges(), 3);
  EXPECT_GE(report.getNumNonManifoldVertices(), 0);

  CompactMesh const clean = cleanCube();
  Report cleanReport(clean);
  EXPECT_TRUE(cleanReport.check(63));
  EXPECT_EQ(cleanReport.getNumBadTriangles(), 0);
  EXPECT_EQ(cleanReport.getNumNonManifoldVertices(), 0);
  EXPECT_EQ(cleanReport.getNumNonManifoldEdges(), 0);
}

// Two crossing triangles (0 in the plane y = 0, 1 in the plane x = 1, crossing along x = 1,
// y = 0) and a third far away: bits 0 and 1 of three.
TEST(MeshCharacteristics, IntersectingTrianglesAreThoseOfTheCrossingPairs) {
  CompactMesh mesh;
  zoGeomTest::setMesh(
      {0, 0, 0, 2, 0, 0, 1, 0, 2, 1, -1, 1, 1, 1, 1, 1, 0, -1, 9, 9, 9, 10, 9, 9, 9, 10, 9},
      {0, 1, 2, 3, 4, 5, 6, 7, 8}, mesh);
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    Report report(mesh);
    EXPECT_FALSE(report.checkNonIntersecting());
    zoGeom::BitVector const& hit = report.getIntersectingTriangles();
    ASSERT_EQ(hit.size(), 3);
    EXPECT_TRUE(hit.test(0));
    EXPECT_TRUE(hit.test(1));
    EXPECT_FALSE(hit.test(2));
    EXPECT_EQ(hit.count(), 2);
    report.reset(Report::NonIntersecting);
    EXPECT_EQ(report.getIntersectingTriangles().size(), 0);
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
  {
    // A run after an edit describes the mesh as it is: triangle 1 moved away, nothing crosses,
    // and no bit of the earlier run stays set.
    Report report(mesh);
    EXPECT_FALSE(report.computeIntersection());
    for (int v = 3; v < 6; ++v)
      mesh.getVerticesRaw()[3 * v + 2] += 50.0f;
    zoGeom::MeshModification notice(&mesh, zoGeom::MeshModification::Positions);
    mesh.modified(notice);
    EXPECT_TRUE(report.computeIntersection());
    EXPECT_EQ(report.getIntersectingTriangles().count(), 0);
  }
  CompactMesh const clean = cleanCube();
  Report report(clean);
  EXPECT_TRUE(report.checkNonIntersecting());
  EXPECT_EQ(report.getIntersectingTriangles().size(), 0);
}

// A cache given to the report is used, not owned: it outlives the report.
TEST(MeshCharacteristics, GivenCacheIsUsedAndKept) {
  CompactMesh const mesh = cleanCube();
  zoGeom::SimpleMeshCache cache;
  {
    zo::Reference<Report> report = new Report(mesh);
    report->setCache(cache);
    EXPECT_EQ(&report->getCache(), &cache);
    EXPECT_TRUE(report->checkManifold());
  }
  EXPECT_NE(cache.getAdjTrisImpl(mesh).get(), nullptr); // filled by the report, still alive
}

TEST(MeshCharacteristics, BunnyReport) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  Report report(bunny);
  int const passed = report.check(63);
  // Closed, manifold, oriented; its only crossing pairs share a vertex, so none is reported.
  EXPECT_EQ(passed & (M | O | I), M | O | I);
  std::printf("bunny check(63) = %d (0x%x)\n", passed, passed);
}

} // namespace
