// The half-edge mesh and its edits.
//
// Each vertex keeps a singly linked list of the half-edges leaving it (head = its first edge)
// and their count, so rings are bounded and the fans of a non-manifold vertex can all be found.
// Edits cost O(size of the faces and rings they touch); re-pointing a first edge walks the ring.

#include "Geometry/defs/zoGeomTopoMesh.h"

#include <atomic>
#include <cassert>

namespace zoGeom {

using topo_detail::kNone;
using EdgeRec = topo_detail::EdgeRec;
using FaceRec = topo_detail::FaceRec;
using VertexRec = topo_detail::VertexRec;

namespace {
std::atomic<std::uint64_t> g_meshSerial{0};
} // namespace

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

  void addOut(std::uint32_t v, std::uint32_t h) {
    VertexRec& r = V(v);
    if (r.firstOut == kNone) {
      E(h).nextOut = kNone;
      r.firstOut = h;
    } else {
      // After the head, so that a vertex keeps its first edge.
      E(h).nextOut = E(r.firstOut).nextOut;
      E(r.firstOut).nextOut = h;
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

// ---- handles ----


TopoMeshVertex TopoMeshVertex::nextInList() const {
  return m_mesh ? TopoMeshVertex(m_mesh, m_mesh->nextLiveVertex(m_id + 1)) : TopoMeshVertex();
}
TopoMeshEdge TopoMeshEdge::nextInList() const {
  return m_mesh ? TopoMeshEdge(m_mesh, m_mesh->nextLiveEdge(m_id + 1)) : TopoMeshEdge();
}
TopoMeshFace TopoMeshFace::nextInList() const {
  return m_mesh ? TopoMeshFace(m_mesh, m_mesh->nextLiveFace(m_id + 1)) : TopoMeshFace();
}

bool TopoMeshVertex::onBoundary() const {
  return !isDeleted() && TopoMeshEditor(*m_mesh).onBoundary(m_id);
}

int TopoMeshVertex::valence() const {
  return isDeleted() ? 0 : static_cast<int>(m_mesh->m_vertices[m_id].valence);
}

TopoMeshFace TopoMeshVertex::adjacent(TopoMeshVertex a, TopoMeshVertex b) {
  if (a.isDeleted() || b.isDeleted() || a.mesh() != b.mesh())
    return TopoMeshFace();
  TopoMeshEditor ed(*a.mesh());
  std::uint32_t n = 0;
  for (std::uint32_t h = ed.V(a.m_id).firstOut; h != kNone && n++ < ed.V(a.m_id).valence;
       h = ed.E(h).nextOut) {
    std::uint32_t const f = ed.E(h).face;
    if (ed.faceEdgeFrom(f, b.m_id) != kNone)
      return TopoMeshFace(a.mesh(), f);
  }
  return TopoMeshFace();
}

double TopoMeshEdge::length() const { return zoLinear::distance(origin().point(), destination().point()); }

zoLinear::Point TopoMeshFace::centroid() const {
  if (isDeleted())
    return zoLinear::Point();
  zoLinear::Vector sum;
  int const n = numVertices();
  TopoMeshEdge h = firstEdge();
  for (int i = 0; i < n; ++i, h = h.next())
    sum += h.origin().point().asVector();
  return n > 0 ? (sum / static_cast<double>(n)).asPoint() : zoLinear::Point();
}

bool TopoMeshFace::hasBoundaryEdge() const {
  if (isDeleted())
    return false;
  int const n = numVertices();
  TopoMeshEdge h = firstEdge();
  for (int i = 0; i < n; ++i, h = h.next())
    if (!h.twin())
      return true;
  return false;
}

TopoMeshEdge TopoMeshFace::adjacent(TopoMeshVertex v) const {
  if (isDeleted() || v.mesh() != m_mesh || v.isDeleted())
    return TopoMeshEdge();
  return TopoMeshEdge(m_mesh, TopoMeshEditor(*m_mesh).faceEdgeFrom(m_id, v.id()));
}

TopoMeshVertex TopoMeshEntity::asVertex() const {
  return m_kind == Vertex ? TopoMeshVertex(m_mesh, m_id) : TopoMeshVertex();
}
TopoMeshEdge TopoMeshEntity::asEdge() const { return m_kind == Edge ? TopoMeshEdge(m_mesh, m_id) : TopoMeshEdge(); }
TopoMeshFace TopoMeshEntity::asFace() const { return m_kind == Face ? TopoMeshFace(m_mesh, m_id) : TopoMeshFace(); }

// ---- notices ----

TopoMeshModification::TopoMeshModification(TopoMesh* mesh, int type)
    : EntityModification(mesh), m_mesh(mesh), m_type(type) {}
TopoMeshModification::TopoMeshModification(TopoMesh& mesh, int type)
    : EntityModification(&mesh), m_mesh(&mesh), m_type(type) {}
TopoMeshModification::~TopoMeshModification() = default;

void TopoMesh::modified(TopoMeshModification& mod) { broadcastModification(mod); }

// ---- the mesh ----

TopoMesh::TopoMesh() : m_serial(++g_meshSerial) {}

TopoMesh::TopoMesh(TopoMesh const& other) : Entity(other), m_serial(++g_meshSerial) {
  TopoMesh& src = const_cast<TopoMesh&>(other);
  zo::vector<std::uint32_t> vmap(src.m_vertices.size(), kNone);
  zo::vector<std::uint32_t> emap(src.m_edges.size(), kNone);
  zo::vector<std::uint32_t> fmap(src.m_faces.size(), kNone);
  for (std::uint32_t i = 0; i < src.m_vertices.size(); ++i)
    if (src.m_vertices[i].valence != kNone)
      vmap[i] = m_vertices.push(VertexRec{src.m_vertices[i].point, kNone, 0});
  for (std::uint32_t i = 0; i < src.m_faces.size(); ++i)
    if (src.m_faces[i].first != kNone)
      fmap[i] = m_faces.push(src.m_faces[i]);
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < src.m_edges.size(); ++i)
    if (src.m_edges[i].face != kNone)
      emap[i] = n++;
  auto mapE = [&](std::uint32_t h) { return h == kNone ? kNone : emap[h]; };
  for (std::uint32_t i = 0; i < src.m_edges.size(); ++i) {
    EdgeRec const& r = src.m_edges[i];
    if (r.face != kNone)
      m_edges.push(EdgeRec{vmap[r.origin], mapE(r.next), mapE(r.prev), mapE(r.twin), fmap[r.face], kNone});
  }
  for (std::uint32_t i = 0; i < src.m_faces.size(); ++i)
    if (fmap[i] != kNone)
      m_faces[fmap[i]].first = emap[src.m_faces[i].first];
  // The lists leaving each vertex in the same order, so first edges and rings match.
  for (std::uint32_t i = 0; i < src.m_vertices.size(); ++i) {
    if (vmap[i] == kNone)
      continue;
    VertexRec& v = m_vertices[vmap[i]];
    v.valence = src.m_vertices[i].valence;
    v.firstOut = mapE(src.m_vertices[i].firstOut);
    for (std::uint32_t h = src.m_vertices[i].firstOut; h != kNone; h = src.m_edges[h].nextOut)
      m_edges[emap[h]].nextOut = mapE(src.m_edges[h].nextOut);
  }
  m_numVertices = other.m_numVertices;
  m_numEdges = other.m_numEdges;
  m_numFaces = other.m_numFaces;
}

TopoMesh::~TopoMesh() = default;

std::size_t TopoMesh::memoryBytes() const {
  return m_vertices.bytes() + m_edges.bytes() + m_faces.bytes() +
         (m_scratch.capacity() + m_scratch2.capacity() + m_vertexScratch.capacity()) * sizeof(std::uint32_t);
}

std::uint32_t TopoMesh::nextLiveVertex(std::uint32_t from) const {
  for (std::uint32_t i = from; i < m_vertices.size(); ++i)
    if (m_vertices[i].valence != kNone)
      return i;
  return kNone;
}
std::uint32_t TopoMesh::nextLiveEdge(std::uint32_t from) const {
  for (std::uint32_t i = from; i < m_edges.size(); ++i)
    if (m_edges[i].face != kNone)
      return i;
  return kNone;
}
std::uint32_t TopoMesh::nextLiveFace(std::uint32_t from) const {
  for (std::uint32_t i = from; i < m_faces.size(); ++i)
    if (m_faces[i].first != kNone)
      return i;
  return kNone;
}

// ---- allocation ----

TopoMeshVertex TopoMesh::allocVertex(zoLinear::Point const& p) {
  return TopoMeshVertex(this, TopoMeshEditor(*this).newVertex(p));
}

TopoMeshFace TopoMesh::allocFaceIds(std::uint32_t const* c, std::uint32_t n) {
  TopoMeshEditor ed(*this);
  if (n < 3 || !ed.roomFor(0, n, 1))
    return TopoMeshFace();
  for (std::uint32_t i = 0; i < n; ++i)
    if (c[i] == c[(i + 1) % n])
      return TopoMeshFace();
  // The records are written whole, in one go: the loop's ids are consecutive from first.
  std::uint32_t const first = m_edges.size();
  std::uint32_t const f = m_faces.push(FaceRec{first, n});
  ++m_numFaces;
  auto loopRec = [&](std::uint32_t i) {
    return EdgeRec{c[i], first + (i + 1 < n ? i + 1 : 0), first + (i > 0 ? i - 1 : n - 1), kNone, f, kNone};
  };
  if (EdgeRec* const run = m_edges.appendRun(n)) {
    for (std::uint32_t i = 0; i < n; ++i)
      run[i] = loopRec(i);
  } else {
    for (std::uint32_t i = 0; i < n; ++i)
      m_edges.push(loopRec(i));
  }
  m_numEdges += n;
  for (std::uint32_t i = 0; i < n; ++i)
    ed.addOut(c[i], first + i);
  return TopoMeshFace(this, f);
}

TopoMeshFace TopoMesh::allocTriangle(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c) {
  if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c))
    return TopoMeshFace();
  std::uint32_t const ids[3] = {a.id(), b.id(), c.id()};
  return allocFaceIds(ids, 3);
}

