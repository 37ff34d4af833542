// Cutting a half-edge mesh, or the selected region of a compact mesh, along curves drawn on it,
// and cleaning up the thin triangles the cut leaves along its new boundary.
//
// Pipeline: two checks before any edit; curve points on edges become vertices (per edge, sorted
// by distance from the edge's origin and inserted from the far end on one half-edge handle);
// runs of face points between vertices split their face along a chain of new vertices; the
// curve edges are opened from the boundary inwards; polygons are triangulated; then vertices at
// slivers near the new boundary are flipped down to their smallest valence and deleted.
// Cost: O(P log P) in the curve points plus walks over all vertices and faces; the clean-up's
// flip sweeps visit only the edges at the region (an edge without an end there is refused by
// the region criterion and keeps its ends, so the flips are those of a sweep over every edge).
//
// Departures: inner points of a run are bound to the chain vertices the face split returns,
// whichever side the run lies on; runs without two vertex ends, a split face or a distinct pair
// of ends insert nothing; a vertex is deleted only when the deletion cannot be refused.

#include "Geometry/alg/mesh/zoGeomMeshCut.h"

#include <algorithm>
#include <cmath>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshCutPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

namespace {

using PointRef = MeshCurveTopology::PointRef;
using Curve = MeshCurveTopology::Curve;
using CurvePos = MeshCurveTopology::CurvePos;
using VertexSet = zo::set<TopoMeshVertex, zo::less<TopoMeshVertex>>;
using EdgeSet = zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>>;
using zoLinear::Normal;
using zoLinear::Point;

// A triangle edge shorter than this fraction of the others, or a corner closer than this
// fraction of the longest edge to it, makes a sliver.
constexpr double kSliverFactor = 0.15;
// Boundary vertices this many times the cut's tol off the line through their boundary
// neighbours keep the boundary's shape and are not removed.
constexpr double kBoundaryLineFactor = 1.1;
constexpr int kInteriorTargetValence = 3;
constexpr int kBoundaryTargetValence = 1;
constexpr int kMaxPasses = 5;

bool isVertexPoint(PointRef const& p) { return p->kind() == TopoMeshPoint::VertexPoint; }
bool isFacePoint(PointRef const& p) { return p->kind() == TopoMeshPoint::FacePoint; }

// The order of the points of one edge: nearer to the fixed point (the edge's origin) first.
struct DistanceFromPointLess {
  Point from;
  bool operator()(PointRef const& a, PointRef const& b) const {
    return zoLinear::distance2(from, a->position()) < zoLinear::distance2(from, b->position());
  }
};

// The clean-up after a cut: flips near the new boundary and deletes region vertices at slivers.
class ConditionMesh {
public:
  ConditionMesh(TopoMesh& m, VertexSet* r) : mesh(m), region(r) {
    // vetoSwap runs for every edge of every sweep: a flag per vertex id answers it in O(1).
    inRegion.assign(topo_detail::Records::vertices(m).size(), 0);
    for (TopoMeshVertex v : *region)
      if (v.mesh() == &m && v.id() < inRegion.size())
        inRegion[v.id()] = 1;
  }

