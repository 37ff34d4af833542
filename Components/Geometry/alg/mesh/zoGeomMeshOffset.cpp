// Offset shells: on a half-edge copy of the source, every vertex gets a displaced twin at
// p - d n (n the crease-angle-weighted normal), the source triangles a reversed displaced copy
// and every boundary edge two wall triangles; the result is written back through the bridge.
// Displaced vertices nearer than d to the source (nearest-vertex octree queries), then those
// whose faces turn to face along n (fold-overs), are removed by swapping their edges down to
// valence 3 and deleting them, with Delaunay flips of the swapped edges afterwards.
// Cost: V octree queries plus local swaps; removal passes repeat until one removes nothing.
// Departure: offset vertices take their source vertex's per-vertex data instead of the values the
// write-back interpolates for new vertices.
#include "Geometry/alg/mesh/zoGeomMeshOffset.h"

#include <cstdint>
#include <deque>
#include <memory>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

// The clean-up flips after one removal are bounded by this many per swapped edge, so that a
// cycle of equal-angle flips cannot run on.
constexpr std::size_t kFlipVisitsPerEdge = 64;

// The corners are read by walking next() around the face, so all three half-edges of a triangle
// give the same normal direction, and reversing the corner order turns it round. The folded test
// relies on that sign.
zoLinear::Normal faceNormalFrom(TopoMeshEdge e) {
  TopoMeshEdge const n = e.next();
  return triNormal(e.origin().point(), n.origin().point(), n.next().origin().point());
}

} // namespace

// Holds the working state of one offset. The constructor keeps references to the source, octree,
// boundaries and adjacency, so these must outlive the object. The per-vertex arrays are indexed by
// source vertex, not by half-edge id, and buildShell refills the offset and alive entries on each
// run.
class MeshOffsetImpl : public zo::ImplBase {
public:
  MeshOffsetImpl(CompactMesh const& source, Octree const& octree, MeshBoundaries const& boundaries,
                 MeshAdjTris const& adjTris, double distance)
      : m_source(source), m_octree(octree), m_boundaries(boundaries), m_adjTris(adjTris),
        m_distance(distance) {
    std::size_t const n = static_cast<std::size_t>(source.getNumVertices());
    m_normals.assign(3 * n, 0.0f);
    m_vertex.resize(n);
    m_offset.resize(n);
    m_alive.assign(n, 0);
  }

  CompactMesh* computeOffset(Array<int>& vertexMap, Array<int>* offsetMap, bool normals);
  CompactMesh* computeOffsetSurface();

private:
  void buildShell();
  zoLinear::Normal vertexNormalAngleWeighted(TopoMeshVertex v) const;
  void removeFoldedOffsetVertices();
  bool isOffsetVertexFolded(TopoMeshVertex v, zoLinear::Normal const& n) const;
  bool removeOffsetVertex(TopoMeshVertex v);
  void mapOffsetVertices(ArrayMap<TopoMeshVertex, int> const& map, Array<int>& offsetMap) const;
  void carrySourceData(CompactMesh& result, Array<int> const& offsetMap) const;
  bool loopFits(int l) const;
  // Flags reach only up to the largest boundary id met, so the size test comes first; a vertex
  // with a higher id, such as one allocated later, counts as not on the boundary.
  bool isBoundary(TopoMeshVertex v) const {
    return v.id() < m_boundaryVertices.size() && m_boundaryVertices[v.id()];
  }

  CompactMesh const& m_source;
  Octree const& m_octree;
  MeshBoundaries const& m_boundaries;
  MeshAdjTris const& m_adjTris;
  // Set only while computeOffset runs: both pointers refer to that call's local bridge and its
  // mesh, and are cleared before it returns.
  TopoMesh* m_topo = nullptr;
  MeshModifyRep* m_bridge = nullptr;
  double m_distance;
  // Three floats per source vertex, taken before any offset vertex is removed, so the folded test
  // compares against the source's direction and not against faces already changed by swaps.
  zo::vector<float> m_normals;
  // The source's boundary vertices in the half-edge mesh, flagged by vertex id (the folded test
  // asks for every corner of every face around a candidate).
  zo::vector<unsigned char> m_boundaryVertices;
  zo::vector<TopoMeshVertex> m_vertex;
  zo::vector<TopoMeshVertex> m_offset;
  // 1 while the source vertex's displaced twin exists. It is cleared on removal, after which the
  // handle in m_offset must not be used.
  zo::vector<unsigned char> m_alive;
};

