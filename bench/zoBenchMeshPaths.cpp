// Queries along mesh edges and line networks, and size-bounded partitions: single-source shortest
// paths (vertices settled per second) on the bunny subdivided twice (557,330 vertices) and on a
// 1000 x 1000 vertex grid; line proximity (line ends per second) on the grid's edges with d half
// an edge; MeshPartition (triangles per second) of the grid at size 10,000; MeshClosestPtOnLine
// (queries per second) near a shortest path across the bunny, on one thread and on the pool.
// The three first are serial by design; each figure carries a check value (the sum of finite
// distances, the listed pairs, the subset count, the mean distance found).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPtOnLine.h"
#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshPartition.h"
#include "Geometry/alg/mesh/zoGeomMeshShortestPath.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

struct Graph {
  zoGeom::CompactMesh mesh;
  zoGeom::MeshAdjTris tris;
  zoGeom::MeshAdjVertices vertices;
  bool ok = false;
  void finish() {
    zoGeom::meshAdjTris(mesh, tris);
    zoGeom::meshAdjVertices(mesh, tris, vertices);
    ok = mesh.getNumTriangles() > 0;
  }
};

// 1000 x 1000 vertices on the low wave of the support header.
Graph& grid() {
  static Graph g = [] {
    Graph out;
    std::vector<float> const p = zoBench::wavyGridPoints(1000);
    std::vector<int> const t = zoBench::gridTriangles(999);
    out.mesh.copyVertices(1000 * 1000, p.data());
    out.mesh.copyTriangles(static_cast<int>(t.size() / 3), t.data());
    out.finish();
    return out;
  }();
  return g;
}

// The bunny, subdivided twice when asked.
Graph& bunny(bool subdivided) {
  static Graph plain, fine;
  Graph& g = subdivided ? fine : plain;
  if (!g.ok) {
    std::unique_ptr<zoGeom::CompactMesh> m =
        subdivided ? zoBench::readSubdividedBunny() : zoBench::readBunnyMesh();
    if (!m)
      return g;
    g.mesh = *m;
    g.finish();
  }
  return g;
}

// Arguments: mesh (0 grid, 1 bunny subdivided twice).
void BM_SingleSourceShortestPath(benchmark::State& state) {
  Graph& g = state.range(0) ? bunny(true) : grid();
  if (!g.ok) {
    state.SkipWithError("mesh not available");
    return;
  }
  zoGeom::Array<double> dist;
  zoGeom::Array<int> pred;
  for (auto _ : state) {
    zoGeom::meshSingleSourceShortestPath(g.mesh, g.vertices, 0, dist, pred);
    benchmark::DoNotOptimize(dist.data());
  }
  double sum = 0.0;
  for (int v = 0; v < dist.size(); ++v)
    if (dist[v] < DBL_MAX)
      sum += dist[v];
  state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(g.mesh.getNumVertices()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.counters["sumDistances"] = sum;
}
BENCHMARK(BM_SingleSourceShortestPath)
    ->ArgName("bunny4x")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The grid's edges as its line array, its vertex octree at leaf size 32 and its line table.
struct GridLines {
  zoGeom::CompactMesh mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeLines lines;
  GridLines() {
    mesh = grid().mesh;
    int n = 0;
    int* edges = nullptr;
    zoGeom::meshTrianglesAsLines(mesh, n, edges);
    mesh.resizeLineArray(n);
    std::copy(edges, edges + 2 * static_cast<std::size_t>(n), mesh.getLinesRaw());
    delete[] edges;
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    zoGeom::Octree built(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, 32);
    octree.swap(built);
    zoGeom::meshOctreeLines(mesh, octree, lines);
  }
};

void BM_LineProximityCompute(benchmark::State& state) {
  static GridLines g;
  double const d = 0.5 / 999.0; // half an edge
  zoGeom::MeshLineProximity proximity(g.mesh, g.octree, g.lines);
  for (auto _ : state) {
    proximity.compute(d);
    benchmark::DoNotOptimize(proximity.closeLines.getElements());
  }
  state.counters["ends/s"] = benchmark::Counter(static_cast<double>(g.mesh.getNumVertices()),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines"] = g.mesh.getNumLines();
  state.counters["pairs"] = proximity.closeLines.getNumElements();
}
BENCHMARK(BM_LineProximityCompute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshPartition(benchmark::State& state) {
  Graph& g = grid();
  std::size_t subsets = 0;
  for (auto _ : state) {
    zoGeom::MeshPartition partition(g.mesh, g.tris, 10000);
    subsets = partition.partition().size();
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(g.mesh.getNumTriangles()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
  state.counters["subsets"] = static_cast<double>(subsets);
}
BENCHMARK(BM_MeshPartition)->Unit(benchmark::kMillisecond)->UseRealTime();

// Queries within 1 % of the box diagonal of the vertices of a shortest path across the bunny.
// Arguments: threads (1, or 0 for every hardware thread).
void BM_MeshClosestPtOnLine(benchmark::State& state) {
  Graph& g = bunny(false);
  if (!g.ok) {
    state.SkipWithError("bunny.obj not available");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  zoGeom::Array<int> path;
  zoGeom::meshShortestPathBetweenVertices(g.mesh, g.vertices, 0, g.mesh.getNumVertices() / 2, path);
  zoGeom::MeshSequence line;
  line.resize(path.size(), 1);
  line.getLengths()[0] = path.size();
  std::copy(path.data(), path.data() + path.size(), line.getPoints());
  line.clearRowStarts();
  zoGeom::MeshClosestPtOnLine const closest(g.mesh, g.tris, line);
  zoGeom::BoundingBox box;
  zoGeom::meshBoundingBox(g.mesh, box);
  double const r = 0.01 * box.diagonalLength();
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> off(-r, r);
  constexpr int kQueries = 1 << 14;
  std::vector<zoLinear::Point> q;
  for (int i = 0; i < kQueries; ++i) {
    zoGeom::MeshVertex const& v = g.mesh.getVertices()[path[static_cast<int>(rng() % path.size())]];
    q.emplace_back(v.x + off(rng), v.y + off(rng), v.z + off(rng));
  }
  std::vector<zoGeom::MeshCoord> out(kQueries);
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  for (auto _ : state)
    zoUtil::parallelFor(pool, kQueries, 256, [&](int begin, int end, int) {
      for (int i = begin; i < end; ++i)
        out[static_cast<std::size_t>(i)] = closest(q[i]);
    });
  double sum = 0.0;
  for (int i = 0; i < kQueries; ++i)
    sum += zoLinear::distance(out[i].evaluate(g.mesh.getVerticesRaw(), g.mesh.getTrianglesRaw()),
                              q[i]);
  state.counters["queries/s"] =
      benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["meanDistance"] = sum / kQueries;
  state.counters["pathVertices"] = path.size();
}
BENCHMARK(BM_MeshClosestPtOnLine)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
