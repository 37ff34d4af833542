// Triangle strips, their remapping for a vertex cache, and the plain text mesh files, on the bunny
// and on the bunny subdivided twice by edge midpoints (1.1 M triangles). Strips are stitched with
// no length limit; items are triangles for the strips, points for the remap and bytes for the
// files. Quality figures: points per triangle and strips; V1 / V0 of the remap. All of it runs on
// the caller's thread, so the thread count only shows that nothing depends on the pool.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapStrips.h"
#include "Geometry/alg/mesh/zoGeomMeshText.h"
#include "Geometry/alg/mesh/zoGeomMeshTriStrip.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoBenchSupport.h"

namespace {

namespace fs = std::filesystem;

// Each triangle becomes four through new vertices at its edge midpoints, shared across edges.
void subdivideByMidpoints(zoGeom::CompactMesh& mesh) {
  int const nt = mesh.getNumTriangles();
  std::vector<float> xyz(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * mesh.getNumVertices());
  std::vector<int> const old(mesh.getTrianglesRaw(), mesh.getTrianglesRaw() + 3 * nt);
  std::map<std::pair<int, int>, int> midpoints;
  auto mid = [&](int a, int b) {
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = midpoints.find(key);
    if (it != midpoints.end())
      return it->second;
    int const k = static_cast<int>(xyz.size() / 3);
    for (int c = 0; c < 3; ++c)
      xyz.push_back(0.5f * (xyz[3 * a + c] + xyz[3 * b + c]));
    midpoints.emplace(key, k);
    return k;
  };
  std::vector<int> tris;
  tris.reserve(12 * std::size_t(nt));
  for (int t = 0; t < nt; ++t) {
    int const a = old[3 * t], b = old[3 * t + 1], c = old[3 * t + 2];
    int const ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    tris.insert(tris.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  zoGeom::CompactMesh fine;
  fine.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  fine.copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
  mesh.swap(fine);
}

// The bunny (0) or the bunny subdivided twice (1); null when the bunny is missing.
zoGeom::CompactMesh const* input(int which) {
  static std::unique_ptr<zoGeom::CompactMesh> meshes[2];
  if (!meshes[which]) {
    meshes[which] = zoBench::readBunnyMesh();
    if (meshes[which] && which == 1) {
      subdivideByMidpoints(*meshes[which]);
      subdivideByMidpoints(*meshes[which]);
    }
  }
  return meshes[which].get();
}

// Arguments: mesh (0 the bunny, 1 it subdivided twice), threads (1, or 0 for every hardware one).
void meshesAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bunny4x16", "threads"});
  for (int mesh : {0, 1})
    for (int threads : {1, 0})
      b->Args({mesh, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void stripsOf(zoGeom::CompactMesh& mesh) {
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  zoGeom::MeshTriStrip(mesh, adj).computeStrips(INT_MAX, true);
}

void BM_ComputeStrips(benchmark::State& state) {
  zoGeom::CompactMesh const* source = input(static_cast<int>(state.range(0)));
  if (!source) {
    state.SkipWithError("bunny.obj missing");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh mesh(*source);
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  for (auto _ : state) {
    zoGeom::MeshTriStrip(mesh, adj).computeStrips(INT_MAX, true);
    benchmark::DoNotOptimize(mesh.getNumTriStripPoints());
  }
  state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
  state.counters["points/tri"] = double(mesh.getNumTriStripPoints()) / mesh.getNumTriangles();
  state.counters["triangles"] = mesh.getNumTriangles();
  // The strips before stitching, for the compactness of the cover itself.
  zoGeom::MeshTriStrip(mesh, adj).computeStrips(INT_MAX, false);
  state.counters["strips"] = mesh.getNumTriStrips();
  state.counters["unstitched points/tri"] =
      double(mesh.getNumTriStripPoints()) / mesh.getNumTriangles();
}
BENCHMARK(BM_ComputeStrips)->Apply(meshesAndThreads);

void BM_RemapStrips(benchmark::State& state) {
  zoGeom::CompactMesh const* source = input(static_cast<int>(state.range(0)));
  if (!source) {
    state.SkipWithError("bunny.obj missing");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  zoGeom::CompactMesh stripped(*source);
  stripsOf(stripped);
  zoGeom::CompactMesh mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = stripped;
    state.ResumeTiming();
    zoGeom::meshRemapStripsAndFans(mesh, 16);
    benchmark::DoNotOptimize(mesh.getNumVertices());
  }
  state.SetItemsProcessed(state.iterations() * stripped.getNumTriStripPoints());
  state.counters["V1/V0"] = double(mesh.getNumVertices()) / stripped.getNumVertices();
  state.counters["V1"] = mesh.getNumVertices();
}
BENCHMARK(BM_RemapStrips)->Apply(meshesAndThreads);

// The plain text file of a mesh, written once into a folder of its own.
struct TextFile {
  fs::path dir;
  std::string path;
  std::uintmax_t bytes = 0;
  explicit TextFile(zoGeom::CompactMesh const& mesh) {
    std::string pattern = (fs::temp_directory_path() / "zoBenchStrips-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      return;
    dir = pattern;
    path = (dir / "mesh.txt").string();
    zoGeom::meshWrite(mesh, zoOS::Filename(path.c_str()));
    std::error_code ec;
    bytes = fs::file_size(path, ec);
  }
  ~TextFile() {
    std::error_code ec;
    if (!dir.empty())
      fs::remove_all(dir, ec);
  }
};

void BM_TextRead(benchmark::State& state) {
  zoGeom::CompactMesh const* source = input(static_cast<int>(state.range(0)));
  if (!source) {
    state.SkipWithError("bunny.obj missing");
    return;
  }
  TextFile const file(*source);
  zoGeom::CompactMesh mesh;
  for (auto _ : state) {
    zoGeom::meshRead(mesh, zoOS::Filename(file.path.c_str()));
    benchmark::DoNotOptimize(mesh.getNumTriangles());
  }
  if (mesh.getNumTriangles() != source->getNumTriangles())
    state.SkipWithError("read failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_TextRead)->ArgName("bunny4x16")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextWrite(benchmark::State& state) {
  zoGeom::CompactMesh const* source = input(static_cast<int>(state.range(0)));
  if (!source) {
    state.SkipWithError("bunny.obj missing");
    return;
  }
  TextFile const file(*source);
  for (auto _ : state)
    zoGeom::meshWrite(*source, zoOS::Filename(file.path.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_TextWrite)->ArgName("bunny4x16")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
