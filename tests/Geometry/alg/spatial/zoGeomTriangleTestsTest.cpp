/*
 * Checks triangle normals and the intersections of triangles with triangles, planes and spheres,
 * and of circles with planes, against answers worked out by hand. Each table row runs under a
 * trace of its name, so a failure says which configuration broke. Output points are mostly preset
 * to values no valid answer has, which exposes both a result that was not written and one that
 * should have been left alone. Contact is judged differently by function: triangles that merely
 * touch do not intersect, a tangent plane gives a circle one point, and a sphere that just reaches
 * a triangle meets it.
 */
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace {

using zoLinear::Normal;
using zoLinear::Plane;
using zoLinear::Point;
using zoLinear::Vector;

// The tolerance applies to each coordinate separately, so two points may pass while up to sqrt(3)
// * tol apart. A NaN coordinate fails, since no comparison with it holds.
void expectNear(Point const& a, Point const& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Swapping two corners flips the normal, and corners without area give +z. The tiny triangle's
// edges have a cross product of length 1e-16, yet its normal must still be +x: an absolute zero
// threshold above that length would return the +z fallback instead.
TEST(TriNormal, Orientation) {
  struct Case {
    Point c0, c1, c2;
    Vector n;
  } const cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}},       // degenerate: the fallback
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}},       // collinear
      {{0, 0, 0}, {0, 1e-8, 0}, {0, 0, 1e-8}, {1, 0, 0}}, // tiny but valid
      {{5, 0, 0},
       {0, 5, 0},
       {0, 0, 5},
       {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
  };
  for (auto const& c : cases) {
    Normal const n = zoGeom::triNormal(c.c0, c.c1, c.c2);
    EXPECT_NEAR(n.x, c.n.x, 1e-15);
    EXPECT_NEAR(n.y, c.n.y, 1e-15);
    EXPECT_NEAR(n.z, c.n.z, 1e-15);
  }
}

// Triangle P lies in z = 0 with corners (0,0,0), (2,0,0), (0,2,0); at x = 0.5 it covers
// y in [0, 1.5]. Q lies in the plane x = 0.5 with (y, z) corners (-1,-1), (1,-1), (0.5,1); at
// z = 0 it covers y in [-0.25, 0.75]. Shifting Q by dy moves its interval by dy along the common
// line x = 0.5, z = 0. All values are binary fractions, so every computed parameter is exact.
struct PairCase {
  char const* name;
  double dy; // shift of Q along y
  // False also when the two intervals share just one point: dy = -0.75 moves Q's interval to [-1,
  // 0], which meets P's [0, 1.5] at y = 0 alone.
  bool cross;
  // Ascending, and read only when cross is true. For dy = 1.25, Q covers [1, 2] and P [0, 1.5],
  // which leaves [1, 1.5].
  double y0, y1; // the common segment's ends on the line
};