  void connectVetoes() {
    for (MeshEdgeSwapper& s : swappers)
      s.getVetoSignal().addCallback(
          new zoRTB::Function2ArgsMember<TopoMeshEdge, bool&, ConditionMesh>(
              this, &ConditionMesh::vetoSwap),
          client);
    swappers[0].getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::preserveFeatures));
    swappers[0].getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::minimizeOppositeAngleSum));
    swappers[1].getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::preserveFeatures));
    swappers[1].getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::preventFoldover));
  }

  // A flip needs an end of the edge and an end of the new diagonal in the region.
  void vetoSwap(TopoMeshEdge e, bool& veto) {
    TopoMeshEdge const t = e.twin();
    if (!t) {
      veto = true;
      return;
    }
    auto in = [this](TopoMeshVertex v) {
      return v.id() < inRegion.size() && inRegion[v.id()] != 0;
    };
    if (!((in(e.origin()) || in(e.destination())) &&
          (in(e.prev().origin()) || in(t.prev().origin()))))
      veto = true;
  }

  static bool hasSliverTriangle(TopoMeshVertex v) {
    TopoMeshEdgeVertexIterator ring(v, false);
    for (TopoMeshEdge e = ring.next(); e; e = ring.next()) {
      TopoMeshVertex const a = e.origin(), b = e.destination(), c = e.prev().origin();
      if (!a.onBoundary() && !b.onBoundary())
        continue;
      Point const &pa = a.point(), &pb = b.point(), &pc = c.point();
      double const ab = (pb - pa).length(), bc = (pc - pb).length(), ca = (pa - pc).length();
      if (ab < kSliverFactor * bc && ab < kSliverFactor * ca)
        return true;
      if (ca < kSliverFactor * ab && ca < kSliverFactor * bc)
        return true;
      if (ab > bc && ab > ca) {
        if (zoLinear::distance(pc, zoLinear::Line(pa, pb)) < kSliverFactor * ab)
          return true;
        continue;
      }
      if (ca > ab && ca > bc && zoLinear::distance(pb, zoLinear::Line(pa, pc)) < kSliverFactor * ca)
        return true;
    }
    return false;
  }

  // The far ends of v's two boundary edges; false when v has none.
  static bool boundaryNeighbours(TopoMeshVertex v, TopoMeshVertex& p, TopoMeshVertex& q) {
    TopoMeshEdge prev, next;
    TopoMeshBoundaryIterator::getPrevNextEdges(v, prev, next);
    if (!prev || !next)
      return false;
    p = prev.origin();
    q = next.destination();
    return true;
  }

  static bool isRemovableBoundaryVertex(TopoMeshVertex v, double tol) {
    if (!v.onBoundary())
      return true;
    TopoMeshVertex p, q;
    if (!boundaryNeighbours(v, p, q))
      return false;
    return zoLinear::distance(v.point(), zoLinear::Line(p.point(), q.point())) <
           kBoundaryLineFactor * tol;
  }

  static bool shouldRemoveVertex(TopoMeshVertex v, double tol) {
    return hasSliverTriangle(v) && isRemovableBoundaryVertex(v, tol);
  }

  bool removeVertexBySwaps(TopoMeshVertex v) {
    int const target = v.onBoundary() ? kBoundaryTargetValence : kInteriorTargetValence;
    int n = v.valence();
    zo::vector<TopoMeshEdge> undo;
    while (n > target) {
      int k = n;
      TopoMeshEdgeVertexIterator ring(v, false);
      TopoMeshEdge e = ring.next();
      while (k > target && e) {
        TopoMeshEdge const here = e;
        e = ring.next();
        if (!here.twin())
          continue;
        MeshEdgeSwapper& judge = k == 2 ? swappers[2] : swappers[1];
        if (judge.shouldSwap(here) && mesh.swapEdge(here)) {
          undo.push_back(here);
          --k;
          ring.reset();
          e = ring.next();
        }
      }
      if (k == n)
        break;
      n = k;
    }
    if (n == target && deletable(v)) {
      vertexRemoved.emit(v);
      mesh.deleteVertex(v);
      return true;
    }
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
      mesh.swapEdge(*it);
    return false;
  }

  // Returns the number of passes run.
  int conditionRegion(double tol, bool wholeMeshSweep = false) {
    connectVetoes();
    VertexSet touched;
    int pass = 0;
    int run = 0;
    for (;;) {
      ++run;
      touched.clear();
      if (wholeMeshSweep)
        meshSwapEdgesRepeatedly(mesh, swappers[0]);
      else
        meshSwapEdgesRepeatedly(mesh, regionEdges(), swappers[0]);
      bool changed = false;
      for (auto it = region->begin(); it != region->end();) {
        auto const next = std::next(it);
        TopoMeshVertex const v = *it;
        if (v.isDeleted() || !hasSliverTriangle(v) || !isRemovableBoundaryVertex(v, tol)) {
          it = next;
          continue;
        }
        bool const boundary = v.onBoundary();
        TopoMeshVertex p, q;
        if (boundary && (touched.count(v) || !boundaryNeighbours(v, p, q))) {
          it = next;
          continue;
        }
        if (removeVertexBySwaps(v)) {
          region->erase(it);
          inRegion[v.id()] = 0;
          if (boundary) {
            touched.insert(p);
            touched.insert(q);
          }
          changed = true;
        }
        it = next;
      }
      if (!changed)
        break;
      if (++pass >= kMaxPasses)
        break;
    }
    return run;
  }

  zoRTB::SignalClient client;
  zoRTB::SignalArg<TopoMeshVertex> vertexRemoved;
  TopoMesh& mesh;
  VertexSet* region;
  MeshEdgeSwapper swappers[3];
  zo::vector<unsigned char> inRegion; // the region, by vertex id

