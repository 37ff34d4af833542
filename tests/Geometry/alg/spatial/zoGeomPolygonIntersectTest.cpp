#include "Geometry/alg/spatial/zoGeomPolygonIntersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::Polyline2d;
using zoLinear::Point2;

Polyline2d square(double x0, double y0, double x1, double y1) {
  return Polyline2d({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, {}, true);
}

TEST(PolygonIntersect, SegmentCases) {
  Polyline2d const sq = square(0, 0, 2, 2);
  zoGeom::ELineSegmentPolygonIntersection code;
  zo::vector<Point2> pts;
  zo::vector<double> params;
  // Through the left and right sides at y = 0.5: edges 3 (x = 0, from (0,2) down to (0,0)) and
  // 1 (x = 2, from (2,0) up): parameters 1.25 and 3.75.
  zoGeom::intersectLineSegmentWithPolygon(Point2(-1, 0.5), Point2(3, 0.5), sq, code, pts, params,
                                          1e-9);
  EXPECT_EQ(code, zoGeom::segmentPolygonEnters);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(params[0], 1.25, 1e-12);
  EXPECT_NEAR(params[1], 3.75, 1e-12);
  // Through a corner from outside: found once, touches.
  zoGeom::intersectLineSegmentWithPolygon(Point2(3, 1), Point2(1, 3), sq, code, pts, params, 1e-9);
  EXPECT_EQ(pts.size(), 1u);
  EXPECT_EQ(code, zoGeom::segmentPolygonTouches);
  // Along the bottom side: 5, no points, one parameter.
  zoGeom::intersectLineSegmentWithPolygon(Point2(0.5, 0), Point2(1.5, 0), sq, code, pts, params,
                                          1e-9);
  EXPECT_EQ(code, zoGeom::segmentPolygonAlongEdge);
  EXPECT_TRUE(pts.empty());
  EXPECT_EQ(params.size(), 1u);
  // Apart and inside.
  zoGeom::intersectLineSegmentWithPolygon(Point2(3, 3), Point2(4, 5), sq, code, pts, params, 1e-9);
  EXPECT_EQ(code, zoGeom::segmentPolygonApart);
  zoGeom::intersectLineSegmentWithPolygon(Point2(0.5, 0.5), Point2(1, 1.5), sq, code, pts, params,
                                          1e-9);
  EXPECT_EQ(code, zoGeom::segmentPolygonInside);
  // A third crossing (a U-shaped polygon) prints the diagnostic on standard output.
  Polyline2d const u({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}}, {},
                     true);
  testing::internal::CaptureStdout();
  zoGeom::intersectLineSegmentWithPolygon(Point2(-1, 2), Point2(4, 2), u, code, pts, params, 1e-9);
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pts.size(), 4u);
  EXPECT_EQ(code, zoGeom::segmentPolygonNone);
  EXPECT_NE(out.find("Too many intersection points!\npolygon:\nintersectionPoint[0]: ("),
            std::string::npos)
      << out;
}

