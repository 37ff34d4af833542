// Adjacency builders on a synthetic grid of 2 M triangles and on the bunny, with one thread and
// with every hardware thread. Throughput is triangle corners per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

// The tests' OBJ reading, compiled in so the bench needs no test library.

namespace {

// 1000 x 1000 quads, two triangles each: 2 M triangles, 1 M vertices.
zoGeom::CompactMesh const& grid() {
  static zoGeom::CompactMesh const mesh = [] {
    int const n = 1000;
    std::vector<int> const c = zoBench::gridTriangles(n);
    zoGeom::CompactMesh m((n + 1) * (n + 1));
    m.copyTriangles(static_cast<int>(c.size() / 3), c.data());
    return m;
  }();
  return mesh;
}

// Null when bunny.obj cannot be read.
zoGeom::CompactMesh const* bunny() {
  static std::unique_ptr<zoGeom::CompactMesh> const mesh = zoBench::readBunnyMesh();
  return mesh.get();
}

zoGeom::CompactMesh const* meshOf(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh const* mesh = state.range(0) == 0 ? &grid() : bunny();
  if (!mesh)
    state.SkipWithError("bunny.obj not found");
  return mesh;
}

void setCorners(benchmark::State& state, zoGeom::CompactMesh const& mesh) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3 * mesh.getNumTriangles());
}

void BM_MeshAdjTris(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshAdjTris out;
  for (auto _ : state) {
    zoGeom::meshAdjTris(*mesh, out);
    benchmark::DoNotOptimize(out.getElements());
  }
  setCorners(state, *mesh);
}

void BM_MeshAdjVertices(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*mesh, adj);
  zoGeom::MeshAdjVertices out;
  for (auto _ : state) {
    zoGeom::meshAdjVertices(*mesh, adj, out);
    benchmark::DoNotOptimize(out.getRows());
  }
  state.counters["maxCount"] = out.getMaxCount();
  setCorners(state, *mesh);
}

void BM_MeshTriAdjTris(benchmark::State& state) {
  zoGeom::CompactMesh const* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshTriAdjTris out;
  for (auto _ : state) {
    zoGeom::meshTriAdjTris(*mesh, out);
    benchmark::DoNotOptimize(out.getData().getElements());
  }
  setCorners(state, *mesh);
}

} // namespace

BENCHMARK(BM_MeshAdjTris)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshAdjVertices)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshTriAdjTris)->Apply(zoBench::meshesAndThreads);

BENCHMARK_MAIN();
