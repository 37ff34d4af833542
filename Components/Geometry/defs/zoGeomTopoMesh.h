#pragma once

#include <cassert>

// The half-edge mesh: vertices, half-edges and faces with adjacency, their handles, the edits
// that keep the structure consistent, and the iterators around vertices and along boundaries.
//
// Handles are small values (the mesh and a creation id). Ids come from one counter per element
// kind, are given in creation order and never reused; records of deleted elements stay as
// tombstones until the mesh dies, so a handle of a deleted element still compares and hashes.
// Records live in chunks that never move, and handles hold ids, not addresses, so no edit ever
// changes a live handle. List order is creation order.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomEntity.h"

namespace zoGeom {

class TopoMesh;
class TopoMeshVertex;
class TopoMeshEdge;
class TopoMeshFace;
class TopoMeshEntity;
class TopoMeshEdgeVertexIterator;
class TopoMeshBoundaryIterator;
struct TopoMeshEditor;

namespace topo_detail {
struct Records;

constexpr std::uint32_t kNone = 0xffffffffu;

struct VertexRec {
  zoLinear::Point point;
  std::uint32_t firstOut; // head of the list of half-edges leaving the vertex: its first edge
  std::uint32_t valence;  // kNone marks a deleted vertex
};

struct EdgeRec {
  std::uint32_t origin;
  std::uint32_t next;
  std::uint32_t prev;
  std::uint32_t twin;
  std::uint32_t face;    // kNone marks a deleted half-edge
  std::uint32_t nextOut; // next half-edge leaving the same origin
};

struct FaceRec {
  std::uint32_t first; // kNone marks a deleted face
  std::uint32_t numVertices;
};

// Records indexed by id in chunks that never move: 64 records first, doubling up to 32768, then
// chunks of 65536. Small meshes stay small and large ones never copy or over-reserve much.
template <class T> class ChunkedStore {
public:
  ChunkedStore() = default;
  ChunkedStore(ChunkedStore const&) = delete;
  ChunkedStore& operator=(ChunkedStore const&) = delete;
  ~ChunkedStore() { clear(); }

  std::uint32_t size() const { return m_size; }
  T& operator[](std::uint32_t i) { return *slot(i); }
  T const& operator[](std::uint32_t i) const { return *slot(i); }

  // Appends a record and returns its id, or kNone when the id space is exhausted.
  std::uint32_t push(T const& value) {
    if (m_left == 0 && !grow())
      return kNone;
    *m_tail++ = value;
    --m_left;
    return m_size++;
  }

  // Room for k records after the last one when they fit in its chunk, else null (then push
  // them one by one); the caller writes all k.
  T* appendRun(std::uint32_t k) {
    if (m_left < k)
      return nullptr;
    T* const run = m_tail;
    m_tail += k;
    m_left -= k;
    m_size += k;
    return run;
  }

  void clear() {
    for (T* c : m_chunks)
      delete[] c;
    m_chunks.clear();
    m_size = 0;
    m_tail = nullptr;
    m_left = 0;
  }

  // The chunks in id order, for sweeps over every record: chunk c holds chunkLength(c) records
  // from id chunkStart(c) on, the last one only up to size().
  std::uint32_t numChunks() const { return static_cast<std::uint32_t>(m_chunks.size()); }
  T const* chunk(std::uint32_t c) const { return m_chunks[c]; }
  static std::uint32_t chunkStart(std::uint32_t c) {
    if (c == 0)
      return 0;
    if (c <= kLargeBits - kFirstBits)
      return 1u << (kFirstBits + c - 1);
    return (c - (kLargeBits - kFirstBits)) << kLargeBits;
  }
  static std::uint32_t chunkLength(std::uint32_t c) {
    return static_cast<std::uint32_t>(chunkSize(c));
  }

  // Bytes held by the records, for memory reports.
  std::size_t bytes() const {
    std::size_t n = 0;
    for (std::uint32_t c = 0; c < m_chunks.size(); ++c)
      n += chunkSize(c) * sizeof(T);
    return n + m_chunks.capacity() * sizeof(T*);
  }

private:
  static constexpr unsigned kFirstBits = 6;  // 64 records in the first chunk
  static constexpr unsigned kLargeBits = 16; // 65536 records in each large chunk
  static std::uint32_t floorLog2(std::uint32_t i) {
    return 31u - static_cast<std::uint32_t>(__builtin_clz(i));
  }
  static std::uint32_t chunkOf(std::uint32_t i) {
    if (i < (1u << kFirstBits))
      return 0;
    if (i < (1u << kLargeBits))
      return floorLog2(i) - kFirstBits + 1;
    return (kLargeBits - kFirstBits) + (i >> kLargeBits);
  }
  static std::uint32_t offsetOf(std::uint32_t i) {
    if (i < (1u << kFirstBits))
      return i;
    if (i < (1u << kLargeBits))
      return i - (1u << floorLog2(i));
    return i & ((1u << kLargeBits) - 1u);
  }
  // chunkOf and offsetOf in one, large ids first: most ids of a big mesh are there.
  T* slot(std::uint32_t i) const {
    if (i >= (1u << kLargeBits))
      return m_chunks[(kLargeBits - kFirstBits) + (i >> kLargeBits)] +
             (i & ((1u << kLargeBits) - 1u));
    if (i < (1u << kFirstBits))
      return m_chunks[0] + i;
    std::uint32_t const l = floorLog2(i);
    return m_chunks[l - kFirstBits + 1] + (i - (1u << l));
  }
  static std::size_t chunkSize(std::uint32_t c) {
    if (c == 0)
      return std::size_t(1) << kFirstBits;
    if (c <= kLargeBits - kFirstBits)
      return std::size_t(1) << (kFirstBits + c - 1);
    return std::size_t(1) << kLargeBits;
  }

  // Opens the chunk of id m_size; false when the id space is exhausted.
  bool grow() {
    if (m_size == kNone)
      return false;
    std::uint32_t const c = chunkOf(m_size);
    if (c == m_chunks.size())
      m_chunks.push_back(new T[chunkSize(c)]);
    std::uint32_t const offset = offsetOf(m_size);
    m_tail = m_chunks[c] + offset;
    m_left = static_cast<std::uint32_t>(chunkSize(c)) - offset;
    if (m_left > kNone - m_size)
      m_left = kNone - m_size;
    return true;
  }

  zo::vector<T*> m_chunks;
  std::uint32_t m_size = 0;
  T* m_tail = nullptr;      // where the next record goes
  std::uint32_t m_left = 0; // records left in the chunk of m_tail
};

} // namespace topo_detail

// A vertex of a TopoMesh. The null handle is the default value.
class ZO_GEOMDEFS_API TopoMeshVertex {
public:
  TopoMeshVertex() = default;