// One bad index rejects the whole loop, and buildShell then adds no wall along it. The unsigned
// comparison also refuses negative indices, so loop entries can index m_vertex and m_offset
// without a further range check.
bool MeshOffsetImpl::loopFits(int l) const {
  int const n = m_source.getNumVertices();
  int const len = m_boundaries.getLength(l);
  int const* loop = m_boundaries.getStart(l);
  if (len <= 0 || !loop)
    return false;
  for (int m = 0; m < len; ++m)
    if (static_cast<unsigned>(loop[m]) >= static_cast<unsigned>(n))
      return false;
  return true;
}

// Each edge with two faces adds both face normals, weighted by the angle between them, so flat
// surroundings add nothing and creases decide. With one crease between faces along x and z, the
// angle is pi/2 and the sum (pi/2, 0, pi/2), which normalises to the diagonal.
zoLinear::Normal MeshOffsetImpl::vertexNormalAngleWeighted(TopoMeshVertex v) const {
  zoLinear::Vector sum(0.0, 0.0, 0.0);
  zoLinear::Normal fallback;
  bool haveFallback = false;
  TopoMeshEdgeVertexIterator it(v, false);
  for (TopoMeshEdge e = it.next(); e; e = it.next()) {
    zoLinear::Normal const n1 = faceNormalFrom(e);
    TopoMeshEdge const twin = e.twin();
    // A border edge has one face and thus no crease angle; it can only supply the fallback.
    if (twin) {
      zoLinear::Normal const n2 = faceNormalFrom(twin);
      if (!haveFallback) {
        fallback = n1;
        haveFallback = true;
      }
      double const a = zoLinear::angle(n1, n2);
      sum = sum + n1 * a + n2 * a;
    } else if (!haveFallback) {
      fallback = n1;
      haveFallback = true;
    }
  }
  // On a flat patch all angles are 0 and the sum vanishes, so normalising it would be meaningless.
  // The first face normal met is the answer there; a vertex with no edges gets the default Normal.
  if (sum.length() < zoLinear::epsilonTol)
    return fallback;
  return zoLinear::Normal(sum);
}

