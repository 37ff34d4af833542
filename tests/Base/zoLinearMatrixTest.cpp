/*
 * Checks double and float affine matrices and 4x4 projective ones against hand-computed points and
 * against identities for inverse, normal matrix, reflection and rotation. Points are rows that
 * stand to the left of the matrix, so in A * B the factor A acts first; rotate and mirror likewise
 * append their effect after what the matrix already holds. Small helpers build matrices from plain
 * rows and compare results by component. Several tests walk a table of cases whose label
 * SCOPED_TRACE adds to a failure. A tolerance of zero marks results that must be exact; the others
 * leave room for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Base/zoLinear/zoLinear.h"

using namespace zoLinear;

namespace {

double const kPi = 3.14159265358979323846;

// EXPECT_NEAR accepts a difference equal to tol, so tol 0 demands equal components. A NaN in got
// fails at every tolerance.
void expectNear(Vector const& got, Vector const& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
void expectNear(Point const& got, Point const& want, double tol) {
  expectNear(got.asVector(), want.asVector(), tol);
}

// Relies on the default constructor giving the identity, so that only the offset in elements 9 to
// 11 has to be written.
AffineMatrix translation(double x, double y, double z) {
  AffineMatrix m;
  m.m[9] = x;
  m.m[10] = y;
  m.m[11] = z;
  return m;
}

// setFrame takes the translation first and the rows after it. The rows need not be unit length or
// perpendicular, so shears, mirrors and singular matrices can be built this way too.
AffineMatrix fromRows(Vector const& r0, Vector const& r1, Vector const& r2, Point const& t) {
  AffineMatrix m;
  return m.setFrame(t, r0, r1, r2);
}

// Largest |element| difference of the linear parts.
double linearDiff(AffineMatrix const& a, AffineMatrix const& b) {
  double d = 0;
  // Stops before elements 9 to 11, so a test that uses this has to check the translation
  // separately.
  for (int i = 0; i < 9; ++i)
    d = std::fmax(d, std::fabs(a.m[i] - b.m[i]));
  return d;
}

} // namespace

TEST(LinearAffineMatrix, RowVectorLayoutAndLeftFactorAppliesFirst) {
  // x' = x m0 + y m3 + z m6 + m9 and so on.
  AffineMatrix m;
  for (int i = 0; i < 12; ++i)
    m.m[i] = i + 1;
  EXPECT_EQ(Point(1, 10, 100) * m, Point(1 + 40 + 700 + 10, 2 + 50 + 800 + 11, 3 + 60 + 900 + 12));
  EXPECT_EQ(Vector(1, 10, 100) * m, Vector(1 + 40 + 700, 2 + 50 + 800, 3 + 60 + 900));

  AffineMatrix const T = translation(1, 0, 0);
  AffineMatrix const S(2.0);
  Point const p(1, 1, 1);
  // p * T is (2, 1, 1), which scales to (4, 2, 2). In the other order p scales to (2, 2, 2) first
  // and the offset of 1 stays unscaled, giving (3, 2, 2).
  EXPECT_EQ(p * (T * S), Point(4, 2, 2)); // translate, then scale
  EXPECT_EQ(p * (S * T), Point(3, 2, 2)); // scale, then translate
  EXPECT_EQ(p * (T * S), (p * T) * S);

  // A non-commuting pair with every element in play.
  AffineMatrix R;
  R.rotate(Normal::unitX, Normal::unitY);
  AffineMatrix const A = fromRows({1, 2, 0}, {0, 1, 3}, {1, 0, 1}, {5, -1, 2});
  for (Point const& q : {Point(0, 0, 0), Point(1, -2, 3), Point(-4, 0.5, 7)}) {
    // The two groupings may round differently, hence a tolerance instead of EXPECT_EQ.
    expectNear(q * (A * R), (q * A) * R, 1e-13);
    expectNear(q * (R * A), (q * R) * A, 1e-13);
  }
  EXPECT_EQ(AffineMatrix(1.0).m[0], 1.0);
  EXPECT_TRUE(equivalent(AffineMatrix(1.0), AffineMatrix::identity, 0.0));
  EXPECT_EQ(Point(1, 2, 3) * AffineMatrix(-1.0), Point(-1, -2, -3));
}

TEST(LinearAffineMatrix, FloatFormsWidenNarrowAndTransform) {
  // 0.1 and 0.3 have no exact float, so narrowing shows in elements 0 and 9. Widening must then
  // give the double equal to 0.3f, not 0.3 again.
  AffineMatrix d = fromRows({0.1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0, 0});
  AffineMatrixFlt const f(d);
  EXPECT_EQ(f.m[0], 0.1f);
  EXPECT_EQ(AffineMatrix(f).m[9], static_cast<double>(0.3f));
  // For a point x is 10 * 0.1 + 0.3 = 1.3; the vector below skips the translation and gets 1.0.
  PointFlt const p = PointFlt(10, 1, 1) * f;
  EXPECT_FLOAT_EQ(p.x, 1.3f);
  VectorFlt const v = VectorFlt(10, 1, 1) * f;
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  AffineMatrixFlt const g = f * AffineMatrixFlt(2.0f);
  // (10 * 0.1 + 0.3) * 2 = 2.6: the translation of f is scaled by the second factor too.
  EXPECT_FLOAT_EQ((PointFlt(10, 0, 0) * g).x, 2.6f);
  EXPECT_TRUE(equivalent(AffineMatrixFlt::Identity * AffineMatrixFlt::identity,
                         AffineMatrixFlt::Identity, 0.0f));
}

TEST(LinearAffineMatrix, InverseUndoesTheMatrixAtAnyScale) {
  struct Case {
    char const* what;
    AffineMatrix m;
  };
  AffineMatrix rot;
  rot.rotate(Normal(1, 2, 3), Normal(-2, 0, 1));
  Case const cases[] = {
      {"translation", translation(3, -4, 5)},
      {"rotation and translation", rot * translation(1, 2, 3)},
      {"shear and non-uniform scale", fromRows({2, 0, 0}, {1, 3, 0}, {0, 0.5, 0.25}, {1, 1, 1})},
      {"mirror", fromRows({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 0, 0})},
      // The singularity test is relative, so tiny and huge scales invert too.
      {"scale 1e-8", AffineMatrix(1e-8) * translation(1e-8, 0, 0)},
      {"scale 1e8", fromRows({1e8, 0, 0}, {0, 2e8, 0}, {1e7, 0, 1e8}, {1e8, 1e8, 0})},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix const inv = c.m.inverse();
    EXPECT_LT(linearDiff(c.m * inv, AffineMatrix()), 1e-14);
    EXPECT_LT(linearDiff(inv * c.m, AffineMatrix()), 1e-14);
    for (Point const& p : {Point(1, 2, 3), Point(-5, 0, 8)}) {
      // linearDiff ignores the translation, so this round trip of points is what tests that part
      // of the inverse.
      Point const q = p * c.m;
      expectNear(q * inv, p, 1e-14 * 10);
    }
    AffineMatrix in = c.m;
    // invert works in place and must reach the same elements as inverse, hence tolerance 0 below.
    EXPECT_TRUE(in.invert());
    EXPECT_TRUE(equivalent(in, inv, 0.0));
  }
}

TEST(LinearAffineMatrix, SingularMatricesDoNotInvert) {
  // The third matrix has determinant 1e-12 and is refused, while the uniform scale of 1e-8 in the
  // test above has determinant 1e-24 and inverts. A fixed limit on the determinant could not
  // satisfy both.
  AffineMatrix const cases[] = {
      AffineMatrix(0.0),
      fromRows({1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {1, 1, 1}),     // two dependent rows
      fromRows({1, 0, 0}, {0, 1, 0}, {1, 1, 1e-12}, {0, 0, 0}), // flat to 1e-12
      fromRows({std::nan(""), 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}),
  };
  for (AffineMatrix const& m : cases) {
    AffineMatrix in = m;
    EXPECT_FALSE(in.invert());
    for (int i = 0; i < 12; ++i) {
      // NaN differs from itself, so this skips the NaN element, which EXPECT_EQ could never match.
      if (m.m[i] == m.m[i]) {
        EXPECT_EQ(in.m[i], m.m[i]) << "unchanged on failure";
      }
    }
    EXPECT_TRUE(equivalent(m.inverse(), AffineMatrix::Identity, 0.0));
    // Starts as true so that a normalMatrix that forgets to report failure is noticed; the
    // identity it returns would not reveal the failure by itself.
    bool ok = true;
    EXPECT_TRUE(equivalent(m.normalMatrix(ok), AffineMatrix::Identity, 0.0));
    EXPECT_FALSE(ok);
  }
}

TEST(LinearAffineMatrix, NormalMatrixIsSignedInverseTransposeWithoutTranslation) {
  struct Case {
    char const* what;
    AffineMatrix m;
  };
  Case const cases[] = {
      {"non-uniform scale", fromRows({2, 0, 0}, {0, 1, 0}, {0, 0, 4}, {9, 9, 9})},
      {"shear", fromRows({1, 0, 0}, {1, 1, 0}, {0, 2, 1}, {1, 2, 3})},
      {"mirror and scale", fromRows({-3, 0, 0}, {0, 1, 0}, {0, 1, 2}, {0, 0, 5})},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    AffineMatrix const n = c.m.normalMatrix(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(n.m[9], 0.0);
    EXPECT_EQ(n.m[10], 0.0);
    EXPECT_EQ(n.m[11], 0.0);
    AffineMatrix const inv = c.m.inverse();
    // A negative determinant negates the whole transpose. The mirror case has determinant -3 * (1
    // * 2) = -6, so sign is -1; the scale by 2, 1 and 4 keeps +1 and gives a diagonal of 0.5, 1
    // and 0.25.
    double const sign = c.m.det3x3() < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(n.m[i * 3 + j], sign * inv.m[j * 3 + i], 1e-15);
    // Applied as a point transform, it keeps normals perpendicular to transformed tangents.
    Normal const nrm(1, 2, -1);
    Vector const tangents[2] = {Vector(1, 0, 1), Vector(2, -1, 0)};
    Point const np = nrm.asPoint() * n;
    for (Vector const& t : tangents) {
      // Guards the test data: each tangent must be perpendicular to nrm before the transform, or
      // the next check would mean nothing.
      ASSERT_NEAR(dot(nrm, t), 0.0, 1e-15);
      EXPECT_NEAR(dot(np.asVector(), t * c.m), 0.0, 1e-13);
    }
  }
  // A mirror in x: the mirrored surface's geometric normal flips in x, and the sign of the
  // determinant flips it back, matching the reversed winding of the mirrored triangles.
  bool ok = false;
  AffineMatrix const mirrorX = fromRows({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
  // The inverse transpose has the diagonal (-1, 1, 1), and the negative determinant turns it into
  // (1, -1, -1): x is kept and y reversed.
  expectNear(Vector(1, 0, 0) * mirrorX.normalMatrix(ok), Vector(1, 0, 0), 0.0);
  expectNear(Vector(0, 1, 0) * mirrorX.normalMatrix(ok), Vector(0, -1, 0), 0.0);
}

TEST(LinearAffineMatrix, FrameMapsFrameCoordinatesToWorldAndBack) {
  Point const o(1, 2, 3);
  // Normal scales both axes to unit length. As they are also perpendicular, their cross product is
  // a unit vector and f is a rigid frame with determinant 1.
  Normal const x(1, 1, 0), y(-1, 1, 0);
  Vector const z = cross(x, y);
  AffineMatrix f;
  f.setFrame(o, x, y, z);
  expectNear(Point(0, 0, 0) * f, o, 0.0);
  expectNear(Point(2, 0, 0) * f, o + 2.0 * x, 1e-15);
  expectNear(Point(0, 0, 3) * f, o + 3.0 * z, 1e-15);
  EXPECT_NEAR(f.det3x3(), 1.0, 1e-15);
  AffineMatrix toFrame = f;
  ASSERT_TRUE(toFrame.invert());
  expectNear((o + 1.5 * y - 0.5 * z) * toFrame, Point(0, 1.5, -0.5), 1e-15);
}

TEST(LinearAffineMatrix, MirrorComposesTheReflectionAfterTheMatrix) {
  struct Case {
    char const* what;
    Plane plane;
    Point p, want;
  };
  Case const cases[] = {
      {"x = 1", Plane(Point(1, 0, 0), Normal::unitX), {3, 5, 7}, {-1, 5, 7}},
      {"through the origin, normal flipped", Plane(origin, -Normal::unitZ), {1, 2, 3}, {1, 2, -3}},
      {"oblique x + y = 2", Plane(Point(1, 1, 0), Normal(1, 1, 0)), {0, 0, 4}, {2, 2, 4}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix m(1.0);
    // Starting from the identity leaves just the reflection. For x + y = 2 the point (0, 0, 4)
    // lies sqrt(2) from the plane and moves twice that along the normal, by (2, 2, 0).
    m.mirror(c.plane);
    expectNear(c.p * m, c.want, 1e-15);
    expectNear(c.plane.point * m, c.plane.point, 1e-15); // points on the plane stay
    EXPECT_NEAR(m.det3x3(), -1.0, 1e-15);
    AffineMatrix twice = m;
    twice.mirror(c.plane);
    EXPECT_TRUE(equivalent(twice, AffineMatrix::Identity, 1e-15));
  }
  // this = this * R: the translation comes first.
  AffineMatrix t = translation(1, 0, 0);
  t.mirror(Plane(origin, Normal::unitX));
  // (2, 0, 0) moves to (3, 0, 0) and flips to (-3, 0, 0); reflecting first would give x = -2 + 1 =
  // -1.
  expectNear(Point(2, 0, 0) * t, Point(-3, 0, 0), 0.0);
  // An invalid plane leaves the matrix alone.
  AffineMatrix u = translation(1, 2, 3);
  u.mirror(Plane());
  EXPECT_TRUE(equivalent(u, translation(1, 2, 3), 0.0));
}

TEST(LinearAffineMatrix, RotateTakesFromOntoToByTheMinimalRotation) {
  struct Case {
    char const* what;
    Normal from, to;
  };
  // Opposite directions have a zero cross product, so they do not determine an axis. Those cases
  // only require that from lands on to and that the result is still a rotation.
  Case const cases[] = {
      {"x to y", Normal::unitX, Normal::unitY},
      {"oblique", Normal(1, 2, 3), Normal(-1, 0, 2)},
      {"plane normal to z", Normal(0.1, -0.2, 0.97), Normal::unitZ},
      {"opposite", Normal::unitZ, -Normal::unitZ},
      {"opposite oblique", Normal(1, 1, 1), -Normal(1, 1, 1)},
      {"nearly equal", Normal(1, 1e-9, 0), Normal::unitX},
      {"equal", Normal(3, 4, 5), Normal(3, 4, 5)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix r(1.0);
    r.rotate(c.from, c.to);
    expectNear(c.from * r, c.to, 1e-15 * 4);
    EXPECT_NEAR(r.det3x3(), 1.0, 1e-14);
    EXPECT_LT(linearDiff(r * r.inverse(), AffineMatrix()), 1e-14);
    for (int i = 9; i < 12; ++i)
      EXPECT_EQ(r.m[i], 0.0);
    // Minimal: the axis from x to is left in place.
    Vector const axis = cross(c.from, c.to);
    // For unit inputs this length is the sine of the angle. It is zero or nearly so for the equal,
    // nearly equal and opposite cases, where rounding would dominate the axis, so they are left
    // out.
    if (axis.length() > 1e-6)
      expectNear(axis * r, axis, 1e-15 * 4);
  }
  AffineMatrix same(1.0);
  same.rotate(Normal(3, 4, 5), Normal(3, 4, 5));
  EXPECT_TRUE(equivalent(same, AffineMatrix::Identity, 0.0));
  // this = this * Rot: the translation is rotated too.
  AffineMatrix t = translation(1, 0, 0);
  t.rotate(Normal::unitX, Normal::unitY);
  expectNear(Point(0, 0, 0) * t, Point(0, 1, 0), 1e-15);
  expectNear(Point(1, 0, 0) * t, Point(0, 2, 0), 1e-15);
  // A quarter turn about z by the rotate function agrees with the matrix.
  AffineMatrix q(1.0);
  q.rotate(Normal::unitX, Normal::unitY);
  // Both sides come to (-3, 2, 4): the turn takes x to y and y to -x and leaves z alone.
  expectNear(Vector(2, 3, 4) * q, rotate(Vector(2, 3, 4), Normal::unitZ, kPi / 2), 1e-15 * 8);
}

TEST(LinearProjMatrix, RowMajorRowVectorTransform) {
  ProjMatrix m;
  for (int i = 0; i < 16; ++i)
    m.m[i] = i + 1;
  // X = x m0 + y m4 + z m8 + w m12, ..., W = x m3 + y m7 + z m11 + w m15.
  HPoint const h = HPoint(Point(1, 10, 100)) * m;
  // An HPoint made from a point has w = 1, so the last row is added once: x is 964 and w is 1300.
  EXPECT_EQ(h.x, 1 + 50 + 900 + 13);
  EXPECT_EQ(h.w, 4 + 80 + 1200 + 16);
  ProjMatrix t;
  t.m[12] = 5;
  ProjMatrix s;
  s.m[0] = 2;
  HPoint const p(1, 0, 0, 1);
  // Setting one element is enough because a default ProjMatrix is the identity. Here (1 + 5) * 2 =
  // 12, and in the other order 1 * 2 + 5 = 7.
  EXPECT_EQ((p * (t * s)).x, 12.0); // translate, then scale
  EXPECT_EQ((p * (s * t)).x, 7.0);
  ProjMatrix d;
  d.m[5] = 0.1;
  ProjMatrixFlt const f(d);
  EXPECT_EQ(f.m[5], 0.1f);
  EXPECT_EQ(ProjMatrix(f).m[5], static_cast<double>(0.1f));
  EXPECT_EQ(f.m[15], 1.0f);
}
