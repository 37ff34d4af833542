// Polyline picking and projection, O(n) per query over the segments in order. A ray pick takes
// per segment the point of the ray's line nearest the segment's line (used also when the lines
// are parallel, where it is the ray's origin), clamps it to the segment and measures its
// distance to the ray; a projection clamps the foot of the point on each segment.
// Departure: a zero-length segment, whose foot parameter is NaN, offers its vertex, as a clamp
// would, instead of a NaN candidate.

#include "Geometry/alg/planar/zoGeomPolylinePick.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::Point;

// The worst squared distance, the start of every search.
constexpr double kFar2 = 1e300;

// The point of segment i (vertex i-1 to i) at segment coordinate t, clamped to the segment,
// with its polyline parameter.
Point segmentPoint(Polyline::vertex const* v, int i, double t, double& param) {
  if (!(t > 0.0)) { // also NaN: a zero-length segment
    param = v[i - 1].param;
    return v[i - 1].pos;
  }
  if (t > 1.0) {
    param = v[i].param;
    return v[i].pos;
  }
  param = v[i - 1].param + t * (v[i].param - v[i - 1].param);
  return zoLinear::ParamLine(v[i - 1].pos, v[i].pos).eval(t);
}

} // namespace

PolylineIntersectPt::PolylineIntersectPt() = default;

PolylineIntersectPt::PolylineIntersectPt(Polyline const& polyline) : m_polyline(&polyline) {}

PolylineIntersectPt::~PolylineIntersectPt() = default;

void PolylineIntersectPt::initialize(Polyline const& polyline) { m_polyline = &polyline; }

bool PolylineIntersectPt::intersect(zoLinear::ParamLine const& ray, double& s, double& t,
                                    Filter filter) {
  if (!m_polyline || m_polyline->getNumVertices() < 2)
    return false;
  Polyline::vertex const* const v = m_polyline->getVertices();
  zoLinear::Line const rayLine(ray.origin, ray.direction);
  double best = kFar2, bestS = 0.0;
  bool found = false;
  for (int i = 1; i < m_polyline->getNumVertices(); ++i) {
    zoLinear::ParamLine const seg(v[i - 1].pos, v[i].pos);
    bool ok = false;
    Point const x = zoLinear::intersect(rayLine, zoLinear::Line(v[i - 1].pos, v[i].pos), ok,
                                        zoLinear::perpendicular2Tol);
    double param = 0.0;
    Point const c = segmentPoint(v, i, zoLinear::projectParam(x, seg), param);
    double rs = 0.0;
    Point const p = zoLinear::project(c, ray, rs);
    if (filter && !filter(*this, rs, p))
      continue;
    double const d = zoLinear::distance2(p, c);
    if (d < best ||
        (found && std::fabs(d - best) < zoLinear::epsilonTol && std::fabs(bestS) > std::fabs(rs))) {
      best = d;
      bestS = rs;
      s = rs;
      t = param;
      found = true;
    }
  }
  return found;
}

bool PolylineIntersectPt::intersect(zoLinear::ParamLine const& ray, double& s, double& t) {
  return intersect(ray, s, t, nullptr);
}

bool PolylineIntersectPt::intersect(zoLinear::ParamLine const& ray, bool inFront, double& s,
                                    double& t) {
  return intersect(ray, s, t, inFront ? &inFrontTest : nullptr);
}

bool PolylineIntersectPt::intersect(zoLinear::ParamLine const& ray,
                                    zoLinear::ProjMatrix const& view, double& s, double& t) {
  m_matrix = view;
  return intersect(ray, s, t, &inViewTest);
}

bool PolylineIntersectPt::intersect(zoLinear::Plane const& plane, double& t, Point& point,
                                    zoLinear::Line const* line) {
  if (!m_polyline || m_polyline->getNumVertices() < 2)
    return false;
  Polyline::vertex const* const v = m_polyline->getVertices();
  double best = kFar2;
  bool found = false;
  for (int i = 1; i < m_polyline->getNumVertices(); ++i) {
    bool ok = false;
    Point const x = zoLinear::intersect(zoLinear::Line(v[i - 1].pos, v[i].pos), plane, ok,
                                        zoLinear::perpendicular2Tol);
    if (!ok)
      continue;
    double const u = zoLinear::projectParam(x, zoLinear::ParamLine(v[i - 1].pos, v[i].pos));
    if (!(u >= 0.0 && u <= 1.0))
      continue;
    double const d = line ? zoLinear::distance(x, *line) : zoLinear::distance(x, plane.point);
    if (d < best) {
      best = d;
      t = v[i - 1].param + u * (v[i].param - v[i - 1].param);
      point = x;
      found = true;
    }
  }
  return found;
}

bool PolylineIntersectPt::inFrontTest(PolylineIntersectPt&, double s, Point const&) {
  return s > 0.0;
}

bool PolylineIntersectPt::inViewTest(PolylineIntersectPt& self, double, Point const& p) {
  return (zoLinear::HPoint(p) * self.m_matrix).insideView(true);
}

// ------------------------------------------------------------------------------------------------

PolylineProjectPt::PolylineProjectPt() = default;

PolylineProjectPt::PolylineProjectPt(Polyline const& polyline) : m_polyline(&polyline) {}

PolylineProjectPt::~PolylineProjectPt() = default;

void PolylineProjectPt::initialize(Polyline const& polyline) { m_polyline = &polyline; }

double PolylineProjectPt::project(Point const& p, Point& closest, double& distance) const {
  double best = kFar2, bestParam = -1.0;
  if (m_polyline && m_polyline->getNumVertices() >= 2) {
    Polyline::vertex const* const v = m_polyline->getVertices();
    for (int i = 1; i < m_polyline->getNumVertices(); ++i) {
      double param = 0.0;
      Point const c = segmentPoint(
          v, i, zoLinear::projectParam(p, zoLinear::ParamLine(v[i - 1].pos, v[i].pos)), param);
      double const d = zoLinear::distance2(p, c);
      if (d < best) {
        best = d;
        bestParam = param;
        closest = c;
      }
    }
  }
  distance = std::sqrt(best);
  return bestParam;
}

double PolylineProjectPt::project(Point const& p) const {
  Point closest;
  double distance = 0.0;
  return project(p, closest, distance);
}

double PolylineProjectPt::project(Point const& p, Point& closest) const {
  double distance = 0.0;
  return project(p, closest, distance);
}

bool PolylineProjectPt::adjust(double& t, double& u) const {
  if (!m_polyline || !m_polyline->getClosed())
    return false;
  double const c = m_polyline->getFirstParam(), d = m_polyline->getLastParam();
  if (t == c || t == d) {
    if (u == c || u == d)
      return false;
    t = std::fabs(u - d) > std::fabs(u - c) ? c : d;
    return true;
  }
  if (u != c && u != d)
    return false;
  u = std::fabs(t - d) > std::fabs(t - c) ? c : d;
  return true;
}

// ------------------------------------------------------------------------------------------------

void polylineTransform(Polyline& polyline, zoLinear::AffineMatrix const& matrix) {
  Polyline::vertex* const v = polyline.getVertices();
  for (int i = 0; i < polyline.getNumVertices(); ++i)
    v[i].pos = v[i].pos * matrix;
  polyline.modified();
}

} // namespace zoGeom
