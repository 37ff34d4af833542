/*
 * Checks picking a point on a polyline by ray or plane, projecting a point onto a polyline, and
 * moving a polyline by an affine matrix. Fixed cases compare with parameters worked out by hand,
 * random ones with 20,001 evenly spaced samples of the same polyline. Results come back through
 * reference arguments, so several cases preset them to tell a written output from an untouched
 * one. The seam test changes the polyline after binding the projector to it, so it depends on the
 * projector looking at its polyline at each call.
 */
#include "Geometry/alg/planar/zoGeomPolylinePick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::Polyline;
using zoGeom::PolylineIntersectPt;
using zoGeom::PolylineProjectPt;
using zoLinear::ParamLine;
using zoLinear::Point;
using zoLinear::Vector;

// Parameter and x coincide here, so an expected t can be read directly as a position on the x
// axis.
Polyline segment10() { return Polyline(std::vector<Point>{{0, 0, 0}, {10, 0, 0}}, {0, 10}); }

// (0,0,0)-(10,0,0), parameters 0 and 10; a ray down from (5,5,0) meets it at (5,0,0): t = 5,
// s = 5 (the ray's direction has length 1). Pointing up, s = -5, which inFront refuses.
TEST(PolylineIntersectPt, RayFixtures) {
  Polyline const p = segment10();
  PolylineIntersectPt pick(p);
  double s = -1, t = -1;
  ASSERT_TRUE(pick.intersect(ParamLine({5, 5, 0}, Vector(0, -1, 0)), s, t));
  EXPECT_NEAR(t, 5, 1e-12);
  EXPECT_NEAR(s, 5, 1e-12);
  ASSERT_TRUE(pick.intersect(ParamLine({5, 5, 0}, Vector(0, -1, 0)), true, s, t));
  EXPECT_NEAR(t, 5, 1e-12);
  // Presetting both to -1 lets the checks after the refused pick show that it wrote neither.
  s = t = -1;
  EXPECT_FALSE(pick.intersect(ParamLine({5, 5, 0}, Vector(0, 1, 0)), true, s, t));
  EXPECT_EQ(s, -1);
  EXPECT_EQ(t, -1);
  ASSERT_TRUE(pick.intersect(ParamLine({5, 5, 0}, Vector(0, 1, 0)), false, s, t));
  EXPECT_NEAR(s, -5, 1e-12);
  // Passing beyond the end: the end vertex, its parameter exactly.
  ASSERT_TRUE(pick.intersect(ParamLine({13, 4, 1}, Vector(0, -1, 0)), s, t));
  // The line x = 13, z = 1 is nearest to (10, 0, 0). The comparison is exact because a clamped
  // pick has to return the stored end parameter, not an interpolated one.
  EXPECT_EQ(t, 10);
  // In view of the identity projection: only points within [-1, 1]^3 pass.
  ASSERT_TRUE(
      pick.intersect(ParamLine({0.5, 0.5, 0}, Vector(0, 0, 1)), zoLinear::ProjMatrix(), s, t));
  // This ray is nearest to (0.5, 0, 0), inside the cube. The next one is nearest to (5, 0, 0),
  // whose x = 5 lies outside, so that pick fails.
  EXPECT_NEAR(t, 0.5, 1e-12);
  EXPECT_FALSE(
      pick.intersect(ParamLine({5, 0.5, 0}, Vector(0, 0, 1)), zoLinear::ProjMatrix(), s, t));
}