TEST(PolygonIntersect, PolygonCases) {
  zoGeom::EPolygonsIntersection code;
  Polyline2d out;
  Polyline2d const big = square(0, 0, 4, 4), small = square(1, 1, 2, 2);
  zoGeom::intersectPolygons(big, big, code, out, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsEachInOther);
  zoGeom::intersectPolygons(small, big, code, out, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsFirstInSecond);
  EXPECT_EQ(out.getPoint(0).x, 1.0);
  zoGeom::intersectPolygons(big, small, code, out, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsSecondInFirst);
  EXPECT_EQ(out.getPoint(2).x, 2.0);
  zoGeom::intersectPolygons(small, square(3, 3, 5, 5), code, out, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsDisjoint);
  EXPECT_EQ(out.getNumVertices(), 0);
  // Unusable: open, or a triangle's 3 stored vertices; out untouched.
  Polyline2d keep = small;
  Polyline2d const open({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, false);
  zoGeom::intersectPolygons(open, big, code, keep, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsUnusable);
  Polyline2d const three({{0, 0}, {1, 0}, {0, 0}}, {}, true);
  zoGeom::intersectPolygons(big, three, code, keep, 1e-9);
  EXPECT_EQ(code, zoGeom::polygonsUnusable);
  EXPECT_EQ(keep.getNumVertices(), 5);
}

// Overlaps at a corner and across a side, both ways round: a closed outline whose vertices all
// lie in or on both squares, covering the overlap box's corners. Then walks whose crossings
// fall at the very end of a polygon's last edge (the switch index wraps instead of reading past
// the vertices).
TEST(PolygonIntersect, PartialOverlapOutlines) {
  struct Case {
    Polyline2d a, b;
    double x0, y0, x1, y1; // the overlap box
  } const cases[] = {
      {square(0, 0, 2, 2), square(1, 1, 3, 3), 1, 1, 2, 2},
      {square(1, 1, 3, 3), square(0, 0, 2, 2), 1, 1, 2, 2},
      {square(0, 0, 2, 2), square(1, -1, 3, 1), 1, 0, 2, 1},
      {square(0, 0, 4, 2), square(1, -1, 2, 3), 1, 0, 2, 2},
      // b's last edge runs from (0, 3) down to (0, -1) and meets a's side x = 0 along it.
      {square(0, 0, 2, 2), Polyline2d({{0, -1}, {1, -1}, {1, 3}, {0, 3}, {0, -1}}, {}, true), 0, 0,
       1, 2},
      {square(0, 0, 2, 2), Polyline2d({{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}, {}, true), 1, 1, 2,
       2},
  };
  for (Case const& c : cases) {
    zoGeom::EPolygonsIntersection code;
    Polyline2d out;
    zoGeom::intersectPolygons(c.a, c.b, code, out, 1e-9);
    EXPECT_EQ(code, zoGeom::polygonsPartial);
    ASSERT_GT(out.getNumVertices(), 3);
    Point2 const& first = out.getPoint(0);
    Point2 const& last = out.getPoint(out.getNumVertices() - 1);
    EXPECT_TRUE(std::fabs(first.x - last.x) < 1e-9 && std::fabs(first.y - last.y) < 1e-9);
    for (int i = 0; i < out.getNumVertices(); ++i) {
      Point2 const& p = out.getPoint(i);
      EXPECT_TRUE(p.x >= c.x0 - 1e-9 && p.x <= c.x1 + 1e-9 && p.y >= c.y0 - 1e-9 &&
                  p.y <= c.y1 + 1e-9)
          << p.x << " " << p.y;
    }
  }
}

// The walk leaves Q along Q's last stored edge: square P = (0,1), (0,-1), (-1,-1), (-1,1) starts
// on Q's side x = 0 and its first edge runs down that side out of Q. The segment test reports
// the overlap with Q's edge 3 from (0,2) to (0,0) at parameter 3.5, so the exit vertex is
// 1 + 3.5 floored, 4, which is past Q's loop: wrapped, it is vertex 0, (0, 0), where the walk
// does leave Q. The two squares share only the segment x = 0, 0 <= y <= 1, so every outline
// vertex lies on it.
//
//   (-1,1)  (0,1)=P0       Q: (0,0)-(2,0)-(2,2)-(0,2)
//      P     |  Q
//   (-1,-1) (0,-1)
TEST(PolygonIntersect, LeavingAlongTheLastEdgeWraps) {
  Polyline2d const q = square(0, 0, 2, 2);
  Polyline2d const p({{0, 1}, {0, -1}, {-1, -1}, {-1, 1}, {0, 1}}, {}, true);
  zoGeom::ELineSegmentPolygonIntersection sc;
  zo::vector<Point2> x;
  zo::vector<double> t;
  zoGeom::intersectLineSegmentWithPolygon(Point2(0, 1), Point2(0, -1), q, sc, x, t, 1e-6);
  ASSERT_EQ(sc, zoGeom::segmentPolygonAlongEdge);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0], 3.5, 1e-12);
  zoGeom::EPolygonsIntersection code;
  Polyline2d out;
  zoGeom::intersectPolygons(p, q, code, out, 1e-9);
  EXPECT_TRUE(code == zoGeom::polygonsPartial || code == zoGeom::polygonsDisjoint) << code;
  ASSERT_GT(out.getNumVertices(), 0);
  for (int i = 0; i < out.getNumVertices(); ++i) {
    EXPECT_NEAR(out.getPoint(i).x, 0.0, 1e-9);
    EXPECT_GE(out.getPoint(i).y, -1e-9);
    EXPECT_LE(out.getPoint(i).y, 1 + 1e-9);
  }
}

} // namespace
