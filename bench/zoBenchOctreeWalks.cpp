// Octree walk throughput (queries/s): box walks with small boxes (the size of a triangle's box,
// as the partition builders use them), ray walks through the whole octree, and nearest-point
// searches driven by the nearest-first walk with early stop; beside them the quadtree box walk on
// the same points and boxes taken in x and y. Point sets: a synthetic
// 1000 x 1000 grid (1 M vertices) and the bunny's vertices. Single-threaded: the walks are
// per-thread objects and involve no pool. Leaves visited per query are reported beside the rate.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomQuadtreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomQuadtree.h"
#include "zoBenchSupport.h"

namespace {

struct Scene {
  std::vector<float> xyz;
  zoGeom::Octree tree;
  double diag = 0.0;

  explicit Scene(std::vector<float> v) : xyz(std::move(v)) {
    int const n = (int)(xyz.size() / 3);
    if (n == 0)
      return;
    zoGeom::BoundingBox const box = zoGeom::BoundingBox::fromPoints(n, xyz.data());
    zoGeom::Octree t(n, xyz.data(), box, true, 8);
    tree.swap(t);
    diag = box.diagonalLength();
  }
  int numPoints() const { return (int)(xyz.size() / 3); }
  zoLinear::Point vertex(int i) const {
    return zoLinear::Point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  }
};

Scene const& grid() {
  static Scene s(zoBench::wavyGridPoints(1000));
  return s;
}
Scene const& bunny() {
  static Scene s(zoBench::readObjVertices(zoBench::bunnyPath()));
  return s;
}

int const kQueries = 4096;

// Boxes of about 1/500 of the diagonal around random vertices.
std::vector<zoGeom::BoundingBox> walkBoxes(Scene const& s) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> pick(0, s.numPoints() - 1);
  std::vector<zoGeom::BoundingBox> boxes;
  float const h = (float)(0.002 * s.diag);
  for (int q = 0; q < kQueries; ++q) {
    zoLinear::Point const p = s.vertex(pick(rng));
    boxes.emplace_back((float)p.x - h, (float)p.y - h, (float)p.z - h, (float)p.x + h,
                       (float)p.y + h, (float)p.z + h);
  }
  return boxes;
}

void boxWalk(benchmark::State& state, Scene const& s) {
  if (s.xyz.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  std::vector<zoGeom::BoundingBox> const boxes = walkBoxes(s);
  zoGeom::OctreeBBoxIntersectIt it(s.tree);
  int64_t leaves = 0, queries = 0;
  for (auto _ : state) {
    for (zoGeom::BoundingBox const& b : boxes) {
      for (it.reset(b); it.valid(); it.next())
        ++leaves;
    }
    queries += kQueries;
  }
  benchmark::DoNotOptimize(leaves);
  state.SetItemsProcessed(queries);
  state.counters["leaves/query"] = (double)leaves / (double)queries;
}

// The octree walk's points and boxes taken in x and y, in a quadtree of the same leaf size.
void quadBoxWalk(benchmark::State& state, Scene const& s) {
  if (s.xyz.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  int const n = s.numPoints();
  std::vector<float> xy(2 * (size_t)n);
  for (int i = 0; i < n; ++i) {
    xy[2 * i] = s.xyz[3 * i];
    xy[2 * i + 1] = s.xyz[3 * i + 1];
  }
  zoGeom::Quadtree const q(n, xy.data(), zoGeom::BoundingBox::fromPoints(n, s.xyz.data()), 8);
  std::vector<zoGeom::BoundingBox> const boxes = walkBoxes(s);
  zoGeom::QuadtreeIntersectIt it;
  int64_t leaves = 0, queries = 0;
  for (auto _ : state) {
    for (zoGeom::BoundingBox const& b : boxes) {
      for (it.reset(q, b); it.valid(); it.next())
        ++leaves;
    }
    queries += kQueries;
  }
  benchmark::DoNotOptimize(leaves);
  state.SetItemsProcessed(queries);
  state.counters["leaves/query"] = (double)leaves / (double)queries;
}

// Rays from outside the box through random vertices, walked to the end (every leaf on the ray).
void rayWalk(benchmark::State& state, Scene const& s) {
  if (s.xyz.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> pick(0, s.numPoints() - 1);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<zoGeom::Ray> rays;
  for (int q = 0; q < kQueries; ++q) {
    zoLinear::Vector d(g(rng), g(rng), g(rng));
    d.normalize();
    zoLinear::Point const o = s.vertex(pick(rng)) - s.diag * d;
    rays.emplace_back(zoLinear::PointFlt(o), d);
  }
  zoGeom::OctreeRayIntersectIt it(s.tree);
  int64_t leaves = 0, queries = 0;
  for (auto _ : state) {
    for (zoGeom::Ray const& r : rays) {
      for (it.reset(r); it.valid(); it.next())
        ++leaves;
    }
    queries += kQueries;
  }
  benchmark::DoNotOptimize(leaves);
  state.SetItemsProcessed(queries);
  state.counters["leaves/query"] = (double)leaves / (double)queries;
}

// Nearest vertex to random points near the surface, stopping once no leaf can beat the best.
void closestWalk(benchmark::State& state, Scene const& s) {
  if (s.xyz.empty()) {
    state.SkipWithError("mesh not found");
    return;
  }
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(0, s.numPoints() - 1);
  std::normal_distribution<double> g(0.0, 0.01 * s.diag);
  std::vector<zoLinear::Point> points;
  for (int q = 0; q < kQueries; ++q)
    points.push_back(s.vertex(pick(rng)) + zoLinear::Vector(g(rng), g(rng), g(rng)));
  zoGeom::OctreeClosestIt it;
  int const* idx = s.tree.getPointIndices();
  int64_t leaves = 0, queries = 0;
  for (auto _ : state) {
    for (zoLinear::Point const& p : points) {
      double best = DBL_MAX;
      for (it.reset(s.tree, p); it.valid() && it.getDistance2() < best; it.next()) {
        ++leaves;
        zoGeom::OctreeIterator const leaf = it.get();
        for (int k = leaf.getPointBegin(); k < leaf.getPointEnd(); ++k) {
          double const d2 = zoLinear::distance2(s.vertex(idx[k]), p);
          if (d2 < best)
            best = d2;
        }
      }
      benchmark::DoNotOptimize(best);
    }
    queries += kQueries;
  }
  state.SetItemsProcessed(queries);
  state.counters["leaves/query"] = (double)leaves / (double)queries;
}

void BM_BoxWalkGrid1M(benchmark::State& state) { boxWalk(state, grid()); }
void BM_BoxWalkBunny(benchmark::State& state) { boxWalk(state, bunny()); }
void BM_QuadBoxWalkGrid1M(benchmark::State& state) { quadBoxWalk(state, grid()); }
void BM_QuadBoxWalkBunny(benchmark::State& state) { quadBoxWalk(state, bunny()); }
void BM_RayWalkGrid1M(benchmark::State& state) { rayWalk(state, grid()); }
void BM_RayWalkBunny(benchmark::State& state) { rayWalk(state, bunny()); }
void BM_ClosestWalkGrid1M(benchmark::State& state) { closestWalk(state, grid()); }
void BM_ClosestWalkBunny(benchmark::State& state) { closestWalk(state, bunny()); }

} // namespace

BENCHMARK(BM_BoxWalkGrid1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxWalkBunny)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadBoxWalkGrid1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadBoxWalkBunny)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayWalkGrid1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayWalkBunny)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestWalkGrid1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestWalkBunny)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
