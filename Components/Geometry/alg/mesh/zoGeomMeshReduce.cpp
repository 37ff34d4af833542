// Decimation by vertex removal. Each iteration measures every vertex's flatness (the largest
// distance of it and its neighbours from their least-squares plane), takes an independent set of
// the flattest removable interior vertices and removes them in batches: each removal flips edges
// around the vertex (refusing fold-overs) until three remain, deletes it and relaxes the flipped
// edges by the Delaunay criterion; a policy may refuse the result, which is then undone. A batch
// works on a half-edge view of the triangles within two rings of its vertices, merged back once.
// Policies: down to a fraction of the vertex count, or within a distance tolerance of every
// removed point (points stay attached to their closest triangle, re-attached in parallel after
// each merge through the octree closest-point search).
// Cost per iteration: O(V) for the flatness and a sort of V keys, plus extraction and merge of
// the batch regions; no vertex moves, so the result's vertices are a subset of the input's.
#include "Geometry/alg/mesh/zoGeomMeshReduce.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/spatial/zoGeomPlaneFit.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

using zoLinear::Point;

struct PointTriangle {
  Point a, b, c;
};

// A vertex put back after a refused retriangulation: the new half-edge vertex and the compact
// vertex it stands for, whose per-vertex data it must keep.
struct PutBack {
  int vertex;
  TopoMeshVertex replacement;
};

class MeshReduceBase {
public:
  explicit MeshReduceBase(CompactMesh& target)
      : mesh(&target), initialVertexCount(target.getNumVertices()),
        flatness(new double[static_cast<std::size_t>(std::max(initialVertexCount, 1))]) {}
  virtual ~MeshReduceBase() = default;
  MeshReduceBase(MeshReduceBase const&) = delete;
  MeshReduceBase& operator=(MeshReduceBase const&) = delete;

  void reduce(zoUtil::Progress& progress);
  void copyRemovedPoints(zo::vector<Point>& out) const {
    out.reserve(out.size() + removedPoints.size());
    out.insert(out.end(), removedPoints.begin(), removedPoints.end());
  }

  int iterationCount = 0;

protected:
  virtual bool afterVertexRemoved() { return true; }
  virtual void beginIteration(int, int, zoUtil::Progress&) {}
  virtual void endIteration() {}
  virtual void beginBatch(int, int) {}
  virtual void endBatch() {}
  virtual bool wantMore(int vertexCount) = 0;
  virtual bool acceptCandidate(int) { return true; }
  virtual bool acceptRetriangulation(int, zo::vector<PointTriangle> const&) { return true; }
  virtual void beforeMerge() {}
  virtual void afterMerge(Array<int>&) {}

  CompactMesh* mesh;
  SimpleMeshCache cache;
  int initialVertexCount;
  std::unique_ptr<double[]> flatness;
  std::deque<Point> removedPoints;
  std::unique_ptr<MeshModifyRep> region;

private:
  void computeFlatness();
  int removeVertexBatch(BitVector const& batch, Array<int>& remap);
  void selectRemovalRegion(BitVector const& W);
  int removeMarkedVertices(BitVector& W, TopoMesh& topo, bool& stopped);
  bool collapseVertexBySwaps(TopoMesh& topo, TopoMeshVertex v, int i);
  void commit(Array<int>& remap);

  zo::vector<TopoMeshEdge> m_swapped; // S1
  zo::vector<TopoMeshEdge> m_relaxed; // S2
  zo::vector<PointTriangle> m_retriangulation;
  zo::vector<TopoMeshFace> m_faces;
  zo::vector<PutBack> m_putBacks;
};

// Largest finite double: no plane can be fitted, so the vertex is the least flat.
constexpr double kNoPlane = DBL_MAX;
// Batches hold at most this many vertices while more than kOneBatch candidates remain.
constexpr int kBatchSize = 65536;
constexpr int kOneBatch = 98304;

