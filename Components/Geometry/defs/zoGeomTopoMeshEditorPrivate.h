#pragma once

// The record-level access shared by the half-edge mesh's files (navigation and allocation, edits,
// openings and contractions, deletions); not installed.

#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

using topo_detail::kNone;
using EdgeRec = topo_detail::EdgeRec;
using FaceRec = topo_detail::FaceRec;
using VertexRec = topo_detail::VertexRec;

// The record-level helpers shared by the edits and the iterators.
struct TopoMeshEditor {
  TopoMesh& m;
  explicit TopoMeshEditor(TopoMesh& mesh) : m(mesh) {}
  explicit TopoMeshEditor(TopoMesh const& mesh) : m(const_cast<TopoMesh&>(mesh)) {}

  VertexRec& V(std::uint32_t i) { return m.m_vertices[i]; }
  EdgeRec& E(std::uint32_t i) { return m.m_edges[i]; }
  FaceRec& F(std::uint32_t i) { return m.m_faces[i]; }

  bool edgeAlive(std::uint32_t h) { return h != kNone && E(h).face != kNone; }
  std::uint32_t dest(std::uint32_t h) { return E(E(h).next).origin; }

  // Turn about the origin: h -> h.twin().next(), kNone when that does not leave the origin.
  std::uint32_t rotCW(std::uint32_t h) {
    std::uint32_t const t = E(h).twin;
    if (t == kNone)
      return kNone;
    std::uint32_t const r = E(t).next;
    return E(r).origin == E(h).origin ? r : kNone;
  }
  // The inverse turn: h -> h.prev().twin(), kNone when that does not leave the origin.
  std::uint32_t rotCCW(std::uint32_t h) {
    std::uint32_t const t = E(E(h).prev).twin;
    if (t == kNone)
      return kNone;
    return E(t).origin == E(h).origin ? t : kNone;
  }

  void addOut(std::uint32_t v, std::uint32_t h) { addOut(v, h, E(h)); }
  // rec is h's record, when the caller holds it already.
  void addOut(std::uint32_t v, std::uint32_t h, EdgeRec& rec) {
    VertexRec& r = V(v);
    if (r.firstOut == kNone) {
      rec.nextOut = kNone;
      r.firstOut = h;
    } else {
      // After the head, so that a vertex keeps its first edge.
      EdgeRec& head = E(r.firstOut);
      rec.nextOut = head.nextOut;
      head.nextOut = h;
    }
    ++r.valence;
  }

  void removeOut(std::uint32_t v, std::uint32_t h) {
    VertexRec& r = V(v);
    std::uint32_t* link = &r.firstOut;
    std::uint32_t n = 0;
    while (*link != kNone && *link != h && n++ <= r.valence)
      link = &E(*link).nextOut;
    if (*link != h)
      return;
    bool const wasHead = (link == &r.firstOut);
    *link = E(h).nextOut;
    E(h).nextOut = kNone;
    --r.valence;
    if (wasHead)
      preferTwinless(v);
  }

  // Moves a twinless half-edge leaving v to the head of its list when the head has a twin.
  void preferTwinless(std::uint32_t v) {
    VertexRec& r = V(v);
    if (r.firstOut == kNone || E(r.firstOut).twin == kNone)
      return;
    std::uint32_t prevLink = r.firstOut;
    for (std::uint32_t h = E(prevLink).nextOut; h != kNone; prevLink = h, h = E(h).nextOut) {
      if (E(h).twin == kNone) {
        E(prevLink).nextOut = E(h).nextOut;
        E(h).nextOut = r.firstOut;
        r.firstOut = h;
        return;
      }
    }
  }

  std::uint32_t newVertex(zoLinear::Point const& p) {
    std::uint32_t const id = m.m_vertices.push(VertexRec{p, kNone, 0});
    if (id != kNone)
      ++m.m_numVertices;
    return id;
  }

  std::uint32_t newEdge(std::uint32_t origin, std::uint32_t face) {
    std::uint32_t const id = m.m_edges.push(EdgeRec{origin, kNone, kNone, kNone, face, kNone});
    if (id == kNone)
      return kNone;
    ++m.m_numEdges;
    addOut(origin, id);
    return id;
  }

  std::uint32_t newFace() {
    std::uint32_t const id = m.m_faces.push(FaceRec{kNone, 0});
    if (id != kNone)
      ++m.m_numFaces;
    return id;
  }

