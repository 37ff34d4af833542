#include "Geometry/alg/spatial/zoGeomConvexHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoLinear::Point;
using zoLinear::Point2;

double cross(Point2 const& a, Point2 const& b, Point2 const& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The hull's invariants: indices of input points, no repeats, starting at the pivot (lowest y,
// then larger x), counter-clockwise about it, and every finite input point left of or on every
// edge (within a tolerance relative to the set's extent).
void checkHull(zo::vector<Point2> const& pts, zo::vector<int> const& hull, char const* name) {
  ASSERT_GE(hull.size(), 2u) << name;
  double extent = 0.0;
  for (Point2 const& p : pts)
    if (std::isfinite(p.x) && std::isfinite(p.y))
      extent = std::max(extent, std::max(std::fabs(p.x), std::fabs(p.y)));
  double const tol = 1e-12 * extent * extent;
  std::vector<char> seen(pts.size(), 0);
  for (int i : hull) {
    ASSERT_TRUE(i >= 0 && i < static_cast<int>(pts.size())) << name;
    EXPECT_FALSE(seen[i]) << name;
    seen[i] = 1;
  }
  Point2 const& pivot = pts[hull[0]];
  for (Point2 const& p : pts) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
      EXPECT_TRUE(p.y > pivot.y || (p.y == pivot.y && p.x <= pivot.x)) << name;
    }
  }
  for (std::size_t k = 1; k + 1 < hull.size(); ++k)
    EXPECT_GT(cross(pivot, pts[hull[k]], pts[hull[k + 1]]), -tol) << name << " at " << k;
  for (std::size_t k = 0; k < hull.size(); ++k) {
    Point2 const& a = pts[hull[k]];
    Point2 const& b = pts[hull[(k + 1) % hull.size()]];
    for (Point2 const& p : pts) {
      if (std::isfinite(p.x) && std::isfinite(p.y)) {
        EXPECT_GE(cross(a, b, p), -tol) << name << " edge " << k;
      }
    }
  }
}

TEST(ConvexHull, SquareInAnyOrderStartsAtLowerRight) {
  // Corners and the centre, rotated through every order: the hull is (1,0), (1,1), (0,1), (0,0).
  zo::vector<Point2> base = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
  for (int shift = 0; shift < 5; ++shift) {
    zo::vector<Point2> pts;
    for (int i = 0; i < 5; ++i)
      pts.push_back(base[(i + shift) % 5]);
    zo::vector<Point2> hull;
    ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
    ASSERT_EQ(hull.size(), 4u);
    Point2 const want[] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(hull[k].x, want[k].x);
      EXPECT_EQ(hull[k].y, want[k].y);
    }
  }
}

TEST(ConvexHull, DegenerateSets) {
  zo::vector<int> hull = {7, 7};
  // Empty, one and two points: their indices, true.
  EXPECT_TRUE(zoGeom::convexHull2d(zo::vector<Point2>{}, hull));
  EXPECT_TRUE(hull.empty());
  EXPECT_TRUE(zoGeom::convexHull2d(zo::vector<Point2>{{3, 4}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{0}));
  EXPECT_TRUE(zoGeom::convexHull2d(zo::vector<Point2>{{3, 4}, {1, 1}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{0, 1}));
  // Collinear: the two ends (pivot (0,0) is the lowest).
  EXPECT_TRUE(zoGeom::convexHull2d(zo::vector<Point2>{{1, 1}, {0, 0}, {2, 2}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{1, 2}));
  // A mid-edge point is left out; a point given twice comes once (the later copy).
  EXPECT_TRUE(zoGeom::convexHull2d(
      zo::vector<Point2>{{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {2, 2}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{1, 5, 4, 0}));
  // All identical: the pivot (first) and the last duplicate.
  EXPECT_TRUE(zoGeom::convexHull2d(zo::vector<Point2>{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{0, 3}));
  // NaN and infinite points are left out of a larger set; none finite: false.
  double const nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(zoGeom::convexHull2d(
      zo::vector<Point2>{{nan, 0}, {0, 0}, {1, 0}, {inf, 5}, {0, 1}, {0.2, nan}}, hull));
  EXPECT_EQ(hull, (zo::vector<int>{2, 4, 1}));
  EXPECT_FALSE(zoGeom::convexHull2d(zo::vector<Point2>{{nan, 0}, {0, nan}, {nan, nan}}, hull));
  zo::vector<Point2> untouched = {{5, 5}};
  EXPECT_FALSE(zoGeom::convexHull2d(zo::vector<Point2>{{nan, 0}, {0, nan}, {nan, nan}}, untouched));
  EXPECT_EQ(untouched.size(), 1u);
}

TEST(ConvexHull, RandomAndAdversarialSets) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double scale : {1e-8, 1.0, 1e8}) {
    // Uniform in a square.
    zo::vector<Point2> pts;
    for (int i = 0; i < 2000; ++i)
      pts.emplace_back(scale * u(rng), scale * u(rng));
    zo::vector<int> hull;
    ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
    checkHull(pts, hull, "uniform");
    // On a circle, many nearly collinear triples.
    pts.clear();
    for (int i = 0; i < 3000; ++i) {
      double const a = 2.0 * M_PI * i / 3000.0;
      pts.emplace_back(scale * std::cos(a), scale * std::sin(a));
    }
    ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
    checkHull(pts, hull, "circle");
    // Near-collinear clouds along a line, with duplicates and points on rays from the pivot.
    pts.clear();
    for (int i = 0; i < 2000; ++i) {
      double const t = u(rng);
      pts.emplace_back(scale * t, scale * (0.3 * t + 1e-15 * u(rng)));
      if (i % 7 == 0)
        pts.push_back(pts.back());
      if (i % 11 == 0)
        pts.emplace_back(scale * 0.5 * t, scale * 0.15 * t);
    }
    ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
    checkHull(pts, hull, "line");
    // A grid: many exact collinear runs and rays.
    pts.clear();
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j)
        pts.emplace_back(scale * i, scale * j);
    ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
    checkHull(pts, hull, "grid");
    EXPECT_EQ(hull.size(), 4u);
  }
}

TEST(ConvexHull, PolylinesHulledTogether) {
  // Two closed unit squares at x = 0 and x = 3: the hull is the 4 x 1 box, z = 0.
  zo::vector<Point2> a = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  zo::vector<Point2> b = {{3, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 0}};
  zoGeom::Polyline2d pa(a, {}, true), pb(b, {}, true);
  zo::vector<Point> hull;
  ASSERT_TRUE(zoGeom::convexHull2d(zo::vector<zoGeom::Polyline2d const*>{&pa, &pb}, hull));
  ASSERT_EQ(hull.size(), 4u);
  Point const want[] = {{4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(hull[k].x, want[k].x);
    EXPECT_EQ(hull[k].y, want[k].y);
    EXPECT_EQ(hull[k].z, 0.0);
  }
  Point const p3[] = {{0, 0, 5}, {4, 0, 5}, {4, 1, -2}, {0, 1, 1}};
  zoGeom::Polyline l(4, p3, nullptr, false);
  ASSERT_TRUE(zoGeom::convexHull2d(zo::vector<zoGeom::Polyline const*>{&l}, hull));
  ASSERT_EQ(hull.size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(hull[k].z, 0.0);
}

} // namespace
