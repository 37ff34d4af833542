#pragma once

// Meshes built in code for the tests: a mesh from given corners, a flat grid, a cylinder, clusters
// crossed by triangles over empty octree space, a floor under tiny triangles.

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeomTest {

// A mesh of the given positions (x, y, z triples) and triangles (corner triples).
inline zoGeom::CompactMesh meshFromCorners(std::vector<float> const& xyz,
                                           std::vector<int> const& corners) {
  zoGeom::CompactMesh mesh;
  mesh.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  return mesh;
}

// The same with the positions as vertices.
inline zoGeom::CompactMesh meshFromCorners(std::vector<zoGeom::MeshVertex> const& vertices,
                                           std::vector<int> const& corners = {}) {
  zoGeom::CompactMesh mesh(static_cast<int>(vertices.size()));
  for (std::size_t i = 0; i < vertices.size(); ++i)
    mesh.getVertices()[i] = vertices[i];
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  return mesh;
}

// numVertices vertices at the origin and the given triangles, for tests of topology alone.
inline zoGeom::CompactMesh meshFromCorners(int numVertices, std::vector<int> const& corners) {
  zoGeom::CompactMesh mesh(numVertices);
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  return mesh;
}

// Open cylinder of radius r around the z axis from z = 0 to z = height: rings + 1 rings of
// `segments` vertices, vertex j * segments + i at angle 2 pi i / segments on ring j, each quad
// split along the same diagonal, triangles facing outward.
inline void buildCylinder(double r, double height, int segments, int rings,
                          zoGeom::CompactMesh& mesh) {
  double const pi = 3.14159265358979323846;
  mesh.resizeVertexArray(segments * (rings + 1));
  for (int j = 0; j <= rings; ++j)
    for (int i = 0; i < segments; ++i) {
      double const a = 2.0 * pi * i / segments;
      mesh.getVertices()[j * segments + i].set(static_cast<float>(r * std::cos(a)),
                                               static_cast<float>(r * std::sin(a)),
                                               static_cast<float>(height * j / rings));
    }
  std::vector<int> corners;
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      int const a = j * segments + i, b = j * segments + (i + 1) % segments;
      int const c = a + segments, d = b + segments;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
}

// A 2 x 2 floor quad (two triangles, z = 0) with tiny triangles just above corner (0, 0) and one
// far above it, so the leaves hug those corners and most of the floor lies in no leaf.
//
//   z = 50   tiny triangle
//   z = 0.01 tiny triangle
//   z = 0    floor (0,0)-(2,0)-(2,2)-(0,2)
inline void buildFloorFixture(zoGeom::CompactMesh& mesh) {
  float const v[][3] = {{0, 0, 0},          {2, 0, 0},          {2, 2, 0},          {0, 2, 0},
                        {0, 0, 0.01f},      {0.001f, 0, 0.01f}, {0, 0.001f, 0.01f}, {0, 0, 50.0f},
                        {0.001f, 0, 50.0f}, {0, 0.001f, 50.0f}};
  mesh.resizeVertexArray(10);
  for (int i = 0; i < 10; ++i)
    mesh.getVertices()[i].set(v[i][0], v[i][1], v[i][2]);
  int const corners[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9};
  mesh.copyTriangles(4, corners);
}

// Flat (n + 1) x (n + 1) grid of unit squares in the plane z = 0, each split along the same
// diagonal, triangles counter-clockwise seen from +z; vertex j * (n + 1) + i at (i, j, 0).
inline void buildGrid(int n, zoGeom::CompactMesh& mesh) {
  mesh.resizeVertexArray((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      mesh.getVertices()[j * (n + 1) + i].set(static_cast<float>(i), static_cast<float>(j), 0.0f);
  std::vector<int> corners;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
}

// Eight tight clusters of perCluster vertices (jitter 0.01, seeded) at the corners of [-1, 1]^3,
// vertex 0 of each cluster exactly on the corner, and the eight faces of the two tetrahedra
// inscribed in the cube on those exact corners: faces 0-3 on the corners of even coordinate sum,
// 4-7 on the odd ones. The faces of one cross those of the other around the centre, far from
// every cluster. Returns the 24 face corners.
inline std::vector<int> buildCornerClusters(int perCluster, zoGeom::CompactMesh& mesh) {
  mesh.resizeVertexArray(8 * perCluster);
  std::mt19937 rng(3u);
  std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
  for (int c = 0; c < 8; ++c)
    for (int i = 0; i < perCluster; ++i) {
      float const j = i == 0 ? 0.0f : 1.0f;
      mesh.getVertices()[c * perCluster + i].set((c & 1 ? 1.0f : -1.0f) + j * jitter(rng),
                                                 (c & 2 ? 1.0f : -1.0f) + j * jitter(rng),
                                                 (c & 4 ? 1.0f : -1.0f) + j * jitter(rng));
    }
  int const even[4] = {0, 3, 5, 6}, odd[4] = {1, 2, 4, 7};
  std::vector<int> corners;
  for (int const* tet : {even, odd})
    for (int skip = 0; skip < 4; ++skip)
      for (int k = 0; k < 4; ++k)
        if (k != skip)
          corners.push_back(tet[k] * perCluster);
  mesh.copyTriangles(8, corners.data());
  return corners;
}

} // namespace zoGeomTest
