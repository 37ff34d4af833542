// Normals: per-triangle unit normals, and vertex normals as the plain (unweighted) sum of the
// unit normals of the incident triangles, normalised. The sums are made serially in triangle
// order, so the result does not depend on the thread count; triangle normals and the
// normalisation run in contiguous blocks on the pool. O(V + T).

#include "Geometry/alg/mesh/zoGeomMeshNormals.h"

#include <cmath>

#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// Items per chunk at the least: below this the dispatch costs more than the work.
constexpr int kGrain = 8192;

void normalizeRange(float* vectors, int begin, int end) {
  for (int i = begin; i < end; ++i) {
    float* v = vectors + 3 * static_cast<long>(i);
    double const s2 = static_cast<double>((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
    if (s2 > zoLinear::epsilon2Tol) {
      float const f = static_cast<float>(1.0 / std::sqrt(s2));
      v[0] *= f;
      v[1] *= f;
      v[2] *= f;
    } else {
      v[0] = 0.0f;
      v[1] = 0.0f;
      v[2] = 1.0f;
    }
  }
}

// The unit normal of triangle t, or (0, 0, 1) when a corner lies outside [0, numVertices).
zoLinear::Normal triangleNormal(float const* vertices, int numVertices, MeshTriangle const& t) {
  for (int c = 0; c < 3; ++c)
    if (t[c] < 0 || t[c] >= numVertices)
      return zoLinear::Normal::unitZ;
  return meshTriNormal(vertices, &t.v0);
}

} // namespace

void meshComputeTriangleNormals(CompactMesh& mesh) {
  int const nt = mesh.getNumTriangles();
  if (nt < 1)
    return;
  int const nv = mesh.getNumVertices();
  debugChannel().print("meshComputeTriangleNormals:  vertices %d  triangles %d\n", nv, nt);
  zoOS::StopWatch watch;
  float* normals = mesh.allocTriangleNormalArray();
  if (!normals)
    return;
  float const* vertices = mesh.getVerticesRaw();
  MeshTriangle const* tris = mesh.getTriangles();
  zoUtil::parallelFor(zoUtil::ThreadPool::get(), nt, kGrain, [&](int b, int e, int) {
    for (int i = b; i < e; ++i) {
      zoLinear::Normal const n = triangleNormal(vertices, nv, tris[i]);
      float* out = normals + 3 * static_cast<long>(i);
      out[0] = static_cast<float>(n.x);
      out[1] = static_cast<float>(n.y);
      out[2] = static_cast<float>(n.z);
    }
  });
  debugChannel().print("  normalized: %f s\n", watch.clear());
  MeshModification mod(&mesh, MeshModification::Data, nullptr);
  mod.triangleNormalsModified();
  mesh.modified(mod);
}

void meshComputeNormals(CompactMesh& mesh) {
  int const nv = mesh.getNumVertices();
  if (nv < 1)
    return;
  int const nt = mesh.getNumTriangles();
  debugChannel().print("meshComputeNormals:  vertices %d  triangles %d\n", nv, nt);
  if (!mesh.allocNormalArray())
    return;
  float* normals = mesh.getNormalsRaw();
  for (long k = 0; k < 3 * static_cast<long>(nv); ++k)
    normals[k] = 0.0f;
  float const* vertices = mesh.getVerticesRaw();
  MeshTriangle const* tris = mesh.getTriangles();
  for (int i = 0; i < nt; ++i) {
    MeshTriangle const& t = tris[i];
    zoLinear::Normal const n = triangleNormal(vertices, nv, t);
    float const x = static_cast<float>(n.x), y = static_cast<float>(n.y),
                z = static_cast<float>(n.z);
    for (int c = 0; c < 3; ++c) {
      if (t[c] < 0 || t[c] >= nv)
        continue;
      float* out = normals + 3 * static_cast<long>(t[c]);
      out[0] += x;
      out[1] += y;
      out[2] += z;
    }
  }
  meshNormalize(normals, nv);
  mesh.setNormalsComputed(true);
  MeshModification mod(&mesh, MeshModification::Data, nullptr);
  mod.normalsModified();
  mesh.modified(mod);
}

void meshNormalize(float* vectors, int n) {
  if (!vectors || n < 1)
    return;
  zoUtil::parallelFor(zoUtil::ThreadPool::get(), n, kGrain,
                      [&](int b, int e, int) { normalizeRange(vectors, b, e); });
}

void meshNormalize(PointMesh& mesh) {
  float* normals = mesh.getNormalsRaw();
  if (!normals)
    return;
  meshNormalize(normals, mesh.getNumVertices());
  MeshModification mod(&mesh, MeshModification::Data, nullptr);
  mod.normalsModified();
  mesh.modified(mod);
}

} // namespace zoGeom
