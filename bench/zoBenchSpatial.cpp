// Spatial predicates: single-ray triangle tests per second (two-sided and front-only, on a mix of
// about half hits), and mesh bounding boxes on a synthetic grid of 2 M triangles and on the bunny,
// with one thread and with every hardware thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

// The tests' OBJ reading, compiled in so the bench needs no test library.

namespace {

// Random triangles in the unit cube and rays aimed at points near them: about half the pairs hit.
struct RayFixture {
  static constexpr int kTriangles = 4096; // 144 KB of corners: stays in L2
  static constexpr int kRays = 256;
  std::vector<float> corners; // 9 floats per triangle
  std::vector<float> origins; // 3 per ray
  std::vector<double> dirs;   // 3 per ray

  RayFixture() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    corners.resize(9 * kTriangles);
    for (float& c : corners)
      c = u(rng);
    origins.resize(3 * kRays);
    dirs.resize(3 * kRays);
    for (int r = 0; r < kRays; ++r)
      for (int k = 0; k < 3; ++k) {
        origins[3 * r + k] = u(rng) * 4 - 1.5f;
        dirs[3 * r + k] = 0.5 - origins[3 * r + k] + (u(rng) - 0.5) * 0.5;
      }
  }
};

RayFixture const& rays() {
  static RayFixture const f;
  return f;
}

template <bool cull> void BM_RayTriangle(benchmark::State& state) {
  RayFixture const& f = rays();
  double t, u, v;
  int64_t hits = 0;
  for (auto _ : state) {
    for (int r = 0; r < RayFixture::kRays; ++r) {
      double const* d = &f.dirs[3 * r];
      float const* o = &f.origins[3 * r];
      for (int i = 0; i < RayFixture::kTriangles; ++i) {
        float const* c = &f.corners[9 * i];
        bool const hit = cull ? zoGeom::intersectRayTriangleCull(d, o, c, c + 3, c + 6, t, u, v)
                              : zoGeom::intersectRayTriangle(d, o, c, c + 3, c + 6, t, u, v);
        hits += hit;
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  int64_t const tests = int64_t(state.iterations()) * RayFixture::kRays * RayFixture::kTriangles;
  state.SetItemsProcessed(tests);
  state.counters["hit rate"] = double(hits) / double(tests);
}
BENCHMARK_TEMPLATE(BM_RayTriangle, false)->Name("RayTriangle/twoSided");
BENCHMARK_TEMPLATE(BM_RayTriangle, true)->Name("RayTriangle/frontOnly");

// 1000 x 1000 quads, two triangles each: 2 M triangles, 1 M vertices on a wavy sheet.
zoGeom::CompactMesh const& grid() {
  static zoGeom::CompactMesh const mesh = [] {
    int const n = 1000;
    std::vector<zoGeom::MeshVertex> v;
    v.reserve((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        v.emplace_back(float(i), float(j), float((i * 7 + j * 13) % 17));
    std::vector<int> const c = zoBench::gridTriangles(n);
    zoGeom::CompactMesh m(int(v.size()), v.data(), nullptr, nullptr, nullptr);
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

// range(0): 0 grid, 1 bunny; range(1): thread count (0 = every hardware thread).
void BM_MeshBoundingBox(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh const* mesh = state.range(0) == 0 ? &grid() : bunny();
  if (!mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoGeom::BoundingBox box;
  for (auto _ : state) {
    zoGeom::meshBoundingBox(*mesh, box);
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * mesh->getNumVertices());
  state.counters["triangles"] = mesh->getNumTriangles();
}
BENCHMARK(BM_MeshBoundingBox)
    ->ArgNames({"mesh", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