private:
  // The lower half of every interior edge at a region vertex: the only edges vetoSwap lets
  // through, in the order the whole-mesh sweep takes them.
  EdgeSet regionEdges() const {
    EdgeSet edges;
    for (TopoMeshVertex v : *region) {
      if (v.isDeleted())
        continue;
      TopoMeshEdgeVertexIterator ring(v, false);
      for (TopoMeshEdge e = ring.next(); e; e = ring.next())
        if (TopoMeshEdge const t = e.twin())
          edges.insert(t < e ? t : e);
    }
    return edges;
  }

  // deleteVertex refuses an interior star that would merge into fewer than three corners.
  static bool deletable(TopoMeshVertex v) {
    if (v.onBoundary())
      return true;
    TopoMeshVertex ends[3];
    int k = 0;
    TopoMeshEdgeVertexIterator ring(v, false);
    for (TopoMeshEdge e = ring.next(); e && k < 3; e = ring.next())
      ends[k++] = e.destination();
    return k == 3 && ends[0] != ends[1] && ends[1] != ends[2] && ends[0] != ends[2];
  }
};

// The steps of the half-edge cut, in the order cutTopoMesh runs them.
class MeshCut {
public:
  MeshCut(TopoMesh& m, zoRTB::SignalArg<TopoMeshVertex>* removed)
      : mesh(m), vertexRemoved(removed) {}

  TopoMeshCutResult cutTopoMesh(MeshCurveTopology& topology) {
    TopoMeshCutResult result;
    if (!checkDanglingEnds(topology, result) || !checkFaceLoops(topology, result))
      return result;
    VertexSet const b0 = collectBoundaryVertices();
    storeFaceNormals(topology);
    splitEdges(topology);
    insertCurves(topology);
    EdgeSet cutEdges = collectCutEdges(topology);
    openCut(cutEdges);
    triangulatePolygons();
    conditionCut(b0, topology.tol);
    TopoMeshModification mod(mesh, TopoMeshModification::Topology);
    mesh.modified(mod);
    return result;
  }

  bool checkDanglingEnds(MeshCurveTopology& topology, TopoMeshCutResult& result) {
    for (auto const& ip : topology.ipoints)
      if (ip.second.getDegree() <= 1 && isFacePoint(ip.first)) {
        result.setError(TopoMeshCutResult::CurveEndInFace, ip.first->coord());
        return false;
      }
    return true;
  }

  bool checkFaceLoops(MeshCurveTopology& topology, TopoMeshCutResult& result) {
    for (Curve& c : topology.curves) {
      if (c.empty())
        continue;
      CurvePos s = c.begin();
      for (CurvePos t = std::next(s); t != c.end(); ++t) {
        if (!topology.getIPoint(*t))
          continue;
        if (isFacePoint(*s) && isFacePoint(*t)) {
          TopoMeshFace const f = (*t)->face();
          bool inside = true;
          for (CurvePos p = s;; ++p) {
            if (!isFacePoint(*p) || (*p)->face() != f) {
              inside = false;
              break;
            }
            if (p == t)
              break;
          }
          if (inside) {
            result.setError(TopoMeshCutResult::CurveInsideFace, f);
            return false;
          }
        }
        s = t;
      }
    }
    return true;
  }

  VertexSet collectBoundaryVertices() const {
    VertexSet out;
    for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
      if (v.onBoundary())
        out.insert(out.end(), v);
    return out;
  }

  static Normal faceNormal(TopoMeshFace f) {
    TopoMeshEdge const h = f.firstEdge();
    Point const &a = h.origin().point(), &b = h.next().origin().point(),
                &c = h.next().next().origin().point();
    return Normal(zoLinear::cross(c - b, a - b));
  }

