// Region cutting along a harmonic field. Each cut solves a cotangent Laplace system over the
// vertices off the loops (conjugate gradient, diagonal preconditioner) and walks the steepest
// ascent along edges; loops are chained greedily from loop 0 to the nearest unvisited loop, the
// chain closed back to loop 0, and loops left with fewer than two cut ends are cut to any loop.
// Cost per cut: the solver's iterations times the edge count, plus O(boundary vertices^2) for the
// nearest-loop search. Vertex, edge and face data live in arrays indexed by handle ids, and the
// edge weights, the matrix and its preconditioner, which every field shares, are built once per
// preprocess.
// Departures: a walk that reaches no loop but its source fails the cut; finishOff fails where it
// would have no loop to move to; preprocess resets every result of an earlier run; isolated
// vertices stay out of the linear system.

#include "Geometry/alg/mesh/zoGeomMeshCutRegion.h"

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"
#include "Geometry/alg/solver/zoGeomConjugateGradient.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::Vector;

constexpr double kLowest = -1.7976931348623157e308;
// The largest float: the weight of a corner too flat to have a cotangent.
constexpr double kHugeWeight = 3.4028234663852886e38;
constexpr double kTargetCutValue = -0.1;
constexpr double kFreeCutValue = -0.2;
// The solver's relative residual and the cap on its calls.
constexpr double kSolveTol = 1e-8;
constexpr int kMaxSolveCalls = 1001;

// The cotangent of the angle at corner m between a and b.
double cotangentWeight(Point const& m, Point const& a, Point const& b) {
  Vector const u = a - m, w = b - m;
  double const d = zoLinear::dot(u, w);
  double const c = zoLinear::cross(w, u).length();
  if (c < zoLinear::epsilonTol)
    return d >= 0 ? kHugeWeight : -kHugeWeight;
  return d / c;
}

// The cotangents of the corners opposite h in its face and in its twin's.
double edgeCotangentWeight(TopoMeshEdge h) {
  Point const& a = h.origin().point();
  Point const& b = h.destination().point();
  double w = cotangentWeight(h.next().next().origin().point(), a, b);
  if (TopoMeshEdge const t = h.twin())
    w += cotangentWeight(t.next().next().origin().point(), a, b);
  return w;
}

class CutRegionImpl : public zo::ImplBase {
public:
  explicit CutRegionImpl(TopoMesh const& m) : mesh(&m) {}

  int idOf(TopoMeshVertex v) const {
    if (!v || v.mesh() != mesh || v.id() >= vid.size())
      return -1;
    return vid[v.id()];
  }
  bool isCutEdge(TopoMeshEdge e) const { return e && e.id() < cutEdges.size() && cutEdges[e.id()]; }
  void markCutEdge(TopoMeshEdge e) {
    if (e && e.id() < cutEdges.size())
      cutEdges[e.id()] = 1;
  }

  int findLoopVertex(int loop, TopoMeshVertex v) const {
    zo::vector<TopoMeshVertex> const& vs = loops[loop].vertices;
    for (std::size_t i = 0; i < vs.size(); ++i)
      if (vs[i] == v)
        return static_cast<int>(i);
    return -1;
  }

  double vertexLoopDistance(TopoMeshVertex v, int loop) const {
    double best = std::numeric_limits<double>::max();
    for (TopoMeshVertex w : loops[loop].vertices) {
      double const d = (w.point() - v.point()).length();
      if (d < best)
        best = d;
    }
    return best;
  }

  int cutSplitIndex(int loop) const {
    zo::vector<CutRegion::CutEnd> const& c = loops[loop].cutEnds;
    int const n = static_cast<int>(loops[loop].vertices.size());
    int const k = static_cast<int>(c.size());
    if (k == 0 || n == 0)
      return -1;
    auto wrap = [n](int x) { return ((x % n) + n) % n; };
    if (k == 1)
      return wrap(n / 2 + c[0].here);
    int best = 0, bestD = 0;
    for (int i = 0; i < k; ++i) {
      int const d = c[(i + 1) % k].here - c[i].here;
      if (i == 0 || d > bestD) {
        bestD = d;
        best = i;
      }
    }
    return wrap(bestD / 2 + c[best].here);
  }

