// Connected components by flood fill. The compact form walks the vertex-to-triangle adjacency
// with an explicit stack of at most T entries (each triangle is pushed once when first marked,
// plus the unmarked start of each component, popped before any other push); the half-edge form
// walks twins face by face. Both are O(size) with no allocation per element.

#include "Geometry/alg/mesh/zoGeomMeshComponents.h"

#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

struct ComponentFill {
  ComponentFill(CompactMesh const& m, MeshAdjTris const& a, Array<int>* l)
      : mesh(m), adj(a), labels(l), numVertices(m.getNumVertices()),
        numTriangles(m.getNumTriangles()), visited(numTriangles), stack(numTriangles) {}

  void floodFillTriangles() {
    MeshTriangle const* tris = mesh.getTriangles();
    while (top > 0) {
      MeshTriangle const& t = tris[stack[--top]];
      for (int c = 0; c < 3; ++c) {
        int const v = t[c];
        if (v < 0 || v >= numVertices)
          continue;
        if (labels)
          (*labels)[v] = counter;
        int const* row = nullptr;
        int const n = adj.getRow(v, row);
        for (int j = 0; j < n; ++j) {
          int const h = row[j];
          if (h < 0 || h >= numTriangles || visited.test(h))
            continue;
          visited.set(h);
          // Every push follows a fresh mark, so the stack never outgrows T entries.
          stack[top++] = h;
        }
      }
    }
  }

  int labelComponents() {
    for (int i = 0; i < numTriangles; ++i) {
      if (visited.test(i))
        continue;
      stack[top++] = i;
      floodFillTriangles();
      ++counter;
    }
    return counter;
  }

  CompactMesh const& mesh;
  MeshAdjTris const& adj;
  Array<int>* labels;
  int numVertices;
  int numTriangles;
  BitVector visited;
  Array<int> stack;
  int top = 0;
  int counter = 0;
};

// Visited faces are kept in a flat table indexed by face id (ids are dense creation numbers).
struct FaceComponentFill {
  explicit FaceComponentFill(TopoMesh& m) : mesh(m) {
    std::uint32_t maxId = 0;
    for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
      if (f.id() > maxId)
        maxId = f.id();
    visited.assign(static_cast<std::size_t>(maxId) + 1, 0);
    // A face loop longer than all half-edges together can only be a corrupt loop.
    maxLoop = mesh.numEdges();
  }

  void visitFace(TopoMeshFace f) {
    if (!f || f.id() >= visited.size() || visited[f.id()])
      return;
    visited[f.id()] = 1;
    stack.push_back(f);
    ++counter;
    floodFillFaces();
  }

  void floodFillFaces() {
    while (!stack.empty()) {
      TopoMeshFace const f = stack.back();
      stack.pop_back();
      TopoMeshEdge const first = f.firstEdge();
      if (!first)
        continue;
      TopoMeshEdge e = first;
      int steps = 0;
      do {
        TopoMeshEdge const t = e.twin();
        if (t) {
          TopoMeshFace const g = t.face();
          if (g && g.id() < visited.size() && !visited[g.id()]) {
            visited[g.id()] = 1;
            stack.push_back(g);
          }
        }
        e = e.next();
      } while (e && e != first && ++steps <= maxLoop);
    }
  }

  TopoMesh& mesh;
  zo::vector<std::uint8_t> visited;
  zo::vector<TopoMeshFace> stack;
  int maxLoop = 0;
  int counter = 0;
};

} // namespace

int meshComponents(CompactMesh const& mesh, MeshAdjTris const& adj, Array<int>* labels) {
  debugChannel().print("meshComponents(): %d triangles\n", mesh.getNumTriangles());
  zoOS::StopWatch watch;
  if (labels) {
    labels->resize(mesh.getNumVertices());
    for (int v = 0; v < labels->size(); ++v)
      (*labels)[v] = -1;
  }
  ComponentFill fill(mesh, adj, labels);
  int const count = fill.labelComponents();
  debugChannel().print("   %d components: %f s\n", count, watch.clear());
  return count;
}

int meshComponents(TopoMesh& mesh) {
  FaceComponentFill fill(mesh);
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    fill.visitFace(f);
  return fill.counter;
}

} // namespace zoGeom