void MeshOffsetImpl::buildShell() {
  int const nv = m_source.getNumVertices();
  double const d = m_distance;
  for (int i = 0; i < nv; ++i) {
    m_offset[i] = TopoMeshVertex();
    m_alive[i] = 0;
    // A source vertex without a half-edge counterpart gets no twin: its offset handle stays empty
    // and its alive flag 0, which later makes its entry in the offset map -1.
    if (!m_vertex[i])
      continue;
    zoLinear::Normal const n = vertexNormalAngleWeighted(m_vertex[i]);
    m_normals[3 * i] = static_cast<float>(n.x);
    m_normals[3 * i + 1] = static_cast<float>(n.y);
    m_normals[3 * i + 2] = static_cast<float>(n.z);
    MeshVertex const& p = m_source.getVertices()[i];
    zoLinear::Point const q(p.x - d * n.x, p.y - d * n.y, p.z - d * n.z);
    m_offset[i] = m_topo->allocVertex(q);
    m_alive[i] = 1;
  }
  int const nt = m_source.getNumTriangles();
  MeshTriangle const* tris = m_source.getTriangles();
  for (int t = 0; t < nt; ++t) {
    MeshTriangle const& tr = tris[t];
    if (static_cast<unsigned>(tr.v0) >= static_cast<unsigned>(nv) ||
        static_cast<unsigned>(tr.v1) >= static_cast<unsigned>(nv) ||
        static_cast<unsigned>(tr.v2) >= static_cast<unsigned>(nv))
      continue;
    // Corners go in the order v2, v1, v0, so the copy faces along -n where the source faces along
    // n. isOffsetVertexFolded depends on this.
    m_topo->allocTriangle(m_offset[tr.v2], m_offset[tr.v1], m_offset[tr.v0]);
  }
  for (int l = 0; l < m_boundaries.size(); ++l) {
    if (!loopFits(l))
      continue;
    int const len = m_boundaries.getLength(l);
    int const* loop = m_boundaries.getStart(l);
    for (int m = 0; m < len; ++m) {
      // The modulo closes the loop: with len 4, m = 3 joins loop[3] back to loop[0].
      int const a = loop[m], b = loop[(m + 1) % len];
      std::uint32_t const id = m_vertex[a].id();
      if (id >= m_boundaryVertices.size())
        m_boundaryVertices.resize(id + 1, 0);
      m_boundaryVertices[id] = 1;
      // For a source triangle running a to b, the wall runs b to a, and its second triangle runs
      // offset a to offset b against the reversed copy. The two wall triangles cross their shared
      // diagonal in opposite directions, so every edge of the strip can find an opposite
      // half-edge.
      m_topo->allocTriangle(m_vertex[b], m_vertex[a], m_offset[a]);
      m_topo->allocTriangle(m_offset[a], m_offset[b], m_vertex[b]);
    }
  }
  // Pairing has to wait until copy and walls are both in place, since the normals above use the
  // source's twins and the removals below use those of the whole shell.
  meshTwin(*m_topo);
}

bool MeshOffsetImpl::isOffsetVertexFolded(TopoMeshVertex v, zoLinear::Normal const& n) const {
  TopoMeshEdgeVertexIterator it(v, false);
  for (TopoMeshEdge e = it.next(); e; e = it.next()) {
    TopoMeshEdge const e1 = e.next();
    TopoMeshVertex const a = e.origin(), b = e1.origin(), c = e1.next().origin();
    // Wall triangles have a source boundary vertex as a corner and stand across the shell, so
    // their direction says nothing about folding.
    if (isBoundary(a) || isBoundary(b) || isBoundary(c))
      continue;
    zoLinear::Normal const f = triNormal(a.point(), b.point(), c.point());
    if (f.x * n.x + f.y * n.y + f.z * n.z > 0.0)
      return true;
  }
  return false;
}

// Each successful swap takes one edge away from v, so valence 6 needs three swaps to reach 3. When
// too few edges can be swapped, or the valence starts below 3, v stays and the result is false;
// swaps made by then are kept.
bool MeshOffsetImpl::removeOffsetVertex(TopoMeshVertex v) {
  int k = v.valence();
  std::deque<TopoMeshEdge> queue;
  zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> swapped;
  TopoMeshEdgeVertexIterator it(v, false);
  TopoMeshEdge e = it.next();
  while (e && k >= 4) {
    // The iterator must step on before the swap, because the swap detaches e from v and the walk
    // around v could not continue from it.
    TopoMeshEdge const following = it.next();
    if (e.twin() && m_topo->swapEdge(e)) {
      queue.push_back(e);
      swapped.insert(e);
      --k;
    }
    e = following;
  }
  if (k != 3)
    return false;
  m_bridge->removeVertex(v);
  m_topo->deleteVertex(v);

  // Three swaps give a limit of 64 * 4 = 256 visits. Skipped entries count as visits too, so the
  // loop ends even if flips keep feeding the queue.
  std::size_t const limit = kFlipVisitsPerEdge * (swapped.size() + 1);
  for (std::size_t i = 0; i < queue.size() && i < limit; ++i) {
    TopoMeshEdge const q = queue[i];
    if (q.isDeleted() || !q.twin())
      continue;
    bool veto = false;
    MeshEdgeSwapper::minimizeOppositeAngleSum(q, veto);
    if (veto || !m_topo->swapEdge(q))
      continue;
    TopoMeshEdge const t = q.twin();
    // A flip changes the triangles on both sides, so the four surrounding edges may now need one.
    // Only edges swapped in the first loop are queued again, which keeps the clean-up near the
    // removed vertex.
    for (TopoMeshEdge n : {q.next(), q.prev(), t.next(), t.prev()})
      if (swapped.count(n))
        queue.push_back(n);
  }
  return true;
}