  bool leadsTo(int loop, int other) const {
    for (CutRegion::CutEnd const& c : loops[loop].cutEnds)
      if (c.otherLoop == other)
        return true;
    return false;
  }

  // The weight of h's edge, shared with its twin: each edge's cotangents are summed once.
  double edgeWeight(TopoMeshEdge h) {
    double& w = weights[h.id()];
    if (std::isnan(w)) {
      w = edgeCotangentWeight(h);
      if (TopoMeshEdge const t = h.twin())
        weights[t.id()] = w;
    }
    return w;
  }

  // The edge weights of every free vertex's row, in the order of its half-edges.
  void buildWeights() {
    rowStart.assign(1, 0);
    rowVertex.clear();
    rowWeight.clear();
    weights.assign(cutEdges.size(), std::numeric_limits<double>::quiet_NaN());
    for (int f : freeIds) {
      TopoMeshEdgeVertexIterator ring(vertices[f], false);
      for (TopoMeshEdge h = ring.next(); h; h = ring.next()) {
        rowVertex.push_back(idOf(h.destination()));
        rowWeight.push_back(edgeWeight(h));
      }
      rowStart.push_back(static_cast<int>(rowVertex.size()));
    }
    // The matrix and its preconditioner are the same for every field (only the right-hand side
    // changes), so one solver is set up here and restarted for each field.
    int const n = static_cast<int>(freeIds.size());
    solver.reset(new ConjugateGradient(n));
    SparseMatrix& A = solver->A();
    for (int i = 0; i < n; ++i) {
      double diagonal = 0;
      for (int k = rowStart[i]; k < rowStart[i + 1]; ++k) {
        diagonal += rowWeight[k];
        if (rowVertex[k] >= 0 && freeNumbers[rowVertex[k]] >= 0)
          A.addToElement(i, freeNumbers[rowVertex[k]], -rowWeight[k]);
      }
      A.addToElement(i, i, diagonal);
    }
    solver->initDiagonalPreconditioner();
  }

  TopoMesh const* mesh;
  zo::vector<CutRegion::Loop> loops;
  zo::vector<TopoMeshVertex> vertices; // by id
  zo::vector<int> vid;                 // id by creation id, -1 for none
  zo::vector<double> values;           // by id
  zo::vector<char> boundary;           // by id
  zo::vector<char> cut;                // by id
  zo::vector<char> cutEdges;           // by half-edge creation id
  zo::vector<int> freeIds;
  zo::vector<int> freeNumbers; // by id, -1 for loop vertices
  zo::vector<int> rowStart, rowVertex;
  zo::vector<double> rowWeight;
  zo::vector<double> weights; // by half-edge creation id, NaN until computed
  std::unique_ptr<ConjugateGradient> solver;
  NVector rhs, start;
};

} // namespace

#define D (*static_cast<CutRegionImpl*>(m_impl))

CutRegion::CutRegion(TopoMesh const& mesh) : m_impl(new CutRegionImpl(mesh)) {
  zo::vector<zo::vector<TopoMeshEdge>> boundaries;
  meshComputeBoundary(mesh, boundaries);
  D.loops.resize(boundaries.size());
  for (std::size_t i = 0; i < boundaries.size(); ++i)
    for (TopoMeshEdge e : boundaries[i])
      D.loops[i].vertices.push_back(e.origin());
}

CutRegion::~CutRegion() { delete m_impl; }

zo::vector<CutRegion::Loop> const& CutRegion::loops() const { return D.loops; }

int CutRegion::id(TopoMeshVertex v) const { return D.idOf(v); }

bool CutRegion::onBoundary(TopoMeshVertex v) const {
  int const i = D.idOf(v);
  return i >= 0 && D.boundary[i];
}

bool CutRegion::onCut(TopoMeshVertex v) const {
  int const i = D.idOf(v);
  return i >= 0 && D.cut[i];
}

double CutRegion::value(TopoMeshVertex v) const {
  int const i = D.idOf(v);
  return i >= 0 ? D.values[i] : std::numeric_limits<double>::quiet_NaN();
}