void MeshReduceBase::computeFlatness() {
  zoOS::StopWatch watch;
  zo::Reference<MeshAdjVertices> const adj = cache.getAdjVertices(*mesh);
  int const n = mesh->getNumVertices();
  MeshVertex const* p = mesh->getVertices();
  double* out = flatness.get();
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  zoUtil::parallelFor(pool, n, 2048, [&](int begin, int end, int) {
    zo::vector<Point> points;
    points.reserve(static_cast<std::size_t>(adj->getMaxCount()) + 1);
    for (int v = begin; v < end; ++v) {
      int const* row = nullptr;
      int const k = adj->getNeighbours(v, row);
      if (k < 3) {
        out[v] = kNoPlane;
        continue;
      }
      points.clear();
      for (int j = 0; j < k; ++j)
        points.emplace_back(p[row[j]].x, p[row[j]].y, p[row[j]].z);
      points.emplace_back(p[v].x, p[v].y, p[v].z);
      zoLinear::Plane plane;
      fit(k + 1, points.data(), plane);
      double worst = 0.0;
      for (Point const& q : points)
        worst = std::max(worst, std::fabs(zoLinear::dot(q - plane.point, plane.normal)));
      // A non-finite position nearby gives NaN, which would break the sort: such a vertex is
      // never flat enough to go.
      out[v] = std::isfinite(worst) && plane.isValid() ? worst : HUGE_VAL;
    }
  });
  debugChannel().print("MeshReduce: flatness computed in %f s\n", watch.stop());
}

void MeshReduceBase::reduce(zoUtil::Progress& progress) {
  zoOS::StopWatch watch;
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  zoUtil::Ordering order;
  zo::vector<int> candidates;
  for (;;) {
    int const n = mesh->getNumVertices();
    if (!wantMore(n))
      break;
    computeFlatness();
    order.resize(n);
    // Equal flatness is ordered by index, so the order, and with it the result, is the same on
    // any thread count.
    zoUtil::smpSort(pool, order.data(), n, [keys = flatness.get()](int i, int j) {
      return keys[i] < keys[j] || (keys[i] == keys[j] && i < j);
    });
    zo::Reference<MeshAdjTris> const adjTris = cache.getAdjTris(*mesh);
    zo::Reference<MeshAdjVertices> const adjVertices = cache.getAdjVertices(*mesh);

    BitVector marked(n);
    candidates.clear();
    int remaining = n;
    for (int s = 0; s < n; ++s) {
      int const v = order[s];
      int const* row = nullptr;
      int const k = adjVertices->getNeighbours(v, row);
      if (marked.test(v) || k <= 2 || adjTris->getRowSize(v) != k || !std::isfinite(flatness[v]) ||
          !acceptCandidate(v))
        continue;
      candidates.push_back(v);
      --remaining;
      for (int j = 0; j < k; ++j)
        marked.set(row[j]);
      if (!wantMore(remaining))
        break;
    }
    int const count = static_cast<int>(candidates.size());
    if (count == 0)
      break;

    beginIteration(iterationCount, count, progress);
    ++iterationCount;
    int removedNow = 0;
    for (int next = 0; next < count;) {
      int const k = count - next > kOneBatch ? kBatchSize : count - next;
      BitVector batch(mesh->getNumVertices());
      for (int j = next; j < next + k; ++j)
        if (candidates[j] >= 0)
          batch.set(candidates[j]);
      next += k;
      beginBatch(k, count);
      Array<int> remap;
      int const m = removeVertexBatch(batch, remap);
      endBatch();
      if (progress.cancelled())
        break;
      if (m > 0) {
        removedNow += m;
        for (int j = next; j < count; ++j)
          if (candidates[j] >= 0)
            candidates[j] = candidates[j] < remap.size() ? remap[candidates[j]] : -1;
      }
    }
    endIteration();
    if (progress.cancelled())
      break;
    double const ratio = static_cast<double>(removedNow) / mesh->getNumVertices();
    if (ratio < 0.01)
      break;
  }
  debugChannel().print("MeshReduce: reduced from %d vertices to %d vertices: %f s\n",
                       initialVertexCount, mesh->getNumVertices(), watch.stop());
}

void MeshReduceBase::selectRemovalRegion(BitVector const& W) {
  mesh->getSelectedVertices() = W;
  mesh->getSelectedTriangles().resize(mesh->getNumTriangles());
  zo::Reference<MeshAdjTris> const adj = cache.getAdjTris(*mesh);
  MeshSelect select(*mesh, *adj);
  select.selectAllTrianglesFromVertices();
  select.selectVerticesFromTriangles();
  select.selectAllTrianglesFromVertices();
  select.selectVerticesFromTriangles();
}