void MeshOffsetImpl::removeFoldedOffsetVertices() {
  int const nv = m_source.getNumVertices();
  double const D = m_distance * m_distance;
  zo::vector<unsigned char> candidate(static_cast<std::size_t>(nv), 0);
  int removed = 0;
  for (int i = 0; i < nv; ++i) {
    if (!m_alive[i])
      continue;
    candidate[i] = 1;
    // Both sides are squared lengths: for distance 2, a nearest source vertex at 1.5 gives 4 -
    // 2.25 = 1.75 and calls for removal. A twin lies at the full distance from its own source
    // vertex, so the tolerance keeps rounding from condemning it.
    double const r2 = meshClosestVertex2(m_source, m_octree, m_offset[i].point());
    if (D - r2 > zoLinear::epsilonTol && removeOffsetVertex(m_offset[i])) {
      // A vertex that is too near but could not be removed remains a candidate, so the folded test
      // gives it a second chance.
      candidate[i] = 0;
      m_alive[i] = 0;
      ++removed;
    }
  }
  // The folded test runs only after at least one removal by distance; otherwise the shell is left
  // as built.
  if (removed == 0)
    return;
  // Each vertex is tested for folding once, so the passes end.
  do {
    removed = 0;
    for (int i = 0; i < nv; ++i) {
      if (!candidate[i])
        continue;
      zoLinear::Normal const n(m_normals[3 * i], m_normals[3 * i + 1], m_normals[3 * i + 2]);
      if (isOffsetVertexFolded(m_offset[i], n) && removeOffsetVertex(m_offset[i])) {
        m_alive[i] = 0;
        ++removed;
      }
      candidate[i] = 0;
    }
  } while (removed > 0);
}

void MeshOffsetImpl::mapOffsetVertices(ArrayMap<TopoMeshVertex, int> const& map,
                                       Array<int>& offsetMap) const {
  int const nv = m_source.getNumVertices();
  offsetMap.resize(nv);
  // A removed twin has no vertex in the result, so its stale handle is not looked up; a live one
  // the merge did not record gets the map's default, also -1.
  for (int i = 0; i < nv; ++i)
    offsetMap[i] = m_alive[i] ? map.find(m_offset[i]) : -1;
}

void MeshOffsetImpl::carrySourceData(CompactMesh& result, Array<int> const& offsetMap) const {
  int const nv = m_source.getNumVertices();
  for (int a = 1; MeshAttributes* to = result.getAttributes(a); ++a) {
    // The twin's surface faces the other way, so the source's normals would be wrong on it.
    if (to->getName() == PointMesh::NormalsName)
      continue;
    MeshAttributes const* from = m_source.getAttributes(to->getName());
    if (!from || from->getDimension() != to->getDimension())
      continue;
    int const dim = to->getDimension();
    for (int i = 0; i < nv; ++i) {
      // The index is -1 for a removed twin; the loop counts on element answering null for it, and
      // the test below then skips the vertex.
      float* out = to->element(offsetMap[i]);
      float const* in = from->element(i);
      if (!out || !in)
        continue;
      for (int c = 0; c < dim; ++c)
        out[c] = in[c];
    }
  }
}

