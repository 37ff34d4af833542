/*
 * Builds squares, rectangles, cubes and subdivided octahedra and checks their counts, corner
 * positions and orientation. A shared helper tests closed solids for pairing, Euler characteristic
 * and outward faces. It relies on a normal computed here from the corner points, so orientation is
 * judged independently of the code that built the mesh. Where notices are counted, the counter is
 * attached before the mesh is built, because it can't see anything sent earlier.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "Geometry/alg/mesh/zoGeomTopoMeshPrimitives.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;

namespace {

// Newell normal of a face (twice its vector area), from its first half-edge on.
zoLinear::Vector faceNormal(TopoMeshFace f) {
  zoLinear::Vector n;
  TopoMeshEdge e = f.firstEdge();
  // Counting corners rather than testing for the start handle takes each side once, including the
  // closing one. For the unit square (0,0), (1,0), (1,1), (0,1) only the side (1,1)-(0,1) adds to
  // n.z: (1 - 0) * (1 + 1) = 2, twice the area and positive for counter-clockwise corners.
  for (int i = 0; i < f.numVertices(); ++i, e = e.next()) {
    zoLinear::Point const& a = e.origin().point();
    zoLinear::Point const& b = e.destination().point();
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// Closed: every half-edge has a twin; outward: every face's normal points away from centre.
void expectClosedAndOutward(TopoMesh const& mesh, zoLinear::Point const& centre) {
  EXPECT_EQ(zoTest::checkTopoMesh(mesh), "");
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
    EXPECT_TRUE(e.twin());
  // Pairing alone would also accept a closed torus, whose characteristic is 0; 2 is the value for
  // a single sphere-like surface.
  EXPECT_EQ(zoTest::eulerCharacteristic(mesh), 2);
  // The sign test suits convex solids with centre inside. The strict comparison also rejects a
  // face of zero area, whose dot product is 0.
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    EXPECT_GT(zoLinear::dot(faceNormal(f), f.centroid() - centre), 0.0);
}

} // namespace

TEST(TopoMeshPrimitives, SquareIsOneQuadFacingTheAxis) {
  TopoMesh mesh;
  zoTest::TopoNoticeCounter notices(mesh);
  float const r[2] = {0, 1};
  constructSquare(r, 0.0f, 2, mesh);
  EXPECT_EQ(zoTest::checkTopoMesh(mesh), "");
  ASSERT_EQ(mesh.numVertices(), 4);
  ASSERT_EQ(mesh.numFaces(), 1);
  TopoMeshFace const f = mesh.firstFace();
  ASSERT_EQ(f.numVertices(), 4);
  zoLinear::Point const expected[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  TopoMeshEdge e = f.firstEdge();
  for (int i = 0; i < 4; ++i, e = e.next())
    EXPECT_EQ(e.origin().point(), expected[i]) << i;
  zoLinear::Vector const n = faceNormal(f);
  EXPECT_GT(n.z, 0.0);
  // Exact zeros hold here because all z are 0, which makes one factor of every x and y term zero.
  EXPECT_EQ(n.x, 0.0);
  EXPECT_EQ(n.y, 0.0);
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.types[0], 1);
}

TEST(TopoMeshPrimitives, RectangleVerticesFollowTheCompactOrderOnEachAxis) {
  float const r1[2] = {-1, 2}, r2[2] = {3, 4};
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    TopoMesh mesh;
    constructRectangle(r1, r2, 7.0f, axis, mesh);
    ASSERT_EQ(mesh.numVertices(), 4);
    int i = 0;
    for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList(), ++i) {
      // Bit 0 of i picks the end of r1 and bit 1 the end of r2, on the two axes that cyclically
      // follow the fixed one. With axis 1, vertex 1 has z = r1[1] = 2, x = r2[0] = 3 and y = 7.
      EXPECT_EQ(v.point()[(axis + 1) % 3], r1[i & 1]);
      EXPECT_EQ(v.point()[(axis + 2) % 3], r2[(i >> 1) & 1]);
      EXPECT_EQ(v.point()[axis], 7.0);
    }
    zoLinear::Vector const n = faceNormal(mesh.firstFace());
    EXPECT_NEAR(n[axis], 2.0 * 3.0 * 1.0, 1e-12); // twice the area 3 x 1
  }
  // A bad axis adds nothing and sends nothing.
  TopoMesh mesh;
  zoTest::TopoNoticeCounter notices(mesh);
  constructRectangle(r1, r2, 0.0f, 3, mesh);
  // The axis is valid here, so it is the null range that must be refused.
  constructSquare(nullptr, 0.0f, 1, mesh);
  constructQuadCube(nullptr, mesh);
  EXPECT_EQ(mesh.numVertices(), 0);
  EXPECT_EQ(notices.count(), 0);
}

TEST(TopoMeshPrimitives, QuadCubeIsClosedAndOutward) {
  TopoMesh mesh;
  zoTest::TopoNoticeCounter notices(mesh);
  float const r[2] = {-1, 1};
  constructQuadCube(r, mesh);
  EXPECT_EQ(mesh.numVertices(), 8);
  EXPECT_EQ(mesh.numFaces(), 6);
  EXPECT_EQ(mesh.numEdges(), 24); // 12 edges, each a twin pair
  int k = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList(), ++k)
    if (k == 5) {
      EXPECT_EQ(v.point(), zoLinear::Point(1, -1, 1));
    }
  expectClosedAndOutward(mesh, zoLinear::Point(0, 0, 0));
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    EXPECT_EQ(f.numVertices(), 4);
  // One notice covers the whole cube, not one per face. The assertion also guards the index into
  // types below.
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.types[0], 1);
}

TEST(TopoMeshPrimitives, OctahedronOfLevelZero) {
  zoLinear::ParamPlane const frame(zoLinear::Point(0, 0, 0), zoLinear::Vector(1, 0, 0),
                                   zoLinear::Vector(0, 1, 0), true);
  std::unique_ptr<TopoMesh> mesh(constructSubdividedOctahedron(frame, 0, 2.0));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->numVertices(), 6);
  EXPECT_EQ(mesh->numFaces(), 8);
  for (TopoMeshVertex v = mesh->firstVertex(); v; v = v.nextInList())
    EXPECT_EQ((v.point() - zoLinear::Point(0, 0, 0)).length(), 2.0);
  TopoMeshEdge e = mesh->firstFace().firstEdge();
  // The first face runs from the first axis through the second to their cross product, which makes
  // it counter-clockwise seen from outside.
  EXPECT_EQ(e.origin().point(), zoLinear::Point(2, 0, 0));
  EXPECT_EQ(e.next().origin().point(), zoLinear::Point(0, 2, 0));
  EXPECT_EQ(e.next().next().origin().point(), zoLinear::Point(0, 0, 2));
  expectClosedAndOutward(*mesh, zoLinear::Point(0, 0, 0));
}

TEST(TopoMeshPrimitives, RefinedOctahedraAreClosedQuadSpheres) {
  // The edges field counts undirected edges, so the mesh must report twice as many half-edges. The
  // first level cuts 8 triangles into 3 quads each, giving 24, and each further level multiplies
  // by 4: level 3 has 24 * 16 = 384 faces and 386 vertices.
  struct Case {
    int levels;
    double radius;
    zoLinear::Point origin;
    zoLinear::Vector axis1, axis2;
    int vertices, edges, faces;
  };
  // V = F + 2 and E = 2F on a closed quad sphere; F = 24 * 4^(levels - 1).
  Case const cases[] = {
      {1, 2.0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 26, 48, 24},
      {2, 2.0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 98, 192, 96},
      {3, 1e-3, {5e-3, -1e-3, 2e-3}, {0, 3, 3}, {-2, 0, 0}, 386, 768, 384},
      {2, 1e4, {-3e4, 1e4, 0}, {1, 1, 0}, {-1, 1, 1}, 98, 192, 96}, // axes not orthogonal
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.levels);
    std::unique_ptr<TopoMesh> mesh(constructSubdividedOctahedron(
        zoLinear::ParamPlane(c.origin, c.axis1, c.axis2, false), c.levels, c.radius));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->numVertices(), c.vertices);
    EXPECT_EQ(mesh->numEdges(), 2 * c.edges);
    EXPECT_EQ(mesh->numFaces(), c.faces);
    for (TopoMeshFace f = mesh->firstFace(); f; f = f.nextInList())
      EXPECT_EQ(f.numVertices(), 4);
    // The octahedron's axis vertices stay where the frame puts them; every new one is pushed
    // onto the sphere, so all lie at the radius up to rounding.
    for (TopoMeshVertex v = mesh->firstVertex(); v; v = v.nextInList())
      EXPECT_NEAR((v.point() - c.origin).length(), c.radius,
                  1e-14 * ((c.origin - zoLinear::Point()).length() + c.radius) * 8);
    expectClosedAndOutward(*mesh, c.origin);
  }
}

TEST(TopoMeshPrimitives, OctahedronRefusesLevelsBeyondTen) {
  // Faces grow 4x per level: past level 10 nothing is built, however large the request.
  zoLinear::ParamPlane const frame(zoLinear::Point(0, 0, 0), zoLinear::Vector(1, 0, 0),
                                   zoLinear::Vector(0, 1, 0), true);
  // Level 11 would already mean 24 * 4^10 = 25165824 faces, and at 16 the count no longer fits in
  // 32 bits, so the limit has to be applied before any such size is computed or allocated.
  for (int const levels : {11, 16, 1000, INT_MAX}) {
    SCOPED_TRACE(levels);
    std::unique_ptr<TopoMesh> mesh(constructSubdividedOctahedron(frame, levels, 1.0));
    EXPECT_FALSE(mesh);
  }
  // Negative counts still give the octahedron.
  std::unique_ptr<TopoMesh> mesh(constructSubdividedOctahedron(frame, INT_MIN, 1.0));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->numFaces(), 8);
}
