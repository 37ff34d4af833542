// Catmull-Clark subdivision and the modelling operations around it, on 100 k quads (the quad
// torus copied 4,000 times) refined to 1.6 M in 2 levels: into a new mesh with and without maps,
// in place, the limit normals of the result, and makeSymmetric of a 1000 x 1000 quad grid cut in
// the middle. Also one level on the bunny (70 k triangles) and on a 1 M-triangle grid.
// The operations run on the caller's thread; the thread argument changes only the shared pool.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshSubdivide.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshSymmetric.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "zoBenchSupport.h"
// The OBJ polygon reader of the modelling tests.
#include "../tests/Geometry/alg/mesh/zoGeomTopoMeshBuild.h"

namespace {

using zoGeom::TopoMesh;
using zoGeom::TopoMeshVertex;

using zoGeomTest::Polygons;

Polygons readPolygons(std::string const& path) {
  Polygons p;
  zoGeomTest::readObjPolygons(path, p);
  return p;
}

// copies copies of p side by side, paired.
std::unique_ptr<TopoMesh> build(Polygons const& p, int copies) {
  auto m = std::make_unique<TopoMesh>();
  zo::vector<TopoMeshVertex> v(p.points.size()), c;
  for (int k = 0; k < copies; ++k) {
    for (std::size_t i = 0; i < p.points.size(); ++i)
      v[i] = m->allocVertex(p.points[i] + zoLinear::Vector(3.0 * (k % 100), 3.0 * (k / 100), 0));
    for (auto const& f : p.faces) {
      c.clear();
      for (int i : f)
        c.push_back(v[static_cast<std::size_t>(i)]);
      m->allocFace(c);
    }
  }
  zoGeom::meshTwin(*m);
  return m;
}

TopoMesh const& torusCopies() {
  static std::unique_ptr<TopoMesh> m =
      build(readPolygons(std::string(ZOGEOM_MESH_DIR) + "/torus_quad.obj"), 4000);
  return *m;
}

// n x n quads over the unit square on a low wave, as polygons.
Polygons quadGrid(int n) {
  Polygons p;
  std::vector<float> const xyz = zoBench::wavyGridPoints(n + 1);
  for (std::size_t i = 0; i < xyz.size(); i += 3)
    p.points.emplace_back(xyz[i] - 0.5, xyz[i + 1], xyz[i + 2]);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = j * (n + 1) + i;
      p.faces.push_back({a, a + n + 1, a + n + 2, a + 1});
    }
  return p;
}

// Arguments: levels-with-maps variant (0 no maps, 1 maps), threads.
void BM_SubdivTorus(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  TopoMesh& m = const_cast<TopoMesh&>(torusCopies());
  std::int64_t faces = 0;
  for (auto _ : state) {
    zo::map<zoGeom::TopoMeshFace, zoGeom::TopoMeshFace> fm;
    zo::map<zoGeom::TopoMeshEdge, zoGeom::TopoMeshEdge> em;
    zo::map<TopoMeshVertex, TopoMeshVertex> vm;
    std::unique_ptr<TopoMesh> r(state.range(0) ? zoGeom::computeSubdivMesh(m, 2, fm, em, vm)
                                               : zoGeom::computeSubdivMesh(m, 2));
    faces = r->numFaces();
    state.PauseTiming();
    r.reset();
    fm.clear();
    em.clear();
    vm.clear();
    state.ResumeTiming();
  }
  state.counters["inputQuads"] = m.numFaces();
  state.counters["resultQuads"] = static_cast<double>(faces);
  state.counters["resultQuadsPerSec"] = benchmark::Counter(
      static_cast<double>(faces) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SubdivTorus)
    ->ArgNames({"maps", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_SubdivTorusInPlace(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  std::int64_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<TopoMesh>(torusCopies());
    state.ResumeTiming();
    zoGeom::computeSubdivMeshInPlace(*m, 2);
    faces = m->numFaces();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["resultQuads"] = static_cast<double>(faces);
}
BENCHMARK(BM_SubdivTorusInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LimitNormals(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  TopoMesh& m = const_cast<TopoMesh&>(torusCopies());
  std::unique_ptr<TopoMesh> r(zoGeom::computeSubdivMesh(m, 2));
  zo::map<TopoMeshVertex, zoLinear::Normal> normals;
  for (auto _ : state) {
    zoGeom::computeSubdivMeshNormals(*r, normals);
    benchmark::DoNotOptimize(normals.size());
  }
  state.counters["vertices"] = r->numVertices();
  state.counters["verticesPerSec"] = benchmark::Counter(
      static_cast<double>(r->numVertices()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LimitNormals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 1000 x 1000 quads over x in [-0.5, 0.5], cut by x = 0: half the faces go, the rest is mirrored.
void BM_MakeSymmetricGrid(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  static std::unique_ptr<TopoMesh> const grid = build(quadGrid(1000), 1);
  std::int64_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<TopoMesh>(*grid);
    state.ResumeTiming();
    zoGeom::makeSymmetric(*m, zoLinear::Plane(zoLinear::Point(0, 0, 0), zoLinear::Normal(1, 0, 0)));
    faces = m->numFaces();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["inputFaces"] = grid->numFaces();
  state.counters["resultFaces"] = static_cast<double>(faces);
  state.counters["inputFacesPerSec"] = benchmark::Counter(
      static_cast<double>(grid->numFaces()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeSymmetricGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One level on the bunny (1) or on a 1 M-triangle grid (0).
void BM_SubdivTriangles(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  static std::unique_ptr<TopoMesh> meshes[2];
  int const which = static_cast<int>(state.range(0));
  if (!meshes[which]) {
    Polygons p;
    if (which == 1) {
      p = readPolygons(zoBench::bunnyPath());
    } else {
      int const n = 708; // 2 * 708^2 = 1.0 M triangles
      std::vector<float> const xyz = zoBench::wavyGridPoints(n + 1);
      for (std::size_t i = 0; i < xyz.size(); i += 3)
        p.points.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
      std::vector<int> const t = zoBench::gridTriangles(n);
      for (std::size_t i = 0; i < t.size(); i += 3)
        p.faces.push_back({t[i], t[i + 1], t[i + 2]});
    }
    meshes[which] = build(p, 1);
  }
  TopoMesh& m = *meshes[which];
  for (auto _ : state) {
    std::unique_ptr<TopoMesh> r(zoGeom::computeSubdivMesh(m, 1));
    benchmark::DoNotOptimize(r->numFaces());
    state.PauseTiming();
    r.reset();
    state.ResumeTiming();
  }
  state.counters["inputTris"] = m.numFaces();
  state.counters["inputTrisPerSec"] = benchmark::Counter(
      static_cast<double>(m.numFaces()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SubdivTriangles)->Apply(zoBench::meshesAndThreads);

} // namespace

BENCHMARK_MAIN();
