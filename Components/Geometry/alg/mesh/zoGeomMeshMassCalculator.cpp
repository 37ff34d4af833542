// Mass properties by the divergence theorem: each volume integral is a sum over the triangles of
// a closed-form polynomial in the corners times one component of the unnormalised normal. The
// volume is taken about the x centre of the joint box, which cancels for closed meshes but keeps
// the terms small. Serial: one pass over each mesh's triangles per call.
#include "Geometry/alg/mesh/zoGeomMeshMassCalculator.h"

#include <cmath>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshPlacement.h"

namespace zoGeom {

namespace {

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

// The three corners, and component `axis` of N = (p1 - p0) x (p2 - p0), in float.
struct Corners {
  float u[3][3]; // u[coordinate][corner]
  float normal(int axis) const {
    int const j = (axis + 1) % 3, k = (axis + 2) % 3;
    return (u[j][1] - u[j][0]) * (u[k][2] - u[k][0]) - (u[k][1] - u[k][0]) * (u[j][2] - u[j][0]);
  }
};

Corners cornersOf(MeshTriangle const* tri, MeshVertex const* vertices) {
  Corners c;
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 3; ++d)
      c.u[d][i] = vertices[(*tri)[i]][d];
  return c;
}

// Sum of u_i w_i plus U W, from float products and sums.
double productSum(float const* u, float const* w) {
  float const U = (u[0] + u[1]) + u[2], W = (w[0] + w[1]) + w[2];
  return (double(u[0] * w[0]) + double(u[1] * w[1])) + double(u[2] * w[2]) + double(U * W);
}

// Q(u; w) = sum w_i (2 u_i^2 - u_j u_k) + U^2 W; C(u) = Q(u; u).
double secondTerm(float const* u, float const* w) {
  float const U = (u[0] + u[1]) + u[2], W = (w[0] + w[1]) + w[2];
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    int const j = (i + 1) % 3, k = (i + 2) % 3;
    s += double(w[i]) * (2.0 * double(u[i] * u[i]) - double(u[j] * u[k]));
  }
  return s + double(U * U) * double(W);
}

void firstMoments(MeshTriangle const* tri, MeshVertex const* vertices, int axis, double* m) {
  Corners const c = cornersOf(tri, vertices);
  double const n = c.normal(axis);
  for (int d = 0; d < 3; ++d)
    m[d] += d == axis ? n * productSum(c.u[d], c.u[d]) / 48.0
                      : n * productSum(c.u[axis], c.u[d]) / 24.0;
}

void secondMoments(MeshTriangle const* tri, MeshVertex const* vertices, int axis, double* s) {
  Corners const c = cornersOf(tri, vertices);
  double const n = c.normal(axis);
  for (int d = 0; d < 3; ++d)
    s[d] += d == axis ? n * secondTerm(c.u[d], c.u[d]) / 180.0
                      : n * secondTerm(c.u[d], c.u[axis]) / 60.0;
}

// Calls f(triangle, vertices) for every triangle of every mesh whose corners are vertices.
template <class F> void forEachTriangle(zo::list<zo::Reference<CompactMesh>> const& meshes, F f) {
  for (zo::Reference<CompactMesh> const& mesh : meshes) {
    if (!mesh)
      continue;
    int const numVerts = mesh->getNumVertices();
    MeshTriangle* tris = mesh->getTriangles();
    MeshVertex* verts = mesh->getVertices();
    for (int t = 0; t < mesh->getNumTriangles(); ++t)
      if (inRange(tris[t][0], numVerts) && inRange(tris[t][1], numVerts) &&
          inRange(tris[t][2], numVerts))
        f(&tris[t], verts);
  }
}

// Runs moments(tri, vertices, axis, v) on the triple (x, y, z) in place.
template <class Moments>
void momentsInPlace(Moments moments, MeshTriangle const* tri, MeshVertex const* vertices, int axis,
                    double& x, double& y, double& z) {
  double v[3] = {x, y, z};
  moments(tri, vertices, axis, v);
  x = v[0], y = v[1], z = v[2];
}

} // namespace

MeshMassCalculator::MeshMassCalculator(zo::list<zo::Reference<CompactMesh>>& meshes)
    : m_meshes(meshes) {}

double MeshMassCalculator::calculateArea() {
  double area = 0.0;
  for (zo::Reference<CompactMesh> const& mesh : m_meshes)
    if (mesh)
      area += double(meshArea(MeshPlacement(zoLinear::AffineMatrixFlt::identity, mesh.get()),
                              MeshChannelPositions));
  return area;
}

double MeshMassCalculator::calculateVolume() {
  BoundingBox box;
  box.setInvalid();
  for (zo::Reference<CompactMesh> const& mesh : m_meshes) {
    if (!mesh)
      continue;
    BoundingBox meshBox;
    meshBoundingBox(*mesh, meshBox);
    box.extend(meshBox);
  }
  double const xref = (double(box.getMin(0)) + double(box.getMax(0))) * 0.5;
  double volume = 0.0;
  forEachTriangle(m_meshes, [&](MeshTriangle* tri, MeshVertex* verts) {
    volume += integrate(tri, verts, xref);
  });
  return volume;
}