int MeshReduceBase::removeVertexBatch(BitVector const& batch, Array<int>& remap) {
  BitVector W = batch;
  int r = 0;
  for (;;) {
    selectRemovalRegion(W);
    zo::Reference<MeshAdjTris> const adj = cache.getAdjTris(*mesh);
    region.reset(new MeshModifyRep(*mesh, *adj));
    TopoMesh* topo = region->extract();
    int const c = W.count();
    m_putBacks.clear();
    bool stopped = false;
    r = removeMarkedVertices(W, *topo, stopped);
    if (r < 1)
      break;
    // A pass the policy stopped is committed as it stands: redoing it could stop again.
    if ((3 * r) / 2 >= c || stopped) {
      commit(remap);
      break;
    }
    region.reset();
    removedPoints.erase(removedPoints.end() - r, removedPoints.end());
    mesh->clearSelection();
  }
  region.reset();
  mesh->clearSelection();
  return r;
}

// Writes the region back. A vertex put back after a refusal is new to the view, so the merge
// would give it interpolated data: it gets its own compact vertex's data back instead.
void MeshReduceBase::commit(Array<int>& remap) {
  beforeMerge();
  if (m_putBacks.empty()) {
    region->merge(remap, nullptr);
  } else {
    zo::vector<float> saved;
    int const attributes = mesh->getNumAttributes();
    for (int a = 1; a < attributes; ++a) {
      MeshAttributes const* attr = mesh->getAttributes(a);
      int const dim = attr ? attr->getDimension() : 0;
      float const* data = attr ? attr->getData() : nullptr;
      for (PutBack const& pb : m_putBacks)
        for (int d = 0; d < dim; ++d)
          saved.push_back(data ? data[static_cast<std::size_t>(pb.vertex) * dim + d] : 0.0f);
    }
    ArrayMap<TopoMeshVertex, int> vertexIndex;
    region->merge(remap, &vertexIndex);
    std::size_t at = 0;
    for (int a = 1; a < attributes; ++a) {
      MeshAttributes* attr = mesh->getAttributes(a);
      int const dim = attr ? attr->getDimension() : 0;
      float* data = attr ? attr->getData() : nullptr;
      for (PutBack const& pb : m_putBacks) {
        int const to = vertexIndex.find(pb.replacement);
        for (int d = 0; d < dim; ++d, ++at)
          if (data && to >= 0 && to < mesh->getNumVertices())
            data[static_cast<std::size_t>(to) * dim + d] = saved[at];
      }
    }
  }
  afterMerge(remap);
}

int MeshReduceBase::removeMarkedVertices(BitVector& W, TopoMesh& topo, bool& stopped) {
  int removed = 0;
  int const n = mesh->getNumVertices();
  for (int i = W.nextSet(0); i >= 0 && i < n; i = W.nextSet(i + 1)) {
    TopoMeshVertex const v = region->getTopoMeshVertex(i);
    if (!v) {
      W.clear(i);
      continue;
    }
    Point const p = v.point();
    if (!collapseVertexBySwaps(topo, v, i)) {
      W.clear(i);
      continue;
    }
    ++removed;
    removedPoints.push_back(p);
    if (!afterVertexRemoved()) {
      stopped = true;
      return removed;
    }
  }
  return removed;
}

// One closed fan of distinct neighbours: the only star deleteVertex merges into a face.
bool closedFan(TopoMeshVertex v) {
  if (v.onBoundary())
    return false;
  int const valence = v.valence();
  TopoMeshEdge const first = v.firstEdge();
  TopoMeshEdge e = first;
  for (int k = 0; k < valence; ++k) {
    TopoMeshEdge const t = e.twin();
    if (!t || t.origin() != e.destination())
      return false;
    e = t.next();
    if (e == first)
      return k == valence - 1;
  }
  return false;
}

