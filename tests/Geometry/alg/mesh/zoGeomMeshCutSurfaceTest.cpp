#include "Geometry/alg/mesh/zoGeomMeshCutSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;

namespace {

// Closed tetrahedron, outward: vertex 0 is in triangles 0, 1, 2; triangle 3 is opposite it.
//        3
//       /|\      t0 (0 2 1), t1 (0 1 3), t2 (0 3 2), t3 (1 2 3)
//      0-+-2
//       \|/
//        1
CompactMesh tetrahedron() {
  return zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
                                     {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
}

struct Topology {
  int loops, chi;
};

// Boundary loops and V - E + T over the vertices used by a triangle.
Topology topologyOf(CompactMesh const& mesh) {
  MeshAdjTris const adj = adjacencyOf(mesh);
  MeshAdjVertices adjV;
  meshAdjVertices(mesh, adj, adjV);
  MeshBoundaries loops;
  meshComputeBoundary(mesh, adj, adjV, loops);
  std::set<std::pair<int, int>> edges;
  std::set<int> used;
  for (int t = 0; t < mesh.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c) {
      int const a = mesh.getTriangles()[t][c], b = mesh.getTriangles()[t][(c + 1) % 3];
      edges.insert({std::min(a, b), std::max(a, b)});
      used.insert(a);
    }
  return {loops.size(), int(used.size()) - int(edges.size()) + mesh.getNumTriangles()};
}

bool distinctCorners(CompactMesh const& mesh) {
  for (int t = 0; t < mesh.getNumTriangles(); ++t) {
    MeshTriangle const& tri = mesh.getTriangles()[t];
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
      return false;
  }
  return true;
}

} // namespace

// The seed is t0, t1, t2; each queues t3 across its far edge: the first item {3, 0, 2, 1} makes
// t3 a tree neighbour, the two later ones (from t1 across 1-3, from t2 across 3-2) find it
// flagged, so 1-3 and 3-2 are cut, each listed in both directions. Vertex 3 joins both cut edges
// and splits in two (vertex 4); 1 and 2 are dead ends and stay whole.
TEST(CutSurface, TetrahedronIsCutAlongTwoEdges) {
  CompactMesh mesh = tetrahedron();
  MeshAdjTris adj = adjacencyOf(mesh);
  cutSurface cut;
  zo::list<itineraryItem> items;
  cut.findUnresolvedBoundary(items, mesh.getTriangles(), 4, adj);
  ASSERT_EQ(items.size(), 4u);
  auto it = items.begin();
  EXPECT_EQ(it->otherTriangle, 3);
  EXPECT_EQ(it->triangle, 1);
  EXPECT_EQ(it->from, 1);
  EXPECT_EQ(it->to, 3);
  ++it;
  EXPECT_EQ(it->otherTriangle, 1);
  EXPECT_EQ(it->triangle, 3);
  EXPECT_EQ(it->from, 3);
  EXPECT_EQ(it->to, 1);
  ++it;
  EXPECT_EQ(it->from, 3);
  EXPECT_EQ(it->to, 2);
  ++it;
  EXPECT_EQ(it->from, 2);
  EXPECT_EQ(it->to, 3);

  zoGeomTest::NoticeLog log(mesh);
  cut.makeDisk(mesh);
  EXPECT_EQ(mesh.getNumVertices(), 5);
  EXPECT_TRUE(distinctCorners(mesh));
  EXPECT_EQ(log.types, (zo::vector<int>{1}));
  Topology const topo = topologyOf(mesh);
  EXPECT_EQ(topo.loops, 1);
  EXPECT_EQ(topo.chi, 1);
}

// Chaining from 1->3: at 3 the two candidates 3->1 (the twin) and 3->2 give 3->2; 2 is a dead end
// and turns back along 2->3, then 3->1.
TEST(CutSurface, ChainingTurnsBackAtDeadEnds) {
  CompactMesh mesh = tetrahedron();
  MeshAdjTris adj = adjacencyOf(mesh);
  cutSurface cut;
  zo::list<itineraryItem> items, chained;
  cut.findUnresolvedBoundary(items, mesh.getTriangles(), 4, adj);
  cut.sequenceEdges(items, chained, mesh.getTriangles(), adj);
  EXPECT_TRUE(items.empty());
  zo::vector<std::pair<int, int>> order;
  for (itineraryItem const& i : chained)
    order.push_back({i.from, i.to});
  EXPECT_EQ(order, (zo::vector<std::pair<int, int>>{{1, 3}, {3, 2}, {2, 3}, {3, 1}}));

  // Wedges of 3: split at 3->1 and 3->2; a dead end (vertex 1) keeps one wedge.
  zo::vector<zo::vector<int>> wedges;
  cut.sortEdgePartitions(3, chained, mesh.getTriangles(), adj, wedges);
  EXPECT_EQ(wedges.size(), 2u);
  cut.sortEdgePartitions(1, chained, mesh.getTriangles(), adj, wedges);
  EXPECT_EQ(wedges.size(), 1u);

  // An empty list and a chain nobody continues end without reading past the list.
  zo::list<itineraryItem> none, out;
  cut.sequenceEdges(none, out, mesh.getTriangles(), adj);
  EXPECT_TRUE(out.empty());
  zo::list<itineraryItem> stray{{-1, 0, 0, 2, 0, 2}, {-1, 1, 1, 3, 1, 3}};
  cut.sequenceEdges(stray, out, mesh.getTriangles(), adj);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(stray.size(), 1u);
}

TEST(CutSurface, SmallHelpers) {
  cutSurface cut;
  int out[3];
  int const corners[3] = {7, 5, 9};
  EXPECT_EQ(cut.orientVertices(5, corners, out), 7);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[2], 7);
  EXPECT_EQ(cut.orientVertices(4, corners, out), 5); // no corner: from the third
  EXPECT_EQ(out[0], 9);

