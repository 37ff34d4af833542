// Longest edge and per-vertex neighbour boxes, both one pass: O(T) and O(V + sum of fan sizes).

#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"

#include <cmath>

#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

// Finds the longest triangle edge of a mesh, in 3D or in a caller's 2D coordinates, and a box per
// vertex around the corners of its adjacent triangles. Both length functions share one template
// and take a single square root of its result. There a triangle with one bad index is dropped
// whole, whereas the box loop drops only the bad corner.
inline bool validTriangle(MeshTriangle const& t, int numVertices) {
  return t.v0 >= 0 && t.v0 < numVertices && t.v1 >= 0 && t.v1 < numVertices && t.v2 >= 0 &&
         t.v2 < numVertices;
}

// Largest squared edge length over the valid triangles, edges ab, bc, ca in turn, in float;
// dim components of stride dim per vertex.
template <int dim> float longestEdge2(CompactMesh const& mesh, float const* coords) {
  int const nv = mesh.getNumVertices();
  int const nt = mesh.getNumTriangles();
  MeshTriangle const* tris = mesh.getTriangles();
  float m = 0.0f;
  if (!coords || !tris)
    return m;
  for (int t = 0; t < nt; ++t) {
    if (!validTriangle(tris[t], nv))
      continue;
    for (int e = 0; e < 3; ++e) {
      float const* a = coords + dim * static_cast<long>(tris[t][e]);
      // The modulo wraps e = 2 back to corner 0, giving the closing edge ca.
      float const* b = coords + dim * static_cast<long>(tris[t][(e + 1) % 3]);
      float l2 = 0.0f;
      for (int k = 0; k < dim; ++k) {
        float const d = b[k] - a[k];
        l2 += d * d;
      }
      // A NaN length fails this comparison, so it never replaces the maximum.
      if (l2 > m)
        m = l2;
    }
  }
  return m;
}

} // namespace

double meshLongestEdge(CompactMesh const& mesh) {
  return std::sqrt(static_cast<double>(longestEdge2<3>(mesh, mesh.getVerticesRaw())));
}

// coordinates needs two floats per mesh vertex; null gives 0.
double meshLongestEdge2D(CompactMesh const& mesh, float const* coordinates) {
  return std::sqrt(static_cast<double>(longestEdge2<2>(mesh, coordinates)));
}

void meshComputeNeighbourBBoxes(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                                BoundingBox* boxes) {
  if (!boxes)
    return;
  int const nv = mesh.getNumVertices();
  int const nt = mesh.getNumTriangles();
  int const rows = adjacency.getNumVertices();
  MeshTriangle const* tris = mesh.getTriangles();
  float const* xyz = mesh.getVerticesRaw();
  for (int v = 0; v < nv; ++v) {
    BoundingBox& box = boxes[v];
    // Reset before the skips below, so a vertex without a row ends with an invalid box, not old
    // contents.
    box.setInvalid();
    if (v >= rows || !tris)
      continue;
    int const* row = nullptr;
    int const n = adjacency.getRow(v, row);
    for (int i = 0; i < n; ++i) {
      int const t = row[i];
      if (t < 0 || t >= nt)
        continue;
      for (int c = 0; c < 3; ++c) {
        int const w = tris[t][c];
        if (w < 0 || w >= nv)
          continue;
        // Corners shared by neighbouring triangles are included repeatedly, which leaves the box
        // unchanged.
        box.include(xyz + 3 * static_cast<long>(w));
      }
    }
  }
}

} // namespace zoGeom
