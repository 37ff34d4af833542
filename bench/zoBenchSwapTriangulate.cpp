// Edge flipping and polygon triangulation. Flipping: meshSwapEdgesRepeatedly with the Delaunay
// test (as hole filling connects it) and with the feature test beside it (as cutting does), on a
// noisy grid of about 1 M triangles and on the bunny. Triangulation: polygons of 50, 200 and
// 1000 corners on a wavy circle. Single threaded: neither operation uses the pool.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace {

using zoGeom::MeshEdgeSwapper;
using zoGeom::TopoMesh;
using zoGeom::TopoMeshVertex;
using zoLinear::Point;

// 707 x 707 cells, two triangles each: 999 698 triangles.
constexpr int kCells = 707;

double noise(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
}

// Unit cells with every vertex moved by up to 0.45 in x and y and 0.1 in z, diagonals all one way.
std::unique_ptr<TopoMesh> noisyGrid() {
  auto m = std::make_unique<TopoMesh>();
  std::uint64_t state = 2024;
  zo::vector<TopoMeshVertex> v;
  v.reserve(static_cast<std::size_t>(kCells + 1) * (kCells + 1));
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      double const dx = 0.45 * noise(state), dy = 0.45 * noise(state), dz = 0.1 * noise(state);
      v.push_back(m->allocVertex(Point(i + dx, j + dy, dz)));
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      std::size_t const a = static_cast<std::size_t>(j) * (kCells + 1) + i, b = a + 1,
                        c = a + kCells + 1, d = c + 1;
      m->allocTriangle(v[a], v[b], v[d]);
      m->allocTriangle(v[a], v[d], v[c]);
    }
  zoGeom::meshTwin(*m);
  return m;
}

// Null when bunny.obj cannot be read.
std::unique_ptr<TopoMesh> bunny() {
  zoGeom::CompactMesh c;
  std::string const path = std::string(ZOGEOM_MESH_DIR) + "/bunny.obj";
  if (!zoGeom::meshReadObj(c, zoOS::Filename(path.c_str())))
    return nullptr;
  auto m = std::make_unique<TopoMesh>();
  zo::vector<TopoMeshVertex> v;
  zoGeom::MeshVertex const* p = c.getVertices();
  for (int i = 0; i < c.getNumVertices(); ++i)
    v.push_back(m->allocVertex(Point(p[i].x, p[i].y, p[i].z)));
  zoGeom::MeshTriangle const* t = c.getTriangles();
  for (int i = 0; i < c.getNumTriangles(); ++i)
    m->allocTriangle(v[t[i].v0], v[t[i].v1], v[t[i].v2]);
  zoGeom::meshTwin(*m);
  return m;
}

// range(0): 0 the grid, 1 the bunny; range(1): 0 the Delaunay test alone, 1 with preserveFeatures.
void BM_SwapEdgesRepeatedly(benchmark::State& state) {
  MeshEdgeSwapper swapper;
  if (state.range(1) == 1)
    swapper.getVetoSignal().addCallback(
        new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::preserveFeatures));
  swapper.getVetoSignal().addCallback(
      new MeshEdgeSwapper::VetoGlobal(&MeshEdgeSwapper::minimizeOppositeAngleSum));
  std::int64_t triangles = 0, flips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TopoMesh> m = state.range(0) == 0 ? noisyGrid() : bunny();
    if (!m) {
      state.SkipWithError("bunny.obj not found");
      break;
    }
    triangles = m->numFaces();
    state.ResumeTiming();
    flips = zoGeom::meshSwapEdgesRepeatedly(*m, swapper);
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["flips"] = static_cast<double>(flips);
}
BENCHMARK(BM_SwapEdgesRepeatedly)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"bunny", "features"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// n corners on a circle of radius 1 with radial and vertical waves, like a hole boundary.
zo::vector<Point> wavyPolygon(int n) {
  zo::vector<Point> p;
  for (int i = 0; i < n; ++i) {
    double const t = 2.0 * M_PI * i / n;
    double const r = 1.0 + 0.1 * std::sin(7.0 * t);
    p.push_back(Point(r * std::cos(t), r * std::sin(t), 0.2 * std::sin(3.0 * t)));
  }
  return p;
}

void BM_TriangulatePolygon(benchmark::State& state) {
  int const n = static_cast<int>(state.range(0));
  zo::vector<Point> const polygon = wavyPolygon(n);
  zo::vector<int> triangles;
  for (auto _ : state) {
    bool const done = zoGeom::triangulatePolygon(polygon, triangles, nullptr, nullptr);
    benchmark::DoNotOptimize(done);
  }
  // Throughput in candidate triangles: the sum over gaps g = 3 .. n-1 of (n - g)(g - 1).
  double candidates = 0.0;
  for (int g = 3; g < n; ++g)
    candidates += static_cast<double>(n - g) * (g - 1);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * candidates));
  // Quality: the area of the result against the flat disc it spans.
  double area = 0.0;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    Point const& a = polygon[triangles[i]];
    area += 0.5 *
            zoLinear::cross(polygon[triangles[i + 1]] - a, polygon[triangles[i + 2]] - a).length();
  }
  state.counters["areaOverDisc"] = area / M_PI;
}
BENCHMARK(BM_TriangulatePolygon)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
