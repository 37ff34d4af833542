// Discrete curvature after Meyer, Desbrun, Schroeder and Barr, "Discrete differential-geometry
// operators for triangulated 2-manifolds" (2002): per interior vertex, the cotangent
// mean-curvature normal S = sum over the edges to neighbours q of (p - q)(cot a + cot b), the
// angle deficit 2 pi - sum of corner angles, and the mixed Voronoi area A (Voronoi part for
// non-obtuse triangles, half or a quarter of the area for obtuse ones); H = |S| / (4A), signed
// by the vertex normal, K = deficit / A, principal curvatures H +- sqrt(|H^2 - K|).
// Boundary vertices are not measured; two passes fill them from their neighbours.
// Cotangents are computed once per triangle (O(T)); each vertex orders its fan in O(d^2) for
// valence d, in a scratch list kept per chunk. Pool loops: cotangents, interior, two boundary
// passes. Departure from the paper: the corner angle's cosine is clamped to [-1, 1] so rounding on
// a nearly straight corner cannot make acos return NaN.

#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"

#include <cmath>
#include <limits>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

constexpr double kTwoPi = 6.283185307179586;

zoLinear::Point pointOf(MeshVertex const* positions, int v) {
  MeshVertex const& p = positions[v];
  return zoLinear::Point(p.x, p.y, p.z);
}

// Items per chunk at the least: below this the dispatch costs more than the work.
constexpr int kGrain = 2048;

bool cornersInRange(MeshTriangle const& t, int numVertices) {
  for (int k = 0; k < 3; ++k)
    if (t[k] < 0 || t[k] >= numVertices)
      return false;
  return true;
}

void cotangentsOf(MeshTriangle const* triangles, int numVertices, MeshVertex const* positions,
                  int begin, int end, Cotangents* out) {
  for (int t = begin; t < end; ++t) {
    MeshTriangle const& tri = triangles[t];
    Cotangents& c = out[t];
    if (!cornersInRange(tri, numVertices)) {
      c.c[0] = c.c[1] = c.c[2] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    zoLinear::Point const p[3] = {pointOf(positions, tri[0]), pointOf(positions, tri[1]),
                                  pointOf(positions, tri[2])};
    for (int i = 0; i < 3; ++i) {
      zoLinear::Vector const u = p[(i + 1) % 3] - p[i];
      zoLinear::Vector const w = p[(i + 2) % 3] - p[i];
      double const d = zoLinear::dot(u, w);
      c.c[i] = d / std::sqrt(zoLinear::dot(u, u) * zoLinear::dot(w, w) - d * d);
    }
  }
}

// What every curvature worker reads, plus one worker's scratch fan.
struct CurvatureContext {
  int numVertices = 0;
  int numTriangles = 0;
  MeshVertex const* positions = nullptr;
  MeshNormal const* normals = nullptr;
  MeshAdjTris const* adjTris = nullptr;
  MeshAdjVertices const* adjVertices = nullptr;
  Cotangents const* cotangents = nullptr;
  MeshTriangle const* triangles = nullptr;
  zo::vector<int> fan;

  int neighbourCount(int v) const { return adjVertices->getRow(v)[0]; }
  bool isInterior(int v) const {
    int const c = neighbourCount(v);
    return c > 1 && c == adjTris->getRowSize(v);
  }
};

int cornerOf(MeshTriangle const& t, int v) { return t[0] == v ? 0 : t[1] == v ? 1 : 2; }

// Whether every triangle of the row exists, holds v and has all corners in range, so the fan
// can be walked without further checks (an adjacency of another mesh fails here).
bool validFan(CurvatureContext const& ctx, int v, int n, int const* tris) {
  for (int j = 0; j < n; ++j) {
    int const t = tris[j];
    if (t < 0 || t >= ctx.numTriangles)
      return false;
    MeshTriangle const& tri = ctx.triangles[t];
    bool holds = false;
    for (int k = 0; k < 3; ++k) {
      if (tri[k] < 0 || tri[k] >= ctx.numVertices)
        return false;
      holds = holds || tri[k] == v;
    }
    if (!holds)
      return false;
  }
  return true;
}

// A triangle without area (or with a non-finite corner) has a non-finite cotangent; it adds
// nothing to its corners' cotangent and area sums, since its weights would swamp or poison them.
bool degenerate(Cotangents const& c) {
  return !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]);
}

