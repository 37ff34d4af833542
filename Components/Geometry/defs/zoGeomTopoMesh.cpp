// The half-edge mesh: handles, notices, the mesh's records and their allocation, iterators. Its
// edits are in zoGeomTopoMeshEdit.cpp, zoGeomTopoMeshOpen.cpp and zoGeomTopoMeshDelete.cpp.
//
// Each vertex keeps a singly linked list of the half-edges leaving it (head = its first edge)
// and their count, so rings are bounded and the fans of a non-manifold vertex can all be found.
// Edits cost O(size of the faces and rings they touch); re-pointing a first edge walks the ring.

#include "Geometry/defs/zoGeomTopoMesh.h"

#include <atomic>
#include <type_traits>

#include "Geometry/defs/zoGeomTopoMeshEditorPrivate.h"

namespace zoGeom {

namespace {
// Source of the mesh serials by which handleLess orders handles of different meshes. Pre-increment
// makes the first serial 1, and being atomic it gives distinct serials to meshes built on
// different threads.
std::atomic<std::uint64_t> g_meshSerial{0};
} // namespace

// ---- handles ----

TopoMeshVertex TopoMeshVertex::nextInList() const {
  // Ids outlive deletion, so m_id + 1 is a valid place to resume even from a deleted vertex. Past
  // the last live one the search returns kNone, which the handle constructor turns into a null
  // handle.
  return m_mesh ? TopoMeshVertex(m_mesh, m_mesh->nextLiveVertex(m_id + 1)) : TopoMeshVertex();
}
TopoMeshEdge TopoMeshEdge::nextInList() const {
  return m_mesh ? TopoMeshEdge(m_mesh, m_mesh->nextLiveEdge(m_id + 1)) : TopoMeshEdge();
}
TopoMeshFace TopoMeshFace::nextInList() const {
  return m_mesh ? TopoMeshFace(m_mesh, m_mesh->nextLiveFace(m_id + 1)) : TopoMeshFace();
}

bool TopoMeshVertex::onBoundary() const {
  // isDeleted() is also true for a null handle, so it must be tested before m_mesh is
  // dereferenced.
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
  // Visits a's faces in the order of its outgoing list, so when several faces hold both vertices,
  // setFirstEdge can change which one is returned. The counter ends the walk after valence
  // entries.
  for (std::uint32_t h = ed.V(a.m_id).firstOut; h != kNone && n++ < ed.V(a.m_id).valence;
       h = ed.E(h).nextOut) {
    std::uint32_t const f = ed.E(h).face;
    if (ed.faceEdgeFrom(f, b.m_id) != kNone)
      return TopoMeshFace(a.mesh(), f);
  }
  return TopoMeshFace();
}

double TopoMeshEdge::length() const {
  return zoLinear::distance(origin().point(), destination().point());
}

// Averages the corners without weighting by area, so extra corners pull the result towards them:
// the square (0,0), (2,0), (2,2), (0,2) with a further corner at (1,0) gives y = 4 / 5 = 0.8, not
// 1.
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
TopoMeshEdge TopoMeshEntity::asEdge() const {
  return m_kind == Edge ? TopoMeshEdge(m_mesh, m_id) : TopoMeshEdge();
}
TopoMeshFace TopoMeshEntity::asFace() const {
  return m_kind == Face ? TopoMeshFace(m_mesh, m_id) : TopoMeshFace();
}

// ---- notices ----

TopoMeshModification::TopoMeshModification(TopoMesh* mesh, int type)
    : EntityModification(mesh), m_mesh(mesh), m_type(type) {}
TopoMeshModification::TopoMeshModification(TopoMesh& mesh, int type)
    : EntityModification(&mesh), m_mesh(&mesh), m_type(type) {}
TopoMeshModification::~TopoMeshModification() = default;

void TopoMesh::modified(TopoMeshModification& mod) { broadcastModification(mod); }

// ---- the mesh ----

TopoMesh::TopoMesh() : m_serial(++g_meshSerial) {}

// Builds old-to-new id tables, with kNone for deleted records, then rewrites every link through
// them. The copy takes a fresh, larger serial, so its handles sort after those of the source.
TopoMesh::TopoMesh(TopoMesh const& other) : Entity(other), m_serial(++g_meshSerial) {
  TopoMesh& src = const_cast<TopoMesh&>(other);
  zo::vector<std::uint32_t> vmap(src.m_vertices.size(), kNone);
  zo::vector<std::uint32_t> emap(src.m_edges.size(), kNone);
  zo::vector<std::uint32_t> fmap(src.m_faces.size(), kNone);
  for (std::uint32_t i = 0; i < src.m_vertices.size(); ++i)
    if (src.m_vertices[i].valence != kNone)
      vmap[i] = m_vertices.push(VertexRec{src.m_vertices[i].point, kNone, 0});
  // Each face is pushed with its old first half-edge, because emap is not filled yet; a later pass
  // replaces it.
  for (std::uint32_t i = 0; i < src.m_faces.size(); ++i)
    if (src.m_faces[i].first != kNone)
      fmap[i] = m_faces.push(src.m_faces[i]);
  std::uint32_t n = 0;
  // Numbers all live half-edges before any is pushed, since next, prev and twin may point to
  // higher ids. The push loop below must skip the same records in the same order: with 0 to 2
  // deleted, 3, 4 and 5 become 0, 1 and 2.
  for (std::uint32_t i = 0; i < src.m_edges.size(); ++i)
    if (src.m_edges[i].face != kNone)
      emap[i] = n++;
  auto mapE = [&](std::uint32_t h) { return h == kNone ? kNone : emap[h]; };
  for (std::uint32_t i = 0; i < src.m_edges.size(); ++i) {
    EdgeRec const& r = src.m_edges[i];
    if (r.face != kNone)
      m_edges.push(
          EdgeRec{vmap[r.origin], mapE(r.next), mapE(r.prev), mapE(r.twin), fmap[r.face], kNone});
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
  // The scratch vectors count at their capacity, so the figure can grow through edits that add no
  // element.
  return m_vertices.bytes() + m_edges.bytes() + m_faces.bytes() +
         (m_scratch.capacity() + m_scratch2.capacity() + m_vertexScratch.capacity()) *
             sizeof(std::uint32_t);
}

// Scans linearly over the tombstones, so listing a mesh costs time for its deleted records too.
// Each element kind has its own deletion mark: valence here, face for half-edges, first for faces.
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

TopoMeshFace TopoMesh::allocFaceIds(std::uint32_t const* c, std::uint32_t corners) {
  // Written once for any corner count; triangles get a copy with the count fixed, which the
  // compiler unrolls.
  auto alloc = [&](auto count) {
    std::uint32_t const n = count;
    TopoMeshEditor ed(*this);
    // All refusals come before the first record is written, so a null result leaves no partial
    // face behind.
    if (n < 3 || !ed.roomFor(0, n, 1))
      return TopoMeshFace();
    // Compares each corner with its cyclic successor only: ids 5, 7, 9, 5 are refused because the
    // last meets the first, while 5, 7, 5, 9 pass.
    for (std::uint32_t i = 0; i < n; ++i)
      if (c[i] == c[i + 1 < n ? i + 1 : 0])
        return TopoMeshFace();
    // The records are written whole, in one go: the loop's ids are consecutive from first.
    std::uint32_t const first = m_edges.size();
    std::uint32_t const f = m_faces.push(FaceRec{first, n});
    ++m_numFaces;
    // Links corner i within the loop, wrapping at both ends. With first = 10 and n = 4, record 10
    // has next 11 and prev 13, and record 13 has next 10 and prev 12.
    auto loopRec = [&](std::uint32_t i) {
      return EdgeRec{
          c[i], first + (i + 1 < n ? i + 1 : 0), first + (i > 0 ? i - 1 : n - 1), kNone, f, kNone};
    };
    // A run needs n free slots in the current chunk. The first chunk holds 64 records, so after 21
    // triangles one slot is left and the 22nd is pushed singly, as ids 63, 64 and 65 across two
    // chunks.
    if (EdgeRec* const run = m_edges.appendRun(n)) {
      for (std::uint32_t i = 0; i < n; ++i)
        run[i] = loopRec(i);
      m_numEdges += n;
      // Linking waits until the records are written: loopRec sets nextOut to kNone and would wipe
      // out a link made earlier.
      for (std::uint32_t i = 0; i < n; ++i)
        ed.addOut(c[i], first + i, run[i]);
    } else {
      for (std::uint32_t i = 0; i < n; ++i)
        m_edges.push(loopRec(i));
      m_numEdges += n;
      for (std::uint32_t i = 0; i < n; ++i)
        ed.addOut(c[i], first + i);
    }
    return TopoMeshFace(this, f);
  };
  return corners == 3 ? alloc(std::integral_constant<std::uint32_t, 3>()) : alloc(corners);
}

TopoMeshFace TopoMesh::allocTriangle(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c) {
  if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c))
    return TopoMeshFace();
  std::uint32_t const ids[3] = {a.id(), b.id(), c.id()};
  return allocFaceIds(ids, 3);
}