  void storeFaceNormals(MeshCurveTopology& topology) {
    for (Curve& c : topology.curves)
      for (PointRef const& p : c)
        if (isFacePoint(p) && p->face())
          normals[p->face()] = faceNormal(p->face());
  }

  // Files the point under the lower-handle half of its edge, exchanging its two weights.
  static TopoMeshEdge canonicalEdgePoint(PointRef const& p) {
    TopoMeshEdge const e = p->edge();
    TopoMeshEdge const t = e.twin();
    double wOrigin = 0.0, wDest = 0.0;
    p->getEdgeWeights(wOrigin, wDest);
    *p = TopoMeshPoint(t, t.face(), wDest, wOrigin);
    return t;
  }

  void splitEdges(MeshCurveTopology& topology) {
    zo::map<TopoMeshEdge, zo::vector<PointRef>, zo::less<TopoMeshEdge>> onEdge;
    for (Curve& c : topology.curves)
      for (PointRef const& p : c) {
        if (p->kind() != TopoMeshPoint::EdgePoint)
          continue;
        TopoMeshEdge e = p->edge();
        if (e.twin() && e.twin() < e)
          e = canonicalEdgePoint(p);
        onEdge[e].push_back(p);
      }
    for (auto& entry : onEdge) {
      TopoMeshEdge const e = entry.first;
      zo::vector<PointRef>& points = entry.second;
      std::sort(points.begin(), points.end());
      points.erase(std::unique(points.begin(), points.end()), points.end());
      std::sort(points.begin(), points.end(), DistanceFromPointLess{e.origin().point()});
      // From the far end: e keeps the piece at its origin, where the nearer points lie.
      for (auto it = points.rbegin(); it != points.rend(); ++it) {
        TopoMeshVertex const v = mesh.subdivideEdge(e, (*it)->position());
        if (v)
          **it = TopoMeshPoint(v, e.face());
      }
    }
  }

  void insertCurves(MeshCurveTopology& topology) {
    for (Curve& c : topology.curves) {
      if (c.empty())
        continue;
      if (isFacePoint(c.front()))
        insertFacePoint(topology, c.front());
      if (isFacePoint(c.back()))
        insertFacePoint(topology, c.back());
    }
    zo::vector<PointRef> run;
    for (Curve& c : topology.curves)
      for (CurvePos pos = c.begin(); pos != c.end();) {
        pos = nextRun(c, pos, run);
        if (run.empty())
          break;
        if (run.size() >= 2)
          insertRun(run);
      }
  }

  // The run from pos up to the first vertex point after it (or the curve's end); returns the
  // run's last position. Empty at the curve's last position.
  static CurvePos nextRun(Curve& c, CurvePos pos, zo::vector<PointRef>& run) {
    run.clear();
    if (std::next(pos) == c.end())
      return c.end();
    run.push_back(*pos);
    CurvePos p = std::next(pos);
    for (;; ++p) {
      run.push_back(*p);
      if (isVertexPoint(*p) || std::next(p) == c.end())
        return p;
    }
  }

  // The face points after pos and the first point that is not one; empty when the curve ends
  // first.
  static void collectFacePath(Curve& c, CurvePos pos, zo::vector<PointRef>& path) {
    path.clear();
    for (CurvePos p = std::next(pos); p != c.end(); ++p) {
      path.push_back(*p);
      if (!isFacePoint(*p))
        return;
    }
    path.clear();
  }

  static void collectFacePathBackward(Curve& c, CurvePos pos, zo::vector<PointRef>& path) {
    path.clear();
    while (pos != c.begin()) {
      --pos;
      path.push_back(*pos);
      if (!isFacePoint(*pos))
        return;
    }
    path.clear();
  }

