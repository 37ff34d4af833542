// Boundary stitching: resample, pair with the boundary line topology, re-wind disagreeing pieces
// and start again once, insert the pairing's ends as vertices, zip each pair, merge the band.
// Departures from the plain method: each re-winding starts from empty selections (so it turns
// exactly its own piece) and the caller's selections are put back after; an edge's remaining
// piece is read right after its split, before the face is cut; a split that rounds onto the
// piece's start reuses that vertex; a point missing from the map, or a boundary edge not found,
// skips what needs it; bad tolerances and sample counts past an int fail up front.

#include "Geometry/alg/mesh/zoGeomMeshStitch.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshLineTopology.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshReverseWinding.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/mesh/zoGeomMeshStitchSeam.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

using Point = MeshLineTopology::Point;
using Edge = MeshLineTopology::Edge;

// A position on one boundary edge: t is the weight of the edge's first vertex, so t = 1 is that
// vertex itself and t falls towards the next vertex of the loop.
struct Sample {
  int boundary;
  int edge;
  float t;
};

zoLinear::Point position(MeshVertex const& v) { return zoLinear::Point{v.x, v.y, v.z}; }

// The line mesh of the boundaries that take part: one closed strip each, in boundary order.
class LineMeshBuilder {
public:
  LineMeshBuilder(CompactMesh const& mesh, MeshBoundaries const& boundaries,
                  zo::vector<int> const& list)
      : m_mesh(mesh), m_boundaries(boundaries), m_list(list) {}

  // False when fewer than two boundaries take part or a count passes an int.
  bool build(double matchTol) {
    // m_list is this object's own copy, so sorting leaves the caller's list alone. The binary
    // search needs the order; a boundary listed twice counts once, and an index outside the
    // boundaries is never matched.
    std::sort(m_list.begin(), m_list.end());
    double const spacing = matchTol / 5.0;
    zo::vector<int> lengths;
    for (int i = 0; i < m_boundaries.size(); ++i) {
      if (!std::binary_search(m_list.begin(), m_list.end(), i))
        continue;
      std::size_t const before = m_samples.size();
      if (!resample(i, spacing))
        return false;
      std::size_t const n = m_samples.size() - before;
      // A boundary of 9 samples or fewer is dropped and its samples are taken back off, so
      // m_samples stays the kept strips end to end. Strip numbers then differ from boundary
      // indices, which is why m_stripBoundary records the way back.
      if (n > 9) {
        lengths.push_back(static_cast<int>(n));
        m_stripBoundary.push_back(i);
      } else {
        m_samples.resize(before);
      }
    }
    if (lengths.size() < 2)
      return false;
    int const n = static_cast<int>(m_samples.size());
    // Vertex k of the line mesh is m_samples[k]; lookUp relies on this shared numbering to get
    // from a topology point back to a mesh edge.
    m_lineMesh = new CompactMesh(n, nullptr, nullptr, nullptr, nullptr);
    MeshVertex const* pos = m_mesh.getVertices();
    MeshVertex* out = m_lineMesh->getVertices();
    for (int k = 0; k < n; ++k) {
      int u = 0, w = 0;
      ends(m_samples[k], u, w);
      float const t = m_samples[k].t;
      out[k] = MeshVertex(t * pos[u].x + (1 - t) * pos[w].x, t * pos[u].y + (1 - t) * pos[w].y,
                          t * pos[u].z + (1 - t) * pos[w].z);
    }
    int const strips = static_cast<int>(lengths.size());
    m_lineMesh->resizeLineStripArrays(n, strips);
    std::copy(lengths.begin(), lengths.end(), m_lineMesh->getLineStripLengths());
    m_lineMesh->getLineStrips().clearRowStarts();
    int* points = m_lineMesh->getLineStripPoints();
    m_lineMesh->resizeLineArray(n);
    MeshLine* lines = m_lineMesh->getLines();
    int first = 0;
    for (int s = 0; s < strips; ++s) {
      m_stripStart.push_back(first);
      for (int k = 0; k < lengths[s]; ++k) {
        points[first + k] = first + k;
        // The modulo closes the strip: with 12 samples starting at 30, the last line runs from 41
        // back to 30.
        lines[first + k] = MeshLine(first + k, first + (k + 1) % lengths[s]);
      }
      first += lengths[s];
    }
    return true;
  }

