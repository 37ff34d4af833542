#pragma once

// Points on a half-edge mesh: a barycentric coordinate in a face, and a classified point that
// lies on a vertex, on a half-edge or inside a face.

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// A face and three weights: w[0] at the origin of the face's first half-edge, w[1] at the next
// corner, w[2] at the one after. The zero value has zero weights and no face.
class ZO_GEOMDEFS_API TopoMeshCoord {
public:
  TopoMeshCoord() = default;
  TopoMeshCoord(TopoMeshFace f, double w0, double w1, double w2) : face(f) {
    w[0] = w0;
    w[1] = w1;
    w[2] = w2;
  }

  // The barycentric coordinate of p, projected into the plane of the face's first three
  // corners; not clamped. A degenerate corner triangle gives weight 1 at the nearest corner; a
  // null face gives the zero coordinate.
  static TopoMeshCoord setFromPoint(TopoMeshFace f, zoLinear::Point const& p);
  // The weighted sum of the first three corners; the origin for a null face.
  zoLinear::Point evaluate() const;

  double w[3] = {0.0, 0.0, 0.0};
  TopoMeshFace face;
};

// A point on a vertex (kind 0), on a half-edge (kind 1) or inside a face (kind 2). Shared by
// reference; assignment copies the value, never the count.
class ZO_GEOMDEFS_API TopoMeshPoint : public zo::ReferenceCount {
public:
  enum Kind { VertexPoint = 0, EdgePoint = 1, FacePoint = 2 };

  // A face point of no face at the origin.
  TopoMeshPoint() = default;
  // Classifies the coordinate's point P: a vertex point at the nearest corner within tol of P
  // (placed exactly on it), else an edge point on the nearest side within tol (weights from P's
  // projection), else a face point with the coordinate as given. No face gives a face point of
  // no face.
  TopoMeshPoint(TopoMeshCoord const& coord, double tol);
  // A vertex point; face may be null.
  TopoMeshPoint(TopoMeshVertex v, TopoMeshFace face);
  // An edge point at wOrigin * origin + wDest * destination; face may be null.
  TopoMeshPoint(TopoMeshEdge e, TopoMeshFace face, double wOrigin, double wDest);

  int kind() const { return m_kind; }
  TopoMeshCoord const& coord() const { return m_coord; }
  TopoMeshFace face() const { return m_coord.face; }
  // Null unless a vertex point.
  TopoMeshVertex vertex() const { return m_vertex; }
  // Null unless an edge point.
  TopoMeshEdge edge() const { return m_edge; }
  zoLinear::Point const& position() const { return m_position; }
  // The weights of the edge's origin and destination; (0, 0) unless an edge point.
  void getEdgeWeights(double& wOrigin, double& wDest) const {
    wOrigin = m_wOrigin;
    wDest = m_wDest;
  }
  // A vertex point on a boundary vertex or an edge point on a twinless half-edge.
  bool onBoundary() const;

  // A face both points touch, or null: a vertex point touches the faces around its vertex, an
  // edge point the faces of its half-edge and twin, a face point its face. The first face of p
  // (in ring order) that q touches.
  static TopoMeshFace adjacent(TopoMeshPoint const& p, TopoMeshPoint const& q);
  // The same kind on the same element: one vertex, equal or twin half-edges, or one face.
  // Positions are not compared.
  static bool equivalent(TopoMeshPoint const& p, TopoMeshPoint const& q);

private:
  bool touches(TopoMeshFace f) const;

  int m_kind = FacePoint;
  TopoMeshCoord m_coord;
  TopoMeshVertex m_vertex;
  TopoMeshEdge m_edge;
  double m_wOrigin = 0.0;
  double m_wDest = 0.0;
  zoLinear::Point m_position;
};

} // namespace zoGeom