TEST(TriTri, DisjointTouchingOverlapping) {
  Point const p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
  PairCase const cases[] = {
      {"overlapping", 0, true, 0, 0.75},
      {"Q's interval inside P's", 0.5, true, 0.25, 1.25},
      {"P's end inside Q's", 1.25, true, 1.0, 1.5},
      {"touching at y = 0", -0.75, false, 0, 0},
      {"touching at y = 1.5", 1.75, false, 0, 0},
      {"disjoint below", -2, false, 0, 0},
      {"disjoint above", 3, false, 0, 0},
      {"far apart", -1000, false, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Point const q0(0.5, -1 + c.dy, -1), q1(0.5, 1 + c.dy, -1), q2(0.5, 0.5 + c.dy, 1);
    // Were true returned without writing the ends, the 9s would fail the comparisons below.
    Point a(9, 9, 9), b(9, 9, 9);
    // Both argument orders, and Q's corners rotated, must agree.
    bool const r1 = zoGeom::intersect(p0, p1, p2, q0, q1, q2, a, b);
    EXPECT_EQ(r1, c.cross);
    // The ends mean something only if a crossing was both expected and reported; a mismatch has
    // already been recorded just above.
    if (r1 && c.cross) {
      // The ends are sorted first because the test does not prescribe which of them comes back in
      // a.
      double const lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      EXPECT_DOUBLE_EQ(lo, c.y0);
      EXPECT_DOUBLE_EQ(hi, c.y1);
      EXPECT_DOUBLE_EQ(a.x, 0.5);
      EXPECT_DOUBLE_EQ(b.x, 0.5);
      EXPECT_NEAR(a.z, 0, 1e-15);
      EXPECT_NEAR(b.z, 0, 1e-15);
    }
    Point a2, b2;
    EXPECT_EQ(zoGeom::intersect(q0, q1, q2, p0, p1, p2, a2, b2), c.cross);
    // Here P is rotated by one corner and Q by two, so the answer may not depend on which corner
    // comes first.
    EXPECT_EQ(zoGeom::intersect(p1, p2, p0, q2, q0, q1, a2, b2), c.cross);
  }
}

// None of these pairs has a crossing segment, in either argument order. Coplanar triangles give
// false even where their areas overlap, and so does contact at a single corner. In the last row
// the planes do cross, but at z = 0 Q covers y from 5.25 to 5.75, well past P's end at 1.5.
TEST(TriTri, ParallelAndSeparated) {
  Point const p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
  struct Case {
    char const* name;
    Point q0, q1, q2;
  } const cases[] = {
      {"coplanar overlapping", {0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}},
      {"coplanar, opposite winding", {0.5, 0.5, 0}, {0.5, 3, 0}, {3, 0.5, 0}},
      {"parallel planes", {0, 0, 1}, {2, 0, 1}, {0, 2, 1}},
      {"Q wholly above P's plane", {0.5, -1, 0.1}, {0.5, 1, 0.1}, {0.5, 0.5, 2}},
      {"Q's corner touches P's interior", {0.5, 0.5, 0}, {0.5, 1, 1}, {0.5, -1, 1}},
      {"Q's edge lies on P's plane beside P", {3, -1, 0}, {3, 1, 0}, {3, 0, 1}},
      {"planes cross, Q beside P", {0.5, 5, -1}, {0.5, 6, -1}, {0.5, 5.5, 1}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Point a, b;
    EXPECT_FALSE(zoGeom::intersect(p0, p1, p2, c.q0, c.q1, c.q2, a, b));
    EXPECT_FALSE(zoGeom::intersect(c.q0, c.q1, c.q2, p0, p1, p2, a, b));
  }
}

// A corner of Q exactly on P's plane with its neighbours on opposite sides: the crossing runs
// from that corner to the opposite edge (here from y = 0.25 to y = 1.25 at x = 0.5, z = 0), in
// whichever position the corner is given.
TEST(TriTri, CornerOnTheOtherPlane) {
  Point const p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
  Point const q[3] = {{0.5, 0.25, 0}, {0.5, 1.25, 1}, {0.5, 1.25, -1}};
  // The three rotations put the corner that lies on P's plane at position 0, then 2, then 1.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    Point a, b;
    // A miss ends the test here, because the ends could not be compared meaningfully after a false
    // result.
    ASSERT_TRUE(zoGeom::intersect(p0, p1, p2, q[r], q[(r + 1) % 3], q[(r + 2) % 3], a, b));
    EXPECT_DOUBLE_EQ(std::min(a.y, b.y), 0.25);
    EXPECT_DOUBLE_EQ(std::max(a.y, b.y), 1.25);
    ASSERT_TRUE(zoGeom::intersect(q[r], q[(r + 1) % 3], q[(r + 2) % 3], p0, p1, p2, a, b));
    EXPECT_DOUBLE_EQ(std::min(a.y, b.y), 0.25);
    EXPECT_DOUBLE_EQ(std::max(a.y, b.y), 1.25);
  }
}

// A degenerate triangle (a segment) lying in the other's plane has no defined interval: false,
// and no NaN reaches the end points.
TEST(TriTri, DegenerateInTheOtherPlane) {
  Point const q0(0.5, -1, -1), q1(0.5, 1, -1), q2(0.5, 0.5, 1);
  // All three corners lie on one line along z, and also in Q's plane x = 0.5, so neither the
  // signed distances nor P's own normal can define a crossing line.
  Point const p0(0.5, 0, -0.5), p1(0.5, 0, 0.5), p2(0.5, 0, 0);
  Point a(7, 7, 7), b(7, 7, 7);
  EXPECT_FALSE(zoGeom::intersect(p0, p1, p2, q0, q1, q2, a, b));
  EXPECT_FALSE(zoGeom::intersect(q0, q1, q2, p0, p1, p2, a, b));
  // Neither of the two false results above may have written to the end points.
  EXPECT_EQ(a, Point(7, 7, 7));
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // Every ordered comparison with NaN is false, so a rejection written as "beyond the limit" would
  // not trigger on this corner; the call must still return false.
  EXPECT_FALSE(zoGeom::intersect(Point(nan, 0, 0), p1, p2, q0, q1, q2, a, b));
}

// The chain-link pair at large and tiny scale: the segment scales with the input.
TEST(TriTri, ScaleInvariance) {
  for (double s : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(s);
    Point a, b;
    ASSERT_TRUE(zoGeom::intersect(Point(0, 0, 0), Point(2 * s, 0, 0), Point(0, 2 * s, 0),
                                  Point(0.5 * s, -1 * s, -1 * s), Point(0.5 * s, 1 * s, -1 * s),
                                  Point(0.5 * s, 0.5 * s, 1 * s), a, b));
    // The tolerance grows with s. A fixed 1e-12 would be stricter than rounding allows for
    // coordinates near 1000 and needlessly loose near 0.001.
    EXPECT_NEAR(std::min(a.y, b.y), 0, 1e-12 * s);
    EXPECT_NEAR(std::max(a.y, b.y), 0.75 * s, 1e-12 * s);
  }
}

struct PlaneCase {
  char const* name;
  // Coefficients of f = a*x + b*y + c*z + d, with d added: {1, 0, 0, -0.5} is the plane x = 0.5.
  // The sign of f tells a corner's side.
  double plane[4];
  Point c0, c1, c2;
  // 0 for no contact, 1 for a touching corner, 2 for a segment and 3 for a triangle lying wholly
  // in the plane.
  int count;
  Point x0, x1;
  // Corner indices of the edge that holds each point; both are the same when the point is a
  // corner.
  int e0[2], e1[2];
  // Weight of the corner e[0]. In "corner 1 alone", f is 1 at corner 0 and -3 at corner 1, so the
  // crossing lies a quarter of the way along and corner 1 gets 1 / (1 + 3) = 0.25.
  double s0, s1;
};

// Each written point must also equal s * c[e[0]] + (1 - s) * c[e[1]].
TEST(PlaneTriangle, CaseTable) {
  // The order of the two points is part of the contract. A corner on the plane comes before a
  // crossing of the opposite edge, and two corners on it come in index order. With one corner
  // alone on its side, x0 is on the edge from the previous corner and x1 on the edge to the next
  // one, whichever side that is.
  PlaneCase const cases[] = {
      {"all above", {0, 0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 2}, 0, {}, {}, {0, 0}, {0, 0}, 0, 0},
      {"all below",
       {0, 0, 1, 0},
       {0, 0, -1},
       {1, 0, -1},
       {0, 1, -2},
       0,
       {},
       {},
       {0, 0},
       {0, 0},
       0,
       0},
      {"in the plane",
       {0, 0, 1, 0},
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 0},
       3,
       {},
       {},
       {0, 0},
       {0, 0},
       0,
       0},
      {"corner 0 on, others above",
       {0, 0, 1, 0},
       {0, 0, 0},
       {1, 0, 1},
       {0, 1, 1},
       1,
       {0, 0, 0},
       {},
       {0, 0},
       {0, 0},
       1,
       0},
      {"corner 1 on, others below",
       {0, 0, 1, 0},
       {0, 0, -1},
       {1, 0, 0},
       {0, 1, -1},
       1,
       {1, 0, 0},
       {},
       {1, 1},
       {0, 0},
       1,
       0},
      {"corner 2 on",
       {0, 0, 1, 0},
       {0, 0, 1},
       {1, 0, 1},
       {0, 1, 0},
       1,
       {0, 1, 0},
       {},
       {2, 2},
       {0, 0},
       1,
       0},
      {"edge 0-1 in the plane",
       {0, 0, 1, 0},
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 1},
       2,
       {0, 0, 0},
       {1, 0, 0},
       {0, 0},
       {1, 1},
       1,
       1},
      {"edge 1-2 in the plane",
       {0, 0, 1, 0},
       {0, 0, 1},
       {1, 0, 0},
       {0, 1, 0},
       2,
       {1, 0, 0},
       {0, 1, 0},
       {1, 1},
       {2, 2},
       1,
       1},
      {"edge 0-2 in the plane",
       {0, 0, 1, 0},
       {0, 0, 0},
       {1, 0, -1},
       {0, 1, 0},
       2,
       {0, 0, 0},
       {0, 1, 0},
       {0, 0},
       {2, 2},
       1,
       1},
      {"corner 0 on, 1 and 2 straddle",
       {0, 0, 1, 0},
       {0, 0, 0},
       {1, 0, 1},
       {0, 1, -1},
       2,
       {0, 0, 0},
       {0.5, 0.5, 0},
       {0, 0},
       {2, 1},
       1,
       0.5},
      {"corner 1 on, 2 and 0 straddle",
       {0, 0, 1, 0},
       {0, 0, 3},
       {1, 0, 0},
       {0, 1, -1},
       2,
       {1, 0, 0},
       {0, 0.75, 0},
       {1, 1},
       {0, 2},
       1,
       0.25},
      {"corner 2 on, 0 and 1 straddle",
       {0, 0, 1, 0},
       {0, 0, -1},
       {1, 0, 3},
       {0, 1, 0},
       2,
       {0, 1, 0},
       {0.25, 0, 0},
       {2, 2},
       {1, 0},
       1,
       0.25},
      {"corner 0 alone",
       {0, 0, 1, 0},
       {0, 0, -1},
       {1, 0, 1},
       {0, 1, 1},
       2,
       {0, 0.5, 0},
       {0.5, 0, 0},
       {0, 2},
       {1, 0},
       0.5,
       0.5},
      {"corner 1 alone",
       {0, 0, 1, 0},
       {0, 0, 1},
       {1, 0, -3},
       {0, 1, 1},
       2,
       {0.25, 0, 0},
       {0.25, 0.75, 0},
       {1, 0},
       {2, 1},
       0.25,
       0.75},
      {"corner 2 alone",
       {0, 0, 1, 0},
       {0, 0, 1},
       {1, 0, 1},
       {0, 1, -1},
       2,
       {0.5, 0.5, 0},
       {0, 0.5, 0},
       {2, 1},
       {0, 2},
       0.5,
       0.5},
      {"corner within tol counts as on",
       {0, 0, 1, 0},
       {0, 0, 1e-9},
       {1, 0, 1},
       {0, 1, 1},
       1,
       {0, 0, 1e-9},
       {},
       {0, 0},
       {0, 0},
       1,
       0},
      {"offset plane x = 0.5",
       {1, 0, 0, -0.5},
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 0},
       2,
       {0.5, 0, 0},
       {0.5, 0.5, 0},
       {1, 0},
       {2, 1},
       0.5,
       0.5},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Point const sentinel(-9, -9, -9);
    Point x0 = sentinel, x1 = sentinel;
    double s0 = -9, s1 = -9;
    int e0[2] = {-9, -9}, e1[2] = {-9, -9};
    // With tol = 1e-8, a corner at z = 1e-9 counts as on the plane and is returned as it stands,
    // not projected: the 1e-15 comparison below would notice a z of 0.
    int const n = zoGeom::intersect(c.plane, c.c0, c.c1, c.c2, 1e-8, x0, s0, e0, x1, s1, e1);
    ASSERT_EQ(n, c.count);
    Point const corners[3] = {c.c0, c.c1, c.c2};
    if (n == 1 || n == 2) {
      expectNear(x0, c.x0, 1e-15);
      EXPECT_EQ(e0[0], c.e0[0]);
      EXPECT_EQ(e0[1], c.e0[1]);
      EXPECT_DOUBLE_EQ(s0, c.s0);
      expectNear(x0, zoLinear::combine(s0, corners[e0[0]], 1 - s0, corners[e0[1]]), 1e-15);
    } else {
      // Counts 0 and 3 both leave the outputs untouched, so a caller must look at the count before
      // reading a point.
      EXPECT_EQ(x0, sentinel);
    }
    if (n == 2) {
      expectNear(x1, c.x1, 1e-15);
      EXPECT_EQ(e1[0], c.e1[0]);
      EXPECT_EQ(e1[1], c.e1[1]);
      EXPECT_DOUBLE_EQ(s1, c.s1);
      expectNear(x1, zoLinear::combine(s1, corners[e1[0]], 1 - s1, corners[e1[1]]), 1e-15);
    } else {
      EXPECT_EQ(x1, sentinel);
    }
    // The short form gives the same count and points.
    Point y0 = sentinel, y1 = sentinel;
    EXPECT_EQ(zoGeom::intersect(c.plane, c.c0, c.c1, c.c2, 1e-8, y0, y1), n);
    // Exact equality, sentinels included: the short form must also leave unwritten whatever the
    // long form does.
    EXPECT_EQ(y0, x0);
    EXPECT_EQ(y1, x1);
  }
  // The tolerance is strict: |f| equal to tol is off the plane.
  double const pl[4] = {0, 0, 1, 0};
  Point x0, x1;
  EXPECT_EQ(zoGeom::intersect(pl, Point(0, 0, 0.5), Point(1, 0, 1), Point(0, 1, 1), 0.5, x0, x1),
            0);
  double const nanPlane[4] = {0, 0, std::numeric_limits<double>::quiet_NaN(), 0};
  // The NaN coefficient makes f NaN at every corner, even where z is 0, so no corner is on the
  // plane or on either side of it.
  EXPECT_EQ(
      zoGeom::intersect(nanPlane, Point(0, 0, 0), Point(1, 0, 1), Point(0, 1, 1), 0.0, x0, x1), 0);
}

