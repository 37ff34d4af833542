#include "Geometry/alg/spatial/zoGeomSectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::EPointSectorIntersection;
using zoGeom::ESectorPolygonIntersection;
using zoGeom::Polyline2d;
using zoLinear::Point2;
using zoLinear::Vector2;

EPointSectorIntersection at(Point2 p, Vector2 d1, Vector2 d2, double tol = 1e-9) {
  EPointSectorIntersection r;
  zoGeom::isPointInsideSector(p, Point2(0, 0), d1, d2, r, tol);
  return r;
}

TEST(Sectors, PointCases) {
  using E = EPointSectorIntersection;
  struct Case {
    Point2 p;
    Vector2 d1, d2;
    E want;
  } const cases[] = {
      // Narrow sector from +x to +y (a quarter).
      {{1, 1}, {1, 0}, {0, 1}, zoGeom::pointSectorInside},
      {{2, 0}, {1, 0}, {0, 1}, zoGeom::pointSectorBoundary},
      {{0, 3}, {1, 0}, {0, 1}, zoGeom::pointSectorBoundary},
      {{-1, 0}, {1, 0}, {0, 1}, zoGeom::pointSectorOutside}, // behind the apex on d1's line
      {{1, -1}, {1, 0}, {0, 1}, zoGeom::pointSectorOutside},
      // Wide sector from +y round to +x (three quarters).
      {{-1, 0}, {0, 1}, {1, 0}, zoGeom::pointSectorInside},
      {{-1, -1}, {0, 1}, {1, 0}, zoGeom::pointSectorInside},
      {{1, 1}, {0, 1}, {1, 0}, zoGeom::pointSectorOutside},
      // Half-plane left of +x.
      {{0.3, 2}, {1, 0}, {-1, 0}, zoGeom::pointSectorInside},
      {{-4, 0}, {1, 0}, {-1, 0}, zoGeom::pointSectorBoundary},
      {{4, 0}, {1, 0}, {-1, 0}, zoGeom::pointSectorBoundary},
      {{1, -1}, {1, 0}, {-1, 0}, zoGeom::pointSectorOutside},
      // d2 = d1: the ray only.
      {{5, 0}, {2, 0}, {1, 0}, zoGeom::pointSectorBoundary},
      {{5, 1}, {2, 0}, {1, 0}, zoGeom::pointSectorOutside},
      {{-5, 0}, {2, 0}, {1, 0}, zoGeom::pointSectorOutside},
      // Degenerate direction.
      {{1, 1}, {0, 0}, {1, 0}, zoGeom::pointSectorDegenerate},
  };
  for (Case const& c : cases)
    EXPECT_EQ(at(c.p, c.d1, c.d2), c.want) << c.p.x << " " << c.p.y;
  // Within tol of the apex: the boundary, for any sector.
  EXPECT_EQ(at(Point2(1e-4, -1e-4), Vector2(1, 0), Vector2(0, 1), 1e-3),
            zoGeom::pointSectorBoundary);
}

Polyline2d square(double x0, double y0, double x1, double y1, double firstParam = 0) {
  zo::vector<Point2> p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  zo::vector<double> t;
  for (int i = 0; i < 5; ++i)
    t.push_back(firstParam + i);
  return Polyline2d(p, t, true);
}

TEST(Sectors, PolygonCases) {
  ESectorPolygonIntersection r;
  Polyline2d region;
  // A square inside a wide sector: its four corners.
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(0, 1), Vector2(1, 0),
                                   square(-3, -3, -1, -1), r, region, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonRegion);
  ASSERT_EQ(region.getNumVertices(), 5);
  EXPECT_TRUE(region.getClosed());
  EXPECT_EQ(region.getVertex(0).param, 1.0);
  EXPECT_EQ(region.getVertex(4).param, 5.0);
  // The apex inside a square, the quarter sector from +x to +y: the apex, the crossings (2, 0)
  // and (0, 2) and the corner (2, 2).
  Polyline2d region2;
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(1, 0), Vector2(0, 1), square(-2, -2, 2, 2),
                                   r, region2, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonRegion);
  ASSERT_EQ(region2.getNumVertices(), 5);
  std::vector<Point2> want = {{2, 0}, {2, 2}, {0, 2}, {0, 0}};
  for (Point2 const& w : want) {
    bool found = false;
    for (int i = 0; i < 4; ++i)
      found = found || (std::fabs(region2.getPoint(i).x - w.x) < 1e-12 &&
                        std::fabs(region2.getPoint(i).y - w.y) < 1e-12);
    EXPECT_TRUE(found) << w.x << " " << w.y;
  }
  // Touching at one corner only: 5; apart: 3; degenerate inputs.
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(1, 0), Vector2(0, 1), square(-2, -2, 0, 0),
                                   r, region, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonPoints);
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(1, 0), Vector2(0, 1),
                                   square(-3, -3, -1, -1), r, region, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonNothing);
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(0, 0), Vector2(0, 1),
                                   square(-3, -3, -1, -1), r, region, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonDegenerateSector);
  zoGeom::isSectorPolygonIntersect(Point2(0, 0), Vector2(1, 0), Vector2(0, 1), square(1, 1, 1, 3),
                                   r, region, 0);
  EXPECT_EQ(r, zoGeom::sectorPolygonDegeneratePolygon);
}

// The crossings lie on the edge they were found on whatever the polygon's parameters (a
// region returned here starts at 1): every region vertex is on or inside the polygon and in or
// on the sector.
TEST(Sectors, RegionsLieInBothForAnyParameters) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  int regions = 0;
  for (double firstParam : {0.0, 1.0, 7.5}) {
    for (int trial = 0; trial < 40; ++trial) {
      Point2 const apex(u(rng), u(rng));
      Vector2 const d1(u(rng), u(rng)), d2(u(rng), u(rng));
      Polyline2d const poly = square(-1, -1, 1, 1, firstParam);
      ESectorPolygonIntersection r;
      Polyline2d region;
      zoGeom::isSectorPolygonIntersect(apex, d1, d2, poly, r, region, 0);
      if (r != zoGeom::sectorPolygonRegion)
        continue;
      ++regions;
      for (int i = 0; i < region.getNumVertices(); ++i) {
        Point2 const& p = region.getPoint(i);
        zoGeom::pointPolygonRelation rel;
        zoGeom::intersectPointWithPolygon(p, poly, rel, 1e-9);
        EXPECT_NE(rel, zoGeom::pointOutside) << trial;
        EPointSectorIntersection e;
        zoGeom::isPointInsideSector(p, apex, d1, d2, e, 1e-9);
        EXPECT_TRUE(e == zoGeom::pointSectorInside || e == zoGeom::pointSectorBoundary) << trial;
      }
    }
  }
  EXPECT_GT(regions, 30);
}

} // namespace
