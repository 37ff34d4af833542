#include "Geometry/alg/spatial/zoGeomMinAreaBound.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/spatial/zoGeomConvexHull.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::Polyline2d;
using zoGeom::Rect2;
using zoLinear::Point2;

void expectCorners(Rect2 const& r, std::vector<Point2> const& want, double tol) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.corner[k].x, want[k].x, tol) << "corner " << k;
    EXPECT_NEAR(r.corner[k].y, want[k].y, tol) << "corner " << k;
  }
}

void bound(zo::vector<Point2> const& pts, double margin, Rect2& r, float& ratio) {
  Polyline2d const line(pts, {}, false);
  zoGeom::minAreaBound(zo::vector<Polyline2d const*>{&line}, margin, r, ratio);
}

TEST(MinAreaBound, KnownCases) {
  Rect2 r;
  float ratio = -1;
  // 2 x 1 rectangle: every hull edge gives the same box.
  zo::vector<Point2> const box = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}};
  bound(box, 0.0, r, ratio);
  expectCorners(r, {{0, 0}, {0, 1}, {2, 1}, {2, 0}}, 1e-12);
  EXPECT_EQ(ratio, 1.0f);
  bound(box, 0.5, r, ratio);
  expectCorners(r, {{-0.5, -0.5}, {-0.5, 1.5}, {2.5, 1.5}, {2.5, -0.5}}, 1e-12);
  // Triangle (0,0), (4,0), (2,1): the base's box has area 4, the sloped edges' 6.4.
  bound({{0, 0}, {4, 0}, {2, 1}}, 0.0, r, ratio);
  expectCorners(r, {{0, 0}, {0, 1}, {4, 1}, {4, 0}}, 1e-12);
  EXPECT_NEAR(ratio, 1.6f, 1e-6f);
  // A single point with margin 0.5: the unit square about it.
  bound({{3, 4}}, 0.5, r, ratio);
  expectCorners(r, {{2.5, 3.5}, {3.5, 3.5}, {3.5, 4.5}, {2.5, 4.5}}, 1e-12);
  EXPECT_EQ(ratio, 1.0f);
  // Two points: the square on their distance about their midpoint.
  bound({{0, 0}, {2, 0}}, 0.0, r, ratio);
  expectCorners(r, {{0, -1}, {2, -1}, {2, 1}, {0, 1}}, 1e-12);
  EXPECT_EQ(ratio, FLT_MAX);
  // A unit square rotated by 30 degrees about (5, 5) snaps to the axis-aligned unit square about
  // its centre (which no longer encloses it).
  zo::vector<Point2> rot;
  double const a = M_PI / 6;
  for (Point2 const& c :
       {Point2(-0.5, -0.5), Point2(0.5, -0.5), Point2(0.5, 0.5), Point2(-0.5, 0.5)})
    rot.emplace_back(5 + c.x * std::cos(a) - c.y * std::sin(a),
                     5 + c.x * std::sin(a) + c.y * std::cos(a));
  bound(rot, 0.0, r, ratio);
  expectCorners(r, {{4.5, 4.5}, {5.5, 4.5}, {5.5, 5.5}, {4.5, 5.5}}, 1e-9);
  // Nothing: ratio 0, rectangle untouched.
  Rect2 keep;
  keep.corner[2] = Point2(7, 7);
  zoGeom::minAreaBound(zo::vector<Polyline2d const*>{}, 1.0, keep, ratio);
  EXPECT_EQ(ratio, 0.0f);
  EXPECT_EQ(keep.corner[2].x, 7.0);
}

// Against brute force over the hull edges: the area is the smallest box on any hull edge, and
// the rectangle holds every point; at scales 1e-3, 1 and 1e3.
TEST(MinAreaBound, SmallestOverHullEdges) {
  std::mt19937 rng(4);
  std::normal_distribution<double> g;
  for (double scale : {1e-3, 1.0, 1e3})
    for (int trial = 0; trial < 30; ++trial) {
      zo::vector<Point2> pts;
      double const sx = 1 + trial % 5, sy = 0.3 + trial % 3;
      for (int i = 0; i < 60; ++i)
        pts.emplace_back(scale * sx * g(rng), scale * sy * g(rng));
      zo::vector<Point2> hull;
      ASSERT_TRUE(zoGeom::convexHull2d(pts, hull));
      double best = INFINITY, largest = 0;
      for (std::size_t e = 0; e < hull.size(); ++e) {
        Point2 const& p = hull[e];
        Point2 const& q = hull[(e + 1) % hull.size()];
        double ux = q.x - p.x, uy = q.y - p.y;
        double const len = std::hypot(ux, uy);
        ux /= len, uy /= len;
        double lo = INFINITY, hi = -INFINITY, lo2 = INFINITY, hi2 = -INFINITY;
        for (Point2 const& h : hull) {
          double const s = (h.x - p.x) * ux + (h.y - p.y) * uy;
          double const t = -(h.x - p.x) * uy + (h.y - p.y) * ux;
          lo = std::min(lo, s), hi = std::max(hi, s), lo2 = std::min(lo2, t),
          hi2 = std::max(hi2, t);
        }
        best = std::min(best, (hi - lo) * (hi2 - lo2));
        largest = std::max(largest, (hi - lo) * (hi2 - lo2));
      }
      Rect2 r;
      float ratio;
      bound(pts, 0.0, r, ratio);
      double const w = std::hypot(r.corner[1].x - r.corner[0].x, r.corner[1].y - r.corner[0].y);
      double const h = std::hypot(r.corner[2].x - r.corner[1].x, r.corner[2].y - r.corner[1].y);
      EXPECT_NEAR(w * h, best, 1e-9 * best);
      EXPECT_NEAR(ratio, largest / best, 1e-5 * largest / best);
      // Every point inside (or on) the rectangle: left of every edge or right of every edge.
      for (Point2 const& p : pts) {
        int pos = 0, neg = 0;
        for (int k = 0; k < 4; ++k) {
          Point2 const& a = r.corner[k];
          Point2 const& b = r.corner[(k + 1) % 4];
          double const c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
          double const tol = 1e-9 * scale * scale;
          pos += c >= -tol;
          neg += c <= tol;
        }
        EXPECT_TRUE(pos == 4 || neg == 4);
      }
    }
}

} // namespace
