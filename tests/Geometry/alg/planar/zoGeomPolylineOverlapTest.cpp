#include "Geometry/alg/planar/zoGeomPolylineOverlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/alg/planar/zoGeomPolylinePick.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::Polyline;
using zoGeom::PolylineBBoxCache;
using zoLinear::Point;
using zoLinear::Range1d;

// n + 1 vertices from p to q, parameters from t0 to t1.
Polyline line(Point const& p, Point const& q, int n, double t0, double t1) {
  std::vector<Point> pts;
  std::vector<double> params;
  for (int i = 0; i <= n; ++i) {
    double const u = (double)i / n;
    pts.push_back(zoLinear::combine(1 - u, p, u, q));
    params.push_back(t0 + u * (t1 - t0));
  }
  return Polyline(pts, params);
}

struct Result {
  bool found = false;
  Range1d ra, rb;
  double area = -7, maxDist = -7, length = -7;
  bool reversed = false;
};

Result run(Polyline const& a, Polyline const& b, double tol, double endTol, bool dirCheck,
           PolylineBBoxCache* cache = nullptr) {
  Result r;
  r.found = cache ? zoGeom::overlap(a, b, *cache, tol, endTol, dirCheck, r.ra, r.rb, r.area,
                                    r.maxDist, r.length, r.reversed)
                  : zoGeom::overlap(a, b, tol, endTol, dirCheck, r.ra, r.rb, r.area, r.maxDist,
                                    r.length, r.reversed);
  return r;
}

void expectRange(Range1d const& r, double lo, double hi, double tol) {
  EXPECT_NEAR(r.lo, lo, tol);
  EXPECT_NEAR(r.hi, hi, tol);
}

TEST(Overlap, DisjointBoxesLeaveTheOutputsAlone) {
  Polyline const a = line({0, 0, 0}, {10, 0, 0}, 10, 0, 10);
  Polyline const b = line({0, 5, 0}, {10, 5, 0}, 10, 0, 10);
  Result const r = run(a, b, 1.0, 0.1, false);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.area, -7);
  EXPECT_EQ(r.length, -7);
  // No tolerance, no stretch; a NaN one is no tolerance either.
  EXPECT_FALSE(run(a, a, 0.0, 0.1, false).found);
  EXPECT_FALSE(run(a, a, std::nan(""), 0.1, false).found);
}

// Identical, reversed, parallel and shifted straight lines of length 10, at three scales, with
// the cache made for the call and with one kept across calls.
TEST(Overlap, StraightLines) {
  for (double s : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(s);
    double const eps = 1e-9 * s;
    Polyline const a = line({0, 0, 0}, {10 * s, 0, 0}, 10, 0, 10);
    PolylineBBoxCache cache;
    for (PolylineBBoxCache* c : {(PolylineBBoxCache*)nullptr, &cache}) {
      // The same line: [0, 10] on both, nothing between them.
      Result r = run(a, a, 0.1 * s, 0.01 * s, false, c);
      ASSERT_TRUE(r.found);
      expectRange(r.ra, 0, 10, 1e-9);
      expectRange(r.rb, 0, 10, 1e-9);
      EXPECT_NEAR(r.length, 10 * s, eps);
      EXPECT_NEAR(r.maxDist, 0, eps);
      EXPECT_NEAR(r.area, 0, eps * s);
      EXPECT_FALSE(r.reversed);

      // b's vertices in reverse order: the same place, run against a.
      Polyline const rev = line({10 * s, 0, 0}, {0, 0, 0}, 10, 0, 10);
      r = run(a, rev, 0.1 * s, 0.01 * s, true, c);
      ASSERT_TRUE(r.found);
      expectRange(r.ra, 0, 10, 1e-9);
      expectRange(r.rb, 0, 10, 1e-9);
      EXPECT_TRUE(r.reversed);

      // 0.5 apart: tolerance 1 finds it with area 0.5 x 10, tolerance 0.4 does not. (With
      // vertices at other places the end pieces snap onto vertices and count part twice.)
      Polyline const par = line({0, 0.5 * s, 0}, {10 * s, 0.5 * s, 0}, 10, 0, 10);
      r = run(a, par, 1.0 * s, 0.01 * s, false, c);
      ASSERT_TRUE(r.found);
      EXPECT_NEAR(r.maxDist, 0.5 * s, eps);
      EXPECT_NEAR(r.area, 5 * s * s, eps * s);
      EXPECT_NEAR(r.length, 10 * s, eps);
      EXPECT_FALSE(run(a, par, 0.4 * s, 0.01 * s, false, c).found);

      // Shifted by 3 along: a's [3, 10] lies on b's [0, 7].
      Polyline const sh = line({3 * s, 0, 0}, {13 * s, 0, 0}, 10, 0, 10);
      r = run(a, sh, 0.1 * s, 0.01 * s, false, c);
      ASSERT_TRUE(r.found);
      expectRange(r.ra, 3, 10, 1e-6);
      expectRange(r.rb, 0, 7, 1e-6);
      EXPECT_NEAR(r.length, 7 * s, 1e-6 * s);
    }
  }
}

