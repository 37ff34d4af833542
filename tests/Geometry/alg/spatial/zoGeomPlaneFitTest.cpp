#include "Geometry/alg/spatial/zoGeomPlaneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomPointMesh.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

namespace {

using zoLinear::Normal;
using zoLinear::Plane;
using zoLinear::Point;
using zoLinear::Vector;

double const kDeg = 180.0 / 3.141592653589793;

// Unit eigenvector of the smallest eigenvalue of the symmetric 3 x 3 matrix (cyclic Jacobi),
// and the eigenvalues ascending.
void smallestEigen(double const (&m)[3][3], Vector& vec, double (&vals)[3]) {
  double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[i][j] = m[i][j];
  for (int sweep = 0; sweep < 50; ++sweep) {
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-300)
          continue;
        double const th = 0.5 * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
        double const c = std::cos(th), s = std::sin(th);
        for (int k = 0; k < 3; ++k) {
          double const akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          double const apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          double const vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int order[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (a[order[j]][order[j]] < a[order[i]][order[i]])
        std::swap(order[i], order[j]);
  for (int i = 0; i < 3; ++i)
    vals[i] = a[order[i]][order[i]];
  vec = Vector(v[0][order[0]], v[1][order[0]], v[2][order[0]]);
}

void scatter(std::vector<Point> const& pts, double (&m)[3][3]) {
  Vector c;
  for (Point const& p : pts)
    c += p.asVector();
  c /= (double)pts.size();
  for (auto& row : m)
    for (double& e : row)
      e = 0;
  for (Point const& p : pts) {
    Vector const d = p.asVector() - c;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m[i][j] += d[i] * d[j];
  }
}

double angleDeg(Vector const& a, Vector const& b) {
  double const c = std::fabs(zoLinear::dot(a, b)) / (a.length() * b.length());
  return std::acos(std::fmin(1.0, c)) * kDeg;
}

TEST(PlaneFit, LiftedUnitSquareIsExact) {
  // Deviations from the centroid (0.5, 0.5, 2) are +-0.5 in x and y and 0 in z, so
  // M = diag(1, 1, 0): pivots in columns 0 and 1 with M[0][2] = M[1][2] = 0, normal (0, 0, 1).
  Point const pts[4] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
  Plane pl;
  EXPECT_EQ(zoGeom::fit(4, pts, pl), 2);
  EXPECT_EQ(pl.point, Point(0.5, 0.5, 2));
  EXPECT_EQ(pl.normal, Vector(0, 0, 1));
}

// Exact planes at several tilts and scales. The sign is the table's: the reduced rows give the
// null vector with a component of +1 at the first free column, z when the plane is not vertical,
// else y, else x.
TEST(PlaneFit, ExactPlanesAtAnyScaleAndTilt) {
  Vector const normals[] = {Vector(0, 0, 1),     Vector(0.6, 0, -0.8), Vector(1, 2, 3),
                            Vector(-1, 1, 0.01), Vector(0, 1, 0),      Vector(1, 0, 0),
                            Vector(3, -4, 0),    Vector(-0.2, 0.1, -1)};
  double const scales[] = {1e-8, 1e-6, 1e-3, 1.0, 1e3, 1e8};
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (Vector const& n0 : normals) {
    Normal const n(n0);
    Normal const e1(n.orthogonalVector());
    Normal const e2(zoLinear::cross(n, e1));
    Vector expect = n;
    double const lead = n.z != 0 ? n.z : (n.y != 0 ? n.y : n.x);
    if (lead < 0)
      expect = -expect;
    for (double s : scales) {
      Point const o(0.3 * s, -0.2 * s, 0.5 * s);
      std::vector<Point> pts;
      for (int i = 0; i < 9; ++i)
        pts.push_back(o + (s * u(rng)) * e1 + (s * u(rng)) * e2);
      Plane pl;
      ASSERT_EQ(zoGeom::fit((int)pts.size(), pts.data(), pl), 2) << n0.x << " " << s;
      EXPECT_NEAR((pl.normal - expect).length(), 0.0, 1e-12) << n0.x << " " << n0.y << " " << s;
      EXPECT_NEAR(pl.eval(o), 0.0, 1e-12 * s);
    }
  }
}

TEST(PlaneFit, CollinearAndCoincidentSets) {
  struct Case {
    Vector dir;
  } const cases[] = {{Vector(1, 0, 0)}, {Vector(0, 1, 0)}, {Vector(0, 0, 1)}, {Vector(1, 2, -3)}};
  for (double s : {1e-7, 1.0, 1e7}) {
    for (Case const& c : cases) {
      std::vector<Point> pts;
      for (int i = 0; i < 5; ++i)
        pts.push_back(Point(s, 2 * s, -s) + (s * (i * i - 3)) * c.dir);
      Plane pl;
      EXPECT_EQ(zoGeom::fit(5, pts.data(), pl), 1);
      EXPECT_NEAR(pl.normal.length(), 1.0, 1e-15);
      EXPECT_NEAR(zoLinear::dot(pl.normal, Normal(c.dir)), 0.0, 1e-12);
    }
    Point const same[3] = {{s, -s, 3 * s}, {s, -s, 3 * s}, {s, -s, 3 * s}};
    Plane pl;
    EXPECT_EQ(zoGeom::fit(3, same, pl), 0);
    EXPECT_EQ(pl.point, same[0]);
    EXPECT_EQ(pl.normal, Vector(0, 0, 1));
  }
}

TEST(PlaneFit, NoPointsAndNonFiniteInput) {
  Plane pl(Point(7, 7, 7), Normal(1, 0, 0));
  EXPECT_EQ(zoGeom::fit(0, nullptr, pl), 0);
  EXPECT_EQ(pl.point, zoLinear::origin);
  EXPECT_EQ(pl.normal, Vector(0, 0, 1));
  Point const one(1, 2, 3);
  pl = Plane();
  EXPECT_EQ(zoGeom::fit(-3, &one, pl), 0);
  EXPECT_EQ(pl.normal, Vector(0, 0, 1));
  zoGeom::PointMesh empty;
  pl = Plane();
  EXPECT_EQ(zoGeom::fit(empty, pl), 0);
  EXPECT_EQ(pl.normal, Vector(0, 0, 1));

  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf}) {
    Point const pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, bad, 0}, {1, 1, 0}};
    EXPECT_EQ(zoGeom::fit(4, pts, pl), 0);
    EXPECT_FALSE(pl.isValid());
  }
}

