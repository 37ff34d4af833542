// Vertex compaction, deletion of selections and extraction of subsets, with one plain integer
// sort of the same size as the yardstick for compaction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "zoBenchSupport.h"

namespace {

// n vertices in the unit cube, a quarter of them copies of others, shuffled, and n / 3
// triangles over them.
zoGeom::CompactMesh duplicatedMesh(int n) {
  std::mt19937 rng(12345u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int const unique = n - n / 4;
  std::vector<zoGeom::MeshVertex> v(static_cast<std::size_t>(n));
  for (int i = 0; i < unique; ++i)
    v[i].set(unit(rng), unit(rng), unit(rng));
  std::uniform_int_distribution<int> pick(0, unique - 1);
  for (int i = unique; i < n; ++i)
    v[i] = v[pick(rng)];
  std::shuffle(v.begin(), v.end(), rng);
  zoGeom::CompactMesh mesh(n);
  std::copy(v.begin(), v.end(), mesh.getVertices());
  std::vector<int> corners(static_cast<std::size_t>(n / 3 * 3));
  std::iota(corners.begin(), corners.end(), 0);
  mesh.copyTriangles(n / 3, corners.data());
  return mesh;
}

// A grid of side x side vertices and 2 (side - 1)^2 triangles.
zoGeom::CompactMesh gridMesh(int side) {
  zoGeom::CompactMesh mesh(side * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      mesh.getVertices()[j * side + i].set(float(i), float(j), 0.0f);
  std::vector<int> corners;
  corners.reserve(std::size_t(6) * (side - 1) * (side - 1));
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      int const a = j * side + i;
      corners.insert(corners.end(), {a, a + 1, a + side, a + 1, a + side + 1, a + side});
    }
  mesh.copyTriangles(int(corners.size() / 3), corners.data());
  return mesh;
}

using zoBench::setThreads;

// Args: vertex count, threads (0: one per hardware thread).
void BM_Compact(benchmark::State& state) {
  setThreads(state, int(state.range(1)));
  zoGeom::CompactMesh const source = duplicatedMesh(int(state.range(0)));
  int kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<zoGeom::CompactMesh>(source);
    auto remap = std::make_unique<zoGeom::Remap>();
    state.ResumeTiming();
    zoUtil::Progress progress;
    zoGeom::meshCompact(*mesh, progress, *remap);
    // Freeing the input and the result is the caller's work, not the compaction's.
    state.PauseTiming();
    kept = mesh->getNumVertices();
    mesh.reset();
    remap.reset();
    state.ResumeTiming();
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  zoUtil::ThreadPool::setSharedThreadCount(0);
}
BENCHMARK(BM_Compact)
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 0})
    ->Args({1 << 22, 1})
    ->Args({1 << 22, 0})
    ->Unit(benchmark::kMillisecond);

// The yardstick: one serial std::sort of as many random int keys.
void BM_StdSortInts(benchmark::State& state) {
  std::mt19937 rng(12345u);
  std::vector<int> keys(static_cast<std::size_t>(state.range(0)));
  for (int& k : keys)
    k = int(rng());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> work = keys;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortInts)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

// Every corner on a vertex of its own, welded back (the exact weld): arg 0 the bunny (208,998
// points), 1 the bunny subdivided twice by midpoints (3.3 M points), 2 the 1000 x 1000 grid of
// 2 M triangles (6 M points); threads 1 or 0 (all).
// Best peer library on one thread, same arrays, same machine: 7.4 / 173 / 290 ms (meshoptimizer
// generateVertexRemap).
zoGeom::CompactMesh const* unweldedSource(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> sources[3];
  if (!sources[which]) {
    std::unique_ptr<zoGeom::CompactMesh> base;
    if (which == 2) {
      base = std::make_unique<zoGeom::CompactMesh>(gridMesh(1001));
    } else {
      base = zoBench::readBunnyMesh();
      if (!base)
        return nullptr;
      if (which == 1)
        for (int k = 0; k < 2; ++k)
          zoBench::subdivideMidpoints(*base);
    }
    int const nt = base->getNumTriangles();
    auto source = std::make_unique<zoGeom::CompactMesh>(3 * nt);
    std::vector<int> corners(std::size_t(3) * nt);
    for (int t = 0; t < nt; ++t)
      for (int c = 0; c < 3; ++c) {
        source->getVertices()[3 * t + c] = base->getVertices()[base->getTriangles()[t][c]];
        corners[std::size_t(3 * t + c)] = 3 * t + c;
      }
    source->copyTriangles(nt, corners.data());
    sources[which] = std::move(source);
  }
  return sources[which].get();
}

void BM_CompactUnwelded(benchmark::State& state) {
  zoGeom::CompactMesh const* source = unweldedSource(int(state.range(0)));
  if (!source) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  setThreads(state, int(state.range(1)));
  int kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<zoGeom::CompactMesh>(*source);
    state.ResumeTiming();
    zoUtil::Progress progress;
    zoGeom::meshCompact(*mesh, progress);
    state.PauseTiming();
    kept = mesh->getNumVertices();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * source->getNumVertices());
  zoUtil::ThreadPool::setSharedThreadCount(0);
}
BENCHMARK(BM_CompactUnwelded)
    ->ArgNames({"mesh", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Half the triangles (the lower rows) of a grid of 2 M triangles, with their vertices.
void BM_DeleteHalf(benchmark::State& state) {
  int const side = 1001;
  zoGeom::CompactMesh source = gridMesh(side);
  int const nt = source.getNumTriangles();
  for (int t = 0; t < nt / 2; ++t) {
    source.getSelectedTriangles().set(t);
    for (int c = 0; c < 3; ++c)
      source.getSelectedVertices().set(source.getTriangles()[t][c]);
  }
  int kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zoGeom::CompactMesh mesh = source;
    state.ResumeTiming();
    zoGeom::MeshDeleteSelected deleter(mesh);
    deleter();
    kept = mesh.getNumTriangles();
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * nt);
}
BENCHMARK(BM_DeleteHalf)->Unit(benchmark::kMillisecond);

// The lower half of the same grid, with normals and UVs, into another mesh.
void BM_ExtractHalf(benchmark::State& state) {
  int const side = 1001;
  zoGeom::CompactMesh source = gridMesh(side);
  source.allocNormalArray();
  source.allocUVArray();
  int const nt = source.getNumTriangles();
  std::vector<int> tris(static_cast<std::size_t>(nt / 2));
  std::iota(tris.begin(), tris.end(), 0);
  std::vector<int> verts(static_cast<std::size_t>(side * (side / 2 + 1)));
  std::iota(verts.begin(), verts.end(), 0);
  zoGeom::MeshSubset const subset(int(verts.size()), verts.data(), int(tris.size()), tris.data());
  for (auto _ : state) {
    zoGeom::CompactMesh dst;
    zoGeom::meshExtract(dst, source, subset);
    benchmark::DoNotOptimize(dst.getTriangles());
  }
  state.SetItemsProcessed(state.iterations() * (nt / 2));
}
BENCHMARK(BM_ExtractHalf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