  explicit operator bool() const { return m_mesh != nullptr; }
  bool isNull() const { return m_mesh == nullptr; }
  TopoMesh* mesh() const { return m_mesh; }
  // Creation id, unique among the vertices of its mesh.
  std::uint32_t id() const { return m_id; }
  // True for the handle of a deleted vertex (and the null handle).
  inline bool isDeleted() const;

  inline zoLinear::Point const& point() const;
  // A half-edge leaving the vertex, null when it has none.
  inline TopoMeshEdge firstEdge() const;
  // The next live vertex in list order, null after the last; callable on a deleted vertex.
  TopoMeshVertex nextInList() const;
  // True when a half-edge leaving or entering the vertex has no twin.
  bool onBoundary() const;
  // The number of half-edges leaving the vertex: 0 when isolated.
  int valence() const;
  // A face holding both vertices, or null; the first such face around a.
  static TopoMeshFace adjacent(TopoMeshVertex a, TopoMeshVertex b);

  friend bool operator==(TopoMeshVertex a, TopoMeshVertex b) {
    return a.m_mesh == b.m_mesh && (a.m_mesh == nullptr || a.m_id == b.m_id);
  }
  friend bool operator!=(TopoMeshVertex a, TopoMeshVertex b) { return !(a == b); }

private:
  friend class TopoMesh;
  friend class TopoMeshEdge;
  friend class TopoMeshFace;
  friend class TopoMeshEntity;
  friend class TopoMeshEdgeVertexIterator;
  friend class TopoMeshBoundaryIterator;
  friend struct TopoMeshEditor;
  TopoMeshVertex(TopoMesh const* m, std::uint32_t id)
      : m_mesh(id == topo_detail::kNone ? nullptr : const_cast<TopoMesh*>(m)), m_id(id) {}
  TopoMesh* m_mesh = nullptr;
  std::uint32_t m_id = 0;
};

// A half-edge of a TopoMesh: it leaves its origin and runs along its face to the origin of its
// successor.
class ZO_GEOMDEFS_API TopoMeshEdge {
public:
  TopoMeshEdge() = default;

  explicit operator bool() const { return m_mesh != nullptr; }
  bool isNull() const { return m_mesh == nullptr; }
  TopoMesh* mesh() const { return m_mesh; }
  std::uint32_t id() const { return m_id; }
  inline bool isDeleted() const;

  // The vertex the half-edge leaves.
  inline TopoMeshVertex origin() const;
  inline TopoMeshVertex vertex() const { return origin(); }
  // The origin of the successor.
  inline TopoMeshVertex destination() const;
  inline TopoMeshEdge next() const;
  inline TopoMeshEdge prev() const;
  // Null on a boundary.
  inline TopoMeshEdge twin() const;
  inline TopoMeshFace face() const;
  double length() const;
  TopoMeshEdge nextInList() const;