  void insertFacePoint(MeshCurveTopology& topology, PointRef const& p) {
    MeshCurveTopology::IPoint const* ip = topology.getIPoint(p);
    if (!ip)
      return;
    zo::vector<PointRef> left, right, path;
    for (auto const& entry : ip->entries) {
      for (int dir = 0; dir < 2 && right.empty(); ++dir) {
        if (dir == 0)
          collectFacePath(*entry.first, entry.second, path);
        else
          collectFacePathBackward(*entry.first, entry.second, path);
        if (path.empty())
          continue;
        (left.empty() ? left : right) = path;
      }
      if (!right.empty())
        break;
    }
    if (left.empty() || right.empty())
      return; // no vertex on one side: nothing to join p to
    zo::vector<PointRef> run(left.rbegin(), left.rend());
    run.push_back(p);
    run.insert(run.end(), right.begin(), right.end());
    insertRun(run);
  }

  void insertRun(zo::vector<PointRef> const& run) {
    if (run.size() < 2 || !isVertexPoint(run.front()) || !isVertexPoint(run.back()))
      return;
    for (std::size_t i = 1; i + 1 < run.size(); ++i)
      if (!isFacePoint(run[i]))
        return;
    TopoMeshVertex const va = run.front()->vertex(), vb = run.back()->vertex();
    zo::vector<PointRef> const inner(run.begin() + 1, run.end() - 1);
    bool reversed = false;
    TopoMeshFace const f = findSplitFace(va, vb, inner, reversed);
    if (!f)
      return;
    if (inner.empty()) {
      mesh.subdivideFace(f, va, vb);
      return;
    }
    zo::vector<Point> positions;
    positions.reserve(inner.size());
    for (PointRef const& p : inner)
      positions.push_back(p->position());
    zo::vector<TopoMeshVertex> chain;
    if (!mesh.subdivideFace(f, va, vb, positions, &chain) || chain.size() != inner.size())
      return;
    for (std::size_t i = 0; i < inner.size(); ++i)
      *inner[i] = TopoMeshPoint(chain[i], f);
  }

  TopoMeshFace findSplitFace(TopoMeshVertex va, TopoMeshVertex vb,
                             zo::vector<PointRef> const& inner, bool& reversed) {
    reversed = false;
    if (va == vb)
      return TopoMeshFace();
    TopoMeshEdge const eab = mesh.findEdge(va, vb), eba = mesh.findEdge(vb, va);
    if ((eab || eba) && inner.empty())
      return TopoMeshFace();
    if (eab && !eba)
      return eab.face();
    if (eab && eba) {
      zoLinear::Vector const d = inner.front()->position() - va.point();
      zoLinear::Vector const w = vb.point() - va.point();
      auto it = normals.find(inner.front()->face());
      Normal const n = it != normals.end() ? it->second : faceNormal(eab.face());
      if (zoLinear::dot(d, zoLinear::cross(n, w)) > 0.0)
        return eab.face();
      reversed = true;
      return eba.face();
    }
    if (eba) {
      reversed = true;
      return eba.face();
    }
    return TopoMeshVertex::adjacent(va, vb);
  }

  EdgeSet collectCutEdges(MeshCurveTopology& topology) const {
    EdgeSet cut;
    for (Curve& c : topology.curves)
      for (CurvePos p = c.begin(); p != c.end() && std::next(p) != c.end(); ++p) {
        PointRef const &a = *p, &b = *std::next(p);
        if (!isVertexPoint(a) || !isVertexPoint(b))
          continue;
        TopoMeshEdge e = mesh.findEdge(a->vertex(), b->vertex());
        if (!e)
          e = mesh.findEdge(b->vertex(), a->vertex());
        if (e)
          cut.insert(e);
      }
    return cut;
  }

  void openCut(EdgeSet& cut) {
    for (;;) {
      std::size_t const before = cut.size();
      for (auto it = cut.begin(); it != cut.end();) {
        auto const next = std::next(it);
        TopoMeshEdge const e = *it;
        if (e.twin())
          splitAlongEdge(cut, e);
        if (!e.twin())
          cut.erase(it);
        it = next;
      }
      if (cut.size() == before)
        break;
    }
  }

  void splitAlongEdge(EdgeSet const& cut, TopoMeshEdge e) {
    TopoMeshVertex const a = e.origin(), b = e.destination();
    bool const ba = a.onBoundary(), bb = b.onBoundary();
    if (ba && bb) {
      mesh.splitEdge(e);
    } else if (ba) {
      mesh.splitVertex(a, e);
    } else if (bb) {
      mesh.splitVertex(b, e.twin());
    } else if (TopoMeshEdge const p = findPartnerEdge(cut, e)) {
      if (p.origin() == b)
        mesh.splitVertex(e, p);
      else
        mesh.splitVertex(p, e);
    }
  }