TEST(CirclePlane, Cases) {
  // The circle is passed as a plane whose point is the centre and whose normal is the axis; the
  // radius goes separately.
  Plane const circle(Point(0, 0, 0), Normal(0, 0, 1));
  struct Case {
    char const* name;
    Plane plane;
    int count;
  } const cases[] = {
      {"x = 0.5", Plane(Point(0.5, 0, 0), Normal(1, 0, 0)), 2},
      {"x = 1 tangent", Plane(Point(1, 0, 0), Normal(1, 0, 0)), 1},
      {"x = 2", Plane(Point(2, 0, 0), Normal(1, 0, 0)), 0},
      {"parallel", Plane(Point(0, 0, 1), Normal(0, 0, 1)), 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Point out[2] = {Point(9, 9, 9), Point(9, 9, 9)};
    EXPECT_EQ(zoGeom::circlePlaneIntersect(circle, 1.0, c.plane, out), c.count);
    if (c.count == 0) {
      EXPECT_EQ(out[0], Point(9, 9, 9));
    }
  }
  Point out[2];
  ASSERT_EQ(zoGeom::circlePlaneIntersect(circle, 1.0, cases[0].plane, out), 2);
  // At x = 0.5 on the unit circle, y * y = 1 - 0.25. The sign of y is left open below, as either
  // point may come first, but the two must mirror each other.
  double const h = std::sqrt(0.75);
  EXPECT_NEAR(out[0].x, 0.5, 1e-15);
  EXPECT_NEAR(out[1].x, 0.5, 1e-15);
  EXPECT_NEAR(std::fabs(out[0].y), h, 1e-15);
  EXPECT_NEAR(out[0].y, -out[1].y, 1e-15);
  EXPECT_NEAR(out[0].z, 0, 1e-15);
  ASSERT_EQ(zoGeom::circlePlaneIntersect(circle, 1.0, cases[1].plane, out), 1);
  expectNear(out[0], Point(1, 0, 0), 1e-15);
  // Tangency returns 1 yet fills both elements with the same point, so the array needs room for
  // two in that case as well.
  expectNear(out[1], Point(1, 0, 0), 1e-15);
  EXPECT_EQ(zoGeom::circlePlaneIntersect(circle, std::nan(""), cases[0].plane, out), 0);
  // An off-origin circle centre: radius 2 about (3, 1, 5) in z = 5, against y = 1 + 2 (tangent).
  Plane const off(Point(3, 1, 5), Normal(0, 0, 1));
  EXPECT_EQ(zoGeom::circlePlaneIntersect(off, 2.0, Plane(Point(0, 3, 0), Normal(0, 1, 0)), out), 1);
  expectNear(out[0], Point(3, 3, 5), 1e-12);
}

TEST(SphereTriangle, Cases) {
  Point const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  struct Case {
    char const* name;
    Point centre;
    double r;
    Point c0, c1, c2;
    // True when the distance from the centre to the nearest point of the triangle is at most r.
    // The centre (0.5, -0.3, 0.4) is sqrt(0.09 + 0.16) = 0.5 from edge 0-1, so 0.55 reaches and
    // 0.45 does not.
    bool meets;
  } const cases[] = {
      {"corner inside the ball", {1.1, 0, 0.1}, 0.2, a, b, c, true},
      {"over the interior, reaches", {1 / 3.0, 1 / 3.0, 0.5}, 0.6, a, b, c, true},
      {"over the interior, height above r", {1 / 3.0, 1 / 3.0, 0.5}, 0.4, a, b, c, false},
      {"over the interior, height equal to r", {0.25, 0.25, 0.5}, 0.5, a, b, c, true},
      {"beside edge 0-1, reaches", {0.5, -0.3, 0}, 0.35, a, b, c, true},
      {"beside edge 0-1, short", {0.5, -0.3, 0}, 0.25, a, b, c, false},
      {"beside and above edge 0-1", {0.5, -0.3, 0.4}, 0.55, a, b, c, true},
      {"beside and above edge 0-1, short", {0.5, -0.3, 0.4}, 0.45, a, b, c, false},
      {"beside the hypotenuse", {0.7, 0.7, 0}, 0.3, a, b, c, true},
      {"beyond corner 1 (two edges negative)", {1.4, -0.2, 0}, 0.44, a, b, c, false},
      {"beside the edge's line beyond the segment", {3, -0.1, 0}, 0.5, a, b, c, false},
      {"reversed winding", {1 / 3.0, 1 / 3.0, -0.5}, 0.6, a, c, b, true},
      {"collinear, reaches the middle", {1, 0.3, 0}, 0.4, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},
      {"collinear, short", {1, 0.3, 0}, 0.2, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
      {"two equal corners", {0.5, 0.2, 0}, 0.3, b, b, a, true},
      {"two equal corners, short", {0.5, 0.2, 0}, 0.1, a, b, b, false},
      {"corners 2 and 0 equal", {0.5, 0.2, 0}, 0.3, a, b, a, true},
      {"a single point", {0, 0, 0.5}, 0.4, a, a, a, false},
  };
  // The row beyond corner 1 needs the distance to the corner itself: the centre is within 0.44 of
  // the lines of both adjacent edges, but sqrt(0.16 + 0.04), about 0.447, from the corner.
  // Triangles collapsed to a segment or a point are measured as that segment or point.
  for (auto const& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(zoGeom::sphereTriIntersect(zoGeom::Sphere(k.centre, k.r), k.c0, k.c1, k.c2), k.meets);
  }
}

} // namespace