// A random 3D polyline against dense samples: the picked point is as near the ray's line as
// the nearest sample, and its parameter names it.
TEST(PolylineIntersectPt, NearestToRayAgainstDenseSampling) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<Point> pts;
    std::vector<double> params;
    for (int i = 0; i < 8; ++i) {
      pts.emplace_back(u(rng), u(rng), u(rng));
      // Steps lie between 0.1 and 0.9: parameters increase strictly but unevenly, so confusing a
      // parameter with a vertex index would show.
      params.push_back(i == 0 ? 0 : params.back() + 0.5 + u(rng) * 0.4);
    }
    Polyline const p(pts, params);
    ParamLine const ray(Point(u(rng), u(rng), 3), Vector(u(rng) * 0.3, u(rng) * 0.3, -1));
    zoLinear::Line const rl(ray.origin, ray.direction);
    double s = 0, t = 0;
    ASSERT_TRUE(PolylineIntersectPt(p).intersect(ray, s, t));
    double dense = 1e300;
    for (int k = 0; k <= 20000; ++k) {
      Point const q = p.eval(p.getFirstParam() + p.getDomainSize() * k / 20000.0);
      dense = std::min(dense, zoLinear::distance(q, rl));
    }
    double const got = zoLinear::distance(p.eval(t), rl);
    // A sample cannot be nearer than the true minimum, so the pick may exceed the best sample only
    // by rounding. It may undercut it by what falls between two samples, hence the wider 1e-3
    // below.
    EXPECT_LE(got, dense + 1e-9);
    EXPECT_GE(got, dense - 1e-3);
    // Holds only if s names the foot of the perpendicular on the ray's line; a correct t with a
    // wrong s would give a larger distance.
    EXPECT_NEAR(zoLinear::distance(ray.eval(s), p.eval(t)), got, 1e-9);
  }
}

// Two segments cross z = 0; the crossing nearer the given line, or the plane's point, wins.
TEST(PolylineIntersectPt, PlaneCrossing) {
  // The first segment crosses at t = 0.5 and the last at t = 2.5; the middle one stays at z = 1
  // and does not cross.
  Polyline const p(std::vector<Point>{{0, 0, -1}, {0, 0, 1}, {4, 0, 1}, {4, 0, -1}}, {0, 1, 2, 3});
  PolylineIntersectPt pick(p);
  zoLinear::Plane const plane({0, 0, 0}, zoLinear::Normal(0, 0, 1));
  double t = -1;
  Point x;
  ASSERT_TRUE(pick.intersect(plane, t, x, nullptr));
  EXPECT_NEAR(t, 0.5, 1e-12);
  // The line x = 5 is 5 away from the crossing at x = 0 and 1 away from the one at x = 4, so the
  // choice switches to t = 2.5.
  zoLinear::Line const near4({5, 0, 0}, Vector(0, 1, 0));
  ASSERT_TRUE(pick.intersect(plane, t, x, &near4));
  EXPECT_NEAR(t, 2.5, 1e-12);
  EXPECT_NEAR(zoLinear::distance(x, Point(4, 0, 0)), 0, 1e-12);
  zoLinear::Plane const above({0, 0, 5}, zoLinear::Normal(0, 0, 1));
  EXPECT_FALSE(pick.intersect(above, t, x, nullptr));
}

TEST(PolylineProjectPt, ClosestAgainstDenseSampling) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<Point> pts;
  for (int i = 0; i < 12; ++i)
    pts.emplace_back(u(rng), u(rng), u(rng));
  // Without given parameters the vertices are numbered 0 to 11, which is why the sampling below
  // runs up to 11.0.
  Polyline const p(pts, {});
  PolylineProjectPt proj(p);
  for (int trial = 0; trial < 40; ++trial) {
    Point const q(2 * u(rng), 2 * u(rng), 2 * u(rng));
    Point c;
    double d = 0;
    double const t = proj.project(q, c, d);
    double dense = 1e300;
    for (int k = 0; k <= 20000; ++k)
      dense = std::min(dense, zoLinear::distance(q, p.eval(11.0 * k / 20000.0)));
    EXPECT_LE(d, dense + 1e-9);
    EXPECT_GE(d, dense - 1e-3);
    EXPECT_NEAR(zoLinear::distance(c, p.eval(t)), 0, 1e-9);
    EXPECT_NEAR(zoLinear::distance(c, q), d, 1e-12);
    // A tolerance of 0 demands the identical value from the short form and the full one.
    EXPECT_NEAR(proj.project(q), t, 0);
  }
  // Beyond the last vertex: its parameter and distance.
  PolylineProjectPt seg;
  Polyline const s10 = segment10();
  seg.initialize(s10);
  double d = 0;
  Point c;
  // The nearest point is (10, 0, 0), an offset of (3, 4), so the distance is 5.
  EXPECT_EQ(seg.project({13, 4, 0}, c, d), 10);
  EXPECT_NEAR(d, 5, 1e-12);
}

