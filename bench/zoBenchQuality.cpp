// Quality tests and repairs: dihedral folds, duplicate triangles (against one std::sort of as
// many 64-bit integers), the manifold test, the orientation test and repair, and the deviation
// of the twice-subdivided bunny, offset along its normals, from the bunny. Meshes: the 1000 x
// 1000 grid (2 M triangles) and the bunny; one thread and every hardware thread. Throughput is
// triangles (or vertices, or queries) per second; each run reports what it found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshDeviation.h"
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshOrient.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

// Built on the first call and then shared by the benchmarks through a mutable reference, so a
// benchmark that needs altered triangles works on a copy. A side of n cells needs n + 1 points:
// 1000 cells take 1001 x 1001 = 1,002,001 vertices and, at two triangles a cell, 2,000,000
// triangles.
zoGeom::CompactMesh& grid() {
  static zoGeom::CompactMesh mesh = [] {
    int const n = 1000;
    std::vector<float> const v = zoBench::wavyGridPoints(n + 1);
    zoGeom::CompactMesh m;
    m.copyVertices(static_cast<int>(v.size() / 3), v.data());
    std::vector<int> const c = zoBench::gridTriangles(n);
    m.copyTriangles(static_cast<int>(c.size() / 3), c.data());
    return m;
  }();
  return mesh;
}

// Returns null when the mesh could not be read. The static keeps that outcome too, so a failed
// read is not tried again within the run. The static owns the mesh; callers must not delete it.
zoGeom::CompactMesh* bunny() {
  static std::unique_ptr<zoGeom::CompactMesh> mesh = zoBench::readBunnyMesh();
  return mesh.get();
}

// Chooses the mesh by the first benchmark argument: 0 is the grid, anything else the bunny. On
// null the run is already marked as skipped, and the caller has to return before its timing loop.
// The bunny is read only when it is asked for.
zoGeom::CompactMesh* pick(benchmark::State& state) {
  zoGeom::CompactMesh* m = state.range(0) ? bunny() : &grid();
  if (!m)
    state.SkipWithError("bunny.obj not found");
  return m;
}

