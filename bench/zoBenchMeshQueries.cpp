// Point-inside, first ray hit and half-edge verification throughput. Point-inside queries/s for
// random points in the mesh's box and for points near the surface (within 0.5 % of the box
// diagonal), beside the closest-point query on the same points, which the classification runs
// once per point; first-hit rays/s for thin frusta aimed from outside the box at random surface
// points; and the verifier's time with every check on, on the bunny's half-edge form. Meshes:
// bunny.obj (arg bunny 1) and a wavy grid of about a million triangles (bunny 0); threads 1 or
// all (0), one query object per chunk. The inside share, hit share and mean distance stand
// beside each rate as checks that the runs answer the same queries.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshConvertRep.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshPtInside.h"
#include "Geometry/alg/mesh/zoGeomMeshVerify.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "zoBenchSupport.h"

namespace {

using zoLinear::Point;
using zoLinear::Vector;

// The same count sizes the timed work and divides the totals, so insideShare and meanDist stay
// per-query averages.
constexpr int kQueries = 1 << 15;
constexpr int kRays = 1 << 12;

// One mesh with the search structures and query inputs derived from it. When the mesh cannot be
// read the constructor returns early and leaves everything else empty, so each benchmark tests
// mesh before touching the other fields.
struct Scene {
  std::unique_ptr<zoGeom::CompactMesh> mesh;
  zoGeom::SimpleMeshCache cache;
  zo::Reference<zoGeom::Octree> octree;
  zo::Reference<zoGeom::OctreeTris> tris;
  zo::Reference<zoGeom::MeshAdjTris> adjTris;
  std::vector<Point> boxPoints, nearPoints;
  std::vector<zoGeom::Frustum> rays;
  double tol = 0.0;

