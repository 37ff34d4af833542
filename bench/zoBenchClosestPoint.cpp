// Closest-point query throughput (queries/s) on bunny.obj: MeshClosestPoint over the cached vertex
// octree and triangle table, for points near the surface (within 0.5% of the box diagonal) and
// far from it (one to three diagonals from the centre), on one thread and on the shared pool with
// one query object per chunk. The one-shot vertex-based search (its short form, which finds the
// longest edge on every call, and the form given the edge length once) and the nearest-vertex
// search, which set up marks per call, run single-threaded for comparison. The mean distance found
// is reported beside each rate as a check that the runs answer the same queries.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

namespace {

using zoLinear::Point;

constexpr int kQueries = 1 << 16;

struct Scene {
  zoGeom::CompactMesh mesh;
  zoGeom::SimpleMeshCache cache;
  zo::Reference<zoGeom::Octree> octree;
  zo::Reference<zoGeom::OctreeTris> tris;
  zo::Reference<zoGeom::MeshAdjTris> adjTris;
  std::vector<Point> nearPoints;
  std::vector<Point> farPoints;
  double longestEdge = 0.0;
  bool ok = false;

  Scene() {
    std::string const path = zoBench::bunnyPath();
    if (!zoGeom::meshReadObj(mesh, zoOS::Filename(path.c_str())) || mesh.getNumTriangles() == 0)
      return;
    octree = cache.getOctree(mesh, -1);
    tris = cache.getOctreeTris(mesh);
    adjTris = cache.getAdjTris(mesh);
    longestEdge = zoGeom::meshLongestEdge(mesh);
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    double const diag = box.diagonalLength();
    Point const centre(box.centre());
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, mesh.getNumTriangles() - 1);
    float const* xyz = mesh.getVerticesRaw();
    int const* t = mesh.getTrianglesRaw();
    for (int i = 0; i < kQueries; ++i) {
      int const tri = pick(rng);
      double a = unit(rng), b = unit(rng);
      if (a + b > 1.0)
        a = 1.0 - a, b = 1.0 - b;
      zoGeom::MeshCoord const c(1.0 - a - b, a, b, tri);
      Point const onSurface = c.evaluate(xyz, t);
      zoLinear::Vector const n(zoGeom::meshTriNormal(xyz, t + 3 * tri));
      nearPoints.push_back(onSurface + (0.005 * diag * (2.0 * unit(rng) - 1.0)) * n);
      zoLinear::Vector dir(2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0);
      double const len = dir.length();
      dir = (len > 1e-9 ? 1.0 / len : 0.0) * dir;
      farPoints.push_back(centre + (diag * (1.0 + 2.0 * unit(rng))) * dir);
    }
    ok = true;
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// Runs the queries in one block per chunk, each chunk with its own query object.
class QueryAlg : public zoUtil::ThreadedAlg {
public:
  QueryAlg(std::vector<std::unique_ptr<zoGeom::MeshClosestPoint>>& queries,
           std::vector<Point> const& points)
      : m_queries(queries), m_points(points) {}