double mixedArea(CurvatureContext const& ctx, int v) {
  zoLinear::Point const p = pointOf(ctx.positions, v);
  double area = 0.0;
  for (int t : ctx.fan) {
    MeshTriangle const& tri = ctx.triangles[t];
    Cotangents const& c = ctx.cotangents[t];
    if (degenerate(c))
      continue;
    int const k = cornerOf(tri, v);
    int const kq = (k + 1) % 3, kr = (k + 2) % 3;
    zoLinear::Point const q = pointOf(ctx.positions, tri[kq]);
    zoLinear::Point const r = pointOf(ctx.positions, tri[kr]);
    if (c[0] < 0.0 || c[1] < 0.0 || c[2] < 0.0) {
      double const twiceArea = zoLinear::cross(q - p, r - p).length();
      area += twiceArea * (c[k] < 0.0 ? 0.25 : 0.125);
    } else {
      zoLinear::Vector const pq = p - q, pr = p - r;
      area += (zoLinear::dot(pq, pq) * c[kr] + zoLinear::dot(pr, pr) * c[kq]) * 0.125;
    }
  }
  return area;
}

double vertexCurvature(CurvatureContext& ctx, MeshCurvature kind, int v) {
  if (!ctx.isInterior(v))
    return 0.0;
  int const* tris = nullptr;
  int const n = ctx.adjTris->getRow(v, tris);
  if (!validFan(ctx, v, n, tris))
    return 0.0;
  sortAdjTris(v, n, tris, ctx.triangles, ctx.fan);

  zoLinear::Point const p = pointOf(ctx.positions, v);
  double angleSum = 0.0;
  zoLinear::Vector s(0.0, 0.0, 0.0);
  for (int i = 0; i < n; ++i) {
    int const t = ctx.fan[i];
    int const b = ctx.fan[(i + 1) % n];
    bool const flatT = degenerate(ctx.cotangents[t]), flatB = degenerate(ctx.cotangents[b]);
    MeshTriangle const& tri = ctx.triangles[t];
    int const k = cornerOf(tri, v);
    int const kb = cornerOf(ctx.triangles[b], v);
    zoLinear::Vector const pf = p - pointOf(ctx.positions, tri[(k + 1) % 3]);
    zoLinear::Vector const pg = p - pointOf(ctx.positions, tri[(k + 2) % 3]);
    // The edge p-g is shared by t and b: each side that has area adds its weight.
    if (!flatB || !flatT) {
      double const cotT = flatT ? 0.0 : ctx.cotangents[t][(k + 1) % 3];
      double const cotB = flatB ? 0.0 : ctx.cotangents[b][(kb + 2) % 3];
      s = s + pg * (cotT + cotB);
    }
    double cosine =
        zoLinear::dot(pf, pg) / std::sqrt(zoLinear::dot(pg, pg) * zoLinear::dot(pf, pf));
    if (cosine > 1.0)
      cosine = 1.0;
    else if (cosine < -1.0)
      cosine = -1.0;
    // A degenerate triangle's corner angle still closes the fan (0 or pi for collinear
    // corners); it is NaN only where an edge has no length or a corner is not finite.
    double const angle = std::acos(cosine);
    if (!flatT || std::isfinite(angle))
      angleSum += angle;
  }
  double const area = mixedArea(ctx, v);
  // Only degenerate triangles around v: nothing to measure.
  if (!(area > 0.0))
    return 0.0;
  double const gauss = (kTwoPi - angleSum) / area;
  if (kind == MeshCurvatureGaussian)
    return gauss;

  double const length = s.length();
  double mean = length / (4.0 * area);
  if (length >= zoLinear::epsilonTol) {
    MeshNormal const& nv = ctx.normals[v];
    zoLinear::Vector const normal(nv.x, nv.y, nv.z);
    if (zoLinear::dot(s / length, normal) < 0.0)
      mean = -mean;
  }
  if (kind == MeshCurvatureMean)
    return mean;
  if (kind != MeshCurvatureMinPrincipal && kind != MeshCurvatureMaxPrincipal)
    return 0.0;
  double k1 = mean + std::sqrt(std::fabs(mean * mean - gauss));
  double k2 = 2.0 * mean - k1;
  if (std::fabs(k2) > std::fabs(k1)) {
    double const swap = k1;
    k1 = k2;
    k2 = swap;
  }
  return kind == MeshCurvatureMinPrincipal ? k2 : k1;
}