// A stretch stopping 0.05 short of a's start is reported as reaching it when the end tolerance
// is 0.1, and not at 0.01.
TEST(Overlap, EndToleranceSnapsToTheCurveEnds) {
  Polyline const a = line({0, 0, 0}, {10, 0, 0}, 10, 0, 10);
  Polyline const b = line({0.05, 0.02, 0}, {10, 0.02, 0}, 9, 0, 1);
  Result r = run(a, b, 0.1, 0.1, false);
  ASSERT_TRUE(r.found);
  expectRange(r.ra, 0, 10, 1e-9);
  r = run(a, b, 0.1, 0.01, false);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.ra.lo, 0.05, 1e-6);
}

// b runs along a from x = 0 to 6 (parameters 0..6), then steps back to x = 5.5 (6..6.5). On
// a's segment [5, 6] the back step's piece (b parameters 6.5 down to 6) follows the forward one
// (5..6): with the direction check it ends that run and the longer forward piece is kept, so the
// stretch is b's [0, 6]; without it the two join and the stretch is b's [0, 6.5], of length
// 6 + |(6, .01) (5.5, .03)| = 6.5004.
TEST(Overlap, DirectionCheckBreaksRunsAtATurn) {
  Polyline const a = line({0, 0, 0}, {10, 0, 0}, 10, 0, 10);
  std::vector<Point> const pts{{0, 0.01, 0}, {6, 0.01, 0}, {5.5, 0.03, 0}};
  Polyline const b(pts, {0, 6, 6.5});
  Result r = run(a, b, 0.1, 1e-3, true);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.length, 6, 1e-9);
  expectRange(r.rb, 0, 6, 1e-9);
  EXPECT_FALSE(r.reversed);
  r = run(a, b, 0.1, 1e-3, false);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.length, 6 + std::sqrt(0.25 + 0.0004), 1e-9);
  expectRange(r.rb, 0, 6.5, 1e-9);
}

// A cache bound to another polyline, or whose polyline moved since its boxes were built, gives
// what a fresh one gives; out-of-range boxes are empty.
TEST(Overlap, CacheFollowsItsPolyline) {
  Polyline const a = line({0, 0, 0}, {10, 0, 0}, 20, 0, 10);
  Polyline other = line({0, 50, 0}, {10, 50, 0}, 4, 0, 1);
  Polyline b = line({0, 30, 0}, {10, 30, 0}, 5, 0, 10);
  PolylineBBoxCache cache(other);
  EXPECT_TRUE(cache.getSegmentBBox(3).intersects(other.getBoundingBox(), 0));
  for (int k : {-1, 4, 1000})
    EXPECT_TRUE(cache.getSegmentBBox(k).isEmpty()) << k;
  EXPECT_FALSE(run(a, b, 0.1, 0.01, false, &cache).found);
  // b moves onto a: the cache, now bound to b, must rebuild its boxes.
  zoLinear::AffineMatrix m;
  m.m[10] = -30; // translation row
  zoGeom::polylineTransform(b, m);
  Result const r = run(a, b, 0.1, 0.01, false, &cache);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.length, 10, 1e-9);
  PolylineBBoxCache unbound;
  EXPECT_TRUE(unbound.getSegmentBBox(0).isEmpty());
  // Rebinding drops the old boxes.
  cache.initialize(other);
  EXPECT_NEAR(cache.getSegmentBBox(0).getMin().y, 50, 1e-12);
  // Vertices replaced without a notice: the count changed, so the boxes follow.
  Polyline::vertex const vs[2] = {{{0, 1, 0}, 0}, {{1, 1, 0}, 1}};
  other.initialize(2, vs);
  EXPECT_TRUE(cache.getSegmentBBox(1).isEmpty());
  EXPECT_NEAR(cache.getSegmentBBox(0).getMin().y, 1, 1e-12);
}

// A wavy curve and a copy 0.05 above it, b at the same and at ten times a's resolution: b's
// box hierarchy (many leaves at 4000 segments) must hand every segment within reach, so the
// stretch covers both curves and its area matches at both resolutions. The first pieces stop
// where b's end vertex projects onto a (about 0.035 in), so an end tolerance of 0.1 moves the
// ranges onto the ends while the length, measured before, falls short by as much.
TEST(Overlap, LongWavyCurvesMatchAcrossResolutions) {
  auto wave = [](int n, double dy) {
    std::vector<Point> pts;
    for (int i = 0; i <= n; ++i) {
      double const x = 20.0 * i / n;
      pts.emplace_back(x, std::sin(x) + dy, 0);
    }
    return Polyline(pts, {});
  };
  Polyline const a = wave(400, 0);
  double area400 = 0;
  for (int n : {400, 4000}) {
    SCOPED_TRACE(n);
    Polyline const b = wave(n, 0.05);
    Result const r = run(a, b, 0.1, 0.1, false);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.maxDist, 0.05, 1e-3);
    EXPECT_NEAR(r.length, b.getLength(), 0.1);
    expectRange(r.ra, 0, 400, 1e-9);
    expectRange(r.rb, 0, n, 1e-9);
    if (n == 400)
      area400 = r.area;
    else
      EXPECT_NEAR(r.area, area400, 0.02 * area400);
  }
}

} // namespace
