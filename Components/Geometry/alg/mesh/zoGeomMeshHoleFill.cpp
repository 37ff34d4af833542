// Hole filling: each chosen boundary loop is cleaned of dangling-triangle tips that touch it,
// triangulated by the minimum-weight polygon triangulation (existing interior edges between loop
// vertices forbidden), then optionally refined by centroid splits until triangle sizes match the
// mean edge length at the rim (the splitting rule of Liepa's "Filling holes in meshes", with
// Delaunay flips after each pass), and faired by solving the uniform bi-Laplacian system
// (umbrella operator applied twice) for the new vertices with diagonal-preconditioned CG.
// Every hole is edited on one half-edge view of the triangles within two rings of all holes,
// merged once. Cost: O(m^3) per loop of m vertices for the triangulation, linear in the patch
// for the rest (the solve is capped at three steps per unknown).
// Departures: a hole is checked whole before anything of it reaches the view (its tip deletions
// included), so a skipped hole leaves no trace; fairing never writes a non-finite position.
#include "Geometry/alg/mesh/zoGeomMeshHoleFill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/solver/zoGeomConjugateGradient.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using EdgeSet = zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>>;

// Lexicographic order of positions, so that equal positions sort next to each other.
struct PointLess {
  bool operator()(Point const& a, Point const& b) const {
    if (a.x != b.x)
      return a.x < b.x;
    if (a.y != b.y)
      return a.y < b.y;
    return a.z < b.z;
  }
};

bool finite(Point const& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

class HoleFiller {
public:
  HoleFiller(CompactMesh& mesh, MeshAdjVertices const& vertexAdjacency, HoleQuality quality,
             zoUtil::Progress& progress)
      : m_mesh(mesh), m_vertexAdjacency(vertexAdjacency), m_quality(quality), m_progress(progress) {
    m_swapper.getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::minimizeOppositeAngleSum));
  }

  int run(MeshAdjTris const& adjacency, MeshBoundaries const& boundaries,
          zo::list<int> const& holes);

private:
  bool extractHoleLoop(MeshBoundaries const& boundaries, int h);
  int effectiveValence(TopoMeshVertex v) const;
  bool isTipFace(TopoMeshFace f) const;
  bool isTip(TopoMeshVertex v) const;
  bool tipRemovable(TopoMeshVertex v) const;
  void forbiddenDiagonals();
  bool triplesCreatable() const;
  void createFaces();
  void collectFillEdges(std::uint32_t firstNewEdge);
  double meanNeighbourDistance(int v) const;
  bool refineFill(double factor);
  bool fairFill(zoUtil::Progress& progress);
  void addUmbrellaRow(ConjugateGradient& cg, NVector& b, int i, TopoMeshVertex v, double w);
  void neighbours(TopoMeshVertex v, zo::vector<TopoMeshVertex>& out) const;
  int newIndex(TopoMeshVertex v) const;

  CompactMesh& m_mesh;
  MeshAdjVertices const& m_vertexAdjacency;
  HoleQuality m_quality;
  zoUtil::Progress& m_progress;
  std::unique_ptr<MeshModifyRep> m_region;
  TopoMesh* m_topo = nullptr;
  MeshEdgeSwapper m_swapper;

  // Per hole.
  zo::vector<int> m_loop;
  zo::vector<TopoMeshVertex> m_loopVertices;
  zo::vector<TopoMeshVertex> m_tips;   // deleted only once the hole is known to be filled
  zo::vector<TopoMeshFace> m_tipFaces; // their single triangles
  zo::vector<Point> m_positions;
  BitVector m_forbidden;
  zo::vector<int> m_triangles;
  zo::list<TopoMeshFace> m_fillFaces;
  EdgeSet m_fillEdges;
  zo::unordered_map<TopoMeshVertex, double> m_sigma;
  zo::vector<TopoMeshVertex> m_newVertices;
  zo::unordered_map<TopoMeshVertex, int> m_newIndex;
};