  // Valid only after build has returned true, since the line mesh does not exist before that.
  CompactMesh const& lineMesh() const { return *m_lineMesh; }
  int stripBoundary(int strip) const { return m_stripBoundary[strip]; }

  // The sample a topology point stands on; false when the point is outside the line mesh.
  bool lookUp(Point const& p, int& u, int& w, float& t) const {
    // p.boundary is a strip number and p.index counts within that strip. With strips starting at 0
    // and 12, boundary 1 and index 3 give sample 15.
    if (p.boundary < 0 || p.boundary >= static_cast<int>(m_stripStart.size()))
      return false;
    int const start = m_stripStart[p.boundary];
    int const end = p.boundary + 1 < static_cast<int>(m_stripStart.size())
                        ? m_stripStart[p.boundary + 1]
                        : static_cast<int>(m_samples.size());
    if (p.index < 0 || p.index >= end - start)
      return false;
    Sample const& s = m_samples[start + p.index];
    ends(s, u, w);
    t = s.t;
    return true;
  }

private:
  void ends(Sample const& s, int& u, int& w) const {
    int const* loop = m_boundaries.getStart(s.boundary);
    int const len = m_boundaries.getLength(s.boundary);
    u = loop[s.edge];
    w = loop[(s.edge + 1) % len];
  }

  // Appends boundary i's samples in loop order. Each edge gives its first vertex and n - 1 inner
  // points; its end vertex comes from the next edge, so no vertex is sampled twice for one edge
  // pair. At spacing 0.3 an edge of length 1 rounds to n = 3 and gives t = 1, 2/3 and 1/3; an edge
  // shorter than 1.5 spacings gives only its first vertex.
  bool resample(int i, double spacing) {
    int const len = m_boundaries.getLength(i);
    int const* loop = m_boundaries.getStart(i);
    int const nv = m_mesh.getNumVertices();
    MeshVertex const* pos = m_mesh.getVertices();
    for (int k = 0; k < len; ++k) {
      int const u = loop[k], w = loop[(k + 1) % len];
      if (u < 0 || u >= nv || w < 0 || w >= nv)
        return false;
      m_samples.push_back({i, k, 1.0f});
      double const d = zoLinear::distance(position(pos[u]), position(pos[w]));
      double const steps = std::floor(d / spacing + 0.5);
      // An edge whose step count is infinite or not a number keeps just the sample at its first
      // vertex.
      if (!std::isfinite(steps))
        continue;
      // Tested in double before the cast, because converting a value beyond the int range is
      // undefined, and sample indices are ints later on.
      if (steps + static_cast<double>(m_samples.size()) > INT_MAX)
        return false;
      int const n = static_cast<int>(steps);
      for (int j = 1; j < n; ++j)
        m_samples.push_back({i, k, static_cast<float>(1.0 - j * (1.0 / n))});
    }
    return true;
  }

  CompactMesh const& m_mesh;
  MeshBoundaries const& m_boundaries;
  zo::vector<int> m_list;
  zo::vector<Sample> m_samples;
  zo::vector<int> m_stripBoundary;
  zo::vector<int> m_stripStart;
  zo::Reference<CompactMesh> m_lineMesh;
};

// Rewound means the mesh's winding was changed and nothing was stitched, so the adjacency and
// boundaries in use are out of date.
enum class PassResult { Failed, Rewound, Stitched };

class StitchState {
public:
  StitchState(CompactMesh& mesh, zo::Reference<MeshAdjTris> adj,
              zo::Reference<MeshBoundaries> boundaries, zo::vector<int> const& list,
              double matchTol, double seamTol)
      : m_mesh(mesh), m_adj(adj), m_boundaries(boundaries), m_list(list), m_matchTol(matchTol),
        m_seamTol(seamTol) {}