  friend bool operator==(TopoMeshEdge a, TopoMeshEdge b) {
    return a.m_mesh == b.m_mesh && (a.m_mesh == nullptr || a.m_id == b.m_id);
  }
  friend bool operator!=(TopoMeshEdge a, TopoMeshEdge b) { return !(a == b); }

private:
  friend class TopoMesh;
  friend class TopoMeshVertex;
  friend class TopoMeshFace;
  friend class TopoMeshEntity;
  friend class TopoMeshEdgeVertexIterator;
  friend class TopoMeshBoundaryIterator;
  friend struct TopoMeshEditor;
  TopoMeshEdge(TopoMesh const* m, std::uint32_t id)
      : m_mesh(id == topo_detail::kNone ? nullptr : const_cast<TopoMesh*>(m)), m_id(id) {}
  inline topo_detail::EdgeRec const& rec() const;
  TopoMesh* m_mesh = nullptr;
  std::uint32_t m_id = 0;
};

// A face of a TopoMesh: a loop of half-edges.
class ZO_GEOMDEFS_API TopoMeshFace {
public:
  TopoMeshFace() = default;

  explicit operator bool() const { return m_mesh != nullptr; }
  bool isNull() const { return m_mesh == nullptr; }
  TopoMesh* mesh() const { return m_mesh; }
  std::uint32_t id() const { return m_id; }
  inline bool isDeleted() const;

  // The half-edge leaving the first corner.
  inline TopoMeshEdge firstEdge() const;
  inline int numVertices() const;
  // The mean of the corner positions.
  zoLinear::Point centroid() const;
  bool hasBoundaryEdge() const;
  // The face's half-edge leaving v, or null when v is not a corner.
  TopoMeshEdge adjacent(TopoMeshVertex v) const;
  static TopoMeshEdge adjacent(TopoMeshFace f, TopoMeshVertex v) {
    return f ? f.adjacent(v) : TopoMeshEdge();
  }
  TopoMeshFace nextInList() const;

  friend bool operator==(TopoMeshFace a, TopoMeshFace b) {
    return a.m_mesh == b.m_mesh && (a.m_mesh == nullptr || a.m_id == b.m_id);
  }
  friend bool operator!=(TopoMeshFace a, TopoMeshFace b) { return !(a == b); }

private:
  friend class TopoMesh;
  friend class TopoMeshVertex;
  friend class TopoMeshEdge;
  friend class TopoMeshEntity;
  friend class TopoMeshEdgeVertexIterator;
  friend class TopoMeshBoundaryIterator;
  friend struct TopoMeshEditor;
  TopoMeshFace(TopoMesh const* m, std::uint32_t id)
      : m_mesh(id == topo_detail::kNone ? nullptr : const_cast<TopoMesh*>(m)), m_id(id) {}
  TopoMesh* m_mesh = nullptr;
  std::uint32_t m_id = 0;
};

// One of the three handles with its kind, for sets and maps over mixed elements. Ordered by
// kind, then by the handle's order.
class ZO_GEOMDEFS_API TopoMeshEntity {
public:
  enum Kind { None = -1, Vertex = 0, Edge = 1, Face = 2 };

  TopoMeshEntity() = default;
  TopoMeshEntity(TopoMeshVertex v) : m_kind(v ? Vertex : None), m_mesh(v.mesh()), m_id(v.id()) {}
  TopoMeshEntity(TopoMeshEdge e) : m_kind(e ? Edge : None), m_mesh(e.mesh()), m_id(e.id()) {}
  TopoMeshEntity(TopoMeshFace f) : m_kind(f ? Face : None), m_mesh(f.mesh()), m_id(f.id()) {}

  int kind() const { return m_kind; }
  explicit operator bool() const { return m_kind != None; }
  // The handle when the entity is of that kind, else null.
  TopoMeshVertex asVertex() const;
  TopoMeshEdge asEdge() const;
  TopoMeshFace asFace() const;

  TopoMesh* mesh() const { return m_mesh; }
  std::uint32_t id() const { return m_id; }

  friend bool operator==(TopoMeshEntity const& a, TopoMeshEntity const& b) {
    return a.m_kind == b.m_kind && (a.m_kind == None || (a.m_mesh == b.m_mesh && a.m_id == b.m_id));
  }
  friend bool operator!=(TopoMeshEntity const& a, TopoMeshEntity const& b) { return !(a == b); }

private:
  int m_kind = None;
  TopoMesh* m_mesh = nullptr;
  std::uint32_t m_id = 0;
};

// The change notice of a TopoMesh: Positions after edits of positions only, Topology after edits
// of topology.
class ZO_GEOMDEFS_API TopoMeshModification : public EntityModification {
public:
  enum Type { Positions = 0, Topology = 1 };

