// Segment/polygon and polygon/polygon intersection. The segment test runs the base library's
// segment test on every stored edge; the polygon test walks the boundary of one polygon,
// switching to the other where it leaves it, and then decides containment from the vertices.
//
// Departure, so that the walk never reads past a polygon: a switch index comes from a double
// polygon parameter, which is floored and wrapped into the loop of stored edges (a crossing at
// the end of the last edge is vertex 0), and before any parameter is used it is 0.

#include "Geometry/alg/spatial/zoGeomPolygonIntersect.h"

#include <cmath>
#include <cstdio>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::Point2;

pointPolygonRelation relation(Point2 const& p, Polyline2d const& polygon, double tol) {
  pointPolygonRelation r;
  intersectPointWithPolygon(p, polygon, r, tol);
  return r;
}

// The stored vertex a polygon parameter names: floor, wrapped into 0 .. n - 2 (vertex n - 1
// repeats vertex 0); a parameter that is not finite names vertex 0.
int vertexAt(double param, int n) {
  int const loop = n - 1;
  if (!std::isfinite(param) || loop <= 0)
    return 0;
  double const f = std::fmod(std::floor(param), static_cast<double>(loop));
  int const o = static_cast<int>(f < 0.0 ? f + loop : f);
  return o >= 0 && o < loop ? o : 0;
}

bool usable(Polyline2d const& p) {
  return p.getNumVertices() > 3 && p.getClosed() && p.getBoundingBox().area() > 0.0;
}

} // namespace

void intersectLineSegmentWithPolygon(Point2 const& a, Point2 const& b, Polyline2d const& polygon,
                                     ELineSegmentPolygonIntersection& code,
                                     zo::vector<Point2>& points, zo::vector<double>& params,
                                     double tol) {
  points.clear();
  params.clear();
  int const n = polygon.getNumVertices();
  for (int k = 1; k < n; ++k) {
    double t = 0.0;
    Point2 x;
    bool single = true;
    if (!zoLinear::doLineSegmentsIntersect(polygon.getPoint(k - 1), polygon.getPoint(k), a, b, t, x,
                                           single, tol))
      continue;
    double const param = (k - 1) + t;
    if (!single) {
      points.clear();
      params.assign(1, param);
      code = segmentPolygonAlongEdge;
      return;
    }
    bool known = false;
    for (Point2 const& q : points)
      known = known || zoLinear::equivalent(q, x, tol);
    if (known)
      continue;
    points.push_back(x);
    params.push_back(param);
    if (points.size() > 2) {
      std::puts("Too many intersection points!");
      std::puts("polygon:");
      for (std::size_t i = 0; i < points.size(); ++i)
        std::printf("intersectionPoint[%d]: (%f, %f)\n", static_cast<int>(i), points[i].x,
                    points[i].y);
    }
  }
  pointPolygonRelation const ra = relation(a, polygon, tol), rb = relation(b, polygon, tol);
  std::size_t const m = points.size();
  if (m == 0) {
    if (ra == pointOutside && rb == pointOutside)
      code = segmentPolygonApart;
    else if (ra == pointInside && rb == pointInside)
      code = segmentPolygonInside;
    else
      code = segmentPolygonNone;
  } else if (m == 1) {
    if (ra == pointInside || rb == pointInside)
      code = segmentPolygonEnters;
    else if (ra == pointOutside || rb == pointOutside)
      code = segmentPolygonTouches;
    else
      code = segmentPolygonNone;
  } else {
    code = m == 2 ? segmentPolygonEnters : segmentPolygonNone;
  }
}

