// Seam stitching: two boundary chains are walked side by side with one cursor each; every pass
// either inserts a vertex on one chain where the other has one, snaps a vertex that projects onto
// the end of the opposite edge, or contracts an edge where the chains turn apart, so that both
// chains end with the same edge count. Cost O((nA + nB) * valence) for the zip and the merge.
// Departures from the plain method: contractions are reported on the vertex-removed signal like
// merges, a merge the half-edge mesh would refuse is skipped unreported, the chains are checked
// with bounded walks first, a call on chains that do not close leaving the mesh as it was, and a
// pocket the merge closes (two edges between the same seam vertices, faces of both chains folded
// onto each other between them) is cut away, its vertices reported, so the seam stays manifold.

#include "Geometry/alg/mesh/zoGeomMeshStitchSeam.h"

#include <algorithm>
#include <limits>

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearFunctions.h"

namespace zoGeom {

namespace {

using zoLinear::Point;

// 85 degrees, written as the threshold of 90 degrees less a 5 degree margin.
constexpr double kMargin = 0.08726646259971647;
constexpr double kRightAngle = 1.5707963267948966;

bool usableBoundaryVertex(TopoMesh const& mesh, TopoMeshVertex v) {
  return v && v.mesh() == &mesh && !v.isDeleted() && v.onBoundary();
}

// Steps of a boundary walk from v until it stands on w; -1 when the walk returns to v first.
int stepsTo(TopoMeshVertex v, TopoMeshVertex w, bool forward) {
  TopoMeshBoundaryIterator it(v, forward);
  int n = 0;
  while (it.vertex() && it.vertex() != w) {
    if (!it.next())
      return -1;
    ++n;
  }
  return it.vertex() ? n : -1;
}

int loopLength(TopoMeshVertex v) {
  TopoMeshBoundaryIterator it(v, true);
  if (!it.vertex())
    return 0;
  int n = 1;
  while (it.next())
    ++n;
  return n;
}

bool contractible(TopoMeshEdge e) {
  return e && !e.isDeleted() && e.origin() != e.destination() &&
         (!e.twin() || e.twin().face() != e.face());
}

// The checks of TopoMesh::mergeVertices, so that nothing is reported for a pair it refuses.
bool mergeable(TopoMeshEdge a, TopoMeshEdge b) {
  if (!a || !b || a.isDeleted() || b.isDeleted() || a == b || a.twin() || b.twin() ||
      a.face() == b.face())
    return false;
  TopoMeshVertex const p = a.origin(), q = a.destination(), q2 = b.origin(), p2 = b.destination();
  return p != q && p2 != q2 && q2 != p && p2 != q;
}

class MeshStitchSeamImpl : public zo::ImplBase {
public:
  MeshStitchSeamImpl(TopoMesh& m, MeshStitchSeam* o) : mesh(&m), owner(o) {}

  void notify() {
    TopoMeshModification mod(mesh, TopoMeshModification::Topology);
    mesh->modified(mod);
  }

  // Splits the boundary edge e at p and joins the new vertex to the corner before e, so that a
  // triangle stays two triangles. Returns the half-edge from the new vertex to e's old end.
  TopoMeshEdge split(TopoMeshEdge e, Point const& p) {
    TopoMeshVertex const m = mesh->subdivideEdge(e, p);
    TopoMeshEdge const after = e.next();
    if (m && e.face().numVertices() > 3)
      mesh->subdivideFace(e.face(), m, e.prev().origin());
    return after;
  }

  void zip(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0, TopoMeshVertex b1, double tol);
  void merge(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0, TopoMeshVertex b1);
  bool doubledEdge(TopoMeshVertex x, TopoMeshEdge& e1, TopoMeshEdge& e2);
  void closePocket(TopoMeshVertex x);

