#include "Geometry/alg/spatial/zoGeomPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"

namespace {

using zoLinear::Point2;
using zoLinear::Range2d;

Range2d box(double x0, double y0, double x1, double y1) {
  return Range2d(Point2(x0, y0), Point2(x1, y1));
}

void expectRange(Range2d const& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.lo.x, x0, 1e-12);
  EXPECT_NEAR(r.lo.y, y0, 1e-12);
  EXPECT_NEAR(r.hi.x, x1, 1e-12);
  EXPECT_NEAR(r.hi.y, y1, 1e-12);
}

// Placements inside the unit square and pairwise disjoint (touching allowed).
void expectPacked(zo::vector<Range2d> const& r) {
  double const tol = 1e-9;
  for (Range2d const& a : r) {
    EXPECT_GE(a.lo.x, -tol);
    EXPECT_GE(a.lo.y, -tol);
    EXPECT_LE(a.hi.x, 1 + tol);
    EXPECT_LE(a.hi.y, 1 + tol);
  }
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = i + 1; j < r.size(); ++j) {
      bool const apart = r[i].hi.x <= r[j].lo.x + tol || r[j].hi.x <= r[i].lo.x + tol ||
                         r[i].hi.y <= r[j].lo.y + tol || r[j].hi.y <= r[i].lo.y + tol;
      EXPECT_TRUE(apart) << i << " " << j;
    }
}

TEST(Pack, SinglePass) {
  // Four quarters: lower-left, lower-right, upper-left, upper-right (the first split is along
  // y as the leftovers tie).
  zo::vector<Range2d> q(4, box(3, 3, 3.5, 3.5));
  EXPECT_TRUE(zoGeom::pack(q));
  expectRange(q[0], 0, 0, 0.5, 0.5);
  expectRange(q[1], 0.5, 0, 1, 0.5);
  expectRange(q[2], 0, 0.5, 0.5, 1);
  expectRange(q[3], 0.5, 0.5, 1, 1);
  // A fifth quarter does not fit; the first four are placed already.
  zo::vector<Range2d> five(5, box(0, 0, 0.5, 0.5));
  five[4] = box(9, 9, 9.5, 9.5);
  EXPECT_FALSE(zoGeom::pack(five));
  expectRange(five[3], 0.5, 0.5, 1, 1);
  expectRange(five[4], 9, 9, 9.5, 9.5);
  // The last range wider than 1: false at once, nothing placed.
  zo::vector<Range2d> wide = {box(5, 5, 5.1, 5.1), box(0, 0, 1.5, 0.1)};
  EXPECT_FALSE(zoGeom::pack(wide));
  expectRange(wide[0], 5, 5, 5.1, 5.1);
  zo::vector<Range2d> none;
  EXPECT_TRUE(zoGeom::pack(none));
  // NaN and infinite sizes never fit.
  double const nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  zo::vector<Range2d> bad = {box(0, 0, nan, 0.1), box(0, 0, 0.1, 0.1)};
  EXPECT_FALSE(zoGeom::pack(bad));
  zo::vector<Range2d> bad2 = {box(0, 0, 0.1, inf), box(0, 0, 0.1, 0.1)};
  EXPECT_FALSE(zoGeom::pack(bad2));
}

TEST(Pack, IterativeLines) {
  {
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    zo::vector<Range2d> r = {box(0, 0, 2, 1)};
    zoGeom::pack(r, 1);
    // Fails, then fits at 0.499 (in float): 0.998 x 0.499, 1 / 0.998 < 1.01 so no rescale.
    double const f = 0.499f;
    expectRange(r[0], 0, 0, 2 * f, f);
    std::string const out = capture.text();
    EXPECT_NE(
        out.find("Packed (0.0000,0.0000)-(2.0000,1.0000) to (0.0000,0.0000)-(0.9980,0.4990)\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Packed 1 items with 0.50 coverage in 2 iterations in "), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Scaling"), std::string::npos);
  }
  {
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    zo::vector<Range2d> q(4, box(0, 0, 0.5, 0.5));
    zoGeom::pack(q, 3);
    expectRange(q[3], 0.5, 0.5, 1, 1);
    EXPECT_NE(capture.text().find("Packed 4 items with 1.00 coverage in 1 iterations"),
              std::string::npos);
  }
  {
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    zo::vector<Range2d> none;
    zoGeom::pack(none, 1);
    EXPECT_NE(capture.text().find("Packed 0 items with 1.00 coverage in 1 iterations"),
              std::string::npos);
  }
  {
    // A small range is scaled up to fill the square.
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    zo::vector<Range2d> small = {box(0, 0, 0.25, 0.5)};
    zoGeom::pack(small, 1);
    expectRange(small[0], 0, 0, 0.5, 1);
    EXPECT_NE(capture.text().find("Scaling packing by 2.00\n"), std::string::npos);
  }
}

// Random sets, steps below 1 and huge, and non-finite sizes all end; placements are inside the
// square and disjoint, all sizes scaled by one factor.
TEST(Pack, IterativeEndsAndPacks) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0.01, 1.0);
  for (int steps : {-3, 0, 1, 4, 1000000000}) {
    zo::vector<Range2d> r;
    // The slowest shrink (about 0.9999 per pass) gets a few ranges only.
    int const count = steps > 1000 ? 5 : 300;
    for (int i = 0; i < count; ++i) {
      double const w = u(rng), h = u(rng) * (i % 10 == 0 ? 0.001 : 1.0);
      r.push_back(box(1, 1, 1 + w, 1 + h));
    }
    zo::vector<Range2d> const before = r;
    zoGeom::pack(r, steps);
    expectPacked(r);
    double const k = (r[0].hi.x - r[0].lo.x) / (before[0].hi.x - before[0].lo.x);
    EXPECT_GT(k, 0.0);
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_NEAR(r[i].hi.x - r[i].lo.x, k * (before[i].hi.x - before[i].lo.x), 1e-8);
      EXPECT_NEAR(r[i].hi.y - r[i].lo.y, k * (before[i].hi.y - before[i].lo.y), 1e-8);
    }
  }
  double const nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  zo::vector<Range2d> bad = {box(0, 0, nan, 1), box(0, 0, 0.5, 0.5), box(-inf, 0, 1, 1)};
  zoGeom::pack(bad, 2);
  EXPECT_TRUE(std::isnan(bad[0].hi.x));
  EXPECT_EQ(bad[2].lo.x, -inf);
  expectRange(bad[1], 0, 0, 1, 1);
}

} // namespace
