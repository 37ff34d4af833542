// Octree build throughput (points/s) on the vertices of a synthetic 1000 x 1000 grid mesh
// (1 M vertices, 2 M triangles) and of the bunny; k-d tree weld-style insert + search.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Geometry/defs/zoGeomKDTree.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace {

std::vector<float> const& gridVertices() {
  static std::vector<float> xyz = [] {
    int const n = 1000;
    std::vector<float> v;
    v.reserve(3 * (size_t)n * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        float const x = (float)i / (n - 1), y = (float)j / (n - 1);
        v.push_back(x);
        v.push_back(y);
        v.push_back(0.05f * std::sin(12.0f * x) * std::cos(9.0f * y));
      }
    return v;
  }();
  return xyz;
}

// The 'v ' lines of bunny.obj; empty when the file is missing.
std::vector<float> const& bunnyVertices() {
  static std::vector<float> xyz = [] {
    std::vector<float> v;
    std::string path = std::string(ZOGEOM_MESH_DIR) + "/bunny.obj";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
      return v;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      float x, y, z;
      if (line[0] == 'v' && line[1] == ' ' && std::sscanf(line + 2, "%f %f %f", &x, &y, &z) == 3) {
        v.push_back(x);
        v.push_back(y);
        v.push_back(z);
      }
    }
    std::fclose(f);
    return v;
  }();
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