int HoleFiller::run(MeshAdjTris const& adjacency, MeshBoundaries const& boundaries,
                    zo::list<int> const& holes) {
  int const V = m_mesh.getNumVertices();
  BitVector holeVertices(V);
  double total = 0.0;
  for (int h : holes) {
    if (h < 0 || h >= boundaries.size())
      continue;
    for (int const* p = boundaries.getStart(h); p != boundaries.getEnd(h); ++p)
      if (*p >= 0 && *p < V)
        holeVertices.set(*p);
    total += boundaries.getLength(h);
  }
  if (holeVertices.count() == 0)
    return 0;

  BitVector triangles(m_mesh.getNumTriangles());
  MeshSelect select(m_mesh, adjacency, triangles, holeVertices);
  select.selectTrianglesFromVertices(2);
  select.selectTrianglesRecursive(true);
  select.selectTrianglesRecursive(true);
  select.selectVerticesFromTriangles();
  m_region.reset(new MeshModifyRep(m_mesh, triangles, holeVertices, adjacency));
  m_topo = m_region->extract();

  double const triangulationShare = m_quality == HoleTriangulate ? 1.0
                                    : m_quality == HoleRefine    ? 0.95
                                                                 : 0.85;
  int const listed = static_cast<int>(holes.size());
  int filled = 0;
  int k = 0;
  zoUtil::Progress holeProgress, triangulationProgress, refinementProgress;
  for (int h : holes) {
    ++k;
    if (h < 0 || h >= boundaries.size())
      continue;
    m_progress.subPhase(total > 0.0 ? boundaries.getLength(h) / total : 0.0, holeProgress);
    char caption[64];
    std::snprintf(caption, sizeof caption, "Filling hole %d of %d", k, listed);
    m_progress.setCaption(caption);
    if (!extractHoleLoop(boundaries, h))
      continue;
    forbiddenDiagonals();
    holeProgress.subPhase(triangulationShare, triangulationProgress);
    triangulatePolygon(m_positions, m_triangles, &m_forbidden, &triangulationProgress);
    if (m_progress.cancelled())
      return 0;
    if (m_triangles.empty() || !triplesCreatable())
      continue;
    createFaces();
    triangulationProgress.set(1.0);
    if (m_quality == HoleTriangulate) {
      ++filled;
      continue;
    }
    holeProgress.subPhase(1.0 - triangulationShare, refinementProgress);
    m_newVertices.clear();
    m_sigma.clear();
    for (std::size_t i = 0; i < m_loop.size(); ++i)
      m_sigma[m_loopVertices[i]] = meanNeighbourDistance(m_loop[i]);
    while (refineFill(1.4142135623730951))
      meshSwapEdgesRepeatedly(*m_topo, m_fillEdges, m_swapper);
    if (m_progress.cancelled())
      return 0;
    if (m_quality != HoleRefine && !fairFill(refinementProgress))
      return 0;
    if (m_progress.cancelled())
      return 0;
    ++filled;
  }
  if (filled > 0)
    m_region->merge();
  return filled;
}

// A vertex's valence once the pending tips are gone: each tip triangle at it takes one of its
// half-edges.
int HoleFiller::effectiveValence(TopoMeshVertex v) const {
  int n = v.valence();
  for (TopoMeshFace f : m_tipFaces) {
    TopoMeshEdge e = f.firstEdge();
    for (int c = 0; c < 3; ++c, e = e.next())
      if (e.origin() == v)
        --n;
  }
  return n;
}

bool HoleFiller::isTipFace(TopoMeshFace f) const {
  return std::find(m_tipFaces.begin(), m_tipFaces.end(), f) != m_tipFaces.end();
}

bool HoleFiller::isTip(TopoMeshVertex v) const {
  return std::find(m_tips.begin(), m_tips.end(), v) != m_tips.end();
}

// A tip of one triangle can go unless another corner of that triangle is a tip too (the
// triangle would then hang by a corner only once the tip goes).
bool HoleFiller::tipRemovable(TopoMeshVertex v) const {
  TopoMeshEdge const e = v.firstEdge();
  if (!e || e.face().numVertices() != 3)
    return false;
  return effectiveValence(e.destination()) != 1 && effectiveValence(e.next().destination()) != 1;
}