void intersectPolygons(Polyline2d const& a, Polyline2d const& b, EPolygonsIntersection& code,
                       Polyline2d& out, double tol) {
  if (!usable(a) || !usable(b)) {
    code = polygonsUnusable;
    return;
  }
  Polyline2d walk;
  Polyline2d const* P = &a;
  Polyline2d const* Q = &b;
  Point2 cur = a.getPoint(0);
  pointPolygonRelation rc = relation(cur, *Q, tol);
  int i = 1;
  Point2 nxt = P->getPoint(i);
  if (rc != pointOutside)
    walk.appendVertex(cur);
  double lastParam = 0.0;
  zo::vector<Point2> X;
  zo::vector<double> T;
  ELineSegmentPolygonIntersection sc;

  auto advance = [&](pointPolygonRelation rn) {
    cur = nxt;
    rc = rn;
    i = i + 1 == P->getNumVertices() ? 1 : i + 1;
    nxt = P->getPoint(i);
  };
  // Continue on Q from its vertex o (wrapped), the roles exchanged.
  auto switchAt = [&](int o) {
    int const nq = Q->getNumVertices();
    if (o + 1 >= nq)
      o = 0;
    cur = Q->getPoint(o);
    rc = relation(cur, *P, tol);
    i = o + 1;
    nxt = Q->getPoint(i);
    Polyline2d const* t = P;
    P = Q;
    Q = t;
  };
  // Appends the crossings nearer to cur first; the parameter of the farther one.
  auto appendByDistance = [&]() {
    std::size_t first = 0;
    if (X.size() > 1 && zoLinear::distance(cur, X[1]) < zoLinear::distance(cur, X[0]))
      first = 1;
    walk.appendVertex(X[first]);
    if (X.size() > 1)
      walk.appendVertex(X[1 - first]);
    lastParam = T[X.size() > 1 ? 1 - first : 0];
    return lastParam;
  };

  int const limit = a.getNumVertices() + b.getNumVertices() - 2;
  for (int step = 0; step < limit && !walk.getClosed(); ++step) {
    pointPolygonRelation const rn = relation(nxt, *Q, tol);
    intersectLineSegmentWithPolygon(cur, nxt, *Q, sc, X, T, 1e-6);
    bool const curIn = rc != pointOutside, nxtIn = rn != pointOutside;
    int const nq = Q->getNumVertices();
    if (curIn && nxtIn) {
      walk.appendVertex(nxt);
      advance(rn);
    } else if (curIn) {
      if ((sc == segmentPolygonTouches || sc == segmentPolygonEnters) && !X.empty()) {
        appendByDistance();
      } else if (sc == segmentPolygonAlongEdge && !T.empty()) {
        int const o = vertexAt(1.0 + T[0], nq);
        walk.appendVertex(Q->getPoint(o));
        lastParam = o;
      }
      switchAt(vertexAt(lastParam, nq));
    } else if (nxtIn) {
      if (sc == segmentPolygonTouches && !X.empty()) {
        walk.appendVertex(X[0]);
      } else if (sc == segmentPolygonAlongEdge && !T.empty()) {
        walk.appendVertex(Q->getPoint(vertexAt(T[0], nq)));
      } else if (sc == segmentPolygonEnters && !X.empty()) {
        appendByDistance();
      }
      walk.appendVertex(nxt);
      advance(rn);
    } else {
      if (sc == segmentPolygonApart) {
        advance(rn);
      } else if (sc == segmentPolygonEnters && !X.empty()) {
        switchAt(vertexAt(appendByDistance(), nq));
      } else if (sc == segmentPolygonTouches && !X.empty()) {
        walk.appendVertex(X[0]);
        lastParam = T[0];
        switchAt(vertexAt(T[0], nq));
      } else if (sc == segmentPolygonAlongEdge && !T.empty()) {
        int const o = vertexAt(T[0], nq);
        walk.appendVertex(Q->getPoint(o));
        walk.appendVertex(Q->getPoint(o + 1));
        lastParam = T[0];
        // Continue from Q.v[o + 1]: switch at o + 1 (wrapped as a switch wraps).
        switchAt(o + 1);
      }
    }
  }

  bool allA = true, allB = true;
  for (int k = 0; k + 1 < a.getNumVertices(); ++k)
    allA = allA && relation(a.getPoint(k), b, 1e-6) != pointOutside;
  for (int k = 0; k + 1 < b.getNumVertices(); ++k)
    allB = allB && relation(b.getPoint(k), a, 1e-6) != pointOutside;
  if (allA && allB) {
    out = a;
    code = polygonsEachInOther;
  } else if (allB) {
    out = b;
    code = polygonsSecondInFirst;
  } else if (allA) {
    out = a;
    code = polygonsFirstInSecond;
  } else if (walk.getNumVertices() > 2) {
    if (!walk.getClosed())
      walk.appendVertex(walk.getPoint(0));
    out = walk;
    code = polygonsPartial;
  } else {
    out.clear();
    code = polygonsDisjoint;
  }
}

} // namespace zoGeom
