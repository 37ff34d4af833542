#pragma once

// Free functions on the zoLinear value types: products, distances, comparisons, projections and
// intersections. Small ones are inline; the rest live in zoLinearFunctions.cpp.

#include <cmath>

#include "Base/zo/zoBaseExport.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Base/zoLinear/zoLinearTolerance.h"

namespace zoLinear {

// ------------------------------------------------------------------------------------------------
// Products and lengths (a Normal is read as a Vector)

inline double dot(Vector const& a, Vector const& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline float dot(VectorFlt const& a, VectorFlt const& b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline double dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }
inline float dot(Vector2Flt const& a, Vector2Flt const& b) { return a.x * b.x + a.y * b.y; }

inline Vector cross(Vector const& a, Vector const& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline VectorFlt cross(VectorFlt const& a, VectorFlt const& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The z component of the 3D cross product: positive when b turns counter-clockwise from a.
inline double cross(Vector2 const& a, Vector2 const& b) { return a.x * b.y - a.y * b.x; }
inline float cross(Vector2Flt const& a, Vector2Flt const& b) { return a.x * b.y - a.y * b.x; }

inline double length(Vector const& v) { return v.length(); }
inline float length(VectorFlt const& v) { return v.length(); }
inline double length(Vector2 const& v) { return v.length(); }
inline float length(Vector2Flt const& v) { return v.length(); }
inline double length2(Vector const& v) { return v.length2(); }
inline float length2(VectorFlt const& v) { return v.length2(); }
inline double length2(Vector2 const& v) { return v.length2(); }
inline float length2(Vector2Flt const& v) { return v.length2(); }

// ------------------------------------------------------------------------------------------------
// Distances

inline double distance2(Point const& a, Point const& b) { return (b - a).length2(); }
inline double distance(Point const& a, Point const& b) { return (b - a).length(); }
inline float distance2(PointFlt const& a, PointFlt const& b) { return (b - a).length2(); }
inline float distance(PointFlt const& a, PointFlt const& b) { return (b - a).length(); }
inline double distance2(Point2 const& a, Point2 const& b) { return (b - a).length2(); }
inline double distance(Point2 const& a, Point2 const& b) { return (b - a).length(); }
inline float distance2(Point2Flt const& a, Point2Flt const& b) { return (b - a).length2(); }
inline float distance(Point2Flt const& a, Point2Flt const& b) { return (b - a).length(); }

// Unsigned distance to the plane, |plane.eval(p)|.
inline double distance(Point const& p, Plane const& plane) { return std::fabs(plane.eval(p)); }

// Distance to the infinite line. A line with a zero direction (made from two equal points)
// is its origin.
ZO_BASE_API double distance(Point const& p, Line const& line);

// The gap between two ranges; 0 when they overlap or touch, and when either is empty.
inline double distance(Range1d const& a, Range1d const& b) {
  if (a.isEmpty() || b.isEmpty())
    return 0.0;
  if (a.hi < b.lo)
    return b.lo - a.hi;
  if (b.hi < a.lo)
    return a.lo - b.hi;
  return 0.0;
}

// ------------------------------------------------------------------------------------------------
// Comparisons within a tolerance. Points and vectors compare by Euclidean distance <= tol
// (inclusive, so equivalent(a, a, 0) holds); matrices by the largest element difference <= tol.

inline bool equivalent(Point const& a, Point const& b, double tol) { return distance(a, b) <= tol; }
inline bool equivalent(Vector const& a, Vector const& b, double tol) {
  return (b - a).length() <= tol;
}
inline bool equivalent(Point2 const& a, Point2 const& b, double tol) {
  return distance(a, b) <= tol;
}
inline bool equivalent(Vector2 const& a, Vector2 const& b, double tol) {
  return (b - a).length() <= tol;
}
// A vector against zero: length <= tol.
inline bool equivalent(Vector2 const& v, double tol) { return v.length() <= tol; }
inline bool equivalent(Vector const& v, double tol) { return v.length() <= tol; }
inline bool equivalent(PointFlt const& a, PointFlt const& b, float tol) {
  return distance(a, b) <= tol;
}
inline bool equivalent(VectorFlt const& a, VectorFlt const& b, float tol) {
  return (b - a).length() <= tol;
}
inline bool equivalent(Point2Flt const& a, Point2Flt const& b, float tol) {
  return distance(a, b) <= tol;
}
ZO_BASE_API bool equivalent(AffineMatrix const& a, AffineMatrix const& b, double tol);
ZO_BASE_API bool equivalent(AffineMatrixFlt const& a, AffineMatrixFlt const& b, float tol);

// ------------------------------------------------------------------------------------------------
// Angles, rotation, parallelism

// The angle between two vectors in radians, in [0, pi], as atan2(|a x b|, a . b): accurate near
// 0 and pi and needing no normalisation. 0 when either is zero (an invalid Normal).
ZO_BASE_API double angle(Vector const& a, Vector const& b);

// v rotated right-handedly by angle radians about axis. An invalid axis returns v.
ZO_BASE_API Vector rotate(Vector const& v, Normal const& axis, double angle);

// Whether a and b are parallel or anti-parallel: |a . b| / (|a| |b|) >= tol, tol being a cosine
// such as parallelTol. False when either is zero.
ZO_BASE_API bool isParallel(Vector const& a, Vector const& b, double tol);

// Whether p lies strictly more than tol above the plane: plane.eval(p) > tol.
inline bool isAbove(Point const& p, Plane const& plane, double tol) { return plane.eval(p) > tol; }

// ------------------------------------------------------------------------------------------------
// Weighted sums

// The midpoint, computed as combine(0.5, p, 0.5, q).
inline Point combine(Point const& p, Point const& q) {
  return {0.5 * p.x + 0.5 * q.x, 0.5 * p.y + 0.5 * q.y, 0.5 * p.z + 0.5 * q.z};
}
inline PointFlt combine(PointFlt const& p, PointFlt const& q) {
  return {0.5f * p.x + 0.5f * q.x, 0.5f * p.y + 0.5f * q.y, 0.5f * p.z + 0.5f * q.z};
}
// w1 * p1 + w2 * p2; the weights need not sum to 1.
inline Point combine(double w1, Point const& p1, double w2, Point const& p2) {
  return {w1 * p1.x + w2 * p2.x, w1 * p1.y + w2 * p2.y, w1 * p1.z + w2 * p2.z};
}
inline Vector combine(double w1, Vector const& v1, double w2, Vector const& v2) {
  return {w1 * v1.x + w2 * v2.x, w1 * v1.y + w2 * v2.y, w1 * v1.z + w2 * v2.z};
}
inline PointFlt combine(float w1, PointFlt const& p1, float w2, PointFlt const& p2) {
  return {w1 * p1.x + w2 * p2.x, w1 * p1.y + w2 * p2.y, w1 * p1.z + w2 * p2.z};
}
inline VectorFlt combine(float w1, VectorFlt const& v1, float w2, VectorFlt const& v2) {
  return {w1 * v1.x + w2 * v2.x, w1 * v1.y + w2 * v2.y, w1 * v1.z + w2 * v2.z};
}
// The weighted sum of n values, summed in index order; zero when n <= 0.
inline Point combine(int n, double const* weights, Point const* values) {
  Point r;
  for (int i = 0; i < n; ++i) {
    r.x += weights[i] * values[i].x;
    r.y += weights[i] * values[i].y;
    r.z += weights[i] * values[i].z;
  }
  return r;
}
inline Vector combine(int n, double const* weights, Vector const* values) {
  Vector r;
  for (int i = 0; i < n; ++i)
    r += weights[i] * values[i];
  return r;
}
// The plain (unweighted, unnormalised) sum of n vectors; zero when n <= 0.
inline Vector combine(int n, Vector const* values) {
  Vector r;
  for (int i = 0; i < n; ++i)
    r += values[i];
  return r;
}

// ------------------------------------------------------------------------------------------------
// Projections

// The foot of p on the line.
inline Point project(Point const& p, Line const& line) {
  return line.eval(dot(p - line.origin, line.direction));
}
// The parameter t of the foot of p on the line, (p - o) . d / |d|^2, unclamped.
// A zero-length line gives NaN (0 / 0), which fails every comparison.
inline double projectParam(Point const& p, ParamLine const& line) {
  return dot(p - line.origin, line.direction) / line.direction.length2();
}
// The foot of p on the line; s receives its parameter (NaN for a zero-length line, when the
// origin is returned).
inline Point project(Point const& p, ParamLine const& line, double& s) {
  s = projectParam(p, line);
  return s == s ? line.eval(s) : line.origin;
}
// The component of v along onto: (v . onto / |onto|^2) onto; zero when onto is zero.
inline Vector project(Vector const& v, Vector const& onto) {
  double const d2 = onto.length2();
  return d2 > 0.0 ? (dot(v, onto) / d2) * onto : Vector();
}
// The coordinates (s, t) of p's projection onto the plane in the (possibly oblique) axis basis,
// so that plane.eval(s, t) is that projection. Returns false, with s = t = 0, when the axes are
// parallel or zero.
ZO_BASE_API bool projectParam(ParamPlane const& plane, Point const& p, double& s, double& t);

// ------------------------------------------------------------------------------------------------
// Intersections

// The line where two planes meet: direction Normal(n1 x n2), origin the point of the line
// nearest a's point. ok: false when |n1 x n2|^2 <= perpendicular2Tol (parallel planes or an
// invalid normal); the line is then a's point with a zero direction.
ZO_BASE_API Line intersect(Plane const& a, Plane const& b, bool& ok);

// The point of line a nearest line b (their crossing when they meet).
// ok: false when |da x db|^2 <= tol (parallel lines); a's origin is returned then.
ZO_BASE_API Point intersect(Line const& a, Line const& b, bool& ok, double tol);

// The point where the line crosses the plane.
// ok: false when (d . n)^2 <= tol (the line runs along the plane); the line's origin is returned.
ZO_BASE_API Point intersect(Line const& line, Plane const& plane, bool& ok, double tol);

// The common part [max lo, min hi]. Ends that cross by no more than tol give the single value at
// their midpoint; farther apart, or when either is empty, the result is empty.
inline Range1d intersect(Range1d const& a, Range1d const& b, double tol) {
  if (a.isEmpty() || b.isEmpty())
    return Range1d();
  Range1d r(a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi);
  if (r.hi >= r.lo)
    return r;
  if (r.hi < r.lo - tol)
    return Range1d();
  double const mid = 0.5 * (r.lo + r.hi);
  return Range1d(mid, mid);
}

// Where a line meets the infinite cylinder of the given radius about axis (both directions
// unit). Returns 2 with t0 <= t1 (line parameters of entry and exit, equal for a tangent), 0 when
// the line is parallel to the axis (|d x a|^2 <= perpendicular2Tol), -1 when it passes farther
// than radius from the axis. t0 and t1 are set only when 2 is returned.
ZO_BASE_API int intersectCylinder(Line const& line, Line const& axis, double radius, double& t0,
                                  double& t1);

// Whether the closed segments p0-p1 and a-b meet within tol.
// t: the parameter along p0 -> p1 in [0, 1] of the meeting point x.
// single: false for a collinear overlap; t and x then give the overlap end nearest p0.
// Zero-length segments act as points. Outputs are set only when true is returned.
ZO_BASE_API bool doLineSegmentsIntersect(Point2 const& p0, Point2 const& p1, Point2 const& a,
                                         Point2 const& b, double& t, Point2& x, bool& single,
                                         double tol);

// Whether the ray origin + s * dir (s >= -tol) meets the closed segment v0-v1 within tol.
// rayParam: s, in units of dir. edgeParam: the parameter in [0, 1] along v0 -> v1.
// single: false for a collinear overlap; the parameters then give the overlap point nearest the
// ray origin. A zero dir gives false. Outputs are set only when true is returned.
ZO_BASE_API bool doesRayIntersectLineSegment(Point2 const& origin, Vector2 const& dir,
                                             Point2 const& v0, Point2 const& v1, double& rayParam,
                                             double& edgeParam, bool& single, double tol);

} // namespace zoLinear