  TopoMeshModification(TopoMesh* mesh, int type);
  TopoMeshModification(TopoMesh& mesh, int type);
  ~TopoMeshModification() override;

  TopoMesh* getMesh() const { return m_mesh; }
  int getType() const { return m_type; }

private:
  TopoMesh* m_mesh;
  int m_type;
};

// The half-edge mesh. Edits send no notice: the editor builds one TopoMeshModification when it is
// done and passes it to modified(). Handles of one mesh must not be passed to another; a handle
// of a deleted element given to an edit is refused like a null one.
class ZO_GEOMDEFS_API TopoMesh : public Entity {
public:
  TopoMesh();
  // Copies the live elements in list order; the copy's ids are renumbered from 0 in that order,
  // so handle order is kept. Its signals are its own.
  TopoMesh(TopoMesh const& other);
  TopoMesh& operator=(TopoMesh const&) = delete;
  ~TopoMesh() override;

  // Heads of the lists; walk on with each element's nextInList().
  TopoMeshVertex firstVertex() const { return TopoMeshVertex(this, nextLiveVertex(0)); }
  TopoMeshEdge firstEdge() const { return TopoMeshEdge(this, nextLiveEdge(0)); }
  TopoMeshFace firstFace() const { return TopoMeshFace(this, nextLiveFace(0)); }

  // Live element counts; numEdges counts half-edges.
  int numVertices() const { return static_cast<int>(m_numVertices); }
  int numEdges() const { return static_cast<int>(m_numEdges); }
  int numFaces() const { return static_cast<int>(m_numFaces); }
  // The half-edge with that id (deleted ones included), null when no half-edge had it. For
  // algorithms that keep half-edges as ids in flat arrays.
  TopoMeshEdge edgeFromId(std::uint32_t id) const {
    return TopoMeshEdge(this, id < m_edges.size() ? id : topo_detail::kNone);
  }
  // Serial number of the mesh, given at construction; orders handles of different meshes.
  std::uint64_t serial() const { return m_serial; }
  // Bytes held by the element records.
  std::size_t memoryBytes() const;

  // ---- allocation ----

  TopoMeshVertex allocVertex(zoLinear::Point const& p);
  // A face over the corners in order; its first half-edge leaves the first corner. Its
  // half-edges have no twins until they are paired (meshTwin, setTwins).
  // Null, with nothing allocated, for fewer than 3 corners, a null or foreign corner, or two
  // equal consecutive corners (the last and the first included).
  TopoMeshFace allocTriangle(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c);
  TopoMeshFace allocQuad(TopoMeshVertex a, TopoMeshVertex b, TopoMeshVertex c, TopoMeshVertex d);
  TopoMeshFace allocFace(zo::vector<TopoMeshVertex> const& corners);
  // Makes a and b twins; a former twin of either loses its twin. Half-edges running the same
  // way are accepted. False, with no change, when either is null or deleted or a == b.
  bool setTwins(TopoMeshEdge a, TopoMeshEdge b);

  // ---- queries ----

  // The half-edge from a to b, or null. Cost: the valence of a.
  TopoMeshEdge findEdge(TopoMeshVertex a, TopoMeshVertex b) const;

  // ---- edits ----

  // Splits e at a new vertex m at p and returns m: e keeps the piece from its origin to m and its
  // successor is the new half-edge from m to the old destination. A twin t (from the old
  // destination to e's origin) keeps the piece from the old destination to m and gains the new
  // successor from m to e's origin; e and that half-edge become twins, and t and e's new
  // successor. Both faces gain a corner. Null for a null e.
  TopoMeshVertex subdivideEdge(TopoMeshEdge e, zoLinear::Point const& p);
  // Splits f by a new edge from corner a to corner b and returns its half-edge a->b, which lies
  // in f; f keeps the corners from b around to a. The new face, appended to the face list, holds
  // the corners from a to b and the twin b->a, its first half-edge.
  // f keeps its first half-edge when that stays in f, else the returned one becomes f's first.
  // Null, with no change, when a or b is not a corner of f, a == b, or they are neighbours.
  TopoMeshEdge subdivideFace(TopoMeshFace f, TopoMeshVertex a, TopoMeshVertex b);
  // The same along a chain of new vertices at the points, a -> p1 -> ... -> pn -> b, which lies
  // in f with the corners from b around to a. Returns the cut-off face, holding the corners from
  // a to b and the reversed chain; its first half-edge leaves b.
  // chain: when not null, receives the new vertices in order.
  // Neighbouring a and b are accepted when points is not empty; otherwise as above.
  TopoMeshFace subdivideFace(TopoMeshFace f, TopoMeshVertex a, TopoMeshVertex b,
                             zo::vector<zoLinear::Point> const& points,
                             zo::vector<TopoMeshVertex>* chain = nullptr);
  // Joins a new vertex at p to every corner of f and returns it. With f's half-edges h0..hn-1 in
  // order from its first, f keeps the triangle on h0 and the triangles on h1..hn-1 are appended
  // in that order; every half-edge of f keeps its handle. The new vertex's first edge is its
  // spoke in f.
  TopoMeshVertex subdivideFace(TopoMeshFace f, zoLinear::Point const& p);