bool CutRegion::preprocess() {
  CutRegionImpl& d = D;
  TopoMesh const& mesh = *d.mesh;
  d.vertices.clear();
  std::uint32_t maxVertex = 0, maxEdge = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList()) {
    d.vertices.push_back(v);
    maxVertex = std::max(maxVertex, v.id() + 1);
  }
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
    maxEdge = std::max(maxEdge, e.id() + 1);
  int const n = static_cast<int>(d.vertices.size());
  d.vid.assign(maxVertex, -1);
  for (int i = 0; i < n; ++i)
    d.vid[d.vertices[i].id()] = i;
  d.values.assign(n, 0.0);
  d.boundary.assign(n, 0);
  d.cut.assign(n, 0);
  d.cutEdges.assign(maxEdge, 0);
  for (Loop& l : d.loops) {
    l.cutEnds.clear();
    for (TopoMeshVertex v : l.vertices) {
      int const i = d.idOf(v);
      if (i >= 0)
        d.boundary[i] = 1;
    }
  }
  d.freeIds.clear();
  d.freeNumbers.assign(n, -1);
  // A vertex without half-edges would give the system an empty row, which no solver can take:
  // it joins no line and no face, so it stays out of the system.
  for (int i = 0; i < n; ++i)
    if (!d.boundary[i] && d.vertices[i].firstEdge()) {
      d.freeNumbers[i] = static_cast<int>(d.freeIds.size());
      d.freeIds.push_back(i);
    }
  d.buildWeights();
  return true;
}

void CutRegion::setupScalarField(int source, zoUtil::BitField const& targets) {
  CutRegionImpl& d = D;
  d.values.assign(d.vertices.size(), -1.0);
  for (int i = 0; i < static_cast<int>(d.loops.size()); ++i) {
    bool const fixedEnd = i == source || targets.test(i);
    double const base = i == source ? 0.0 : (fixedEnd ? 1.0 : 0.0);
    for (TopoMeshVertex v : d.loops[i].vertices) {
      int const k = d.idOf(v);
      if (k >= 0)
        d.values[k] = fixedEnd && d.cut[k] ? kTargetCutValue : base;
    }
  }
  doCG();
}

void CutRegion::doCG() {
  CutRegionImpl& d = D;
  int const n = static_cast<int>(d.freeIds.size());
  if (n == 0 || d.rowStart.size() != d.freeIds.size() + 1 || !d.solver)
    return;
  ConjugateGradient& cg = *d.solver;
  NVector& b = d.rhs;
  NVector& x0 = d.start;
  b.setToZero(n);
  x0.setToZero(n);
  for (int i = 0; i < n; ++i) {
    x0[i] = 0.5;
    for (int k = d.rowStart[i]; k < d.rowStart[i + 1]; ++k) {
      int const other = d.rowVertex[k];
      if (other >= 0 && d.freeNumbers[other] < 0)
        b[i] += d.rowWeight[k] * d.values[other];
    }
  }
  cg.initialize(b, x0);
  for (int call = 0; call < kMaxSolveCalls; ++call)
    if (cg.iterate(kSolveTol, zoLinear::epsilonTol).isDone())
      break;
  NVector const& x = cg.x();
  for (int j = 0; j < n; ++j) {
    double v = x[j];
    if (v > 1)
      v = 1 - 3 * zoLinear::epsilonTol;
    d.values[d.freeIds[j]] = v;
  }
}

