// The compact/half-edge bridge: extracting a region into a TopoMesh and merging it back unedited
// (every region triangle rewritten, interior vertices copied and the old ones deleted), on a grid
// whose region is 2 M triangles (with a band of triangles outside it) and on the bunny (region:
// every triangle). Throughput is region triangles per second. Single threaded: the bridge uses
// no pool.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

// The tests' OBJ reading, compiled in so the bench needs no test library.

namespace {

struct Fixture {
  zoGeom::CompactMesh mesh;
  zoGeom::MeshAdjTris adj;
  zoGeom::BitVector tris, verts;
};

// 1000 x 1010 quads, two triangles each; the region is the first 1000 rows: 2 M triangles.
Fixture const& grid() {
  static Fixture const f = [] {
    Fixture g;
    int const n = 1000, rows = 1010, regionRows = 1000;
    std::vector<int> c;
    c.reserve(static_cast<std::size_t>(6) * n * rows);
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < n; ++i) {
        int const a = id(i, j), b = id(i + 1, j), d = id(i, j + 1), e = id(i + 1, j + 1);
        c.insert(c.end(), {a, b, e, a, e, d});
      }
    g.mesh = zoGeom::CompactMesh((n + 1) * (rows + 1));
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= n; ++i)
        g.mesh.getVertices()[id(i, j)].set(float(i), float(j), 0.0f);
    g.mesh.copyTriangles(static_cast<int>(c.size() / 3), c.data());
    zoGeom::meshAdjTris(g.mesh, g.adj);
    g.tris = zoGeom::BitVector(g.mesh.getNumTriangles());
    g.verts = zoGeom::BitVector(g.mesh.getNumVertices());
    for (int t = 0; t < 2 * n * regionRows; ++t) {
      g.tris.set(t);
      for (int k = 0; k < 3; ++k)
        g.verts.set(c[static_cast<std::size_t>(3 * t + k)]);
    }
    return g;
  }();
  return f;
}

// Null when bunny.obj cannot be read.
Fixture const* bunny() {
  static std::unique_ptr<Fixture> const f = [] {
    auto b = std::make_unique<Fixture>();
    if (!zoGeom::meshReadObj(b->mesh, (std::string(ZOGEOM_MESH_DIR) + "/bunny.obj").c_str()) ||
        b->mesh.getNumTriangles() == 0)
      return std::unique_ptr<Fixture>();
    zoGeom::meshAdjTris(b->mesh, b->adj);
    b->tris = zoGeom::BitVector(b->mesh.getNumTriangles(), true);
    b->verts = zoGeom::BitVector(b->mesh.getNumVertices(), true);
    return b;
  }();
  return f.get();
}

// range(0): 0 the grid, 1 the bunny. range(1): 1 to merge after extracting.
void BM_Bridge(benchmark::State& state) {
  Fixture const* f = state.range(0) == 0 ? &grid() : bunny();
  if (!f) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  bool const merge = state.range(1) != 0;
  zoGeom::CompactMesh mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = f->mesh;
    state.ResumeTiming();
    auto rep = std::make_unique<zoGeom::MeshModifyRep>(mesh, f->tris, f->verts, f->adj);
    benchmark::DoNotOptimize(rep->extract());
    if (merge) {
      zoGeom::Array<int> remap;
      rep->merge(remap, nullptr);
      benchmark::DoNotOptimize(remap.data());
    }
    state.PauseTiming();
    rep.reset();
    state.ResumeTiming();
  }
  state.counters["region triangles"] = f->tris.count();
  state.counters["triangles after"] = mesh.getNumTriangles();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * f->tris.count());
}

BENCHMARK(BM_Bridge)
    ->ArgNames({"mesh", "merge"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
