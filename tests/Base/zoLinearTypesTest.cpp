/*
 * Pins down the behaviour of vectors, points, unit normals, ranges and homogeneous points, with
 * weight on degenerate input: zero vectors, NaN, infinities, empty ranges and values close to a
 * tolerance limit. Two conventions recur. A direction that cannot be normalised becomes the zero
 * vector, which dot, cross, angle and rotate then accept without producing NaN. An empty range
 * stays empty however large the tolerance, and its size is 0, not negative. Most tests loop over a
 * table of cases, and angle, isParallel and intersect are called with their arguments in both
 * orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Base/zoLinear/zoLinear.h"

using namespace zoLinear;

namespace {

double const kPi = 3.14159265358979323846;
// Ordered comparisons with NaN are false, so the cases that use it show whether a check fails on
// bad input or lets it through.
double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

// Normals can be passed as well, since they convert to Vector.
void expectNear(Vector const& got, Vector const& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST(LinearNormal, NormalisesAndMarksUnnormalisableVectorsInvalidAsZero) {
  struct Case {
    char const* what;
    Vector in;
    bool valid;
    Vector want;
  };
  double const h = std::sqrt(0.5);
  // 1e-170 squared is 1e-340, below the smallest double, and 1e200 squared overflows. Both inputs
  // must still give components of sqrt(0.5), so a plain sum of squares is not enough to get the
  // length.
  Case const cases[] = {
      {"3-4-5", {3, 4, 0}, true, {0.6, 0.8, 0}},
      {"negative axis", {0, 0, -7}, true, {0, 0, -1}},
      {"zero", {0, 0, 0}, false, {0, 0, 0}},
      // Tiny and huge vectors whose squared length under- or overflows are still directions.
      {"tiny", {1e-170, 0, -1e-170}, true, {h, 0, -h}},
      // The squared length 2.5e-323 is subnormal but not zero: only a few bits of it survive.
      {"subnormal squared length", {3e-162, 4e-162, 0}, true, {0.6, 0.8, 0}},
      {"smallest subnormal", {0, -4.9406564584124654e-324, 0}, true, {0, -1, 0}},
      {"huge", {1e200, 1e200, 0}, true, {h, h, 0}},
      {"nan", {kNaN, 1, 0}, false, {0, 0, 0}},
      {"infinite", {kInf, 1, 0}, false, {0, 0, 0}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Normal const n(c.in);
    EXPECT_EQ(n.isValid(), c.valid);
    // want is zero for invalid input, so this also proves that no NaN or infinity is left in the
    // components.
    expectNear(n, c.want, 1e-15);
    if (c.valid) {
      EXPECT_NEAR(n.length(), 1.0, 1e-15);
    }
  }
}

TEST(LinearNormal, InvalidNormalActsAsZeroVectorAndOtherFormsNormalise) {
  // With zero components an invalid normal can go into dot and cross unchecked: it contributes 0
  // and the zero vector.
  Normal const invalid(Vector::zero);
  EXPECT_EQ(dot(invalid, Vector(1, 2, 3)), 0.0);
  EXPECT_EQ(cross(invalid, Vector(1, 2, 3)), Vector::zero);
  EXPECT_FALSE(Normal().isValid());

  Normal n;
  n = Vector(0, 5, 0); // assignment from a vector normalises
  expectNear(n, Vector(0, 1, 0), 0.0);
  double const raw[3] = {0, 0, 2};
  n.set(raw);
  expectNear(n, Vector(0, 0, 1), 0.0);
  expectNear(Normal(2, 0, 0), Vector(1, 0, 0), 0.0);
  // Negation keeps the exact components.
  Normal const m(1, 2, 3);
  Normal const neg = -m;
  // Exact equality rules out normalising again during negation, which could change the last bits.
  EXPECT_EQ(neg.x, -m.x);
  EXPECT_EQ(neg.y, -m.y);
  EXPECT_EQ(neg.z, -m.z);
  EXPECT_EQ(Normal::unitZ, Vector::unitZ);
}

TEST(LinearVector, OrthogonalVectorIsPerpendicularAndNonZero) {
  Vector const cases[] = {{1, 0, 0},    {0, 1, 0},       {0, 0, 1},        {1, 1, 1},
                          {-3, 2, 0.5}, {1e-9, 1e-9, 5}, {1e8, -2e8, 3e8}, {0, -1, 1}};
  for (Vector const& v : cases) {
    SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
    Vector const o = v.orthogonalVector();
    EXPECT_GT(o.length(), 0.5 * v.length()); // crossing with the smallest axis keeps >= |v|/sqrt(2)
    // The rounding error of this dot product grows with the lengths of both vectors, and o is
    // about as long as v, so the tolerance scales with the squared length.
    EXPECT_NEAR(dot(o, v), 0.0, 1e-15 * v.length2());
  }
  // Zero has no perpendicular direction to pick, so the result is zero and a caller has to expect
  // that.
  EXPECT_EQ(Vector::zero.orthogonalVector(), Vector::zero);
}

TEST(LinearVector, LengthNormalizeAndConversions) {
  Vector v(3, 0, 4);
  // normalize returns the length from before the scaling, 5 for (3, 0, 4). A zero vector returns 0
  // and stays as it is, so the caller can tell the two apart.
  EXPECT_EQ(v.normalize(), 5.0);
  expectNear(v, Vector(0.6, 0, 0.8), 1e-16);
  Vector z;
  EXPECT_EQ(z.normalize(), 0.0);
  EXPECT_EQ(z, Vector::zero);

  // Point - Point is a vector; Point + Vector a point.
  Point const p(1, 2, 3), q(4, 6, 3);
  EXPECT_EQ(q - p, Vector(3, 4, 0));
  EXPECT_EQ(p + (q - p), q);
  EXPECT_EQ(distance(p, q), 5.0);
  EXPECT_EQ(distance2(p, q), 25.0);
  EXPECT_EQ(Point(Point2(1, 2)), Point(1, 2, 0));
  // 0.1 is not a float: narrowing rounds, widening is exact.
  PointFlt const pf(Point(0.1, 0.2, 0.3));
  EXPECT_EQ(pf.x, 0.1f);
  EXPECT_EQ(Point(pf).x, static_cast<double>(0.1f));
  EXPECT_FLOAT_EQ(distance(PointFlt(0, 0, 0), PointFlt(0, 3, 4)), 5.0f);
  // In 2D the cross product is a single number, x1 * y2 - y1 * x2, here 1 * 1 - 0 * 0 = 1.
  EXPECT_EQ(cross(Vector2(1, 0), Vector2(0, 1)), 1.0);
  EXPECT_EQ(cross(Vector::unitX, Vector::unitY), Vector::unitZ);
}

TEST(LinearEquivalent, EuclideanInclusiveAndPerMatrixElement) {
  struct Case {
    Point a, b;
    double tol;
    bool want;
  };
  // Doubles near 1e8 are about 1.5e-8 apart, so 1e8 + 1e-8 is stored one step up and the tested
  // distance is about 1.5e-8, still within 1e-7. In the last case the distance is NaN, so the
  // check must be one that is false for NaN, such as distance <= tol.
  Case const cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0.0, true}, // identical points even at zero tolerance
      {{0, 0, 0}, {3, 4, 0}, 5.0, true}, // distance exactly tol counts
      {{0, 0, 0}, {3, 4, 0}, 4.999, false},
      // Each coordinate is within 1.5, but the distance sqrt(3) is not.
      {{0, 0, 0}, {1, 1, 1}, 1.5, false},
      {{1e8, 0, 0}, {1e8 + 1e-8, 0, 0}, 1e-7, true},
      {{0, 0, 0}, {kNaN, 0, 0}, 1.0, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(equivalent(c.a, c.b, c.tol), c.want) << c.b.x << " tol " << c.tol;
    // Subtracting the origin turns the same coordinates into vectors, so the Vector overload must
    // answer as the Point one does.
    EXPECT_EQ(equivalent(c.a - origin, c.b - origin, c.tol), c.want);
  }
  EXPECT_TRUE(equivalent(Point2(0, 0), Point2(0.6, 0.8), 1.0));
  EXPECT_FALSE(equivalent(Point2(0, 0), Point2(0.6, 0.8), 0.99));
  // With a single vector its length is held against the tolerance: 5e-11 passes and 5e-10 fails,
  // which places epsilonTol between them.
  EXPECT_TRUE(equivalent(Vector2(3e-11, 4e-11), epsilonTol));
  EXPECT_FALSE(equivalent(Vector2(3e-10, 4e-10), epsilonTol));
  EXPECT_TRUE(equivalent(PointFlt(1, 1, 1), PointFlt(1, 1, 1.0000005f), epsilonTolFlt));
  // Both normalise to the same unit vector, so the input lengths do not matter; the negated one
  // below lies a distance of 2 away.
  EXPECT_TRUE(equivalent(Normal(1, 1, 0), Normal(2, 2, 0), epsilonTol));
  EXPECT_FALSE(equivalent(Normal(1, 1, 0), -Normal(1, 1, 0), epsilonTol));

  AffineMatrixFlt m;
  // One element off by 0.5e-6 passes and by 2e-6 fails, so epsilonTolFlt has to lie between these.
  m.m[10] = 0.5e-6f;
  EXPECT_TRUE(equivalent(AffineMatrixFlt::Identity, m, epsilonTolFlt));
  m.m[10] = 2e-6f;
  EXPECT_FALSE(equivalent(AffineMatrixFlt::identity, m, epsilonTolFlt));
  AffineMatrix d;
  d.m[4] = 1.0 + 1e-9;
  EXPECT_TRUE(equivalent(d, AffineMatrix::Identity, 1e-8));
  EXPECT_FALSE(equivalent(d, AffineMatrix::Identity, 1e-10));
}

TEST(LinearAngle, RadiansInZeroToPiAccurateNearTheEnds) {
  struct Case {
    char const* what;
    Vector a, b;
    double want;
  };
  Case const cases[] = {
      {"same", {1, 2, 3}, {2, 4, 6}, 0.0},
      {"opposite", {1, 2, 3}, {-1, -2, -3}, kPi},
      {"right angle, unnormalised", {2, 0, 0}, {0, 3, 0}, kPi / 2},
      {"45 degrees", {1, 0, 0}, {1, 1, 0}, kPi / 4},
      {"135 degrees", {1, 0, 0}, {-1, 1, 0}, 3 * kPi / 4},
      // A dot-product formula returns 0 here: cos(1e-9) rounds to 1.
      {"tiny angle", {1, 0, 0}, {1, 1e-9, 0}, 1e-9},
      {"nearly opposite", {1, 0, 0}, {-1, 1e-9, 0}, kPi - 1e-9},
      {"zero input", {0, 0, 0}, {1, 0, 0}, 0.0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double const got = angle(c.a, c.b);
    // The allowance grows with angles above 1 because doubles are spaced wider there: 4.4e-16 near
    // pi against 2.2e-16 just above 1.
    EXPECT_NEAR(got, c.want, 1e-15 * std::fmax(1.0, c.want));
    EXPECT_NEAR(angle(c.b, c.a), got, 1e-15);
  }
  EXPECT_NEAR(angle(Normal(1, 0, 0), Normal(0, 0, -1)), kPi / 2, 1e-15);
  // An invalid normal behaves like the zero vector in the table: the angle is 0, not NaN.
  EXPECT_EQ(angle(Normal(), Normal(1, 0, 0)), 0.0);
}

TEST(LinearRotate, RightHandedAboutTheAxis) {
  struct Case {
    Vector v;
    Normal axis;
    double ang;
    Vector want;
  };
  // Seen from the tip of the axis the turn is counterclockwise: about z, x goes to y. A third of a
  // turn about (1, 1, 1) takes x to y, y to z and z to x.
  Case const cases[] = {
      {{1, 0, 0}, Normal::unitZ, kPi / 2, {0, 1, 0}},
      {{0, 1, 0}, Normal::unitX, kPi / 2, {0, 0, 1}},
      {{0, 0, 1}, Normal::unitY, kPi / 2, {1, 0, 0}},
      {{2, 0, 5}, Normal::unitZ, kPi, {-2, 0, 5}},          // the axis component stays
      {{1, 0, 0}, Normal(1, 1, 1), 2 * kPi / 3, {0, 1, 0}}, // cycles the axes
      {{1, 2, 3}, Normal(), 1.0, {1, 2, 3}},                // no axis: unchanged
  };
  for (Case const& c : cases) {
    Vector const got = rotate(c.v, c.axis, c.ang);
    expectNear(got, c.want, 1e-15 * 8);
    EXPECT_NEAR(got.length(), c.v.length(), 1e-14);
  }
}

TEST(LinearIsParallel, ParallelOrAntiParallelWithinACosine) {
  struct Case {
    char const* what;
    Vector a, b;
    bool want;
  };
  // Uses cos(t) = 1 - t * t / 2 for small t. Half the angle leaves a quarter of the gap to 1 and
  // twice the angle four times the gap, so both cases stand well clear of the limit and rounding
  // cannot tip them.
  double const off = std::sqrt(2.0 * (1.0 - parallelTol)); // the angle whose cosine is ~parallelTol
  Case const cases[] = {
      {"same, different lengths", {1, 2, 3}, {10, 20, 30}, true},
      {"opposite", {1, 2, 3}, {-0.1, -0.2, -0.3}, true},
      {"perpendicular", {1, 0, 0}, {0, 1, 0}, false},
      {"half the limit angle", {1, 0, 0}, {1, 0.5 * off, 0}, true},
      {"twice the limit angle", {1, 0, 0}, {1, 2 * off, 0}, false},
      {"twice the limit, reversed", {1, 0, 0}, {-1, 2 * off, 0}, false},
      {"zero vector", {0, 0, 0}, {1, 0, 0}, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(isParallel(c.a, c.b, parallelTol), c.want) << c.what;
    EXPECT_EQ(isParallel(c.b, c.a, parallelTol), c.want) << c.what;
  }
}

TEST(LinearCombine, MidpointWeightedAndArrayForms) {
  Point const p(0, 2, 4), q(2, 4, 8);
  EXPECT_EQ(combine(p, q), Point(1, 3, 6));
  // Multiplying by 0.5 is exact for these values, so the midpoint and the weighted form can be
  // compared without a tolerance.
  EXPECT_EQ(combine(p, q), combine(0.5, p, 0.5, q));
  EXPECT_EQ(combine(0.25, p, 0.75, q), Point(1.5, 3.5, 7));
  EXPECT_EQ(combine(2.0, Vector(1, 0, 0), -1.0, Vector(0, 1, 0)), Vector(2, -1, 0));
  EXPECT_EQ(combine(0.5f, PointFlt(0, 0, 0), 0.5f, PointFlt(2, 4, 6)), PointFlt(1, 2, 3));

  Vector const normals[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  double const weights[3] = {0.5, 0.25, 1.0};
  EXPECT_EQ(combine(3, normals), Vector(1, 2, 3)); // the plain sum, not normalised
  // 0.5 * (1, 0, 0) + 0.25 * (0, 2, 0) + 1 * (0, 0, 3) = (0.5, 0.5, 3); the weights need not add
  // up to 1.
  EXPECT_EQ(combine(3, weights, normals), Vector(0.5, 0.5, 3));
  Point const pts[2] = {{1, 1, 1}, {3, 3, 3}};
  double const half[2] = {0.5, 0.5};
  EXPECT_EQ(combine(2, half, pts), Point(2, 2, 2));
  // A count of 0 gives the empty sum, the zero vector, even though the array has elements.
  EXPECT_EQ(combine(0, normals), Vector::zero);
}

TEST(LinearRange1d, EmptyIncludeContainsAndGap) {
  Range1d r;
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.size(), 0.0);
  // The tolerance widens existing bounds only, so even 1e9 must not let a value into an empty
  // range.
  EXPECT_FALSE(r.contains(0.0, 1e9));
  r.include(2.0);
  r.include(-1.0);
  EXPECT_EQ(r.getMin(), -1.0);
  EXPECT_EQ(r.getMax(), 2.0);
  EXPECT_EQ(r.size(), 3.0);
  EXPECT_TRUE(r.contains(2.05, 0.1));
  EXPECT_FALSE(r.contains(2.2, 0.1));
  // Discards the bounds gathered so far and leaves the range empty, with its minimum above its
  // maximum; it does not make the range contain every value.
  r.setUnbounded();
  EXPECT_TRUE(r.isEmpty());
  EXPECT_GT(r.getMin(), r.getMax());

  struct Case {
    Range1d a, b;
    double gap;
  };
  // The gap runs between the facing ends, 3 - 1 = 2 in either order, and is 0 for ranges that
  // overlap, touch or nest. It is also 0 when one range is empty, so a result of 0 does not prove
  // contact.
  Case const cases[] = {
      {{0, 1}, {3, 5}, 2.0}, {{3, 5}, {0, 1}, 2.0},  {{0, 2}, {1, 3}, 0.0},
      {{0, 1}, {1, 2}, 0.0}, {{0, 10}, {4, 5}, 0.0}, {Range1d(), {0, 1}, 0.0},
  };
  for (Case const& c : cases)
    EXPECT_EQ(distance(c.a, c.b), c.gap) << c.a.lo << " " << c.b.lo;
}

TEST(LinearRange1d, IntersectOfDisjointRangesIsEmpty) {
  double const tol = epsilonTol;
  struct Case {
    char const* what;
    Range1d a, b;
    bool empty;
    double lo, hi;
  };
  // Ends at 1 and 1 + 0.5 * tol miss each other by less than tol and collapse to their middle, 1 +
  // 0.25 * tol, as both lo and hi. A miss of 2 * tol gives an empty range.
  Case const cases[] = {
      {"overlap", {0, 2}, {1, 3}, false, 1, 2},
      {"nested", {0, 10}, {4, 5}, false, 4, 5},
      {"touching: one value, size 0", {0, 1}, {1, 2}, false, 1, 1},
      {"crossing by less than tol: midpoint",
       {0, 1},
       {1 + 0.5 * tol, 2},
       false,
       1 + 0.25 * tol,
       1 + 0.25 * tol},
      {"disjoint", {0, 1}, {2, 3}, true, 0, 0},
      {"disjoint by twice tol", {0, 1}, {1 + 2 * tol, 2}, true, 0, 0},
      {"one empty", Range1d(), {0, 1}, true, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (int order = 0; order < 2; ++order) {
      Range1d const r = order == 0 ? intersect(c.a, c.b, tol) : intersect(c.b, c.a, tol);
      EXPECT_EQ(r.isEmpty(), c.empty);
      EXPECT_GE(r.size(), 0.0);
      if (c.empty) {
        EXPECT_EQ(r.size(), 0.0);
        // The zeros given for lo and hi in the empty cases are placeholders and must not be
        // compared.
        continue;
      }
      // Doubles just above 1 are 2.2e-16 apart, so a tolerance of 1e-16 demands the very same
      // double here.
      EXPECT_NEAR(r.lo, c.lo, 1e-16);
      EXPECT_NEAR(r.hi, c.hi, 1e-16);
    }
  }
}

TEST(LinearRange2d3d, ExtentsContainmentAndOverlap) {
  EXPECT_EQ(Range2d::unitSquare.area(), 1.0);
  EXPECT_TRUE(Range2d::unitSquare.contains(Point2(1.0 + 1e-12, 0.5), 1e-10));
  EXPECT_FALSE(Range2d::unitSquare.contains(Point2(1.1, 0.5), 1e-10));
  Range2d r;
  EXPECT_EQ(r.area(), 0.0);
  r.include(Point2(1, 5));
  r.include(Point2(3, 2));
  // The points (1, 5) and (3, 2) are merged per axis into min (1, 2) and max (3, 5), neither of
  // which was an input.
  EXPECT_EQ(r.size(), Vector2(2, 3));
  EXPECT_EQ(r.getMin(), Point2(1, 2));
  // Four doubles: min u, min v, max u, max v.
  static_assert(sizeof(Range2d) == 4 * sizeof(double), "Range2d is read as four doubles");
  // The size check alone does not fix the order; reading the third double and finding max u = 3
  // does.
  EXPECT_EQ(reinterpret_cast<double const*>(&r)[2], 3.0);

  // The corners may come in either order, because min and max are sorted per axis.
  Range3d const a(Point(2, 2, 2), Point(0, 0, 0));
  EXPECT_EQ(a.getMin(), Point(0, 0, 0));
  EXPECT_EQ(a.centre(), Point(1, 1, 1));
  EXPECT_TRUE(a.intersects(Range3d(Point(2, 0, 0), Point(3, 1, 1)), 0.0)); // touching faces
  // The boxes are 0.5 apart in x: a tolerance of 0.4 does not bridge that, 0.6 does.
  EXPECT_FALSE(a.intersects(Range3d(Point(2.5, 0, 0), Point(3, 1, 1)), 0.4));
  EXPECT_TRUE(a.intersects(Range3d(Point(2.5, 0, 0), Point(3, 1, 1)), 0.6));
  EXPECT_FALSE(a.intersects(Range3d(), 1e9));
  Point const pts[3] = {{1, -1, 0}, {0, 4, 2}, {-3, 0, 1}};
  Range3d const b(pts, 3);
  EXPECT_EQ(b.getMin(), Point(-3, -1, 0));
  EXPECT_EQ(b.getMax(), Point(1, 4, 2));
  // A null pointer gives an empty range even with a count of 5.
  EXPECT_TRUE(Range3d(nullptr, 5).isEmpty());
}

TEST(LinearHPoint, InsideViewBoundsInclusiveOrStrict) {
  struct Case {
    HPoint p;
    bool inclusive, strict;
  };
  // The bounds scale with w: (2, 0, 0, 2) lies on the edge because x equals w. With w = -1 even x
  // = 0 fails, as it would need 1 <= 0 <= -1.
  Case const cases[] = {
      {{0, 0, 0, 1}, true, true},    {{1, -1, 0.5, 1}, true, false}, // on the bounds
      {{2, 0, 0, 2}, true, false},   {{1.01, 0, 0, 1}, false, false},
      {{0, 0, 0, -1}, false, false}, // behind the eye: nothing satisfies -w <= x <= w
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.p.insideView(true), c.inclusive) << c.p.x << " " << c.p.w;
    EXPECT_EQ(c.p.insideView(false), c.strict) << c.p.x << " " << c.p.w;
  }
}