bool MeshReduceBase::collapseVertexBySwaps(TopoMesh& topo, TopoMeshVertex v, int i) {
  m_swapped.clear();
  m_relaxed.clear();
  auto undo = [&topo](zo::vector<TopoMeshEdge> const& edges) {
    for (auto it = edges.rbegin(); it != edges.rend(); ++it)
      topo.swapEdge(*it);
  };
  int d = v.valence();
  TopoMeshEdgeVertexIterator it(v, false);
  it.next();
  while (d > 3) {
    TopoMeshEdge const e = it.current();
    if (!e)
      break;
    it.next();
    bool veto = false;
    MeshEdgeSwapper::preventFoldover(e, veto);
    if (!veto && topo.swapEdge(e)) {
      m_swapped.push_back(e);
      --d;
    }
  }
  if (d != 3 || v.valence() != 3 || !closedFan(v)) {
    undo(m_swapped);
    return false;
  }
  {
    TopoMeshEdge const e = v.firstEdge();
    TopoMeshVertex const a = e.destination(), b = e.next().destination(),
                         c = e.twin().next().destination();
    if (a == b || b == c || c == a) {
      undo(m_swapped);
      return false;
    }
  }
  Point const p = v.point();
  region->removeVertex(v);
  TopoMeshFace const F = topo.deleteVertex(v);
  TopoMeshVertex const a = F.firstEdge().origin(), b = F.firstEdge().next().origin();
  // Up to 10 sweeps; a sweep that flips nothing leaves the same state for the next one, which
  // would flip nothing either.
  for (int sweep = 0; sweep < 10; ++sweep) {
    std::size_t const flips = m_relaxed.size();
    for (TopoMeshEdge e : m_swapped) {
      bool veto = false;
      MeshEdgeSwapper::minimizeOppositeAngleSum(e, veto);
      if (!veto && topo.swapEdge(e))
        m_relaxed.push_back(e);
    }
    if (m_relaxed.size() == flips)
      break;
  }
  m_faces.clear();
  m_faces.push_back(F);
  for (TopoMeshEdge e : m_swapped)
    for (TopoMeshFace f : {e.face(), e.twin().face()})
      if (std::find(m_faces.begin(), m_faces.end(), f) == m_faces.end())
        m_faces.push_back(f);
  m_retriangulation.clear();
  for (TopoMeshFace f : m_faces) {
    TopoMeshEdge const e = f.firstEdge();
    m_retriangulation.push_back(
        {e.origin().point(), e.next().origin().point(), e.next().next().origin().point()});
  }
  if (acceptRetriangulation(i, m_retriangulation))
    return true;
  undo(m_relaxed);
  TopoMeshEdge const ab = topo.findEdge(a, b);
  if (!ab) {
    undo(m_swapped);
    return false;
  }
  TopoMeshVertex const back = topo.subdivideFace(ab.face(), p);
  m_putBacks.push_back({i, back});
  undo(m_swapped);
  return false;
}

class MeshReduceFraction : public MeshReduceBase {
public:
  MeshReduceFraction(CompactMesh& target, double fraction)
      : MeshReduceBase(target), targetVertexCount(targetFor(initialVertexCount, fraction)) {}
  ~MeshReduceFraction() override = default;

protected:
  bool afterVertexRemoved() override {
    std::size_t const q = removedPoints.size();
    if (q % 100 == 0 && progress) {
      if (progress->cancelled())
        return false;
      double const f = static_cast<double>(q) / (initialVertexCount - targetVertexCount);
      if (f <= 1.0)
        progress->set(f);
    }
    return true;
  }
  void beginIteration(int, int, zoUtil::Progress& p) override { progress = &p; }
  void endIteration() override { progress = nullptr; }
  bool wantMore(int vertexCount) override { return targetVertexCount < vertexCount; }

private:
  // (int)(count * fraction), with fractions outside [0, 1] (and NaN) taken to their end, as
  // the cast of a value out of int's range is undefined.
  static int targetFor(int count, double fraction) {
    if (!(fraction < 1.0))
      return count;
    if (!(fraction > 0.0))
      return 0;
    return static_cast<int>(count * fraction);
  }

  int targetVertexCount;
  zoUtil::Progress* progress = nullptr;
};

// Attaches points to their closest triangle of the mesh, one block of the pending list per
// chunk, each chunk with its own search object.
class TriangleToVertices : public zoUtil::ThreadedAlg {
public:
  TriangleToVertices(CompactMesh const& m, Octree const& o, OctreeTris const& t,
                     std::deque<Point> const& q, Array<int> const& todo, Array<int>& out)
      : mesh(&m), octree(&o), octreeTris(&t), points(&q), pending(&todo), pairs(&out) {}
  ~TriangleToVertices() override = default;