  bool run() {
    // A second pass that still finds strips to flip re-winds them too, then the loop ends and the
    // result is false.
    for (int pass = 0; pass < 2; ++pass) {
      PassResult const r = runPass();
      if (r != PassResult::Rewound)
        return r == PassResult::Stitched;
      m_adj = m_cache.getAdjTris(m_mesh);
      m_boundaries = m_cache.getBoundaries(m_mesh);
    }
    return false;
  }

private:
  PassResult runPass() {
    // The builder refers to *m_boundaries, so it must not outlive the pass: run replaces that
    // reference between passes.
    LineMeshBuilder builder(m_mesh, *m_boundaries, m_list);
    if (!builder.build(m_matchTol))
      return PassResult::Failed;
    MeshModifyRep rep(m_mesh, bandTriangles(), m_bandVertices, *m_adj);
    TopoMesh* topo = rep.extract();
    MeshLineTopology::TopologyAlg alg(builder.lineMesh());
    // The edits go to the half-edge copy until rep.merge(), so returning here leaves the mesh as
    // it was.
    if (!topo || !alg.compute(m_matchTol))
      return PassResult::Failed;
    BitVector const& flip = alg.getOrientation();
    if (flip.count() > 0) {
      fixOrientation(builder, flip);
      return PassResult::Rewound;
    }
    m_map.clear();
    m_classOf.clear();
    m_classes.clear();
    insertLinePoints(builder, alg, rep, *topo);
    stitchAll(alg, rep, *topo);
    rep.merge();
    return PassResult::Stitched;
  }

  // Two triangles deep around every boundary's vertices; fills m_bandVertices.
  BitVector bandTriangles() {
    // The band covers every boundary, listed or not. Boundary vertices select the triangles
    // touching them, those triangles' vertices select the next ring, and the last step adds that
    // ring's vertices, so that triangle and vertex selections agree.
    BitVector tris(m_mesh.getNumTriangles());
    m_bandVertices = BitVector(m_mesh.getNumVertices());
    for (int b = 0; b < m_boundaries->size(); ++b) {
      int const* loop = m_boundaries->getStart(b);
      for (int k = 0; k < m_boundaries->getLength(b); ++k)
        if (loop[k] >= 0 && loop[k] < m_mesh.getNumVertices())
          m_bandVertices.set(loop[k]);
    }
    MeshSelect select(m_mesh, *m_adj, tris, m_bandVertices);
    select.selectAllTrianglesFromVertices();
    select.selectVerticesFromTriangles();
    select.selectAllTrianglesFromVertices();
    select.selectVerticesFromTriangles();
    return tris;
  }

  // Each call starts from empty selections so that it turns exactly its own piece.
  void fixOrientation(LineMeshBuilder const& builder, BitVector const& flip) {
    BitVector const callerTris = m_mesh.getSelectedTriangles();
    BitVector const callerVerts = m_mesh.getSelectedVertices();
    // Bits of flip are strip numbers, so stripBoundary translates them before the loop is read.
    // One triangle at the loop's first vertex is enough to name the piece to turn; a vertex
    // without triangles has no row[0] to offer and is skipped.
    for (int i = flip.nextSet(0); i >= 0; i = flip.nextSet(i + 1)) {
      int const b = builder.stripBoundary(i);
      int const v = m_boundaries->getStart(b)[0];
      int const* row = nullptr;
      if (m_adj->getRow(v, row) == 0)
        continue;
      m_mesh.clearSelection();
      meshReverseWinding(m_mesh, *m_adj, row[0]);
    }
    m_mesh.getSelectedTriangles() = callerTris;
    m_mesh.getSelectedVertices() = callerVerts;
  }

  using EdgeLists = zo::map<std::uint32_t, zo::vector<std::pair<float, Point*>>>;

