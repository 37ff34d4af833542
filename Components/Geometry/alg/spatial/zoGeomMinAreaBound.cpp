// Minimum-area enclosing rectangle by rotating calipers (Toussaint, "Solving geometric problems
// with the rotating calipers", 1983): one caliper position per hull edge, the four extremes
// advanced cyclically, so O(n) after the hull. Then the start corner, the square snap and the
// margin.

#include "Geometry/alg/spatial/zoGeomMinAreaBound.h"

#include <cfloat>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/spatial/zoGeomConvexHull.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::Point2;
using zoLinear::Vector;
using zoLinear::Vector2;

// One caliper position: the edge line through the edge's start along the unit edge direction,
// the perpendicular line turned counter-clockwise (into the hull), and on each the smallest and
// largest parameter of the hull points with the points that give them.
struct CaliperState {
  int edge = 0;
  zoLinear::Line line3, line4;
  double min3 = 0, max3 = 0, min4 = 0, max4 = 0;
  int iMin3 = 0, iMax3 = 0, iMin4 = 0, iMax4 = 0;

  double area() const { return (max3 - min3) * (max4 - min4); }
};

double param(zoLinear::Line const& l, Point const& p) {
  return zoLinear::dot(p - l.origin, l.direction);
}

void setLines(CaliperState& s, zo::vector<Point> const& hull, int m) {
  int const n = static_cast<int>(hull.size());
  s.edge = m;
  s.line3 = zoLinear::Line(hull[m], hull[(m + 1) % n]);
  Vector const& u = s.line3.direction;
  s.line4 = zoLinear::Line(hull[m], Vector(-u.y, u.x, 0.0));
}

// Moves an extreme on to the next point while that one's parameter is strictly beyond it
// (smaller for sign 1, larger for sign -1); at most once round the hull.
void advance(zo::vector<Point> const& hull, zoLinear::Line const& line, int sign, int& index,
             double& value) {
  int const n = static_cast<int>(hull.size());
  value = param(line, hull[index]);
  for (int step = 0; step < n; ++step) {
    int const next = (index + 1) % n;
    double const v = param(line, hull[next]);
    if (!(sign * v < sign * value))
      break;
    index = next;
    value = v;
  }
}

// The corners of a state, clockwise: the edge line's extremes, then both moved by the
// perpendicular extent.
Rect2 caliperRect(CaliperState const& s) {
  Point const c0 = s.line3.eval(s.min3), c3 = s.line3.eval(s.max3);
  Vector const d = s.line4.eval(s.max4) - s.line4.eval(s.min4);
  Point const c1 = c0 + d, c2 = c3 + d;
  Rect2 r;
  r.corner[0] = Point2(c0.x, c0.y);
  r.corner[1] = Point2(c1.x, c1.y);
  r.corner[2] = Point2(c2.x, c2.y);
  r.corner[3] = Point2(c3.x, c3.y);
  return r;
}

// Starts the corners at the lowest-left one: of the smallest-x and the smallest-y corners, the
// one whose edge from its preceding corner points more along +x.
void rectStartCorner(Rect2& r) {
  int ix = 0, iy = 0;
  for (int k = 1; k < 4; ++k) {
    if (r.corner[k].x < r.corner[ix].x)
      ix = k;
    if (r.corner[k].y < r.corner[iy].y)
      iy = k;
  }
  int start = iy;
  if (ix != iy) {
    auto along = [&](int k) {
      Vector2 v = r.corner[(k + 3) % 4] - r.corner[k];
      v.normalize();
      return zoLinear::dot(Vector(v.x, v.y, 0.0), zoLinear::Normal::unitX);
    };
    if (along(ix) > along(iy))
      start = ix;
  }
  Rect2 const old = r;
  for (int k = 0; k < 4; ++k)
    r.corner[k] = old.corner[(start + k) % 4];
}

// Four sides within 1e-6 of their mean: the axis-aligned square of that side about the centre,
// counter-clockwise.
void snapSquare(Rect2& r) {
  double side[4], mean = 0.0;
  for (int k = 0; k < 4; ++k) {
    side[k] = zoLinear::distance(r.corner[k], r.corner[(k + 1) % 4]);
    mean += side[k];
  }
  mean *= 0.25;
  for (double s : side)
    if (!(std::fabs(s - mean) <= 1e-6))
      return;
  double cx = 0.0, cy = 0.0;
  for (Point2 const& c : r.corner)
    cx += c.x, cy += c.y;
  cx *= 0.25;
  cy *= 0.25;
  double const h = 0.5 * mean;
  r.corner[0] = Point2(cx - h, cy - h);
  r.corner[1] = Point2(cx + h, cy - h);
  r.corner[2] = Point2(cx + h, cy + h);
  r.corner[3] = Point2(cx - h, cy + h);
}