// The normal against an eigen solve of the same scatter matrix, within the bounds the header
// states, for rings of any tilt and for rings whose normal lies within 2 degrees of the xy plane
// (where the reduction alone can be off by up to 90 degrees).
TEST(PlaneFit, NoisySetsStayNearTheSmallestEigenvector) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  double worstRing = 0, worstVertical = 0, worstSquare = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    // A vertex and its six neighbours on the unit circle, heights within 10 % of the edge length,
    // the whole ring tilted and moved; every other ring stands nearly upright.
    Normal const axis =
        trial % 2 ? Normal(u(rng), u(rng), u(rng)) : Normal(u(rng), u(rng), 0.035 * u(rng));
    Normal const e1(axis.orthogonalVector());
    Normal const e2(zoLinear::cross(axis, e1));
    Point const o(10 * u(rng), 10 * u(rng), 10 * u(rng));
    std::vector<Point> ring;
    for (int k = 0; k < 6; ++k) {
      double const a = k * 3.141592653589793 / 3 + 0.2 * u(rng);
      ring.push_back(o + std::cos(a) * e1 + std::sin(a) * e2 + (0.1 * u(rng)) * axis);
    }
    ring.push_back(o + (0.1 * u(rng)) * axis);
    double m[3][3], vals[3];
    Vector eig;
    scatter(ring, m);
    smallestEigen(m, eig, vals);
    Plane pl;
    ASSERT_EQ(zoGeom::fit(7, ring.data(), pl), 2);
    double& worst = trial % 2 ? worstRing : worstVertical;
    worst = std::fmax(worst, angleDeg(pl.normal, eig));

    std::vector<Point> sq;
    for (int k = 0; k < 8; ++k)
      sq.push_back(Point(u(rng), u(rng), 0.1 * u(rng)));
    scatter(sq, m);
    smallestEigen(m, eig, vals);
    ASSERT_EQ(zoGeom::fit(8, sq.data(), pl), 2);
    if (vals[0] < 0.1 * vals[1])
      worstSquare = std::fmax(worstSquare, angleDeg(pl.normal, eig));
  }
  EXPECT_LT(worstRing, 0.01);
  EXPECT_LT(worstVertical, 0.01);
  EXPECT_LT(worstSquare, 0.1);
}