bool CutRegion::buildGradientLine(TopoMeshVertex start, TopoMeshVertex& end,
                                  TopoMeshEdge& /*edge*/) {
  CutRegionImpl& d = D;
  int const s = d.idOf(start);
  if (s < 0)
    return false;
  d.cut[s] = 1;
  int cur = s;
  double V = kLowest;
  for (;;) {
    double bestSlope = kLowest;
    int candidate = -1;
    TopoMeshEdge candidateEdge;
    TopoMeshEdgeVertexIterator ring(d.vertices[cur], false);
    for (TopoMeshEdge h = ring.next(); h; h = ring.next()) {
      int const w = d.idOf(h.destination());
      if (w < 0 || d.cut[w])
        continue;
      double const slope = (d.values[w] - d.values[cur]) /
                           (d.vertices[cur].point() - d.vertices[w].point()).length();
      if (slope > bestSlope && slope > 0) {
        candidate = w;
        candidateEdge = h;
        bestSlope = slope;
        V = d.values[w];
      }
    }
    if (candidate < 0)
      break;
    cur = candidate;
    d.cut[cur] = 1;
    d.markCutEdge(candidateEdge);
    d.markCutEdge(candidateEdge.twin());
    if (V >= 1 || std::isnan(V)) {
      end = d.vertices[cur];
      return true;
    }
  }
  if (V >= 1 || std::isnan(V) || (cur != s && d.boundary[cur])) {
    end = d.vertices[cur];
    return true;
  }
  return false;
}

void CutRegion::findStartVertexOnBoundary(int loop, int& index, TopoMeshVertex& v) {
  CutRegionImpl& d = D;
  v = TopoMeshVertex();
  if (loop < 0 || loop >= static_cast<int>(d.loops.size()))
    return;
  double best = kLowest;
  zo::vector<TopoMeshVertex> const& vs = d.loops[loop].vertices;
  for (int i = 0; i < static_cast<int>(vs.size()); ++i) {
    int const u = d.idOf(vs[i]);
    if (u < 0 || !(d.values[u] >= 0))
      continue;
    TopoMeshEdgeVertexIterator ring(vs[i], false);
    for (TopoMeshEdge h = ring.next(); h; h = ring.next()) {
      int const w = d.idOf(h.destination());
      if (w < 0)
        continue;
      double const slope =
          (d.values[w] - d.values[u]) / (vs[i].point() - h.destination().point()).length();
      if (slope > best && slope > 0) {
        v = vs[i];
        index = i;
        best = slope;
      }
    }
  }
}

bool CutRegion::doGradientWalk(int source, int& hitLoop, int& start, int& end) {
  CutRegionImpl& d = D;
  int const L = static_cast<int>(d.loops.size());
  if (source < 0 || source >= L)
    return false;
  for (int f : d.freeIds)
    if (d.cut[f])
      d.values[f] = kFreeCutValue;
  TopoMeshVertex v;
  zo::vector<TopoMeshVertex> const& vs = d.loops[source].vertices;
  if (start < 0 || start >= static_cast<int>(vs.size()))
    findStartVertexOnBoundary(source, start, v);
  else
    v = vs[start];
  if (!v)
    return false;
  TopoMeshVertex e;
  TopoMeshEdge unused;
  if (!buildGradientLine(v, e, unused))
    return false;
  for (int l = 0; l < L; ++l) {
    if (l == source)
      continue;
    int const k = d.findLoopVertex(l, e);
    if (k >= 0) {
      hitLoop = l;
      end = k;
      return true;
    }
  }
  return false;
}

bool CutRegion::buildCutSpecificTarget(int source, int target, int start) {
  CutRegionImpl& d = D;
  int const L = static_cast<int>(d.loops.size());
  if (source < 0 || source >= L || target < 0 || target >= L || target == source)
    return false;
  zoUtil::BitField targets(L);
  targets.setBit(target);
  setupScalarField(source, targets);
  int hit = 0, end = -1;
  if (!doGradientWalk(source, hit, start, end))
    return false;
  d.loops[source].cutEnds.push_back({start, end, target});
  d.loops[target].cutEnds.push_back({end, start, source});
  return true;
}

bool CutRegion::buildCutUnvisitedTarget(int source, int& target, zoUtil::BitField& visited) {
  CutRegionImpl& d = D;
  int const L = static_cast<int>(d.loops.size());
  if (source < 0 || source >= L)
    return false;
  double best = 0;
  int found = -1;
  for (int i = 0; i < L; ++i) {
    if (i == source || visited.test(i))
      continue;
    double dist = std::numeric_limits<double>::max();
    for (TopoMeshVertex v : d.loops[source].vertices)
      dist = std::min(dist, d.vertexLoopDistance(v, i));
    if (found < 0 || dist < best) {
      best = dist;
      found = i;
    }
  }
  if (found < 0)
    return false;
  target = found;
  if (!buildCutSpecificTarget(source, target, -1))
    return false;
  visited.setBit(target);
  return true;
}

