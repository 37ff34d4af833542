// Boundary loops. A compact mesh's loops are walked vertex to vertex: a vertex is on the boundary
// when its neighbour count differs from its triangle count (an open fan has one neighbour more
// than triangles), and a step from v follows the first triangle of v's row whose edge v->w ends
// on a boundary vertex and has no reverse w->v. Each step costs the valence of v and w, so the
// walk is O(V + T) over all candidates. The subset form restricts the same walk to the triangles
// of one subset and adds the vertices shared with other subsets to the boundary.
// The half-edge form follows twinless half-edges from fan to fan, with a flat visited array
// indexed by half-edge id.
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"

#include <cstdint>

#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

bool hasRepeatedCorner(MeshTriangle const& t) {
  return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
}

// What every step reads of the mesh and its adjacency.
struct MeshView {
  MeshView(CompactMesh const& mesh, MeshAdjTris const& a, MeshAdjVertices const& av)
      : tris(mesh.getTriangles()), numTris(mesh.getNumTriangles()), numVerts(mesh.getNumVertices()),
        adj(a), adjVertices(av) {}

  bool isBoundaryVertex(int u) const {
    return inRange(u, numVerts) && adjVertices.getRow(u)[0] != adj.getRowSize(u);
  }

  // Whether a triangle of a's row accepted by keep has the edge a->b.
  template <class Keep> bool hasEdge(int a, int b, Keep const& keep) const {
    int const* row;
    int const n = adj.getRow(a, row);
    for (int i = 0; i < n; ++i) {
      int const t = row[i];
      if (inRange(t, numTris) && keep(t) && Boundary::findEdge(a, tris[t]) == b)
        return true;
    }
    return false;
  }

  // The boundary step from v over the triangles accepted by keep; isBoundary tells the ends that
  // may close a boundary edge.
  template <class Keep, class IsBoundary>
  bool step(int v, int& next, Keep const& keep, IsBoundary const& isBoundary) const {
    int const* row;
    int const n = adj.getRow(v, row);
    for (int i = 0; i < n; ++i) {
      int const t = row[i];
      // A triangle with a repeated corner bounds no area, so it gives no boundary step.
      if (!inRange(t, numTris) || !keep(t) || hasRepeatedCorner(tris[t]))
        continue;
      next = Boundary::findEdge(v, tris[t]);
      if (isBoundary(next) && !hasEdge(next, v, keep))
        return true;
    }
    return false;
  }

  MeshTriangle const* tris;
  int numTris;
  int numVerts;
  MeshAdjTris const& adj;
  MeshAdjVertices const& adjVertices;
};

// Walks a loop from every unvisited candidate and packs the non-empty loops into out.
// candidates(i) for i < numCandidates gives the start vertices in order.
template <class Candidate, class Step>
void collectLoops(int numVerts, int numCandidates, Candidate const& candidate, Step const& step,
                  MeshBoundaries& out) {
  BitVector visited(numVerts);
  zo::vector<int> lengths;
  zo::vector<int> vertices;
  for (int i = 0; i < numCandidates; ++i) {
    int b = candidate(i);
    if (!inRange(b, numVerts) || visited.test(b))
      continue;
    visited.set(b);
    std::size_t const first = vertices.size();
    for (;;) {
      int next = -1;
      if (!step(b, next))
        break;
      vertices.push_back(b);
      b = next;
      // The step only ends on boundary vertices, which are in range.
      if (visited.test(b))
        break;
      visited.set(b);
    }
    if (vertices.size() > first)
      lengths.push_back(static_cast<int>(vertices.size() - first));
  }
  MeshBoundaries loops;
  loops.assign(static_cast<int>(lengths.size()), lengths.data(), vertices.data());
  out.swap(loops);
}

} // namespace

int Boundary::findEdge(int a, MeshTriangle const& t) {
  for (int k = 0; k < 3; ++k)
    if (t[k] == a)
      return t[(k + 1) % 3];
  return -1;
}

