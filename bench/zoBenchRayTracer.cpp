// Ray tracers: single rays (nearest and any hit) and four-ray packets, in rays/s, one tracer per
// chunk of the shared pool, on 1 and all threads.
// Meshes: the bunny and the bunny subdivided twice by edge midpoints (1,114,656 triangles); a
// vertex octree of leaf size 16 with its triangle table (rows and gap lists), as the cache builds
// them. Random rays run from uniform points of the sphere of twice the box's half-diagonal about
// its centre to uniform points of the box; camera rays come from a pinhole camera on that sphere
// looking at the centre, 512 x 512 pixels, and the packets take its 2 x 2 pixel blocks. Beside
// each rate: the share of rays that hit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomRayTracer.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "zoBenchSupport.h"

namespace {

using zoLinear::PointFlt;
using zoLinear::Vector;
using zoLinear::VectorFlt;

struct Cast {
  PointFlt o;
  VectorFlt d;
};

struct Scene {
  std::unique_ptr<zoGeom::CompactMesh> mesh;
  zoGeom::Octree octree;
  zoGeom::OctreeTris tris;
  std::vector<Cast> random;
  std::vector<Cast> camera; // 2 x 2 blocks, one block after another, one origin

  explicit Scene(std::unique_ptr<zoGeom::CompactMesh> m) : mesh(std::move(m)) {
    if (!mesh)
      return;
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(*mesh, box);
    zoGeom::Octree built(mesh->getNumVertices(), mesh->getVerticesRaw(), box, true, 16);
    octree.swap(built);
    zoGeom::computeOctreeTris(*mesh, octree, tris);
    double const c[3] = {0.5 * (box[0] + box[3]), 0.5 * (box[1] + box[4]), 0.5 * (box[2] + box[5])};
    double const r = box.diagonalLength();
    std::mt19937 rng(5);
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    auto onSphere = [&] {
      double s[3] = {g(rng), g(rng), g(rng)};
      double const len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      return PointFlt(static_cast<float>(c[0] + r * s[0] / len),
                      static_cast<float>(c[1] + r * s[1] / len),
                      static_cast<float>(c[2] + r * s[2] / len));
    };
    for (int i = 0; i < 1 << 16; ++i) {
      PointFlt const o = onSphere();
      double const q[3] = {box[0] + u01(rng) * (box[3] - box[0]),
                           box[1] + u01(rng) * (box[4] - box[1]),
                           box[2] + u01(rng) * (box[5] - box[2])};
      random.push_back({o, VectorFlt(static_cast<float>(q[0] - o.x), static_cast<float>(q[1] - o.y),
                                     static_cast<float>(q[2] - o.z))});
    }
    // The camera: on the sphere, looking at the centre, a field of view that frames the box.
    PointFlt const eye = onSphere();
    double f[3] = {c[0] - eye.x, c[1] - eye.y, c[2] - eye.z};
    double const fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& x : f)
      x /= fl;
    double up[3] = {0, 1, 0};
    if (std::fabs(f[1]) > 0.9)
      up[1] = 0, up[2] = 1;
    double rt[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                    f[0] * up[1] - f[1] * up[0]};
    double const rl = std::sqrt(rt[0] * rt[0] + rt[1] * rt[1] + rt[2] * rt[2]);
    for (double& x : rt)
      x /= rl;
    double const u[3] = {rt[1] * f[2] - rt[2] * f[1], rt[2] * f[0] - rt[0] * f[2],
                         rt[0] * f[1] - rt[1] * f[0]};
    int const W = 512;
    double const half = 0.3; // tan of half the field of view: the box's half-diagonal at 2r
    for (int by = 0; by < W; by += 2)
      for (int bx = 0; bx < W; bx += 2)
        for (int k = 0; k < 4; ++k) {
          double const sx = (2.0 * (bx + (k & 1) + 0.5) / W - 1.0) * half;
          double const sy = (2.0 * (by + (k >> 1) + 0.5) / W - 1.0) * half;
          camera.push_back({eye, VectorFlt(static_cast<float>(f[0] + sx * rt[0] + sy * u[0]),
                                           static_cast<float>(f[1] + sx * rt[1] + sy * u[1]),
                                           static_cast<float>(f[2] + sx * rt[2] + sy * u[2]))});
        }
  }
};

