#pragma once

// Small meshes for the quality tests and repairs (dihedral angles, manifold, orientation,
// duplicates): literal corner lists, the welded unit cube, a Moebius strip, and the adjacency
// of a mesh in one call.

#include <cmath>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestRemapCheck.h"

namespace zoGeomTest {

// A mesh of the given xyz triples and index triples.
inline void setMesh(std::vector<float> const& xyz, std::vector<int> const& corners,
                    zoGeom::CompactMesh& mesh) {
  mesh.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
}

inline zoGeom::MeshAdjTris adjacencyOf(zoGeom::CompactMesh const& mesh) {
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  return adj;
}

// The unit cube on 8 shared corners, vertex i at (i & 1, (i >> 1) & 1, (i >> 2) & 1),
// 12 outward triangles, two per face (face order -z, +z, -y, +y, -x, +x).
inline void buildWeldedCube(zoGeom::CompactMesh& mesh, float scale = 1.0f) {
  std::vector<float> xyz;
  for (int i = 0; i < 8; ++i)
    xyz.insert(xyz.end(),
               {scale * float(i & 1), scale * float((i >> 1) & 1), scale * float((i >> 2) & 1)});
  setMesh(xyz, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5},
          mesh);
}

// A Moebius strip of n quads (n even, at least 4): 2n vertices on a band of half-width 0.3
// around the unit circle, twisted by half a turn; quad k joins columns k and k + 1, the last
// one joins column n - 1 to column 0 with its sides swapped. 2n triangles, none repeated.
inline void buildMoebius(int n, zoGeom::CompactMesh& mesh) {
  double const pi = 3.14159265358979323846;
  std::vector<float> xyz;
  for (int k = 0; k < n; ++k) {
    double const a = 2.0 * pi * k / n, twist = a / 2.0;
    for (int s = -1; s <= 1; s += 2) {
      double const r = 1.0 + 0.3 * s * std::cos(twist), z = 0.3 * s * std::sin(twist);
      xyz.insert(xyz.end(), {float(r * std::cos(a)), float(r * std::sin(a)), float(z)});
    }
  }
  std::vector<int> corners;
  for (int k = 0; k < n; ++k) {
    int const a0 = 2 * k, a1 = 2 * k + 1;
    int b0 = 2 * ((k + 1) % n), b1 = b0 + 1;
    if (k == n - 1)
      std::swap(b0, b1);
    corners.insert(corners.end(), {a0, b0, b1, a0, b1, a1});
  }
  setMesh(xyz, corners, mesh);
}

// expectVertexDataFollows for the vertex map a deletion's notice carried (old to new, -1 for
// deleted), the new count being the vertices of after.
inline void expectDataFollowsMap(zoGeom::PointMesh const& before, zoGeom::PointMesh const& after,
                                 std::vector<int> const& vertexMap) {
  zoGeom::Remap remap;
  remap.resize(static_cast<int>(vertexMap.size()), after.getNumVertices());
  for (int v = 0; v < static_cast<int>(vertexMap.size()); ++v)
    remap.set(v, vertexMap[static_cast<std::size_t>(v)]);
  expectVertexDataFollows(before, after, remap);
}

} // namespace zoGeomTest
