#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::MeshVertex;

CompactMesh makeMesh(int nv, MeshVertex const* v, int nt, int const* tris) {
  CompactMesh m(nv, v, nullptr, nullptr, nullptr);
  m.copyTriangles(nt, tris);
  return m;
}

TEST(MeshLongestEdge, Cases) {
  MeshVertex const right[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  MeshVertex const line[3] = {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}};
  int const one[3] = {0, 1, 2};
  struct Case {
    char const* name;
    CompactMesh mesh;
    double length;
  } const cases[] = {
      // Squared lengths in float, root in double: sqrt(2.0f) = sqrt(2) exactly, as 2 is exact.
      {"unit right triangle", makeMesh(3, right, 1, one), std::sqrt(2.0)},
      {"degenerate along z", makeMesh(3, line, 1, one), 2.0},
      {"no triangles", makeMesh(3, right, 0, nullptr), 0.0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zoGeom::meshLongestEdge(c.mesh), c.length);
  }
  EXPECT_NEAR(zoGeom::meshLongestEdge(cases[0].mesh), 1.4142135, 1e-7);

  // The longest edge is found whichever triangle and edge holds it; a triangle with an index
  // outside the vertex array is skipped.
  MeshVertex const v[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1e6, 0, 0}};
  int const tris[9] = {0, 1, 2, 2, 1, 3, 0, 4, 7};
  CompactMesh const mesh = makeMesh(5, v, 3, tris);
  EXPECT_NEAR(zoGeom::meshLongestEdge(mesh), std::sqrt(26.0), 1e-6); // c1 to c3: 1 + 25
}

TEST(MeshLongestEdge, TwoDimensional) {
  MeshVertex const v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 9}};
  int const tris[6] = {0, 1, 2, 1, 3, 2};
  CompactMesh const mesh = makeMesh(4, v, 2, tris);
  // Only x, y of the channel count: (0,0), (3,0), (0,4), (3,4) gives the 3-4-5 diagonal.
  float const uv[8] = {0, 0, 3, 0, 0, 4, 3, 4};
  EXPECT_EQ(zoGeom::meshLongestEdge2D(mesh, uv), 5.0);
  EXPECT_EQ(zoGeom::meshLongestEdge2D(mesh, nullptr), 0.0);
  EXPECT_EQ(zoGeom::meshLongestEdge2D(makeMesh(4, v, 0, nullptr), uv), 0.0);
}

// A 3 x 3 vertex grid of unit squares, two triangles each:
//   6 - 7 - 8
//   | / | / |
//   3 - 4 - 5
//   | / | / |
//   0 - 1 - 2      vertex 9 (at (5, 5, 5)) is used by no triangle.
TEST(MeshNeighbourBBoxes, GridFans) {
  MeshVertex v[10];
  for (int i = 0; i < 9; ++i)
    v[i].set(float(i % 3), float(i / 3), 0.1f * i);
  v[9].set(5, 5, 5);
  int tris[8 * 3];
  int n = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      int const a = 3 * r + c, b = a + 1, d = a + 3, e = a + 4;
      int const t[6] = {a, b, e, a, e, d};
      for (int k : t)
        tris[n++] = k;
    }
  CompactMesh const mesh = makeMesh(10, v, 8, tris);
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  BoundingBox boxes[10];
  for (auto& b : boxes)
    b = BoundingBox(7, 7, 7, 7, 7, 7);
  zoGeom::meshComputeNeighbourBBoxes(mesh, adj, boxes);

  auto expectBox = [](BoundingBox const& b, BoundingBox const& want) {
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(b[i], want[i]) << i;
  };
  // The interior vertex's fan covers the whole grid.
  expectBox(boxes[4], BoundingBox(0, 0, 0, 2, 2, 0.8f));
  // Corner 0 has triangles (0,1,4) and (0,4,3).
  expectBox(boxes[0], BoundingBox(0, 0, 0, 1, 1, 0.4f));
  // Corner 2 has the single triangle (1, 2, 5).
  expectBox(boxes[2], BoundingBox(1, 0, 0.1f, 2, 1, 0.5f));
  // Edge vertex 7: triangles (3,4,7), (3,7,6), (4,5,8), (4,8,7).
  expectBox(boxes[7], BoundingBox(0, 1, 0.3f, 2, 2, 0.8f));
  // The unused vertex keeps the empty box.
  EXPECT_FALSE(boxes[9].isValid());
  EXPECT_EQ(boxes[9][0], FLT_MAX);
  EXPECT_EQ(boxes[9][3], -FLT_MAX);
}

// An adjacency built for fewer vertices than the mesh has, or listing triangles the mesh lacks,
// contributes nothing where it does not fit.
TEST(MeshNeighbourBBoxes, MismatchedAdjacency) {
  MeshVertex const v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  int const tris[6] = {0, 1, 2, 1, 3, 2};
  CompactMesh const small = makeMesh(3, v, 1, tris);
  CompactMesh const big = makeMesh(4, v, 2, tris);
  zoGeom::MeshAdjTris adjSmall, adjBig;
  zoGeom::meshAdjTris(small, adjSmall);
  zoGeom::meshAdjTris(big, adjBig);

  BoundingBox boxes[4];
  zoGeom::meshComputeNeighbourBBoxes(big, adjSmall, boxes); // no row for vertex 3
  EXPECT_TRUE(boxes[1].isValid());
  EXPECT_FALSE(boxes[3].isValid());

  BoundingBox boxes3[3];
  zoGeom::meshComputeNeighbourBBoxes(small, adjBig, boxes3); // rows name triangle 1 (absent)
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(boxes3[1][i], BoundingBox(0, 0, 0, 1, 1, 0)[i]);
  zoGeom::meshComputeNeighbourBBoxes(small, adjBig, nullptr); // writes nothing
}

} // namespace
