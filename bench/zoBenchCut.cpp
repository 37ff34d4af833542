// Cutting along curves on a flat grid of about 1 M triangles (707 x 707 cells): building the curve
// topology, the half-edge cut and the compact cut of the whole grid, for 32 + 32 straight curves
// from boundary to boundary with a point at every edge crossing (about 90 k points, 1,024
// crossings), and the half-edge cut along one curve of about 1,000 points. Single threaded: the
// cut does not use the pool. Setup (meshes, curves, topology where it is not timed) is paused.

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "../tests/Geometry/alg/mesh/zoGeomMeshCurveFixtures.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshConvertRep.h"
#include "Geometry/alg/mesh/zoGeomMeshCurveTopology.h"
#include "Geometry/alg/mesh/zoGeomMeshCut.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "zoBenchSupport.h"

namespace {

using namespace zoGeom;
using Topo = MeshCurveTopology;

constexpr int kCells = 707;
constexpr double kTol = 1e-7; // cells are 1.4e-3 wide

CompactMesh const& grid() {
  static CompactMesh mesh = [] {
    // Flat: on the wave the Delaunay sweep would flip half of all diagonals near the curves,
    // which measures the grid's diagonals rather than the cut.
    std::vector<float> v = zoBench::wavyGridPoints(kCells + 1);
    for (std::size_t i = 2; i < v.size(); i += 3)
      v[i] = 0.0f;
    std::vector<int> const t = zoBench::gridTriangles(kCells);
    CompactMesh m(static_cast<int>(v.size() / 3), reinterpret_cast<MeshVertex const*>(v.data()),
                  nullptr, nullptr, nullptr);
    m.copyTriangles(static_cast<int>(t.size() / 3), t.data());
    m.getSelectedTriangles() = BitVector(m.getNumTriangles(), true);
    m.getSelectedVertices() = BitVector(m.getNumVertices(), true);
    return m;
  }();
  return mesh;
}

// The sections of the grid's half-edge view by the planes of the workload, as curves of
// coordinates: many = 32 planes x = const and 32 planes y = const; else one slanted plane near a
// corner giving about 1,000 points.
std::vector<std::deque<TopoMeshCoord>> sections(TopoMesh const& m, bool many) {
  std::vector<std::deque<TopoMeshCoord>> out;
  // Offsets of a fraction of a cell keep the planes off the vertices.
  double const shift = 0.1234 / kCells;
  if (many) {
    for (int k = 0; k < 32; ++k)
      for (zoLinear::Vector n : {zoLinear::Vector(1, 0, 0), zoLinear::Vector(0, 1, 0)})
        for (auto& c : zoGeomTest::planeSection(m, n, (k + 0.5) / 32.0 + shift))
          out.push_back(c);
  } else {
    for (auto& c : zoGeomTest::planeSection(m, zoLinear::Vector(1, 1, 0), 333.3 / kCells + shift))
      out.push_back(c);
  }
  return out;
}

struct HalfEdgeSetup {
  explicit HalfEdgeSetup(bool many) : copy(grid()) {
    meshAdjTris(copy, adj);
    rep = std::make_unique<MeshConvertRep>(copy, adj);
    mesh = rep->extract();
    for (auto const& c : sections(*mesh, many))
      Topo::convert(network, c, kTol);
    for (Topo::Curve const& c : network)
      points += static_cast<long>(c.size());
  }
  CompactMesh copy;
  MeshAdjTris adj;
  std::unique_ptr<MeshConvertRep> rep;
  TopoMesh* mesh = nullptr;
  Topo::Network network;
  long points = 0;
};

void BM_CurveTopology(benchmark::State& state) {
  long points = 0, ipoints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HalfEdgeSetup setup(true);
    points = setup.points;
    state.ResumeTiming();
    Topo topo(*setup.mesh, setup.network, kTol);
    benchmark::DoNotOptimize(topo.ipoints.size());
    state.PauseTiming();
    ipoints = static_cast<long>(topo.ipoints.size());
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["IPoints"] = static_cast<double>(ipoints);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void halfEdgeCut(benchmark::State& state, bool many) {
  long faces = 0, points = 0;
  bool ok = true;
  for (auto _ : state) {
    state.PauseTiming();
    HalfEdgeSetup setup(many);
    Topo topo(*setup.mesh, setup.network, kTol);
    points = setup.points;
    state.ResumeTiming();
    ok = ok && meshCut(*setup.mesh, topo, nullptr);
    state.PauseTiming();
    faces = setup.mesh->numFaces();
    state.ResumeTiming();
  }
  if (!ok)
    state.SkipWithError("the cut failed");
  state.counters["points"] = static_cast<double>(points);
  state.counters["faces after"] = static_cast<double>(faces);
}

void BM_CutHalfEdge64Curves(benchmark::State& state) { halfEdgeCut(state, true); }
void BM_CutHalfEdgeOneCurve(benchmark::State& state) { halfEdgeCut(state, false); }

void BM_CutCompactAllSelected(benchmark::State& state) {
  long triangles = 0;
  bool ok = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::deque<std::deque<MeshCoord>> curves;
    {
      HalfEdgeSetup view(true);
      for (auto const& c : sections(*view.mesh, true)) {
        curves.emplace_back();
        for (TopoMeshCoord const& tc : c)
          curves.back().emplace_back(tc.w[0], tc.w[1], tc.w[2],
                                     view.rep->getCompactMeshIndex(tc.face));
      }
    }
    CompactMesh mesh = grid();
    MeshAdjTris adj;
    meshAdjTris(mesh, adj);
    state.ResumeTiming();
    ok = ok && meshCut(mesh, adj, curves, kTol);
    state.PauseTiming();
    triangles = mesh.getNumTriangles();
    state.ResumeTiming();
  }
  if (!ok)
    state.SkipWithError("the cut failed");
  state.counters["triangles after"] = static_cast<double>(triangles);
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(grid().getNumTriangles()) * state.iterations(),
                         benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CurveTopology)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutHalfEdge64Curves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutHalfEdgeOneCurve)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutCompactAllSelected)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
