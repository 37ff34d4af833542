#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomPolyline.h"

using zoLinear::Point;
using zoLinear::Point2;
using zoLinear::Point2Flt;

namespace {

double const kNaN = std::numeric_limits<double>::quiet_NaN();

// A closed float polygon: n points plus the closing copy of the first.
std::vector<std::array<float, 2>> closedFloat(std::vector<std::array<float, 2>> pts) {
  pts.push_back(pts.front());
  return pts;
}

bool inFloatPolygon(float x, float y, std::vector<std::array<float, 2>> const& closed) {
  float const p[2] = {x, y};
  auto const* poly = reinterpret_cast<float const(*)[2]>(closed.data());
  return zoGeom::pointPolygonIntersect2D(p, poly, static_cast<int>(closed.size()) - 1);
}

} // namespace

TEST(PointPolygonIntersect2D, EvenOddWithHorizontalEdgesAndVertices) {
  // Square with horizontal top and bottom edges, and a diamond with none:
  //   square (0,0) (4,0) (4,4) (0,4)       diamond (2,0) (4,2) (2,4) (0,2)
  auto const square = closedFloat({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  auto const diamond = closedFloat({{2, 0}, {4, 2}, {2, 4}, {0, 2}});
  struct Case {
    char const* what;
    std::vector<std::array<float, 2>> const* poly;
    float x, y;
    bool in;
  } const cases[] = {
      {"square centre", &square, 2, 2, true},
      {"right of square", &square, 5, 2, false},
      {"left of square", &square, -1, 2, false},
      {"above square", &square, 2, 5, false},
      {"on bottom (horizontal) edge", &square, 2, 0, true},
      {"on top (horizontal) edge", &square, 2, 4, true},
      {"on horizontal edge's line, beyond it", &square, 5, 0, false},
      {"square corner on a horizontal edge", &square, 4, 4, true},
      {"diamond centre", &diamond, 2, 2, true},
      {"diamond just outside an edge", &diamond, 3.1f, 3.0f, false},
      // A vertex counts through the edge that starts there (t = 0) and not the one ending there
      // (t = 1). Right vertex (4,2): only edge (4,2)-(2,4) counts, x 4 >= 4: one crossing.
      {"diamond right vertex", &diamond, 4, 2, true},
      // Left vertex (0,2): edges (4,2)-(2,4) at t = 0 and (0,2)-(2,0) at t = 0 both lie at or
      // right of x = 0: two crossings.
      {"diamond left vertex", &diamond, 0, 2, false},
      // Top (2,4): only (2,4)-(0,2) counts; bottom (2,0): only (2,0)-(4,2) counts.
      {"diamond top vertex", &diamond, 2, 4, true},
      {"diamond bottom vertex", &diamond, 2, 0, true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(inFloatPolygon(c.x, c.y, *c.poly), c.in) << c.what;
}

TEST(PointPolygonIntersect2D, DegenerateInputIsOutside) {
  auto const square = closedFloat({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  float const inside[2] = {2, 2};
  auto const* poly = reinterpret_cast<float const(*)[2]>(square.data());
  EXPECT_FALSE(zoGeom::pointPolygonIntersect2D(inside, poly, 2));
  EXPECT_FALSE(zoGeom::pointPolygonIntersect2D(inside, poly, 0));
  EXPECT_FALSE(zoGeom::pointPolygonIntersect2D(inside, poly, -3));
  EXPECT_FALSE(zoGeom::pointPolygonIntersect2D(nullptr, poly, 4));
  EXPECT_FALSE(zoGeom::pointPolygonIntersect2D(inside, nullptr, 4));
  // A NaN height passes the above/below rejection; the bottom edge is horizontal and x lies on
  // it, so only an explicit NaN check keeps the point out.
  float const f = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(inFloatPolygon(2, f, square));
  EXPECT_FALSE(inFloatPolygon(f, 2, square));
}

TEST(IsPointOnEdge, ToleranceBoundaries) {
  // Values are dyadic, so the distances below are exact: |w.m| >= tol is outside, the ends are
  // widened by tol inclusively.
  double const tol = 0.25;
  Point2 const a(0, 0), b(8, 0);
  struct Case {
    Point2 p;
    bool on;
  } const cases[] = {
      {{4, 0}, true},    {{4, 0.125}, true}, {{4, -0.125}, true}, {{4, 0.25}, false},
      {{8.25, 0}, true}, {{8.5, 0}, false},  {{-0.25, 0}, true},  {{-0.5, 0}, false},
      {{0, 0}, true},    {{8, 0.2}, true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(zoGeom::isPointOnEdge(a, b, c.p, tol), c.on) << c.p.x << ", " << c.p.y;

  // A slanted edge (3,4)/5 at two scales: half a tolerance off it is on, two tolerances off not.
  for (double scale : {1e-8, 1.0, 1e8}) {
    Point2 const s0(0, 0), s1(3 * scale, 4 * scale);
    double const t = 1e-3 * scale;
    Point2 const mid(1.5 * scale, 2 * scale);
    zoLinear::Vector2 const normal(0.8, -0.6);
    EXPECT_TRUE(zoGeom::isPointOnEdge(s0, s1, mid + 0.5 * t * normal, t)) << scale;
    EXPECT_FALSE(zoGeom::isPointOnEdge(s0, s1, mid + 2.0 * t * normal, t)) << scale;
    EXPECT_FALSE(zoGeom::isPointOnEdge(s0, s1, Point2(6 * scale, 8 * scale), t)) << scale;
  }

  // a == b: within tol of a.
  Point2 const d(1, 1);
  EXPECT_TRUE(zoGeom::isPointOnEdge(d, d, Point2(1, 1.5), 0.5));
  EXPECT_TRUE(zoGeom::isPointOnEdge(d, d, Point2(1.25, 1), 0.5));
  EXPECT_FALSE(zoGeom::isPointOnEdge(d, d, Point2(1, 1.75), 0.5));
}

TEST(IsPointInPolygon, RelationsAtToleranceBoundaries) {
  using R = zoGeom::pointPolygonRelation;
  for (double scale : {1e-8, 1.0, 1e8}) {
    double const tol = 1e-3 * scale;
    auto P = [scale](double x, double y) { return Point2(x * scale, y * scale); };
    // L shape: the square [0,4]^2 without its upper right quarter [2,4]^2.
    std::vector<Point2> const ell = {P(0, 0), P(4, 0), P(4, 2), P(2, 2), P(2, 4), P(0, 4), P(0, 0)};
    struct Case {
      char const* what;
      Point2 p;
      R rel;
    } const cases[] = {
        {"inside", P(1, 1), zoGeom::pointInside},
        {"inside the upper arm", P(1, 3), zoGeom::pointInside},
        {"in the notch", P(3, 3), zoGeom::pointOutside},
        {"right of it", P(5, 1), zoGeom::pointOutside},
        {"vertex", P(4, 2), zoGeom::pointOnBoundary},
        {"reflex vertex", P(2, 2), zoGeom::pointOnBoundary},
        {"first vertex", P(0, 0), zoGeom::pointOnBoundary},
        {"on the right edge", P(4, 1), zoGeom::pointOnBoundary},
        {"half a tol right of the right edge", Point2(4 * scale + 0.5 * tol, 1 * scale),
         zoGeom::pointOnBoundary},
        {"two tol right of the right edge", Point2(4 * scale + 2 * tol, 1 * scale),
         zoGeom::pointOutside},
        {"half a tol below the bottom edge", Point2(1 * scale, -0.5 * tol),
         zoGeom::pointOnBoundary},
        {"two tol below the bottom edge", Point2(1 * scale, -2 * tol), zoGeom::pointOutside},
        {"half a tol inside the notch edge", Point2(3 * scale, 2 * scale + 0.5 * tol),
         zoGeom::pointOnBoundary},
        {"two tol inside the notch", Point2(3 * scale, 2 * scale + 2 * tol), zoGeom::pointOutside},
        {"two tol inside the bottom edge", Point2(1 * scale, 2 * tol), zoGeom::pointInside},
    };
    for (Case const& c : cases) {
      R rel = R(-1);
      zoGeom::isPointInPolygon(c.p, ell, rel, tol);
      EXPECT_EQ(rel, c.rel) << c.what << " at scale " << scale;
    }
  }
}

TEST(IsPointInPolygon, DegeneratePolygons) {
  using R = zoGeom::pointPolygonRelation;
  struct Case {
    char const* what;
    std::vector<Point2> poly;
    Point2 p;
    R rel;
  } const cases[] = {
      {"empty list", {}, {0, 0}, zoGeom::pointOutside},
      {"one point, on it", {{1, 1}}, {1, 1}, zoGeom::pointOutside},
      {"all points equal, on them", {{1, 1}, {1, 1}, {1, 1}}, {1, 1}, zoGeom::pointOnBoundary},
      {"all points equal, away", {{1, 1}, {1, 1}, {1, 1}}, {3, 3}, zoGeom::pointOutside},
      {"segment there and back, on it", {{0, 0}, {4, 0}, {0, 0}}, {2, 0}, zoGeom::pointOnBoundary},
      {"segment there and back, off it", {{0, 0}, {4, 0}, {0, 0}}, {2, 1}, zoGeom::pointOutside},
      {"collinear triangle, on it",
       {{0, 0}, {2, 2}, {4, 4}, {0, 0}},
       {3, 3},
       zoGeom::pointOnBoundary},
  };
  for (Case const& c : cases) {
    R rel = R(-1);
    zoGeom::isPointInPolygon(c.p, c.poly, rel, 1e-6);
    EXPECT_EQ(rel, c.rel) << c.what;
  }
}

TEST(IntersectPointWithPolygon, BoxRejectionAndClosingOfOpenPolylines) {
  using R = zoGeom::pointPolygonRelation;
  double const tol = 1e-3;
  std::vector<Point2> const open = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  std::vector<Point2> closedPts = open;
  closedPts.push_back(open.front());
  zoGeom::Polyline2d const openLine(open, {});
  zoGeom::Polyline2d const closedLine(closedPts, {}, true);
  ASSERT_FALSE(openLine.getClosed());
  ASSERT_TRUE(closedLine.getClosed());
  struct Case {
    char const* what;
    Point2 p;
    R rel;
  } const cases[] = {
      {"inside", {2, 2}, zoGeom::pointInside},
      // Only the closing edge (0,4)-(0,0) passes here: an unclosed walk would say inside.
      {"on the closing edge", {0, 2}, zoGeom::pointOnBoundary},
      {"near the closing edge", {0.5, 2}, zoGeom::pointInside},
      {"far outside the box", {100, 100}, zoGeom::pointOutside},
      {"half a tol beyond the box", {4 + 0.5 * tol, 2}, zoGeom::pointOnBoundary},
      {"two tol beyond the box", {4 + 2 * tol, 2}, zoGeom::pointOutside},
  };
  for (Case const& c : cases) {
    for (zoGeom::Polyline2d const* line : {&openLine, &closedLine}) {
      R rel = R(-1);
      zoGeom::intersectPointWithPolygon(c.p, *line, rel, tol);
      EXPECT_EQ(rel, c.rel) << c.what << (line == &openLine ? " (open)" : " (closed)");
    }
  }
  R rel = R(-1);
  zoGeom::intersectPointWithPolygon(Point2(0, 0), zoGeom::Polyline2d(), rel, tol);
  EXPECT_EQ(rel, zoGeom::pointOutside);
}

TEST(IsPointInTriangleInclusive3D, BarycentricSlackAtEveryScale) {
  for (double scale : {1e-8, 1.0, 1e8}) {
    Point const a(0, 0, 0), b(scale, 0, 0), c(0, scale, 0);
    auto P = [scale](double x, double y, double z) {
      return Point(x * scale, y * scale, z * scale);
    };
    struct Case {
      char const* what;
      Point p;
      bool in;
    } const cases[] = {
        {"inside", P(0.25, 0.25, 0), true},
        {"inside, off the plane", P(0.25, 0.25, 5), true},
        {"corner", P(0, 0, 0), true},
        {"on the hypotenuse", P(0.5, 0.5, 0), true},
        // Below edge a-b by d: the weight of c is -d (sub-area d/2 over area 1/2).
        {"1e-6 outside an edge", P(0.5, -1e-6, 0), true},
        {"1e-4 outside an edge", P(0.5, -1e-4, 0), false},
        {"1e-6 beyond the hypotenuse", P(0.5 + 5e-7, 0.5 + 5e-7, 0), true},
        {"1e-4 beyond the hypotenuse", P(0.5 + 5e-5, 0.5 + 5e-5, 0), false},
        {"far outside", P(2, 2, 0), false},
    };
    for (Case const& cs : cases) {
      EXPECT_EQ(zoGeom::isPointInTriangleInclusive(cs.p, a, b, c), cs.in)
          << cs.what << " at scale " << scale;
      // The area vector given explicitly gives the same answers.
      zoLinear::Vector const n(0, 0, 0.5 * scale * scale);
      EXPECT_EQ(zoGeom::isPointInTriangleInclusive(cs.p, a, b, c, n), cs.in)
          << cs.what << " at scale " << scale;
    }
  }
}

TEST(IsPointInTriangleInclusive3D, DegenerateAndReversedInputIsRejected) {
  Point const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  // Against the reversed normal every sub-triangle counts as negative.
  EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point(0.25, 0.25, 0), a, b, c,
                                                  zoLinear::Vector(0, 0, -0.5)));
  // A collinear triangle has no area: points on its line, far or near, are not inside.
  Point const l0(0, 0, 0), l1(1, 0, 0), l2(2, 0, 0);
  for (double x : {-3.0, 0.5, 5.0})
    EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point(x, 0, 0), l0, l1, l2)) << x;
  EXPECT_FALSE(
      zoGeom::isPointInTriangleInclusive(Point(0.25, 0.25, 0), a, b, c, zoLinear::Vector::zero));
  EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point(kNaN, 0.25, 0), a, b, c));
  EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point(0.25, 0.25, 0), a, b, c,
                                                  zoLinear::Vector(kNaN, 0, 0.5)));
}