// Moves every side outward by m, in the rectangle's own frame (world axes for a point).
void growRect(Rect2& r, double m) {
  static double const off[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  Point2 const c0 = r.corner[0];
  double const tol = zoLinear::epsilonTol;
  Vector2 x(1, 0), y(0, 1);
  bool const c01 = zoLinear::equivalent(c0, r.corner[1], tol);
  if (c01 && zoLinear::equivalent(r.corner[3], c0, tol)) {
    // world axes
  } else if (c01) {
    y = r.corner[2] - c0;
    y.normalize();
    x = Vector2(y.y, -y.x);
  } else {
    x = r.corner[1] - c0;
    x.normalize();
    Vector2 const toC3 = r.corner[3] - c0;
    bool const ccw = x.x * toC3.y - x.y * toC3.x > 0.0;
    y = ccw ? Vector2(-x.y, x.x) : Vector2(x.y, -x.x);
  }
  for (int k = 0; k < 4; ++k) {
    Vector2 const d = r.corner[k] - c0;
    double const a = zoLinear::dot(d, x) + off[k][0] * m;
    double const b = zoLinear::dot(d, y) + off[k][1] * m;
    r.corner[k] = Point2(c0.x + a * x.x + b * y.x, c0.y + a * x.y + b * y.y);
  }
}

void boundOfHull(zo::vector<Point> const& hull, bool found, double margin, Rect2& rect,
                 float& ratio) {
  int const n = static_cast<int>(hull.size());
  if (!found || n == 0) {
    ratio = 0.0f;
    return;
  }
  Rect2 r;
  if (n == 1) {
    for (Point2& c : r.corner)
      c = Point2(hull[0].x, hull[0].y);
    ratio = 1.0f;
  } else if (n == 2) {
    for (int k = 0; k < 4; ++k)
      r.corner[k] = Point2(hull[k & 1].x, hull[k & 1].y);
    ratio = FLT_MAX;
  } else {
    CaliperState s;
    setLines(s, hull, 0);
    s.min3 = s.max3 = param(s.line3, hull[0]);
    s.min4 = s.max4 = param(s.line4, hull[0]);
    for (int i = 1; i < n; ++i) {
      double const a = param(s.line3, hull[i]), b = param(s.line4, hull[i]);
      if (a < s.min3)
        s.min3 = a, s.iMin3 = i;
      if (a > s.max3)
        s.max3 = a, s.iMax3 = i;
      if (b < s.min4)
        s.min4 = b, s.iMin4 = i;
      if (b > s.max4)
        s.max4 = b, s.iMax4 = i;
    }
    CaliperState best = s;
    double largest = s.area();
    for (int m = 1; m < n; ++m) {
      setLines(s, hull, m);
      advance(hull, s.line3, 1, s.iMin3, s.min3);
      advance(hull, s.line3, -1, s.iMax3, s.max3);
      advance(hull, s.line4, 1, s.iMin4, s.min4);
      advance(hull, s.line4, -1, s.iMax4, s.max4);
      double const a = s.area();
      if (a > largest)
        largest = a;
      else if (a < best.area())
        best = s;
    }
    r = caliperRect(best);
    ratio = static_cast<float>(largest / best.area());
    rectStartCorner(r);
  }
  snapSquare(r);
  if (margin != 0.0)
    growRect(r, margin);
  rect = r;
}

} // namespace

void minAreaBound(zo::vector<Polyline2d const*> const& polylines, double margin, Rect2& rect,
                  float& ratio) {
  zo::vector<Point> hull;
  bool const found = convexHull2d(polylines, hull);
  boundOfHull(hull, found, margin, rect, ratio);
}

void minAreaBound(zo::vector<Polyline const*> const& polylines, double margin, Rect2& rect,
                  float& ratio) {
  zo::vector<Point> hull;
  bool const found = convexHull2d(polylines, hull);
  boundOfHull(hull, found, margin, rect, ratio);
}

} // namespace zoGeom