  CompactMesh mesh = tetrahedron();
  int const fan[3] = {0, 1, 2};
  for (int v = 0; v < 4; ++v)
    EXPECT_EQ(cut.boundaryTriangle(0, mesh.getTriangles(), fan, 3, v),
              cut.boundaryTriangle(0, mesh.getTriangles(), fan, 3, 0));

  // Four items along first neighbours, the mesh unchanged.
  SimpleMeshCache cache;
  zo::list<itineraryItem> curve;
  cut.makeSingleCurveCut(curve, mesh, cache);
  EXPECT_EQ(curve.size(), 4u);
  EXPECT_EQ(curve.front().from, 0);
  EXPECT_EQ(mesh.getNumVertices(), 4);
  CompactMesh empty;
  curve.clear();
  cut.makeSingleCurveCut(curve, empty, cache);
  EXPECT_TRUE(curve.empty());
}

// Vertex 0 in no triangle, corners out of range: makeDisk leaves the mesh and sends nothing.
TEST(CutSurface, UnusableInputIsLeftAlone) {
  CompactMesh lonely = zoGeomTest::meshFromCorners(5, {1, 2, 3, 1, 3, 4});
  CompactMesh bad = zoGeomTest::meshFromCorners(4, {0, 1, 9});
  for (CompactMesh* m : {&lonely, &bad}) {
    CompactMesh const before = *m;
    zoGeomTest::NoticeLog log(*m);
    cutSurface().makeDisk(*m);
    EXPECT_TRUE(log.types.empty());
    EXPECT_EQ(m->getNumVertices(), before.getNumVertices());
    for (int t = 0; t < m->getNumTriangles(); ++t)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m->getTriangles()[t][c], before.getTriangles()[t][c]);
  }
}

// A cylinder open at both ends has genus 0 with two loops: its cut joins the two loops through
// boundary vertices, whose open fans split at the open side; the result is one loop, chi 1.
// New vertices carry the UVs and attributes of their source.
TEST(CutSurface, OpenCylinderBecomesDiskAndCopiesVertexData) {
  CompactMesh mesh;
  zoGeomTest::buildCylinder(1.0, 2.0, 8, 3, mesh);
  MeshUV* uv = mesh.allocUVArray();
  for (int i = 0; i < mesh.getNumVertices(); ++i)
    uv[i] = MeshUV(float(i), float(-i));
  int const before = mesh.getNumVertices();
  cutSurface().makeDisk(mesh);
  ASSERT_GT(mesh.getNumVertices(), before);
  Topology const topo = topologyOf(mesh);
  EXPECT_EQ(topo.loops, 1);
  EXPECT_EQ(topo.chi, 1);
  EXPECT_TRUE(distinctCorners(mesh));
  // Each new vertex sits where some old vertex sits and has that vertex's UV.
  for (int i = before; i < mesh.getNumVertices(); ++i) {
    int source = -1;
    for (int j = 0; j < before; ++j)
      if (mesh.getVertices()[j].x == mesh.getVertices()[i].x &&
          mesh.getVertices()[j].y == mesh.getVertices()[i].y &&
          mesh.getVertices()[j].z == mesh.getVertices()[i].z)
        source = j;
    ASSERT_GE(source, 0);
    EXPECT_EQ(mesh.getUVs()[i].u, float(source));
    EXPECT_EQ(mesh.getUVs()[i].v, float(-source));
  }
}

TEST(CutSurface, RealClosedMeshesBecomeDisks) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"knot1.obj", "elephant.obj", "bunny.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), mesh));
    int const triangles = mesh.getNumTriangles();
    cutSurface().makeDisk(mesh);
    EXPECT_EQ(mesh.getNumTriangles(), triangles);
    Topology const topo = topologyOf(mesh);
    EXPECT_EQ(topo.loops, 1);
    EXPECT_EQ(topo.chi, 1);
    EXPECT_TRUE(distinctCorners(mesh));
  }
}

// A 2 x 2 grid (vertex j * 3 + i at (i, j)) cut along 1 -> 4 -> 7, from boundary to boundary
// through the centre: each path vertex gets one copy for the triangles on one side, so the grid
// falls into two pieces joined nowhere.
TEST(CutSurface, SingleCurveCutSplitsAGrid) {
  CompactMesh mesh;
  zoGeomTest::buildGrid(2, mesh);
  MeshAdjTris const adj = adjacencyOf(mesh);
  SimpleMeshCache cache;
  zo::list<itineraryItem> curve{{0, 0, 1, 4, 1, 4}, {0, 0, 4, 7, 4, 7}};
  cutSurface().processSingleCurveCut(curve, mesh.getTriangles(), adj, mesh, cache);
  EXPECT_EQ(mesh.getNumVertices(), 12);
  EXPECT_TRUE(distinctCorners(mesh));
  // Pieces by shared corners.
  std::vector<int> parent(mesh.getNumVertices());
  for (std::size_t i = 0; i < parent.size(); ++i)
    parent[i] = int(i);
  auto find = [&](int v) {
    while (parent[v] != v)
      v = parent[v] = parent[parent[v]];
    return v;
  };
  for (int t = 0; t < mesh.getNumTriangles(); ++t)
    for (int c = 1; c < 3; ++c)
      parent[find(mesh.getTriangles()[t][c])] = find(mesh.getTriangles()[t][0]);
  std::set<int> pieces;
  for (int t = 0; t < mesh.getNumTriangles(); ++t)
    pieces.insert(find(mesh.getTriangles()[t][0]));
  EXPECT_EQ(pieces.size(), 2u);
}
