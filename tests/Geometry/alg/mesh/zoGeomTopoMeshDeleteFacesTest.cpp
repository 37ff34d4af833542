#include <gtest/gtest.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshPrimitives.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;

namespace {

std::unique_ptr<TopoMesh> cube() {
  auto m = std::make_unique<TopoMesh>();
  float const range[2] = {0, 1};
  constructQuadCube(range, *m);
  return m;
}

} // namespace

// One face of a closed cube: five faces stay, the four corners keep first half-edges in faces
// that stay, the structure is valid and one type 1 notice is sent.
TEST(TopoMeshDeleteFaces, OneFaceOfCube) {
  auto m = cube();
  TopoMeshFace const f = m->firstFace();
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshEdge h = f.firstEdge(), e = h; corners.size() < 4; e = e.next())
    corners.push_back(e.origin());
  zoTest::TopoNoticeCounter notices(*m);
  deleteTopoMeshFaces(*m, {f});
  EXPECT_EQ(m->numFaces(), 5);
  EXPECT_EQ(m->numVertices(), 8);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  for (TopoMeshVertex v : corners) {
    ASSERT_TRUE(v.firstEdge());
    EXPECT_FALSE(v.firstEdge().face().isDeleted());
    EXPECT_TRUE(v.onBoundary());
  }
  EXPECT_EQ(notices.types, std::vector<int>{1});
}

// All faces: the vertices stay without half-edges. Two triangles touching at a vertex: both go.
// An empty set deletes nothing and still sends its notice.
TEST(TopoMeshDeleteFaces, AllTouchingAndEmpty) {
  auto m = cube();
  zo::unordered_set<TopoMeshFace> all;
  for (TopoMeshFace f = m->firstFace(); f; f = f.nextInList())
    all.insert(f);
  deleteTopoMeshFaces(*m, all);
  EXPECT_EQ(m->numFaces(), 0);
  EXPECT_EQ(m->numEdges(), 0);
  EXPECT_EQ(m->numVertices(), 8);
  for (TopoMeshVertex v = m->firstVertex(); v; v = v.nextInList())
    EXPECT_FALSE(v.firstEdge());
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");

  Polygons p;
  p.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {2, 2, 0}};
  p.faces = {{0, 1, 2}, {0, 3, 4}, {1, 5, 2}};
  auto bow = buildTopoMesh(p);
  deleteTopoMeshFaces(*bow, {nthFace(*bow, 0), nthFace(*bow, 1)});
  EXPECT_EQ(bow->numFaces(), 1);
  EXPECT_EQ(zoTest::checkTopoMesh(*bow), "");

  std::string const before = zoTest::dumpTopoMesh(*bow);
  zoTest::TopoNoticeCounter notices(*bow);
  deleteTopoMeshFaces(*bow, {});
  EXPECT_EQ(zoTest::dumpTopoMesh(*bow), before);
  EXPECT_EQ(notices.types, std::vector<int>{1});
}