TopoMeshFace TopoMesh::allocQuad(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c, TopoMeshVertex d) {
  if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || !ownsVertex(d))
    return TopoMeshFace();
  std::uint32_t const ids[4] = {a.id(), b.id(), c.id(), d.id()};
  return allocFaceIds(ids, 4);
}

TopoMeshFace TopoMesh::allocFace(zo::vector<TopoMeshVertex> const& corners) {
  if (corners.size() < 3 || corners.size() >= kNone)
    return TopoMeshFace();
  m_scratch.clear();
  for (TopoMeshVertex v : corners) {
    if (!ownsVertex(v))
      return TopoMeshFace();
    m_scratch.push_back(v.id());
  }
  return allocFaceIds(m_scratch.data(), static_cast<std::uint32_t>(m_scratch.size()));
}

bool TopoMesh::setTwins(TopoMeshEdge a, TopoMeshEdge b) {
  if (!ownsEdge(a) || !ownsEdge(b) || a == b)
    return false;
  TopoMeshEditor ed(*this);
  EdgeRec& ra = ed.E(a.id());
  EdgeRec& rb = ed.E(b.id());
  if (ra.twin == b.id())
    return true;
  if (ra.twin != kNone || rb.twin != kNone) {
    ed.cut(a.id());
    ed.cut(b.id());
  }
  ra.twin = b.id();
  rb.twin = a.id();
  return true;
}

