// Circle/mesh crossings.
//
// The circle is cut into 12 chords; each chord's box, made a cube so that it holds the arc over
// the chord (the sagitta is 0.034 r against a chord of 0.518 r), walks the vertex octree in gap
// mode, so candidates are the leaves' rows and the gap lists of the inner nodes met: a triangle
// crossing space no leaf covers is still a candidate. Each candidate's plane is cut with the
// circle (circlePlaneIntersect) and the points that lie on the triangle within tol are kept.
// Cost: the triangles of the stops met, each examined once per query by stamp.

#include "Geometry/alg/mesh/zoGeomMeshCircleIntersect.h"

#include <cmath>
#include <cstdint>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::PointFlt;
using zoLinear::Vector;

constexpr int kChords = 12;

// The cubes around the 12 chords of the circle, in order round from centre + u.
void chordBoxes(zoLinear::Plane const& circle, double radius, BoundingBox (&boxes)[kChords]) {
  Vector u = circle.normal.orthogonalVector();
  u = u * (radius / u.length());
  double const step = 6.283185307179586 / kChords;
  Point prev = circle.point + u;
  for (int i = 1; i <= kChords; ++i) {
    Point const cur = circle.point + zoLinear::rotate(u, circle.normal, i * step);
    BoundingBox& b = boxes[i - 1];
    b = BoundingBox(PointFlt(prev));
    b.include(PointFlt(cur));
    b.extendToCube();
    prev = cur;
  }
}

} // namespace

class MeshCircleIntersect::IntersectImpl : public zo::ImplBase {
public:
  IntersectImpl(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris, double tol)
      : m_mesh(mesh), m_octree(octree), m_tris(tris), m_tol(tol), m_vertices(mesh.getVerticesRaw()),
        m_triangles(mesh.getTrianglesRaw()), m_numTriangles(mesh.getNumTriangles()),
        m_numVertices(mesh.getNumVertices()), m_stamps(m_numTriangles), m_walk(octree) {
    if (!tris.hasGaps() && tris.hasVoxels()) {
      m_ownTris = new OctreeTris(tris.getData());
      computeOctreeGaps(mesh, octree, *m_ownTris);
    }
    m_walk.setGaps(&table());
  }

  OctreeTris const& table() const { return m_ownTris ? *m_ownTris : m_tris; }

  void query(zoLinear::Plane const& circle, double radius, zo::vector<Point>& points) {
    if (!circle.normal.isValid() || !(radius >= 0.0) || !std::isfinite(radius))
      return;
    BoundingBox boxes[kChords];
    chordBoxes(circle, radius, boxes);
    m_stamps.advance();
    OctreeTris const& tris = table();
    for (BoundingBox const& box : boxes)
      for (m_walk.reset(box); m_walk.valid(); m_walk.next()) {
        int const* items = nullptr;
        int const n = tris.getNodeItems(m_walk.get(), items);
        for (int k = 0; k < n; ++k)
          examine(items[k], circle, radius, points);
      }
  }

  VisitStamps& stamps() { return m_stamps; }
  VisitStamps const& stamps() const { return m_stamps; }

private:
  void examine(int t, zoLinear::Plane const& circle, double radius, zo::vector<Point>& points) {
    if (!m_stamps.visit(t))
      return;
    int const* c = m_triangles + 3 * static_cast<std::size_t>(t);
    Point p[3];
    for (int k = 0; k < 3; ++k) {
      if (static_cast<unsigned>(c[k]) >= static_cast<unsigned>(m_numVertices))
        return;
      float const* v = m_vertices + 3 * static_cast<std::size_t>(c[k]);
      p[k] = Point(v[0], v[1], v[2]);
    }
    zoLinear::Plane const plane(p[0], triNormal(p[0], p[1], p[2]));
    Point out[2];
    int const n = circlePlaneIntersect(circle, radius, plane, out);
    for (int i = 0; i < n; ++i) {
      MeshCoord coord(0.0, 0.0, 0.0, -1);
      if (coord.project(t, m_vertices, m_triangles, out[i]) &&
          zoLinear::equivalent(coord.evaluate(m_vertices, m_triangles), out[i], m_tol))
        points.push_back(out[i]);
    }
  }

  [[maybe_unused]] CompactMesh const& m_mesh;
  [[maybe_unused]] Octree const& m_octree;
  OctreeTris const& m_tris;
  double m_tol;
  float const* m_vertices;
  int const* m_triangles;
  int m_numTriangles;
  int m_numVertices;
  VisitStamps m_stamps;
  zo::Reference<OctreeTris> m_ownTris;
  OctreeBBoxIntersectIt m_walk;
};

MeshCircleIntersect::MeshCircleIntersect(CompactMesh const& mesh, Octree const& octree,
                                         OctreeTris const& tris, double tol)
    : m_impl(new IntersectImpl(mesh, octree, tris, tol)), m_owns(true) {}

MeshCircleIntersect::~MeshCircleIntersect() {
  if (m_owns)
    delete m_impl;
}

void MeshCircleIntersect::operator()(zoLinear::Plane const& circle, double radius,
                                     zo::vector<Point>& points) {
  m_impl->query(circle, radius, points);
}

int MeshCircleIntersect::getStamp() const { return static_cast<int>(m_impl->stamps().stamp()); }

void MeshCircleIntersect::setStamp(int stamp) {
  m_impl->stamps().setStamp(static_cast<std::uint32_t>(stamp));
}

} // namespace zoGeom
