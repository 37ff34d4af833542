#include "Geometry/alg/mesh/zoGeomMeshMassCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"

using namespace zoGeom;
using Meshes = zo::list<zo::Reference<CompactMesh>>;

namespace {

double const pi = 3.14159265358979323846;

void expectMoments(MeshMassCalculator& calc, double const* first, double const* second, double tol,
                   char const* what) {
  for (int a = 0; a < 3; ++a) {
    double m[3], s[3];
    calc.calculateFirstMom(m[0], m[1], m[2], MeshMassCalculator::Axis(a));
    calc.calculateSecondMom(s[0], s[1], s[2], MeshMassCalculator::Axis(a));
    for (int d = 0; d < 3; ++d) {
      EXPECT_NEAR(m[d], first[d], tol * std::fabs(first[d]) + 1e-300) << what << " axis " << a;
      EXPECT_NEAR(s[d], second[d], tol * std::fabs(second[d]) + 1e-300) << what << " axis " << a;
    }
  }
}

} // namespace

// The unit cube: area 6, volume 1, centroid (0.5, 0.5, 0.5); the integral of x over it is 1/2,
// of x^2 is 1/3, on every axis. Reversed, the volume and moments change sign, nothing else.
TEST(MeshMassCalculator, UnitCube) {
  zo::Reference<CompactMesh> cube = new CompactMesh;
  float const range[2] = {0.0f, 1.0f};
  constructCube(range, *cube);
  Meshes meshes{cube};
  MeshMassCalculator calc(meshes);
  EXPECT_NEAR(calc.calculateArea(), 6.0, 1e-6);
  EXPECT_NEAR(calc.calculateVolume(), 1.0, 1e-12);
  double c[3];
  calc.calculateCentroid(c[0], c[1], c[2]);
  for (double v : c)
    EXPECT_NEAR(v, 0.5, 1e-7);
  double const first[3] = {0.5, 0.5, 0.5}, second[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  expectMoments(calc, first, second, 1e-7, "cube");

  for (int t = 0; t < cube->getNumTriangles(); ++t)
    std::swap(cube->getTriangles()[t][1], cube->getTriangles()[t][2]);
  EXPECT_NEAR(calc.calculateVolume(), -1.0, 1e-12);
  EXPECT_NEAR(calc.calculateArea(), 6.0, 1e-6);
  double const nfirst[3] = {-0.5, -0.5, -0.5}, nsecond[3] = {-1.0 / 3, -1.0 / 3, -1.0 / 3};
  expectMoments(calc, nfirst, nsecond, 1e-7, "reversed cube");

  double m[3] = {7, 7, 7};
  calc.calculateFirstMom(m[0], m[1], m[2], MeshMassCalculator::Axis(3));
  EXPECT_EQ(m[0] + m[1] + m[2], 0.0);
}

// A tetrahedron against its closed forms: V = |det| / 6, the integral of x_a is V times the
// mean corner, that of x_a^2 is V / 20 (sum of squares + square of the sum).
TEST(MeshMassCalculator, TetrahedronClosedForms) {
  float const p[4][3] = {
      {0.3f, -0.2f, 0.1f}, {1.7f, 0.4f, -0.3f}, {0.2f, 1.9f, 0.5f}, {0.6f, 0.5f, 1.4f}};
  double e[3][3];
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 3; ++d)
      e[i][d] = double(p[i + 1][d]) - p[0][d];
  double const det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                     e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                     e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  ASSERT_GT(det, 0.0); // corners 1, 2, 3 counter-clockwise seen from outside face 0's opposite
  zo::Reference<CompactMesh> tet = new CompactMesh;
  zoGeomTest::setMesh({p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1],
                       p[2][2], p[3][0], p[3][1], p[3][2]},
                      {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, *tet);
  double const V = det / 6.0;
  double first[3], second[3];
  for (int d = 0; d < 3; ++d) {
    double s = 0.0, s2 = 0.0;
    for (int i = 0; i < 4; ++i) {
      s += p[i][d];
      s2 += double(p[i][d]) * p[i][d];
    }
    first[d] = V * s / 4.0;
    second[d] = V / 20.0 * (s2 + s * s);
  }
  Meshes meshes{tet};
  MeshMassCalculator calc(meshes);
  EXPECT_NEAR(calc.calculateVolume(), V, 1e-12 * V);
  expectMoments(calc, first, second, 1e-6, "tetrahedron");
}