  TopoMesh* mesh;
  MeshStitchSeam* owner;
  bool preservedA = true;
  // The doubled-edge check's scratch, kept between merges.
  zo::vector<std::pair<std::uint32_t, TopoMeshEdge>> neighbours;
};

void MeshStitchSeamImpl::zip(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0,
                             TopoMeshVertex b1, double tol) {
  mesh->setPoint(b0, a0.point());
  mesh->setPoint(b1, a1.point());
  // eA runs from the vertex behind cA to cA; eB from cB to the vertex behind cB.
  TopoMeshBoundaryIterator ia(a0, true), ib(b0, false);
  TopoMeshEdge eA = ia.edge(), eB = ib.edge();
  TopoMeshVertex cA = eA.destination(), cB = eB.origin();
  Point R = cA.point();
  auto advanceA = [&]() {
    eA = TopoMeshBoundaryIterator::nextBoundaryEdge(eA);
    cA = eA.destination();
  };
  auto advanceB = [&]() {
    eB = TopoMeshBoundaryIterator::prevBoundaryEdge(eB);
    cB = eB.origin();
  };
  // The A side gains a vertex at M, onto which cB moves before advancing.
  auto splitA = [&](Point const& M) {
    TopoMeshEdge const nextB = TopoMeshBoundaryIterator::prevBoundaryEdge(eB);
    TopoMeshVertex const oldB = cB;
    eA = split(eA, M);
    eB = nextB;
    cB = eB.origin();
    mesh->setPoint(oldB, M);
    R = M;
  };
  // The B side gains a vertex at cA's position and cA advances.
  auto splitB = [&]() {
    Point const pA = cA.point();
    TopoMeshEdge const nextA = TopoMeshBoundaryIterator::nextBoundaryEdge(eA);
    split(eB, pA);
    eA = nextA;
    cA = eA.destination();
    R = pA;
  };
  // Every pass advances a cursor over a vertex of its chain as it was, so nA + nB passes end the
  // zip; the bound only guards against chains that share vertices and run into each other.
  long passes = 2L * (stepsTo(a0, a1, true) + stepsTo(b0, b1, false)) + 4;
  while (cA != a1 || cB != b1) {
    if (!eA || !eB || --passes < 0)
      return;
    Point const pA = cA.point(), pB = cB.point();
    if (cA == a1) {
      splitA(zoLinear::combine(R, pA));
      continue;
    }
    if (cB == b1) {
      splitB();
      continue;
    }
    TopoMeshVertex const behindA = eA.origin(), behindB = eB.destination();
    double const theta = zoLinear::angle(pA - behindA.point(), pB - behindB.point());
    if (theta + kMargin > kRightAngle) {
      double const lA = (pA - behindA.point()).length(), lB = (pB - behindB.point()).length();
      if (lB > lA) {
        if (behindA != a0 && contractible(eA)) {
          Point const keep = behindA.point();
          TopoMeshEdge const nextA = TopoMeshBoundaryIterator::nextBoundaryEdge(eA);
          owner->vertexRemovedSignal.emit(behindA);
          TopoMeshVertex const k = mesh->contractEdge(eA);
          if (k) {
            mesh->setPoint(k, keep);
            eA = nextA;
            if (!eA || eA.isDeleted()) {
              TopoMeshEdge prev;
              TopoMeshBoundaryIterator::getPrevNextEdges(k, prev, eA);
            }
            cA = eA ? eA.destination() : TopoMeshVertex();
            continue;
          }
        }
      } else if (cB != b1 && contractible(eB)) {
        TopoMeshVertex const kept = behindB;
        TopoMeshEdge const nextB = TopoMeshBoundaryIterator::prevBoundaryEdge(eB);
        owner->vertexRemovedSignal.emit(cB);
        if (mesh->contractEdge(eB)) {
          eB = nextB;
          if (!eB || eB.isDeleted()) {
            TopoMeshEdge next;
            TopoMeshBoundaryIterator::getPrevNextEdges(kept, eB, next);
          }
          cB = eB ? eB.origin() : TopoMeshVertex();
          continue;
        }
      }
    }
    zoLinear::ParamLine const line(behindA.point(), pA);
    double const t = zoLinear::projectParam(pB, line);
    if (t < 0 || std::fabs(t) < tol) {
      splitA(zoLinear::combine(R, pB));
    } else if (std::fabs(t - 1) < tol) {
      mesh->setPoint(cB, pA);
      advanceA();
      advanceB();
      R = pA;
    } else if (t < 1) {
      splitA(line.eval(t));
    } else {
      splitB();
    }
  }
}

void MeshStitchSeamImpl::merge(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0,
                               TopoMeshVertex b1) {
  zo::vector<TopoMeshEdge> listA, listB;
  for (TopoMeshBoundaryIterator it(a0, true); it.vertex() && it.vertex() != a1; it.next())
    listA.push_back(it.edge());
  for (TopoMeshBoundaryIterator it(b0, false); it.vertex() && it.vertex() != b1; it.next())
    listB.push_back(it.edge());
  std::size_t const n = listA.size() < listB.size() ? listA.size() : listB.size();
  for (std::size_t i = 0; i < n; ++i) {
    TopoMeshEdge const eA = listA[i], eB = listB[i];
    if (!mergeable(eA, eB))
      continue;
    if (eA.origin() != eB.destination())
      owner->vertexRemovedSignal.emit(eB.destination());
    if (eA.destination() != eB.origin())
      owner->vertexRemovedSignal.emit(eB.origin());
    mesh->mergeVertices(eA, eB);
    closePocket(eA.origin());
    closePocket(eA.destination());
  }
}

bool sameEdge(TopoMeshEdge a, TopoMeshEdge b) { return a == b || (a.twin() && a.twin() == b); }

// Two edges from x to one neighbour, each named by one of its half-edges; false when x has none.
bool MeshStitchSeamImpl::doubledEdge(TopoMeshVertex x, TopoMeshEdge& e1, TopoMeshEdge& e2) {
  neighbours.clear();
  TopoMeshEdgeVertexIterator it(x);
  for (TopoMeshEdge h = it.next(); h; h = it.next()) {
    // Every edge at x either leaves it or enters it without a twin that leaves it.
    TopoMeshEdge const in = h.prev();
    for (TopoMeshEdge c : {h, in}) {
      if (c == in && in.twin())
        continue;
      std::uint32_t const y = c == h ? h.destination().id() : in.origin().id();
      for (auto const& n : neighbours)
        if (n.first == y && !sameEdge(n.second, c)) {
          e1 = n.second;
          e2 = c;
          return true;
        }
      neighbours.emplace_back(y, c);
    }
  }
  return false;
}

// Two chains that bulge alike between two seam vertices x and y come out of the merge with two
// edges x-y and, between them, faces of both sides folded onto each other. The smaller side of
// the two edges is that pocket: it is cut away and the two edges become one. Nothing changes
// when the two edges do not cut the surface in two or their outer sides run the same way.
void MeshStitchSeamImpl::closePocket(TopoMeshVertex x) {
  TopoMeshEdge c1, c2;
  if (!x || x.isDeleted() || !doubledEdge(x, c1, c2) || !c1.twin() || !c2.twin())
    return;
  auto onChord = [&](TopoMeshEdge h) { return sameEdge(h, c1) || sameEdge(h, c2); };
  // Both sides of c1 are flooded in turn, a face at a time, without crossing the two edges; the
  // first to close is the pocket, so the cost stays that of the pocket. reached[k] lists side k's
  // faces in the order found, the first done[k] of them already crossed from.
  zo::map<std::uint32_t, int> side;
  zo::vector<TopoMeshFace> reached[2] = {{c1.face()}, {c1.twin().face()}};
  std::size_t done[2] = {0, 0};
  side[c1.face().id()] = 0;
  if (!side.emplace(c1.twin().face().id(), 1).second)
    return;
  bool open[2] = {true, true};
  int pocketSide = -1;
  while (pocketSide < 0 && (open[0] || open[1])) {
    for (int k = 0; k < 2 && pocketSide < 0; ++k) {
      if (!open[k])
        continue;
      if (done[k] == reached[k].size()) {
        pocketSide = k;
        break;
      }
      TopoMeshEdge const first = reached[k][done[k]++].firstEdge();
      TopoMeshEdge h = first;
      do {
        TopoMeshEdge const t = h.twin();
        if (!onChord(h)) {
          if (!t) {
            open[k] = false; // reaches a boundary: not a pocket
            break;
          }
          auto const seen = side.emplace(t.face().id(), k);
          if (seen.second)
            reached[k].push_back(t.face());
          else if (seen.first->second != k)
            return; // the two edges do not separate
        }
        h = h.next();
      } while (h != first);
    }
  }
  if (pocketSide < 0)
    return;
  auto inPocket = [&](TopoMeshEdge h) {
    auto const f = side.find(h.face().id());
    return f != side.end() && f->second == pocketSide;
  };
  // Each edge keeps its half-edge outside the pocket; those two become twins.
  TopoMeshEdge const o1 = inPocket(c1) ? c1.twin() : c1;
  TopoMeshEdge const o2 = inPocket(c2) ? c2.twin() : c2;
  if (inPocket(o1) || inPocket(o2) || o1.origin() != o2.destination() ||
      o1.destination() != o2.origin())
    return;
  zo::vector<TopoMeshFace> const& pocket = reached[pocketSide];
  // The corners left without a face once the pocket goes.
  zo::vector<TopoMeshVertex> doomed;
  for (TopoMeshFace face : pocket) {
    TopoMeshEdge const first = face.firstEdge();
    TopoMeshEdge h = first;
    do {
      TopoMeshVertex const v = h.origin();
      bool keep = v == o1.origin() || v == o1.destination();
      TopoMeshEdgeVertexIterator around(v);
      for (TopoMeshEdge g = around.next(); g && !keep; g = around.next())
        keep = !inPocket(g);
      if (!keep && std::find(doomed.begin(), doomed.end(), v) == doomed.end())
        doomed.push_back(v);
      h = h.next();
    } while (h != first);
  }
  for (TopoMeshVertex v : doomed)
    owner->vertexRemovedSignal.emit(v);
  for (TopoMeshFace f : pocket)
    mesh->deleteFace(f);
  mesh->setTwins(o1, o2);
  for (TopoMeshVertex v : doomed)
    mesh->deleteVertex(v);
}

} // namespace

MeshStitchSeam::MeshStitchSeam(TopoMesh& mesh)
    : m_impl(new MeshStitchSeamImpl(mesh, this)), m_owns(true) {}

MeshStitchSeam::~MeshStitchSeam() {
  if (m_owns)
    delete m_impl;
  m_impl = nullptr;
}

bool MeshStitchSeam::preservedA() const {
  return static_cast<MeshStitchSeamImpl*>(m_impl)->preservedA;
}

void MeshStitchSeam::stitch(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0,
                            TopoMeshVertex b1, double tol, bool merge) {
  MeshStitchSeamImpl& d = *static_cast<MeshStitchSeamImpl*>(m_impl);
  d.preservedA = true;
  TopoMesh const& mesh = *d.mesh;
  if (!usableBoundaryVertex(mesh, a0) || !usableBoundaryVertex(mesh, a1) ||
      !usableBoundaryVertex(mesh, b0) || !usableBoundaryVertex(mesh, b1))
    return;
  int const nA = stepsTo(a0, a1, true), nB = stepsTo(b0, b1, false);
  if (nA < 1 || nB < 1)
    return;
  if (nA < nB) {
    d.preservedA = false;
    std::swap(a0, b1);
    std::swap(a1, b0);
  }
  d.zip(a0, a1, b0, b1, tol);
  if (merge)
    d.merge(a0, a1, b0, b1);
  d.notify();
}

void MeshStitchSeam::stitchCircular(TopoMeshVertex a, TopoMeshVertex b, double tol, bool merge) {
  MeshStitchSeamImpl& d = *static_cast<MeshStitchSeamImpl*>(m_impl);
  d.preservedA = true;
  TopoMesh const& mesh = *d.mesh;
  if (!usableBoundaryVertex(mesh, a) || !usableBoundaryVertex(mesh, b) || stepsTo(a, b, true) >= 0)
    return;
  int nA = loopLength(a), nB = loopLength(b);
  if (nA < nB) {
    d.preservedA = false;
    std::swap(a, b);
    std::swap(nA, nB);
  }
  TopoMeshBoundaryIterator it(a, true);
  for (int i = 0; i < nA / 2; ++i)
    it.next();
  TopoMeshVertex const m = it.vertex();
  auto nearest = [](TopoMeshVertex from, Point const& p) {
    TopoMeshVertex best;
    double bestD = std::numeric_limits<double>::max();
    TopoMeshBoundaryIterator w(from, true);
    do {
      double const dd = (w.vertex().point() - p).length2();
      if (dd < bestD) {
        bestD = dd;
        best = w.vertex();
      }
    } while (w.next());
    return best;
  };
  TopoMeshVertex const w0 = nearest(b, a.point());
  if (!m || m == a || !w0)
    return;
  TopoMeshVertex const w1 = nearest(w0, m.point());
  if (!w1 || w1 == w0)
    return;
  d.zip(a, m, w0, w1, tol);
  d.zip(w0, w1, a, m, tol);
  if (merge) {
    d.merge(a, m, w0, w1);
    d.merge(m, a, m, a);
  }
  d.notify();
}

} // namespace zoGeom