  // Opens the mesh along e: e and its twin lose their twins. An end whose fan falls apart is
  // duplicated: the side holding e keeps the vertex, the twin's side gets a new vertex at the
  // same position. False, with no change, when e has no twin, the twin runs the same way, or an
  // end is not on the boundary.
  bool splitEdge(TopoMeshEdge e);
  // Opens e from its origin v on the boundary: e and its twin lose their twins, v is duplicated
  // (e's side keeps it, the twin's side gets the copy); e's destination is not duplicated.
  // False, with no change, when e does not leave v, has no opposite twin, or v is not on the
  // boundary.
  bool splitVertex(TopoMeshVertex v, TopoMeshEdge e);
  // Splits the interior vertex v that in enters and out leaves along in -> v -> out: the four
  // half-edges lose their twins and the side holding in and out keeps v, the other gets a copy.
  // False, with no change, when the edges do not meet at v, either has no opposite twin,
  // in is out's twin, or v is on the boundary.
  bool splitVertex(TopoMeshEdge in, TopoMeshEdge out);

  // Flips the interior edge e: A->B in (A, B, C) with twin B->A in (B, A, D). Afterwards e is
  // C->D in its face, now (C, D, B), and its twin D->C in (A, D, C); faces and half-edges keep
  // their handles, so flipping e again restores the former triangles.
  // False, with no change, when e has no twin or a twin running the same way, a face is not a
  // triangle, both sides are one face, C == D, or C and D are already joined.
  bool swapEdge(TopoMeshEdge e);
  // Merges e's origin into its destination and returns the destination, which keeps its
  // position. A triangle on e or on its twin vanishes, the twins of its two other sides becoming
  // twins of each other; a larger face loses the origin's corner. The origin is deleted.
  // Null, with no change, for a null e, a loop edge, or an edge whose twin lies in its own face.
  TopoMeshVertex contractEdge(TopoMeshEdge e);
  // Makes the twinless half-edges a (p->q) and b (q'->p') twins, merging q' into q and p' into p
  // (their half-edges move over; the kept vertices keep their positions; the merged-away
  // vertices are deleted). False, with no change, when either has a twin, both lie in one face,
  // or the merge would map a kept vertex away.
  bool mergeVertices(TopoMeshEdge a, TopoMeshEdge b);

  // Removes f and its half-edges; their twins become twinless. The corners stay, a corner left
  // without half-edges with a null first edge.
  void deleteFace(TopoMeshFace f);
  // Removes e and its twin and merges the twin's face into e's face, which is returned.
  // Null, with no change, when e has no opposite twin or both lie in one face.
  TopoMeshFace deleteEdge(TopoMeshEdge e);
  // Removes v. An isolated vertex just goes (null is returned). An interior vertex, all of whose
  // half-edges have opposite twins in one closed fan, has its star merged into one new face over
  // the outer half-edges, which keep their handles and twins; the face is appended and returned
  // (a triangle for valence 3), its first half-edge the outer side of v's first edge's face.
  // Any other vertex goes with every face around it (the outer sides lose their twins) and null
  // is returned.
  // Refused (null, no change) for an interior vertex whose star would merge into fewer than
  // three corners.
  TopoMeshFace deleteVertex(TopoMeshVertex v);

  void setPoint(TopoMeshVertex v, zoLinear::Point const& p);
  // Makes e, which must leave v, v's first edge; false otherwise.
  bool setFirstEdge(TopoMeshVertex v, TopoMeshEdge e);

  // Broadcasts mod on the modification signal, synchronously.
  virtual void modified(TopoMeshModification& mod);

private:
  friend class TopoMeshVertex;
  friend class TopoMeshEdge;
  friend class TopoMeshFace;
  friend class TopoMeshEdgeVertexIterator;
  friend class TopoMeshBoundaryIterator;
  friend struct TopoMeshEditor;
  friend struct topo_detail::Records;

  using VertexRec = topo_detail::VertexRec;
  using EdgeRec = topo_detail::EdgeRec;
  using FaceRec = topo_detail::FaceRec;