// Fewer than two vertices, or no polyline at all: -1 and 1e150, the point untouched; every
// pick answers false.
TEST(PolylineProjectPt, UnboundAndShortPolylines) {
  Polyline const one(std::vector<Point>{{1, 2, 3}}, {0});
  PolylineProjectPt bound(one), unbound;
  for (PolylineProjectPt const* p : {&bound, &unbound}) {
    Point c(7, 7, 7);
    double d = 0;
    EXPECT_EQ(p->project({0, 0, 0}, c, d), -1);
    EXPECT_EQ(d, 1e150);
    EXPECT_EQ(c, Point(7, 7, 7));
    double t = 0, u = 10;
    EXPECT_FALSE(p->adjust(t, u));
  }
  PolylineIntersectPt pickOne(one), pickNone;
  for (PolylineIntersectPt* p : {&pickOne, &pickNone}) {
    double s = 0, t = 0;
    Point x;
    EXPECT_FALSE(p->intersect(ParamLine({0, 0, 1}, Vector(0, 0, -1)), s, t));
    EXPECT_FALSE(
        p->intersect(zoLinear::Plane({0, 0, 0}, zoLinear::Normal(0, 0, 1)), t, x, nullptr));
  }
}

// On a closed curve parameters 0 and 10 name the same point, and adjust picks the one that suits
// the other parameter: (0, 9) becomes (10, 9), a span of 1 instead of 9. With both on the seam
// nothing moves, and the tie (0, 5) moves to 10.
TEST(PolylineProjectPt, AdjustMovesSeamParameters) {
  Polyline closed(std::vector<Point>{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}}, {0, 4, 7, 10},
                  true);
  PolylineProjectPt p(closed);
  struct Case {
    double t, u;
    bool moved;
    double t2, u2;
  } const cases[] = {{0, 9, true, 10, 9},   {8, 0, true, 8, 10}, {3, 4, false, 3, 4},
                     {0, 10, false, 0, 10}, {10, 2, true, 0, 2}, {0, 5, true, 10, 5}};
  for (Case const& c : cases) {
    double t = c.t, u = c.u;
    EXPECT_EQ(p.adjust(t, u), c.moved) << c.t << " " << c.u;
    EXPECT_EQ(t, c.t2);
    EXPECT_EQ(u, c.u2);
  }
  // Opened after binding, the same curve has no seam any more, so (0, 9) must stay as it is.
  closed.setClosed(false);
  double t = 0, u = 9;
  EXPECT_FALSE(p.adjust(t, u));
}

TEST(PolylineTransform, MovesVerticesKeepsParametersAndNotifies) {
  Polyline p(std::vector<Point>{{1, 0, 0}, {0, 1, 0}}, {3, 8});
  // A scale by 2 followed by the shift: (1, 0, 0) goes to (2, 0, 0) and then to (3, 0, 0).
  zoLinear::AffineMatrix m(2.0);
  m.m[9] = 1; // then x + 1
  unsigned const before = p.getModificationCount();
  zoGeom::polylineTransform(p, m);
  EXPECT_EQ(p.getVertex(0).pos, Point(3, 0, 0));
  EXPECT_EQ(p.getVertex(1).pos, Point(1, 2, 0));
  EXPECT_EQ(p.getVertex(1).param, 8);
  // The whole transform counts as one modification, not one per vertex.
  EXPECT_EQ(p.getModificationCount(), before + 1);
  Polyline empty;
  zoGeom::polylineTransform(empty, m);
  EXPECT_EQ(empty.getModificationCount(), 1u);
}

} // namespace
