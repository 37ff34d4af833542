// Self intersection and mesh/mesh intersection: the bunny, the bunny subdivided twice
// (1,114,656 triangles), each with a copy of itself moved by (0.4, 0, 0) appended, and the
// bunny against its moved copy. One thread and every hardware thread. The timed part is the
// query object's construction (triangle boxes) and the query; with build=1 also the vertex
// octree and its triangle table (rows and gap lists). Throughput is triangles per second of the
// own mesh; "pairs" counts the crossing pairs found.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshIntersect.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

// The mesh with a copy of itself moved by dx along x appended.
void appendMoved(zoGeom::CompactMesh& mesh, float dx) {
  int const nv = mesh.getNumVertices(), nt = mesh.getNumTriangles();
  std::vector<float> xyz(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * std::size_t(nv));
  std::vector<int> tri(mesh.getTrianglesRaw(), mesh.getTrianglesRaw() + 3 * std::size_t(nt));
  for (int v = 0; v < nv; ++v)
    xyz.insert(xyz.end(), {xyz[3 * std::size_t(v)] + dx, xyz[3 * std::size_t(v) + 1],
                           xyz[3 * std::size_t(v) + 2]});
  for (std::size_t i = 0; i < 3 * std::size_t(nt); ++i)
    tri.push_back(tri[i] + nv);
  mesh.copyVertices(2 * nv, xyz.data());
  mesh.copyTriangles(2 * nt, tri.data());
}

// Inputs by index: 0 bunny, 1 bunny subdivided twice, 2 and 3 the same with the moved copy.
zoGeom::CompactMesh* input(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[4];
  if (!meshes[which]) {
    std::unique_ptr<zoGeom::CompactMesh> m =
        (which & 1) ? zoBench::readSubdividedBunny() : zoBench::readBunnyMesh();
    if (!m)
      return nullptr;
    if (which & 2)
      appendMoved(*m, 0.4f);
    meshes[which] = std::move(m);
  }
  return meshes[which].get();
}

struct Indexed {
  zo::Reference<zoGeom::Octree> octree;
  zoGeom::OctreeTris tris;
  explicit Indexed(zoGeom::CompactMesh const& mesh) {
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(mesh, box);
    octree = new zoGeom::Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, 16);
    zoGeom::computeOctreeTris(mesh, *octree, tris);
  }
};

zoGeom::CompactMesh* pick(benchmark::State& state) {
  zoGeom::CompactMesh* m = input(int(state.range(0)));
  if (!m)
    state.SkipWithError("bunny.obj not found");
  return m;
}

void BM_SelfIntersect(benchmark::State& state) {
  zoGeom::CompactMesh* m = pick(state);
  if (!m)
    return;
  zoBench::setThreads(state, int(state.range(1)));
  bool const build = state.range(2) != 0;
  std::unique_ptr<Indexed> indexed = std::make_unique<Indexed>(*m);
  std::size_t records = 0;
  for (auto _ : state) {
    if (build)
      indexed = std::make_unique<Indexed>(*m);
    zoUtil::Progress progress;
    std::deque<zoGeom::MeshIntersectPair> pairs;
    zoGeom::MeshIntersect(*m, *indexed->octree, indexed->tris).selfIntersect(progress, pairs);
    records = pairs.size();
    benchmark::DoNotOptimize(pairs);
  }
  state.counters["pairs"] = double(records / 2);
  state.counters["tris/s"] = benchmark::Counter(double(m->getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void BM_IntersectMoved(benchmark::State& state) {
  zoGeom::CompactMesh* m = input(int(state.range(0)));
  if (!m) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, int(state.range(1)));
  bool const build = state.range(2) != 0;
  std::unique_ptr<Indexed> indexed = std::make_unique<Indexed>(*m);
  zoLinear::AffineMatrix shift;
  shift.m[9] = 0.4;
  std::size_t found = 0;
  for (auto _ : state) {
    if (build)
      indexed = std::make_unique<Indexed>(*m);
    zoUtil::Progress progress;
    std::deque<zoGeom::MeshIntersectPair> p1, p2;
    zoGeom::MeshIntersect(*m, *indexed->octree, indexed->tris)
        .intersect(*m, *indexed->octree, indexed->tris, shift, progress, p1, p2);
    found = p1.size();
    benchmark::DoNotOptimize(p1);
  }
  state.counters["pairs"] = double(found);
  state.counters["tris/s"] = benchmark::Counter(double(m->getNumTriangles()) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void selfArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh", "threads", "build"});
  for (int mesh : {0, 1, 2, 3})
    for (int threads : {1, 0})
      for (int build : {0, 1})
        b->Args({mesh, threads, build});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void moveArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh", "threads", "build"});
  for (int mesh : {0, 1})
    for (int threads : {1, 0})
      for (int build : {0, 1})
        b->Args({mesh, threads, build});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SelfIntersect)->Apply(selfArgs);
BENCHMARK(BM_IntersectMoved)->Apply(moveArgs);

} // namespace

BENCHMARK_MAIN();
