#include <gtest/gtest.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomTopoMeshSymmetric.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;
using zoLinear::Normal;
using zoLinear::Plane;
using zoLinear::Point;

namespace {

int countKind(zo::unordered_map<TopoMeshEntity, TopoMeshEntity> const& m, int kind) {
  int n = 0;
  for (auto const& kv : m)
    n += kv.first.kind() == kind;
  return n;
}

} // namespace

// Octahedron cut by z = 0 through its centre: the bottom apex goes with its 4 faces; the 4 kept
// triangles over 5 vertices are mirrored, and the equator loop (4 edges in the plane) is joined
// to its mirror by 4 flat quads: 10 vertices, 12 faces, closed, sphere-like (chi = 2); the map
// holds 5 vertices and 4 faces. Mirrors lie at (x, y, -z).
TEST(TopoMeshSymmetric, OctahedronThroughItsCentre) {
  auto m = buildTopoMesh(octahedron());
  zo::unordered_map<TopoMeshEntity, TopoMeshEntity> mirrors{
      {TopoMeshEntity(m->firstFace()), TopoMeshEntity()}};
  zoTest::TopoNoticeCounter notices(*m);
  makeSymmetric(*m, Plane(Point(0, 0, 0), Normal(0, 0, 1)), mirrors);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_EQ(m->numVertices(), 10);
  EXPECT_EQ(m->numFaces(), 12);
  EXPECT_TRUE(isClosed(*m));
  EXPECT_EQ(zoTest::eulerCharacteristic(*m), 2);
  EXPECT_EQ(countKind(mirrors, TopoMeshEntity::Vertex), 5);
  EXPECT_EQ(countKind(mirrors, TopoMeshEntity::Face), 4);
  EXPECT_EQ(mirrors.size(), 9u);
  for (auto const& kv : mirrors)
    if (kv.first.kind() == TopoMeshEntity::Vertex) {
      Point const p = kv.first.asVertex().point(), q = kv.second.asVertex().point();
      EXPECT_NEAR(q.x, p.x, 1e-15);
      EXPECT_NEAR(q.y, p.y, 1e-15);
      EXPECT_NEAR(q.z, -p.z, 1e-15);
    }
  EXPECT_GE(notices.count(), 1);
  for (int t : notices.types)
    EXPECT_EQ(t, 1);
}

// A closed mesh wholly in front gains a separate mirrored copy; an invalid plane gives no copy
// and leaves the map; a valid one leaves the source unchanged.
TEST(TopoMeshSymmetric, InFrontAndCopies) {
  auto m = buildTopoMesh(octahedron());
  Plane const below(Point(0, 0, -5), Normal(0, 0, 1));
  std::string const before = zoTest::dumpTopoMesh(*m);
  zo::unordered_map<TopoMeshEntity, TopoMeshEntity> mirrors{
      {TopoMeshEntity(m->firstFace()), TopoMeshEntity()}};
  EXPECT_EQ(computeSymmetricCopy(*m, Plane(), mirrors), nullptr);
  EXPECT_EQ(mirrors.size(), 1u);
  std::unique_ptr<TopoMesh> copy(computeSymmetricCopy(*m, below, mirrors));
  ASSERT_TRUE(copy);
  EXPECT_EQ(zoTest::dumpTopoMesh(*m), before);
  EXPECT_EQ(copy->numVertices(), 12);
  EXPECT_EQ(copy->numFaces(), 16);
  EXPECT_TRUE(isClosed(*copy));
  EXPECT_EQ(zoTest::eulerCharacteristic(*copy), 4);
  for (auto const& kv : mirrors)
    EXPECT_EQ(kv.first.mesh(), copy.get());
}

// makeSymmetricable: a mesh wholly behind loses every face and vertex, all in the removed set.
// An open strip of 3 quads one face wide, cut by x = 0 at its start: every face has a boundary
// edge, so all are mirrored and the single boundary loop (8 edges) is joined by 8 quads.
TEST(TopoMeshSymmetric, Symmetricable) {
  auto m = buildTopoMesh(octahedron());
  zo::unordered_set<TopoMeshVertex> removed;
  makeSymmetricable(*m, Plane(Point(0, 0, 5), Normal(0, 0, 1)), removed);
  EXPECT_EQ(m->numVertices(), 0);
  EXPECT_EQ(m->numFaces(), 0);
  EXPECT_EQ(removed.size(), 6u);

  auto strip = buildTopoMesh(quadGrid(3, 1));
  makeSymmetricable(*strip, Plane(Point(0, 0, 0), Normal(1, 0, 0)));
  EXPECT_EQ(zoTest::checkTopoMesh(*strip), "");
  EXPECT_EQ(strip->numVertices(), 16);
  EXPECT_EQ(strip->numFaces(), 3 + 3 + 8);
}

// A hole far from the plane becomes a tube through it: a 3 x 3 grid without its middle quad,
// standing in z at x >= 1, mirrored about x = 0: the outer loop and the hole loop are both
// joined, and the result is closed (a torus-like surface, chi = 0).
TEST(TopoMeshSymmetric, EveryLoopJoined) {
  Polygons g = quadGrid(3, 3);
  g.faces.erase(g.faces.begin() + 4);
  for (auto& p : g.points)
    p = Point(1, p.x, p.y);
  auto m = buildTopoMesh(g);
  makeSymmetric(*m, Plane(Point(0, 0, 0), Normal(1, 0, 0)));
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_TRUE(isClosed(*m));
  EXPECT_EQ(m->numFaces(), 8 + 8 + 12 + 4);
  EXPECT_EQ(zoTest::eulerCharacteristic(*m), 0);
}

// Two unit squares standing at x = 1 that touch at one corner: two boundary loops through one
// vertex. Both are joined to their mirrors about x = 0 (4 quads each), whatever loop is walked
// first: 2 + 2 + 8 faces, every half-edge paired.
TEST(TopoMeshSymmetric, LoopsSharingAVertex) {
  Polygons p;
  p.points = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 2, 1}, {1, 2, 2}, {1, 1, 2}};
  p.faces = {{0, 1, 2, 3}, {2, 4, 5, 6}};
  auto m = buildTopoMesh(p);
  makeSymmetric(*m, Plane(Point(0, 0, 0), Normal(1, 0, 0)));
  EXPECT_EQ(m->numFaces(), 12);
  EXPECT_EQ(m->numVertices(), 14);
  EXPECT_TRUE(isClosed(*m));
}

// makeSymmetricable on a 6 x 6 grid standing at x = 1, in front of x = 0: the strip is the 20
// rim faces and the 12 faces bordering them (not the 4 in the middle), so 32 faces are mirrored
// and the outer loop (24 edges) is joined: 36 + 32 + 24 faces.
TEST(TopoMeshSymmetric, SymmetricableStripIsOneRingWide) {
  Polygons g = quadGrid(6, 6);
  for (auto& q : g.points)
    q = Point(1, q.x, q.y);
  auto m = buildTopoMesh(g);
  zo::unordered_set<TopoMeshVertex> removed;
  makeSymmetricable(*m, Plane(Point(0, 0, 0), Normal(1, 0, 0)), removed);
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(m->numFaces(), 36 + 32 + 24);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
}
