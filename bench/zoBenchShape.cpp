// Offset shells, smoothing and diffusion deformation.
// Offset: the bunny's closed shell at d = 0.5 % of its box diagonal, triangles/s of the result,
// beside an extract plus merge of the whole bunny through the bridge (the same write-back).
// Smoothing: one Laplacian pass over every vertex of the bunny subdivided twice (557,330
// vertices), vertices/s; one bilateral pass over the bunny with sigma 1, 2 and 4 mean edge
// lengths. Deformation: the bunny with every 100th vertex a handle (1 %), one deform (three CG
// solves) per iteration. All of these run on the calling thread; the thread argument shows it.
#include <cmath>
#include <memory>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomDeformDiffusion.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshOffset.h"
#include "Geometry/alg/mesh/zoGeomMeshSmooth.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "zoBenchSupport.h"

namespace {

// Each variant is built on its first request and kept for the whole run, so the library's repeated
// calls of a benchmark reuse one mesh. The returned reference is to the static slot. A failed read
// leaves that slot null, callers have to test it, and the next call tries to read again.
std::unique_ptr<zoGeom::CompactMesh> const& bunny(bool subdivided) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[2];
  int const k = subdivided ? 1 : 0;
  if (!meshes[k]) {
    meshes[k] = zoBench::readBunnyMesh();
    // Two rounds of one-to-four splits multiply the triangles by 16: 69,666 become 1,114,656.
    if (meshes[k] && subdivided) {
      zoBench::subdivideMidpoints(*meshes[k]);
      zoBench::subdivideMidpoints(*meshes[k]);
    }
    // Normals come after the subdivision, so they are computed for the added midpoints too.
    if (meshes[k])
      zoGeom::meshComputeNormals(*meshes[k]);
  }
  return meshes[k];
}

// A mesh without vertices leaves lo at +infinity and hi at -infinity, and the result is then
// infinite.
double boxDiagonal(zoGeom::CompactMesh const& m) {
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < m.getNumVertices(); ++i)
    for (int k = 0; k < 3; ++k) {
      // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not
      // spread into the box.
      lo[k] = std::fmin(lo[k], m.getVertices()[i][k]);
      hi[k] = std::fmax(hi[k], m.getVertices()[i][k]);
    }
  return std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) +
                   double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// Averages over triangle sides, so an edge shared by two triangles counts twice and a border edge
// once. The mesh must have triangles, as the divisor is zero otherwise.
double meanEdge(zoGeom::CompactMesh const& m) {
  double sum = 0.0;
  zoGeom::MeshVertex const* v = m.getVertices();
  for (int t = 0; t < m.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c) {
      zoGeom::MeshVertex const& a = v[m.getTriangles()[t][c]];
      zoGeom::MeshVertex const& b = v[m.getTriangles()[t][(c + 1) % 3]];
      sum += std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                       double(a.z - b.z) * (a.z - b.z));
    }
  return sum / (3.0 * m.getNumTriangles());
}

// A working copy of a mesh with both vertex adjacencies and every vertex selected.
struct Working {
  explicit Working(zoGeom::CompactMesh const& src) : mesh(src) {
    zoGeom::meshAdjTris(mesh, adj);
    zoGeom::meshAdjVertices(mesh, adj, adjV);
    mesh.getSelectedVertices().setAll();
  }
  // A copy, so what a benchmark does to its vertices never reaches the mesh that bunny() keeps for
  // the others.
  zoGeom::CompactMesh mesh;
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
};

// kIsRate divides the total by the elapsed time: 1,000 items over 50 iterations in 2 s report
// 25,000 per second.
void rate(benchmark::State& state, char const* name, double perIteration) {
  state.counters[name] =
      benchmark::Counter(perIteration * state.iterations(), benchmark::Counter::kIsRate);
}

// A macro because its return has to leave the benchmark itself; it expects the parameter to be
// called state.
#define REQUIRE_BUNNY(m)                                                                           \
  if (!(m)) {                                                                                      \
    state.SkipWithError("bunny.obj not found");                                                    \
    return;                                                                                        \
  }

