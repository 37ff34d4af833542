// Boundary line topology, one thread: MeshLineTopology::TopologyAlg::compute as a whole (a new
// object each time, so its cache builds the octree and line table too), and beside it the same
// proximity search alone (octree, line table, MeshLineProximity); the stages after the search
// take the difference. Rates in samples per second. Scenes, sampled at tol / 5 as stitching
// samples: two facing circles of 100 k samples each, and 1,000 square loops on a 40 x 25 grid
// (200 samples each), each 0.3 tol from its four neighbours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"
#include "Geometry/alg/mesh/zoGeomMeshLineTopology.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

using Loop = std::vector<float>; // x, y, z triples
double const kTol = 1.0;

zoGeom::CompactMesh lineMesh(std::vector<Loop> const& loops) {
  int nv = 0;
  for (Loop const& l : loops)
    nv += static_cast<int>(l.size() / 3);
  zoGeom::CompactMesh m(nv);
  m.resizeLineStripArrays(nv, static_cast<int>(loops.size()));
  m.resizeLineArray(nv);
  int v = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    int const n = static_cast<int>(loops[i].size() / 3);
    m.getLineStripLengths()[i] = n;
    for (int k = 0; k < n; ++k) {
      m.getVertices()[v + k].set(loops[i][3 * k], loops[i][3 * k + 1], loops[i][3 * k + 2]);
      m.getLineStripPoints()[v + k] = v + k;
      m.getLines()[v + k] = zoGeom::MeshLine(v + k, v + (k + 1) % n);
    }
    v += n;
  }
  m.getLineStrips().clearRowStarts();
  return m;
}

Loop circle(double r, int n) {
  Loop l;
  for (int i = 0; i < n; ++i) {
    double const a = 2.0 * 3.14159265358979323846 * i / n;
    l.insert(l.end(), {float(r * std::cos(a)), float(r * std::sin(a)), 0.0f});
  }
  return l;
}

std::unique_ptr<zoGeom::CompactMesh> scene(int which) {
  std::vector<Loop> loops;
  if (which == 0) {
    int const n = 100000;
    double const r = n * (kTol / 5) / (2.0 * 3.14159265358979323846);
    loops = {circle(r, n), circle(r + 0.5 * kTol, n)};
  } else {
    double const side = 10 * kTol, pitch = side + 0.3 * kTol, h = kTol / 5;
    int const perSide = static_cast<int>(side / h);
    for (int j = 0; j < 25; ++j)
      for (int i = 0; i < 40; ++i) {
        double const x0 = pitch * i, y0 = pitch * j;
        double const cx[4] = {x0, x0 + side, x0 + side, x0}, cy[4] = {y0, y0, y0 + side, y0 + side};
        Loop l;
        for (int s = 0; s < 4; ++s)
          for (int k = 0; k < perSide; ++k) {
            double const t = double(k) / perSide;
            l.insert(l.end(), {float(cx[s] + t * (cx[(s + 1) % 4] - cx[s])),
                               float(cy[s] + t * (cy[(s + 1) % 4] - cy[s])), 0.0f});
          }
        loops.push_back(l);
      }
  }
  return std::make_unique<zoGeom::CompactMesh>(lineMesh(loops));
}

zoGeom::CompactMesh const& cached(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[2];
  if (!meshes[which])
    meshes[which] = scene(which);
  return *meshes[which];
}

void sceneArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"grid"});
  b->Args({0})->Args({1});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_LineTopologyCompute(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  zoGeom::CompactMesh const& mesh = cached(static_cast<int>(state.range(0)));
  int edges = 0;
  for (auto _ : state) {
    zoGeom::MeshLineTopology::TopologyAlg alg(mesh);
    benchmark::DoNotOptimize(alg.compute(kTol));
    edges = alg.getNumEdges();
  }
  state.counters["edges"] = edges;
  state.SetItemsProcessed(state.iterations() * mesh.getNumVertices());
}
BENCHMARK(BM_LineTopologyCompute)->Apply(sceneArgs);

void BM_LineTopologyProximityOnly(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  zoGeom::CompactMesh const& mesh = cached(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zoGeom::SimpleMeshCache cache;
    zo::Reference<zoGeom::Octree> octree = cache.getOctree(mesh, 32);
    zo::Reference<zoGeom::OctreeLines> lines = cache.getOctreeLines(mesh);
    zoGeom::MeshLineProximity proximity(mesh, *octree, *lines);
    proximity.compute(kTol);
    benchmark::DoNotOptimize(proximity.closeLines.getNumElements());
  }
  state.SetItemsProcessed(state.iterations() * mesh.getNumVertices());
}
BENCHMARK(BM_LineTopologyProximityOnly)->Apply(sceneArgs);

} // namespace

BENCHMARK_MAIN();