// Large sets run in blocks on the pool: the same bits on one thread and several, and the float
// mesh form agrees with the point form.
TEST(PlaneFit, PooledSumsDoNotDependOnTheThreadCount) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(-1, 1);
  int const n = 50000;
  zoGeom::PointMesh mesh(n);
  std::vector<Point> pts(n);
  for (int i = 0; i < n; ++i) {
    zoGeom::MeshVertex& v = mesh.getVertices()[i];
    float const x = u(rng) + 3;
    v = zoGeom::MeshVertex(x, u(rng), 0.5f * x + 0.01f * u(rng));
    pts[i] = Point(v.x, v.y, v.z);
  }
  Plane ref;
  zoUtil::ThreadPool::setSharedThreadCount(1);
  int const r1 = zoGeom::fit(n, pts.data(), ref);
  for (int threads : {2, 5, 8}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    Plane pl, plMesh;
    EXPECT_EQ(zoGeom::fit(n, pts.data(), pl), r1);
    EXPECT_EQ(pl.point, ref.point);
    EXPECT_EQ(pl.normal, ref.normal);
    EXPECT_EQ(zoGeom::fit(mesh, plMesh), r1);
    EXPECT_EQ(plMesh.point, ref.point);
    EXPECT_EQ(plMesh.normal, ref.normal);
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

TEST(RecognizePlane, EveryPointIsTested) {
  double const tol = 1e-9;
  // Three points always lie on their plane; fewer are never a plane.
  std::vector<Point> tri = {{0, 0, 0}, {1, 0, 0.5}, {0, 1, -2}};
  Plane pl;
  EXPECT_TRUE(zoGeom::recognizePlane(tri, pl, tol));
  EXPECT_NEAR(pl.eval(Point(1, 1, -1.5)), 0.0, 1e-12);
  std::vector<Point> two = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(zoGeom::recognizePlane(two, pl, tol));

  // A 10 x 10 grid in z = 0 centred on (0.5, 0.5), led by three points at (0.5, 0.5, 0.5).
  // By symmetry M is diagonal, so the fit is the plane z = 1.5 / 103 = 0.0146: every grid point
  // lies within 0.05 of it, the three leading points 0.485 away. Testing only the points from
  // index 3 on would call this planar.
  std::vector<Point> led(3, Point(0.5, 0.5, 0.5));
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      led.push_back(Point((i + 0.5) / 10, (j + 0.5) / 10, 0));
  Plane untouched(Point(9, 9, 9), Normal(0, 1, 0));
  EXPECT_FALSE(zoGeom::recognizePlane(led, untouched, 0.05));
  EXPECT_EQ(untouched.point, Point(9, 9, 9));
  EXPECT_EQ(untouched.normal, Vector(0, 1, 0));
  for (int k = 0; k < 3; ++k)
    led[k].z = 0;
  EXPECT_TRUE(zoGeom::recognizePlane(led, pl, tol));
  EXPECT_EQ(pl.normal, Vector(0, 0, 1));
  zoGeom::PointMesh none;
  EXPECT_FALSE(zoGeom::recognizePlane(none, pl, tol));
}

TEST(RecognizePlane, FacesOfTheQuadCube) {
  ZO_REQUIRE_MESHES();
  zoGeom::CompactMesh cube;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("cube_quad.obj"), cube));
  ASSERT_EQ(cube.getNumVertices(), 8);
  zoGeom::MeshVertex const* v = cube.getVertices();
  auto at = [&](int i) { return Point(v[i].x, v[i].y, v[i].z); };
  // The faces of the file (1-based there): each is a side of [-1, 1]^3.
  int const faces[6][4] = {{0, 3, 7, 4}, {3, 2, 6, 7}, {2, 1, 5, 6},
                           {1, 0, 4, 5}, {4, 7, 6, 5}, {0, 1, 2, 3}};
  for (auto const& f : faces) {
    std::vector<Point> pts;
    for (int i : f)
      pts.push_back(at(i));
    Plane pl;
    ASSERT_TRUE(zoGeom::recognizePlane(pts, pl, 1e-9));
    // The face's plane: its centroid is the axis point at distance 1, the normal that axis.
    Vector const c = pl.point.asVector();
    EXPECT_NEAR(c.length(), 1.0, 1e-15);
    EXPECT_NEAR(std::fabs(zoLinear::dot(pl.normal, c)), 1.0, 1e-15);
  }
  // Face 0 (y = -1) and one corner of the opposite face 2 (y = 1): the corner is 2 away from
  // face 0's plane, the best plane misses some point by far more than the tolerance.
  std::vector<Point> five;
  for (int i : faces[0])
    five.push_back(at(i));
  five.push_back(at(2));
  Plane pl;
  EXPECT_FALSE(zoGeom::recognizePlane(five, pl, 1e-3));
  // The whole cube as a point mesh is no plane either.
  EXPECT_FALSE(zoGeom::recognizePlane(cube, pl, 1e-3));
}

