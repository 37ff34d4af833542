// Half-edge mesh throughput: building a triangle grid of about 2 M triangles with allocTriangle
// and pairing it with meshTwin, and one pass of swapEdge over every interior edge (each flipped
// and flipped back). Single threaded: neither operation uses the pool.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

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

} // namespace

BENCHMARK_MAIN();
