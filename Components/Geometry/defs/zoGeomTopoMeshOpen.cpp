// Half-edge mesh openings (splitting an edge or a vertex apart), edge swaps and contractions.
// O(size of the faces and rings they touch).

#include "Geometry/defs/zoGeomTopoMesh.h"

#include "Geometry/defs/zoGeomTopoMeshEditorPrivate.h"

namespace zoGeom {

// ---- openings ----

bool TopoMesh::splitEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  std::uint32_t const a = ed.E(h).origin;
  std::uint32_t const b = ed.dest(h);
  // Both ends must be on the boundary, since a single cut leaves the closed fan of an interior
  // vertex in one piece. Room is checked before the cut, so a refusal changes nothing.
  if (t == kNone || ed.E(t).origin != b || a == b || !ed.onBoundary(a) || !ed.onBoundary(b) ||
      !ed.roomFor(2, 0, 0))
    return false;
  ed.cut(h);
  // At each end the half-edge on h's side keeps the old vertex. Two triangles sharing only this
  // edge go from 4 vertices to 6.
  ed.separate(a, h, ed.E(t).next);
  ed.separate(b, ed.E(h).next, t);
  return true;
}

bool TopoMesh::splitVertex(TopoMeshVertex v, TopoMeshEdge e) {
  if (!ownsVertex(v) || !ownsEdge(e) || e.origin() != v)
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  if (t == kNone || ed.E(t).origin != ed.dest(h) || ed.dest(h) == v.id() ||
      !ed.onBoundary(v.id()) || !ed.roomFor(1, 0, 0))
    return false;
  ed.cut(h);
  ed.separate(v.id(), h, ed.E(t).next);
  return true;
}

// Opens an interior vertex, whose closed ring takes two cuts to fall into two fans. The fan from
// in's next round to out stays on v; the fan ending at in's twin moves. In a ring of six where out
// directly follows in, v keeps 1 half-edge and the new vertex takes 5.
bool TopoMesh::splitVertex(TopoMeshEdge in, TopoMeshEdge out) {
  if (!ownsEdge(in) || !ownsEdge(out) || in == out)
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const hi = in.id();
  std::uint32_t const ho = out.id();
  std::uint32_t const v = ed.dest(hi);
  std::uint32_t const ti = ed.E(hi).twin;
  std::uint32_t const to = ed.E(ho).twin;
  if (ed.E(ho).origin != v || ti == kNone || to == kNone || ti == ho || ed.E(ti).origin != v ||
      ed.E(to).origin != ed.dest(ho) || ed.onBoundary(v) || !ed.roomFor(1, 0, 0))
    return false;
  ed.cut(hi);
  ed.cut(ho);
  ed.separate(v, ho, ti);
  return true;
}

// ---- flips and contractions ----

bool TopoMesh::swapEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  if (t == kNone)
    return false;
  std::uint32_t const F = ed.E(h).face;
  std::uint32_t const G = ed.E(t).face;
  std::uint32_t const A = ed.E(h).origin;
  std::uint32_t const B = ed.dest(h);
  if (ed.E(t).origin != B || F == G || ed.F(F).numVertices != 3 || ed.F(G).numVertices != 3)
    return false;
  std::uint32_t const eN = ed.E(h).next, eP = ed.E(h).prev;
  std::uint32_t const tN = ed.E(t).next, tP = ed.E(t).prev;
  std::uint32_t const C = ed.E(eP).origin;
  std::uint32_t const D = ed.E(tP).origin;
  // Both directions are looked up because a twinless edge exists in only one.
  if (C == D || findEdge(TopoMeshVertex(this, C), TopoMeshVertex(this, D)) ||
      findEdge(TopoMeshVertex(this, D), TopoMeshVertex(this, C)))
    return false;
  // Both leave their old lists first, as addOut overwrites nextOut and would break the old chains.
  ed.removeOut(A, h);
  ed.removeOut(B, t);
  // F = (C, D, B): e, tP, eN.  G = (A, D, C): tN, t, eP.
  ed.E(h).origin = C;
  ed.E(t).origin = D;
  ed.addOut(C, h);
  ed.addOut(D, t);
  ed.link(h, tP);
  ed.link(tP, eN);
  ed.link(eN, h);
  ed.link(t, eP);
  ed.link(eP, tN);
  ed.link(tN, t);
  ed.E(tP).face = F;
  ed.E(eP).face = G;
  // eP now belongs to G and tP to F, so a face that started at the half-edge it lost restarts at h
  // or t.
  if (ed.F(F).first == eP)
    ed.F(F).first = h;
  if (ed.F(G).first == tP)
    ed.F(G).first = t;
  return true;
}

