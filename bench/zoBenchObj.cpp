// OBJ reading and writing throughput on one thread: a generated sphere of about a million
// triangles (998,000) and the bunny. Bytes/s is the figure to watch; items are triangles.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the temp dir, holding the generated file for the program's life.
struct Files {
  // Stays empty when the folder cannot be created. The sphere path is then empty as well, and the
  // sphere benchmarks report a missing input.
  fs::path dir;
  std::string sphere; // 998,000 triangles
  Files() {
    std::string pattern = (fs::temp_directory_path() / "zoBenchObj-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // folder name afterwards.
    if (!mkdtemp(pattern.data()))
      return;
    dir = pattern;
    sphere = (dir / "sphere.obj").string();
    zoGeom::CompactMesh mesh;
    constructSphere(zoLinear::Point(0.25, -1.5, 3.0), 2.0f, 250, mesh);
    // Dropped so that the writer has no normals to put out.
    mesh.deleteNormals();
    zoGeom::meshWriteObj(mesh, zoOS::Filename(sphere.c_str()));
  }
  ~Files() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir.empty())
      fs::remove_all(dir, ec);
  }
};

// Created on first use and destroyed at program exit, which removes the folder. Reading the bunny
// never calls this, so that benchmark alone does not generate the sphere.
Files& files() {
  static Files f;
  return f;
}

std::string bunnyPath() { return std::string(ZOGEOM_MESH_DIR) + "/bunny.obj"; }

void readFile(benchmark::State& state, std::string const& path) {
  std::error_code ec;
  // Serves both as the check that the input exists and as the bytes per iteration for the rate.
  auto const bytes = fs::file_size(path, ec);
  if (ec) {
    state.SkipWithError("input file missing");
    return;
  }
  zoGeom::CompactMesh mesh;
  for (auto _ : state) {
    if (!zoGeom::meshReadObj(mesh, zoOS::Filename(path.c_str()))) {
      // An error raised inside the timing loop must be followed by leaving it, and the return also
      // skips the rates.
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(mesh.getNumTriangles());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
  state.counters["triangles"] = mesh.getNumTriangles();
}

void writeFile(benchmark::State& state, std::string const& source) {
  zoGeom::CompactMesh mesh;
  if (!zoGeom::meshReadObj(mesh, zoOS::Filename(source.c_str()))) {
    state.SkipWithError("input file missing");
    return;
  }
  // Each iteration writes to the same path, so one file remains, and its size after the loop is
  // the output of one iteration.
  std::string const out = (files().dir / "written.obj").string();
  for (auto _ : state) {
    if (!zoGeom::meshWriteObj(mesh, zoOS::Filename(out.c_str()))) {
      state.SkipWithError("write failed");
      return;
    }
  }
  std::error_code ec;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(out, ec)));
  state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
}

void BM_ReadObjSphere1M(benchmark::State& state) { readFile(state, files().sphere); }
void BM_ReadObjBunny(benchmark::State& state) { readFile(state, bunnyPath()); }
void BM_WriteObjSphere1M(benchmark::State& state) { writeFile(state, files().sphere); }
void BM_WriteObjBunny(benchmark::State& state) { writeFile(state, bunnyPath()); }

} // namespace

// Wall time also counts waiting on the file system, which CPU time would leave out of the rates.
BENCHMARK(BM_ReadObjSphere1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadObjBunny)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteObjSphere1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteObjBunny)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