TopoMeshEdge TopoMesh::findEdge(TopoMeshVertex a, TopoMeshVertex b) const {
  if (!ownsVertex(a) || !ownsVertex(b))
    return TopoMeshEdge();
  TopoMeshEditor ed(*this);
  for (std::uint32_t h = ed.V(a.id()).firstOut; h != kNone; h = ed.E(h).nextOut)
    if (ed.dest(h) == b.id())
      return TopoMeshEdge(this, h);
  return TopoMeshEdge();
}

void TopoMesh::setPoint(TopoMeshVertex v, zoLinear::Point const& p) {
  if (ownsVertex(v))
    m_vertices[v.id()].point = p;
}

bool TopoMesh::setFirstEdge(TopoMeshVertex v, TopoMeshEdge e) {
  if (!ownsVertex(v) || !ownsEdge(e) || e.origin() != v)
    return false;
  TopoMeshEditor ed(*this);
  VertexRec& r = ed.V(v.id());
  if (r.firstOut == e.id())
    return true;
  std::uint32_t prevLink = r.firstOut;
  for (std::uint32_t h = ed.E(prevLink).nextOut; h != kNone; prevLink = h, h = ed.E(h).nextOut) {
    if (h == e.id()) {
      ed.E(prevLink).nextOut = ed.E(h).nextOut;
      ed.E(h).nextOut = r.firstOut;
      r.firstOut = h;
      return true;
    }
  }
  return false;
}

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

