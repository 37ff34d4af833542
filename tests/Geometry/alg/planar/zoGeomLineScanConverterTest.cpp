#include "Geometry/alg/planar/zoGeomLineScanConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "Geometry/defs/zoGeomMeshRecords.h"

namespace {

using zoGeom::LineScanConverter;
using zoGeom::MeshVertex;

struct Sample {
  int column, row;
  double t;
  bool reversed;
};

void collect(void* user, int column, int row, double t, bool reversed) {
  static_cast<std::vector<Sample>*>(user)->push_back({column, row, t, reversed});
}

std::vector<Sample> scan(int w, int h, float margin, MeshVertex const& a, MeshVertex const& b,
                         int* count = nullptr) {
  std::vector<Sample> s;
  LineScanConverter conv(w, h, margin, &collect, &s);
  int const n = conv.scanLine(a, b);
  if (count)
    *count = n;
  return s;
}

// 5 x 5, margin 0: sample i sits at i / 4, so the diagonal meets the samples at t = i / 4.
TEST(LineScanConverter, DiagonalAndReversedFixtures) {
  int n = 0;
  std::vector<Sample> s = scan(5, 5, 0, {0, 0, 0}, {1, 1, 0}, &n);
  ASSERT_EQ(n, 5);
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].column, i);
    EXPECT_EQ(s[i].row, i);
    EXPECT_NEAR(s[i].t, 0.25 * i, 1e-7);
    EXPECT_FALSE(s[i].reversed);
  }
  s = scan(5, 5, 0, {1, 0, 0}, {0, 0, 0});
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].column, i);
    EXPECT_EQ(s[i].row, 0);
    EXPECT_NEAR(s[i].t, 1 - 0.25 * i, 1e-7);
    EXPECT_TRUE(s[i].reversed);
  }
  // Steep: one sample per row.
  s = scan(5, 9, 0, {0.1f, 0, 0}, {0.3f, 1, 0});
  ASSERT_EQ(s.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(s[i].row, i);
}

// With margin 1 on 5 columns, sample i sits at (i + 1) / 6: the columns stay 0..4, the t values
// move inward to 1/6 .. 5/6.
TEST(LineScanConverter, MarginShiftsTButNotTheCells) {
  std::vector<Sample> const s = scan(5, 5, 1, {0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].column, i);
    EXPECT_NEAR(s[i].t, (i + 1) / 6.0, 1e-6);
  }
}

// Random segments, partly outside the unit square, on random grids: one sample per step along
// the major axis, an 8-connected walk between the clamped end cells, all inside the grid.
TEST(LineScanConverter, EightConnectedWalkBetweenClampedEnds) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> u(-0.3f, 1.3f);
  std::uniform_int_distribution<int> size(1, 40);
  auto cellOf = [](float v, int last, bool up) {
    float c = up ? std::ceil(v * last) : std::floor(v * last);
    return std::min(std::max(static_cast<int>(c), 0), last);
  };
  for (int trial = 0; trial < 500; ++trial) {
    int const w = size(rng), h = size(rng);
    MeshVertex const a(u(rng), u(rng), 0), b(u(rng), u(rng), 0);
    int n = 0;
    std::vector<Sample> const s = scan(w, h, trial % 2 ? 0.5f : 0.0f, a, b, &n);
    int const c0 = cellOf(a.x, w - 1, !(b.x > a.x)), c1 = cellOf(b.x, w - 1, b.x > a.x);
    int const r0 = cellOf(a.y, h - 1, !(b.y > a.y)), r1 = cellOf(b.y, h - 1, b.y > a.y);
    ASSERT_EQ((int)s.size(), n);
    ASSERT_EQ(n, std::max(std::abs(c1 - c0), std::abs(r1 - r0)) + 1);
    Sample const& first = s[0].reversed ? s.back() : s.front();
    Sample const& last = s[0].reversed ? s.front() : s.back();
    EXPECT_EQ(first.column, c0);
    EXPECT_EQ(first.row, r0);
    EXPECT_EQ(last.column, c1);
    EXPECT_EQ(last.row, r1);
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_TRUE(s[i].column >= 0 && s[i].column < w && s[i].row >= 0 && s[i].row < h);
      EXPECT_TRUE(s[i].t >= 0 && s[i].t <= 1);
      if (i > 0) {
        EXPECT_LE(std::abs(s[i].column - s[i - 1].column), 1);
        EXPECT_LE(std::abs(s[i].row - s[i - 1].row), 1);
      }
    }
  }
}

// Degenerate grids and coordinates: no division by zero, no column -1, no out-of-range int
// conversion, and a zero-length segment reports t = 0.
TEST(LineScanConverter, DegenerateInput) {
  std::vector<Sample> s = scan(1, 1, 0, {0.2f, 0.3f, 0}, {0.9f, 0.1f, 0});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].column, 0);
  EXPECT_EQ(s[0].row, 0);
  EXPECT_TRUE(s[0].t >= 0 && s[0].t <= 1);
  for (int w : {0, -3}) {
    int n = -1;
    EXPECT_TRUE(scan(w, 5, 0, {0, 0, 0}, {1, 1, 0}, &n).empty());
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(scan(5, w, 0, {0, 0, 0}, {1, 1, 0}, &n).empty());
  }
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const big = 3e38f;
  s = scan(8, 8, 0, {nan, -big, 0}, {big, nan, 0});
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front().column, 0);
  EXPECT_EQ(s.back().column, 7);
  for (Sample const& x : s)
    EXPECT_TRUE(x.row >= 0 && x.row < 8 && x.t >= 0 && x.t <= 1);
  s = scan(8, 8, 0, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
  ASSERT_FALSE(s.empty());
  for (Sample const& x : s)
    EXPECT_EQ(x.t, 0.0);
}

} // namespace