TEST(IsPointInTriangle2D, InclusiveAndDefinitiveSolve) {
  // a (0,0), b (4,0), c (0,4): p = a + t (b - a) + s (c - a), so s = p.y / 4 and t = p.x / 4;
  // all values are dyadic and exact in float.
  Point2Flt const a(0, 0), b(4, 0), c(0, 4);
  // The same triangle listed so that b - a is vertical, which takes the other branch:
  // a (0,0), b (0,4), c (4,0): s = p.x / 4, t = p.y / 4.
  Point2Flt const vb(0, 4), vc(4, 0);
  struct Case {
    Point2Flt p;
    float s, t;
    bool in;
  } const cases[] = {
      {{1, 1}, 0.25f, 0.25f, true}, {{1, 2}, 0.5f, 0.25f, true}, {{2, 2}, 0.5f, 0.5f, true},
      {{0, 0}, 0.0f, 0.0f, true},   {{4, 0}, 0.0f, 1.0f, true},  {{3, 2}, 0.5f, 0.75f, false},
      {{2, 0}, 0.0f, 0.5f, true},
  };
  for (Case const& cs : cases) {
    float s = -9, t = -9;
    EXPECT_EQ(zoGeom::isPointInTriangleInclusive(cs.p, a, b, c, s, t), cs.in);
    EXPECT_EQ(s, cs.s);
    EXPECT_EQ(t, cs.t);
    s = t = -9;
    EXPECT_EQ(zoGeom::isPointInTriangleDefinitive(cs.p, a, b, c, s, t), cs.in);
    EXPECT_EQ(s, cs.s);
    EXPECT_EQ(t, cs.t);
    Point2Flt const swapped(cs.p.y, cs.p.x);
    s = t = -9;
    EXPECT_EQ(zoGeom::isPointInTriangleInclusive(swapped, a, vb, vc, s, t), cs.in);
    EXPECT_EQ(s, cs.s);
    EXPECT_EQ(t, cs.t);
    s = t = -9;
    EXPECT_EQ(zoGeom::isPointInTriangleDefinitive(swapped, a, vb, vc, s, t), cs.in);
    EXPECT_EQ(s, cs.s);
    EXPECT_EQ(t, cs.t);
  }

  // Early false of the inclusive test: s below 0 is stored, t is not reached.
  float s = -9, t = -9;
  EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point2Flt(1, -1), a, b, c, s, t));
  EXPECT_EQ(s, -0.25f);
  EXPECT_EQ(t, -9.0f);
  // The definitive test stores both.
  s = t = -9;
  EXPECT_FALSE(zoGeom::isPointInTriangleDefinitive(Point2Flt(1, -1), a, b, c, s, t));
  EXPECT_EQ(s, -0.25f);
  EXPECT_EQ(t, 0.25f);
}