bool HoleFiller::extractHoleLoop(MeshBoundaries const& boundaries, int h) {
  m_loop.assign(boundaries.getStart(h), boundaries.getEnd(h));
  m_tips.clear();
  m_tipFaces.clear();
  int const m = static_cast<int>(m_loop.size());
  if (m < 3)
    return false;
  m_positions.resize(static_cast<std::size_t>(m));
  m_loopVertices.resize(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    TopoMeshVertex const v = m_region->getTopoMeshVertex(m_loop[i]);
    if (!v || v.isDeleted() || !finite(v.point()))
      return false;
    m_loopVertices[i] = v;
    m_positions[i] = v.point();
  }
  zoUtil::Ordering order(m);
  // Equal positions are ordered by loop position, so the clean-up is the same on any pool.
  zoUtil::smpSort(zoUtil::ThreadPool::get(), order.data(), m,
                  [keys = m_positions.data(), less = PointLess()](int i, int j) {
                    return less(keys[i], keys[j]) || (!less(keys[j], keys[i]) && i < j);
                  });
  zo::vector<int> dropped;
  int partner = order[0];
  for (int s = 1; s < m; ++s) {
    int const c = order[s];
    if (!zoLinear::equivalent(m_positions[partner], m_positions[c], zoLinear::epsilonTol)) {
      partner = c;
      continue;
    }
    bool droppedC = false, droppedP = false;
    for (int which = 0; which < 2; ++which) {
      int const pos = which == 0 ? c : partner;
      TopoMeshVertex const v = m_loopVertices[pos];
      if (isTip(v) || v.valence() != 1)
        continue;
      if (!tipRemovable(v))
        return false;
      m_tips.push_back(v);
      m_tipFaces.push_back(v.firstEdge().face());
      dropped.push_back(pos);
      (which == 0 ? droppedC : droppedP) = true;
    }
    if (droppedC && droppedP) {
      if (++s < m)
        partner = order[s];
    } else if (!droppedC) {
      partner = c;
    }
  }
  std::sort(dropped.begin(), dropped.end());
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    m_loop.erase(m_loop.begin() + *it);
    m_loopVertices.erase(m_loopVertices.begin() + *it);
    m_positions.erase(m_positions.begin() + *it);
  }
  return m_loop.size() >= 3;
}

// Bit i * m + j for every interior edge between loop vertices i and j, both ways: such a
// diagonal exists already on the other side of the rim.
void HoleFiller::forbiddenDiagonals() {
  int const m = static_cast<int>(m_loop.size());
  m_forbidden = BitVector(m * m);
  zo::unordered_map<TopoMeshVertex, int> position;
  for (int i = 0; i < m; ++i)
    position[m_loopVertices[i]] = i;
  for (int i = 0; i < m; ++i) {
    TopoMeshEdgeVertexIterator it(m_loopVertices[i], false);
    for (TopoMeshEdge e = it.next(); e; e = it.next()) {
      TopoMeshEdge const t = e.twin();
      if (!t || isTipFace(e.face()) || isTipFace(t.face()))
        continue;
      TopoMeshVertex const end = e.destination();
      if (!end.onBoundary())
        continue;
      auto const found = position.find(end);
      if (found != position.end())
        m_forbidden.set(i * m + found->second);
    }
  }
}

// The hole is filled only when every face of its triangulation can be made as a proper
// triangle: three distinct corners, no half-edge that exists already outside the tips' faces,
// and no half-edge made twice.
bool HoleFiller::triplesCreatable() const {
  int const n = static_cast<int>(m_triangles.size()) / 3;
  zo::vector<std::pair<std::uint32_t, std::uint32_t>> made;
  made.reserve(static_cast<std::size_t>(3 * n));
  for (int t = 0; t < n; ++t) {
    TopoMeshVertex const A = m_loopVertices[m_triangles[3 * t]];
    TopoMeshVertex const B = m_loopVertices[m_triangles[3 * t + 1]];
    TopoMeshVertex const C = m_loopVertices[m_triangles[3 * t + 2]];
    if (A == B || B == C || C == A)
      return false;
    TopoMeshVertex const from[3] = {B, A, C}, to[3] = {A, C, B};
    for (int k = 0; k < 3; ++k) {
      TopoMeshEdge const e = m_topo->findEdge(from[k], to[k]);
      if (e && !isTipFace(e.face()))
        return false;
      made.emplace_back(from[k].id(), to[k].id());
    }
  }
  std::sort(made.begin(), made.end());
  return std::adjacent_find(made.begin(), made.end()) == made.end();
}

