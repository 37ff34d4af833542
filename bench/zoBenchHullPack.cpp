// Planar periphery: the convex hull of 1 M points (points/s; beside it the hull's size) and the
// iterative packing of 10,000 rectangles (time per packing; beside it the covered share of the
// square). Serial operations: one thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Geometry/alg/spatial/zoGeomConvexHull.h"
#include "Geometry/alg/spatial/zoGeomPack.h"

namespace {

// Uniform in the unit disc (arg 0) or on a circle with a little noise (arg 1: most points near
// the hull).
void BM_ConvexHull(benchmark::State& state) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  zo::vector<zoLinear::Point2> pts;
  int const n = 1000000;
  for (int i = 0; i < n; ++i) {
    double const a = 2 * M_PI * u(rng);
    double const r = state.range(0) ? 1.0 - 1e-6 * u(rng) : std::sqrt(u(rng));
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  zo::vector<int> hull;
  for (auto _ : state)
    zoGeom::convexHull2d(pts, hull);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["hull points"] = static_cast<double>(hull.size());
}
BENCHMARK(BM_ConvexHull)->ArgName("circle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 rectangles with sides uniform in [0.01, 1]; the argument is the steps per halving.
void BM_Pack(benchmark::State& state) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(0.01, 1.0);
  zo::vector<zoLinear::Range2d> input;
  for (int i = 0; i < 10000; ++i)
    input.emplace_back(zoLinear::Point2(0, 0), zoLinear::Point2(u(rng), u(rng)));
  double area = 0.0;
  for (auto _ : state) {
    zo::vector<zoLinear::Range2d> r = input;
    zoGeom::pack(r, static_cast<int>(state.range(0)));
    area = 0.0;
    for (auto const& x : r)
      area += x.area();
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["covered"] = area;
}
BENCHMARK(BM_Pack)->ArgName("steps")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
