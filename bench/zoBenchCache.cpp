// Derived data of the mesh cache on a synthetic grid of 2 M triangles (with 2,500 holes) and on
// the bunny, with one thread and with every hardware thread: the triangle and line partitions of
// a leaf-16 vertex octree, the boundary loops (alone, and through a fresh cache with the
// adjacency they need) and the area. Throughput is triangles (lines, vertices) per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

// The tests' OBJ reading, compiled in so the bench needs no test library.

namespace {

// The mesh's edges become its line array, so the line partition has work of the same size.
void addEdgesAsLines(zoGeom::CompactMesh& m) {
  int n = 0;
  int* lines = nullptr;
  zoGeom::meshTrianglesAsLines(m, n, lines);
  m.resizeLineArray(n);
  if (n > 0)
    std::copy(lines, lines + 2 * n, m.getLinesRaw());
  delete[] lines;
}

// 1000 x 1000 quads on a gentle wave, two triangles each, without every quad (10 + 20a, 10 + 20b):
// 1,995,000 triangles, 2,501 boundary loops, UVs from x and y.
zoGeom::CompactMesh const& grid() {
  static zoGeom::CompactMesh const mesh = [] {
    int const n = 1000, W = n + 1;
    std::vector<float> xyz;
    xyz.reserve(3 * static_cast<std::size_t>(W) * W);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        xyz.insert(xyz.end(), {float(i), float(j),
                               static_cast<float>(3.0 * std::sin(i * 0.05) * std::cos(j * 0.03))});
    std::vector<int> c;
    c.reserve(static_cast<std::size_t>(6) * n * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (i % 20 == 10 && j % 20 == 10)
          continue;
        int const a = j * W + i, b = a + 1, d = a + W, e = d + 1;
        c.insert(c.end(), {a, b, e, a, e, d});
      }
    zoGeom::CompactMesh m(W * W);
    m.copyVertices(W * W, xyz.data());
    m.copyTriangles(static_cast<int>(c.size() / 3), c.data());
    zoGeom::MeshUV* uv = m.allocUVArray();
    for (int v = 0; v < W * W; ++v)
      uv[v].set(xyz[3 * v] / n, xyz[3 * v + 1] / n);
    addEdgesAsLines(m);
    return m;
  }();
  return mesh;
}

// Null when bunny.obj cannot be read.
zoGeom::CompactMesh const* bunny() {
  static std::unique_ptr<zoGeom::CompactMesh> const mesh = [] {
    auto m = zoBench::readBunnyMesh();
    if (m)
      addEdgesAsLines(*m);
    return m;
  }();
  return mesh.get();
}

zoGeom::CompactMesh const* meshOf(benchmark::State& state) {
  zoUtil::ThreadPool::setSharedThreadCount(static_cast<int>(state.range(1)));
  state.counters["threads"] = zoUtil::ThreadPool::get().getNumThreads();
  zoGeom::CompactMesh const* mesh = state.range(0) == 0 ? &grid() : bunny();
  if (!mesh)
    state.SkipWithError("bunny.obj not found");
  return mesh;
}

zoGeom::Octree octreeOf(zoGeom::CompactMesh const& mesh) {
  zoGeom::BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  return zoGeom::Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, 16);
}

// Pairs per item: how many leaves each item was listed in.
double pairsPerItem(zoGeom::OctreeItemSets const& sets, int items) {
  return items > 0 ? double(sets.getData().getNumElements()) / items : 0.0;
}

void BM_OctreeTris(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::Octree const octree = octreeOf(*mesh);
  zoGeom::OctreeTris out;
  for (auto _ : state) {
    zoGeom::computeOctreeTris(*mesh, octree, out);
    benchmark::DoNotOptimize(out.getData().getElements());
  }
  state.counters["voxels"] = octree.getNumVoxels();
  state.counters["voxels/tri"] = pairsPerItem(out, mesh->getNumTriangles());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumTriangles());
}

void BM_OctreeLines(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::Octree const octree = octreeOf(*mesh);
  zoGeom::OctreeLines out;
  for (auto _ : state) {
    zoGeom::meshOctreeLines(*mesh, octree, out);
    benchmark::DoNotOptimize(out.getData().getElements());
  }
  state.counters["voxels/line"] = pairsPerItem(out, mesh->getNumLines());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumLines());
}

// The loop walk alone, over adjacency built beforehand; items are vertices.
void BM_Boundaries(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjTris(*mesh, adj);
  zoGeom::meshAdjVertices(*mesh, adj, adjV);
  zoGeom::MeshBoundaries out;
  for (auto _ : state) {
    zoGeom::meshComputeBoundary(*mesh, adj, adjV, out);
    benchmark::DoNotOptimize(out.getStart(0));
  }
  state.counters["loops"] = out.size();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumVertices());
}

// What a first getBoundaries costs: both adjacencies and the walk. Items are triangles.
void BM_CacheBoundaries(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  int loops = 0;
  for (auto _ : state) {
    zoGeom::SimpleMeshCache cache;
    loops = cache.getBoundaries(*mesh)->size();
  }
  state.counters["loops"] = loops;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumTriangles());
}

void BM_MeshArea(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshChannel const channel = static_cast<zoGeom::MeshChannel>(state.range(2));
  float area = 0.0f;
  for (auto _ : state) {
    area = zoGeom::meshArea(*mesh, channel);
    benchmark::DoNotOptimize(area);
  }
  state.counters["area"] = area;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumTriangles());
}

// The same with the channel: 0 positions, 2 UVs (the grid only; the bunny has none).
void meshesThreadsChannels(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bunny", "threads", "channel"});
  for (int threads : {1, 0}) {
    b->Args({0, threads, 0});
    b->Args({0, threads, 2});
    b->Args({1, threads, 0});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_OctreeTris)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_OctreeLines)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_Boundaries)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_CacheBoundaries)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshArea)->Apply(meshesThreadsChannels);

BENCHMARK_MAIN();
