// Point-inside test, first ray hit and ray closest point on a compact mesh.
//
// evaluate: one closest-point query (MeshClosestPoint: the leaves near p) and the sign of the
// offset to the closest point against the vertex normals blended there. A box test rejects far
// points first.
// meshRayIntersect: the frustum walk over the vertex octree, front to back, testing the triangles
// around each leaf's vertices once each; it stops at the first hit. The visit marks are stamps
// kept per thread, so a call touches only what it visits instead of clearing a bit per vertex and
// triangle.
// meshRayClosestPt: the foot of p on the line, then the vertex-based closest point.

#include "Geometry/alg/mesh/zoGeomMeshPtInside.h"

#include <cfloat>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::PointFlt;
using zoLinear::Vector;

// The corners of triangle tri, or null when it or a corner is out of range.
int const* triangleCorners(CompactMesh const& mesh, int tri) {
  if (tri < 0 || tri >= mesh.getNumTriangles())
    return nullptr;
  int const* t = mesh.getTrianglesRaw() + 3 * static_cast<std::size_t>(tri);
  unsigned const nv = static_cast<unsigned>(mesh.getNumVertices());
  for (int k = 0; k < 3; ++k)
    if (static_cast<unsigned>(t[k]) >= nv)
      return nullptr;
  return t;
}

// The ray parameter of the hit of line on tri; false on a miss.
bool rayTriangleT(CompactMesh const& mesh, int tri, zoLinear::Line const& line, double& t) {
  int const* c = triangleCorners(mesh, tri);
  if (!c)
    return false;
  float const* xyz = mesh.getVerticesRaw();
  double const dir[3] = {line.direction.x, line.direction.y, line.direction.z};
  float const origin[3] = {static_cast<float>(line.origin.x), static_cast<float>(line.origin.y),
                           static_cast<float>(line.origin.z)};
  double u = 0.0, v = 0.0;
  return intersectRayTriangle(dir, origin, xyz + 3 * c[0], xyz + 3 * c[1], xyz + 3 * c[2], t, u, v);
}

// Visit marks of meshRayIntersect, one set per thread, grown to the largest mesh seen.
struct RayVisits {
  VisitStamps vertices;
  VisitStamps triangles;
  void start(int numVertices, int numTriangles) {
    if (vertices.size() < numVertices)
      vertices.resize(numVertices);
    if (triangles.size() < numTriangles)
      triangles.resize(numTriangles);
    vertices.advance();
    triangles.advance();
  }
};

} // namespace

// Point inside ------------------------------------------------------------------------------------

MeshPtInside::MeshPtInside(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris,
                           double tol)
    : m_mesh(mesh), m_octree(octree), m_tris(tris), m_closest(mesh, octree, tris),
      m_box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), m_tol(tol) {
  meshBoundingBox(mesh, m_box);
}

int MeshPtInside::evaluate(Point const& p) {
  if (!contains(m_box, PointFlt(p)))
    return 1;
  MeshCoord coord(0.0, 0.0, 0.0, -1);
  double const d = m_closest.compute(p, &coord);
  if (d < m_tol)
    return 2;
  // Without normals or a closest triangle there is nothing to orient by: call it outside.
  float const* normals = m_mesh.getNormalsRaw();
  int const* c = triangleCorners(m_mesh, coord.getTriangle());
  if (!normals || !c)
    return 1;
  Vector n[3];
  for (int k = 0; k < 3; ++k) {
    float const* nk = normals + 3 * static_cast<std::size_t>(c[k]);
    n[k] = Vector(nk[0], nk[1], nk[2]);
  }
  Vector const N = zoLinear::combine(3, coord.weights, n);
  Point const q = coord.evaluate(m_mesh.getVerticesRaw(), m_mesh.getTrianglesRaw());
  return zoLinear::dot(q - p, N) < 0.0 ? 1 : 0;
}

// Rays --------------------------------------------------------------------------------------------

bool meshRayTriIntersect(CompactMesh const& mesh, int tri, zoLinear::Line const& line,
                         PointFlt& hit) {
  double t = 0.0;
  if (!rayTriangleT(mesh, tri, line, t))
    return false;
  hit = PointFlt(line.eval(t));
  return true;
}

bool meshRayTriIntersect(CompactMesh const& mesh, int tri, zoLinear::Line const& line, Point& hit) {
  PointFlt h;
  if (!meshRayTriIntersect(mesh, tri, line, h))
    return false;
  hit = Point(h);
  return true;
}

bool meshRayIntersect(CompactMesh const& mesh, Octree const& octree, MeshAdjTris const& adjTris,
                      Frustum const& frustum, PointFlt& hit, int* tri) {
  zoOS::StopWatch watch;
  thread_local RayVisits visits;
  visits.start(mesh.getNumVertices(), mesh.getNumTriangles());
  zoLinear::Line const line = frustum.getRay();
  int const* points = octree.getPointIndices();
  for (OctreeIntersectIt it(octree, frustum); it.valid(); it.next()) {
    OctreeIterator const leaf = it.get();
    for (int k = leaf.getPointBegin(), end = leaf.getPointEnd(); k < end; ++k) {
      if (!visits.vertices.visit(points[k]))
        continue;
      int const* row = nullptr;
      int const n = adjTris.getRow(points[k], row);
      for (int j = 0; j < n; ++j) {
        int const t = row[j];
        if (!visits.triangles.visit(t))
          continue;
        if (meshRayTriIntersect(mesh, t, line, hit)) {
          if (tri)
            *tri = t;
          debugChannel().print("meshRayIntersect:  (%f,%f,%f) %f s\n", hit.x, hit.y, hit.z,
                               watch.clear());
          return true;
        }
      }
    }
  }
  debugChannel().print("meshRayIntersect:  no intersection %f s\n", watch.clear());
  return false;
}

MeshCoord meshRayClosestPt(CompactMesh const& mesh, double edgeLength, Octree const& octree,
                           MeshAdjTris const& adjTris, zoLinear::Line const& line, Point const& p) {
  bool parallel = false;
  Point const x = zoLinear::intersect(line, zoLinear::Plane(p, line.direction), parallel,
                                      zoLinear::perpendicular2Tol);
  MeshCoord result(0.0, 0.0, 0.0, -1);
  meshClosestPoint(mesh, octree, adjTris, x, edgeLength, DBL_MAX, nullptr, &result);
  return result;
}

} // namespace zoGeom