void HoleFiller::createFaces() {
  for (TopoMeshVertex v : m_tips) {
    m_region->removeVertex(v);
    m_topo->deleteVertex(v);
  }
  m_fillFaces.clear();
  int const n = static_cast<int>(m_triangles.size()) / 3;
  // Edge ids grow in creation order, so the patch's edges are those from the first face's on:
  // the region's edges before the hole are exactly the older ones.
  std::uint32_t firstNewEdge = 0;
  for (int t = 0; t < n; ++t) {
    TopoMeshFace const f = m_topo->allocTriangle(m_loopVertices[m_triangles[3 * t + 1]],
                                                 m_loopVertices[m_triangles[3 * t]],
                                                 m_loopVertices[m_triangles[3 * t + 2]]);
    if (t == 0)
      firstNewEdge = f.firstEdge().id();
    m_fillFaces.push_back(f);
  }
  meshTwin(*m_topo);
  if (m_quality != HoleTriangulate)
    collectFillEdges(firstNewEdge);
}

// The interior edges of the new patch, one half-edge each; its rim edges never are.
void HoleFiller::collectFillEdges(std::uint32_t firstNewEdge) {
  m_fillEdges.clear();
  for (TopoMeshFace f : m_fillFaces) {
    TopoMeshEdge e = f.firstEdge();
    for (int c = 0; c < 3; ++c, e = e.next()) {
      TopoMeshEdge const t = e.twin();
      if (t && e.id() >= firstNewEdge && t.id() >= firstNewEdge && !m_fillEdges.count(t))
        m_fillEdges.insert(e);
    }
  }
}

double HoleFiller::meanNeighbourDistance(int v) const {
  int const* row = nullptr;
  int const n = m_vertexAdjacency.getNeighbours(v, row);
  int const V = m_mesh.getNumVertices();
  MeshVertex const* p = m_mesh.getVertices();
  double sum = 0.0;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    if (row[k] < 0 || row[k] >= V)
      continue;
    Point const a(p[v].x, p[v].y, p[v].z), b(p[row[k]].x, p[row[k]].y, p[row[k]].z);
    sum += zoLinear::distance(a, b);
    ++count;
  }
  return count > 0 ? sum / count : 0.0;
}

// One pass of centroid splits over the fill faces. A size of 0 (a rim vertex whose neighbours
// all coincide with it) would split for ever, so a face is split only where the sizes are known.
bool HoleFiller::refineFill(double factor) {
  bool split = false;
  zo::list<TopoMeshFace> next;
  for (TopoMeshFace f : m_fillFaces) {
    Point const c = f.centroid();
    TopoMeshEdge edges[3];
    TopoMeshVertex corners[3];
    double sigmaC = 0.0;
    TopoMeshEdge e = f.firstEdge();
    for (int k = 0; k < 3; ++k, e = e.next()) {
      edges[k] = e;
      corners[k] = e.origin();
      sigmaC += m_sigma[corners[k]];
    }
    sigmaC /= 3.0;
    bool splitIt = sigmaC > 0.0;
    for (int k = 0; k < 3 && splitIt; ++k) {
      double const d = factor * zoLinear::distance(c, corners[k].point());
      splitIt = d > m_sigma[corners[k]] && d > sigmaC;
    }
    if (!splitIt) {
      next.push_back(f);
      continue;
    }
    split = true;
    TopoMeshVertex const v = m_topo->subdivideFace(f, c);
    m_sigma[v] = sigmaC;
    m_newVertices.push_back(v);
    TopoMeshEdgeVertexIterator it(v, false);
    for (TopoMeshEdge s = it.next(); s; s = it.next()) {
      m_fillEdges.insert(s);
      next.push_back(s.face());
    }
    for (TopoMeshEdge r : edges) {
      if (!m_fillEdges.count(r))
        continue;
      bool veto = false;
      MeshEdgeSwapper::minimizeOppositeAngleSum(r, veto);
      if (!veto)
        m_topo->swapEdge(r);
    }
  }
  m_fillFaces.swap(next);
  return split;
}

