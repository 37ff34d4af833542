#pragma once

// Inputs and settings shared by the benchmark programs: synthetic grids, the bunny, the pool's
// thread count. Header-only, as every bench file is a program of its own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoBench {

// The ZOGEOM_MESH_DIR environment variable wins over the folder configured at build time.
inline std::string bunnyPath() {
  char const* dir = std::getenv("ZOGEOM_MESH_DIR");
  return std::string(dir && *dir ? dir : ZOGEOM_MESH_DIR) + "/bunny.obj";
}

// n x n points (x, y, z triples) over the unit square on a low wave: 1 M points for n = 1000.
inline std::vector<float> wavyGridPoints(int n) {
  std::vector<float> v;
  v.reserve(3 * (size_t)n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      float const x = (float)i / (n - 1), y = (float)j / (n - 1);
      v.push_back(x);
      v.push_back(y);
      v.push_back(0.05f * std::sin(12.0f * x) * std::cos(9.0f * y));
    }
  return v;
}

// The corners of n x n quads, two triangles each, over (n + 1)^2 vertices numbered row by row
// (vertex (i, j) is j (n + 1) + i): 2 n^2 index triples.
inline std::vector<int> gridTriangles(int n) {
  std::vector<int> c;
  c.reserve(static_cast<std::size_t>(6) * n * n);
  auto id = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = id(i, j), b = id(i + 1, j), d = id(i, j + 1), e = id(i + 1, j + 1);
      c.insert(c.end(), {a, b, e, a, e, d});
    }
  return c;
}

// The bunny as the library reads it; null when it cannot be read or has no triangles.
inline std::unique_ptr<zoGeom::CompactMesh> readBunnyMesh() {
  auto m = std::make_unique<zoGeom::CompactMesh>();
  if (!zoGeom::meshReadObj(*m, bunnyPath().c_str()) || m->getNumTriangles() == 0)
    m.reset();
  return m;
}

// The x, y, z of every vertex of an OBJ file; empty when it cannot be read.
inline std::vector<float> readObjVertices(std::string const& path) {
  zoGeom::CompactMesh m;
  if (!zoGeom::meshReadObj(m, path.c_str()))
    return {};
  float const* xyz = m.getVerticesRaw();
  return std::vector<float>(xyz, xyz + 3 * static_cast<std::size_t>(m.getNumVertices()));
}

// Splits every triangle into four at its edge midpoints, each edge's midpoint made once and
// shared by both sides; positions only. Twice on the bunny gives 557,330 vertices.
inline void subdivideMidpoints(zoGeom::CompactMesh& mesh) {
  int const nv = mesh.getNumVertices(), nt = mesh.getNumTriangles();
  std::vector<float> xyz(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * std::size_t(nv));
  std::vector<int> const tris(mesh.getTrianglesRaw(), mesh.getTrianglesRaw() + 3 * std::size_t(nt));
  std::unordered_map<unsigned long long, int> mids;
  mids.reserve(3 * std::size_t(nt));
  auto mid = [&](int a, int b) {
    unsigned long long const key =
        (static_cast<unsigned long long>(std::min(a, b)) << 32) | unsigned(std::max(a, b));
    auto it = mids.emplace(key, static_cast<int>(xyz.size() / 3));
    if (it.second)
      for (int d = 0; d < 3; ++d)
        xyz.push_back(0.5f * (xyz[3 * std::size_t(a) + d] + xyz[3 * std::size_t(b) + d]));
    return it.first->second;
  };
  std::vector<int> out;
  out.reserve(12 * std::size_t(nt));
  for (int t = 0; t < nt; ++t) {
    int const a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
    int const ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  mesh.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  mesh.copyTriangles(static_cast<int>(out.size() / 3), out.data());
}

// The bunny subdivided twice at edge midpoints (1.1 M triangles), positions only; null when the
// bunny cannot be read.
inline std::unique_ptr<zoGeom::CompactMesh> readSubdividedBunny() {
  std::unique_ptr<zoGeom::CompactMesh> m = readBunnyMesh();
  if (m) {
    m->deleteNormals();
    subdivideMidpoints(*m);
    subdivideMidpoints(*m);
  }
  return m;
}

// A scene built once from the bunny (which 0) or the twice-subdivided bunny (otherwise).
template <class Scene> Scene const& bunnyScene(int which) {
  static Scene bunny(readBunnyMesh());
  if (which == 0)
    return bunny;
  static Scene fine(readSubdividedBunny());
  return fine;
}

// Sets the shared pool to count threads (0: one per hardware thread) and reports what it runs.
inline void setThreads(benchmark::State& state, int count) {
  zoUtil::ThreadPool::setSharedThreadCount(count);
  state.counters["threads"] = zoUtil::ThreadPool::get().getNumThreads();
}

// Arguments: a mesh (0 or 1, named meshArg), threads (1, or 0 for every hardware thread).
inline void meshArgAndThreads(benchmark::internal::Benchmark* b, char const* meshArg) {
  b->ArgNames({meshArg, "threads"});
  for (int mesh : {0, 1})
    for (int threads : {1, 0})
      b->Args({mesh, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The grid (0) and the bunny (1).
inline void meshesAndThreads(benchmark::internal::Benchmark* b) { meshArgAndThreads(b, "bunny"); }
// The same for the bunny (0) and the bunny subdivided twice (1).
inline void subdividedAndThreads(benchmark::internal::Benchmark* b) {
  meshArgAndThreads(b, "subdivided");
}

} // namespace zoBench
