// Half-edge mesh edits that add elements: subdividing an edge or a face. O(size of the faces and
// rings they touch).

#include "Geometry/defs/zoGeomTopoMesh.h"

#include "Geometry/defs/zoGeomTopoMeshEditorPrivate.h"

namespace zoGeom {

// ---- subdivision ----

TopoMeshVertex TopoMesh::subdivideEdge(TopoMeshEdge e, zoLinear::Point const& p) {
  if (!ownsEdge(e))
    return TopoMeshVertex();
  TopoMeshEditor ed(*this);
  if (!ed.roomFor(1, 2, 0))
    return TopoMeshVertex();
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  std::uint32_t const m = ed.newVertex(p);
  // e keeps origin -> m; h2 runs from m to the old destination.
  std::uint32_t const h2 = ed.newEdge(m, ed.E(h).face);
  ed.link(h2, ed.E(h).next);
  ed.link(h, h2);
  ++ed.F(ed.E(h).face).numVertices;
  if (t != kNone) {
    std::uint32_t const t2 = ed.newEdge(m, ed.E(t).face);
    ed.link(t2, ed.E(t).next);
    ed.link(t, t2);
    ++ed.F(ed.E(t).face).numVertices;
    if (ed.E(t).origin == ed.E(h).origin) {
      // A twin running the same way splits alike: the first pieces pair, and the second ones.
      ed.E(h2).twin = t2;
      ed.E(t2).twin = h2;
    } else {
      ed.E(h).twin = t2;
      ed.E(t2).twin = h;
      ed.E(t).twin = h2;
      ed.E(h2).twin = t;
    }
  }
  ed.preferTwinless(m);
  return TopoMeshVertex(this, m);
}

TopoMeshEdge TopoMesh::subdivideFace(TopoMeshFace f, TopoMeshVertex a, TopoMeshVertex b) {
  zo::vector<zoLinear::Point> const none;
  TopoMeshFace const g = subdivideFace(f, a, b, none, nullptr);
  return g ? g.firstEdge().twin() : TopoMeshEdge();
}

TopoMeshFace TopoMesh::subdivideFace(TopoMeshFace f, TopoMeshVertex a, TopoMeshVertex b,
                                     zo::vector<zoLinear::Point> const& points,
                                     zo::vector<TopoMeshVertex>* chain) {
  if (chain)
    chain->clear();
  if (!ownsFace(f) || !ownsVertex(a) || !ownsVertex(b) || a == b)
    return TopoMeshFace();
  TopoMeshEditor ed(*this);
  std::uint32_t const fid = f.id();
  std::uint32_t const ha = ed.faceEdgeFrom(fid, a.id());
  std::uint32_t const hb = ed.faceEdgeFrom(fid, b.id());
  if (ha == kNone || hb == kNone)
    return TopoMeshFace();
  if (points.empty() && (ed.E(ha).next == hb || ed.E(hb).next == ha))
    return TopoMeshFace();
  std::uint32_t const k = static_cast<std::uint32_t>(points.size());
  if (points.size() >= kNone / 2 || !ed.roomFor(k, 2 * (k + 1), 1))
    return TopoMeshFace();

  std::uint32_t const pa = ed.E(ha).prev;
  std::uint32_t const pb = ed.E(hb).prev;
  // The corners from a to b (ha .. pb) go to the new face g.
  std::uint32_t countAB = 0;
  for (std::uint32_t h = ha;; h = ed.E(h).next) {
    ++countAB;
    if (h == pb)
      break;
  }
  std::uint32_t const countF = ed.F(fid).numVertices;
  std::uint32_t const g = ed.newFace();
  bool firstMoves = false;
  for (std::uint32_t h = ha;; h = ed.E(h).next) {
    ed.E(h).face = g;
    if (h == ed.F(fid).first)
      firstMoves = true;
    if (h == pb)
      break;
  }
  // The chain vertices, then the half-edges: forward ones in f, backward ones in g.
  std::uint32_t prevV = a.id();
  std::uint32_t inF = pa; // last half-edge of f's new chain part
  m_scratch2.clear();
  for (std::uint32_t i = 0; i <= k; ++i) {
    std::uint32_t const nv = (i < k) ? ed.newVertex(points[i]) : b.id();
    if (i < k && chain)
      chain->push_back(TopoMeshVertex(this, nv));
    std::uint32_t const fw = ed.newEdge(prevV, fid);
    ed.link(inF, fw);
    inF = fw;
    m_scratch2.push_back(fw);
    prevV = nv;
  }
  ed.link(inF, hb);
  // Backward: b -> pk -> ... -> p1 -> a in g, each the twin of its forward half-edge.
  std::uint32_t inG = pb;
  std::uint32_t firstOfG = kNone;
  for (std::uint32_t i = k + 1; i-- > 0;) {
    std::uint32_t const fw = m_scratch2[i];
    std::uint32_t const bw = ed.newEdge(ed.dest(fw), g);
    ed.E(fw).twin = bw;
    ed.E(bw).twin = fw;
    ed.link(inG, bw);
    inG = bw;
    if (firstOfG == kNone)
      firstOfG = bw;
  }
  ed.link(inG, ha);
  ed.F(g) = FaceRec{firstOfG, countAB + k + 1};
  ed.F(fid).numVertices = countF - countAB + k + 1;
  if (firstMoves)
    ed.F(fid).first = m_scratch2[0];
  for (std::uint32_t i = 0; i < k; ++i)
    ed.preferTwinless(ed.E(m_scratch2[i + 1]).origin);
  return TopoMeshFace(this, g);
}

TopoMeshVertex TopoMesh::subdivideFace(TopoMeshFace f, zoLinear::Point const& p) {
  if (!ownsFace(f))
    return TopoMeshVertex();
  TopoMeshEditor ed(*this);
  std::uint32_t const fid = f.id();
  std::uint32_t const n = ed.F(fid).numVertices;
  if (n >= kNone / 4 || !ed.roomFor(1, 2 * n, n))
    return TopoMeshVertex();
  m_scratch.clear();
  for (std::uint32_t i = 0, h = ed.F(fid).first; i < n; ++i, h = ed.E(h).next)
    m_scratch.push_back(h);
  std::uint32_t const c = ed.newVertex(p);
  // Triangle i: h_i (v_i -> v_i+1), s_i (v_i+1 -> c), r_i (c -> v_i).
  m_scratch2.assign(2 * n, kNone);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t const h = m_scratch[i];
    std::uint32_t const face = (i == 0) ? fid : ed.newFace();
    std::uint32_t const vn = ed.E(m_scratch[(i + 1) % n]).origin;
    std::uint32_t const r = ed.newEdge(c, face);
    std::uint32_t const s = ed.newEdge(vn, face);
    ed.E(h).face = face;
    ed.link(h, s);
    ed.link(s, r);
    ed.link(r, h);
    ed.F(face) = FaceRec{h, 3};
    m_scratch2[2 * i] = s;
    m_scratch2[2 * i + 1] = r;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t const s = m_scratch2[2 * i];
    std::uint32_t const r = m_scratch2[2 * ((i + 1) % n) + 1];
    ed.E(s).twin = r;
    ed.E(r).twin = s;
  }
  // The spoke in f leads c's list.
  std::uint32_t const r0 = m_scratch2[1];
  setFirstEdge(TopoMeshVertex(this, c), TopoMeshEdge(this, r0));
  return TopoMeshVertex(this, c);
}

} // namespace zoGeom
