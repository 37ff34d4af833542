#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A planar quadrilateral given by its four corners in cyclic order (a bounding rectangle).
struct Rect2 {
  zoLinear::Point2 corner[4];
};

// A 3D polyline: vertices with a position and a parameter each. Parameters are expected to be
// non-decreasing; positions between vertices follow linearly in the parameter.
// A closed polyline repeats its first vertex at the end; the closed flag only records that.
class ZO_GEOMDEFS_API Polyline : public zo::ReferenceCount {
public:
  struct vertex {
    zoLinear::Point pos;
    double param;
  };

  Polyline() = default;
  // count points with their parameters.
  // params: may be null, giving the parameters 0, 1, 2, ...
  Polyline(int count, zoLinear::Point const* points, double const* params, bool closed = false);
  // One vertex per point; parameter i is params[i], or 0, 1, 2, ... where params runs short.
  Polyline(zo::vector<zoLinear::Point> const& points, zo::vector<double> const& params,
           bool closed = false);

  // Replaces the vertices by a copy of count records; the closed flag is kept.
  // count <= 0 or a null array leaves no vertex.
  void initialize(int count, vertex const* vertices);
  void clear() { m_vertices.clear(); }

  int getNumVertices() const { return (int)m_vertices.size(); }
  // Null when there is no vertex.
  vertex const* getVertices() const { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  vertex* getVertices() { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  vertex const& getVertex(int i) const { return m_vertices[(size_t)i]; }

  bool getClosed() const { return m_closed; }
  void setClosed(bool closed) { m_closed = closed; }

  // The parameter domain [first vertex's parameter, last vertex's parameter]; 0 when empty.
  double getFirstParam() const { return m_vertices.empty() ? 0.0 : m_vertices.front().param; }
  double getLastParam() const { return m_vertices.empty() ? 0.0 : m_vertices.back().param; }
  double getDomainSize() const { return getLastParam() - getFirstParam(); }

  // The point at param, linear between the vertices whose parameters bracket it; param is
  // clamped to the domain (a NaN gives the first vertex). The origin when empty.
  zoLinear::Point eval(double param) const;
  // Arc length between the points at t0 and t1, both clamped to the domain; the order of t0
  // and t1 does not matter.
  double getLength(double t0, double t1) const;
  // Arc length of the whole polyline.
  double getLength() const;

  // Empty when there is no vertex.
  zoLinear::Range3d getBoundingBox() const;

  // To be called after the vertices were changed in place; counts the changes.
  virtual void modified() { ++m_modifications; }
  unsigned getModificationCount() const { return m_modifications; }

private:
  zo::vector<vertex> m_vertices;
  bool m_closed = false;
  unsigned m_modifications = 0;
};

// A 2D polyline: vertices with a position and a parameter each, as Polyline.
// A closed polyline repeats its first vertex at the end.
class ZO_GEOMDEFS_API Polyline2d {
public:
  struct vertex {
    zoLinear::Point2 pos;
    double param;
  };

  Polyline2d() = default;
  // One vertex per point; parameter i is params[i], or the previous one + 1 (0 for the first)
  // where params runs short.
  Polyline2d(zo::vector<zoLinear::Point2> const& points, zo::vector<double> const& params,
             bool closed = false);

  void clear() {
    m_vertices.clear();
    m_closed = false;
  }

  int getNumVertices() const { return (int)m_vertices.size(); }
  vertex const* getVertices() const { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  vertex* getVertices() { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  vertex const& getVertex(int i) const { return m_vertices[(size_t)i]; }
  zoLinear::Point2 const& getPoint(int i) const { return m_vertices[(size_t)i].pos; }

  bool getClosed() const { return m_closed; }
  void setClosed(bool closed) { m_closed = closed; }

  // Appends p with the last parameter + 1 (0 for the first vertex). Appending to a closed
  // polyline opens it; the polyline then becomes closed when it held at least 3 vertices
  // before and p is within epsilonTol of vertex 0 (p is stored all the same).
  void appendVertex(zoLinear::Point2 const& p);

  double getFirstParam() const { return m_vertices.empty() ? 0.0 : m_vertices.front().param; }
  double getLastParam() const { return m_vertices.empty() ? 0.0 : m_vertices.back().param; }

  // The point at param, linear between the vertices whose parameters bracket it, clamped to the
  // domain (a NaN gives the first vertex). The origin when empty.
  zoLinear::Point2 eval(double param) const;

  // Empty when there is no vertex.
  zoLinear::Range2d getBoundingBox() const;

private:
  zo::vector<vertex> m_vertices;
  bool m_closed = false;
};

} // namespace zoGeom
