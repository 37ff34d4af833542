// Planar periphery throughput, on one thread (none of these operations uses the pool):
// decimation of a 1 M-vertex noisy closed curve to about a tenth and of a 100 k-vertex straight
// line (quadratic: its chords grow to the whole line), overlap of two 100 k-vertex polylines
// alongside each other over half their length, merging 1 M shuffled segments (1,000 circles of
// 1,000), line scan conversion in samples per second, and spline evaluation on 1,000 points.
// Quality figures: the kept fraction, the overlap length found, the polylines made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "Geometry/alg/planar/zoGeomInterpolateAlg.h"
#include "Geometry/alg/planar/zoGeomLineScanConverter.h"
#include "Geometry/alg/planar/zoGeomMergeSegments.h"
#include "Geometry/alg/planar/zoGeomPolylineDecimate.h"
#include "Geometry/alg/planar/zoGeomPolylineOverlap.h"
#include "Geometry/defs/zoGeomMeshRecords.h"
#include "Geometry/defs/zoGeomPolyline.h"
#include "zoBenchSupport.h"

namespace {

using zoGeom::Polyline;
using zoLinear::Point;

double const kTwoPi = 6.283185307179586;

// n points on the unit circle with radial noise of the given amplitude, closed.
std::vector<Point> noisyCircle(int n, double noise, int first = 0, int count = -1) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<Point> pts;
  for (int i = 0; i <= n; ++i) {
    double const r = 1 + noise * u(rng);
    double const a = kTwoPi * (i % n) / n;
    if (i >= first && (count < 0 || i < first + count))
      pts.emplace_back(r * std::cos(a), r * std::sin(a), 0);
  }
  if (count < 0)
    pts.back() = pts.front();
  return pts;
}

// The tolerance that keeps about a tenth of the noisy circle's vertices, found by bisection on
// a 100 k-vertex arc of the same curve.
double tenthTolerance(int n, double noise) {
  Polyline const arc(noisyCircle(n, noise, 0, 100000), {});
  double lo = 0, hi = 100 * noise;
  for (int it = 0; it < 30; ++it) {
    double const mid = 0.5 * (lo + hi);
    Polyline p = arc;
    zoGeom::decimate(p, mid);
    (p.getNumVertices() > arc.getNumVertices() / 10 ? lo : hi) = mid;
  }
  return hi;
}

void decimateBench(benchmark::State& state, Polyline const& input, double tol) {
  zoBench::setThreads(state, 1);
  int kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Polyline p = input;
    state.ResumeTiming();
    zoGeom::decimate(p, tol);
    kept = p.getNumVertices();
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)input.getNumVertices());
  state.counters["kept fraction"] = (double)kept / input.getNumVertices();
}

void BM_DecimateNoisyCurve1M(benchmark::State& state) {
  int const n = 1000000;
  double const noise = 1e-5; // about 1.6 x the vertex spacing of 6.3e-6
  static Polyline const input(noisyCircle(n, noise), {});
  static double const tol = tenthTolerance(n, noise);
  decimateBench(state, input, tol);
}
BENCHMARK(BM_DecimateNoisyCurve1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecimateStraightLine100k(benchmark::State& state) {
  int const n = 100000;
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i)
    pts.emplace_back(i, 0.5 * i, 0);
  static Polyline const input(pts, {});
  decimateBench(state, input, 1e-6);
}
BENCHMARK(BM_DecimateStraightLine100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// a runs along a gentle wave from x = 0 to 100 in segments of about 1e-3; b, one segment length
// above, from x = 50 to 150: they run alongside over a's second half and b's first. Argument: the
// tolerance in segment lengths; every b segment within it is a candidate pair, so the cost grows
// with it (2: a few pairs per segment of a; 50: about a hundred).
void BM_Overlap100k(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  int const n = 100000;
  double const h = 100.0 / (n - 1);
  auto wave = [n](double x0, double dy) {
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
      double const x = x0 + 100.0 * i / (n - 1);
      pts.emplace_back(x, 0.5 * std::sin(0.3 * x) + dy, 0);
    }
    return Polyline(pts, {});
  };
  Polyline const a = wave(0, 0), b = wave(50, h);
  double const tol = (double)state.range(0) * h;
  zoLinear::Range1d ra, rb;
  double area = 0, maxDist = 0, length = 0;
  bool reversed = false;
  for (auto _ : state) {
    bool const found =
        zoGeom::overlap(a, b, tol, 0.01, true, ra, rb, area, maxDist, length, reversed);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 2 * (int64_t)n);
  state.counters["length"] = length;
  state.counters["b range lo"] = rb.lo;
  state.counters["b range hi"] = rb.hi;
}
BENCHMARK(BM_Overlap100k)
    ->ArgName("tolInSegments")
    ->Arg(2)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MergeSegments1M(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  int const circles = 1000, perCircle = 1000;
  std::vector<zoGeom::Segment> segs;
  segs.reserve((size_t)circles * perCircle);
  for (int c = 0; c < circles; ++c) {
    double const cx = 3.0 * (c % 32), cy = 3.0 * (c / 32);
    for (int k = 0; k < perCircle; ++k) {
      double const a0 = kTwoPi * k / perCircle, a1 = kTwoPi * ((k + 1) % perCircle) / perCircle;
      double const p[3] = {cx + std::cos(a0), cy + std::sin(a0), 0};
      double const q[3] = {cx + std::cos(a1), cy + std::sin(a1), 0};
      segs.push_back(k % 2 ? zoGeom::Segment(q, p) : zoGeom::Segment(p, q));
    }
  }
  std::mt19937 rng(5);
  std::shuffle(segs.begin(), segs.end(), rng);
  std::deque<zoGeom::Segment> const input(segs.begin(), segs.end());
  zo::vector<zo::Reference<Polyline>> out;
  for (auto _ : state)
    zoGeom::MergeSegments()(out, input, 1e-4f); // far below the 6.3e-3 segment length
  state.SetItemsProcessed(state.iterations() * (int64_t)input.size());
  state.counters["polylines"] = (double)out.size();
}
BENCHMARK(BM_MergeSegments1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void countSample(void* user, int, int, double t, bool) { *static_cast<double*>(user) += t; }

void BM_LineScan(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<zoGeom::MeshVertex> ends;
  for (int i = 0; i < 2048; ++i)
    ends.emplace_back(u(rng), u(rng), 0.0f);
  double sink = 0;
  zoGeom::LineScanConverter conv(1024, 1024, 0.5f, &countSample, &sink);
  int64_t samples = 0;
  for (auto _ : state)
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
      samples += conv.scanLine(ends[i], ends[i + 1]);
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(samples);
}
BENCHMARK(BM_LineScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplineEval1000(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  zo::vector<zoLinear::Point2Flt> pts;
  for (int i = 0; i < 1000; ++i)
    pts.emplace_back(0.01f * i, std::sin(0.01f * i * 3));
  zoGeom::InterpolateAlg alg;
  alg.setInput(pts);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 10);
  std::vector<double> xs(4096);
  for (double& x : xs)
    x = u(rng);
  double sum = 0;
  for (auto _ : state)
    for (double x : xs)
      sum += alg.evaluate(x);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)xs.size());
}
BENCHMARK(BM_SplineEval1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