TEST(FitWithEndsOnPlane, PlaneHoldsBothEnds) {
  // A planar zig-zag in z = 1 between (0, 0, 1) and (4, 0, 1): its own plane.
  Point const zig[5] = {{0, 0, 1}, {1, 1, 1}, {2, -1, 1}, {3, 1, 1}, {4, 0, 1}};
  Plane pl;
  zoGeom::fitWithEndsOnPlane(5, zig, pl);
  EXPECT_EQ(pl.point, zig[0]);
  EXPECT_NEAR(std::fabs(pl.normal.z), 1.0, 1e-15);

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double s : {1e-6, 1.0, 1e6}) {
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<Point> pts;
      for (int i = 0; i < 6; ++i)
        pts.push_back(Point(s * u(rng), s * u(rng), s * u(rng)));
      zoGeom::fitWithEndsOnPlane(6, pts.data(), pl);
      ASSERT_TRUE(pl.isValid());
      EXPECT_NEAR(pl.normal.length(), 1.0, 1e-14);
      EXPECT_NEAR(pl.eval(pts.front()), 0.0, 1e-14 * s);
      EXPECT_NEAR(pl.eval(pts.back()), 0.0, 1e-14 * s);
    }
  }
}

TEST(FitWithEndsOnPlane, DegenerateInputGivesTheOriginWithAZeroNormal) {
  Point const loop[4] = {{1, 2, 3}, {2, 2, 3}, {2, 5, 3}, {1, 2, 3}};
  Point const two[2] = {{0, 0, 0}, {1, 0, 0}};
  double const nan = std::numeric_limits<double>::quiet_NaN();
  Point const bad[3] = {{0, 0, 0}, {1, 1, 0}, {nan, 0, 0}};
  struct Case {
    int n;
    Point const* pts;
  } const cases[] = {{4, loop}, {2, two}, {0, nullptr}, {3, bad}};
  for (Case const& c : cases) {
    Plane pl(Point(5, 5, 5), Normal(0, 0, 1));
    zoGeom::fitWithEndsOnPlane(c.n, c.pts, pl);
    EXPECT_EQ(pl.point, zoLinear::origin) << c.n;
    EXPECT_FALSE(pl.isValid()) << c.n;
  }
}

} // namespace
