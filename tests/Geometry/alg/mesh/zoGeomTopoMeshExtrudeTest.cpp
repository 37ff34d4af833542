#include <gtest/gtest.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshExtrude.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshPrimitives.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;
using zoLinear::AffineMatrix;
using zoLinear::Point;

namespace {

AffineMatrix translation(double x, double y, double z) {
  AffineMatrix m(1.0);
  m.m[9] = x;
  m.m[10] = y;
  m.m[11] = z;
  return m;
}

} // namespace

// A face of the closed unit cube pushed along its outward normal: the face goes, four side quads
// and the cap come, the new half-edges are unpaired until meshTwin, which closes the solid.
TEST(TopoMeshExtrude, CubeFace) {
  ASSERT_EQ(Point(0, 0, 0) * translation(1, 2, 3), Point(1, 2, 3));
  auto m = std::make_unique<TopoMesh>();
  float const range[2] = {0, 1};
  constructQuadCube(range, *m);
  TopoMeshFace const f = m->firstFace();
  zoLinear::Vector n;
  for (TopoMeshEdge e = f.firstEdge(), s = e; n.length2() == 0; e = e.next())
    n = zoLinear::cross(e.destination().point() - e.origin().point(),
                        s.prev().origin().point() - e.origin().point());
  n.normalize();
  zoTest::TopoNoticeCounter notices(*m);
  TopoMeshFace const cap = extrudeFace(*m, f, translation(n.x, n.y, n.z));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(f.isDeleted());
  EXPECT_EQ(m->numFaces(), 10);
  EXPECT_EQ(m->numVertices(), 12);
  EXPECT_EQ(notices.types, std::vector<int>{1});
  EXPECT_FALSE(isClosed(*m));
  meshTwin(*m);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_TRUE(isClosed(*m));
  EXPECT_EQ(zoTest::eulerCharacteristic(*m), 2);
}

// An isolated quad stays; the sides run (o_i+1, o_i, n_i, n_i+1) and the cap lists the moved
// corners in reverse, so after pairing the box is closed and consistently oriented.
TEST(TopoMeshExtrude, IsolatedQuad) {
  auto m = buildTopoMesh(quadGrid(1, 1));
  TopoMeshFace const f = m->firstFace();
  TopoMeshFace const cap = extrudeFace(*m, f, translation(0, 0, 1));
  ASSERT_TRUE(cap);
  EXPECT_FALSE(f.isDeleted());
  EXPECT_EQ(m->numFaces(), 6);
  TopoMeshEdge const c0 = cap.firstEdge();
  EXPECT_EQ(c0.origin().point(), Point(0, 1, 1));
  EXPECT_EQ(c0.destination().point(), Point(1, 1, 1));
  meshTwin(*m);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_TRUE(isClosed(*m));
}

// A 3 x 3 block inside a 5 x 5 grid: the patch is the block, 12 boundary half-edges in one loop.
// Two quads sharing only a vertex: not connected, the patch holds one of them. A closed cube:
// no boundary, nothing appended.
TEST(TopoMeshExtrude, ExpandRegion) {
  auto m = buildTopoMesh(quadGrid(5, 5));
  zo::unordered_set<TopoMeshFace> block, patch;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      block.insert(nthFace(*m, j * 5 + i));
  zo::vector<TopoMeshEdge> loop;
  EXPECT_TRUE(expandRegion(*m, block, patch, loop));
  EXPECT_EQ(patch, block);
  ASSERT_EQ(loop.size(), 12u);
  for (std::size_t i = 0; i < loop.size(); ++i) {
    EXPECT_EQ(loop[i].destination(), loop[(i + 1) % 12].origin());
    EXPECT_TRUE(block.count(loop[i].face()));
  }
  zo::unordered_set<TopoMeshFace> corner{nthFace(*m, 0), nthFace(*m, 6)};
  zo::vector<TopoMeshEdge> loop2;
  EXPECT_FALSE(expandRegion(*m, corner, patch, loop2));
  EXPECT_EQ(patch.size(), 1u);
  EXPECT_EQ(loop2.size(), 4u);

  auto c = std::make_unique<TopoMesh>();
  float const range[2] = {0, 1};
  constructQuadCube(range, *c);
  zo::unordered_set<TopoMeshFace> all;
  for (TopoMeshFace f = c->firstFace(); f; f = f.nextInList())
    all.insert(f);
  zo::vector<TopoMeshEdge> none;
  EXPECT_TRUE(expandRegion(*c, all, patch, none));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(patch.size(), 6u);
}

// A 2 x 2 block inside a 4 x 4 grid moved up by 1: the block goes, four moved copies and eight
// side quads come, every copy lies over its corner, the centre vertex stays without faces, and
// after the operator's pairing the surface has one boundary loop (the grid's rim) again.
// A second call on the same object starts afresh: extruding the copies again replaces them by
// 4 new copies and 8 sides.
TEST(TopoMeshExtrude, RegionBlock) {
  auto m = buildTopoMesh(quadGrid(4, 4));
  zo::unordered_set<TopoMeshFace> block, copies;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i)
      block.insert(nthFace(*m, j * 4 + i));
  TopoMeshVertex const centre = nthVertex(*m, 2 * 5 + 2);
  ExtrudeTopoFace extrude(*m);
  extrude(block, copies, translation(0, 0, 1));
  EXPECT_TRUE(block.empty());
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(m->numFaces(), 16 - 4 + 4 + 8);
  EXPECT_FALSE(centre.firstEdge());
  for (TopoMeshFace f : copies)
    for (TopoMeshEdge e = f.firstEdge(), s = e;;) {
      EXPECT_EQ(e.origin().point().z, 1.0);
      e = e.next();
      if (e == s)
        break;
    }
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(*m), 1 + 1); // a disk plus the faceless centre vertex

  zo::unordered_set<TopoMeshFace> again = copies, copies2;
  extrude(again, copies2, translation(0, 0, 1));
  EXPECT_EQ(copies2.size(), 4u);
  EXPECT_EQ(m->numFaces(), 24 - 4 + 4 + 8);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
}

// With the identity the copies lie on the faces they copy; a closed component gets no sides.
TEST(TopoMeshExtrude, IdentityAndClosedRegion) {
  auto c = std::make_unique<TopoMesh>();
  float const range[2] = {0, 1};
  constructQuadCube(range, *c);
  zo::unordered_set<TopoMeshFace> all, copies;
  for (TopoMeshFace f = c->firstFace(); f; f = f.nextInList())
    all.insert(f);
  ExtrudeTopoFace extrude(*c);
  extrude(all, copies, AffineMatrix(1.0));
  EXPECT_EQ(copies.size(), 6u);
  EXPECT_EQ(all.size(), 6u);
  EXPECT_EQ(c->numFaces(), 12);
  EXPECT_EQ(c->numVertices(), 16);
  for (TopoMeshFace f : copies)
    EXPECT_NEAR(std::fabs(f.centroid().x - 0.5) + std::fabs(f.centroid().y - 0.5) +
                    std::fabs(f.centroid().z - 0.5),
                0.5, 1e-15);
}
