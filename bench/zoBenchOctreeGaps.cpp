// Gap lists of the triangle table: their build rate (triangles/s, one thread and all; beside it
// the whole table's build, rows and gap lists) and the box
// and ray walks with and without gap mode (queries/s, one thread: walks are per-thread objects).
// Meshes: the bunny and the bunny subdivided twice by edge midpoints (16 x its triangles).
// Leaf size 16, as the cache builds the octree. Beside each rate: candidates per query, and for
// the build the share of triangles in some gap list and the total length of the lists.
#include <benchmark/benchmark.h>

#include <map>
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

// Each triangle into four by its edge midpoints; shared edges share their midpoint vertex.
void subdivide(zoGeom::CompactMesh const& in, zoGeom::CompactMesh& out) {
  int const V = in.getNumVertices(), T = in.getNumTriangles();
  float const* xyz = in.getVerticesRaw();
  int const* tri = in.getTrianglesRaw();
  std::vector<float> v(xyz, xyz + 3 * static_cast<std::size_t>(V));
  std::map<std::pair<int, int>, int> mid;
  auto midpoint = [&](int a, int b) {
    std::pair<int, int> const key(std::min(a, b), std::max(a, b));
    auto const found = mid.find(key);
    if (found != mid.end())
      return found->second;
    int const m = static_cast<int>(v.size() / 3);
    for (int k = 0; k < 3; ++k)
      v.push_back(0.5f * v[3 * a + k] + 0.5f * v[3 * b + k]);
    mid.emplace(key, m);
    return m;
  };
  std::vector<int> t;
  t.reserve(12 * static_cast<std::size_t>(T));
  for (int i = 0; i < T; ++i) {
    int const a = tri[3 * i], b = tri[3 * i + 1], c = tri[3 * i + 2];
    int const ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    t.insert(t.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  int const nv = static_cast<int>(v.size() / 3);
  out.resizeVertexArray(nv);
  for (int i = 0; i < nv; ++i)
    out.getVertices()[i].set(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  out.copyTriangles(static_cast<int>(t.size() / 3), t.data());
}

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

Scene const& scene(int which) {
  static Scene bunny(zoBench::readBunnyMesh());
  if (which == 0)
    return bunny;
  static Scene fine([] {
    std::unique_ptr<zoGeom::CompactMesh> once, twice;
    if (!bunny.mesh)
      return twice;
    once = std::make_unique<zoGeom::CompactMesh>();
    twice = std::make_unique<zoGeom::CompactMesh>();
    subdivide(*bunny.mesh, *once);
    subdivide(*once, *twice);
    return twice;
  }());
  return fine;
}

void meshesAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"subdivided", "threads"});
  for (int mesh : {0, 1})
    for (int threads : {1, 0})
      b->Args({mesh, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void meshesAndGaps(benchmark::internal::Benchmark* b) {
  b->ArgNames({"subdivided", "gaps"});
  for (int mesh : {0, 1})
    for (int gaps : {0, 1})
      b->Args({mesh, gaps});
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_GapBuild(benchmark::State& state) {
  Scene const& s = scene(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_GapBuild)->Apply(meshesAndThreads);

// The rows and gap lists together, as computeOctreeTris builds them: the reference for the
// share the gap lists add to a table's build.
void BM_TableBuild(benchmark::State& state) {
  Scene const& s = scene(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_TableBuild)->Apply(meshesAndThreads);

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
  Scene const& s = scene(static_cast<int>(state.range(0)));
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
  Scene const& s = scene(static_cast<int>(state.range(0)));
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