// ---- openings ----

bool TopoMesh::splitEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return false;
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
  std::uint32_t const a = ed.E(h).origin;
  std::uint32_t const b = ed.dest(h);
  if (t == kNone || ed.E(t).origin != b || a == b || !ed.onBoundary(a) || !ed.onBoundary(b) ||
      !ed.roomFor(2, 0, 0))
    return false;
  ed.cut(h);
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
  if (t == kNone || ed.E(t).origin != ed.dest(h) || ed.dest(h) == v.id() || !ed.onBoundary(v.id()) ||
      !ed.roomFor(1, 0, 0))
    return false;
  ed.cut(h);
  ed.separate(v.id(), h, ed.E(t).next);
  return true;
}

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
  if (C == D || findEdge(TopoMeshVertex(this, C), TopoMeshVertex(this, D)) ||
      findEdge(TopoMeshVertex(this, D), TopoMeshVertex(this, C)))
    return false;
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
  for (std::uint32_t x : dead)
    ed.E(x).face = kNone;
  for (std::uint32_t x : dead) {
    std::uint32_t const tw = ed.E(x).twin;
    if (tw != kNone && ed.E(tw).face != kNone && ed.E(tw).twin == x)
      ed.E(tw).twin = kNone;
  }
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
  if (p == q || p2 == q2 || (q2 == p && p != q) || (p2 == q && q != p))
    return false;
  if (q2 != q)
    ed.mergeVertexInto(q2, q);
  if (p2 != p)
    ed.mergeVertexInto(p2, p);
  ed.E(ha).twin = hb;
  ed.E(hb).twin = ha;
  ed.preferTwinless(p);
  ed.preferTwinless(q);
  return true;
}

// ---- deletions ----

void TopoMesh::deleteFace(TopoMeshFace f) {
  if (!ownsFace(f))
    return;
  TopoMeshEditor ed(*this);
  std::uint32_t const fid = f.id();
  std::uint32_t const n = ed.F(fid).numVertices;
  m_scratch2.clear();
  for (std::uint32_t i = 0, h = ed.F(fid).first; i < n; ++i, h = ed.E(h).next)
    m_scratch2.push_back(h);
  for (std::uint32_t h : m_scratch2) {
    ed.cut(h);
    ed.E(h).face = kNone;
  }
  for (std::uint32_t h : m_scratch2) {
    ed.removeOut(ed.E(h).origin, h);
    --m_numEdges;
  }
  ed.killFace(fid);
}

TopoMeshFace TopoMesh::deleteEdge(TopoMeshEdge e) {
  if (!ownsEdge(e))
    return TopoMeshFace();
  TopoMeshEditor ed(*this);
  std::uint32_t const h = e.id();
  std::uint32_t const t = ed.E(h).twin;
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
  bool interior = closed && ring.size() == n;
  for (std::size_t i = 0; interior && i < ring.size(); ++i) {
    std::uint32_t const s = ring[i];
    std::uint32_t const in = ed.E(s).prev;
    if (ed.E(s).twin == kNone || ed.E(in).twin == kNone || ed.E(ed.E(in).twin).origin != vid)
      interior = false;
    for (std::size_t j = 0; interior && j < i; ++j)
      if (ed.E(ring[j]).face == ed.E(s).face)
        interior = false;
  }
  if (interior) {
    std::uint32_t total = 0;
    for (std::uint32_t s : ring)
      total += ed.F(ed.E(s).face).numVertices - 2;
    if (total < 3 || !ed.roomFor(0, 0, 1))
      return TopoMeshFace();
    std::uint32_t const g = ed.newFace();
    // Outer chain of each face: s.next .. s.prev.prev; it is followed by the chain that leaves
    // the far end, the successor of the twin of s.prev.
    std::size_t const k = ring.size();
    ring.resize(3 * k);
    std::uint32_t* const links = ring.data() + k;
    for (std::size_t i = 0; i < k; ++i) {
      std::uint32_t const s = ring[i];
      std::uint32_t const in = ed.E(s).prev;
      links[2 * i] = ed.E(in).prev;
      links[2 * i + 1] = ed.E(ed.E(in).twin).next;
    }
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
      ed.killFace(ed.E(s).face);
      ed.E(s).face = kNone;
      ed.E(in).face = kNone;
      ed.removeOut(ed.E(in).origin, in);
      m_numEdges -= 2;
    }
    ed.killVertex(vid);
    return TopoMeshFace(this, g);
  }
  // Every face around v goes, then v.
  zo::vector<std::uint32_t>& faces = m_vertexScratch;
  faces.clear();
  for (std::uint32_t h = ed.V(vid).firstOut; h != kNone; h = ed.E(h).nextOut)
    if (!TopoMeshEditor::contains(faces, ed.E(h).face))
      faces.push_back(ed.E(h).face);
  for (std::uint32_t f : faces)
    deleteFace(TopoMeshFace(this, f));
  ed.killVertex(vid);
  return TopoMeshFace();
}

