// Seam stitching and region cutting, single threaded (neither uses the pool).
// - MeshStitchSeam::stitch of two flat strips of about 1 M triangles together (1,000 x 250
//   cells each, a 1,000-edge side against a 1,000-edge side resampled at a shift of a third of a
//   cell, so that every pass splits), with merge. Setup (building the half-edge mesh) is paused.
// - meshStitch of two 1,000 x 500 cell grids (1 M triangles each) whose 1,000-edge sides face
//   each other a tenth of an edge apart, matchTol half an edge, one thread; flip 1 reverses the
//   second grid so that the re-winding and second pass run too. Copying the mesh and its first
//   adjacency and boundaries is paused.
// - CutRegion::cutIt on a flat 186 x 186 grid disk (34,969 vertices less the holes' interiors)
//   with 4 square holes, against one field alone (setupScalarField: assembly and solve) and
//   preprocess alone; the counters give the fields solved per cutIt.

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/Geometry/alg/mesh/zoGeomTopoMeshBuild.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshCutRegion.h"
#include "Geometry/alg/mesh/zoGeomMeshStitch.h"
#include "Geometry/alg/mesh/zoGeomMeshStitchSeam.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

using namespace zoGeom;
using zoGeomTest::Polygons;

// A strip of nx x ny cells of triangles between y0 and y0 + ny (cell 1), x shifted by dx.
void addStrip(Polygons& p, int nx, int ny, double y0, double dx) {
  int const first = static_cast<int>(p.points.size());
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      p.points.emplace_back(i + (i > 0 && i < nx ? dx : 0.0), y0 + j, 0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int const a = first + j * (nx + 1) + i;
      p.faces.push_back({a, a + 1, a + nx + 2});
      p.faces.push_back({a, a + nx + 2, a + nx + 1});
    }
}

void BM_StitchSeam(benchmark::State& state) {
  int const nx = 1000, ny = 250;
  Polygons p;
  addStrip(p, nx, ny, -ny, 0.0);
  addStrip(p, nx, ny, 0.25, 1.0 / 3.0);
  std::size_t const topA = static_cast<std::size_t>(ny) * (nx + 1);
  std::size_t const bottomB = static_cast<std::size_t>(ny + 1) * (nx + 1);
  int triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = zoGeomTest::buildTopoMesh(p);
    std::vector<TopoMeshVertex> v;
    for (TopoMeshVertex x = m->firstVertex(); x; x = x.nextInList())
      v.push_back(x);
    triangles = m->numFaces();
    MeshStitchSeam seam(*m);
    state.ResumeTiming();
    seam.stitch(v[topA + nx], v[topA], v[bottomB + nx], v[bottomB], 0.01, true);
    benchmark::DoNotOptimize(m->numVertices());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["triangles"] = triangles;
  state.counters["seamEdges/s"] =
      benchmark::Counter(nx, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StitchSeam)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two grids of nx x ny unit cells, the second from y = ny + gap upwards, reversed when flip.
CompactMesh facingGrids(int nx, int ny, float gap, bool flip) {
  std::vector<float> xyz;
  std::vector<int> tris;
  for (int g = 0; g < 2; ++g) {
    int const first = static_cast<int>(xyz.size() / 3);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        xyz.insert(xyz.end(), {float(i), float(j) + (g ? ny + gap : 0.0f), 0.0f});
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        int const a = first + j * (nx + 1) + i, b = a + 1, d = a + nx + 1, e = d + 1;
        if (g && flip)
          tris.insert(tris.end(), {b, a, e, e, a, d});
        else
          tris.insert(tris.end(), {a, b, e, a, e, d});
      }
  }
  CompactMesh m;
  m.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  m.copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
  return m;
}

void BM_MeshStitch(benchmark::State& state) {
  zoUtil::ThreadPool::setSharedThreadCount(1);
  CompactMesh const input = facingGrids(1000, 500, 0.1f, state.range(0) != 0);
  bool ok = false;
  int triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CompactMesh m = input;
    SimpleMeshCache cache;
    auto adjTris = cache.getAdjTris(m);
    auto boundaries = cache.getBoundaries(m);
    state.ResumeTiming();
    ok = meshStitch(m, adjTris, boundaries, 0.5, 0.1);
    triangles = m.getNumTriangles();
    state.PauseTiming();
    {
      CompactMesh gone;
      gone.swap(m);
    }
    state.ResumeTiming();
  }
  state.counters["ok"] = ok;
  state.counters["trianglesIn"] = input.getNumTriangles();
  state.counters["trianglesOut"] = triangles;
  state.counters["threads"] = zoUtil::ThreadPool::get().getNumThreads();
}
BENCHMARK(BM_MeshStitch)
    ->ArgName("flip")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::unique_ptr<TopoMesh> const& holedDisk() {
  static std::unique_ptr<TopoMesh> mesh = [] {
    int const n = 186;
    Polygons p;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        p.points.emplace_back(i, j, 0.0);
    auto hole = [](int i, int j) {
      int const c[4][2] = {{40, 40}, {140, 50}, {60, 140}, {130, 130}};
      for (auto const& h : c)
        if (i >= h[0] && i < h[0] + 8 && j >= h[1] && j < h[1] + 8)
          return true;
      return false;
    };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (!hole(i, j)) {
          int const a = j * (n + 1) + i;
          p.faces.push_back({a, a + 1, a + n + 2});
          p.faces.push_back({a, a + n + 2, a + n + 1});
        }
    return zoGeomTest::buildTopoMesh(p);
  }();
  return mesh;
}

void BM_CutRegion(benchmark::State& state) {
  TopoMesh const& m = *holedDisk();
  CutRegion region(m);
  zo::vector<zo::unordered_set<TopoMeshFace>> pieces;
  bool ok = false;
  for (auto _ : state)
    ok = region.cutIt(pieces);
  std::size_t cuts = 0;
  for (auto const& l : region.loops())
    cuts += l.cutEnds.size();
  state.counters["ok"] = ok;
  state.counters["fields"] = static_cast<double>(cuts / 2);
  state.counters["pieces"] = static_cast<double>(pieces.size());
  state.counters["vertices"] = m.numVertices();
}
BENCHMARK(BM_CutRegion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CutRegionOneField(benchmark::State& state) {
  TopoMesh const& m = *holedDisk();
  CutRegion region(m);
  region.preprocess();
  zoUtil::BitField targets(static_cast<int>(region.loops().size()));
  targets.setBit(1);
  for (auto _ : state)
    region.setupScalarField(0, targets);
}
BENCHMARK(BM_CutRegionOneField)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CutRegionPreprocess(benchmark::State& state) {
  CutRegion region(*holedDisk());
  for (auto _ : state)
    region.preprocess();
}
BENCHMARK(BM_CutRegionPreprocess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
