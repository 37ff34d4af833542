// Convex hull by a Graham scan. O(n log n) for the angular sort, O(n) for the scan.
//
// Departure from the textbook comparator: sorting by the orientation test itself is no strict
// weak ordering on near-collinear or NaN input (and std::sort may then run off the array), so
// the sort takes a key that is one: the pseudo-angle about the pivot, then the squared distance,
// then the index. The points hidden on a ray from the pivot behind a farther one are flagged in
// a pass of their own over the sorted order.

#include "Geometry/alg/spatial/zoGeomConvexHull.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::Point2;

// cross(a - c, b - c).
double cross2dRelative(Point2 const& a, Point2 const& b, Point2 const& c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

// Sign of cross(b - a, c - a) beyond tol, evaluated the same way whichever of b and c comes
// first, so that swapping them negates the result exactly.
int orient2d(Point2 const& a, Point2 const& b, Point2 const& c, double tol) {
  bool const bLarger = b.x > c.x || (b.x == c.x && b.y > c.y);
  Point2 const& s = bLarger ? c : b;
  Point2 const& l = bLarger ? b : c;
  double const cr = cross2dRelative(s, l, a);
  int const r = cr > tol ? 1 : (cr < -tol ? -1 : 0);
  return bLarger ? -r : r;
}

// The sort record of a point: key, squared distance to the pivot, index.
struct HullKey {
  double angle;
  double dist2;
  int index;
};

// The angular order about the pivot. Every other point lies at an angle in [0, pi] from it
// (none is lower, none level and to the right), where -dx / (|dx| + dy) rises with the angle.
// Points equal to the pivot come first.
struct HullAngleLess {
  bool operator()(HullKey const& a, HullKey const& b) const {
    if (a.angle != b.angle)
      return a.angle < b.angle;
    if (a.dist2 != b.dist2)
      return a.dist2 < b.dist2;
    return a.index < b.index;
  }
};

bool isFinite(Point2 const& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

bool convexHull2d(zo::vector<Point2> const& points, zo::vector<int>& hull) {
  hull.clear();
  int const n = static_cast<int>(points.size());
  if (n <= 2) {
    for (int i = 0; i < n; ++i)
      hull.push_back(i);
    return true;
  }
  int pivot = -1;
  for (int i = 0; i < n; ++i) {
    Point2 const& p = points[i];
    if (!isFinite(p))
      continue;
    if (pivot < 0 || p.y < points[pivot].y || (p.y == points[pivot].y && p.x > points[pivot].x))
      pivot = i;
  }
  if (pivot < 0)
    return false;
  Point2 const o = points[pivot];
  zo::vector<HullKey> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Point2 const& p = points[i];
    if (i == pivot || !isFinite(p))
      continue;
    double const dx = p.x - o.x, dy = p.y - o.y;
    double const sum = std::fabs(dx) + dy;
    // A difference may overflow to infinity: the ratio of two infinities is NaN, taken as 0.
    double angle = sum > 0.0 ? -dx / sum : -std::numeric_limits<double>::infinity();
    if (angle != angle)
      angle = 0.0;
    keys.push_back(HullKey{angle, dx * dx + dy * dy, i});
  }
  std::sort(keys.begin(), keys.end(), HullAngleLess());
  int const m = static_cast<int>(keys.size());
  // Of the points on one ray from the pivot only the farthest stays (of duplicates the largest
  // index); points equal to the pivot lie on every ray. Rounding of the key may leave a ray's
  // points out of distance order, so the run is followed with its farthest point so far, and
  // "on one ray" allows a relative 1e-12 of rounding in the cross product.
  zo::vector<unsigned char> removed(static_cast<std::size_t>(m), 0);
  int keep = 0;
  for (int k = 1; k < m; ++k) {
    Point2 const& a = points[keys[keep].index];
    Point2 const& b = points[keys[k].index];
    double const ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
    double const cr = ax * by - ay * bx;
    bool const sameRay = keys[keep].dist2 == 0.0 ||
                         (ax * bx + ay * by > 0.0 &&
                          std::fabs(cr) <= 1e-12 * std::sqrt(keys[keep].dist2 * keys[k].dist2));
    if (!sameRay) {
      keep = k;
    } else if (keys[keep].dist2 <= keys[k].dist2) {
      removed[keep] = 1;
      keep = k;
    } else {
      removed[k] = 1;
    }
  }
  hull.push_back(pivot);
  for (int k = 0; k < m; ++k) {
    if (removed[k])
      continue;
    Point2 const& p = points[keys[k].index];
    while (hull.size() > 1 &&
           orient2d(p, points[hull[hull.size() - 2]], points[hull.back()], 0.0) != 1)
      hull.pop_back();
    hull.push_back(keys[k].index);
  }
  return hull.size() > 1;
}

bool convexHull2d(zo::vector<Point2> const& points, zo::vector<Point2>& hull) {
  zo::vector<int> index;
  if (!convexHull2d(points, index))
    return false;
  hull.resize(index.size());
  for (std::size_t i = 0; i < index.size(); ++i)
    hull[i] = points[index[i]];
  return true;
}

namespace {

template <class Line>
bool hullOfPolylines(zo::vector<Line const*> const& polylines, zo::vector<zoLinear::Point>& out) {
  std::size_t total = 0;
  for (Line const* l : polylines)
    if (l)
      total += static_cast<std::size_t>(l->getNumVertices());
  zo::vector<Point2> points;
  points.reserve(total);
  for (Line const* l : polylines)
    if (l)
      for (int i = 0; i < l->getNumVertices(); ++i)
        points.emplace_back(l->getVertex(i).pos.x, l->getVertex(i).pos.y);
  zo::vector<Point2> hull;
  if (!convexHull2d(points, hull))
    return false;
  out.resize(hull.size());
  for (std::size_t i = 0; i < hull.size(); ++i)
    out[i] = zoLinear::Point(hull[i].x, hull[i].y, 0.0);
  return true;
}

} // namespace

bool convexHull2d(zo::vector<Polyline const*> const& polylines, zo::vector<zoLinear::Point>& hull) {
  return hullOfPolylines(polylines, hull);
}

bool convexHull2d(zo::vector<Polyline2d const*> const& polylines,
                  zo::vector<zoLinear::Point>& hull) {
  return hullOfPolylines(polylines, hull);
}

} // namespace zoGeom