void HoleFiller::neighbours(TopoMeshVertex v, zo::vector<TopoMeshVertex>& out) const {
  out.clear();
  TopoMeshEdgeVertexIterator it(v, false);
  for (TopoMeshEdge e = it.next(); e; e = it.next())
    if (!e.destination().onBoundary())
      out.push_back(e.destination());
}

int HoleFiller::newIndex(TopoMeshVertex v) const {
  auto const found = m_newIndex.find(v);
  return found == m_newIndex.end() ? -1 : found->second;
}

// w times the umbrella of v, sum over u in N(v) of u - |N(v)| v, into equations 3i .. 3i + 2:
// unknowns go to A, known positions to b.
void HoleFiller::addUmbrellaRow(ConjugateGradient& cg, NVector& b, int i, TopoMeshVertex v,
                                double w) {
  zo::vector<TopoMeshVertex> ring;
  neighbours(v, ring);
  for (TopoMeshVertex u : ring) {
    int const j = newIndex(u);
    for (int k = 0; k < 3; ++k) {
      if (j >= 0)
        cg.A().addToElement(3 * i + k, 3 * j + k, w);
      else
        b[3 * i + k] -= w * u.point()[k];
    }
  }
  double const s = static_cast<double>(ring.size()) * w;
  int const j = newIndex(v);
  for (int k = 0; k < 3; ++k) {
    if (j >= 0)
      cg.A().addToElement(3 * i + k, 3 * j + k, -s);
    else
      b[3 * i + k] += s * v.point()[k];
  }
}

// False when cancelled, with no vertex moved.
bool HoleFiller::fairFill(zoUtil::Progress& progress) {
  int const n = static_cast<int>(m_newVertices.size());
  if (n == 0)
    return true;
  m_newIndex.clear();
  for (int i = 0; i < n; ++i)
    m_newIndex[m_newVertices[i]] = i;
  ConjugateGradient cg(3 * n);
  NVector b(3 * n), x0(3 * n);
  zo::vector<TopoMeshVertex> ring;
  for (int i = 0; i < n; ++i) {
    TopoMeshVertex const v = m_newVertices[i];
    for (int k = 0; k < 3; ++k)
      x0[3 * i + k] = v.point()[k];
    neighbours(v, ring);
    if (ring.empty()) {
      // No interior neighbour: the row would be empty, so the vertex stays where it is.
      for (int k = 0; k < 3; ++k) {
        cg.A().addToElement(3 * i + k, 3 * i + k, 1.0);
        b[3 * i + k] = v.point()[k];
      }
      continue;
    }
    zo::vector<TopoMeshVertex> const around = ring;
    addUmbrellaRow(cg, b, i, v, -static_cast<double>(around.size()));
    for (TopoMeshVertex u : around)
      addUmbrellaRow(cg, b, i, u, 1.0);
  }
  cg.initDiagonalPreconditioner();
  cg.initialize(b, x0);
  int const steps = 3 * n;
  for (int s = 0; s < steps; ++s) {
    if (cg.iterate(zoLinear::epsilonTol, zoLinear::epsilonTol).isDone()) {
      progress.set(1.0);
      break;
    }
    if (s % 100 == 0) {
      if (progress.cancelled())
        return false;
      progress.set(static_cast<double>(s + 1) / steps);
    }
  }
  NVector const& x = cg.x();
  for (int i = 0; i < 3 * n; ++i)
    if (!std::isfinite(x[i]))
      return true; // keep the refined positions
  for (int i = 0; i < n; ++i)
    m_topo->setPoint(m_newVertices[i], Point(x[3 * i], x[3 * i + 1], x[3 * i + 2]));
  return true;
}

} // namespace

int meshHoleFill(CompactMesh& mesh, MeshAdjTris const& adjacency,
                 MeshAdjVertices const& vertexAdjacency, MeshBoundaries const& boundaries,
                 zo::list<int> const& holes, HoleQuality quality, zoUtil::Progress& progress) {
  int const V = mesh.getNumVertices();
  if (adjacency.getNumVertices() != V || vertexAdjacency.getNumVertices() != V)
    return 0;
  HoleFiller filler(mesh, vertexAdjacency, quality, progress);
  return filler.run(adjacency, boundaries, holes);
}

} // namespace zoGeom
