// Screen-space work: one-off picks (meshRayIntersectScreen, mesh form with a pick square and a
// ParamLine) on bunny.obj and on the bunny split twice into four (about 1.1 M triangles), on one
// thread and on the shared pool; orthographic silhouettes of the same meshes (serial by design);
// scan conversion of a 1000 x 1000-cell grid (2 M triangles) onto 2048 x 2048 samples (serial).
// Rates are per triangle of the input; the hit rate of the picks and the segment and sample
// counts are reported beside them as checks that runs do the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshSilhouette.h"
#include "Geometry/alg/projective/zoGeomMeshRayIntersectScreen.h"
#include "Geometry/alg/projective/zoGeomMeshScanConverter.h"
#include "zoBenchSupport.h"

namespace {

// Every triangle split into four at its edge midpoints, shared midpoints made once.
void splitInFour(zoGeom::CompactMesh& mesh) {
  int const V = mesh.getNumVertices(), T = mesh.getNumTriangles();
  std::vector<float> v(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * V);
  std::vector<int> const t(mesh.getTrianglesRaw(), mesh.getTrianglesRaw() + 3 * T);
  std::unordered_map<std::uint64_t, int> mid;
  mid.reserve(static_cast<std::size_t>(3) * T);
  auto midpoint = [&](int a, int b) {
    std::uint64_t const key = (std::uint64_t(std::min(a, b)) << 32) | std::uint32_t(std::max(a, b));
    auto it = mid.find(key);
    if (it != mid.end())
      return it->second;
    int const id = static_cast<int>(v.size() / 3);
    for (int k = 0; k < 3; ++k)
      v.push_back(0.5f * (v[3 * a + k] + v[3 * b + k]));
    mid.emplace(key, id);
    return id;
  };
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(12) * T);
  for (int k = 0; k < T; ++k) {
    int const a = t[3 * k], b = t[3 * k + 1], c = t[3 * k + 2];
    int const ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  zoGeom::CompactMesh result(static_cast<int>(v.size() / 3));
  std::copy(v.begin(), v.end(), result.getVerticesRaw());
  result.copyTriangles(static_cast<int>(out.size() / 3), out.data());
  mesh.swap(result);
}

struct PickScene {
  std::unique_ptr<zoGeom::CompactMesh> mesh;
  zoLinear::ProjMatrixFlt matrix;
  std::vector<zoLinear::ParamLine> lines;
  std::vector<int> x, y;
  float cx = 0, cy = 0, s = 1, above = 0;
};

// Orthographic view down -z, the mesh 1000 pixels wide, with 256 pick positions over it.
PickScene makeScene(bool fine) {
  PickScene sc;
  sc.mesh = zoBench::readBunnyMesh();
  if (!sc.mesh)
    return sc;
  if (fine) {
    splitInFour(*sc.mesh);
    splitInFour(*sc.mesh);
  }
  zoGeom::meshComputeNormals(*sc.mesh);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  float const* v = sc.mesh->getVerticesRaw();
  for (int i = 0; i < sc.mesh->getNumVertices(); ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[3 * i + k]);
      hi[k] = std::max(hi[k], v[3 * i + k]);
    }
  sc.cx = (lo[0] + hi[0]) / 2;
  sc.cy = (lo[1] + hi[1]) / 2;
  sc.s = 1000.0f / (hi[0] - lo[0]);
  sc.above = hi[2] + 1.0f;
  sc.matrix.m[0] = sc.s;
  sc.matrix.m[5] = sc.s;
  sc.matrix.m[12] = -sc.s * sc.cx;
  sc.matrix.m[13] = -sc.s * sc.cy;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> px(-450, 450);
  for (int k = 0; k < 256; ++k) {
    int const x = px(rng), y = px(rng);
    sc.x.push_back(x);
    sc.y.push_back(y);
    sc.lines.emplace_back(zoLinear::Point(sc.cx + x / sc.s, sc.cy + y / sc.s, sc.above),
                          zoLinear::Vector(0, 0, -1));
  }
  return sc;
}

PickScene& scene(int fine) {
  static PickScene coarse = makeScene(false), split = makeScene(true);
  return fine ? split : coarse;
}

// Arguments: mesh (0 bunny, 1 bunny split twice), threads (1, or 0 for every hardware thread).
void splitsAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"split", "threads"});
  for (int split : {0, 1})
    for (int threads : {1, 0})
      b->Args({split, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Pick(benchmark::State& state) {
  PickScene& sc = scene(static_cast<int>(state.range(0)));
  if (!sc.mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  std::size_t k = 0;
  long hits = 0, picks = 0;
  for (auto _ : state) {
    std::size_t const j = k++ % sc.lines.size();
    zoGeom::MeshCoord const c =
        zoGeom::meshRayIntersectScreen(*sc.mesh, sc.matrix, sc.x[j], sc.y[j], 2, sc.lines[j]);
    benchmark::DoNotOptimize(c);
    hits += c.triangle >= 0;
    ++picks;
  }
  state.counters["triangles"] = sc.mesh->getNumTriangles();
  state.counters["tri/s"] = benchmark::Counter(
      static_cast<double>(picks) * sc.mesh->getNumTriangles(), benchmark::Counter::kIsRate);
  state.counters["hit%"] = picks ? 100.0 * hits / picks : 0.0;
}
BENCHMARK(BM_Pick)->Apply(splitsAndThreads);

void BM_SilhouetteOrtho(benchmark::State& state) {
  PickScene& sc = scene(static_cast<int>(state.range(0)));
  if (!sc.mesh) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::MeshSilhouette sil(*sc.mesh, 1e-7f);
  int segments = 0;
  for (auto _ : state) {
    zo::Reference<zoGeom::CompactMesh> out = sil.computeOrtho(zoLinear::VectorFlt(0, 0, 1));
    segments = out->getNumLineStrips();
    benchmark::DoNotOptimize(out);
  }
  state.counters["segments"] = segments;
  state.counters["tri/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * sc.mesh->getNumTriangles(),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SilhouetteOrtho)->Apply(splitsAndThreads);

void BM_ScanConvertGrid(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  int const cells = 1000;
  std::vector<float> const v = zoBench::wavyGridPoints(cells + 1);
  std::vector<int> const t = zoBench::gridTriangles(cells);
  int const T = static_cast<int>(t.size() / 3);
  auto const* mv = reinterpret_cast<zoGeom::MeshVertex const*>(v.data());
  long long samples = 0;
  struct Sum {
    static void cb(void* u, int, int, float b, float c) { *static_cast<float*>(u) += b + c; }
  };
  float sum = 0;
  for (auto _ : state) {
    zoGeom::MeshScanConverter sc(2048, 2048, 0.0f);
    sc.setPointSampleCB(&Sum::cb, &sum);
    samples = 0;
    for (int k = 0; k < T; ++k)
      samples += sc.scanTriangle(mv[t[3 * k]], mv[t[3 * k + 1]], mv[t[3 * k + 2]]);
  }
  benchmark::DoNotOptimize(sum);
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["tri/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * T, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanConvertGrid)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
