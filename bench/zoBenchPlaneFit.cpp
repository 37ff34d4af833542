// Plane fitting throughput: fits of seven points (a vertex and its ring of six, the decimation's
// call) in fits per second on one core, and fits of a million points (the wavy grid) and of the
// bunny's vertices in points per second, with one thread and every hardware thread. The quality
// figure is the largest distance of a point from the fitted plane, relative to the set's size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/spatial/zoGeomPlaneFit.h"
#include "zoBenchSupport.h"

namespace {

std::vector<zoLinear::Point> toPoints(std::vector<float> const& xyz) {
  std::vector<zoLinear::Point> p(xyz.size() / 3);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = zoLinear::Point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  return p;
}

std::vector<zoLinear::Point> const& gridPoints() {
  static std::vector<zoLinear::Point> p = toPoints(zoBench::wavyGridPoints(1000));
  return p;
}
std::vector<zoLinear::Point> const& bunnyPoints() {
  static std::vector<zoLinear::Point> p = toPoints(zoBench::readObjVertices(zoBench::bunnyPath()));
  return p;
}

// 4096 tilted noisy rings of seven points, fitted in turn.
void BM_FitRing7(benchmark::State& state) {
  int const kRings = 4096;
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<zoLinear::Point> pts;
  for (int r = 0; r < kRings; ++r) {
    zoLinear::Normal const n(u(rng), u(rng), u(rng));
    zoLinear::Normal const e1(n.orthogonalVector());
    zoLinear::Normal const e2(zoLinear::cross(n, e1));
    zoLinear::Point const o(u(rng), u(rng), u(rng));
    for (int k = 0; k < 6; ++k) {
      double const a = k * 3.141592653589793 / 3;
      pts.push_back(o + 0.01 * (std::cos(a) * e1 + std::sin(a) * e2 + 0.05 * u(rng) * n));
    }
    pts.push_back(o);
  }
  int64_t fits = 0;
  for (auto _ : state) {
    for (int r = 0; r < kRings; ++r) {
      zoLinear::Plane pl;
      benchmark::DoNotOptimize(zoGeom::fit(7, pts.data() + 7 * r, pl));
      benchmark::DoNotOptimize(pl);
    }
    fits += kRings;
  }
  state.SetItemsProcessed(fits);
}

void fitMany(benchmark::State& state, std::vector<zoLinear::Point> const& pts) {
  if (pts.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  zoBench::setThreads(state, (int)state.range(1));
  int const n = (int)pts.size();
  zoLinear::Plane pl;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zoGeom::fit(n, pts.data(), pl));
    benchmark::DoNotOptimize(pl);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
  double far = 0.0, lo = 1e300, hi = -1e300;
  for (zoLinear::Point const& p : pts) {
    far = std::fmax(far, zoLinear::distance(p, pl));
    lo = std::fmin(lo, p.x);
    hi = std::fmax(hi, p.x);
  }
  state.counters["farthest/width"] = far / (hi - lo);
}

void BM_FitMany(benchmark::State& state) {
  fitMany(state, state.range(0) ? bunnyPoints() : gridPoints());
}

} // namespace

BENCHMARK(BM_FitRing7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitMany)->Apply(zoBench::meshesAndThreads);

BENCHMARK_MAIN();