CompactMesh* MeshOffsetImpl::computeOffset(Array<int>& vertexMap, Array<int>* offsetMap,
                                           bool normals) {
  auto result = std::make_unique<CompactMesh>();
  *result = m_source;
  int const nv = m_source.getNumVertices();
  // Every triangle and vertex is marked, so the bridge takes the whole mesh into its half-edge
  // form. It edits the copy in result; m_source stays unchanged and is still read for positions,
  // distances and attributes.
  BitVector triangles(m_source.getNumTriangles(), true), vertices(nv, true);
  MeshModifyRep bridge(*result, triangles, vertices, m_adjTris);
  m_bridge = &bridge;
  m_topo = bridge.extract();
  m_boundaryVertices.clear();
  if (m_topo) {
    for (int i = 0; i < nv; ++i)
      m_vertex[i] = bridge.getTopoMeshVertex(i);
    buildShell();
    removeFoldedOffsetVertices();
  }
  ArrayMap<TopoMeshVertex, int> map(-1);
  // The merge fills map with the result's index of each new vertex, so mapOffsetVertices must come
  // after it, and carrySourceData after that.
  bridge.merge(vertexMap, &map);
  vertexMap.resize(nv);
  Array<int> localOffsets;
  Array<int>& offsets = offsetMap ? *offsetMap : localOffsets;
  mapOffsetVertices(map, offsets);
  carrySourceData(*result, offsets);
  m_topo = nullptr;
  m_bridge = nullptr;
  if (normals)
    meshComputeNormals(*result);
  return result.release();
}

CompactMesh* MeshOffsetImpl::computeOffsetSurface() {
  Array<int> vertexMap;
  // Normals are not asked for here, since the deletion below changes the mesh and they are
  // computed once at the end.
  std::unique_ptr<CompactMesh> result(computeOffset(vertexMap, nullptr, false));
  MeshAdjTris adj;
  // The adjacency given to the constructor describes the source's triangles; the shell has others,
  // so the selection needs its own.
  meshAdjTris(*result, adj);
  BitVector& selected = result->getSelectedVertices();
  selected.resize(result->getNumVertices());
  selected.clearAll();
  // Marks the vertices that came from the source. The selection grown from them is what gets
  // deleted, leaving the offset side. Entries outside the result's range are passed over.
  for (int i = 0; i < vertexMap.size(); ++i)
    if (vertexMap[i] >= 0 && vertexMap[i] < result->getNumVertices())
      selected.set(vertexMap[i]);
  result->getSelectedTriangles().resize(result->getNumTriangles());
  result->getSelectedTriangles().clearAll();
  MeshSelect select(*result, adj);
  select.selectAllTrianglesFromVertices();
  select.selectVerticesFromTriangles();
  MeshDeleteSelected deleter(*result);
  deleter();
  meshComputeNormals(*result);
  return result.release();
}

namespace {
// The cast holds because the constructor below stores a MeshOffsetImpl in m_impl.
MeshOffsetImpl& impl(zo::ImplBase* p) { return *static_cast<MeshOffsetImpl*>(p); }
} // namespace

MeshOffset::MeshOffset(CompactMesh const& source, Octree const& octree,
                       MeshBoundaries const& boundaries, MeshAdjTris const& adjTris,
                       double distance)
    : m_impl(new MeshOffsetImpl(source, octree, boundaries, adjTris, distance)), m_owns(true) {}

MeshOffset::~MeshOffset() {
  if (m_owns)
    delete m_impl;
}

// The caller owns the returned mesh. Both branches build the full shell first; the open form then
// has its source side deleted, so it costs more than the closed one.
CompactMesh* MeshOffset::calculate(bool closedShell) {
  if (!closedShell)
    return impl(m_impl).computeOffsetSurface();
  Array<int> vertexMap;
  return impl(m_impl).computeOffset(vertexMap, nullptr, true);
}

// Gives the closed shell, with both maps holding one entry per source vertex: vertexMap leads to
// its own place in the result, offsetMap to its twin's, or -1 where that was removed.
CompactMesh* MeshOffset::calculate(Array<int>& vertexMap, Array<int>& offsetMap) {
  return impl(m_impl).computeOffset(vertexMap, &offsetMap, true);
}

} // namespace zoGeom