// ---- iterators ----

void TopoMeshEdgeVertexIterator::reset(TopoMeshVertex v, bool dir) {
  m_vertex = v;
  m_dir = dir;
  m_cur = kNone;
  m_fanStart = kNone;
  m_count = 0;
  m_valence = v.isDeleted() ? 0u : static_cast<std::uint32_t>(v.valence());
  m_done = (m_valence == 0);
  m_manyFans = false;
  m_delivered.clear();
}

std::uint32_t TopoMeshEdgeVertexIterator::step(std::uint32_t h, bool forward) const {
  TopoMeshEditor ed(*m_vertex.mesh());
  return (forward != m_dir) ? ed.rotCW(h) : ed.rotCCW(h);
}

std::uint32_t TopoMeshEdgeVertexIterator::fanStart(std::uint32_t seed) const {
  std::uint32_t h = seed;
  for (std::uint32_t i = 0; i < m_valence; ++i) {
    std::uint32_t const p = step(h, false);
    if (p == kNone)
      return h;
    if (p == seed)
      return seed;
    h = p;
  }
  return seed;
}

bool TopoMeshEdgeVertexIterator::delivered(std::uint32_t h) const {
  for (std::uint32_t x : m_delivered)
    if (x == h)
      return true;
  return false;
}

TopoMeshEdge TopoMeshEdgeVertexIterator::next() {
  if (!m_done && (m_vertex.isDeleted() || m_count >= m_valence))
    m_done = true;
  if (m_done) {
    m_cur = kNone;
    return TopoMeshEdge();
  }
  TopoMesh& mesh = *m_vertex.mesh();
  TopoMeshEditor ed(mesh);
  if (m_count == 0) {
    m_fanStart = fanStart(ed.V(m_vertex.id()).firstOut);
    m_cur = m_fanStart;
    m_count = 1;
    return current();
  }
  std::uint32_t const n = step(m_cur, true);
  if (n != kNone && n != m_fanStart && !(m_manyFans && delivered(n))) {
    m_cur = n;
    ++m_count;
    if (m_manyFans)
      m_delivered.push_back(n);
    return current();
  }
  // The fan is over but the vertex has more half-edges: it has several fans.
  if (!m_manyFans) {
    m_manyFans = true;
    std::uint32_t h = m_fanStart;
    for (std::uint32_t i = 0; i < m_count && h != kNone; ++i) {
      m_delivered.push_back(h);
      h = step(h, true);
    }
  }
  std::uint32_t limit = ed.V(m_vertex.id()).valence;
  for (std::uint32_t h = ed.V(m_vertex.id()).firstOut; h != kNone && limit-- > 0; h = ed.E(h).nextOut) {
    if (delivered(h))
      continue;
    std::uint32_t s = fanStart(h);
    if (delivered(s))
      s = h;
    m_fanStart = s;
    m_cur = s;
    ++m_count;
    m_delivered.push_back(s);
    return current();
  }
  m_done = true;
  m_cur = kNone;
  return TopoMeshEdge();
}