  // Works in two steps: first every point is gathered under the mesh edge it lies on, then each
  // edge is cut at its points. Cutting while gathering would fail, as findEdge no longer finds an
  // edge between u and w once it has been split.
  void insertLinePoints(LineMeshBuilder const& builder, MeshLineTopology::TopologyAlg& alg,
                        MeshModifyRep const& rep, TopoMesh& topo) {
    zo::set<Point*> handled;
    EdgeLists lists;
    zo::map<std::uint32_t, TopoMeshEdge> edgeOf;
    for (MeshLineTopology::EdgeIterator it(alg); it.isValid(); it.next()) {
      Edge& e = *it.edge;
      Point* pts[2] = {e.getFirstPoint().get(), e.getSecondPoint().get()};
      int const count = e.isLinear() ? 2 : 1;
      for (int k = 0; k < count; ++k) {
        Point* p = pts[k];
        int u = 0, w = 0;
        float t = 0;
        // A point shared by several topology edges is handled at its first appearance only, even
        // if its lookup fails there.
        if (!p || !handled.insert(p).second || !builder.lookUp(*p, u, w, t))
          continue;
        TopoMeshVertex const vu = rep.getTopoMeshVertex(u), vw = rep.getTopoMeshVertex(w);
        if (!e.isLinear()) {
          // Points of non-linear edges cut nothing; they take the nearer end of their mesh edge. t
          // = 0.7 gives u, and exactly 0.5 gives w.
          TopoMeshVertex const v = t > 0.5f ? vu : vw;
          if (v)
            m_map[p] = v;
          continue;
        }
        TopoMeshEdge const me = vu && vw ? topo.findEdge(vu, vw) : TopoMeshEdge();
        if (!me)
          continue;
        lists[me.id()].emplace_back(t, p);
        edgeOf[me.id()] = me;
      }
    }
    for (auto& entry : lists) {
      auto& list = entry.second;
      // Descending t runs from the edge's origin u towards w, so each cut falls on the piece still
      // left over.
      std::stable_sort(list.begin(), list.end(),
                       [](auto const& a, auto const& b) { return a.first > b.first; });
      float prev = 1.0f;
      TopoMeshEdge c = edgeOf[entry.first];
      for (auto const& item : list) {
        float const t = item.first;
        // t refers to the whole edge, but c now covers only the part from prev down to 0, hence
        // the rescaling. For t = 0.75 and then 0.5, s is 0.75 and then 0.667, and 0.667 of the
        // remaining 0.75 is 0.5 again. Equal values give s = 1, which is the vertex made just
        // before. Samples never have t = 0, so prev is never zero.
        float const s = t / prev;
        if (s >= 1.0f) {
          m_map[item.second] = c.origin();
        } else {
          TopoMeshVertex const origin = c.origin();
          zoLinear::Point const at =
              zoLinear::combine(s, origin.point(), 1.0 - s, c.next().origin().point());
          TopoMeshVertex const m = topo.subdivideEdge(c, at);
          // After the cut below, c.next() would be the new edge to the opposite corner instead of
          // the rest of the boundary edge. Joining m to that corner keeps both halves of a
          // triangle triangles, so the next cut again finds a single opposite corner.
          TopoMeshEdge const rest = c.next();
          topo.subdivideFace(c.face(), m, c.prev().origin());
          c = rest;
          m_map[item.second] = m;
        }
        prev = t;
      }
    }
  }

  bool mapped(Point* p, TopoMeshVertex& v) const {
    auto const it = m_map.find(p);
    if (it == m_map.end())
      return false;
    v = it->second;
    return true;
  }

  // A pair is met once from each of its edges, so both are marked done after the first visit. A
  // pair that was skipped inside stitchLinear or stitchCircular is not tried again from the other
  // side.
  void stitchAll(MeshLineTopology::TopologyAlg& alg, MeshModifyRep& rep, TopoMesh& topo) {
    zo::set<Edge*> done;
    for (MeshLineTopology::EdgeIterator it(alg); it.isValid(); it.next()) {
      Edge* e = it.edge.get();
      if (done.count(e))
        continue;
      zo::Reference<Edge> twin = e->getTwin();
      if (!twin)
        continue;
      if (e->isCircular()) {
        stitchCircular(*e, *twin, rep, topo);
      } else if (e->isLinear()) {
        stitchLinear(*e, *twin, rep, topo);
      } else {
        continue;
      }
      done.insert(e);
      done.insert(twin.get());
    }
  }

  // Must run before the stitch, because the seam emits a removed vertex while it is working and
  // rep has to hear of it.
  void connect(MeshStitchSeam& seam, MeshModifyRep& rep) {
    seam.vertexRemovedSignal.addCallback(
        new zoRTB::FunctionArgMember<TopoMeshVertex, MeshModifyRep>(&rep,
                                                                    &MeshModifyRep::removeVertex),
        rep.signalClient);
  }

