// meshTwin pairs through the record view; these tests hold its result to pairing through the
// public handle calls (setTwins), record by record, on a non-manifold fixture and a real mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

struct Arrays {
  std::vector<Point> points;
  std::vector<int> corners; // three per triangle
};

void build(TopoMesh& m, Arrays const& a) {
  zo::vector<TopoMeshVertex> v;
  for (Point const& p : a.points)
    v.push_back(m.allocVertex(p));
  for (std::size_t t = 0; t + 2 < a.corners.size(); t += 3)
    m.allocTriangle(v[a.corners[t]], v[a.corners[t + 1]], v[a.corners[t + 2]]);
}

// The pairing rule through handles: the twinless half-edges, face by face in list order and
// each loop from the face's first edge, ordered by (smaller end, larger end) keeping that order
// among equal keys; neighbours with equal keys are paired two by two.
void pairByHandles(TopoMesh& m) {
  std::vector<std::tuple<int, int, TopoMeshEdge>> keys;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    TopoMeshEdge h = f.firstEdge();
    for (int k = 0; k < f.numVertices(); ++k, h = h.next()) {
      if (h.twin())
        continue;
      int const a = static_cast<int>(h.origin().id()), b = static_cast<int>(h.destination().id());
      keys.emplace_back(std::min(a, b), std::max(a, b), h);
    }
  }
  std::stable_sort(keys.begin(), keys.end(), [](auto const& x, auto const& y) {
    return std::tie(std::get<0>(x), std::get<1>(x)) < std::tie(std::get<0>(y), std::get<1>(y));
  });
  for (std::size_t j = 0; j + 1 < keys.size();) {
    if (std::get<0>(keys[j]) == std::get<0>(keys[j + 1]) &&
        std::get<1>(keys[j]) == std::get<1>(keys[j + 1])) {
      EXPECT_TRUE(m.setTwins(std::get<2>(keys[j]), std::get<2>(keys[j + 1])));
      j += 2;
    } else {
      ++j;
    }
  }
}

// Every record in id order: origin, next, prev, twin and face of each half-edge, each vertex's
// first edge and valence, each face's first edge, and the half-edges findEdge meets first.
void expectSameRecords(TopoMesh const& got, TopoMesh const& want) {
  EXPECT_EQ(zoTest::dumpTopoMesh(got), zoTest::dumpTopoMesh(want));
  EXPECT_EQ(zoTest::checkTopoMesh(got, true), "");
}

void expectLikeHandles(Arrays const& a) {
  TopoMesh viaRecords, viaHandles;
  build(viaRecords, a);
  build(viaHandles, a);
  meshTwin(viaRecords);
  pairByHandles(viaHandles);
  expectSameRecords(viaRecords, viaHandles);
}

} // namespace

TEST(MeshTwinRecords, NonManifoldFixturePairsAsThroughHandles) {
  // Five triangles on the edge 0-1, apexes 2..6: (0,1,2) (0,1,3) (1,0,4) (0,1,5) (1,0,6), so the
  // key (0,1) has five half-edges and its pairs are the first two and the next two in face
  // order (2 with 3, 4 with 5), 6's edge on 0-1 staying open. Two triangles (7,8,9) (7,10,11)
  // meet only at vertex 7, and (8,9,12) (9,8,12) close a pocket on 8-9 from both sides, so
  // 8-9 has three half-edges: the bowtie's and the pocket's first pair, the last one open.
  Arrays a;
  for (int i = 0; i < 13; ++i)
    a.points.push_back(Point(i % 4, i / 4, (i * 5) % 3));
  a.corners = {0, 1, 2, 0, 1, 3, 1, 0, 4, 0, 1, 5, 1, 0, 6, 7, 8, 9, 7, 10, 11, 8, 9, 12, 9, 8, 12};
  expectLikeHandles(a);

  // Paired twice: faces added after a first pairing join the open sides left by it.
  TopoMesh viaRecords, viaHandles;
  build(viaRecords, a);
  build(viaHandles, a);
  meshTwin(viaRecords);
  pairByHandles(viaHandles);
  for (TopoMesh* m : {&viaRecords, &viaHandles}) {
    TopoMeshVertex const v0 = m->firstVertex(), v1 = v0.nextInList();
    TopoMeshVertex const extra = m->allocVertex(Point(0.5, -1, 0));
    m->allocTriangle(v1, v0, extra);
  }
  meshTwin(viaRecords);
  pairByHandles(viaHandles);
  expectSameRecords(viaRecords, viaHandles);
}

TEST(MeshTwinRecords, BunnyPairsAsThroughHandles) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  Arrays a;
  for (int i = 0; i < bunny.getNumVertices(); ++i) {
    MeshVertex const& p = bunny.getVertices()[i];
    a.points.push_back(Point(p.x, p.y, p.z));
  }
  for (int t = 0; t < bunny.getNumTriangles(); ++t)
    for (int k = 0; k < 3; ++k)
      a.corners.push_back(bunny.getTriangles()[t][k]);
  expectLikeHandles(a);
}
