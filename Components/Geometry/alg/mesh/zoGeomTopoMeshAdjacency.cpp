// Adjacency queries and quad chains on a half-edge mesh. Each query is O(valence) per vertex or
// O(corners) per face, plus a sort of the collected vertices; a chain is O(length * valence) and
// holds at most about 200 elements.

#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"

#include <algorithm>

#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

namespace {

// Chains stop at this many elements, so a walk on a huge regular grid stays bounded.
constexpr std::size_t kChainLimit = 200;

void appendCorners(TopoMeshFace f, zo::vector<TopoMeshVertex>& out) {
  detail::forEachFaceEdge(f, [&](TopoMeshEdge h) { out.push_back(h.origin()); });
}

void sortUnique(zo::vector<TopoMeshVertex>& out) {
  std::sort(out.begin(), out.end(), zo::less<TopoMeshVertex>());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool isQuad(TopoMeshFace f) { return f && f.numVertices() == 4; }

TopoMeshEdge opposite(TopoMeshEdge h) { return h.next().next(); }

// The half-edge leaving v that shares no face with c (nor with c's twin), the first one of v's
// ring; going backward its twin. Null when there is none.
TopoMeshEdge nextThrough(TopoMeshVertex v, TopoMeshEdge c, bool forward) {
  TopoMeshFace const f1 = c.face();
  TopoMeshEdge const ct = c.twin();
  TopoMeshFace const f2 = ct ? ct.face() : TopoMeshFace();
  for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
    TopoMeshFace const hf = h.face();
    if (hf == f1 || hf == f2)
      continue;
    TopoMeshEdge const ht = h.twin();
    if (ht && (ht.face() == f1 || ht.face() == f2))
      continue;
    return forward ? h : ht;
  }
  return TopoMeshEdge();
}

} // namespace

void getAdjacentEntities(TopoMeshVertex v, zo::vector<TopoMeshEntity>& out) {
  out.clear();
  if (!v)
    return;
  for (TopoMeshEdgeVertexIterator it(v, true); TopoMeshEdge h = it.next();) {
    out.emplace_back(h);
    out.emplace_back(h.face());
  }
}

void getAdjacentEntities(TopoMeshVertex v, zo::unordered_set<TopoMeshEntity>& out) {
  if (!v)
    return;
  for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
    out.insert(TopoMeshEntity(h));
    out.insert(TopoMeshEntity(h.face()));
  }
}

void getAdjacentFaces(TopoMeshVertex v, zo::unordered_set<TopoMeshFace>& out) {
  if (!v)
    return;
  for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();)
    out.insert(h.face());
}

void getAdjacentVertices(zo::unordered_set<TopoMeshFace> const& faces,
                         zo::vector<TopoMeshVertex>& out) {
  for (TopoMeshFace f : faces)
    if (f)
      appendCorners(f, out);
  sortUnique(out);
}

void getAdjacentVertices(zo::unordered_set<TopoMeshEntity> const& entities,
                         zo::vector<TopoMeshVertex>& out) {
  for (TopoMeshEntity const& x : entities) {
    switch (x.kind()) {
    case TopoMeshEntity::Vertex:
      out.push_back(x.asVertex());
      break;
    case TopoMeshEntity::Edge:
      out.push_back(x.asEdge().origin());
      out.push_back(x.asEdge().destination());
      break;
    case TopoMeshEntity::Face:
      appendCorners(x.asFace(), out);
      break;
    default:
      break;
    }
  }
  sortUnique(out);
}

FaceChain::FaceChain(TopoMesh const&, TopoMeshFace face, TopoMeshEdge s) {
  if (!s || !face)
    return;
  TopoMeshEdge const st = s.twin();
  if (!st || (face != s.face() && face != st.face()) || !isQuad(face))
    return;
  faces.push_back(face);
  // Walks from e, the half-edge by which the next face is entered; false when the ring closed.
  auto walk = [&](TopoMeshEdge e) {
    while (e) {
      TopoMeshFace const f = e.face();
      if (!isQuad(f))
        return;
      TopoMeshEdge const o = opposite(e).twin();
      if (o && (o == s || o == st)) {
        open = false;
        return;
      }
      faces.push_back(f);
      // A far side on the boundary ends the strip at f.
      if (!o || o.origin().valence() != 4 || o.destination().valence() != 4 ||
          faces.size() >= kChainLimit)
        return;
      e = o;
    }
  };
  TopoMeshEdge const x = s.face() == face ? st : s;
  walk(x);
  if (open) {
    std::reverse(faces.begin(), faces.end());
    walk(opposite(x.twin()).twin());
  }
}

void FaceChain::getSharedEdges(zo::vector<TopoMeshEdge>& out) {
  if (faces.size() < 2)
    return;
  TopoMeshEdge c;
  TopoMeshEdge const first = faces[0].firstEdge();
  TopoMeshEdge h = first;
  for (int i = 0; i < 4; ++i, h = h.next()) {
    if (h.twin() && h.twin().face() == faces[1]) {
      c = opposite(h);
      break;
    }
  }
  if (!c)
    return;
  for (std::size_t i = 0; i <= faces.size(); ++i) {
    out.push_back(c);
    if (!c || i == faces.size())
      break;
    c = opposite(c).twin();
  }
}

EdgeChain::EdgeChain(TopoMesh const&, TopoMeshEdge s) {
  if (!s)
    return;
  edges.push_back(s);
  TopoMeshEdge const st = s.twin();
  bool forward = true;
  TopoMeshEdge c = s;
  while (c) {
    TopoMeshVertex const v = forward ? c.destination() : c.origin();
    c = v.valence() == 4 ? nextThrough(v, c, forward) : TopoMeshEdge();
    if (c) {
      if (c == s || (st && c == st)) {
        open = false;
        break;
      }
      if (forward)
        edges.push_back(c);
      else
        edges.insert(edges.begin(), c);
    }
    if (!c && forward) {
      c = s;
      forward = false;
    }
    if (edges.size() >= kChainLimit)
      break;
  }
}

void EdgeChain::getSharedVertices(zo::vector<TopoMeshVertex>& out) {
  if (edges.empty())
    return;
  for (TopoMeshEdge e : edges)
    out.push_back(e.origin());
  out.push_back(edges.back().destination());
}

} // namespace zoGeom
