#include "Geometry/alg/mesh/zoGeomMeshManifold.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;
using zoGeomTest::Rows;
using zoGeomTest::setMesh;

namespace {

MeshManifoldResult test(CompactMesh const& m) {
  MeshManifoldResult r;
  meshManifold(m, adjacencyOf(m), r);
  return r;
}

bool clean(CompactMesh const& m) {
  MeshManifoldResult const r = test(m);
  return r.badEdges.empty() && r.badVertices.count() == 0;
}

void step(CompactMesh& m) {
  MeshAdjTris const adj = adjacencyOf(m);
  MeshManifoldResult r;
  meshManifold(m, adj, r);
  meshMakeManifold(m, adj, r);
}

} // namespace

TEST(MeshManifold, ManifoldMeshesTestClean) {
  CompactMesh cube, grid;
  zoGeomTest::buildWeldedCube(cube);
  zoGeomTest::buildGrid(6, grid);
  for (CompactMesh const* m : {&cube, &grid}) {
    MeshAdjTris const adj = adjacencyOf(*m);
    zoTest::DebugCapture capture(debugChannel());
    MeshManifoldResult r;
    meshManifold(*m, adj, r);
    EXPECT_TRUE(r.badEdges.empty());
    EXPECT_EQ(r.badVertices.size(), m->getNumVertices());
    EXPECT_EQ(r.badVertices.count(), 0);
    EXPECT_TRUE(zoTest::matchesFormat(capture.text(),
                                      "meshManifold:  vertices %d  triangles %d: %f s\n"
                                      "               badVertexAdj(0) badEdgeAdj(0)\n"))
        << capture.text();
  }
}

// Fin: triangles 0, 1, 2 on edge 0-1, with third corners 2, 3, 4. Triangle 3 = (4, 5, 6) hangs
// off corner 4, so 4 carries two triangles and 2, 3 one each: of the sorted keys 1 (t0), 1 (t1),
// 2 (t2), the lower of the equal pair stays with t2 and t1 goes. Vertex 3 goes with it.
TEST(MeshManifold, FinKeepsTheBestConnectedPair) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, -2, 0, 1, -2, 0},
          {0, 1, 2, 1, 0, 3, 1, 0, 4, 4, 5, 6}, m);
  zoGeomTest::addTaggedVertexData(m, false);
  MeshManifoldResult const r = test(m);
  ASSERT_EQ(r.badEdges.size(), 1u);
  EXPECT_EQ(r.badEdges[0], std::make_pair(0, 1));
  EXPECT_EQ(r.badVertices.count(), 0); // not tested while a bad edge is listed
  // The caller's selection: triangle 3 and vertex 6 stay selected (renumbered); triangle 1,
  // selected too, is deleted anyway as a surplus one.
  m.getSelectedTriangles().resize(4);
  m.getSelectedTriangles().set(3);
  m.getSelectedTriangles().set(1);
  m.getSelectedVertices().resize(7);
  m.getSelectedVertices().set(6);
  CompactMesh const before(m);
  zoGeomTest::NoticeRecorder rec(m);
  step(m);
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (Rows{{0, 1, 2}, {1, 0, 3}, {3, 4, 5}}));
  ASSERT_EQ(rec.notices.size(), 1u);
  ASSERT_TRUE(rec.notices[0].hasRemap);
  EXPECT_EQ(rec.notices[0].vertexMap, (std::vector<int>{0, 1, 2, -1, 3, 4, 5}));
  zoGeomTest::expectDataFollowsMap(before, m, rec.notices[0].vertexMap);
  EXPECT_EQ(m.getSelectedTriangles().count(), 1);
  EXPECT_TRUE(m.getSelectedTriangles().test(2));
  EXPECT_EQ(m.getSelectedVertices().count(), 1);
  EXPECT_TRUE(m.getSelectedVertices().test(5));
  // Triangles 1 and 2 now meet only at vertex 3: the next step splits it.
  EXPECT_TRUE(test(m).badEdges.empty());
  EXPECT_TRUE(test(m).badVertices.test(3));
}

// Four triangles on edge 0-1 with third corners 2, 3, 4, 5; corners 4 and 5 carry one more
// triangle each, so the triangles through 4 and 5 stay and those through 2 and 3 go.
TEST(MeshManifold, FourTrianglesOnAnEdge) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0, -2, 0, 0, 0, -2},
          {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5, 4, 6, 0, 5, 0, 7}, m);
  step(m);
  EXPECT_EQ(m.getNumTriangles(), 4);
  EXPECT_EQ(m.getNumVertices(), 6);
  EXPECT_TRUE(test(m).badEdges.empty());
}

