// Half-edge mesh deletions of faces, edges and vertices. O(size of the faces and rings they
// touch).

#include "Geometry/defs/zoGeomTopoMesh.h"

#include "Geometry/defs/zoGeomTopoMeshEditorPrivate.h"

namespace zoGeom {

// ---- deletions ----

void TopoMesh::deleteFace(TopoMeshFace f) {
  if (!ownsFace(f))
    return;
  TopoMeshEditor ed(*this);
  std::uint32_t const fid = f.id();
  std::uint32_t const n = ed.F(fid).numVertices;
  // The loop is recorded up front so that both passes below can run without following next links
  // while the half-edges are being detached.
  m_scratch2.clear();
  for (std::uint32_t i = 0, h = ed.F(fid).first; i < n; ++i, h = ed.E(h).next)
    m_scratch2.push_back(h);
  for (std::uint32_t h : m_scratch2) {
    ed.cut(h);
    ed.E(h).face = kNone;
  }
  for (std::uint32_t h : m_scratch2) {
    ed.removeOut(ed.E(h).origin, h);
    // m_numEdges counts half-edges, so a triangle takes off three.
    --m_numEdges;
  }
  ed.killFace(fid);
}

// Merges the two faces beside e into the one that e itself borders; the face across it dies, and
// handles to it with it.
TopoMeshFace TopoMesh::deleteEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return TopoMeshFace();
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  // A merge needs a twin that runs the opposite way; a border edge or a twin with the same
  // direction leaves the mesh untouched.
  if (t == kNone || ed.E(t).origin != ed.dest(h))
    return TopoMeshFace();
  std::uint32_t const F = ed.E(h).face, G = ed.E(t).face;
  if (F == G)
    return TopoMeshFace();
  for (std::uint32_t x = ed.E(t).next; x != t; x = ed.E(x).next)
    ed.E(x).face = F;
  std::uint32_t const eN = ed.E(h).next, eP = ed.E(h).prev;
  std::uint32_t const tN = ed.E(t).next, tP = ed.E(t).prev;
  ed.link(eP, tN);
  ed.link(tP, eN);
  // Both copies of the shared edge vanish: two quads give 4 + 4 - 2 = 6 corners.
  ed.F(F).numVertices += ed.F(G).numVertices - 2;
  if (ed.F(F).first == h)
    ed.F(F).first = eN;
  ed.killFace(G);
  ed.E(h).twin = kNone;
  ed.E(t).twin = kNone;
  ed.killEdge(h);
  ed.killEdge(t);
  return TopoMeshFace(this, F);
}

// An empty result has two meanings: nothing was done, or v went without a face to fill its place.
TopoMeshFace TopoMesh::deleteVertex(TopoMeshVertex v) {
  if (!ownsVertex(v))
    return TopoMeshFace();
  TopoMeshEditor ed(*this);
  std::uint32_t const vid = v.id();
  std::uint32_t const n = ed.V(vid).valence;
  if (n == 0) {
    ed.killVertex(vid);
    return TopoMeshFace();
  }
  // The ring, then two links per spoke, in one buffer the mesh keeps: decimation deletes
  // vertices one after another.
  zo::vector<std::uint32_t>& ring = m_vertexScratch;
  ring.clear();
  bool const closed = ed.collectFan(vid, ed.V(vid).firstOut, ring);
  // The fan must close and also cover the full valence; a vertex where several fans meet takes the
  // path at the end.
  bool interior = closed && ring.size() == n;
  for (std::size_t i = 0; interior && i < ring.size(); ++i) {
    std::uint32_t const s = ring[i];
    std::uint32_t const in = ed.E(s).prev;
    if (ed.E(s).twin == kNone || ed.E(in).twin == kNone || ed.E(ed.E(in).twin).origin != vid)
      interior = false;
    // A face met twice around v would be counted and killed twice below.
    for (std::size_t j = 0; interior && j < i; ++j)
      if (ed.E(ring[j]).face == ed.E(s).face)
        interior = false;
  }
  if (interior) {
    std::uint32_t total = 0;
    // Each face gives up its two spokes: four quads leave 4 * 2 = 8 sides, while two triangles
    // leave 2, too few for a face.
    for (std::uint32_t s : ring)
      total += ed.F(ed.E(s).face).numVertices - 2;
    if (total < 3 || !ed.roomFor(0, 0, 1))
      return TopoMeshFace();
    std::uint32_t const g = ed.newFace();
    // Outer chain of each face: s.next .. s.prev.prev; it is followed by the chain that leaves
    // the far end, the successor of the twin of s.prev.
    std::size_t const k = ring.size();
    ring.resize(3 * k);
    // Taken after the resize, which may move the buffer.
    std::uint32_t* const links = ring.data() + k;
    for (std::size_t i = 0; i < k; ++i) {
      std::uint32_t const s = ring[i];
      std::uint32_t const in = ed.E(s).prev;
      links[2 * i] = ed.E(in).prev;
      links[2 * i + 1] = ed.E(ed.E(in).twin).next;
    }
    // This must precede the relinking, which detaches the spokes from the outer chains; the walk
    // would then never meet its end.
    for (std::size_t i = 0; i < k; ++i) {
      std::uint32_t const s = ring[i];
      std::uint32_t const in = ed.E(s).prev;
      for (std::uint32_t x = ed.E(s).next; x != in; x = ed.E(x).next)
        ed.E(x).face = g;
    }
    for (std::size_t i = 0; i < k; ++i)
      ed.link(links[2 * i], links[2 * i + 1]);
    ed.F(g) = FaceRec{ed.E(ring[0]).next, total};
    for (std::size_t i = 0; i < k; ++i) {
      std::uint32_t const s = ring[i];
      std::uint32_t const in = ed.E(s).prev;
      // The face id is read from s, so the kill comes before s is cleared.
      ed.killFace(ed.E(s).face);
      ed.E(s).face = kNone;
      ed.E(in).face = kNone;
      // Only the incoming spoke needs unlisting, since s starts at v, which dies below.
      ed.removeOut(ed.E(in).origin, in);
      m_numEdges -= 2;
    }
    ed.killVertex(vid);
    return TopoMeshFace(this, g);
  }
  // Every face around v goes, then v.
  zo::vector<std::uint32_t>& faces = m_vertexScratch;
  faces.clear();
  // Faces are gathered first because deleteFace edits the list walked here; it uses m_scratch2, so
  // this buffer survives the calls.
  for (std::uint32_t h = ed.V(vid).firstOut; h != kNone; h = ed.E(h).nextOut)
    if (!TopoMeshEditor::contains(faces, ed.E(h).face))
      faces.push_back(ed.E(h).face);
  for (std::uint32_t f : faces)
    deleteFace(TopoMeshFace(this, f));
  ed.killVertex(vid);
  return TopoMeshFace();
}

} // namespace zoGeom
