// Decimation and hole filling. Decimation to a tenth of the vertices (about a tenth of the
// triangles) and to a tolerance of 0.24 % of the box diagonal, on the bunny and on the bunny
// subdivided twice at edge midpoints (1.1 M triangles), one thread and every hardware thread;
// each run reports input triangles per second, the triangles left, and the largest and mean
// distance of the input's vertices to the result over the box diagonal. Hole filling: every hole
// of the four meshes with holes at each quality, one thread. Each iteration works on a fresh copy,
// made outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshHoleFill.h"
#include "Geometry/alg/mesh/zoGeomMeshReduce.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

zoGeom::CompactMesh* bunny() {
  static std::unique_ptr<zoGeom::CompactMesh> mesh = zoBench::readBunnyMesh();
  return mesh.get();
}

zoGeom::CompactMesh* subdividedBunny() {
  static std::unique_ptr<zoGeom::CompactMesh> mesh = zoBench::readSubdividedBunny();
  return mesh.get();
}

double diagonal(zoGeom::CompactMesh const& m) {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int i = 0; i < m.getNumVertices(); ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], double(m.getVerticesRaw()[3 * i + k]));
      hi[k] = std::max(hi[k], double(m.getVerticesRaw()[3 * i + k]));
    }
  return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// Largest and mean distance of the input's vertices to the result, over the input's diagonal.
void reportDistances(benchmark::State& state, zoGeom::CompactMesh const& input,
                     zoGeom::CompactMesh const& result) {
  zoGeom::SimpleMeshCache cache;
  zo::Reference<zoGeom::Octree> octree = cache.getOctree(result, -1);
  zo::Reference<zoGeom::OctreeTris> tris = cache.getOctreeTris(result);
  zoGeom::MeshClosestPoint closest(result, *octree, *tris);
  double worst = 0.0, sum = 0.0;
  for (int i = 0; i < input.getNumVertices(); ++i) {
    zoGeom::MeshVertex const& v = input.getVertices()[i];
    double const d = closest.compute(zoLinear::Point(v.x, v.y, v.z), nullptr);
    worst = std::max(worst, d);
    sum += d;
  }
  double const diag = diagonal(input);
  state.counters["maxDev%"] = 100.0 * worst / diag;
  state.counters["meanDev%"] = 100.0 * sum / input.getNumVertices() / diag;
  state.counters["trisLeft"] = result.getNumTriangles();
}

// Arguments: mesh (0 bunny, 1 subdivided), threads (1, or 0 for every hardware thread),
// mode (0 fraction 0.1, 1 tolerance 0.24 % of the diagonal).
void BM_MeshReduce(benchmark::State& state) {
  zoGeom::CompactMesh* input = state.range(0) ? subdividedBunny() : bunny();
  if (!input) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, int(state.range(1)));
  bool const tolerance = state.range(2) != 0;
  double const tol = 0.0024 * diagonal(*input);
  zoGeom::CompactMesh mesh;
  double deviation = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = *input;
    state.ResumeTiming();
    zoUtil::Progress progress;
    zo::vector<zoLinear::Point> removed;
    if (tolerance)
      deviation = zoGeom::meshReduceWithTolerance(mesh, tol, progress, removed);
    else
      zoGeom::meshReduceToFraction(mesh, 0.1, progress, removed);
  }
  state.counters["inTris/s"] = benchmark::Counter(
      double(input->getNumTriangles()) * state.iterations(), benchmark::Counter::kIsRate);
  if (tolerance)
    state.counters["returnedDev%"] = 100.0 * deviation / diagonal(*input);
  reportDistances(state, *input, mesh);
}

char const* const kHoleMeshes[] = {"elephant-with-holes.obj", "mech-holes-shark.obj",
                                   "ChineseDragon-10kv.obj", "open_cube.obj"};

// Arguments: mesh (index into kHoleMeshes), quality.
void BM_MeshHoleFill(benchmark::State& state) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[4];
  int const which = int(state.range(0));
  if (!meshes[which]) {
    meshes[which] = std::make_unique<zoGeom::CompactMesh>();
    std::string const path = std::string(ZOGEOM_MESH_DIR) + "/" + kHoleMeshes[which];
    if (!zoGeom::meshReadObj(*meshes[which], path.c_str())) {
      state.SkipWithError("mesh not found");
      meshes[which].reset();
      return;
    }
  }
  zoGeom::CompactMesh const& input = *meshes[which];
  zoBench::setThreads(state, 1);
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(input, adj);
  zoGeom::MeshAdjVertices adjVertices;
  zoGeom::meshAdjVertices(input, adj, adjVertices);
  zoGeom::MeshBoundaries boundaries;
  zoGeom::meshComputeBoundary(input, adj, adjVertices, boundaries);
  zo::list<int> holes;
  for (int i = 0; i < boundaries.size(); ++i)
    holes.push_back(i);
  zoGeom::CompactMesh mesh;
  int filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = input;
    state.ResumeTiming();
    zoUtil::Progress progress;
    filled = zoGeom::meshHoleFill(mesh, adj, adjVertices, boundaries, holes,
                                  zoGeom::HoleQuality(state.range(1)), progress);
  }
  state.counters["holes"] = filled;
  state.counters["newVerts"] = mesh.getNumVertices() - input.getNumVertices();
  state.SetLabel(kHoleMeshes[which]);
}

void reduceArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"subdivided", "threads", "tolerance"});
  for (int mode : {0, 1})
    for (int mesh : {0, 1})
      for (int threads : {1, 0})
        b->Args({mesh, threads, mode});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void holeArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh", "quality"});
  for (int mesh = 0; mesh < 4; ++mesh)
    for (int quality : {0, 1, 2})
      b->Args({mesh, quality});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_MeshReduce)->Apply(reduceArgs);
BENCHMARK(BM_MeshHoleFill)->Apply(holeArgs);

BENCHMARK_MAIN();
