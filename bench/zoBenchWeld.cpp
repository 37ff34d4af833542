// Welding and concatenation of placed meshes.
// Weld: the bunny and the bunny subdivided twice at edge midpoints (1.1 M triangles), each
// unwelded into three points per triangle (208,998 and 3,343,968 points), welded at tolerance
// 1e-6; points/s and the representatives found (34,835 and 557,330 when right). The weld is
// serial; the thread argument shows that the pool plays no part.
// Concatenation: 16 bunnies placed by translations (the first mirrored and flagged reversed),
// triangles/s of the result.
#include <memory>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshConcatenate.h"
#include "Geometry/alg/mesh/zoGeomMeshMerge.h"
#include "zoBenchSupport.h"

namespace {

// arg 0: the bunny; 1: the bunny subdivided twice.
std::unique_ptr<zoGeom::CompactMesh> const& baseMesh(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[2];
  if (!meshes[which]) {
    meshes[which] = zoBench::readBunnyMesh();
    if (meshes[which] && which == 1) {
      zoBench::subdivideMidpoints(*meshes[which]);
      zoBench::subdivideMidpoints(*meshes[which]);
    }
  }
  return meshes[which];
}

void unweld(zoGeom::CompactMesh const& in, zoGeom::CompactMesh& out) {
  int const nt = in.getNumTriangles();
  std::vector<float> xyz(9 * static_cast<std::size_t>(nt));
  std::vector<int> idx(3 * static_cast<std::size_t>(nt));
  float const* v = in.getVerticesRaw();
  int const* t = in.getTrianglesRaw();
  for (std::size_t c = 0; c < idx.size(); ++c) {
    idx[c] = static_cast<int>(c);
    for (int k = 0; k < 3; ++k)
      xyz[3 * c + k] = v[3 * static_cast<std::size_t>(t[c]) + k];
  }
  out.copyVertices(static_cast<int>(idx.size()), xyz.data());
  out.copyTriangles(nt, idx.data());
}

void BM_Weld(benchmark::State& state) {
  auto const& base = baseMesh(static_cast<int>(state.range(0)));
  if (!base) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh unwelded;
  unweld(*base, unwelded);
  zo::list<zoGeom::MeshPlacement> none;
  int reps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zoGeom::CompactMesh mesh = unwelded;
    state.ResumeTiming();
    zoUtil::Progress progress;
    zoGeom::MeshMerge(mesh, none, 1e-6f).merge(progress);
    reps = mesh.getNumVertices();
    benchmark::DoNotOptimize(mesh.getVerticesRaw());
  }
  state.counters["points"] = unwelded.getNumVertices();
  state.counters["representatives"] = reps;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(unwelded.getNumVertices()) * state.iterations(),
                         benchmark::Counter::kIsRate);
}

void BM_Concatenate16(benchmark::State& state) {
  auto const& base = baseMesh(0);
  if (!base) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(0)));
  zoGeom::CompactMesh bunny = *base;
  bunny.allocNormalArray();
  zo::list<zoGeom::MeshPlacement> list;
  for (int k = 0; k < 16; ++k) {
    zoLinear::AffineMatrixFlt m;
    m.m[9] = 0.2f * k;
    if (k == 0)
      m.m[0] = -1.0f;
    list.emplace_back(m, &bunny);
  }
  zo::vector<bool> flags;
  zoGeom::testDeterminants(list, flags);
  zoGeom::CompactMesh dst;
  for (auto _ : state) {
    zoGeom::meshConcatenate(dst, list, nullptr, &flags);
    benchmark::DoNotOptimize(dst.getTrianglesRaw());
  }
  state.counters["triangles"] = dst.getNumTriangles();
  state.counters["triangles/s"] = benchmark::Counter(
      static_cast<double>(dst.getNumTriangles()) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Weld)
    ->ArgNames({"subdivided", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Concatenate16)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
