#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshCurve.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

// One triangle per scale: corners (0,0,0), (s,0,0), (0,s,0) stored as vertices 0, 1, 2.
struct Fixture {
  explicit Fixture(float s) : scale(s), v{0, 0, 0, s, 0, 0, 0, s, 0} {}
  double scale;
  float v[9];
  int t[3] = {0, 1, 2};
};

} // namespace

TEST(MeshCoord, SetFromPointThenEvaluateRoundTrips) {
  // Points in the triangle's plane, inside and outside it (setFromPoint does not clamp),
  // in units of the triangle's size.
  double const planar[][2] = {{0.25, 0.25}, {0.0, 0.0},  {1.0, 0.0},   {0.5, 0.5},
                              {-0.5, 2.0},  {3.0, -1.0}, {1e-3, 0.999}};
  for (float scale : {1.0f, 1e8f, 1e-8f}) {
    Fixture f(scale);
    for (auto const& q : planar) {
      Point const p(q[0] * scale, q[1] * scale, 0.0);
      MeshCoord c;
      c.setFromPoint(0, f.v, f.t, p);
      ASSERT_TRUE(c.valid());
      EXPECT_NEAR(c.weights[0] + c.weights[1] + c.weights[2], 1.0, 1e-12);
      EXPECT_NEAR(c.weights[1], q[0], 1e-9);
      EXPECT_NEAR(c.weights[2], q[1], 1e-9);
      EXPECT_LE(zoLinear::distance(c.evaluate(f.v, f.t), p), 1e-9 * scale) << scale;
    }
    // A point off the plane comes back as its projection onto the plane.
    MeshCoord c;
    c.setFromPoint(0, f.v, f.t, Point(0.2 * scale, 0.3 * scale, 5.0 * scale));
    EXPECT_LE(zoLinear::distance(c.evaluate(f.v, f.t), Point(0.2 * scale, 0.3 * scale, 0.0)),
              1e-9 * scale);
  }
}

TEST(MeshCoord, ProjectClampsToTheTriangle) {
  // Closest points on the unit right triangle, worked out by hand per region.
  struct Case {
    double p[3];
    double w[3];
  } const cases[] = {
      {{-1, -1, 5}, {1, 0, 0}},             // behind corner 0
      {{2, -1, 0}, {0, 1, 0}},              // beyond corner 1
      {{-1, 3, -2}, {0, 0, 1}},             // beyond corner 2
      {{0.5, -1, 0}, {0.5, 0.5, 0}},        // below edge 0-1: its midpoint
      {{-2, 0.25, 1}, {0.75, 0, 0.25}},     // left of edge 2-0
      {{1, 1, 0}, {0, 0.5, 0.5}},           // beyond edge 1-2: its midpoint
      {{0.25, 0.25, 3}, {0.5, 0.25, 0.25}}, // above the inside
  };
  for (float scale : {1.0f, 1e6f, 1e-6f}) {
    Fixture f(scale);
    for (Case const& c : cases) {
      MeshCoord coord;
      Point const p(c.p[0] * scale, c.p[1] * scale, c.p[2] * scale);
      ASSERT_TRUE(coord.project(0, f.v, f.t, p));
      EXPECT_EQ(coord.triangle, 0);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(coord.weights[k], c.w[k], 1e-9) << "corner " << k;
    }
  }
}

TEST(MeshCoord, DegenerateTrianglesAreRefusedOrSnapped) {
  // Collinear corners (0,0,0), (1,0,0), (2,0,0), and a triangle with a repeated corner.
  float const v[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  int const collinear[] = {0, 1, 2};
  int const repeated[] = {0, 0, 1};
  for (int const* t : {collinear, repeated}) {
    MeshCoord coord(0.2, 0.3, 0.5, 7);
    EXPECT_FALSE(coord.project(0, v, t, Point(0.5, 1, 0)));
    EXPECT_EQ(coord.triangle, 7);
    EXPECT_EQ(coord.weights[2], 0.5);
    double w[3] = {9, 9, 9};
    EXPECT_FALSE(MeshCoordBase::projectBase(Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0),
                                            Point(0, 1, 0), w));
    EXPECT_EQ(w[0], 9);
  }
  // setFromPoint on a degenerate triangle names the corner nearest the point.
  MeshCoord coord;
  coord.setFromPoint(0, v, collinear, Point(1.9, 0.2, 0));
  EXPECT_EQ(coord.triangle, 0);
  EXPECT_EQ(coord.weights[2], 1.0);
  EXPECT_EQ(coord.weights[0] + coord.weights[1], 0.0);

  MeshCoord none;
  EXPECT_FALSE(none.project(-1, v, collinear, Point(0, 0, 0)));
  EXPECT_FALSE(none.project(0, nullptr, collinear, Point(0, 0, 0)));
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.evaluate(v, collinear), Point(0, 0, 0));
  Fixture f(1);
  EXPECT_FALSE(none.project(0, f.v, f.t, Point(NAN, 0, 0)));
}