  void stitchLinear(Edge& e, Edge& twin, MeshModifyRep& rep, TopoMesh& topo) {
    if (e.isTwinReversed())
      return;
    Point* e1 = e.getFirstPoint().get();
    Point* e2 = e.getSecondPoint().get();
    Point* t1 = twin.getFirstPoint().get();
    Point* t2 = twin.getSecondPoint().get();
    TopoMeshVertex ve1, ve2, vt1, vt2;
    // The vertices are read from m_map here, not earlier, because a previous seam may have merged
    // them into others.
    if (!mapped(e1, ve1) || !mapped(e2, ve2) || !mapped(t1, vt1) || !mapped(t2, vt2))
      return;
    MeshStitchSeam seam(topo);
    connect(seam, rep);
    // The seam walks its first chain forwards and its second backwards, so e's first point faces
    // the twin's second point and the other way round.
    seam.stitch(ve1, ve2, vt2, vt1, m_seamTol, true);
    // The merge removes the vertices of the chain that was not preserved, so those points must now
    // name their partners' vertices, or later seams ending there would start from deleted ones.
    if (seam.preservedA()) {
      unify(t2, e1);
      unify(t1, e2);
    } else {
      unify(e1, t2);
      unify(e2, t1);
    }
  }

  void stitchCircular(Edge& e, Edge& twin, MeshModifyRep& rep, TopoMesh& topo) {
    TopoMeshVertex ve1, vt2;
    if (!mapped(e.getFirstPoint().get(), ve1) || !mapped(twin.getSecondPoint().get(), vt2))
      return;
    MeshStitchSeam seam(topo);
    connect(seam, rep);
    seam.stitchCircular(ve1, vt2, m_seamTol, true);
  }

  // Gives a point seen for the first time a class of its own. Classes are named by index, and
  // merged ones are emptied but never erased, so indices stay valid.
  int classOf(Point* p) {
    auto const it = m_classOf.find(p);
    if (it != m_classOf.end())
      return it->second;
    m_classes.push_back({p});
    int const c = static_cast<int>(m_classes.size()) - 1;
    m_classOf[p] = c;
    return c;
  }

  // Every point of p's class names q's vertex from now on.
  void unify(Point* p, Point* q) {
    TopoMeshVertex vp, vq;
    if (!mapped(p, vp) || !mapped(q, vq) || vp == vq)
      return;
    // Indices are held and not references, since either call may grow m_classes and move its
    // contents. If p joined q and q later joins r, the loop below carries both p and q over to r's
    // vertex.
    int const cp = classOf(p), cq = classOf(q);
    // Without this the loop below would append to the very list it is iterating.
    if (cp == cq)
      return;
    for (Point* slot : m_classes[cp]) {
      m_map[slot] = vq;
      m_classOf[slot] = cq;
      m_classes[cq].push_back(slot);
    }
    m_classes[cp].clear();
  }

  CompactMesh& m_mesh;
  // Used only after a re-winding; the first pass works on the adjacency and boundaries the caller
  // handed in.
  SimpleMeshCache m_cache;
  zo::Reference<MeshAdjTris> m_adj;
  zo::Reference<MeshBoundaries> m_boundaries;
  // A reference to the caller's list, which must outlive this object; both passes read it.
  zo::vector<int> const& m_list;
  double m_matchTol;
  double m_seamTol;
  BitVector m_bandVertices;
  // The mesh vertex now standing at each inserted topology point. Keys are bare pointers into the
  // pass's topology and own nothing.
  zo::map<Point*, TopoMeshVertex> m_map;
  zo::map<Point*, int> m_classOf;
  zo::vector<zo::vector<Point*>> m_classes;
};

} // namespace

bool meshStitch(CompactMesh& mesh, zo::Reference<MeshAdjTris> adjTris,
                zo::Reference<MeshBoundaries> boundaries, zo::vector<int> const& boundaryList,
                double matchTol, double seamTol) {
  // Written as !(matchTol > 0) so that a NaN is refused as well.
  if (!adjTris || !boundaries || !(matchTol > 0) || !std::isfinite(matchTol))
    return false;
  StitchState state(mesh, adjTris, boundaries, boundaryList, matchTol, seamTol);
  return state.run();
}

bool meshStitch(CompactMesh& mesh, zo::Reference<MeshAdjTris> adjTris,
                zo::Reference<MeshBoundaries> boundaries, double matchTol, double seamTol) {
  zo::vector<int> all;
  // With null boundaries the list stays empty and the call below returns false.
  for (int i = 0; boundaries && i < boundaries->size(); ++i)
    all.push_back(i);
  return meshStitch(mesh, adjTris, boundaries, all, matchTol, seamTol);
}

} // namespace zoGeom
