// Half-edge mesh throughput: building a triangle grid of about 2 M triangles with allocTriangle
// and pairing it with meshTwin, and one pass of swapEdge over every interior edge (each flipped
// and flipped back). Single threaded: neither operation uses the pool.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "zoBenchSupport.h"

namespace {

using zoGeom::TopoMesh;
using zoGeom::TopoMeshEdge;
using zoGeom::TopoMeshVertex;

// 1001 x 1001 vertices, two triangles per cell: 2 000 000 triangles.
constexpr int kGrid = 1001;

std::unique_ptr<TopoMesh> buildGrid(int n, zo::vector<TopoMeshVertex>& v) {
  auto m = std::make_unique<TopoMesh>();
  v.clear();
  v.reserve(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      v.push_back(m->allocVertex(zoLinear::Point(x, y, 0.001 * ((x * 7 + y * 13) % 11))));
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      size_t const a = static_cast<size_t>(y) * n + x, b = a + 1, c = a + n, d = c + 1;
      m->allocTriangle(v[a], v[b], v[d]);
      m->allocTriangle(v[a], v[d], v[c]);
    }
  return m;
}

long maxRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_AllocTrianglesAndTwin(benchmark::State& state) {
  zo::vector<TopoMeshVertex> v;
  double bytesPerTri = 0;
  // Taken on the first call: the framework calls the function more than once, and the peak of
  // an earlier call would hide the growth of a later one.
  static long const rssBefore = maxRssKiB();
  int64_t tris = 0;
  for (auto _ : state) {
    std::unique_ptr<TopoMesh> m = buildGrid(kGrid, v);
    zoGeom::meshTwin(*m);
    tris = m->numFaces();
    bytesPerTri = static_cast<double>(m->memoryBytes()) / tris;
    benchmark::DoNotOptimize(m->firstEdge().twin());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * tris);
  state.counters["meshBytesPerTri"] = bytesPerTri;
  // Peak resident growth over the run: the mesh, meshTwin's scratch and the vertex list.
  state.counters["peakRssBytesPerTri"] = (maxRssKiB() - rssBefore) * 1024.0 / tris;
}
BENCHMARK(BM_AllocTrianglesAndTwin)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each interior edge is flipped and at once flipped back, so every pass sees the same mesh
// (flips in list order alone would pile valence onto a few vertices pass after pass).
void BM_SwapInteriorEdges(benchmark::State& state) {
  zo::vector<TopoMeshVertex> v;
  std::unique_ptr<TopoMesh> m = buildGrid(kGrid, v);
  zoGeom::meshTwin(*m);
  int64_t edges = 0, flips = 0;
  for (auto _ : state) {
    edges = 0;
    flips = 0;
    for (TopoMeshEdge h = m->firstEdge(); h; h = h.nextInList()) {
      TopoMeshEdge const t = h.twin();
      if (!t || t.id() < h.id())
        continue;
      ++edges;
      if (m->swapEdge(h)) {
        ++flips;
        flips += m->swapEdge(h) ? 1 : 0;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * flips);
  state.counters["interiorEdges"] = static_cast<double>(edges);
  state.counters["flipsPerEdge"] = edges ? static_cast<double>(flips) / edges : 0.0;
}
BENCHMARK(BM_SwapInteriorEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

// The half-edge mesh built from arrays (allocVertex per vertex, allocTriangle per triangle,
// meshTwin): arg 0 the bunny, 1 the bunny subdivided twice by midpoints, 2 the 1000 x 1000
// grid (2 M triangles). One thread. Best peer library, same arrays, same machine: 15.5 / 308 /
// 413 ms (CGAL Surface_mesh).
zoGeom::CompactMesh const* arraysOf(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[3];
  if (!meshes[which]) {
    if (which == 2) {
      std::vector<float> const xyz = zoBench::wavyGridPoints(kGrid);
      std::vector<int> const tris = zoBench::gridTriangles(kGrid - 1);
      meshes[which] = std::make_unique<zoGeom::CompactMesh>();
      meshes[which]->copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
      meshes[which]->copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
    } else {
      meshes[which] = which == 1 ? zoBench::readSubdividedBunny() : zoBench::readBunnyMesh();
    }
  }
  return meshes[which].get();
}

void BM_BuildFromArrays(benchmark::State& state) {
  zoGeom::CompactMesh const* src = arraysOf(static_cast<int>(state.range(0)));
  if (!src) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  int const nv = src->getNumVertices(), nt = src->getNumTriangles();
  zo::vector<TopoMeshVertex> v;
  for (auto _ : state) {
    auto m = std::make_unique<TopoMesh>();
    v.clear();
    v.reserve(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) {
      zoGeom::MeshVertex const& p = src->getVertices()[i];
      v.push_back(m->allocVertex(zoLinear::Point(p.x, p.y, p.z)));
    }
    for (int t = 0; t < nt; ++t) {
      zoGeom::MeshTriangle const& c = src->getTriangles()[t];
      m->allocTriangle(v[static_cast<size_t>(c[0])], v[static_cast<size_t>(c[1])],
                       v[static_cast<size_t>(c[2])]);
    }
    zoGeom::meshTwin(*m);
    benchmark::DoNotOptimize(m->firstEdge().twin());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * nt);
}
BENCHMARK(BM_BuildFromArrays)
    ->ArgName("mesh")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