  std::uint32_t nextLiveVertex(std::uint32_t from) const;
  std::uint32_t nextLiveEdge(std::uint32_t from) const;
  std::uint32_t nextLiveFace(std::uint32_t from) const;
  bool ownsVertex(TopoMeshVertex v) const { return v.mesh() == this && !v.isDeleted(); }
  bool ownsEdge(TopoMeshEdge e) const { return e.mesh() == this && !e.isDeleted(); }
  bool ownsFace(TopoMeshFace f) const { return f.mesh() == this && !f.isDeleted(); }
  TopoMeshFace allocFaceIds(std::uint32_t const* corners, std::uint32_t n);

  topo_detail::ChunkedStore<VertexRec> m_vertices;
  topo_detail::ChunkedStore<EdgeRec> m_edges;
  topo_detail::ChunkedStore<FaceRec> m_faces;
  std::uint32_t m_numVertices = 0;
  std::uint32_t m_numEdges = 0;
  std::uint32_t m_numFaces = 0;
  std::uint64_t m_serial;
  // Scratch of the edits, kept to avoid an allocation per call.
  zo::vector<std::uint32_t> m_scratch;
  zo::vector<std::uint32_t> m_scratch2;
  zo::vector<std::uint32_t> m_vertexScratch; // deleteVertex's ring and links
};

// The half-edges leaving a vertex, once each. With dir false the walk turns h -> h.twin().next(),
// with dir true h -> h.prev().twin(). An interior vertex starts at its first edge; a boundary fan
// is swept from its end: for false from the half-edge whose predecessor has no twin, for true
// from the twinless half-edge leaving the vertex. A vertex with several fans is walked fan after
// fan. The walk never delivers more half-edges than the vertex has, whatever the twins.
class ZO_GEOMDEFS_API TopoMeshEdgeVertexIterator {
public:
  TopoMeshEdgeVertexIterator() = default;
  explicit TopoMeshEdgeVertexIterator(TopoMeshVertex v, bool dir = false) { reset(v, dir); }

  void reset(TopoMeshVertex v, bool dir = false);
  // Restarts the walk around the same vertex (which may have changed since).
  void reset() { reset(m_vertex, m_dir); }
  // The next half-edge leaving the vertex (the first one on the first call), null at the end.
  TopoMeshEdge next();
  // The half-edge the last next() returned: null before the first call and at the end.
  TopoMeshEdge current() const { return TopoMeshEdge(m_vertex.mesh(), m_cur); }

private:
  std::uint32_t step(std::uint32_t h, bool forward) const;
  std::uint32_t fanStart(std::uint32_t seed) const;
  bool delivered(std::uint32_t h) const;

  TopoMeshVertex m_vertex;
  bool m_dir = false;
  std::uint32_t m_cur = topo_detail::kNone;
  std::uint32_t m_fanStart = topo_detail::kNone;
  std::uint32_t m_count = 0;
  std::uint32_t m_valence = 0;
  bool m_done = false;
  bool m_manyFans = false;
  zo::vector<std::uint32_t> m_delivered; // filled only at a vertex of several fans
};

// Walks a boundary loop vertex by vertex, starting at a boundary vertex. Forward follows the
// half-edges (the next vertex is the end of the boundary half-edge leaving the current one),
// backward runs against them. The walk ends when it would return to its start vertex, and after
// at most as many steps as the mesh has half-edges.
class ZO_GEOMDEFS_API TopoMeshBoundaryIterator {
public:
  TopoMeshBoundaryIterator() = default;
  TopoMeshBoundaryIterator(TopoMeshVertex v, bool forward) { reset(v, forward); }

  // Starts at v; the walk is over at once when v is not on the boundary.
  void reset(TopoMeshVertex v, bool forward);
  // The current vertex, null when the walk is over.
  TopoMeshVertex vertex() const { return m_current; }
  // The boundary half-edge from the current vertex to the next one in the walking direction
  // (entering the current vertex when walking backward), null when the walk is over.
  TopoMeshEdge edge() const { return m_edge; }
  // Moves to the next boundary vertex; false, ending the walk, when it would return to the start.
  bool next();

