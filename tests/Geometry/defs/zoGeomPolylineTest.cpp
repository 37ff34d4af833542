/*
 * Evaluates polylines by parameter in 3D and 2D, measures length between parameters, and checks
 * bounds, construction and the closed flag. The 3D evaluation and length tests share makeL, whose
 * uneven parameters keep parameter distance apart from arc length and whose repeated last
 * parameter gives a segment with no parameter span. The 2D tests append vertices one by one to
 * watch the flag change, then evaluate a square built in one call.
 */
#include "Geometry/defs/zoGeomPolyline.h"

#include <gtest/gtest.h>

#include <cmath>

using zoGeom::Polyline;
using zoGeom::Polyline2d;
using zoLinear::Point;
using zoLinear::Point2;

namespace {

// An L: (0,0,0) -> (3,0,0) -> (3,4,0) with parameters 1, 2, 4 (uneven on purpose), plus a
// repeated parameter at the end to make a zero-span segment: (3,4,0) -> (3,4,9) at parameter 4.
Polyline makeL() {
  Point const pts[] = {Point(0, 0, 0), Point(3, 0, 0), Point(3, 4, 0), Point(3, 4, 9)};
  double const params[] = {1, 2, 4, 4};
  return Polyline(4, pts, params);
}

} // namespace

TEST(Polyline, EvalIsLinearInTheParameterAndClamped) {
  Polyline const l = makeL();
  struct Case {
    double t;
    Point p;
  };
  // Parameter 3 is halfway from 2 to 4, hence (3,2,0). Parameter 4 belongs to two vertices and the
  // last one wins; NaN must land on the first vertex.
  Case const cases[] = {
      {1.0, Point(0, 0, 0)}, {1.5, Point(1.5, 0, 0)}, {2.0, Point(3, 0, 0)},
      {3.0, Point(3, 2, 0)}, {3.5, Point(3, 3, 0)},   {-7.0, Point(0, 0, 0)},
      {4.0, Point(3, 4, 9)}, {50.0, Point(3, 4, 9)},  {std::nan(""), Point(0, 0, 0)},
  };
  for (Case const& c : cases) {
    Point p = l.eval(c.t);
    EXPECT_NEAR(p.x, c.p.x, 1e-12) << "t = " << c.t;
    EXPECT_NEAR(p.y, c.p.y, 1e-12) << "t = " << c.t;
    EXPECT_NEAR(p.z, c.p.z, 1e-12) << "t = " << c.t;
  }
  EXPECT_EQ(l.getFirstParam(), 1.0);
  EXPECT_EQ(l.getLastParam(), 4.0);
  // The domain size is 4 - 1 in parameter units, unrelated to the arc length of 16.
  EXPECT_EQ(l.getDomainSize(), 3.0);
}

TEST(Polyline, LengthBetweenParameters) {
  Polyline const l = makeL();
  struct Case {
    double t0, t1, len;
  };
  Case const cases[] = {
      {1.0, 4.0, 16.0},  // 3 + 4 + 9: the whole curve, the zero-span segment included
      {1.5, 1.75, 0.75}, // inside one segment
      {1.5, 3.0, 3.5},   // 1.5 + 2 across the corner
      {3.0, 1.5, 3.5},   // swapped
      {-5.0, 2.0, 3.0},  // clamped below
      {3.0, 99.0, 11.0}, // clamped above: 2 + 9
      {2.0, 2.0, 0.0},
  };
  for (Case const& c : cases)
    EXPECT_NEAR(l.getLength(c.t0, c.t1), c.len, 1e-12) << c.t0 << " .. " << c.t1;
  EXPECT_NEAR(l.getLength(), 16.0, 1e-12);

  // Without vertices there is nothing to interpolate, so length falls back to zero and evaluation
  // to the origin.
  EXPECT_EQ(Polyline().getLength(0, 1), 0.0);
  EXPECT_EQ(Polyline().eval(3.0), zoLinear::origin);
}

