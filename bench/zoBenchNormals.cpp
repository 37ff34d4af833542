// Vertex normals, transforms, orthographic projection, cotangents and curvature on a synthetic wavy
// grid of 2 M triangles and on the bunny, with one thread and with every hardware thread.
// Throughput is vertices per second (triangles per second for the cotangents). Each run also
// reports a quality figure: the mean curvature's mean over the bunny, the largest deviation of a
// normal from unit length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshOrthoProj.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

// The tests' OBJ reading, compiled in so the bench needs no test library.

namespace {

// 1000 x 1000 quads of a gently waving height field, two triangles each: 2 M triangles,
// 1 M vertices, with normals.
zoGeom::CompactMesh& grid() {
  static zoGeom::CompactMesh mesh = [] {
    int const n = 1000;
    zoGeom::CompactMesh m((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        m.getVertices()[j * (n + 1) + i].set(
            static_cast<float>(i) * 0.01f, static_cast<float>(j) * 0.01f,
            static_cast<float>(0.3 * std::sin(0.05 * i) * std::cos(0.07 * j)));
    std::vector<int> const c = zoBench::gridTriangles(n);
    m.copyTriangles(static_cast<int>(c.size() / 3), c.data());
    zoGeom::meshComputeNormals(m);
    return m;
  }();
  return mesh;
}

// Null when bunny.obj cannot be read.
zoGeom::CompactMesh* bunny() {
  static std::unique_ptr<zoGeom::CompactMesh> mesh = [] {
    std::unique_ptr<zoGeom::CompactMesh> m = zoBench::readBunnyMesh();
    if (m)
      zoGeom::meshComputeNormals(*m);
    return m;
  }();
  return mesh.get();
}

zoGeom::CompactMesh* meshOf(benchmark::State& state) {
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh* mesh = state.range(0) == 0 ? &grid() : bunny();
  if (!mesh)
    state.SkipWithError("bunny.obj not found");
  return mesh;
}

void setVertices(benchmark::State& state, zoGeom::CompactMesh const& mesh) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh.getNumVertices());
}

double worstUnitError(zoGeom::CompactMesh const& mesh) {
  double worst = 0.0;
  for (int v = 0; v < mesh.getNumVertices(); ++v) {
    zoGeom::MeshNormal const& n = mesh.getNormals()[v];
    worst = std::fmax(
        worst,
        std::fabs(std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z) - 1.0));
  }
  return worst;
}

void BM_MeshComputeNormals(benchmark::State& state) {
  zoGeom::CompactMesh* mesh = meshOf(state);
  if (!mesh)
    return;
  for (auto _ : state) {
    zoGeom::meshComputeNormals(*mesh);
    benchmark::DoNotOptimize(mesh->getNormalsRaw());
  }
  state.counters["unitError"] = worstUnitError(*mesh);
  setVertices(state, *mesh);
}

// Positions, vertex normals and triangle normals of the whole mesh, by a rotation with a
// translation, so repeated runs keep the mesh bounded.
void BM_MeshTransform(benchmark::State& state) {
  zoGeom::CompactMesh* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::CompactMesh copy = *mesh;
  zoGeom::meshComputeTriangleNormals(copy);
  zoLinear::AffineMatrix r;
  r.rotate(zoLinear::Normal(0, 0, 1), zoLinear::Normal(0.01, 0.02, 1));
  r[9] = 0.001;
  zoLinear::AffineMatrixFlt const m(r);
  for (auto _ : state) {
    zoGeom::meshTransform(copy, m);
    benchmark::DoNotOptimize(copy.getVerticesRaw());
  }
  state.counters["unitError"] = worstUnitError(copy);
  setVertices(state, copy);
}

// Every vertex to 2D through an oblique matrix: 12 bytes read and 8 written per vertex, plus
// the new[] of the result. Reports the result's first x so that it is not optimised away.
void BM_MeshOrthoProj(benchmark::State& state) {
  zoGeom::CompactMesh* mesh = meshOf(state);
  if (!mesh)
    return;
  zoLinear::AffineMatrixFlt m;
  m[1] = 0.25f, m[3] = -0.5f, m[6] = 0.125f, m[9] = 3.0f;
  float first = 0.0f;
  for (auto _ : state) {
    std::unique_ptr<float[]> p(zoGeom::meshOrthoProj(*mesh, m));
    benchmark::DoNotOptimize(p.get());
    first = p[0];
  }
  state.counters["x0"] = first;
  setVertices(state, *mesh);
}

void BM_ComputeCotangents(benchmark::State& state) {
  zoGeom::CompactMesh* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::Array<zoGeom::Cotangents> cot;
  for (auto _ : state) {
    zoGeom::computeCotangents(*mesh, mesh->getVertices(), cot);
    benchmark::DoNotOptimize(cot.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh->getNumTriangles());
}

void BM_MeshCurvature(benchmark::State& state) {
  zoGeom::CompactMesh* mesh = meshOf(state);
  if (!mesh)
    return;
  zoGeom::MeshAdjTris adjTris;
  zoGeom::meshAdjTris(*mesh, adjTris);
  zoGeom::MeshAdjVertices adjVertices;
  zoGeom::meshAdjVertices(*mesh, adjTris, adjVertices);
  std::vector<float> values(static_cast<std::size_t>(mesh->getNumVertices()));
  for (auto _ : state) {
    zoGeom::meshCurvature(*mesh, adjTris, adjVertices, zoLinear::AffineMatrixFlt::Identity,
                          zoGeom::MeshCurvatureMean, values.data());
    benchmark::DoNotOptimize(values.data());
  }
  double sum = 0.0;
  for (float h : values)
    sum += h;
  state.counters["meanH"] = sum / static_cast<double>(values.size());
  setVertices(state, *mesh);
}

} // namespace

BENCHMARK(BM_MeshComputeNormals)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshTransform)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshOrthoProj)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_ComputeCotangents)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshCurvature)->Apply(zoBench::meshesAndThreads);

BENCHMARK_MAIN();
