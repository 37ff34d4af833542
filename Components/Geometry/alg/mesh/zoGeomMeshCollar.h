#pragma once

// Collars: ordered runs of frames (position, normal, side direction, curvature) along a stretch of
// a mesh boundary or along a curve on the mesh, and the length of a boundary stretch.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshBoundaries;
class MeshCoord;
class MeshCurve;

// Each call builds a small half-edge region around the boundary or curve (its vertices' triangles
// and two rings more), works on it and releases it. Keeps the mesh, adjacency and boundaries by
// reference (alive and unchanged while the object lives). The mesh is never changed.
//
// Boundary forms: from and to must lie on boundary number `boundary` (on a vertex or a boundary
// edge within 1e-6); a point inside a face or off the region, a coordinate of triangle -1 or out
// of range, a boundary number out of range, or from and to on different loops of the region give
// an empty result (distance 0, no frames).
class ZO_GEOMALG_API MeshCollar {
public:
  struct ZO_GEOMALG_API Params {
    Params();
    // Run the curvature estimate after the frames (boundary form only); prints
    // "curvature: %f\n" per frame to the standard output.
    bool computeCurvature;
    // Resample into as many intervals as the walked path has points; otherwise into count.
    bool useAllPathPoints;
    int count;
    // Corner tolerance, default pi/18: a boundary vertex is no corner when the cosine between its
    // two boundary edges' directions is at least 1 - angle (about 34 degrees by default).
    double angle;
  };

  // A frame. normal: the surface normal made perpendicular to side and reversed (it points to
  // the back of the surface). side: along a boundary, in the surface, across it, into the mesh;
  // along a curve, perpendicular to the curve's direction. Both unit (zero when undefined).
  struct Point {
    double position[3];
    double normal[3];
    double side[3];
    double curvature;
  };

  MeshCollar(CompactMesh const& mesh, MeshAdjTris const& adjTris, MeshBoundaries const& boundaries);
  ~MeshCollar();
  MeshCollar(MeshCollar const&) = delete;
  MeshCollar& operator=(MeshCollar const&) = delete;

  // Length of the boundary path from `from` to `to` along the boundary, walking along the
  // direction of its half-edges (forward) or against it.
  double getDistance(MeshCoord const& from, MeshCoord const& to, int boundary, bool forward);

  // Frames along the same boundary path, resampled at equal arc length (the ends kept); points is
  // cleared first.
  void getPoints(MeshCoord const& from, MeshCoord const& to, Params const& params, int boundary,
                 bool forward, zo::vector<Point>& points);

  // One frame per curve coordinate, appended to points; params is not consulted. A curve with a
  // coordinate off the mesh (triangle -1 or out of range) appends nothing. A curve of one
  // coordinate has no direction: its frame's side direction is zero.
  void getPoints(Params const& params, MeshCurve const& curve, zo::vector<Point>& points);

  // The same for the stretch of the curve between from and to (in either order), appended;
  // equivalent ends give nothing.
  void getPoints(MeshCoord const& from, MeshCoord const& to, Params const& params,
                 MeshCurve const& curve, zo::vector<Point>& points);

private:
  class MeshCollarImpl;
  MeshCollarImpl* m_impl;
  bool m_owns;
};

} // namespace zoGeom