bool CutRegion::buildCutAnyTarget(int source, int& hit, bool excludeConnected) {
  CutRegionImpl& d = D;
  int const L = static_cast<int>(d.loops.size());
  if (source < 0 || source >= L)
    return false;
  zoUtil::BitField targets(L);
  for (int i = 0; i < L; ++i)
    if (i != source && !(excludeConnected && d.leadsTo(source, i)))
      targets.setBit(i);
  setupScalarField(source, targets);
  int start = -1, end = -1, h = -1;
  if (!doGradientWalk(source, h, start, end))
    return false;
  hit = h;
  d.loops[source].cutEnds.push_back({start, end, hit});
  d.loops[hit].cutEnds.push_back({end, start, source});
  return true;
}

bool CutRegion::finishOff(int T) {
  CutRegionImpl& d = D;
  int const L = static_cast<int>(d.loops.size());
  auto ends = [&d](int l) { return d.loops[l].cutEnds.size(); };
  if (L == 2) {
    if (ends(0) == 1 && ends(1) == 1) {
      int hit = 0;
      if (!buildCutAnyTarget(0, hit, false))
        return false;
    }
    return true;
  }
  for (int i = 0; i < L; ++i) {
    zo::vector<char> available(L, 1);
    int left = L;
    auto take = [&](int l) {
      left -= available[l];
      available[l] = 0;
    };
    while (ends(i) <= 1) {
      int cur = i, b = i;
      for (;;) {
        take(b);
        if (!buildCutAnyTarget(b, cur, true)) {
          if (left == 0 || ends(b) == 0)
            return false;
          int next = -1;
          for (int j = 0; j < L && next < 0; ++j)
            if (available[j] && d.leadsTo(b, j))
              next = j;
          if (next < 0)
            return false;
          take(next);
          cur = next;
        }
        b = cur;
        if (d.leadsTo(b, T) || b == T)
          break;
      }
    }
  }
  return true;
}

void CutRegion::enumerateSubRegions(zo::vector<zo::unordered_set<TopoMeshFace>>& pieces) {
  CutRegionImpl& d = D;
  TopoMesh const& mesh = *d.mesh;
  pieces.clear();
  std::uint32_t maxFace = 0;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    maxFace = std::max(maxFace, f.id() + 1);
  zo::vector<char> visited(maxFace, 0);
  std::deque<TopoMeshFace> queue;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    if (visited[f.id()])
      continue;
    queue.push_back(f);
    pieces.emplace_back();
    zo::unordered_set<TopoMeshFace>& piece = pieces.back();
    while (!queue.empty()) {
      TopoMeshFace const g = queue.front();
      queue.pop_front();
      if (visited[g.id()])
        continue;
      visited[g.id()] = 1;
      piece.insert(g);
      detail::forEachFaceEdge(g, [&](TopoMeshEdge e) {
        TopoMeshEdge const t = e.twin();
        if (t && !d.isCutEdge(e) && !visited[t.face().id()])
          queue.push_back(t.face());
      });
    }
  }
}

bool CutRegion::cutIt(zo::vector<zo::unordered_set<TopoMeshFace>>& pieces) {
  pieces.clear();
  int const L = static_cast<int>(D.loops.size());
  if (L <= 1) {
    preprocess();
    enumerateSubRegions(pieces);
    return true;
  }
  preprocess();
  zoUtil::BitField visited(L);
  visited.setBit(0);
  int a = 0;
  bool chained = true;
  while (visited.count() < L) {
    int t = 0;
    if (!buildCutUnvisitedTarget(a, t, visited)) {
      chained = false;
      break;
    }
    a = t;
  }
  if (chained)
    buildCutSpecificTarget(a, 0, D.cutSplitIndex(a));
  if (!finishOff(0))
    return false;
  enumerateSubRegions(pieces);
  return true;
}

#undef D

} // namespace zoGeom
