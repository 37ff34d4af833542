// Octree build throughput (points/s) on the vertices of a synthetic 1000 x 1000 grid mesh
// (1 M vertices, 2 M triangles) and of the bunny; k-d tree weld-style insert + search.
#include <benchmark/benchmark.h>

#include <vector>

#include "Geometry/defs/zoGeomKDTree.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "zoBenchSupport.h"

namespace {

std::vector<float> const& gridVertices() {
  static std::vector<float> const xyz = zoBench::wavyGridPoints(1000);
  return xyz;
}

// Empty when bunny.obj is missing.
std::vector<float> const& bunnyVertices() {
  static std::vector<float> const xyz = zoBench::readObjVertices(zoBench::bunnyPath());
  return xyz;
}

void buildOctree(benchmark::State& state, std::vector<float> const& xyz) {
  if (xyz.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  int const n = (int)(xyz.size() / 3);
  zoGeom::BoundingBox box = zoGeom::BoundingBox::fromPoints(n, xyz.data());
  int voxels = 0, depth = 0;
  for (auto _ : state) {
    zoGeom::Octree tree(n, xyz.data(), box, true, (int)state.range(0));
    voxels = tree.getNumVoxels();
    depth = tree.getDepth();
    benchmark::DoNotOptimize(voxels);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
  state.counters["voxels"] = voxels;
  state.counters["depth"] = depth;
}

void BM_OctreeGrid1M(benchmark::State& state) { buildOctree(state, gridVertices()); }
void BM_OctreeBunny(benchmark::State& state) { buildOctree(state, bunnyVertices()); }

// Weld-style use: every vertex searches its tolerance box and is inserted when nothing is found.
void BM_KDTreeWeldGrid1M(benchmark::State& state) {
  std::vector<float> const& xyz = gridVertices();
  int const n = (int)(xyz.size() / 3);
  float const tol = 1e-4f;
  int kept = 0;
  for (auto _ : state) {
    zoGeom::KDTree tree(n);
    kept = 0;
    for (int i = 0; i < n; ++i) {
      float const* p = &xyz[3 * (size_t)i];
      float const box[6] = {p[0] - tol, p[1] - tol, p[2] - tol, p[0] + tol, p[1] + tol, p[2] + tol};
      if (tree.search(xyz.data(), box) < 0) {
        tree.insert(xyz.data(), i);
        ++kept;
      }
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
  state.counters["kept"] = kept;
}

} // namespace

BENCHMARK(BM_OctreeGrid1M)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeBunny)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeWeldGrid1M)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