  static TopoMeshEdge findPartnerEdge(EdgeSet const& cut, TopoMeshEdge e) {
    TopoMeshEdgeVertexIterator ring(e.origin(), false);
    for (TopoMeshEdge g = ring.next(); g; g = ring.next())
      if (g != e && g.twin() && !g.destination().onBoundary() && cut.count(g))
        return g.twin();
    ring.reset(e.destination(), false);
    for (TopoMeshEdge g = ring.next(); g; g = ring.next())
      if (g.twin() && g.twin() != e && !g.destination().onBoundary() && cut.count(g))
        return g;
    return TopoMeshEdge();
  }

  void triangulatePolygons() {
    for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
      if (f.numVertices() > 3)
        triangulateFace(f);
  }

  void triangulateFace(TopoMeshFace f) {
    zo::vector<TopoMeshVertex> corners;
    zo::vector<Point> positions;
    TopoMeshEdge h = f.firstEdge();
    for (int i = 0, n = f.numVertices(); i < n; ++i, h = h.next()) {
      corners.push_back(h.origin());
      positions.push_back(h.origin().point());
    }
    zo::vector<int> triangles;
    triangulatePolygon(positions, triangles, nullptr, nullptr);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
      int const i = triangles[t], j = triangles[t + 1], k = triangles[t + 2];
      int const n = static_cast<int>(corners.size());
      if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n)
        continue;
      connectVertices(corners[i], corners[j]);
      connectVertices(corners[j], corners[k]);
      connectVertices(corners[k], corners[i]);
    }
  }

  void connectVertices(TopoMeshVertex a, TopoMeshVertex b) {
    if (a == b || mesh.findEdge(a, b))
      return;
    TopoMeshEdgeVertexIterator ring(a, false);
    for (TopoMeshEdge g = ring.next(); g; g = ring.next())
      if (TopoMeshFace::adjacent(g.face(), b)) {
        mesh.subdivideFace(g.face(), a, b);
        return;
      }
  }

  void conditionCut(VertexSet const& b0, double tol) {
    VertexSet const b1 = collectBoundaryVertices();
    VertexSet region;
    std::set_difference(b1.begin(), b1.end(), b0.begin(), b0.end(),
                        std::inserter(region, region.end()), zo::less<TopoMeshVertex>());
    zo::vector<TopoMeshVertex> neighbours;
    for (TopoMeshVertex v : region) {
      TopoMeshEdgeVertexIterator ring(v, false);
      for (TopoMeshEdge e = ring.next(); e; e = ring.next())
        if (!e.destination().onBoundary())
          neighbours.push_back(e.destination());
    }
    region.insert(neighbours.begin(), neighbours.end());
    ConditionMesh condition(mesh, &region);
    condition.vertexRemoved.addCallback(
        new zoRTB::FunctionArgMember<TopoMeshVertex, MeshCut>(this, &MeshCut::forwardVertexRemoved),
        client);
    condition.conditionRegion(tol);
  }

  void forwardVertexRemoved(TopoMeshVertex v) {
    if (vertexRemoved)
      vertexRemoved->emit(v);
  }

  zoRTB::SignalClient client;
  TopoMesh& mesh;
  zoRTB::SignalArg<TopoMeshVertex>* vertexRemoved;
  zo::map<TopoMeshFace, Normal, zo::less<TopoMeshFace>> normals;
};

// Passes removals on to a caller's signal, when there is one.
struct RemovalForwarder {
  zoRTB::SignalArg<TopoMeshVertex>* target;
  void forward(TopoMeshVertex v) {
    if (target)
      target->emit(v);
  }
};

bool finiteWeights(MeshCoord const& c) {
  return std::isfinite(c.weights[0]) && std::isfinite(c.weights[1]) && std::isfinite(c.weights[2]);
}

// The compact form: the half-edge cut on a MeshModifyRep of the selected region.
class CompactMeshCut {
public:
  CompactMeshCut(CompactMesh& mesh, MeshAdjTris const& adjacency, double t)
      : rep(mesh, adjacency), tol(t) {}