// Spheres of radius r converge to 4/3 pi r^3 and, for the integral of x^2, 4 pi r^5 / 15, the
// error shrinking with resolution, at every scale alike.
TEST(MeshMassCalculator, SpheresConverge) {
  for (double r : {1e-3, 1.0, 1e3}) {
    double lastVolumeError = 1.0, lastMomentError = 1.0;
    for (int b : {8, 16, 32}) {
      zo::Reference<CompactMesh> s = new CompactMesh;
      constructSphere(zoLinear::Point(0, 0, 0), float(r), b, *s);
      Meshes meshes{s};
      MeshMassCalculator calc(meshes);
      double const volumeError =
          std::fabs(calc.calculateVolume() / (4.0 / 3.0 * pi * r * r * r) - 1);
      double sx, sy, sz;
      calc.calculateSecondMom(sx, sy, sz, MeshMassCalculator::X);
      double const momentError = std::fabs(sx / (4.0 * pi * std::pow(r, 5) / 15.0) - 1);
      EXPECT_LT(volumeError, lastVolumeError) << r << " " << b;
      EXPECT_LT(momentError, lastMomentError) << r << " " << b;
      lastVolumeError = volumeError;
      lastMomentError = momentError;
    }
    EXPECT_LT(lastVolumeError, 0.01) << r;
    EXPECT_LT(lastMomentError, 0.02) << r;
  }
}

// Centroid: the plain mean of the meshes' own centroids; a mesh without area is left out and an
// empty list gives the origin (not a division by zero).
TEST(MeshMassCalculator, CentroidOfSeveralMeshes) {
  zo::Reference<CompactMesh> small = new CompactMesh, big = new CompactMesh, flat = new CompactMesh;
  float const r1[2] = {0.0f, 1.0f}, r2[2] = {10.0f, 30.0f};
  constructCube(r1, *small);
  constructCube(r2, *big);
  zoGeomTest::setMesh({5, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 1, 2}, *flat);
  Meshes meshes{small, flat, big};
  MeshMassCalculator calc(meshes);
  double c[3];
  calc.calculateCentroid(c[0], c[1], c[2]);
  for (double v : c)
    EXPECT_NEAR(v, (0.5 + 20.0) / 2, 1e-5);
  double add[3] = {1, 1, 1};
  calc.meshCentroid(add[0], add[1], add[2]);
  EXPECT_NEAR(add[0], 1 + 0.5 + 20.0, 1e-5);

  Meshes none;
  MeshMassCalculator nothing(none);
  nothing.calculateCentroid(c[0], c[1], c[2]);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 0.0);
  EXPECT_EQ(nothing.calculateVolume(), 0.0);
  EXPECT_EQ(nothing.calculateArea(), 0.0);
}

// The bunny is closed: moving it keeps its volume.
TEST(MeshMassCalculator, BunnyVolumeUnderTranslation) {
  ZO_REQUIRE_MESHES();
  zo::Reference<CompactMesh> bunny = new CompactMesh;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), *bunny));
  Meshes meshes{bunny};
  MeshMassCalculator calc(meshes);
  double const v0 = calc.calculateVolume();
  ASSERT_GT(std::fabs(v0), 0.0);
  for (int i = 0; i < bunny->getNumVertices(); ++i) {
    MeshVertex& p = bunny->getVertices()[i];
    p.set(p.x + 0.25f, p.y - 0.125f, p.z + 0.5f);
  }
  EXPECT_NEAR(calc.calculateVolume(), v0, 1e-4 * std::fabs(v0));
}