TEST(MeshCoord, NonFiniteCornersCountAsDegenerate) {
  // The unit right triangle with one corner replaced by a NaN or infinite coordinate.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const inf = std::numeric_limits<float>::infinity();
  int const t[3] = {0, 1, 2};
  for (int corner = 0; corner < 3; ++corner) {
    for (float bad : {nan, inf, -inf}) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << " x = " << bad);
      float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
      v[3 * corner] = bad;
      MeshCoord coord(0.2, 0.3, 0.5, 7);
      EXPECT_FALSE(coord.project(0, v, t, Point(0.25, 0.25, 0)));
      EXPECT_EQ(coord.triangle, 7);
      EXPECT_EQ(coord.weights[0], 0.2);
      Point c[3] = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
      c[corner].x = bad;
      double w[3] = {9, 9, 9};
      EXPECT_FALSE(MeshCoordBase::projectBase(c[0], c[1], c[2], Point(0.25, 0.25, 0), w));
      EXPECT_EQ(w[0], 9);
      // setFromPoint snaps to the nearest corner with a finite distance: (1, 0, 0) beside the
      // point, else the origin (squared distances 0.82 against 1.62 for (0, 1, 0)).
      coord.setFromPoint(0, v, t, Point(0.9, 0.1, 0));
      int const want = corner == 1 ? 0 : 1;
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(coord.weights[k], k == want ? 1.0 : 0.0) << k;
    }
  }
}

TEST(MeshCoord, OnVertexAndOnEdgeUseDistanceToTheCorners) {
  // Unit right triangle; edge k runs from corner k to corner k + 1.
  struct Case {
    double w[3];
    int vertex; // expected corner, or -1
    int edge;   // expected edge, or -1
  } const cases[] = {
      {{1, 0, 0}, 0, 0},            // at corner 0: also on edges 0 and 2, the first wins
      {{0, 1e-4, 1 - 1e-4}, 2, 1},  // within the tolerance of corner 2
      {{0.5, 0.5, 0}, -1, 0},       // midpoint of edge 0-1
      {{0, 0.3, 0.7}, -1, 1},       // on edge 1-2
      {{0.6, 0, 0.4}, -1, 2},       // on edge 2-0
      {{0.5, 0.4995, 5e-4}, -1, 0}, // just inside edge 0-1
      {{0.4, 0.3, 0.3}, -1, -1},    // inside
  };
  double const tol = 1e-3;
  for (float scale : {1.0f, 1e5f}) {
    Fixture f(scale);
    for (Case const& c : cases) {
      MeshCoord coord(c.w[0], c.w[1], c.w[2], 0);
      int k = -7;
      EXPECT_EQ(coord.onVertex(f.v, f.t, tol * scale, &k), c.vertex >= 0);
      if (c.vertex >= 0) {
        EXPECT_EQ(k, c.vertex);
      }
      k = -7;
      EXPECT_EQ(coord.onEdge(f.v, f.t, tol * scale, &k), c.edge >= 0);
      if (c.edge >= 0) {
        EXPECT_EQ(k, c.edge);
      }
    }
  }
  MeshCoord invalid;
  Fixture f(1);
  EXPECT_FALSE(invalid.onVertex(f.v, f.t, 1.0, nullptr));
  EXPECT_FALSE(invalid.onEdge(f.v, f.t, 1.0, nullptr));
}

TEST(MeshCurve, HoldsCoordinatesInOrder) {
  zo::Reference<MeshCurve> curve(
      new MeshCurve({MeshCoord(1, 0, 0, 3), MeshCoord(0, 1, 0, 4)}, true));
  EXPECT_EQ(curve->size(), 2);
  EXPECT_TRUE(curve->isClosed());
  EXPECT_EQ(curve->getCoord(1).triangle, 4);
  EXPECT_FALSE(curve->getCoord(2).valid());
  EXPECT_FALSE((*curve)[-1].valid());
}