  explicit Scene(bool bunny) {
    if (bunny) {
      mesh = zoBench::readBunnyMesh();
    } else {
      // The points are counted per side but the triangles take quads per side, hence n - 1 below.
      // 708 points a side give 501,264 vertices.
      int const n = 708; // 2 * 707^2 = 999,698 triangles
      std::vector<float> const xyz = zoBench::wavyGridPoints(n);
      std::vector<int> const t = zoBench::gridTriangles(n - 1);
      mesh = std::make_unique<zoGeom::CompactMesh>();
      mesh->copyVertices(n * n, xyz.data());
      mesh->copyTriangles(static_cast<int>(t.size() / 3), t.data());
    }
    if (!mesh)
      return;
    zoGeom::meshComputeNormals(*mesh);
    octree = cache.getOctree(*mesh, -1);
    tris = cache.getOctreeTris(*mesh);
    adjTris = cache.getAdjTris(*mesh);
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(*mesh, box);
    double const diag = box.diagonalLength();
    // Tolerance and all offsets below are fractions of the diagonal, so the two meshes get
    // comparable queries whatever their units.
    tol = 1e-6 * diag;
    float const* b = box.data();
    // The fixed seed repeats the same points and rays in every run of one build, which keeps rates
    // and shares comparable between runs.
    std::mt19937 rng(20241231u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Both bounds are inclusive, so the last triangle's index is the upper one.
    std::uniform_int_distribution<int> pick(0, mesh->getNumTriangles() - 1);
    float const* xyz = mesh->getVerticesRaw();
    int const* t = mesh->getTrianglesRaw();
    // Triangles are picked with equal chance whatever their area, so the samples are denser where
    // the mesh is finer.
    auto surfacePoint = [&]() {
      double a = u(rng), c = u(rng);
      // Folds the half of the unit square beyond the diagonal back into the triangle, which keeps
      // the third weight from going negative and the spread even. With a = 0.8 and c = 0.5 the sum
      // is 1.3; they become 0.2 and 0.5, leaving 0.3 for the first corner.
      if (a + c > 1.0)
        a = 1.0 - a, c = 1.0 - c;
      return zoGeom::MeshCoord(1.0 - a - c, a, c, pick(rng)).evaluate(xyz, t);
    };
    for (int i = 0; i < kQueries; ++i) {
      boxPoints.emplace_back(b[0] + u(rng) * (b[3] - b[0]), b[1] + u(rng) * (b[4] - b[1]),
                             b[2] + u(rng) * (b[5] - b[2]));
      // Each component lies in [-1, 1), so the shift is at most 0.5 % of the diagonal along each
      // axis; a draw near a corner of that cube moves the point about 0.87 %.
      Vector const d(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1);
      nearPoints.push_back(surfacePoint() + (0.005 * diag) * d);
    }
    Point const centre(box.centre());
    for (int i = 0; i < kRays; ++i) {
      Point const target = surfacePoint();
      zoLinear::Normal const dir(target - centre);
      // The origin lies beyond the target as seen from the centre, so it is at least 1.5 diagonals
      // from the centre and outside the box, whose corners are half a diagonal away. The ray then
      // runs back inward through the target, though it may meet another part of the surface first.
      Point const o = target + (1.5 * diag) * dir;
      zoLinear::Normal const n = -dir;
      zoLinear::Normal const a(n.orthogonalVector());
      // n and a are perpendicular unit vectors, so c is a unit vector too, and a and c span the
      // square cross-section.
      Vector const c = zoLinear::cross(n, a);
      double const w = 1e-4 * diag;
      // The signs walk around the square, so consecutive corners share an edge.
      double const sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
      Point corners[8];
      for (int k = 0; k < 4; ++k) {
        corners[k] = o + (sx[k] * w) * a + (sy[k] * w) * c;
        // The far corners 4 to 7 repeat the order of the near ones. The target sits halfway along
        // the length of 3 diagonals, leaving 1.5 beyond it, enough to cross the rest of the box.
        corners[k + 4] = corners[k] + (3.0 * diag) * n;
      }
      rays.emplace_back(corners);
    }
  }
};

// The first call builds both scenes, even if only one is asked for. Callers fetch the scene ahead
// of their timing loop, so this cost stays out of the rates.
Scene& scene(bool bunny) {
  static Scene grid(false), rabbit(true);
  return bunny ? rabbit : grid;
}

// One query object per chunk of the pool's split of count items, built before the timing.
template <class Query, class Make>
std::vector<std::unique_ptr<Query>> makeQueries(int count, int grain, Make make) {
  std::vector<std::unique_ptr<Query>> q;
  // The chunk count is asked of the current pool, so the thread count has to be set before this
  // call and stay unchanged until the last runChunks. Count and grain must match those given to
  // runChunks too, because the chunk index picks the query.
  int const chunks = zoUtil::parallelChunkCount(zoUtil::ThreadPool::get(), count, grain);
  for (int i = 0; i < chunks; ++i)
    q.emplace_back(make());
  return q;
}

// Runs body(query, i) over count items on the pool, chunk c with queries[c], and sums.
template <class Query, class Body>
double runChunks(std::vector<std::unique_ptr<Query>>& queries, int count, int grain, Body body) {
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  // Each chunk sums into a local and writes its own slot once, so no lock is needed. Adding the
  // slots in chunk order afterwards makes the total independent of which chunk finishes first.
  std::vector<zoUtil::PaddedSlot<double>> sums(queries.size());
  zoUtil::parallelFor(pool, count, grain, [&](int begin, int end, int chunk) {
    Query& q = *queries[static_cast<std::size_t>(chunk)];
    double s = 0.0;
    for (int i = begin; i < end; ++i)
      s += body(q, i);
    sums[static_cast<std::size_t>(chunk)].value = s;
  });
  double total = 0.0;
  for (auto const& s : sums)
    total += s.value;
  return total;
}

// Shared by makeQueries and runChunks so that both see the same split.
constexpr int kGrain = 256;

void BM_PtInside(benchmark::State& state, bool near) {
  Scene& s = scene(state.range(0) != 0);
  if (!s.mesh)
    return state.SkipWithError("bunny.obj not found");
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  std::vector<Point> const& pts = near ? s.nearPoints : s.boxPoints;
  auto queries = makeQueries<zoGeom::MeshPtInside>(kQueries, kGrain, [&] {
    return new zoGeom::MeshPtInside(*s.mesh, *s.octree, *s.tris, s.tol);
  });
  // Overwritten by each iteration rather than accumulated, so the share below divides by the
  // queries of one pass.
  double inside = 0.0;
  for (auto _ : state) {
    inside = runChunks(queries, kQueries, kGrain, [&](zoGeom::MeshPtInside& q, int i) {
      // Only a result of 0 counts as inside.
      return q.evaluate(pts[i]) == 0 ? 1.0 : 0.0;
    });
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.counters["insideShare"] = inside / kQueries;
}

// Uses the same points, grain and thread setting as BM_PtInside, so the two rates can be compared
// directly.
void BM_ClosestPoint(benchmark::State& state, bool near) {
  Scene& s = scene(state.range(0) != 0);
  if (!s.mesh)
    return state.SkipWithError("bunny.obj not found");
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  std::vector<Point> const& pts = near ? s.nearPoints : s.boxPoints;
  auto queries = makeQueries<zoGeom::MeshClosestPoint>(
      kQueries, kGrain, [&] { return new zoGeom::MeshClosestPoint(*s.mesh, *s.octree, *s.tris); });
  double sum = 0.0;
  for (auto _ : state) {
    sum = runChunks(queries, kQueries, kGrain, [&](zoGeom::MeshClosestPoint& q, int i) {
      zoGeom::MeshCoord c;
      return q.compute(pts[i], &c);
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.counters["meanDist"] = sum / kQueries;
}

void BM_PtInsideBox(benchmark::State& state) { BM_PtInside(state, false); }
void BM_PtInsideNear(benchmark::State& state) { BM_PtInside(state, true); }
void BM_ClosestPointBox(benchmark::State& state) { BM_ClosestPoint(state, false); }
void BM_ClosestPointNear(benchmark::State& state) { BM_ClosestPoint(state, true); }

// The ray query is a free function without an object per chunk, but runChunks dereferences one for
// every chunk and sizes its sums by their number; this empty type fills that place.
struct NoQuery {};

void BM_RayIntersect(benchmark::State& state) {
  Scene& s = scene(state.range(0) != 0);
  if (!s.mesh)
    return state.SkipWithError("bunny.obj not found");
  zoBench::setThreads(state, static_cast<int>(state.range(1)));
  auto none = makeQueries<NoQuery>(kRays, kGrain, [] { return new NoQuery; });
  double hits = 0.0;
  for (auto _ : state) {
    hits = runChunks(none, kRays, kGrain, [&](NoQuery&, int i) {
      zoLinear::PointFlt hit;
      return zoGeom::meshRayIntersect(*s.mesh, *s.octree, *s.adjTris, s.rays[i], hit, nullptr)
                 ? 1.0
                 : 0.0;
    });
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRays);
  state.counters["hitShare"] = hits / kRays;
}

// Reading the mesh and converting it to half-edge form happen before the loop, so only the
// verifier is timed.
void BM_VerifyBunny(benchmark::State& state) {
  std::unique_ptr<zoGeom::CompactMesh> mesh = zoBench::readBunnyMesh();
  if (!mesh)
    return state.SkipWithError("bunny.obj not found");
  zoGeom::SimpleMeshCache cache;
  // Every bit starts set, which selects all triangles and vertices for the conversion.
  zoGeom::BitVector tris(mesh->getNumTriangles(), true), verts(mesh->getNumVertices(), true);
  zoGeom::MeshConvertRep rep(*mesh, tris, verts, *cache.getAdjTris(*mesh));
  zoGeom::TopoMesh* topo = rep.extract();
  bool ok = false;
  for (auto _ : state) {
    ok = zoGeom::MeshVerify()(*topo, zoGeom::MeshVerify::Info());
    benchmark::DoNotOptimize(ok);
  }
  state.counters["passes"] = ok ? 1 : 0;
  state.counters["faces"] = topo->numFaces();
}

} // namespace

// The benchmarks read their first argument as the mesh and the second as the thread setting, so
// the registered arguments must keep that order.
BENCHMARK(BM_PtInsideBox)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_ClosestPointBox)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_PtInsideNear)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_ClosestPointNear)->Apply(zoBench::meshesAndThreads);
BENCHMARK(BM_RayIntersect)->Apply(zoBench::meshesAndThreads);
// Takes no arguments, since the function always reads the bunny and never looks at state.range.
BENCHMARK(BM_VerifyBunny)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
