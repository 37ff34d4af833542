#include "Geometry/alg/spatial/zoGeomFrustumTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"

namespace {

using zoGeom::Frustum;
using zoLinear::Point;
using zoLinear::PointFlt;

// The unit cube [0, 1]^3: corners 0-3 at z = 0, 4-7 at z = 1.
Frustum unitCube() {
  Point const c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  return Frustum(c);
}

// A view pyramid down -z with near n, far f and half-widths n/a, n/b at the near cap (the inverse
// of the usual perspective matrix, in row-vector form).
Frustum perspective(double n, double f, double a, double b) {
  double const c = -(f + n) / (f - n), d = -2 * f * n / (f - n);
  double const col[4][4] = {
      {1 / a, 0, 0, 0}, {0, 1 / b, 0, 0}, {0, 0, 0, -1}, {0, 0, 1 / d, c / d}};
  zoLinear::ProjMatrix inv;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      inv.m[r * 4 + k] = col[k][r];
  return Frustum::fromInverseProjection(inv);
}

TEST(FrustumPoint, BoundaryAndTolerance) {
  Frustum const f = unitCube();
  double const eps = zoLinear::epsilonTol;
  struct Case {
    Point p;
    bool contains, intersects;
  } const cases[] = {
      {{0.5, 0.5, 0.5}, true, true},
      {{1, 0.5, 0.5}, true, true},            // on a plane
      {{0, 0, 0}, true, true},                // a corner
      {{1 + eps / 2, 0.5, 0.5}, false, true}, // outside by less than the tolerance
      {{1 + 2 * eps, 0.5, 0.5}, false, false},
      {{0.5, 0.5, -0.1}, false, false},
      {{std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5}, false, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(zoGeom::contains(f, c.p), c.contains) << c.p.x << " " << c.p.z;
    EXPECT_EQ(zoGeom::pointFrustumIntersect(c.p, f), c.intersects) << c.p.x << " " << c.p.z;
  }
}

TEST(FrustumSegment, TheCasesOfTheTest) {
  Frustum const f = unitCube();
  PointFlt const inside(0.5f, 0.5f, 0.5f), out1(2, 0.5f, 0.5f), out2(-1, 0.5f, 0.5f);
  PointFlt out;
  // a inside: a. Only b inside: b.
  EXPECT_TRUE(zoGeom::lineFrustumIntersect(inside, out1, f, out));
  EXPECT_EQ(out, inside);
  EXPECT_TRUE(zoGeom::lineFrustumIntersect(out1, inside, f, out));
  EXPECT_EQ(out, inside);
  // Both ends beyond x = 1: false, out untouched.
  out = PointFlt(9, 9, 9);
  EXPECT_FALSE(zoGeom::lineFrustumIntersect(out1, PointFlt(3, 0.2f, 0.9f), f, out));
  EXPECT_EQ(out, PointFlt(9, 9, 9));
  // Through the cube from x = 2 to x = -1: a crossing on a side face x = 0 or x = 1.
  ASSERT_TRUE(zoGeom::lineFrustumIntersect(out1, out2, f, out));
  EXPECT_NEAR(out.y, 0.5f, 1e-6f);
  EXPECT_NEAR(out.z, 0.5f, 1e-6f);
  EXPECT_TRUE(std::fabs(out.x) < 1e-6f || std::fabs(out.x - 1) < 1e-6f) << out.x;
  // Beside the cube past the edge x = 1, y = 1: ends beyond different planes, no crossing.
  EXPECT_FALSE(zoGeom::lineFrustumIntersect(PointFlt(2, 0.5f, 0.5f), PointFlt(0.5f, 2, 0.5f), f));
  // NaN ends meet nothing.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(zoGeom::lineFrustumIntersect(PointFlt(nan, 0.5f, 0.5f), inside, f));
}

// Random segments against random view pyramids: whenever a dense sampling finds a point of the
// segment inside, the test must say so; whenever it says so, out lies on the segment and in the
// frustum (up to the float rounding of out, relative to the pyramid's size).
TEST(FrustumSegment, AgreesWithDenseSampling) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> u(0, 1);
  int hits = 0, crossings = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    double const n = 0.5 + u(rng), fz = n * (2 + 8 * u(rng));
    Frustum const f = perspective(n, fz, 0.5 + u(rng), 0.5 + u(rng));
    double const size = 2 * fz;
    auto randomPoint = [&] {
      return PointFlt((float)(size * (u(rng) - 0.5) * 1.5), (float)(size * (u(rng) - 0.5) * 1.5),
                      (float)(-fz * 1.3 * u(rng)));
    };
    PointFlt const a = randomPoint(), b = randomPoint();
    bool sampled = false;
    int const kSamples = 4000;
    for (int i = 0; i <= kSamples && !sampled; ++i) {
      double const t = (double)i / kSamples;
      Point const p = Point(a) + t * (Point(b) - Point(a));
      sampled = zoGeom::pointFrustumIntersect(p, f);
    }
    PointFlt out(1e9f, 1e9f, 1e9f);
    bool const hit = zoGeom::lineFrustumIntersect(a, b, f, out);
    if (sampled) {
      EXPECT_TRUE(hit) << "trial " << trial;
    }
    if (!hit)
      continue;
    ++hits;
    bool const endInside =
        zoGeom::pointFrustumIntersect(Point(a), f) || zoGeom::pointFrustumIntersect(Point(b), f);
    crossings += endInside ? 0 : 1;
    double const tol = 1e-6 * size;
    zoLinear::ParamLine const seg{Point(a), Point(b)};
    EXPECT_LE(zoLinear::distance(seg.projectBounded(Point(out), 0, 1), Point(out)), tol);
    for (int j = 0; j < 6; ++j)
      EXPECT_LE(f.getPlane(j).eval(Point(out)), tol) << "trial " << trial;
  }
  // The sample must exercise both accepting paths.
  EXPECT_GT(hits, 200);
  EXPECT_GT(crossings, 50);
}

} // namespace
