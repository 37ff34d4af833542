// Splitting a mesh into pieces of bounded vertex count: the bunny subdivided twice by edge
// midpoints (1.1 M triangles) into pieces of fewer than 64 and 65,536 vertices, and the bunny
// itself. Items are triangles. Quality figures: the piece count and the mean fill, each piece's
// vertex count over the size, averaged over the pieces. The partition runs on the caller's
// thread; the adjacency it starts from uses the pool.
#include <benchmark/benchmark.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshSplit.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

namespace {

zoGeom::CompactMesh const* input(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[2] = {zoBench::readBunnyMesh(),
                                                           zoBench::readSubdividedBunny()};
  return meshes[which].get();
}

void BM_MeshSplit(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(2)));
  zoGeom::CompactMesh const* mesh = input(static_cast<int>(state.range(0)));
  if (!mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  int const size = static_cast<int>(state.range(1));
  zo::vector<zoGeom::CompactMesh*> pieces;
  auto freePieces = [&] {
    for (zoGeom::CompactMesh* p : pieces)
      delete p;
    pieces.clear();
  };
  for (auto _ : state) {
    freePieces();
    zoGeom::meshSplit(*mesh, size, pieces);
    benchmark::DoNotOptimize(pieces.data());
  }
  double fill = 0.0;
  for (zoGeom::CompactMesh const* p : pieces)
    fill += static_cast<double>(p->getNumVertices()) / size;
  state.counters["pieces"] = static_cast<double>(pieces.size());
  state.counters["meanFill"] = pieces.empty() ? 1.0 : fill / pieces.size();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumTriangles());
  freePieces();
}

void splitArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"subdivided", "size", "threads"});
  for (int mesh : {0, 1})
    for (int size : {64, 65536})
      for (int threads : {1, 0})
        b->Args({mesh, size, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_MeshSplit)->Apply(splitArgs);

BENCHMARK_MAIN();
