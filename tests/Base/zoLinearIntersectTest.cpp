/*
 * Checks the geometric queries of zoLinear: plane evaluation, intersections of planes, lines and a
 * cylinder, projections, and 2D segment and ray tests. Most tests walk a table of cases with
 * answers worked out by hand, and a label names the row that fails. Flags and parameters returned
 * by reference are often preset to a wrong value, so that a function which forgets to write them
 * is caught. Degenerate input such as parallel planes, zero directions and zero-length segments is
 * tested beside the regular cases, because callers depend on the flag or fallback value it gives.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Base/zoLinear/zoLinear.h"

using namespace zoLinear;

namespace {

// The tolerance applies to each coordinate on its own, not to the distance between the two. A
// tolerance of 0.0 demands equal coordinates.
void expectNear(Vector const& got, Vector const& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
void expectNear(Point const& got, Point const& want, double tol) {
  expectNear(got.asVector(), want.asVector(), tol);
}

} // namespace

TEST(LinearPlane, SignedEvalAndEquationCoefficients) {
  Plane const p(Point(0, 0, 2), Normal(0, 0, 5));
  // The normal was given with length 5, yet the result is the true distance 5 - 2 = 3 and not 15:
  // eval works in length units whatever the length of the normal passed in.
  EXPECT_EQ(p.eval(Point(7, 8, 5)), 3.0);
  EXPECT_EQ(p.eval(Point(7, 8, -1)), -3.0); // behind
  EXPECT_EQ(distance(Point(7, 8, -1), p), 3.0);
  EXPECT_EQ(p.calculateD(), -2.0); // z - 2 = 0
  EXPECT_TRUE(isAbove(Point(0, 0, 2 + 2 * epsilonTol), p, epsilonTol));
  EXPECT_FALSE(isAbove(Point(0, 0, 2 + 0.5 * epsilonTol), p, epsilonTol)); // strictly above tol
  EXPECT_FALSE(Plane(origin, Normal()).isValid());
  // An invalid plane evaluates to 0 everywhere, just like a point lying on a valid plane, so only
  // isValid tells the two apart.
  EXPECT_EQ(Plane(origin, Normal()).eval(Point(1, 2, 3)), 0.0);
}

TEST(LinearIntersect, PlanesMeetInAUnitLineNearestTheFirstPlanesPoint) {
  struct Case {
    char const* what;
    Plane a, b;
  };
  Case const cases[] = {
      {"z = 0 and x = 0.5", Plane(origin, Normal::unitZ), Plane(Point(0.5, 0, 0), Normal::unitX)},
      {"oblique", Plane(Point(1, 2, 3), Normal(1, 1, 0)), Plane(Point(-2, 0, 1), Normal(0, 1, 2))},
      {"far from the origin", Plane(Point(1e6, 1e6, 0), Normal(0, 0, 1)),
       Plane(Point(1e6 + 3, 0, 0), Normal(1, 0, 1))},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Rounding error grows with the coordinates, so the bound grows with the distance of the first
    // plane's point from the origin: about 1.4e6 in the far case, which allows 1.4e-9.
    double const scale = std::fmax(1.0, c.a.point.asVector().length());
    bool ok = false;
    Line const l = intersect(c.a, c.b, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(l.direction.length(), 1.0, 1e-15);
    EXPECT_NEAR(dot(l.direction, c.a.normal), 0.0, 1e-15);
    EXPECT_NEAR(dot(l.direction, c.b.normal), 0.0, 1e-15);
    // Parameters on both sides of the line's origin show that the whole line lies in both planes,
    // not just one point of it.
    for (double t : {0.0, 2.5, -7.0}) {
      EXPECT_NEAR(c.a.eval(l.eval(t)), 0.0, 1e-15 * scale);
      EXPECT_NEAR(c.b.eval(l.eval(t)), 0.0, 1e-15 * scale);
    }
    // The line's origin is the foot of the perpendicular from the first plane's point, so the
    // vector between them has no part along the direction.
    EXPECT_NEAR(dot(c.a.point - l.origin, l.direction), 0.0, 1e-15 * scale);
  }

  // A unit circle in z = 0 cut by x = 0.5: project the centre on the line, step sqrt(1 - f^2).
  bool ok = false;
  Line const l =
      intersect(Plane(origin, Normal::unitZ), Plane(Point(0.5, 0, 0), Normal::unitX), ok);
  Point const f = project(origin, l);
  expectNear(f, Point(0.5, 0, 0), 1e-16);
  // Here f is (0.5, 0, 0) and its squared distance from the centre is 0.25, so h = sqrt(0.75),
  // about 0.866.
  double const h = std::sqrt(1.0 - distance2(origin, f));
  // The line may run towards +y or -y. Taking the sign from the direction itself accepts either
  // one.
  expectNear(f + h * l.direction, Point(0.5, std::copysign(std::sqrt(0.75), l.direction.y), 0),
             1e-15);
  expectNear(f - h * l.direction, Point(0.5, -std::copysign(std::sqrt(0.75), l.direction.y), 0),
             1e-15);
}

TEST(LinearIntersect, ParallelOrInvalidPlanesDoNotMeet) {
  struct Case {
    char const* what;
    Plane a, b;
  };
  Case const cases[] = {
      {"parallel, same facing", Plane(origin, Normal::unitZ), Plane(Point(0, 0, 1), Normal::unitZ)},
      {"parallel, opposite facing", Plane(origin, Normal::unitZ),
       Plane(Point(0, 0, 1), -Normal::unitZ)},
      {"coplanar", Plane(origin, Normal::unitZ), Plane(Point(5, 5, 0), Normal::unitZ)},
      {"within 1e-7 rad", Plane(origin, Normal::unitZ), Plane(origin, Normal(1e-7, 0, 1))},
      {"invalid normal", Plane(origin, Normal()), Plane(origin, Normal::unitX)},
  };
  for (Case const& c : cases) {
    // Starts as true so that the call has to clear it. The returned line is ignored, as it carries
    // no meaning when the planes do not meet.
    bool ok = true;
    intersect(c.a, c.b, ok);
    EXPECT_FALSE(ok) << c.what;
  }
}

TEST(LinearIntersect, LinesGiveThePointOfTheFirstNearestTheSecond) {
  struct Case {
    char const* what;
    Line a, b;
    bool ok;
    Point want;
  };
  // The result lies on the first line, not midway between the two. The skew pair is 1 apart in z,
  // so one order gives (2, 0, 0) and the other (2, 0, 1). Without a unique nearest point the first
  // line's origin comes back and ok is false.
  Case const cases[] = {
      {"crossing",
       Line(Point(0, 0, 0), Point(4, 4, 0)),
       Line(Point(0, 2, 0), Vector(1, 0, 0)),
       true,
       {2, 2, 0}},
      {"skew",
       Line(origin, Vector(1, 0, 0)),
       Line(Point(2, 5, 1), Vector(0, 1, 0)),
       true,
       {2, 0, 0}},
      {"skew, other order",
       Line(Point(2, 5, 1), Vector(0, 3, 0)),
       Line(origin, Vector(1, 0, 0)),
       true,
       {2, 0, 1}},
      {"parallel: first origin",
       Line(Point(1, 2, 3), Vector(1, 1, 0)),
       Line(origin, Vector(-2, -2, 0)),
       false,
       {1, 2, 3}},
      {"zero direction",
       Line(Point(1, 2, 3), Point(1, 2, 3)),
       Line(origin, Vector(1, 0, 0)),
       false,
       {1, 2, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = !c.ok;
    Point const p = intersect(c.a, c.b, ok, perpendicular2Tol);
    EXPECT_EQ(ok, c.ok);
    expectNear(p, c.want, 1e-15);
  }
}

TEST(LinearIntersect, LineCrossesPlaneUnlessItRunsAlongIt) {
  Plane const z1(Point(0, 0, 1), Normal::unitZ);
  bool ok = false;
  // The line starts 2 below the plane and rises 1 for each step in x, so it crosses at x = 1 + 2 =
  // 3.
  expectNear(intersect(Line(Point(1, 1, -1), Vector(1, 0, 1)), z1, ok, perpendicular2Tol),
             Point(3, 1, 1), 1e-15);
  EXPECT_TRUE(ok);
  // From behind or in front, either direction.
  expectNear(intersect(Line(Point(0, 0, 5), Vector(0, 0, 2)), z1, ok, perpendicular2Tol),
             Point(0, 0, 1), 0.0);
  EXPECT_TRUE(ok);
  Point const o(4, 5, 6);
  EXPECT_EQ(intersect(Line(o, Vector(1, 1, 0)), z1, ok, perpendicular2Tol), o);
  EXPECT_FALSE(ok);
  // Strictly this line would reach the plane 5 / 1e-7 = 5e7 units away. The tolerance treats it as
  // parallel, and the line's origin is returned unchanged.
  EXPECT_EQ(intersect(Line(o, Vector(1, 0, 1e-7)), z1, ok, perpendicular2Tol), o);
  EXPECT_FALSE(ok);
}

TEST(LinearIntersect, CylinderHitsInLengthUnitsAlongTheLine) {
  Line const axis(origin, Vector(0, 0, 1));
  struct Case {
    char const* what;
    Line line;
    int result;
    double t0, t1;
  };
  double const s2 = std::sqrt(2.0);
  // Result 2 means t0 and t1 are set, -1 a miss, and 0 a line parallel to the axis. Off centre,
  // the half chord is sqrt(1 - 0.36) = 0.8, giving 5 - 0.8 and 5 + 0.8 although the direction has
  // length 2. The oblique line covers 4 and 6 in x, each unit costing sqrt(2) of length. A tangent
  // still counts as 2, with equal parameters.
  Case const cases[] = {
      {"through the axis", Line(Point(-5, 0, 0), Vector(1, 0, 0)), 2, 4, 6},
      {"off centre", Line(Point(-5, 0.6, 0), Vector(2, 0, 0)), 2, 4.2, 5.8},
      {"oblique, length units", Line(Point(-5, 0, 0), Vector(1, 0, 1)), 2, 4 * s2, 6 * s2},
      {"tangent", Line(Point(-5, 1, 3), Vector(1, 0, 0)), 2, 5, 5},
      {"passes outside", Line(Point(-5, 2, 0), Vector(1, 0, 0)), -1, 0, 0},
      {"parallel to the axis", Line(Point(0.5, 0, 0), Vector(0, 0, 1)), 0, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double t0 = -99, t1 = -99;
    ASSERT_EQ(intersectCylinder(c.line, axis, 1.0, t0, t1), c.result);
    if (c.result != 2)
      continue;
    EXPECT_NEAR(t0, c.t0, 1e-14);
    EXPECT_NEAR(t1, c.t1, 1e-14);
    EXPECT_LE(t0, t1);
  }
  // The axis need not pass through the origin.
  double t0 = 0, t1 = 0;
  // The axis stands at x = 3, y = 2, so a line down x = 0 just touches radius 3 at y = 2, which is
  // 8 below its start.
  ASSERT_EQ(intersectCylinder(Line(Point(0, 10, 0), Vector(0, -1, 0)),
                              Line(Point(3, 2, 7), Vector(0, 0, -1)), 3.0, t0, t1),
            2);
  EXPECT_NEAR(t0, 8.0, 1e-14);
  EXPECT_NEAR(t1, 8.0, 1e-14);
}

TEST(LinearProject, LineFootParamsAndBoundedProjection) {
  ParamLine const seg(Point(0, 0, 0), Point(10, 0, 0));
  // A ParamLine parameter is a fraction of the way between its two points: 2.5 of 10 gives 0.25.
  EXPECT_EQ(projectParam(Point(2.5, 3, 0), seg), 0.25);
  EXPECT_EQ(projectParam(Point(-5, 1, 1), seg), -0.5); // unclamped
  double s = 0;
  EXPECT_EQ(project(Point(12, 4, 0), seg, s), Point(12, 0, 0));
  EXPECT_EQ(s, 1.2);
  // The parameter is clamped before the point is evaluated: 1.2 becomes 1 and lands on the far
  // end, and -0.3 below becomes 0.
  EXPECT_EQ(seg.projectBounded(Point(12, 4, 0), 0.0, 1.0), Point(10, 0, 0));
  EXPECT_EQ(seg.projectBounded(Point(-3, 4, 0), 0.0, 1.0), Point(0, 0, 0));
  EXPECT_EQ(seg.projectBounded(Point(3, 4, 0), 0.0, 1.0), Point(3, 0, 0));
  // A zero-length line: NaN parameter (failing every comparison), bounded projection at the origin.
  ParamLine const dot0(Point(1, 1, 1), Point(1, 1, 1));
  double const t = projectParam(Point(5, 5, 5), dot0);
  // Only NaN fails both comparisons, so this holds for NaN and for no number.
  EXPECT_FALSE(t < 0.0 || t >= 0.0);
  EXPECT_EQ(dot0.projectBounded(Point(5, 5, 5), 0.0, 1.0), Point(1, 1, 1));
  EXPECT_EQ(project(Point(5, 5, 5), dot0, s), Point(1, 1, 1));

  Line const l(Point(1, 1, 0), Vector(0, 3, 0));
  EXPECT_EQ(project(Point(4, 7, 0), l), Point(1, 7, 0));
  EXPECT_NEAR(distance(Point(4, 7, 4), l), 5.0, 1e-15);
  // With no direction to project on, the distance is the one to the point itself: offsets 3 and 4
  // give 5.
  EXPECT_EQ(distance(Point(4, 5, 1), Line(Point(1, 1, 1), Point(1, 1, 1))), 5.0); // a point line
  expectNear(project(Vector(3, 4, 5), Vector(0, 2, 0)), Vector(0, 4, 0), 0.0);
  // Projecting on the zero vector gives zero, not the NaN that dividing by its squared length
  // would give.
  EXPECT_EQ(project(Vector(3, 4, 5), Vector::zero), Vector::zero);
}

TEST(LinearProject, ParamPlaneCoordinatesInAnObliqueBasis) {
  Point const o(1, 2, 3);
  Vector const a1(2, 0, 0), a2(1, 1, 0); // 45 degrees apart, not unit
  ParamPlane const plane(o, a1, a2, false);
  expectNear(plane.normal, Vector(0, 0, 1), 0.0);
  expectNear(plane.eval(2, -1), o + 2.0 * a1 - a2, 0.0);
  struct Case {
    Point p;
    double s, t;
  };
  // The axes are not perpendicular, so separate dot products would be wrong: for o + a2, dot(a2,
  // a1) / |a1|^2 is 2 / 4 = 0.5, while the right s is 0. Both coordinates have to be solved for
  // together.
  Case const cases[] = {
      {o + a1, 1, 0},
      {o + a2, 0, 1},
      {o + 2.0 * a1 + 3.0 * a2, 2, 3},
      {o + (-0.5) * a1 + 0.25 * a2 + Vector(0, 0, 7), -0.5, 0.25}, // off the plane: projected
  };
  for (Case const& c : cases) {
    double s = 0, t = 0;
    ASSERT_TRUE(projectParam(plane, c.p, s, t));
    EXPECT_NEAR(s, c.s, 1e-15);
    EXPECT_NEAR(t, c.t, 1e-15);
  }
  ParamPlane const unit(o, a1, a2, true);
  EXPECT_NEAR(unit.axis1.length(), 1.0, 1e-15);
  EXPECT_NEAR(unit.axis2.length(), 1.0, 1e-15);
  double s = 5, t = 5;
  // Parallel axes span no plane, so there is no normal and no unique pair of coordinates.
  EXPECT_FALSE(projectParam(ParamPlane(o, a1, 3.0 * a1, false), Point(4, 4, 4), s, t));
  EXPECT_FALSE(ParamPlane(o, a1, 3.0 * a1, false).normal.isValid());
}

TEST(LinearSegments2d, MeetingPointParameterAndCollinearOverlap) {
  double const tol = 1e-9;
  struct Case {
    char const* what;
    Point2 p0, p1, a, b;
    bool hit;
    double t;
    bool single;
  };
  // t is the fraction along p0 to p1, and single is false when the segments share a stretch. Then
  // t is where the stretch begins as seen from p0: the overlap from 3 to 1 gives 1 / 4 = 0.25,
  // whichever way the other segment runs. Collinear segments touching only at an end still share a
  // single point.
  Case const cases[] = {
      {"crossing", {0, 0}, {4, 0}, {1, -1}, {1, 1}, true, 0.25, true},
      {"through an end of the other", {0, 0}, {4, 0}, {2, 0}, {2, 5}, true, 0.5, true},
      {"ends meet", {0, 0}, {4, 0}, {4, 0}, {6, 3}, true, 1.0, true},
      {"apart", {0, 0}, {4, 0}, {5, -1}, {5, 1}, false, 0, false},
      {"lines cross beyond the ends", {0, 0}, {4, 0}, {1, 1}, {2, 3}, false, 0, false},
      {"parallel, apart", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, 0, false},
      {"gap below tol", {0, 0}, {4, 0}, {2, 0.5 * tol}, {2, 5}, true, 0.5, true},
      {"gap above tol", {0, 0}, {4, 0}, {2, 2 * tol}, {2, 5}, false, 0, false},
      {"collinear overlap", {0, 0}, {4, 0}, {3, 0}, {1, 0}, true, 0.25, false},
      {"collinear, covering p0", {0, 0}, {4, 0}, {-1, 0}, {2, 0}, true, 0.0, false},
      {"collinear, ends touch", {0, 0}, {4, 0}, {4, 0}, {6, 0}, true, 1.0, true},
      {"collinear, apart", {0, 0}, {4, 0}, {5, 0}, {6, 0}, false, 0, false},
      {"point on the segment", {0, 0}, {4, 0}, {3, 0}, {3, 0}, true, 0.75, true},
      {"point off the segment", {0, 0}, {4, 0}, {3, 1}, {3, 1}, false, 0, false},
      {"zero-length first", {2, 0}, {2, 0}, {2, -1}, {2, 1}, true, 0.0, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double t = -1;
    Point2 x;
    bool single = !c.single;
    ASSERT_EQ(doLineSegmentsIntersect(c.p0, c.p1, c.a, c.b, t, x, single, tol), c.hit);
    if (!c.hit)
      continue;
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_EQ(single, c.single);
    // The meeting point must lie on the first segment at t. In the row with a gap of 0.5e-9 the
    // bound of 1e-12 is fine enough to reject the other segment's end.
    Point2 const onP = c.p0 + t * (c.p1 - c.p0);
    EXPECT_NEAR(x.x, onP.x, 1e-12);
    EXPECT_NEAR(x.y, onP.y, 1e-12);
  }
}

TEST(LinearSegments2d, RayMeetsSegmentInFrontOnly) {
  double const tol = 1e-9;
  struct Case {
    char const* what;
    Point2 o;
    Vector2 dir;
    Point2 v0, v1;
    bool hit;
    double rayParam, edgeParam;
    bool single;
  };
  // rayParam counts multiples of dir, so reaching x = 3 with dir (2, 0) takes 1.5. edgeParam runs
  // from v0 to v1: y = 0 between -1 and 3 is 0.25. On a collinear edge the nearest point ahead
  // counts, or the ray's origin if it lies inside the edge.
  Case const cases[] = {
      {"hit", {0, 0}, {1, 0}, {3, -1}, {3, 3}, true, 3, 0.25, true},
      {"units of dir", {0, 0}, {2, 0}, {3, -1}, {3, 3}, true, 1.5, 0.25, true},
      {"behind", {0, 0}, {-1, 0}, {3, -1}, {3, 3}, false, 0, 0, false},
      {"edge end on the ray", {0, 0}, {1, 1}, {2, 2}, {5, 0}, true, 2, 0, true},
      {"passes the edge", {0, 0}, {1, 0}, {3, 1}, {3, 3}, false, 0, 0, false},
      {"parallel, apart", {0, 0}, {1, 0}, {1, 1}, {5, 1}, false, 0, 0, false},
      {"collinear ahead", {0, 0}, {1, 0}, {5, 0}, {2, 0}, true, 2, 1, false},
      {"origin inside a collinear edge", {3, 0}, {1, 0}, {1, 0}, {5, 0}, true, 0, 0.5, false},
      {"collinear behind", {0, 0}, {1, 0}, {-5, 0}, {-2, 0}, false, 0, 0, false},
      {"origin on the edge", {3, 1}, {1, 0}, {3, -1}, {3, 3}, true, 0, 0.5, true},
      {"zero direction", {0, 0}, {0, 0}, {3, -1}, {3, 3}, false, 0, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double rp = -1, ep = -1;
    bool single = !c.single;
    ASSERT_EQ(doesRayIntersectLineSegment(c.o, c.dir, c.v0, c.v1, rp, ep, single, tol), c.hit);
    // After a miss the parameters and the flag are not compared, so the zeros in those rows are
    // only fillers.
    if (!c.hit)
      continue;
    EXPECT_NEAR(rp, c.rayParam, 1e-12);
    EXPECT_NEAR(ep, c.edgeParam, 1e-12);
    EXPECT_EQ(single, c.single);
  }
}
