#include <gtest/gtest.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;

namespace {

// The half-edge of face f from a to b, null when there is none.
TopoMeshEdge edgeOf(TopoMeshFace f, TopoMeshVertex a, TopoMeshVertex b) {
  TopoMeshEdge const h = f.adjacent(a);
  return h && h.destination() == b ? h : TopoMeshEdge();
}

} // namespace

// An interior vertex of valence 4 yields 4 (half-edge, face) pairs, in counter-clockwise order:
// each half-edge's face is the next one's twin's face... checked as: the face at 2i + 1 is the
// face of the edge at 2i and consecutive edges turn by prev().twin().
TEST(TopoMeshAdjacency, AdjacentEntitiesOfInteriorVertex) {
  auto m = buildTopoMesh(quadGrid(2, 2));
  TopoMeshVertex const v = nthVertex(*m, 4);
  zo::vector<TopoMeshEntity> out{TopoMeshEntity(m->firstFace())};
  getAdjacentEntities(v, out);
  ASSERT_EQ(out.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    TopoMeshEdge const h = out[2 * i].asEdge();
    ASSERT_TRUE(h);
    EXPECT_EQ(h.origin(), v);
    EXPECT_EQ(out[2 * i + 1].asFace(), h.face());
    EXPECT_EQ(out[(2 * i + 2) % 8].asEdge(), h.prev().twin());
  }
  zo::unordered_set<TopoMeshEntity> set;
  getAdjacentEntities(v, set);
  EXPECT_EQ(set.size(), 8u);
  zo::unordered_set<TopoMeshFace> faces;
  getAdjacentFaces(v, faces);
  EXPECT_EQ(faces.size(), 4u);
}

// Vertices of faces and entities come sorted without repeats; a second call gives the union.
TEST(TopoMeshAdjacency, AdjacentVerticesUnion) {
  auto m = buildTopoMesh(quadGrid(2, 1));
  zo::vector<TopoMeshVertex> out;
  getAdjacentVertices(zo::unordered_set<TopoMeshFace>(), out);
  EXPECT_TRUE(out.empty());
  getAdjacentVertices(zo::unordered_set<TopoMeshFace>{nthFace(*m, 1)}, out);
  getAdjacentVertices(zo::unordered_set<TopoMeshFace>{nthFace(*m, 0)}, out);
  ASSERT_EQ(out.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(out[i], nthVertex(*m, i));
  zo::vector<TopoMeshVertex> mixed;
  getAdjacentVertices(zo::unordered_set<TopoMeshEntity>{TopoMeshEntity(nthVertex(*m, 5)),
                                                        TopoMeshEntity(m->firstEdge())},
                      mixed);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0], nthVertex(*m, 0));
  EXPECT_EQ(mixed[1], nthVertex(*m, 1));
  EXPECT_EQ(mixed[2], nthVertex(*m, 5));
}

// Cylinder of 3 rows of 8 quads. Across the edge between quads 0 and 1 of the middle row the
// chain runs around the row and closes: 8 faces, 9 shared edges, the last equal to the first.
// In the top row only the start face and its two neighbours join: beyond the first crossing
// of each walk the crossed edges end on the top circle (valence 3).
TEST(TopoMeshFaceChain, CylinderRows) {
  int const k = 8;
  auto m = buildTopoMesh(quadCylinder(k, 3));
  TopoMeshFace const f0 = nthFace(*m, k);
  TopoMeshEdge const shared = edgeOf(f0, nthVertex(*m, k + 1), nthVertex(*m, 2 * k + 1));
  ASSERT_TRUE(shared);
  FaceChain ring(*m, f0, shared);
  EXPECT_FALSE(ring.open);
  ASSERT_EQ(ring.faces.size(), static_cast<std::size_t>(k));
  EXPECT_EQ(ring.faces[0], f0);
  zo::unordered_set<TopoMeshFace> row(ring.faces.begin(), ring.faces.end());
  for (int i = 0; i < k; ++i)
    EXPECT_TRUE(row.count(nthFace(*m, k + i)));
  zo::vector<TopoMeshEdge> edges;
  ring.getSharedEdges(edges);
  ASSERT_EQ(edges.size(), static_cast<std::size_t>(k + 1));
  EXPECT_EQ(edges.front(), edges.back());

  TopoMeshFace const t0 = nthFace(*m, 2 * k);
  TopoMeshEdge const top = edgeOf(t0, nthVertex(*m, 2 * k + 1), nthVertex(*m, 3 * k + 1));
  ASSERT_TRUE(top);
  FaceChain three(*m, t0, top);
  EXPECT_TRUE(three.open);
  EXPECT_EQ(three.faces.size(), 3u);
}

