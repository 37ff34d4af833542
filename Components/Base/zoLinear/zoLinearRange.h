#pragma once

// Axis-aligned ranges in 1, 2 and 3 dimensions. An empty range has lo > hi; the default range is
// empty, so include() of the first value gives the single-value range.

#include <limits>

#include "Base/zoLinear/zoLinearPoint.h"

namespace zoLinear {

struct Range1d {
  double lo = std::numeric_limits<double>::max();
  double hi = -std::numeric_limits<double>::max();

  constexpr Range1d() = default;
  constexpr Range1d(double lo_, double hi_) : lo(lo_), hi(hi_) {}

  // Makes the range empty (lo > hi).
  void setUnbounded() { *this = Range1d(); }
  bool isEmpty() const { return !(lo <= hi); }

  void include(double v) {
    if (v < lo)
      lo = v;
    if (v > hi)
      hi = v;
  }
  double getMin() const { return lo; }
  double getMax() const { return hi; }
  // hi - lo; 0 when empty.
  double size() const { return isEmpty() ? 0.0 : hi - lo; }
  // lo - tol <= v <= hi + tol; an empty range contains nothing.
  bool contains(double v, double tol) const { return !isEmpty() && lo - tol <= v && v <= hi + tol; }
};

struct Range2d {
  // Stored as four doubles: min u, min v, max u, max v.
  Point2 lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  Point2 hi{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};

  constexpr Range2d() = default;
  constexpr Range2d(Point2 const& lo_, Point2 const& hi_) : lo(lo_), hi(hi_) {}

  void setUnbounded() { *this = Range2d(); }
  bool isEmpty() const { return !(lo.x <= hi.x && lo.y <= hi.y); }

  void include(Point2 const& p) {
    if (p.x < lo.x)
      lo.x = p.x;
    if (p.x > hi.x)
      hi.x = p.x;
    if (p.y < lo.y)
      lo.y = p.y;
    if (p.y > hi.y)
      hi.y = p.y;
  }
  Point2 const& getMin() const { return lo; }
  Point2 const& getMax() const { return hi; }
  // The extents; (0, 0) when empty.
  Vector2 size() const { return isEmpty() ? Vector2() : hi - lo; }
  double area() const {
    Vector2 const s = size();
    return s.x * s.y;
  }
  // Inside the range grown by tol on every side; an empty range contains nothing.
  bool contains(Point2 const& p, double tol) const {
    return !isEmpty() && lo.x - tol <= p.x && p.x <= hi.x + tol && lo.y - tol <= p.y &&
           p.y <= hi.y + tol;
  }

  // [0, 1] x [0, 1].
  static const Range2d unitSquare;
};

inline constexpr Range2d Range2d::unitSquare{Point2(0.0, 0.0), Point2(1.0, 1.0)};

struct Range3d {
  Point lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::max()};
  Point hi{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
           -std::numeric_limits<double>::max()};

  constexpr Range3d() = default;
  // The smallest range holding both points (in any order).
  Range3d(Point const& a, Point const& b) {
    include(a);
    include(b);
  }
  // The smallest range holding the n points; empty when n <= 0 or points is null.
  Range3d(Point const* points, int n) {
    for (int i = 0; points && i < n; ++i)
      include(points[i]);
  }

  void setUnbounded() { *this = Range3d(); }
  bool isEmpty() const { return !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z); }

  void include(Point const& p) {
    for (int k = 0; k < 3; ++k) {
      if (p[k] < lo[k])
        lo[k] = p[k];
      if (p[k] > hi[k])
        hi[k] = p[k];
    }
  }
  void include(Range3d const& r) {
    if (r.isEmpty())
      return;
    include(r.lo);
    include(r.hi);
  }
  Point const& getMin() const { return lo; }
  Point const& getMax() const { return hi; }
  // The extents; zero when empty.
  Vector size() const { return isEmpty() ? Vector() : hi - lo; }
  // The midpoint; meaningless for an empty range.
  Point centre() const {
    return Point(0.5 * (lo.x + hi.x), 0.5 * (lo.y + hi.y), 0.5 * (lo.z + hi.z));
  }
  // Whether the ranges overlap or lie at most tol apart on every axis; false when either is
  // empty.
  bool intersects(Range3d const& r, double tol) const {
    if (isEmpty() || r.isEmpty())
      return false;
    for (int k = 0; k < 3; ++k)
      if (r.lo[k] > hi[k] + tol || lo[k] > r.hi[k] + tol)
        return false;
    return true;
  }
};

} // namespace zoLinear
