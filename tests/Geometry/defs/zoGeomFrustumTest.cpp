#include "Geometry/defs/zoGeomFrustum.h"

#include "Base/zoLinear/zoLinearFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

using zoGeom::Frustum;
using zoLinear::Point;
using zoLinear::Vector;

namespace {

int const kFaces[6][4] = {{0, 1, 2, 3}, {0, 1, 5, 4}, {0, 3, 7, 4},
                          {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 6, 7}};

Point mean(Frustum const& f, int const* idx, int n) {
  Point s;
  for (int i = 0; i < n; ++i)
    s += f.getCorner(idx[i]).asVector();
  return Point(s.x / n, s.y / n, s.z / n);
}

// Planes point outwards: the centre is behind every plane, every corner lies on the planes of
// its faces and behind the others, and a point pushed out through a face is outside that
// plane only.
void checkOutward(Frustum const& f, double scale) {
  int const all[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  Point const centre = mean(f, all, 8);
  double const tol = 1e-12 * scale;
  for (int k = 0; k < 6; ++k) {
    zoLinear::Plane const& pl = f.getPlane(k);
    ASSERT_TRUE(pl.isValid()) << "plane " << k;
    EXPECT_NEAR(pl.normal.length(), 1.0, 1e-12);
    EXPECT_LT(pl.eval(centre), 0.0) << "plane " << k;
    for (int c = 0; c < 8; ++c) {
      bool onFace = false;
      for (int j = 0; j < 4; ++j)
        onFace |= kFaces[k][j] == c;
      if (onFace) {
        EXPECT_NEAR(pl.eval(f.getCorner(c)), 0.0, tol) << "plane " << k << " corner " << c;
      } else {
        EXPECT_LT(pl.eval(f.getCorner(c)), 0.0) << "plane " << k << " corner " << c;
      }
    }
    Point const fc = mean(f, kFaces[k], 4);
    Point const out = fc + 0.01 * (fc - centre);
    for (int j = 0; j < 6; ++j) {
      if (j == k) {
        EXPECT_GT(f.getPlane(j).eval(out), 0.0) << "pushed through face " << k;
      } else {
        EXPECT_LT(f.getPlane(j).eval(out), 0.0) << "pushed through face " << k << ", plane " << j;
      }
    }
  }
}

} // namespace

TEST(Frustum, PlanesFaceOutwardsForBothCornerHandedness) {
  // A view pyramid cut at z = 1 and z = 3 (apex at the origin), at unit scale and at 1e6, and
  // mirrored in x so the corners wind the other way round.
  for (double scale : {1.0, 1e6}) {
    for (double mirror : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " mirror " << mirror);
      double const xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      Point corners[8];
      for (int i = 0; i < 8; ++i) {
        double const z = i < 4 ? 1.0 : 3.0;
        corners[i] = Point(mirror * xy[i & 3][0] * z * scale, xy[i & 3][1] * z * scale, z * scale);
      }
      Frustum f(corners);
      checkOutward(f, scale);
      Vector v = f.getVector();
      EXPECT_NEAR(v.x, 0.0, 1e-15);
      EXPECT_NEAR(v.z, 1.0, 1e-15);
      zoLinear::Line ray = f.getRay();
      EXPECT_NEAR(ray.getOrigin().z, scale, 1e-9 * scale);
      EXPECT_NEAR(ray.getDirection().z, 1.0, 1e-15);
    }
  }
}

TEST(Frustum, IdentityProjectionGivesTheCanonicalCube) {
  Frustum f = Frustum::fromInverseProjection(zoLinear::ProjMatrix());
  EXPECT_EQ(f.getCorner(0), Point(-1, -1, -1));
  EXPECT_EQ(f.getCorner(2), Point(1, 1, -1));
  EXPECT_EQ(f.getCorner(6), Point(1, 1, 1));
  // Face 1 is y = -1, face 2 x = -1, face 3 x = 1, face 4 y = 1; the caps are z = -1 and z = 1.
  Vector const normals[6] = {Vector(0, 0, -1), Vector(0, -1, 0), Vector(-1, 0, 0),
                             Vector(1, 0, 0),  Vector(0, 1, 0),  Vector(0, 0, 1)};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(zoLinear::distance(Point(f.getPlane(k).normal.asPoint()), normals[k].asPoint()),
                0.0, 1e-15)
        << "plane " << k;
    EXPECT_NEAR(f.getPlane(k).eval(zoLinear::origin), -1.0, 1e-15);
  }
  checkOutward(f, 1.0);
}

TEST(Frustum, InversePerspectiveGivesTheViewPyramid) {
  // Perspective looking down -z with near 1, far 10, x scale a = 1 and y scale b = 2. Its inverse
  // in column form is [[1/a,0,0,0],[0,1/b,0,0],[0,0,0,-1],[0,0,1/d,c/d]] with
  // c = -(f + n)/(f - n) and d = -2fn/(f - n); row vectors use the transpose.
  double const n = 1, fz = 10, a = 1, b = 2;
  double const c = -(fz + n) / (fz - n), d = -2 * fz * n / (fz - n);
  double const col[4][4] = {
      {1 / a, 0, 0, 0}, {0, 1 / b, 0, 0}, {0, 0, 0, -1}, {0, 0, 1 / d, c / d}};
  zoLinear::ProjMatrix inv;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      inv.m[r * 4 + k] = col[k][r];
  Frustum f = Frustum::fromInverseProjection(inv);
  // Near corners at z = -n with |x| = n/a, |y| = n/b; far corners at z = -f.
  Point const expect[8] = {Point(-1, -0.5, -1), Point(1, -0.5, -1),  Point(1, 0.5, -1),
                           Point(-1, 0.5, -1),  Point(-10, -5, -10), Point(10, -5, -10),
                           Point(10, 5, -10),   Point(-10, 5, -10)};
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(zoLinear::distance(f.getCorner(i), expect[i]), 0.0, 1e-12) << "corner " << i;
  checkOutward(f, 10.0);
  Vector v = f.getVector();
  EXPECT_NEAR(v.z, -1.0, 1e-15);
  EXPECT_NEAR(f.getRay().getOrigin().z, -1.0, 1e-12);
}

TEST(Frustum, DegenerateCornersGiveInvalidPlanesNotNaN) {
  Frustum f; // all corners at the origin
  for (int k = 0; k < 6; ++k) {
    EXPECT_FALSE(f.getPlane(k).isValid());
    EXPECT_EQ(f.getPlane(k).eval(Point(5, 5, 5)), 0.0);
  }
  EXPECT_EQ(f.getVector(), Vector());
}