int MeshMassCalculator::addCentroids(double& x, double& y, double& z) {
  int counted = 0;
  for (zo::Reference<CompactMesh> const& mesh : m_meshes) {
    if (!mesh)
      continue;
    zo::list<zo::Reference<CompactMesh>> const one(1, mesh);
    double area2 = 0.0, sx = 0.0, sy = 0.0, sz = 0.0;
    forEachTriangle(one, [&](MeshTriangle* tri, MeshVertex* verts) {
      double cx, cy, cz;
      triangleCentroid(tri, verts, area2, cx, cy, cz);
      sx += cx;
      sy += cy;
      sz += cz;
    });
    // A mesh without area has no surface centroid.
    if (!(area2 > 0.0) || !std::isfinite(area2))
      continue;
    x += sx / area2;
    y += sy / area2;
    z += sz / area2;
    ++counted;
  }
  return counted;
}

void MeshMassCalculator::meshCentroid(double& x, double& y, double& z) { addCentroids(x, y, z); }

void MeshMassCalculator::calculateCentroid(double& x, double& y, double& z) {
  x = y = z = 0.0;
  int const counted = addCentroids(x, y, z);
  if (counted == 0)
    return;
  x /= counted;
  y /= counted;
  z /= counted;
}

void MeshMassCalculator::calculateFirstMom(double& mx, double& my, double& mz, Axis axis) {
  double m[3] = {0.0, 0.0, 0.0};
  int const a = static_cast<int>(axis);
  if (a >= 0 && a <= 2)
    forEachTriangle(m_meshes,
                    [&](MeshTriangle* tri, MeshVertex* verts) { firstMoments(tri, verts, a, m); });
  mx = m[0];
  my = m[1];
  mz = m[2];
}

void MeshMassCalculator::calculateSecondMom(double& sx, double& sy, double& sz, Axis axis) {
  double s[3] = {0.0, 0.0, 0.0};
  int const a = static_cast<int>(axis);
  if (a >= 0 && a <= 2)
    forEachTriangle(m_meshes,
                    [&](MeshTriangle* tri, MeshVertex* verts) { secondMoments(tri, verts, a, s); });
  sx = s[0];
  sy = s[1];
  sz = s[2];
}

void MeshMassCalculator::firstMomentTriX(MeshTriangle* tri, MeshVertex* vertices, double& mx,
                                         double& my, double& mz) {
  momentsInPlace(firstMoments, tri, vertices, 0, mx, my, mz);
}

void MeshMassCalculator::firstMomentTriY(MeshTriangle* tri, MeshVertex* vertices, double& mx,
                                         double& my, double& mz) {
  momentsInPlace(firstMoments, tri, vertices, 1, mx, my, mz);
}

void MeshMassCalculator::firstMomentTriZ(MeshTriangle* tri, MeshVertex* vertices, double& mx,
                                         double& my, double& mz) {
  momentsInPlace(firstMoments, tri, vertices, 2, mx, my, mz);
}

void MeshMassCalculator::secondMomentTriX(MeshTriangle* tri, MeshVertex* vertices, double& sx,
                                          double& sy, double& sz) {
  momentsInPlace(secondMoments, tri, vertices, 0, sx, sy, sz);
}

void MeshMassCalculator::secondMomentTriY(MeshTriangle* tri, MeshVertex* vertices, double& sx,
                                          double& sy, double& sz) {
  momentsInPlace(secondMoments, tri, vertices, 1, sx, sy, sz);
}

void MeshMassCalculator::secondMomentTriZ(MeshTriangle* tri, MeshVertex* vertices, double& sx,
                                          double& sy, double& sz) {
  momentsInPlace(secondMoments, tri, vertices, 2, sx, sy, sz);
}

double MeshMassCalculator::integrate(MeshTriangle* tri, MeshVertex* vertices, double const& xref) {
  MeshVertex const& p0 = vertices[(*tri)[0]];
  MeshVertex const& p1 = vertices[(*tri)[1]];
  MeshVertex const& p2 = vertices[(*tri)[2]];
  double const nx =
      (double(p1.y) - p0.y) * (double(p2.z) - p0.z) - (double(p1.z) - p0.z) * (double(p2.y) - p0.y);
  return ((double(p0.x) + double(p1.x)) + double(p2.x) - 3.0 * xref) * nx / 6.0;
}

void MeshMassCalculator::triangleCentroid(MeshTriangle* tri, MeshVertex* vertices, double& area2,
                                          double& cx, double& cy, double& cz) {
  MeshVertex const& p0 = vertices[(*tri)[0]];
  MeshVertex const& p1 = vertices[(*tri)[1]];
  MeshVertex const& p2 = vertices[(*tri)[2]];
  zoLinear::Vector const e1(double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z);
  zoLinear::Vector const e2(double(p2.x) - p0.x, double(p2.y) - p0.y, double(p2.z) - p0.z);
  double const len = zoLinear::cross(e1, e2).length();
  area2 += len;
  cx = len * double(((p0.x + p1.x) + p2.x) / 3.0f);
  cy = len * double(((p0.y + p1.y) + p2.y) / 3.0f);
  cz = len * double(((p0.z + p1.z) + p2.z) / 3.0f);
}

} // namespace zoGeom