// Starts on a boundary half-edge or a triangle give an empty open chain. On a 4 x 3 grid a strip
// along the middle row, started across x = 2 in quad (1, 1), runs to both ends of the row: the
// quads whose far sides lie on the boundary belong to it, and its shared edges end with a null
// handle (the boundary beyond the last quad).
TEST(TopoMeshFaceChain, BoundariesAndNonQuads) {
  auto m = buildTopoMesh(quadGrid(4, 3));
  TopoMeshFace const edgeFace = nthFace(*m, 1);
  FaceChain none(*m, edgeFace, edgeOf(edgeFace, nthVertex(*m, 1), nthVertex(*m, 2)));
  EXPECT_TRUE(none.faces.empty());
  EXPECT_TRUE(none.open);
  TopoMeshFace const f = nthFace(*m, 5);
  TopoMeshEdge const side = edgeOf(f, nthVertex(*m, 7), nthVertex(*m, 12));
  FaceChain strip(*m, f, side);
  EXPECT_TRUE(strip.open);
  EXPECT_EQ(strip.faces.size(), 4u);
  zo::vector<TopoMeshEdge> edges;
  strip.getSharedEdges(edges);
  ASSERT_EQ(edges.size(), 5u);
  EXPECT_FALSE(edges.back());

  Polygons p = octahedron();
  auto oct = buildTopoMesh(p);
  FaceChain tri(*oct, oct->firstFace(), oct->firstFace().firstEdge());
  EXPECT_TRUE(tri.faces.empty());
}

// On a torus grid an edge loop closes; on a flat grid it runs straight to the boundary in both
// directions; on a large torus both chains stop at their limits (200 edges, 201 faces).
TEST(TopoMeshEdgeChain, GridsAndTori) {
  auto t = buildTopoMesh(quadTorus(12, 6));
  EdgeChain loop(*t, t->firstEdge());
  EXPECT_FALSE(loop.open);
  EXPECT_EQ(loop.edges.size(), 12u);
  zo::vector<TopoMeshVertex> vs;
  loop.getSharedVertices(vs);
  ASSERT_EQ(vs.size(), 13u);
  EXPECT_EQ(vs.front(), vs.back());
  for (std::size_t i = 0; i + 1 < loop.edges.size(); ++i)
    EXPECT_EQ(loop.edges[i].destination(), loop.edges[i + 1].origin());

  auto g = buildTopoMesh(quadGrid(5, 4));
  // The horizontal half-edge (2,2)->(3,2) of face (2,2): the line y = 2 runs from x = 0 to 5.
  TopoMeshEdge const mid =
      edgeOf(nthFace(*g, 2 * 5 + 2), nthVertex(*g, 2 * 6 + 2), nthVertex(*g, 2 * 6 + 3));
  ASSERT_TRUE(mid);
  EdgeChain line(*g, mid);
  EXPECT_TRUE(line.open);
  ASSERT_EQ(line.edges.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(line.edges[i].origin(), nthVertex(*g, 2 * 6 + i));
    EXPECT_EQ(line.edges[i].destination(), nthVertex(*g, 2 * 6 + i + 1));
  }

  auto big = buildTopoMesh(quadTorus(300, 3));
  EdgeChain longLoop(*big, big->firstEdge());
  EXPECT_EQ(longLoop.edges.size(), 200u);
  auto tall = buildTopoMesh(quadTorus(4, 300));
  TopoMeshFace const f = tall->firstFace();
  FaceChain longStrip(*tall, f, f.firstEdge());
  EXPECT_EQ(longStrip.faces.size(), 201u);
}
