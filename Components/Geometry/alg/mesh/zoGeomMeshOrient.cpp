// Orientation: the test looks for a directed edge held by two triangles through the adjacency
// rows of the edge's first vertex; the repair is a breadth-first search over shared edges that
// flips each neighbour running the same way and fails at a visited one (a Moebius-like region or
// an edge shared by three or more triangles). O(T) for bounded valence, on the caller's thread.
#include "Geometry/alg/mesh/zoGeomMeshOrient.h"

#include <utility>

#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// Whether t runs along (a, b) as one of its directed edges.
bool holdsDirected(int const* t, int a, int b) {
  return (t[0] == a && t[1] == b) || (t[1] == a && t[2] == b) || (t[2] == a && t[0] == b);
}

} // namespace

MeshOrient::MeshOrient(CompactMesh& m, MeshAdjTris const& adj)
    : mesh(&m), adjacency(&adj), conflictTriangle(-1), oriented(false), orientable(false) {
  oriented = computeOriented();
  orientable = oriented;
}

bool MeshOrient::computeOriented() {
  int const numTris = mesh->getNumTriangles();
  int const* tris = mesh->getTrianglesRaw();
  for (int i = 0; i < numTris; ++i) {
    int const* t = tris + 3 * static_cast<std::size_t>(i);
    for (int e = 0; e < 3; ++e) {
      int const a = t[e], b = t[(e + 1) % 3];
      int const* row;
      int const n = adjacency->getRow(a, row);
      for (int k = 0; k < n; ++k) {
        int const c = row[k];
        if (c != i && c >= 0 && c < numTris &&
            holdsDirected(tris + 3 * static_cast<std::size_t>(c), a, b))
          return false;
      }
    }
  }
  return true;
}

bool MeshOrient::compute() {
  oriented = computeOriented();
  if (oriented)
    orientable = true;
  return oriented;
}

bool MeshOrient::search(bool& changed, int startTriangle) {
  int const numTris = mesh->getNumTriangles();
  if (startTriangle < 0 || startTriangle >= numTris)
    return true;
  if (queue.size() < numTris)
    queue.resize(numTris);
  if (visited.size() != numTris)
    visited.resize(numTris);
  int* tris = mesh->getTrianglesRaw();
  float* triNormals = mesh->getTriangleNormals();
  visited.set(startTriangle);
  int head = 0, tail = 0;
  queue[0] = startTriangle;
  while (head <= tail) {
    int const u = queue[head++];
    int const* tu = tris + 3 * static_cast<std::size_t>(u);
    for (int e = 0; e < 3; ++e) {
      int const a = tu[e], b = tu[(e + 1) % 3];
      int const* row;
      int const n = adjacency->getRow(a, row);
      for (int k = 0; k < n; ++k) {
        int const t = row[k];
        if (t == u || t < 0 || t >= numTris)
          continue;
        int* tt = tris + 3 * static_cast<std::size_t>(t);
        if (holdsDirected(tt, a, b)) {
          if (visited.test(t)) {
            conflictTriangle = t;
            return false;
          }
          std::swap(tt[1], tt[2]);
          if (triNormals)
            for (int c = 0; c < 3; ++c)
              triNormals[3 * static_cast<std::size_t>(t) + c] =
                  -triNormals[3 * static_cast<std::size_t>(t) + c];
          changed = true;
        } else if (!holdsDirected(tt, b, a)) {
          continue;
        }
        if (!visited.test(t)) {
          queue[++tail] = t;
          visited.set(t);
        }
      }
    }
  }
  return true;
}

bool MeshOrient::computeOrientation(bool& changed) {
  int const numTris = mesh->getNumTriangles();
  visited.resize(0);
  visited.resize(numTris);
  queue.resize(numTris);
  changed = false;
  for (int i = 0; i < numTris; ++i) {
    if (visited.test(i))
      continue;
    if (!search(changed, i)) {
      visited.clearAll();
      search(changed, conflictTriangle);
      return false;
    }
  }
  return true;
}

void MeshOrient::orient() {
  if (oriented)
    return;
  bool changed = false;
  oriented = computeOrientation(changed);
  if (oriented)
    orientable = true;
  if (!changed)
    return;
  MeshModification mod(mesh, MeshModification::Topology);
  mod.uvsValid();
  mod.stsValid();
  mod.coloursValid();
  if (mesh->hasTriangleNormals())
    mod.triangleNormalsValid();
  mesh->modified(mod);
}

bool meshOriented(CompactMesh const& mesh, MeshAdjTris const& adjacency) {
  // The test only reads the mesh; the object needs a mutable one for its repair.
  MeshOrient orient(const_cast<CompactMesh&>(mesh), adjacency);
  return orient.oriented;
}

bool meshMakeOriented(CompactMesh& mesh, MeshAdjTris const& adjacency) {
  MeshOrient orient(mesh, adjacency);
  orient.orient();
  return orient.oriented;
}

} // namespace zoGeom