// Bow-tie: (0, 1, 2) and (0, 3, 4) meet only at 0. The split gives the second (in adjacency
// order) vertex 5, a copy of 0 in every array and in the selection.
TEST(MeshManifold, BowTieSplits) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 0}, {0, 1, 2, 0, 3, 4}, m);
  zoGeomTest::addTaggedVertexData(m, true);
  m.getSelectedVertices().set(0);
  m.getSelectedVertices().set(3);
  m.getSelectedTriangles().set(1);
  MeshManifoldResult const r = test(m);
  EXPECT_TRUE(r.badEdges.empty());
  EXPECT_EQ(r.badVertices.count(), 1);
  EXPECT_TRUE(r.badVertices.test(0));
  zoGeomTest::NoticeRecorder rec(m);
  step(m);
  ASSERT_EQ(m.getNumVertices(), 6);
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (Rows{{0, 1, 2}, {5, 3, 4}}));
  // Vertex 5 carries vertex 0's data: its tag reads 0, as if remapped from 0.
  zo::vector<float> const tags(m.getAttributes(zoGeomTest::tagName())->getData(),
                               m.getAttributes(zoGeomTest::tagName())->getData() + 6);
  EXPECT_EQ(tags[5], 0.0f);
  for (int a = 0; a < m.getNumAttributes(); ++a) {
    MeshAttributes* attr = m.getAttributes(a);
    int const dim = attr->getDimension();
    for (int d = 0; d < dim; ++d)
      EXPECT_EQ(attr->getData()[5 * dim + d], attr->getData()[d]) << "attribute " << a;
  }
  EXPECT_TRUE(m.getSelectedVertices().test(5));
  EXPECT_TRUE(m.getSelectedVertices().test(3));
  EXPECT_EQ(m.getSelectedVertices().count(), 3);
  EXPECT_TRUE(m.getSelectedTriangles().test(1));
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].type, MeshModification::Topology);
  EXPECT_FALSE(rec.notices[0].hasRemap);
  EXPECT_TRUE(clean(m));
}

// Three separate fans at vertex 0 (triangles 0, 1-2, 3 in adjacency order, fan 1-2 sharing
// spoke 4) get two new vertices, 7 for the second fan and 8 for the third.
TEST(MeshManifold, ThreeFansAtAVertex) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 0, 0, -1, 0, 1, -1, 0, 2, -1, 0},
          {0, 1, 2, 0, 3, 4, 0, 4, 5, 0, 6, 7}, m);
  MeshManifoldResult const r = test(m);
  ASSERT_TRUE(r.badVertices.test(0));
  step(m);
  ASSERT_EQ(m.getNumVertices(), 10);
  EXPECT_EQ(zoGeomTest::trianglesOf(m), (Rows{{0, 1, 2}, {8, 3, 4}, {8, 4, 5}, {9, 6, 7}}));
  EXPECT_TRUE(clean(m));
}

// The loop on a mixed input (a fin and a bow-tie) ends clean; on a triangle with a repeated
// corner beside an ordinary one it ends when a step changes nothing.
TEST(MeshManifold, LoopEnds) {
  CompactMesh m;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 5, 5, 5, 6, 5, 5, 6, 6, 5},
          {0, 1, 2, 1, 0, 3, 1, 0, 4, 0, 5, 6, 0, 6, 7}, m);
  meshMakeManifold(m);
  EXPECT_TRUE(clean(m));
  EXPECT_EQ(m.getNumTriangles(), 4);

  CompactMesh rep;
  setMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 1, 0, 1, 2}, rep);
  zoTest::DebugCapture capture(debugChannel());
  meshMakeManifold(rep);
  EXPECT_EQ(rep.getNumTriangles(), 2);
  EXPECT_NE(capture.text().find("badEdgeAdj(1)"), std::string::npos) << capture.text();
}

// Every mesh at the top of the real-mesh folder is manifold.
TEST(MeshManifold, RealMeshesTestClean) {
  ZO_REQUIRE_MESHES();
  DIR* dir = opendir(zoTest::meshDir().c_str());
  ASSERT_NE(dir, nullptr);
  int tested = 0;
  while (dirent* e = readdir(dir)) {
    std::string const name = e->d_name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".obj") != 0)
      continue;
    CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), m)) << name;
    EXPECT_TRUE(clean(m)) << name;
    ++tested;
  }
  closedir(dir);
  EXPECT_GT(tested, 5);
}