// One of the two fill passes over boundary vertex v; the second pass must start only once the
// first is complete, since it reads what the first wrote.
void fillBoundaryCurvature(CurvatureContext const& ctx, int pass, float* values, int v) {
  if (ctx.adjTris->getRowSize(v) == 0 || ctx.isInterior(v))
    return;
  int const* neighbours = nullptr;
  int const c = ctx.adjVertices->getNeighbours(v, neighbours);
  if (pass == 1 ? c == 2 : c > 2)
    return;
  float sum = 0.0f;
  int used = 0;
  for (int j = 0; j < c; ++j) {
    int const w = neighbours[j];
    if (w < 0 || w >= ctx.numVertices)
      continue;
    bool const counts = pass == 1 ? ctx.isInterior(w) : ctx.neighbourCount(w) > 2;
    if (counts) {
      sum += values[w];
      ++used;
    }
  }
  values[v] = used > 0 ? sum / static_cast<float>(used) : 0.0f;
}

} // namespace

void computeCotangents(CompactMesh const& mesh, MeshVertex const* positions,
                       Array<Cotangents>& cotangents) {
  if (!positions) {
    cotangents.resize(0);
    return;
  }
  cotangents.resize(mesh.getNumTriangles());
  if (mesh.getNumTriangles() < 1)
    return;
  MeshTriangle const* triangles = mesh.getTriangles();
  int const nv = mesh.getNumVertices();
  Cotangents* out = cotangents.data();
  zoUtil::parallelFor(
      zoUtil::ThreadPool::get(), mesh.getNumTriangles(), kGrain,
      [&](int b, int e, int) { cotangentsOf(triangles, nv, positions, b, e, out); });
}

void meshCurvature(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                   MeshAdjVertices const& adjVertices, zoLinear::AffineMatrixFlt const& matrix,
                   MeshCurvature kind, float* values) {
  if (!values)
    return;
  int const nv = mesh.getNumVertices();
  if (nv > 0 && !mesh.getNormals()) {
    for (int v = 0; v < nv; ++v)
      values[v] = 0.0f;
    return;
  }
  debugChannel().print("meshCurvature:  vertices %d  triangles %d\n", nv, mesh.getNumTriangles());
  zoOS::StopWatch watch;

  CurvatureContext ctx;
  ctx.numVertices = nv;
  ctx.numTriangles = mesh.getNumTriangles();
  ctx.adjTris = &adjTris;
  ctx.adjVertices = &adjVertices;
  ctx.triangles = mesh.getTriangles();
  zo::vector<MeshVertex> movedPositions;
  zo::vector<MeshNormal> movedNormals;
  if (zoLinear::equivalent(matrix, zoLinear::AffineMatrixFlt::Identity, zoLinear::epsilonTolFlt)) {
    ctx.positions = mesh.getVertices();
    ctx.normals = mesh.getNormals();
  } else {
    movedPositions.assign(mesh.getVertices(), mesh.getVertices() + nv);
    movedNormals.assign(mesh.getNormals(), mesh.getNormals() + nv);
    meshTransform(reinterpret_cast<float*>(movedPositions.data()), nv, matrix);
    meshTransformNormals(reinterpret_cast<float*>(movedNormals.data()), nv, matrix);
    ctx.positions = movedPositions.data();
    ctx.normals = movedNormals.data();
  }

  Array<Cotangents> cotangents;
  computeCotangents(mesh, ctx.positions, cotangents);
  ctx.cotangents = cotangents.data();
  debugChannel().print(" cotangents computed in: %f s\n", watch.clear());

  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  zoUtil::parallelFor(pool, nv, kGrain, [&](int b, int e, int) {
    // A context per chunk: its fan list is the chunk's scratch.
    CurvatureContext local = ctx;
    for (int v = b; v < e; ++v)
      values[v] = static_cast<float>(vertexCurvature(local, kind, v));
  });
  debugChannel().print("  interior curvature computed: %f s\n", watch.clear());

  for (int pass = 1; pass <= 2; ++pass)
    zoUtil::parallelFor(pool, nv, kGrain, [&](int b, int e, int) {
      for (int v = b; v < e; ++v)
        fillBoundaryCurvature(ctx, pass, values, v);
    });
  debugChannel().print("  boundary curvature computed: %f s\n", watch.clear());
}

} // namespace zoGeom