bool Boundary::hasEdge(CompactMesh const& mesh, MeshAdjTris const& adj, int a, int b) {
  MeshTriangle const* tris = mesh.getTriangles();
  int const T = mesh.getNumTriangles();
  int const* row;
  int const n = adj.getRow(a, row);
  for (int i = 0; i < n; ++i)
    if (inRange(row[i], T) && findEdge(a, tris[row[i]]) == b)
      return true;
  return false;
}

bool Boundary::walkBoundary(int v, int& next, CompactMesh const& mesh, MeshAdjTris const& adj,
                            MeshAdjVertices const& adjVertices) {
  MeshView const view(mesh, adj, adjVertices);
  auto all = [](int) { return true; };
  auto boundary = [&view](int u) { return view.isBoundaryVertex(u); };
  return view.step(v, next, all, boundary);
}

void meshComputeBoundary(CompactMesh const& mesh, MeshAdjTris const& adj,
                         MeshAdjVertices const& adjVertices, MeshBoundaries& out) {
  MeshView const view(mesh, adj, adjVertices);
  auto all = [](int) { return true; };
  // The steps ask this of every corner they meet, so each vertex is tested once up front.
  BitVector onBoundary(view.numVerts);
  for (int u = 0; u < view.numVerts; ++u)
    if (view.isBoundaryVertex(u))
      onBoundary.set(u);
  auto boundary = [&onBoundary](int u) { return onBoundary.test(u); };
  collectLoops(
      view.numVerts, view.numVerts, [](int i) { return i; },
      [&](int v, int& next) { return view.step(v, next, all, boundary); }, out);
}

void meshComputeSubsetBoundary(CompactMesh const& mesh, MeshSubset const& subset, int s,
                               MeshAdjTris const& adj, MeshAdjVertices const& adjVertices,
                               ArrayOfSets const& vertexSubsets, Remap const& triangleSubset,
                               MeshBoundaries& out) {
  if (s < 0) {
    MeshBoundaries none;
    out.swap(none);
    return;
  }
  MeshView const view(mesh, adj, adjVertices);
  auto inSubset = [&triangleSubset, s](int t) { return triangleSubset[t] == s; };
  auto boundary = [&view, &vertexSubsets](int u) {
    return inRange(u, view.numVerts) &&
           (vertexSubsets.getSetSize(u) > 1 || view.isBoundaryVertex(u));
  };
  int const* verts = subset.getVertices();
  collectLoops(
      view.numVerts, subset.getNumVertices(), [verts](int i) { return verts[i]; },
      [&](int v, int& next) { return view.step(v, next, inSubset, boundary); }, out);
}

void meshComputeBoundary(TopoMesh const& mesh, zo::vector<zo::vector<TopoMeshEdge>>& loops) {
  loops.clear();
  std::uint32_t maxId = 0;
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
    if (e.id() > maxId)
      maxId = e.id();
  if (!mesh.firstEdge())
    return;
  zo::vector<char> seen(static_cast<std::size_t>(maxId) + 1, 0);
  auto isSeen = [&seen](TopoMeshEdge h) { return h.id() < seen.size() && seen[h.id()]; };
  auto markSeen = [&seen](TopoMeshEdge h) {
    if (h.id() < seen.size())
      seen[h.id()] = 1;
  };
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList()) {
    if (isSeen(e))
      continue;
    if (TopoMeshEdge const tw = e.twin()) {
      markSeen(e);
      markSeen(tw);
      continue;
    }
    loops.emplace_back();
    zo::vector<TopoMeshEdge>& loop = loops.back();
    TopoMeshEdge cur = e;
    for (;;) {
      markSeen(cur);
      loop.push_back(cur);
      // The fan of cur at its end keeps a loop to itself where two loops touch at a vertex; the
      // vertex's first boundary fan is the fallback for twins running the same way.
      TopoMeshEdge next = TopoMeshBoundaryIterator::nextBoundaryEdge(cur);
      if (!next) {
        TopoMeshEdge prev;
        TopoMeshBoundaryIterator::getPrevNextEdges(cur.destination(), prev, next);
      }
      if (!next || next == e || isSeen(next))
        break;
      cur = next;
    }
  }
}

} // namespace zoGeom