TopoMeshVertex TopoMesh::contractEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return TopoMeshVertex();
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  std::uint32_t const o = ed.E(h).origin;
  std::uint32_t const d = ed.dest(h);
  if (o == d || (t != kNone && ed.E(t).face == ed.E(h).face))
    return TopoMeshVertex();
  zo::vector<std::uint32_t>& dead = m_scratch2;
  dead.clear();
  auto collapseSide = [&](std::uint32_t x) {
    std::uint32_t const face = ed.E(x).face;
    std::uint32_t const nx = ed.E(x).next, px = ed.E(x).prev;
    if (ed.F(face).numVertices == 3) {
      // The triangle vanishes; the twins of its other two sides are joined.
      std::uint32_t const a2 = ed.E(nx).twin, b2 = ed.E(px).twin;
      // If only one of the two exists, it becomes twinless. The second side runs later and reads
      // the twins as rewired here.
      if (a2 != kNone)
        ed.E(a2).twin = b2;
      if (b2 != kNone)
        ed.E(b2).twin = a2;
      ed.killFace(face);
      dead.push_back(x);
      dead.push_back(nx);
      dead.push_back(px);
    } else {
      ed.link(px, nx);
      --ed.F(face).numVertices;
      if (ed.F(face).first == x)
        ed.F(face).first = nx;
      dead.push_back(x);
    }
  };
  collapseSide(h);
  if (t != kNone)
    collapseSide(t);
  // All the dead are marked before twins are examined, so the next loop changes living half-edges
  // only; its last test spares those already joined to a new partner.
  for (std::uint32_t x : dead)
    ed.E(x).face = kNone;
  for (std::uint32_t x : dead) {
    std::uint32_t const tw = ed.E(x).twin;
    if (tw != kNone && ed.E(tw).face != kNone && ed.E(tw).twin == x)
      ed.E(tw).twin = kNone;
  }
  // This precedes the merge, which would otherwise carry dead half-edges from o's list to d.
  // Contracting an edge between two triangles removes 6 half-edges, 2 faces and 1 vertex.
  for (std::uint32_t x : dead) {
    ed.removeOut(ed.E(x).origin, x);
    --m_numEdges;
  }
  ed.mergeVertexInto(o, d);
  ed.preferTwinless(d);
  return TopoMeshVertex(this, d);
}

bool TopoMesh::mergeVertices(TopoMeshEdge a, TopoMeshEdge b) {
  if (!ownsEdge(a) || !ownsEdge(b) || a == b)
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const ha = a.id(), hb = b.id();
  if (ed.E(ha).twin != kNone || ed.E(hb).twin != kNone || ed.E(ha).face == ed.E(hb).face)
    return false;
  std::uint32_t const p = ed.E(ha).origin, q = ed.dest(ha);
  std::uint32_t const q2 = ed.E(hb).origin, p2 = ed.dest(hb);
  // If b started at p or ended at q, the merges would join p to q and make a a loop.
  if (p == q || p2 == q2 || (q2 == p && p != q) || (p2 == q && q != p))
    return false;
  // b runs against a, so its origin joins a's destination. The vertices of a survive, and an end
  // already shared is skipped.
  if (q2 != q)
    ed.mergeVertexInto(q2, q);
  if (p2 != p)
    ed.mergeVertexInto(p2, p);
  ed.E(ha).twin = hb;
  ed.E(hb).twin = ha;
  // ha and hb may head these lists but now have twins, so any remaining twinless half-edge has to
  // come forward.
  ed.preferTwinless(p);
  ed.preferTwinless(q);
  return true;
}

} // namespace zoGeom
