// Cutting to a disk and conformal flattening, on one thread (both run on the caller's thread;
// only the adjacency build of the cut uses the pool). Counters: the cut's new vertices, and the
// flattened mesh's flipped UV triangles.

#include <cstdlib>
#include <memory>
#include <string>

#include "Base/zoOS/zoOSAppOutput.h"
#include "Geometry/alg/mesh/zoGeomMeshCutSurface.h"
#include "Geometry/alg/mesh/zoGeomMeshReparameterize.h"
#include "zoBenchSupport.h"

namespace {

std::unique_ptr<zoGeom::CompactMesh> readMesh(char const* name) {
  char const* dir = std::getenv("ZOGEOM_MESH_DIR");
  std::string const path = std::string(dir && *dir ? dir : ZOGEOM_MESH_DIR) + "/" + name;
  auto m = std::make_unique<zoGeom::CompactMesh>();
  if (!zoGeom::meshReadObj(*m, path.c_str()) || m->getNumTriangles() == 0)
    m.reset();
  return m;
}

// Triangles whose UV triangle turns the other way from the majority.
int flippedUvTriangles(zoGeom::CompactMesh const& m) {
  int positive = 0, negative = 0;
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    zoGeom::MeshUV const a = m.getUVs()[m.getTriangles()[t][0]];
    zoGeom::MeshUV const b = m.getUVs()[m.getTriangles()[t][1]];
    zoGeom::MeshUV const c = m.getUVs()[m.getTriangles()[t][2]];
    double const area = double(b.u - a.u) * (c.v - a.v) - double(b.v - a.v) * (c.u - a.u);
    (area > 0 ? positive : negative) += area != 0.0;
  }
  return positive < negative ? positive : negative;
}

// Arg 0: the bunny; 1: the bunny subdivided twice (1.1 M triangles).
void BM_MakeDisk(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  std::unique_ptr<zoGeom::CompactMesh> source =
      state.range(0) == 0 ? zoBench::readBunnyMesh() : zoBench::readSubdividedBunny();
  if (!source) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zoGeom::CompactMesh mesh = *source;
    state.ResumeTiming();
    zoGeom::cutSurface().makeDisk(mesh);
    added = mesh.getNumVertices() - source->getNumVertices();
    benchmark::DoNotOptimize(added);
  }
  state.counters["newVertices"] = added;
  state.counters["triangles/s"] = benchmark::Counter(
      double(source->getNumTriangles()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeDisk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: mannequin-devil.obj (a disk); 1: the bunny (closed, cut first).
void BM_Flatten(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  std::unique_ptr<zoGeom::CompactMesh> source =
      readMesh(state.range(0) == 0 ? "mannequin-devil.obj" : "bunny.obj");
  if (!source) {
    state.SkipWithError("mesh not found");
    return;
  }
  zoOS::AppOutput::getInstance()->setOn(false);
  int flips = -1;
  bool ok = false;
  for (auto _ : state) {
    state.PauseTiming();
    zoGeom::CompactMesh mesh = *source;
    state.ResumeTiming();
    ok = zoGeom::reparameterizeMesh(mesh).flatten();
    state.PauseTiming();
    flips = ok ? flippedUvTriangles(mesh) : -1;
    state.ResumeTiming();
  }
  state.counters["ok"] = ok;
  state.counters["flippedUv"] = flips;
  state.counters["triangles/s"] = benchmark::Counter(
      double(source->getNumTriangles()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Flatten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