void BM_OffsetShell(benchmark::State& state) {
  auto const& src = bunny(false);
  REQUIRE_BUNNY(src);
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  zoGeom::SimpleMeshCache cache;
  auto tris = cache.getAdjTris(*src);
  auto boundaries = cache.getBoundaries(*src);
  auto octree = cache.getOctree(*src, 16);
  // The adjacency, boundaries and octree are obtained before the loop, so the timing covers
  // calculate() but not their construction.
  zoGeom::MeshOffset offset(*src, *octree, *boundaries, *tris, 0.005 * boxDiagonal(*src));
  int triangles = 0;
  for (auto _ : state) {
    // The shell is freed at the end of each pass, so its release is timed as well.
    std::unique_ptr<zoGeom::CompactMesh> shell(offset.calculate(true));
    triangles = shell->getNumTriangles();
  }
  state.counters["triangles"] = triangles;
  rate(state, "triangles/s", triangles);
}

void BM_ExtractMergeWhole(benchmark::State& state) {
  auto const& src = bunny(false);
  REQUIRE_BUNNY(src);
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(*src, adj);
  zoGeom::BitVector t(src->getNumTriangles(), true), v(src->getNumVertices(), true);
  for (auto _ : state) {
    // Every pass starts from a fresh copy, because adj, t and v describe src and must match the
    // mesh being edited. The copying is part of the measured time.
    zoGeom::CompactMesh copy = *src;
    zoGeom::MeshModifyRep rep(copy, t, v, adj);
    rep.extract();
    rep.merge();
  }
  rate(state, "triangles/s", src->getNumTriangles());
}

void BM_SmoothLaplacian(benchmark::State& state) {
  auto const& src = bunny(true);
  REQUIRE_BUNNY(src);
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  Working w(*src);
  zoGeom::CompactMesh& mesh = w.mesh;
  // The mesh is not reset between passes: each one smooths the result of the one before.
  for (auto _ : state) {
    zoUtil::Progress progress;
    zoGeom::meshSmoothLaplacian(mesh, w.adjV, progress);
  }
  state.counters["vertices"] = mesh.getNumVertices();
  rate(state, "vertices/s", mesh.getNumVertices());
}

void BM_SmoothBilateral(benchmark::State& state) {
  auto const& src = bunny(false);
  REQUIRE_BUNNY(src);
  // The argument is the sigma factor here, so the thread count is fixed.
  zoBench::setThreads(state, 1);
  Working w(*src);
  zoGeom::CompactMesh& mesh = w.mesh;
  // Taken once from the unsmoothed mesh; later passes keep this width although the vertices have
  // moved.
  double const sigma = state.range(0) * meanEdge(mesh);
  for (auto _ : state) {
    zoUtil::Progress progress;
    zoGeom::meshSmoothBilateral(mesh, w.adjV, sigma, progress);
  }
  state.counters["sigma/edge"] = static_cast<double>(state.range(0));
  rate(state, "vertices/s", mesh.getNumVertices());
}

void BM_Deform(benchmark::State& state) {
  auto const& src = bunny(false);
  REQUIRE_BUNNY(src);
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  Working w(*src);
  zoGeom::CompactMesh& mesh = w.mesh;
  zoGeom::DeformDiffusion deform(mesh, w.adj, w.adjV);
  int const n = mesh.getNumVertices();
  // Integer division keeps the indices in range: 34,835 vertices give 348 handles, the last at
  // 34,700.
  zoGeom::Array<int> handles(n / 100);
  zoGeom::Array<zoLinear::Vector> d(handles.size());
  double const scale = 0.05 * boxDiagonal(mesh);
  for (int k = 0; k < handles.size(); ++k) {
    handles[k] = 100 * k;
    zoGeom::MeshVertex const& p = mesh.getVertices()[handles[k]];
    // Displacements vary smoothly over the surface, with y and z each at most 5 % of the box
    // diagonal. Entry k belongs to handles[k].
    d[k] = zoLinear::Vector(0.0, scale * std::sin(40.0 * p.x), scale * std::cos(40.0 * p.z));
  }
  // Done once outside the loop, so its cost is not in the time per deform.
  deform.initialize(handles);
  for (auto _ : state)
    deform.deform(d);
  state.counters["handles"] = handles.size();
}

} // namespace

// Wall time is used because the calling thread's CPU time would leave out work done by pool
// threads. An argument of 0 asks for all threads.
BENCHMARK(BM_OffsetShell)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExtractMergeWhole)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SmoothLaplacian)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SmoothBilateral)
    ->ArgNames({"sigma"})
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Deform)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