TopoMeshFace TopoMesh::allocQuad(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c,
                                 TopoMeshVertex d) {
  if (!ownsVertex(a) || !ownsVertex(b) || !ownsVertex(c) || !ownsVertex(d))
    return TopoMeshFace();
  std::uint32_t const ids[4] = {a.id(), b.id(), c.id(), d.id()};
  return allocFaceIds(ids, 4);
}

TopoMeshFace TopoMesh::allocFace(zo::vector<TopoMeshVertex> const& corners) {
  // The upper bound keeps the later cast to 32 bits from truncating the count.
  if (corners.size() < 3 || corners.size() >= kNone)
    return TopoMeshFace();
  m_scratch.clear();
  for (TopoMeshVertex v : corners) {
    if (!ownsVertex(v))
      return TopoMeshFace();
    m_scratch.push_back(v.id());
  }
  // allocFaceIds reads the corners straight from m_scratch, so code added on that path must not
  // reuse this vector.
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
  // Old pairs are dissolved before the new one is written, as cutting afterwards would undo it. If
  // a was paired with c, then c ends up twinless. ra and rb stay valid because records never move.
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
  // Follows the outgoing list instead of turning through twins, so edges in other fans and beyond
  // a boundary are found too. Of several edges from a to b the first in the list wins.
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
  // Unlinks e and puts it at the head, leaving the others in order: 4, 7, 9 with e = 9 becomes 9,
  // 4, 7. e's old successor must be handed to prevLink before e's own link is overwritten.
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

// ---- iterators ----

void TopoMeshEdgeVertexIterator::reset(TopoMeshVertex v, bool dir) {
  m_vertex = v;
  m_dir = dir;
  m_cur = kNone;
  m_fanStart = kNone;
  m_count = 0;
  // The valence is taken once and bounds the whole walk, so half-edges added at the vertex later
  // do not lengthen it until the next reset.
  m_valence = v.isDeleted() ? 0u : static_cast<std::uint32_t>(v.valence());
  m_done = (m_valence == 0);
  m_manyFans = false;
  m_delivered.clear();
}

std::uint32_t TopoMeshEdgeVertexIterator::step(std::uint32_t h, bool forward) const {
  TopoMeshEditor ed(*m_vertex.mesh());
  // Turning back is the opposite rotation, so the two flags combine as an exclusive or: forward
  // with m_dir false and back with m_dir true both use rotCW.
  return (forward != m_dir) ? ed.rotCW(h) : ed.rotCCW(h);
}

// Turns back from seed until there is no predecessor, which is the start of an open fan. A closed
// fan comes round to seed and starts there. If irregular twins lead into a cycle that misses seed,
// the loop runs out and seed is used.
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

// A linear search, so a vertex of several fans costs time quadratic in its valence.
bool TopoMeshEdgeVertexIterator::delivered(std::uint32_t h) const {
  for (std::uint32_t x : m_delivered)
    if (x == h)
      return true;
  return false;
}

TopoMeshEdge TopoMeshEdgeVertexIterator::next() {
  // Deletion is tested on every call, because the vertex may have gone since the last one.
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
  // The fan goes on unless the turn hits a boundary, comes back to its start or, once several fans
  // are known, meets a half-edge already returned.
  if (n != kNone && n != m_fanStart && !(m_manyFans && delivered(n))) {
    m_cur = n;
    ++m_count;
    if (m_manyFans)
      m_delivered.push_back(n);
    return current();
  }
  // The fan is over but the vertex has more half-edges: it has several fans.
  if (!m_manyFans) {
    // The first fan is not recorded while it is walked, so it is replayed here, once, from its
    // start. For two triangles touching only at the vertex, this stores the first one's half-edge
    // and the list scan below then finds the other's.
    m_manyFans = true;
    std::uint32_t h = m_fanStart;
    for (std::uint32_t i = 0; i < m_count && h != kNone; ++i) {
      m_delivered.push_back(h);
      h = step(h, true);
    }
  }
  std::uint32_t limit = ed.V(m_vertex.id()).valence;
  for (std::uint32_t h = ed.V(m_vertex.id()).firstOut; h != kNone && limit-- > 0;
       h = ed.E(h).nextOut) {
    if (delivered(h))
      continue;
    std::uint32_t s = fanStart(h);
    // With irregular twins the way back can end in a fan already walked; starting at h itself
    // avoids returning a half-edge twice.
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
    // A twin running the same way leaves x instead of entering it, so its successor starts
    // elsewhere and the turn around x cannot go on.
    if (ed.E(k).origin != x)
      return TopoMeshEdge();
  }
  return TopoMeshEdge();
}

// Mirror of nextBoundaryEdge: k always enters x, and the turn goes from k to the predecessor of
// its twin. A closed fan has no twinless half-edge and runs into the limit, giving null.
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

void TopoMeshBoundaryIterator::getPrevNextEdges(TopoMeshVertex v, TopoMeshEdge& prev,
                                                TopoMeshEdge& next) {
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
  // Reached without a result when the first edge's fan is closed or its twins are irregular;
  // another fan at v may still be open, so every outgoing half-edge is tried.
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
  // Without a boundary half-edge the current vertex is null as well, which is how callers see that
  // there is nothing to walk.
  m_current = m_edge ? v : TopoMeshVertex();
}

bool TopoMeshBoundaryIterator::next() {
  if (!m_current || !m_edge) {
    m_current = TopoMeshVertex();
    m_edge = TopoMeshEdge();
    return false;
  }
  TopoMeshVertex const nv = m_forward ? m_edge.destination() : m_edge.origin();
  // The step count ends walks that run into a loop not containing the start. On a lone triangle
  // next() succeeds twice and fails on the third call, so each corner is current once.
  if (nv == m_start || ++m_steps > m_start.mesh()->numEdges()) {
    m_current = TopoMeshVertex();
    m_edge = TopoMeshEdge();
    return false;
  }
  m_current = nv;
  // The edge may come back null while the vertex is still valid; the next call then ends the walk.
  m_edge = m_forward ? nextBoundaryEdge(m_edge) : prevBoundaryEdge(m_edge);
  return true;
}

} // namespace zoGeom