int const kGrain = 256;

// Casts every ray of the scene's list per iteration, in items of `per` rays: make() builds a
// tracer per chunk, cast(tracer, first ray) casts one item and returns its hits.
template <class Make, class CastItem>
void castAll(benchmark::State& state, std::vector<Cast> const Scene::*which, int per, Make make,
             CastItem cast) {
  Scene const& s = zoBench::bunnyScene<Scene>(static_cast<int>(state.range(0)));
  if (!s.mesh) {
    state.SkipWithError("mesh not found");
    return;
  }
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  std::vector<Cast> const& casts = s.*which;
  int const n = static_cast<int>(casts.size()) / per;
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  int const chunks = zoUtil::parallelChunkCount(pool, n, kGrain / per);
  std::vector<decltype(make(s))> tracers;
  for (int c = 0; c < chunks; ++c)
    tracers.push_back(make(s));
  std::vector<zoUtil::PaddedSlot<int>> hits(static_cast<std::size_t>(chunks));
  for (auto _ : state) {
    zoUtil::parallelFor(pool, n, kGrain / per, [&](int begin, int end, int chunk) {
      int h = 0;
      for (int i = begin; i < end; ++i)
        h += cast(*tracers[chunk], &casts[static_cast<std::size_t>(per) * i]);
      hits[chunk].value = h;
    });
  }
  int total = 0;
  for (auto const& h : hits)
    total += h.value;
  double const rays = static_cast<double>(per) * n;
  state.SetItemsProcessed(state.iterations() * per * n);
  state.counters["hit %"] = 100.0 * total / rays;
  state.counters["rays/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * rays,
                                                benchmark::Counter::kIsRate);
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

void singles(benchmark::State& state, std::vector<Cast> const Scene::*which, bool nearest) {
  castAll(
      state, which, 1,
      [nearest](Scene const& s) {
        auto t = std::make_unique<zoGeom::RayTracer>(s.octree, s.tris, s.mesh.get());
        t->setFindNearestHit(nearest);
        return t;
      },
      [](zoGeom::RayTracer& t, Cast const* c) { return t.intersect(c->o, Vector(c->d)) ? 1 : 0; });
}

void packets(benchmark::State& state, std::vector<Cast> const Scene::*which, bool nearest) {
  castAll(
      state, which, 4,
      [](Scene const& s) {
        return std::make_unique<zoGeom::QuadRayTracer>(s.octree, s.tris, s.mesh.get());
      },
      [nearest](zoGeom::QuadRayTracer& t, Cast const* c) {
        zoGeom::QuadRay p(c[0].o, c[0].d, c[1].d, c[2].d, c[3].d, nearest);
        t.intersect(p);
        int h = 0;
        for (int j = 0; j < 4; ++j)
          h += p.hitBits >> j & 1;
        return h;
      });
}

void BM_RandomNearest(benchmark::State& state) { singles(state, &Scene::random, true); }
BENCHMARK(BM_RandomNearest)->Apply(zoBench::subdividedAndThreads);
void BM_RandomAnyHit(benchmark::State& state) { singles(state, &Scene::random, false); }
BENCHMARK(BM_RandomAnyHit)->Apply(zoBench::subdividedAndThreads);
void BM_CameraNearest(benchmark::State& state) { singles(state, &Scene::camera, true); }
BENCHMARK(BM_CameraNearest)->Apply(zoBench::subdividedAndThreads);
void BM_CameraPacketsNearest(benchmark::State& state) { packets(state, &Scene::camera, true); }
BENCHMARK(BM_CameraPacketsNearest)->Apply(zoBench::subdividedAndThreads);
void BM_CameraAnyHit(benchmark::State& state) { singles(state, &Scene::camera, false); }
BENCHMARK(BM_CameraAnyHit)->Apply(zoBench::subdividedAndThreads);
void BM_CameraPacketsAnyHit(benchmark::State& state) { packets(state, &Scene::camera, false); }
BENCHMARK(BM_CameraPacketsAnyHit)->Apply(zoBench::subdividedAndThreads);

} // namespace

BENCHMARK_MAIN();