  // prev: a twinless half-edge entering v; next: the twinless half-edge leaving v in the same
  // fan, found from prev.next() by turning h -> h.twin().next(). At a vertex of several
  // boundary fans the fan of v's first edge comes first. Both null when v is not on the boundary.
  static void getPrevNextEdges(TopoMeshVertex v, TopoMeshEdge& prev, TopoMeshEdge& next);
  // The twinless half-edge after h along its boundary loop (the same fan at h's destination),
  // and the one before it; null when there is none.
  static TopoMeshEdge nextBoundaryEdge(TopoMeshEdge h);
  static TopoMeshEdge prevBoundaryEdge(TopoMeshEdge h);

private:
  TopoMeshVertex m_start;
  TopoMeshVertex m_current;
  TopoMeshEdge m_edge;
  bool m_forward = true;
  int m_steps = 0;
};

// ---- inline navigation ----

inline bool TopoMeshVertex::isDeleted() const {
  return !m_mesh || m_mesh->m_vertices[m_id].valence == topo_detail::kNone;
}
inline bool TopoMeshEdge::isDeleted() const {
  return !m_mesh || m_mesh->m_edges[m_id].face == topo_detail::kNone;
}
inline bool TopoMeshFace::isDeleted() const {
  return !m_mesh || m_mesh->m_faces[m_id].first == topo_detail::kNone;
}
// Navigating from a null handle is the caller's fault, caught here in debug builds.
inline zoLinear::Point const& TopoMeshVertex::point() const {
  assert(m_mesh);
  return m_mesh->m_vertices[m_id].point;
}
inline TopoMeshEdge TopoMeshVertex::firstEdge() const {
  assert(m_mesh);
  return TopoMeshEdge(m_mesh, m_mesh->m_vertices[m_id].firstOut);
}
inline topo_detail::EdgeRec const& TopoMeshEdge::rec() const {
  assert(m_mesh);
  return m_mesh->m_edges[m_id];
}
inline TopoMeshVertex TopoMeshEdge::origin() const { return TopoMeshVertex(m_mesh, rec().origin); }
inline TopoMeshVertex TopoMeshEdge::destination() const {
  return TopoMeshVertex(m_mesh, m_mesh->m_edges[rec().next].origin);
}
inline TopoMeshEdge TopoMeshEdge::next() const { return TopoMeshEdge(m_mesh, rec().next); }
inline TopoMeshEdge TopoMeshEdge::prev() const { return TopoMeshEdge(m_mesh, rec().prev); }
inline TopoMeshEdge TopoMeshEdge::twin() const { return TopoMeshEdge(m_mesh, rec().twin); }
inline TopoMeshFace TopoMeshEdge::face() const { return TopoMeshFace(m_mesh, rec().face); }
inline TopoMeshEdge TopoMeshFace::firstEdge() const {
  assert(m_mesh);
  return TopoMeshEdge(m_mesh, m_mesh->m_faces[m_id].first);
}
inline int TopoMeshFace::numVertices() const {
  assert(m_mesh);
  return static_cast<int>(m_mesh->m_faces[m_id].numVertices);
}

namespace topo_detail {
// Read access to the records by id, for the services that sweep a whole mesh at once (the
// half-edge pairing); edits go through the mesh.
struct Records {
  static ChunkedStore<VertexRec> const& vertices(TopoMesh const& m) { return m.m_vertices; }
  static ChunkedStore<EdgeRec> const& edges(TopoMesh const& m) { return m.m_edges; }
  static ChunkedStore<EdgeRec>& edges(TopoMesh& m) { return m.m_edges; }
  static ChunkedStore<FaceRec> const& faces(TopoMesh const& m) { return m.m_faces; }
};

// Handle order: by mesh serial, then by creation id; null handles first.
template <class H> bool handleLess(H const& a, H const& b) {
  if (a.mesh() != b.mesh()) {
    if (!a.mesh() || !b.mesh())
      return !a.mesh();
    return a.mesh()->serial() < b.mesh()->serial();
  }
  return a.mesh() && a.id() < b.id();
}
inline std::size_t mixId(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}
} // namespace topo_detail

// Bulk access to a TopoMesh's records by creation id, for services that sweep a whole mesh at
// once (the half-edge pairing) without a handle per element; its only write is pairTwinless.
// Ids run from 0 to the matching num...Ids() - 1 and include deleted records. The view reads the
// mesh it was made from, so edits show through; it must not outlive the mesh.
class TopoMeshRecordView {
public:
  static constexpr std::uint32_t kNoId = topo_detail::kNone;

  // One half-edge: the vertex it leaves, the next half-edge of its face, its twin (kNoId when
  // twinless) and its face (kNoId when the half-edge was deleted).
  struct HalfEdge {
    std::uint32_t origin;
    std::uint32_t next;
    std::uint32_t twin;
    std::uint32_t face;
  };

  explicit TopoMeshRecordView(TopoMesh const& mesh) : m_mesh(mesh) {}
  // A view that may also pair half-edges.
  explicit TopoMeshRecordView(TopoMesh& mesh) : m_mesh(mesh), m_writable(&mesh) {}

  std::uint32_t numVertexIds() const { return topo_detail::Records::vertices(m_mesh).size(); }
  std::uint32_t numEdgeIds() const { return topo_detail::Records::edges(m_mesh).size(); }
  std::uint32_t numFaceIds() const { return topo_detail::Records::faces(m_mesh).size(); }

  // h must be below numEdgeIds().
  HalfEdge edge(std::uint32_t h) const {
    topo_detail::EdgeRec const& r = topo_detail::Records::edges(m_mesh)[h];
    return HalfEdge{r.origin, r.next, r.twin, r.face};
  }