  bool roomFor(std::uint32_t vertices, std::uint32_t edges, std::uint32_t faces) {
    auto fits = [](std::uint32_t used, std::uint32_t more) { return more < kNone - used; };
    return fits(m.m_vertices.size(), vertices) && fits(m.m_edges.size(), edges) &&
           fits(m.m_faces.size(), faces);
  }

  void link(std::uint32_t a, std::uint32_t b) {
    E(a).next = b;
    E(b).prev = a;
  }

  // Marks h deleted and takes it off its origin's list; its twin keeps pointing at it, so the
  // caller clears or rewires that.
  void killEdge(std::uint32_t h) {
    E(h).face = kNone;
    removeOut(E(h).origin, h);
    --m.m_numEdges;
  }

  void killFace(std::uint32_t f) {
    F(f).first = kNone;
    --m.m_numFaces;
  }

  void killVertex(std::uint32_t v) {
    V(v).firstOut = kNone;
    V(v).valence = kNone;
    --m.m_numVertices;
  }

  bool onBoundary(std::uint32_t v) {
    std::uint32_t n = 0;
    for (std::uint32_t h = V(v).firstOut; h != kNone && n++ < V(v).valence; h = E(h).nextOut)
      if (E(h).twin == kNone || E(E(h).prev).twin == kNone)
        return true;
    return false;
  }

  // The fan of v that holds seed, in clockwise order from its start, into out; true when it
  // closes on itself.
  bool collectFan(std::uint32_t v, std::uint32_t seed, zo::vector<std::uint32_t>& out) {
    out.clear();
    std::uint32_t const limit = V(v).valence;
    std::uint32_t start = seed;
    bool closed = false;
    for (std::uint32_t i = 0; i < limit; ++i) {
      std::uint32_t const p = rotCCW(start);
      if (p == kNone)
        break;
      if (p == seed) {
        closed = true;
        start = seed;
        break;
      }
      start = p;
    }
    std::uint32_t h = start;
    for (std::uint32_t i = 0; i < limit && h != kNone; ++i) {
      out.push_back(h);
      h = rotCW(h);
      if (h == start) {
        closed = true;
        break;
      }
    }
    return closed;
  }

  static bool contains(zo::vector<std::uint32_t> const& list, std::uint32_t h) {
    for (std::uint32_t x : list)
      if (x == h)
        return true;
    return false;
  }

  // Gives the half-edges of fan (all leaving v) a new vertex at v's position.
  std::uint32_t detachFan(std::uint32_t v, zo::vector<std::uint32_t> const& fan) {
    std::uint32_t const nv = newVertex(V(v).point);
    if (nv == kNone)
      return kNone;
    for (std::uint32_t h : fan) {
      removeOut(v, h);
      E(h).origin = nv;
      addOut(nv, h);
    }
    preferTwinless(v);
    preferTwinless(nv);
    return nv;
  }

  // After the twins around v were cut: when the fan of keep no longer holds other, other's fan
  // moves to a new vertex.
  void separate(std::uint32_t v, std::uint32_t keep, std::uint32_t other) {
    collectFan(v, keep, m.m_scratch);
    if (contains(m.m_scratch, other)) {
      preferTwinless(v);
      return;
    }
    collectFan(v, other, m.m_scratch);
    detachFan(v, m.m_scratch);
  }

  void cut(std::uint32_t h) {
    std::uint32_t const t = E(h).twin;
    E(h).twin = kNone;
    if (t != kNone && E(t).twin == h)
      E(t).twin = kNone;
  }

  // Moves every half-edge leaving u to w and deletes u.
  void mergeVertexInto(std::uint32_t u, std::uint32_t w) {
    std::uint32_t h = V(u).firstOut;
    while (h != kNone) {
      std::uint32_t const nx = E(h).nextOut;
      E(h).origin = w;
      addOut(w, h);
      h = nx;
    }
    killVertex(u);
  }

  // The half-edge of face f leaving v, or kNone.
  std::uint32_t faceEdgeFrom(std::uint32_t f, std::uint32_t v) {
    std::uint32_t h = F(f).first;
    for (std::uint32_t i = 0; i < F(f).numVertices; ++i, h = E(h).next)
      if (E(h).origin == v)
        return h;
    return kNone;
  }
};

} // namespace zoGeom