  void initialize(int count) override { m_sums.assign((size_t)count, 0.0); }
  void execute(int chunk, int count) override {
    int begin = 0, end = 0;
    blockRange((int)m_points.size(), chunk, count, begin, end);
    zoGeom::MeshClosestPoint& q = *m_queries[(size_t)chunk];
    zoGeom::MeshCoord coord;
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
      sum += q.compute(m_points[(size_t)i], &coord);
    m_sums[(size_t)chunk] = sum;
  }
  double sum() const {
    double s = 0.0;
    for (double v : m_sums)
      s += v;
    return s;
  }

private:
  std::vector<std::unique_ptr<zoGeom::MeshClosestPoint>>& m_queries;
  std::vector<Point> const& m_points;
  std::vector<double> m_sums;
};

void runPooled(benchmark::State& state, bool allThreads, bool near) {
  Scene& s = scene();
  if (!s.ok) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoUtil::ThreadPool& pool =
      allThreads ? zoUtil::ThreadPool::get() : zoUtil::ThreadPool::getSingleThreadedPool();
  std::vector<std::unique_ptr<zoGeom::MeshClosestPoint>> queries;
  for (int i = 0; i < pool.getNumThreads(); ++i)
    queries.emplace_back(new zoGeom::MeshClosestPoint(s.mesh, *s.octree, *s.tris));
  std::vector<Point> const& points = near ? s.nearPoints : s.farPoints;
  double sum = 0.0;
  for (auto _ : state) {
    QueryAlg alg(queries, points);
    pool.run(alg);
    sum = alg.sum();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
  state.counters["threads"] = pool.getNumThreads();
  state.counters["meanDist"] = sum / (double)points.size();
}

void BM_ClosestPointNear1(benchmark::State& state) { runPooled(state, false, true); }
void BM_ClosestPointNearAll(benchmark::State& state) { runPooled(state, true, true); }
void BM_ClosestPointFar1(benchmark::State& state) { runPooled(state, false, false); }
void BM_ClosestPointFarAll(benchmark::State& state) { runPooled(state, true, false); }

// The one-shot searches allocate their marks per call (O(V + T)), so they get fewer queries.
constexpr int kOneShotQueries = 1 << 10;

// Runs query(s, p) on the first kOneShotQueries near points and reports their mean result.
template <class Query> void runOneShot(benchmark::State& state, Query query) {
  Scene& s = scene();
  if (!s.ok) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  double sum = 0.0;
  for (auto _ : state) {
    sum = 0.0;
    for (int i = 0; i < kOneShotQueries; ++i)
      sum += query(s, s.nearPoints[(size_t)i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kOneShotQueries);
  state.counters["meanDist"] = sum / kOneShotQueries;
}

void BM_VertexSearchNear1(benchmark::State& state) {
  runOneShot(state, [](Scene& s, Point const& p) {
    return zoGeom::meshClosestPoint(s.mesh, *s.octree, *s.adjTris, p, nullptr);
  });
}

void BM_VertexSearchEdgeNear1(benchmark::State& state) {
  runOneShot(state, [](Scene& s, Point const& p) {
    return zoGeom::meshClosestPoint(s.mesh, *s.octree, *s.adjTris, p, s.longestEdge, DBL_MAX,
                                    nullptr, nullptr);
  });
}

void BM_ClosestVertexNear1(benchmark::State& state) {
  runOneShot(state, [](Scene& s, Point const& p) {
    return std::sqrt(zoGeom::meshClosestVertex2(s.mesh, *s.octree, p));
  });
}

} // namespace

BENCHMARK(BM_ClosestPointNear1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestPointNearAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestPointFar1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestPointFarAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexSearchNear1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexSearchEdgeNear1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestVertexNear1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// Against the best peer library, same arrays, same machine, one thread each: the bunny (arg 0)
// and the bunny subdivided twice by midpoints (arg 1).
// Build of the closest-point structure (vertex octree, triangle table, MeshClosestPoint): peer
// BVH build 36.5 / 476 ms (Embree). Near queries (within 1e-3 of the box diagonal): peer point
// query 0.56 / 0.22 M q/s. Far queries (uniform in twice the box): 71 k / 12.5 k q/s.
// Far queries each visit many leaves: fewer of them keep a run short.
constexpr int kFarQueries = 1 << 12;

struct PeerScene {
  std::unique_ptr<zoGeom::CompactMesh> mesh;
  zoGeom::SimpleMeshCache cache;
  std::unique_ptr<zoGeom::MeshClosestPoint> query;
  std::vector<Point> nearPoints, farPoints;

  explicit PeerScene(int which) {
    mesh = which == 1 ? zoBench::readSubdividedBunny() : zoBench::readBunnyMesh();
    if (!mesh)
      return;
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(*mesh, box);
    double const diag = box.diagonalLength();
    std::mt19937 rng(20261231u + static_cast<unsigned>(which));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, mesh->getNumTriangles() - 1);
    float const* xyz = mesh->getVerticesRaw();
    int const* t = mesh->getTrianglesRaw();
    for (int i = 0; i < kQueries; ++i) {
      int const tri = pick(rng);
      double a = unit(rng), b = unit(rng);
      if (a + b > 1.0)
        a = 1.0 - a, b = 1.0 - b;
      Point const onSurface = zoGeom::MeshCoord(1.0 - a - b, a, b, tri).evaluate(xyz, t);
      zoLinear::Vector dir(2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0);
      double const len = dir.length();
      dir = (len > 1e-9 ? 1e-3 * diag * unit(rng) / len : 0.0) * dir;
      nearPoints.push_back(onSurface + dir);
      Point far;
      for (int k = 0; k < 3; ++k) {
        double const lo = box[k], hi = box[k + 3], mid = 0.5 * (lo + hi);
        far[k] = mid + (hi - lo) * (2.0 * unit(rng) - 1.0);
      }
      if (i < kFarQueries)
        farPoints.push_back(far);
    }
    query.reset(new zoGeom::MeshClosestPoint(*mesh, *cache.getOctree(*mesh, -1),
                                             *cache.getOctreeTris(*mesh)));
  }
};

PeerScene& peerScene(int which) {
  static std::unique_ptr<PeerScene> scenes[2];
  if (!scenes[which])
    scenes[which].reset(new PeerScene(which));
  return *scenes[which];
}

void BM_ClosestBuild(benchmark::State& state) {
  PeerScene& s = peerScene(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, 1);
  for (auto _ : state) {
    zoGeom::SimpleMeshCache cache;
    zo::Reference<zoGeom::Octree> octree = cache.getOctree(*s.mesh, -1);
    zo::Reference<zoGeom::OctreeTris> tris = cache.getOctreeTris(*s.mesh);
    zoGeom::MeshClosestPoint query(*s.mesh, *octree, *tris);
    benchmark::DoNotOptimize(&query);
  }
  state.counters["triangles"] = s.mesh->getNumTriangles();
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

void runPeerQueries(benchmark::State& state, bool near) {
  PeerScene& s = peerScene(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  std::vector<Point> const& points = near ? s.nearPoints : s.farPoints;
  double sum = 0.0;
  for (auto _ : state) {
    sum = 0.0;
    zoGeom::MeshCoord coord;
    for (Point const& p : points)
      sum += s.query->compute(p, &coord);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
  state.counters["meanDist"] = sum / static_cast<double>(points.size());
}

void BM_ClosestNearPeer1(benchmark::State& state) { runPeerQueries(state, true); }
void BM_ClosestFarPeer1(benchmark::State& state) { runPeerQueries(state, false); }

} // namespace

BENCHMARK(BM_ClosestBuild)
    ->ArgName("subdivided")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClosestNearPeer1)
    ->ArgName("subdivided")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClosestFarPeer1)
    ->ArgName("subdivided")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