TopoMeshEdge TopoMeshBoundaryIterator::nextBoundaryEdge(TopoMeshEdge h) {
  if (h.isDeleted())
    return TopoMeshEdge();
  TopoMeshEditor ed(*h.mesh());
  std::uint32_t k = ed.E(h.id()).next;
  std::uint32_t const x = ed.E(k).origin;
  std::uint32_t const limit = ed.V(x).valence;
  for (std::uint32_t i = 0; i < limit; ++i) {
    std::uint32_t const tw = ed.E(k).twin;
    if (tw == kNone)
      return TopoMeshEdge(h.mesh(), k);
    k = ed.E(tw).next;
    if (ed.E(k).origin != x)
      return TopoMeshEdge();
  }
  return TopoMeshEdge();
}

TopoMeshEdge TopoMeshBoundaryIterator::prevBoundaryEdge(TopoMeshEdge h) {
  if (h.isDeleted())
    return TopoMeshEdge();
  TopoMeshEditor ed(*h.mesh());
  std::uint32_t const x = ed.E(h.id()).origin;
  std::uint32_t k = ed.E(h.id()).prev;
  std::uint32_t const limit = ed.V(x).valence;
  for (std::uint32_t i = 0; i < limit; ++i) {
    std::uint32_t const tw = ed.E(k).twin;
    if (tw == kNone)
      return TopoMeshEdge(h.mesh(), k);
    if (ed.E(tw).origin != x)
      return TopoMeshEdge();
    k = ed.E(tw).prev;
  }
  return TopoMeshEdge();
}

void TopoMeshBoundaryIterator::getPrevNextEdges(TopoMeshVertex v, TopoMeshEdge& prev, TopoMeshEdge& next) {
  prev = TopoMeshEdge();
  next = TopoMeshEdge();
  if (v.isDeleted() || v.valence() == 0)
    return;
  TopoMesh* mesh = v.mesh();
  TopoMeshEditor ed(*mesh);
  std::uint32_t const vid = v.id();
  std::uint32_t const first = ed.V(vid).firstOut;
  std::uint32_t const limit = ed.V(vid).valence;
  std::uint32_t in = kNone;
  // Back along the fan of the first edge to its end.
  std::uint32_t h = first;
  for (std::uint32_t i = 0; i < limit && h != kNone; ++i) {
    std::uint32_t const p = ed.E(h).prev;
    if (ed.E(p).twin == kNone) {
      in = p;
      break;
    }
    h = ed.rotCCW(h);
    if (h == first)
      break;
  }
  std::uint32_t n = 0;
  for (std::uint32_t x = first; in == kNone && x != kNone && n++ < limit; x = ed.E(x).nextOut)
    if (ed.E(ed.E(x).prev).twin == kNone)
      in = ed.E(x).prev;
  if (in != kNone) {
    prev = TopoMeshEdge(mesh, in);
    next = nextBoundaryEdge(prev);
    return;
  }
  // Twins running the same way can leave a twinless half-edge leaving v with none entering.
  n = 0;
  for (std::uint32_t x = first; x != kNone && n++ < limit; x = ed.E(x).nextOut)
    if (ed.E(x).twin == kNone) {
      next = TopoMeshEdge(mesh, x);
      return;
    }
}

void TopoMeshBoundaryIterator::reset(TopoMeshVertex v, bool forward) {
  m_start = v;
  m_forward = forward;
  m_steps = 0;
  TopoMeshEdge prev, next;
  getPrevNextEdges(v, prev, next);
  m_edge = forward ? next : prev;
  m_current = m_edge ? v : TopoMeshVertex();
}

bool TopoMeshBoundaryIterator::next() {
  if (!m_current || !m_edge) {
    m_current = TopoMeshVertex();
    m_edge = TopoMeshEdge();
    return false;
  }
  TopoMeshVertex const nv = m_forward ? m_edge.destination() : m_edge.origin();
  if (nv == m_start || ++m_steps > m_start.mesh()->numEdges()) {
    m_current = TopoMeshVertex();
    m_edge = TopoMeshEdge();
    return false;
  }
  m_current = nv;
  m_edge = m_forward ? nextBoundaryEdge(m_edge) : prevBoundaryEdge(m_edge);
  return true;
}

} // namespace zoGeom