  // visit(f, firstEdge, numCorners) for every live face in id order, sweeping the records chunk
  // by chunk.
  template <class F> void forEachFace(F&& visit) const {
    auto const& faces = topo_detail::Records::faces(m_mesh);
    std::uint32_t const numFaces = faces.size();
    for (std::uint32_t c = 0; c < faces.numChunks(); ++c) {
      std::uint32_t const begin = faces.chunkStart(c);
      if (begin >= numFaces)
        break;
      std::uint32_t const n = std::min(faces.chunkLength(c), numFaces - begin);
      topo_detail::FaceRec const* const rec = faces.chunk(c);
      for (std::uint32_t i = 0; i < n; ++i)
        if (rec[i].first != kNoId)
          visit(begin + i, rec[i].first, rec[i].numVertices);
    }
  }

  // Makes a and b twins, as setTwins does for two distinct live twinless half-edges, without
  // the handle checks; no notice. Only on a view made from a mutable mesh.
  void pairTwinless(std::uint32_t a, std::uint32_t b) {
    assert(m_writable && a != b);
    auto& edges = topo_detail::Records::edges(*m_writable);
    topo_detail::EdgeRec& ra = edges[a];
    topo_detail::EdgeRec& rb = edges[b];
    assert(ra.face != kNoId && rb.face != kNoId && ra.twin == kNoId && rb.twin == kNoId);
    ra.twin = b;
    rb.twin = a;
  }

private:
  TopoMesh const& m_mesh;
  TopoMesh* m_writable = nullptr;
};

inline bool operator<(TopoMeshVertex a, TopoMeshVertex b) { return topo_detail::handleLess(a, b); }
inline bool operator<(TopoMeshEdge a, TopoMeshEdge b) { return topo_detail::handleLess(a, b); }
inline bool operator<(TopoMeshFace a, TopoMeshFace b) { return topo_detail::handleLess(a, b); }

} // namespace zoGeom

namespace zo {

template <> struct less<zoGeom::TopoMeshVertex> {
  bool operator()(zoGeom::TopoMeshVertex a, zoGeom::TopoMeshVertex b) const {
    return zoGeom::topo_detail::handleLess(a, b);
  }
};
template <> struct less<zoGeom::TopoMeshEdge> {
  bool operator()(zoGeom::TopoMeshEdge a, zoGeom::TopoMeshEdge b) const {
    return zoGeom::topo_detail::handleLess(a, b);
  }
};
template <> struct less<zoGeom::TopoMeshFace> {
  bool operator()(zoGeom::TopoMeshFace a, zoGeom::TopoMeshFace b) const {
    return zoGeom::topo_detail::handleLess(a, b);
  }
};
template <> struct less<zoGeom::TopoMeshEntity> {
  bool operator()(zoGeom::TopoMeshEntity const& a, zoGeom::TopoMeshEntity const& b) const {
    if (a.kind() != b.kind())
      return a.kind() < b.kind();
    return zoGeom::topo_detail::handleLess(a, b);
  }
};

// Hashes of the id only: the same from run to run.
template <> struct hash<zoGeom::TopoMeshVertex> {
  std::size_t operator()(zoGeom::TopoMeshVertex v) const {
    return zoGeom::topo_detail::mixId(v ? v.id() : ~0ull);
  }
};
template <> struct hash<zoGeom::TopoMeshEdge> {
  std::size_t operator()(zoGeom::TopoMeshEdge e) const {
    return zoGeom::topo_detail::mixId(e ? e.id() : ~0ull);
  }
};
template <> struct hash<zoGeom::TopoMeshFace> {
  std::size_t operator()(zoGeom::TopoMeshFace f) const {
    return zoGeom::topo_detail::mixId(f ? f.id() : ~0ull);
  }
};
template <> struct hash<zoGeom::TopoMeshEntity> {
  std::size_t operator()(zoGeom::TopoMeshEntity const& x) const {
    return zoGeom::topo_detail::mixId(x ? (static_cast<std::uint64_t>(x.kind()) << 32) | x.id()
                                        : ~0ull);
  }
};

} // namespace zo

namespace std {
// So that the standard containers work with handles without naming the zo hooks.
template <> struct hash<zoGeom::TopoMeshVertex> : zo::hash<zoGeom::TopoMeshVertex> {};
template <> struct hash<zoGeom::TopoMeshEdge> : zo::hash<zoGeom::TopoMeshEdge> {};
template <> struct hash<zoGeom::TopoMeshFace> : zo::hash<zoGeom::TopoMeshFace> {};
template <> struct hash<zoGeom::TopoMeshEntity> : zo::hash<zoGeom::TopoMeshEntity> {};
} // namespace std