TEST(Polyline, ConstructionInitializeAndBounds) {
  zo::vector<Point> pts = {Point(1, 2, 3), Point(-1, 5, 0), Point(2, 2, 2)};
  Polyline p(pts, {0.5}, true); // parameters run short: 0.5, then the indices 1, 2
  ASSERT_EQ(p.getNumVertices(), 3);
  EXPECT_EQ(p.getVertex(0).param, 0.5);
  EXPECT_EQ(p.getVertex(2).param, 2.0);
  EXPECT_TRUE(p.getClosed());
  // Each component is bounded separately: the minimum takes x and z from the second point and y
  // from another, so no vertex sits at that corner.
  zoLinear::Range3d r = p.getBoundingBox();
  EXPECT_EQ(r.getMin(), Point(-1, 2, 0));
  EXPECT_EQ(r.getMax(), Point(2, 5, 3));

  Polyline::vertex const two[] = {{Point(0, 0, 0), 0.0}, {Point(1, 0, 0), 10.0}};
  p.initialize(2, two);
  EXPECT_EQ(p.getNumVertices(), 2);
  EXPECT_TRUE(p.getClosed()) << "initialize keeps the flag";
  // The parameters span 0 to 10, so 2.5 is a quarter of the way along the unit segment.
  EXPECT_NEAR(p.eval(2.5).x, 0.25, 1e-15);
  // A negative count empties the polyline even though the pointer is valid.
  p.initialize(-1, two);
  EXPECT_EQ(p.getNumVertices(), 0);
  EXPECT_TRUE(Polyline().getBoundingBox().isEmpty());

  unsigned before = p.getModificationCount();
  p.modified();
  EXPECT_EQ(p.getModificationCount(), before + 1);
}

TEST(Polyline2d, AppendVertexClosesOnReturningToTheStart) {
  Point2 const a(0, 0), b(1, 0), c(1, 1);
  Polyline2d p;
  p.appendVertex(a);
  p.appendVertex(b);
  // Coming back to vertex 0 after only two vertices does not close.
  p.appendVertex(Point2(0, 0));
  EXPECT_FALSE(p.getClosed());
  p.clear();

  p.appendVertex(a);
  p.appendVertex(b);
  p.appendVertex(c);
  EXPECT_FALSE(p.getClosed());
  // The closing point is stored as a fourth vertex rather than dropped, so the count below is 4
  // and the parameters run 0 to 3.
  p.appendVertex(Point2(1e-11, 0)); // within epsilonTol of vertex 0
  EXPECT_TRUE(p.getClosed());
  ASSERT_EQ(p.getNumVertices(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(p.getVertex(i).param, (double)i);

  // Appending to a closed polyline opens it; the rule applies again.
  p.appendVertex(Point2(5, 5));
  EXPECT_FALSE(p.getClosed());
  p.appendVertex(a);
  EXPECT_TRUE(p.getClosed());
  // At 1e-3 from the start this point is outside the tolerance, so appending it opens the polyline
  // again.
  p.appendVertex(Point2(0, 1e-3));
  EXPECT_FALSE(p.getClosed());
}

TEST(Polyline2d, EvalBoundsAndConstruction) {
  // The closed unit square with parameters 1 .. 5, as a region built from a point list.
  zo::vector<Point2> pts = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1), Point2(0, 0)};
  Polyline2d sq(pts, {1, 2, 3, 4, 5}, true);
  EXPECT_TRUE(sq.getClosed());
  struct Case {
    double t;
    Point2 p;
  };
  // At 4.75 the point is three quarters down the side from (0,1) to (0,0), so y is 0.25. Parameter
  // 0 shows that a closed curve clamps too: wrapping by its span of 4 would give parameter 4,
  // which is (0,1).
  Case const cases[] = {{1.0, Point2(0, 0)},     {1.25, Point2(0.25, 0)}, {3.5, Point2(0.5, 1)},
                        {4.75, Point2(0, 0.25)}, {0.0, Point2(0, 0)},     {9.0, Point2(0, 0)}};
  for (Case const& c : cases) {
    EXPECT_NEAR(sq.eval(c.t).x, c.p.x, 1e-15) << c.t;
    EXPECT_NEAR(sq.eval(c.t).y, c.p.y, 1e-15) << c.t;
  }
  zoLinear::Range2d r = sq.getBoundingBox();
  EXPECT_EQ(r.getMin(), Point2(0, 0));
  EXPECT_EQ(r.getMax(), Point2(1, 1));
  EXPECT_TRUE(Polyline2d().getBoundingBox().isEmpty());

  Polyline2d copy = sq;
  // Clearing the copy also resets its closed flag and must not touch the source.
  copy.clear();
  EXPECT_EQ(copy.getNumVertices(), 0);
  EXPECT_FALSE(copy.getClosed());
  EXPECT_EQ(sq.getNumVertices(), 5);

  // Missing parameters continue in steps of one from the last given: 7, 8, up to 11. The 3D
  // constructor differs, falling back to the vertex index.
  Polyline2d shortParams(pts, {7});
  EXPECT_EQ(shortParams.getVertex(1).param, 8.0);
  EXPECT_EQ(shortParams.getVertex(4).param, 11.0);
}