  void initialize(int chunkCount) override {
    results.insert(results.end(), static_cast<std::size_t>(chunkCount), 0.0);
  }
  void execute(int chunk, int chunkCount) override {
    int begin = 0, end = 0;
    blockRange(pending->size(), chunk, chunkCount, begin, end);
    double largest = 0.0;
    if (begin < end) {
      MeshClosestPoint closest(*mesh, *octree, *octreeTris);
      int const size = end - begin;
      for (int j = 0; j < size; ++j) {
        int const h = (*pending)[begin + j];
        MeshCoord coord(0.0, 0.0, 0.0, -1);
        double const dist = closest.compute((*points)[static_cast<std::size_t>(h)], &coord);
        // Nothing found (no usable triangle): the point stays unattached and measures nothing.
        if (coord.getTriangle() >= 0)
          largest = std::max(largest, dist);
        (*pairs)[2 * h] = coord.getTriangle();
        (*pairs)[2 * h + 1] = h;
        if (j % 1000 == 0) {
          if (cancelled(chunk))
            break;
          updateProgress(chunk, static_cast<double>(j) / size);
        }
      }
    }
    results[static_cast<std::size_t>(chunk)] = largest;
  }

  CompactMesh const* mesh;
  Octree const* octree;
  OctreeTris const* octreeTris;
  std::deque<Point> const* points;
  Array<int> const* pending;
  Array<int>* pairs;
  zo::vector<double> results;
};

class MeshReduceTolerance : public MeshReduceBase {
public:
  MeshReduceTolerance(CompactMesh& target, double tol) : MeshReduceBase(target), tolerance(tol) {}
  ~MeshReduceTolerance() override = default;

  double maxDeviation = 0.0;

protected:
  void beginIteration(int i, int candidates, zoUtil::Progress& progress) override {
    double s;
    if (i == 0) {
      s = 0.1;
      progressGiven = 0.1;
    } else {
      if (i == 1) {
        // Iterations until the candidate count, shrinking at the rate seen so far, is 1 % of
        // the first; a count that did not shrink gives no rate, so a fixed guess stands in.
        double const ratio = static_cast<double>(candidates) / previousCandidateCount;
        double estimate = 10.0;
        if (ratio > 0.0 && ratio < 1.0)
          estimate = std::ceil(std::log(0.01) / std::log(ratio));
        estimatedIterations = static_cast<int>(std::min(std::max(estimate, 1.0), 1e6));
      }
      s = i < estimatedIterations ? 0.9 / estimatedIterations : 0.5 * progressGiven;
      s = std::min(std::max(s, 0.0), 1.0);
      progressGiven += s;
    }
    previousCandidateCount = candidates;
    progress.subPhase(s, iterationProgress);
  }
  void endIteration() override {
    iterationProgress.set(1.0);
    char caption[64];
    std::snprintf(caption, sizeof caption, "Reducing (%d verts)", mesh->getNumVertices());
    iterationProgress.setCaption(caption);
  }
  void beginBatch(int batchCount, int candidates) override {
    iterationProgress.subPhase(static_cast<double>(batchCount) / candidates, batchProgress);
  }
  void endBatch() override { batchProgress.set(1.0); }
  bool wantMore(int) override { return true; }
  bool acceptCandidate(int v) override { return tolerance > flatness[v]; }
  bool acceptRetriangulation(int v, zo::vector<PointTriangle> const& triangles) override;
  void beforeMerge() override {
    if (attachedPoints.hasSets()) {
      int const T = mesh->getNumTriangles();
      savedTriangles.resize(T);
      std::copy(mesh->getTriangles(), mesh->getTriangles() + T, savedTriangles.data());
    }
  }
  void afterMerge(Array<int>& remap) override;

private:
  bool near(Point const& p, zo::vector<PointTriangle> const& triangles) const {
    double const tol2 = tolerance * tolerance;
    for (PointTriangle const& t : triangles) {
      MeshCoordBase coord;
      if (coord.projectBase(t.a, t.b, t.c, p) &&
          (coord.evaluateBase(t.a, t.b, t.c) - p).length2() <= tol2)
        return true;
    }
    return false;
  }

