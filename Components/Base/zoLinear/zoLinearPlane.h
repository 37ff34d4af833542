#pragma once

// Planes and lines in 3D.

#include "Base/zoLinear/zoLinearPoint.h"

namespace zoLinear {

// The plane through point with unit normal normal; the normal's side is "above".
struct Plane {
  Point point;
  Normal normal;

  // An invalid plane: origin with a zero normal.
  constexpr Plane() = default;
  Plane(Point const& p, Normal const& n) : point(p), normal(n) {}

  Point const& getPoint() const { return point; }
  Normal const& getNormal() const { return normal; }

  // Signed distance (X - point) . normal: negative behind the plane, 0 for an invalid plane.
  double eval(Point const& X) const {
    return ((X.x - point.x) * normal.x + (X.y - point.y) * normal.y) + (X.z - point.z) * normal.z;
  }
  // D of the equation normal . X + D = 0; the coefficients are (normal.x, normal.y, normal.z, D).
  double calculateD() const {
    return -((normal.x * point.x + normal.y * point.y) + normal.z * point.z);
  }
  bool isValid() const { return normal.isValid(); }
};

// A plane with a parameterisation origin + u * axis1 + v * axis2; the axes need not be orthogonal.
struct ParamPlane {
  Point origin;
  Normal normal;
  Vector axis1;
  Vector axis2;

  constexpr ParamPlane() = default;
  // The normal is Normal(axis1 x axis2).
  // normalizeAxes: true scales both axes to unit length; false keeps them as given.
  ParamPlane(Point const& o, Vector const& a1, Vector const& a2, bool normalizeAxes)
      : origin(o), axis1(a1), axis2(a2) {
    if (normalizeAxes) {
      axis1.normalize();
      axis2.normalize();
    }
    normal =
        Vector((axis1.y * axis2.z - axis1.z * axis2.y), (axis1.z * axis2.x - axis1.x * axis2.z),
               (axis1.x * axis2.y - axis1.y * axis2.x));
  }

  Point eval(double u, double v) const { return (origin + u * axis1) + v * axis2; }
  Plane getPlane() const { return Plane(origin, normal); }
};

// An infinite line through origin with a unit direction; parameters are in length units.
struct Line {
  Point origin;
  Normal direction;

  constexpr Line() = default;
  // Normalises dir; a zero dir gives a zero direction.
  Line(Point const& o, Vector const& dir) : origin(o), direction(dir) {}
  // The line from a towards b; a zero direction when a == b.
  Line(Point const& a, Point const& b) : origin(a), direction(b - a) {}

  Point const& getOrigin() const { return origin; }
  Normal const& getDirection() const { return direction; }
  Point eval(double t) const { return origin + t * direction; }
};

// A line origin + t * direction with the direction kept as given, so t = 0 and t = 1 can be the
// ends of a segment.
struct ParamLine {
  Point origin;
  Vector direction;

  constexpr ParamLine() = default;
  ParamLine(Point const& o, Vector const& dir) : origin(o), direction(dir) {}
  // The segment line from a (t = 0) to b (t = 1).
  ParamLine(Point const& a, Point const& b) : origin(a), direction(b - a) {}

  Point const& getOrigin() const { return origin; }
  Vector const& getDirection() const { return direction; }
  Point eval(double t) const { return origin + t * direction; }

  // The point of the line nearest p with its parameter clamped to [lo, hi].
  // A zero direction gives the origin.
  Point projectBounded(Point const& p, double lo, double hi) const {
    double const d2 = direction.length2();
    if (!(d2 > 0.0))
      return origin;
    Vector const w = p - origin;
    double t = ((w.x * direction.x + w.y * direction.y) + w.z * direction.z) / d2;
    if (t < lo)
      t = lo;
    if (t > hi)
      t = hi;
    return eval(t);
  }
};

} // namespace zoLinear
