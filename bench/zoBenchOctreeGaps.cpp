// Gap lists of the triangle table: their build rate (triangles/s, one thread and all; beside it
// the whole table's build, rows and gap lists) and the box
// and ray walks with and without gap mode (queries/s, one thread: walks are per-thread objects).
// Meshes: the bunny and the bunny subdivided twice by edge midpoints (16 x its triangles).
// Leaf size 16, as the cache builds the octree. Beside each rate: candidates per query, and for
// the build the share of triangles in some gap list and the total length of the lists.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

struct Scene {
  std::unique_ptr<zoGeom::CompactMesh> mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeTris tris;
  zoGeom::BoundingBox box;
  double diag = 0.0;

  explicit Scene(std::unique_ptr<zoGeom::CompactMesh> m) : mesh(std::move(m)) {
    if (!mesh)
      return;
    zoGeom::meshBoundingBox(*mesh, box);
    zoGeom::Octree o(mesh->getNumVertices(), mesh->getVerticesRaw(), box, true, 16);
    octree.swap(o);
    zoGeom::computeOctreeTris(*mesh, octree, tris);
    diag = box.diagonalLength();
  }
};

void meshesAndGaps(benchmark::internal::Benchmark* b) {
  b->ArgNames({"subdivided", "gaps"});
  for (int mesh : {0, 1})
    for (int gaps : {0, 1})
      b->Args({mesh, gaps});
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_GapBuild(benchmark::State& state) {
  Scene const& s = zoBench::bunnyScene<Scene>(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("mesh not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::OctreeTris table = s.tris;
  for (auto _ : state)
    zoGeom::computeOctreeGaps(*s.mesh, s.octree, table);
  int const T = s.mesh->getNumTriangles();
  state.SetItemsProcessed(state.iterations() * T);
  std::vector<char> listed(static_cast<std::size_t>(T), 0);
  zoGeom::ArrayOfSets const& g = table.getGapData();
  int const* items = g.getElements();
  for (int i = 0; i < g.getNumElements(); ++i)
    listed[items[i]] = 1;
  int shared = 0;
  for (char c : listed)
    shared += c;
  state.counters["triangles"] = T;
  state.counters["gap share %"] = 100.0 * shared / T;
  state.counters["gap entries"] = g.getNumElements();
  zoUtil::ThreadPool::setSharedThreadCount(0);
}
BENCHMARK(BM_GapBuild)->Apply(zoBench::subdividedAndThreads);

// The rows and gap lists together, as computeOctreeTris builds them: the reference for the
// share the gap lists add to a table's build.
void BM_TableBuild(benchmark::State& state) {
  Scene const& s = zoBench::bunnyScene<Scene>(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("mesh not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::OctreeTris table;
  for (auto _ : state)
    zoGeom::computeOctreeTris(*s.mesh, s.octree, table);
  state.SetItemsProcessed(state.iterations() * s.mesh->getNumTriangles());
  zoUtil::ThreadPool::setSharedThreadCount(0);
}
BENCHMARK(BM_TableBuild)->Apply(zoBench::subdividedAndThreads);

int const kQueries = 4096;

// Walks every query per iteration, in gap mode when the second argument is 1, taking each
// stop's candidates.
template <class It, class Query>
void walkAll(benchmark::State& state, Scene const& s, It& it, std::vector<Query> const& qs) {
  if (state.range(1))
    it.setGaps(&s.tris);
  int64_t items = 0, queries = 0;
  for (auto _ : state) {
    for (Query const& q : qs)
      for (it.reset(q); it.valid(); it.next()) {
        int const* row = nullptr;
        items += s.tris.getNodeItems(it.get(), row);
      }
    queries += static_cast<int64_t>(qs.size());
  }
  state.SetItemsProcessed(queries);
  state.counters["candidates/query"] = static_cast<double>(items) / static_cast<double>(queries);
}

// Boxes of about 1/500 of the diagonal around random vertices, as in the octree walk benchmark.
void BM_BoxWalk(benchmark::State& state) {
  Scene const& s = zoBench::bunnyScene<Scene>(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("mesh not found");
    return;
  }
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> pick(0, s.mesh->getNumVertices() - 1);
  std::vector<zoGeom::BoundingBox> boxes;
  float const h = static_cast<float>(0.002 * s.diag);
  for (int q = 0; q < kQueries; ++q) {
    float const* p = s.mesh->getVerticesRaw() + 3 * pick(rng);
    boxes.emplace_back(p[0] - h, p[1] - h, p[2] - h, p[0] + h, p[1] + h, p[2] + h);
  }
  zoGeom::OctreeBBoxIntersectIt it(s.octree);
  walkAll(state, s, it, boxes);
}
BENCHMARK(BM_BoxWalk)->Apply(meshesAndGaps);

// Rays from random points of the box in random directions, through the whole octree.
void BM_RayWalk(benchmark::State& state) {
  Scene const& s = zoBench::bunnyScene<Scene>(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("mesh not found");
    return;
  }
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  std::vector<zoGeom::Ray> rays;
  zoGeom::BoundingBox const& b = s.box;
  for (int q = 0; q < kQueries; ++q) {
    zoLinear::PointFlt const o(b[0] + u01(rng) * (b[3] - b[0]), b[1] + u01(rng) * (b[4] - b[1]),
                               b[2] + u01(rng) * (b[5] - b[2]));
    rays.emplace_back(o, zoLinear::Vector(u01(rng) - 0.5, u01(rng) - 0.5, u01(rng) - 0.5));
  }
  zoGeom::OctreeRayIntersectIt it(s.octree);
  walkAll(state, s, it, rays);
}
BENCHMARK(BM_RayWalk)->Apply(meshesAndGaps);

} // namespace

BENCHMARK_MAIN();