  double tolerance;
  ArrayOfSets attachedPoints;
  Array<MeshTriangle> savedTriangles;
  int previousCandidateCount = 0;
  int estimatedIterations = 1;
  double progressGiven = 0.0;
  zoUtil::Progress iterationProgress;
  zoUtil::Progress batchProgress;
};

bool MeshReduceTolerance::acceptRetriangulation(int v, zo::vector<PointTriangle> const& triangles) {
  MeshVertex const& pv = mesh->getVertices()[v];
  if (!near(Point(pv.x, pv.y, pv.z), triangles))
    return false;
  if (!attachedPoints.hasSets())
    return true;
  zo::Reference<MeshAdjTris> const adj = cache.getAdjTris(*mesh);
  int const* tris = nullptr;
  int const n = adj->getRow(v, tris);
  for (int k = 0; k < n; ++k) {
    int const* members = nullptr;
    int const m = attachedPoints.getSet(tris[k], members);
    for (int j = 0; j < m; ++j)
      if (!near(removedPoints[static_cast<std::size_t>(members[j])], triangles))
        return false;
  }
  return true;
}

void MeshReduceTolerance::afterMerge(Array<int>& remap) {
  int const d = static_cast<int>(removedPoints.size());
  Array<int> pairs(2 * d);
  for (int q = 0; q < d; ++q) {
    pairs[2 * q] = -1;
    pairs[2 * q + 1] = q;
  }
  BitVector carried(d);
  zo::Reference<MeshAdjTris> const adj = cache.getAdjTris(*mesh);
  MeshTriangle const* tris = mesh->getTriangles();
  auto mapped = [&remap](int v) { return v >= 0 && v < remap.size() ? remap[v] : -1; };
  for (int i = 0; i < savedTriangles.size(); ++i) {
    int const* members = nullptr;
    int const m = attachedPoints.getSet(i, members);
    if (m == 0)
      continue;
    MeshTriangle const& t = savedTriangles[i];
    int const a = mapped(t.v0), b = mapped(t.v1), c = mapped(t.v2);
    if (a < 0 || b < 0 || c < 0)
      continue;
    int const* around = nullptr;
    int const n = adj->getRow(a, around);
    for (int k = 0; k < n; ++k) {
      MeshTriangle const& u = tris[around[k]];
      if (u.v0 == a && u.v1 == b && u.v2 == c) {
        for (int j = 0; j < m; ++j) {
          int const q = members[j];
          carried.set(q);
          pairs[2 * q] = around[k];
        }
        break;
      }
    }
  }
  Array<int> pending(d - carried.count());
  for (int q = 0, j = 0; q < d; ++q)
    if (!carried.test(q))
      pending[j++] = q;
  zo::Reference<OctreeTris> const octreeTris = cache.getOctreeTris(*mesh);
  zo::Reference<Octree> const octree = cache.getOctree(*mesh, 64);
  TriangleToVertices attach(*mesh, *octree, *octreeTris, removedPoints, pending, pairs);
  attach.setProgress(batchProgress);
  zoUtil::ThreadPool::get().run(attach);
  for (double g : attach.results)
    maxDeviation = std::max(maxDeviation, g);
  if (batchProgress.cancelled())
    return;
  attachedPoints.assignFromPairs(mesh->getNumTriangles(), d, pairs.data());
  savedTriangles.resize(0);
}

} // namespace

void meshReduceToFraction(CompactMesh& mesh, double fraction, zoUtil::Progress& progress,
                          zo::vector<Point>& removed) {
  MeshReduceFraction policy(mesh, fraction);
  policy.reduce(progress);
  policy.copyRemovedPoints(removed);
}

double meshReduceWithTolerance(CompactMesh& mesh, double tolerance, zoUtil::Progress& progress,
                               zo::vector<Point>& removed) {
  zoOS::StopWatch watch;
  MeshReduceTolerance policy(mesh, tolerance);
  policy.reduce(progress);
  policy.copyRemovedPoints(removed);
  debugChannel().print("meshReduce: iterations(%d): %f s\n", policy.iterationCount, watch.stop());
  return policy.maxDeviation;
}

} // namespace zoGeom