  CompactMeshCutResult cutCompactMesh(std::deque<std::deque<MeshCoord>> const& input) {
    CompactMeshCutResult result;
    TopoMesh* region = rep.extract();
    MeshCurveTopology::Network network;
    std::deque<TopoMeshCoord> coords;
    for (std::deque<MeshCoord> const& curve : input) {
      coords.clear();
      for (MeshCoord const& c : curve)
        // Off the region (no face) or not a point at all: convert breaks the curve there.
        coords.push_back(finiteWeights(c) ? rep.copy(c) : TopoMeshCoord());
      MeshCurveTopology::convert(network, coords, tol);
    }
    MeshCurveTopology::extend(network, tol);
    MeshCurveTopology topology(*region, network, tol);
    topology.trimInteriorEndPoints();
    if (topology.ipoints.empty()) {
      result.setError(CompactMeshCutResult::NoIPoints);
      return result;
    }
    zoRTB::SignalArg<TopoMeshVertex> removed;
    removed.addCallback(new zoRTB::FunctionArgMember<TopoMeshVertex, CompactMeshCut>(
                            this, &CompactMeshCut::modifyRepVertexRemoved),
                        client);
    TopoMeshCutResult const r = meshCut(*region, topology, &removed);
    if (!r) {
      TopoMeshCoord const& at = r.getProblemPoint();
      result.setError(static_cast<CompactMeshCutResult::Status>(r.getStatus()),
                      at.face ? at.evaluate() : Point());
      return result;
    }
    rep.merge();
    return result;
  }

  void modifyRepVertexRemoved(TopoMeshVertex v) { rep.removeVertex(v); }

  zoRTB::SignalClient client;
  MeshModifyRep rep;
  double tol;
};

} // namespace

TopoMeshCutResult meshCut(TopoMesh& mesh, MeshCurveTopology& topology,
                          zoRTB::SignalArg<TopoMeshVertex>* vertexRemoved) {
  debugChannel().print("meshCut:  curves(%d) IPoints(%d) faces(%d)\n",
                       static_cast<int>(topology.curves.size()),
                       static_cast<int>(topology.ipoints.size()), mesh.numFaces());
  zoOS::StopWatch watch;
  TopoMeshCutResult result;
  result.setError(TopoMeshCutResult::BadCurves);
  // A topology over another mesh names elements the cut cannot edit.
  if (&topology.mesh != &mesh || topology.curves.empty())
    return result;
  for (Curve const& c : topology.curves)
    if (c.size() < 2)
      return result;
  MeshCut cut(mesh, vertexRemoved);
  result = cut.cutTopoMesh(topology);
  debugChannel().print("  after: faces(%d)  %g s\n", mesh.numFaces(), watch.stop());
  return result;
}

CompactMeshCutResult meshCut(CompactMesh& mesh, MeshAdjTris const& adjacency,
                             std::deque<std::deque<MeshCoord>> const& curves, double tol) {
  CompactMeshCut cut(mesh, adjacency, tol);
  return cut.cutCompactMesh(curves);
}

namespace detail {

int conditionCutRegion(TopoMesh& mesh, zo::set<TopoMeshVertex>& region, double tol,
                       zoRTB::SignalArg<TopoMeshVertex>* removed, bool wholeMeshSweep) {
  ConditionMesh condition(mesh, &region);
  RemovalForwarder forwarder{removed};
  condition.vertexRemoved.addCallback(
      new zoRTB::FunctionArgMember<TopoMeshVertex, RemovalForwarder>(&forwarder,
                                                                     &RemovalForwarder::forward),
      condition.client);
  return condition.conditionRegion(tol, wholeMeshSweep);
}

bool conditionHasSliverTriangle(TopoMeshVertex v) { return ConditionMesh::hasSliverTriangle(v); }

bool conditionRemoveVertexBySwaps(TopoMesh& mesh, zo::set<TopoMeshVertex>& region,
                                  TopoMeshVertex v) {
  ConditionMesh condition(mesh, &region);
  condition.connectVetoes();
  return condition.removeVertexBySwaps(v);
}

} // namespace detail

} // namespace zoGeom