TEST(IsPointInTriangle2D, DegenerateTriangles) {
  float const third = 1.0f / 3.0f;
  struct Case {
    char const* what;
    Point2Flt a, b, c;
  } const cases[] = {
      {"collinear", {0, 0}, {1, 1}, {2, 2}},
      {"collinear, vertical first edge", {0, 0}, {0, 1}, {0, 2}},
      {"all corners equal", {1, 1}, {1, 1}, {1, 1}},
      // Area 5e-9: above zero, below the definitive test's guard.
      {"tiny", {0, 0}, {1e-4f, 0}, {0, 1e-4f}},
  };
  for (Case const& cs : cases) {
    float s = -9, t = -9;
    EXPECT_FALSE(zoGeom::isPointInTriangleDefinitive(cs.a, cs.a, cs.b, cs.c, s, t)) << cs.what;
    EXPECT_EQ(s, third) << cs.what;
    EXPECT_EQ(t, third) << cs.what;
  }
  // The exact test rejects the zero-area ones without writing, and still solves the tiny one.
  for (int i = 0; i < 3; ++i) {
    float s = -9, t = -9;
    EXPECT_FALSE(
        zoGeom::isPointInTriangleInclusive(cases[i].a, cases[i].a, cases[i].b, cases[i].c, s, t))
        << cases[i].what;
    EXPECT_EQ(t, -9.0f) << cases[i].what;
  }
  float s = -9, t = -9;
  EXPECT_TRUE(zoGeom::isPointInTriangleInclusive(Point2Flt(2.5e-5f, 2.5e-5f), cases[3].a,
                                                 cases[3].b, cases[3].c, s, t));
  EXPECT_NEAR(s, 0.25f, 1e-6f);
  EXPECT_NEAR(t, 0.25f, 1e-6f);
  // NaN never counts as inside.
  float const f = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(zoGeom::isPointInTriangleDefinitive(Point2Flt(f, 1), Point2Flt(0, 0),
                                                   Point2Flt(4, 0), Point2Flt(0, 4), s, t));
  EXPECT_FALSE(zoGeom::isPointInTriangleInclusive(Point2Flt(f, 1), Point2Flt(0, 0), Point2Flt(4, 0),
                                                  Point2Flt(0, 4), s, t));
}