void BM_MeshFindAnglesLessThan(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  // The thread count is set ahead of the adjacency build. That build stays outside the loop, so
  // the rate covers the angle search alone.
  zoBench::setThreads(state, int(state.range(1)));
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*m, adj);
  zoGeom::MeshDihedralAnglesResult r;
  for (auto _ : state)
    zoGeom::meshFindAnglesLessThan(*m, adj, 60.0, r);
  state.counters["folds"] = double(r.edges.size());
  state.counters["tris/s"] = benchmark::Counter(double(m->getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The mesh with 10 % of its triangles appended again, reversed.
zoGeom::CompactMesh withDuplicates(zoGeom::CompactMesh const& m) {
  zoGeom::CompactMesh d(m);
  int const n = m.getNumTriangles();
  std::vector<int> c(m.getTrianglesRaw(), m.getTrianglesRaw() + 3 * std::size_t(n));
  // The bound is the original count n, because c grows inside the loop. Triangles 0, 10, 20 and so
  // on are repeated, so the grid's 2,000,000 become 2,200,000. Corners (a, b, c) are appended as
  // (c, b, a): the same three vertices with opposite winding. The braces copy the three values
  // before c can reallocate.
  for (int t = 0; t < n; t += 10)
    c.insert(c.end(), {c[3 * t + 2], c[3 * t + 1], c[3 * t]});
  d.copyTriangles(static_cast<int>(c.size() / 3), c.data());
  return d;
}

void BM_MeshDuplicateTris(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  zoBench::setThreads(state, int(state.range(1)));
  zoGeom::CompactMesh const d = withDuplicates(*m);
  zoGeom::MeshDuplicateTrisResult r;
  for (auto _ : state)
    zoGeom::meshDuplicateTris(d, r);
  state.counters["dups"] = double(r.duplicates.size());
  state.counters["tris/s"] = benchmark::Counter(double(d.getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The yardstick: std::sort of as many random 64-bit integers as the mesh above has triangles.
void BM_StdSort64(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  // The enlarged mesh is built only for its triangle count, which keeps the number of keys equal
  // to the number of triangles in BM_MeshDuplicateTris.
  int const n = withDuplicates(*m).getNumTriangles();
  std::mt19937_64 rng(3);
  std::vector<std::uint64_t> keys(static_cast<std::size_t>(n));
  for (auto& k : keys)
    k = rng();
  std::vector<std::uint64_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration has to start from the unsorted keys, since the previous one left work in
    // order. The copy is made with the clock stopped.
    work = keys;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
  }
  state.counters["keys/s"] =
      benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MeshManifold(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*m, adj);
  zoGeom::MeshManifoldResult r;
  for (auto _ : state)
    zoGeom::meshManifold(*m, adj, r);
  // Edges and vertices are added into one figure, so a nonzero value does not tell which kind was
  // found.
  state.counters["bad"] = double(r.badEdges.size() + r.badVertices.count());
  state.counters["verts/s"] = benchmark::Counter(double(m->getNumVertices()) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_MeshOriented(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*m, adj);
  bool ok = false;
  for (auto _ : state)
    benchmark::DoNotOptimize(ok = zoGeom::meshOriented(*m, adj));
  state.counters["oriented"] = ok;
  state.counters["tris/s"] = benchmark::Counter(double(m->getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// Every other triangle flipped, then made consistent again.
void BM_MeshMakeOriented(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*m, adj);
  zoGeom::CompactMesh work;
  bool ok = false;
  for (auto _ : state) {
    state.PauseTiming();
    work = *m;
    // Swapping corners 1 and 2 reverses a triangle's winding and keeps its three vertices. Only
    // odd triangles are swapped, in a fresh copy each time, because the timed call repairs work in
    // place.
    for (int t = 1; t < work.getNumTriangles(); t += 2)
      std::swap(work.getTriangles()[t][1], work.getTriangles()[t][2]);
    state.ResumeTiming();
    ok = zoGeom::meshMakeOriented(work, adj);
  }
  state.counters["oriented"] = ok;
  state.counters["tris/s"] = benchmark::Counter(double(m->getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The bunny subdivided twice, each vertex moved 0.2 % of the bunny's size along its normal.
zoGeom::CompactMesh* offsetSource() {
  static std::unique_ptr<zoGeom::CompactMesh> mesh = [] {
    std::unique_ptr<zoGeom::CompactMesh> s = zoBench::readSubdividedBunny();
    if (s) {
      // Normals are computed before any vertex moves, as the loop below reads them for its
      // directions.
      zoGeom::meshComputeNormals(*s);
      // The step is a fixed 0.002 * 0.15 = 0.0003 in mesh units and is not measured from the mesh,
      // so it suits only a model of this size.
      float const step = 0.002f * 0.15f;
      for (int i = 0; i < s->getNumVertices(); ++i) {
        zoGeom::MeshVertex& p = s->getVertices()[i];
        zoGeom::MeshNormal const& n = s->getNormals()[i];
        p.set(p.x + step * n.x, p.y + step * n.y, p.z + step * n.z);
      }
    }
    return s;
  }();
  return mesh.get();
}

// The only argument here is the thread count, so pick(), which reads the first argument as the
// mesh, cannot be used.
void BM_MeshDeviation(benchmark::State& state) {
  zoGeom::CompactMesh* target = bunny();
  zoGeom::CompactMesh* source = offsetSource();
  if (!target || !source) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, int(state.range(0)));
  zoGeom::SimpleMeshCache cache;
  // Both search structures are made before the loop and stay out of the timing. These references
  // are declared ahead of dev and therefore outlive it.
  zo::Reference<zoGeom::Octree> octree = cache.getOctree(*target, -1);
  zo::Reference<zoGeom::OctreeTris> tris = cache.getOctreeTris(*target);
  zoGeom::MeshDeviation dev(*target, zoLinear::AffineMatrix::identity, *octree, *tris, nullptr);
  std::vector<float> out(static_cast<std::size_t>(source->getNumVertices()));
  zoLinear::AffineMatrix id = zoLinear::AffineMatrix::identity;
  for (auto _ : state)
    dev.calculate(source, id, out.data(), false, false);
  double mean = 0.0;
  for (float v : out)
    mean += v;
  state.counters["meanDev"] = mean / double(out.size());
  state.counters["queries/s"] = benchmark::Counter(
      double(source->getNumVertices()) * state.iterations(), benchmark::Counter::kIsRate);
}

// Gives a single argument, the mesh. Benchmarks registered with it must not read state.range(1).
void serialMeshes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bunny"});
  b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// The mesh comes first and the thread count second, the order that pick() and the setThreads calls
// rely on.
BENCHMARK(BM_MeshFindAnglesLessThan)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_MeshDuplicateTris)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_StdSort64)->Apply(serialMeshes);
BENCHMARK(BM_MeshManifold)->Apply(serialMeshes);
BENCHMARK(BM_MeshOriented)->Apply(serialMeshes);
BENCHMARK(BM_MeshMakeOriented)->Apply(serialMeshes);
BENCHMARK(BM_MeshDeviation)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
