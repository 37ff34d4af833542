#include "Geometry/alg/planar/zoGeomInterpolate2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace {

using zoGeom::FltInterpolate2D;
using zoGeom::Smooth2D;
using zoGeom::SmoothInterpolate2D;
using zoLinear::Point2Flt;

struct Out {
  Point2Flt p;
  float t;
};

std::vector<Out> pullAll(zoGeom::Interpolate2D& w, float step) {
  std::vector<Out> r;
  Out o;
  while (w.interpolate(step, o.p, &o.t))
    r.push_back(o);
  return r;
}

// (0,0) -> (10,0) at step 3: the start, then 3, 6, 9; the owed 1 carries into the corner.
TEST(FltInterpolate2D, StepsAlongSegmentsAndAcrossTheCorner) {
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous);
    FltInterpolate2D w(continuous);
    w.add_point({0, 0});
    Point2Flt p;
    EXPECT_FALSE(w.interpolate(3.0f, p, nullptr)); // one point: nothing yet
    w.add_point({10, 0});
    std::vector<Out> o = pullAll(w, 3.0f);
    ASSERT_EQ(o.size(), 4u);
    float const xs[] = {0, 3, 6, 9}, ts[] = {0, 0.3f, 0.6f, 0.9f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(o[i].p.x, xs[i]);
      EXPECT_FLOAT_EQ(o[i].p.y, 0);
      EXPECT_NEAR(o[i].t, ts[i], 1e-6);
    }
    w.add_point({10, 10});
    o = pullAll(w, 3.0f);
    if (continuous) {
      // The first step completes the 1 left of the first segment: (10, 2), then 5 and 8.
      ASSERT_EQ(o.size(), 3u);
      float const ys[] = {2, 5, 8};
      for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(o[i].p.x, 10);
        EXPECT_FLOAT_EQ(o[i].p.y, ys[i]);
        EXPECT_NEAR(o[i].t, ys[i] / 10, 1e-6);
      }
    } else {
      // The segment runs from where the walker stopped, (9, 0), to (10, 10).
      ASSERT_FALSE(o.empty());
      EXPECT_NEAR(zoLinear::distance(o[0].p, Point2Flt(9, 0)), 3.0f, 1e-5);
      zoLinear::Vector2Flt d;
      ASSERT_TRUE(w.dir(d));
      EXPECT_NEAR(zoLinear::cross(d, Point2Flt(10, 10) - Point2Flt(9, 0)), 0.0f, 1e-5);
    }
  }
}

// Outputs of a continuous walker lie on the stroke at arc lengths 0, h, 2h, ..., whatever its
// corners and segment lengths (some far shorter than the step), and t stays in [0, 1].
TEST(FltInterpolate2D, ContinuousOutputsAreOneStepApartAlongRandomStrokes) {
  std::mt19937 rng(7);
  for (double scale : {1e-3, 1.0, 1e3}) {
    std::uniform_real_distribution<float> coord(-1, 1), len(0.01f, 0.6f);
    for (int trial = 0; trial < 20; ++trial) {
      float const step = static_cast<float>(0.2 * scale);
      std::vector<Point2Flt> pts{{0, 0}};
      for (int i = 0; i < 40; ++i) {
        zoLinear::Vector2Flt d(coord(rng), coord(rng));
        d = (len(rng) * static_cast<float>(scale) / d.length()) * d;
        pts.push_back(pts.back() + d);
      }
      FltInterpolate2D w(true);
      std::vector<Out> outs;
      for (Point2Flt const& p : pts) {
        w.add_point(p);
        for (Out const& o : pullAll(w, step))
          outs.push_back(o);
      }
      // The point at arc length s on the stroke.
      auto at = [&](double s) {
        for (size_t i = 1; i < pts.size(); ++i) {
          double const l = zoLinear::distance(pts[i - 1], pts[i]);
          if (s <= l) {
            float const u = static_cast<float>(s / l);
            return pts[i - 1] + u * (pts[i] - pts[i - 1]);
          }
          s -= l;
        }
        return pts.back();
      };
      double total = 0;
      for (size_t i = 1; i < pts.size(); ++i)
        total += zoLinear::distance(pts[i - 1], pts[i]);
      ASSERT_EQ(outs.size(), static_cast<size_t>(std::floor(total / step + 1e-6)) + 1);
      for (size_t k = 0; k < outs.size(); ++k) {
        EXPECT_LT(zoLinear::distance(outs[k].p, at(k * (double)step)), 1e-4 * scale) << k;
        EXPECT_GE(outs[k].t, 0.0f);
        EXPECT_LE(outs[k].t, 1.0f);
      }
    }
  }
}

TEST(FltInterpolate2D, SteplessFormReturnsEachFedPointOnce) {
  FltInterpolate2D w(true);
  Point2Flt p;
  float t = -1;
  w.add_point({1, 2});
  EXPECT_FALSE(w.interpolate(p, &t));
  w.add_point({4, 6});
  ASSERT_TRUE(w.interpolate(p, &t));
  EXPECT_EQ(p, Point2Flt(1, 2));
  EXPECT_EQ(t, 0.0f);
  ASSERT_TRUE(w.interpolate(p, &t));
  EXPECT_EQ(p, Point2Flt(4, 6));
  EXPECT_EQ(t, 1.0f);
  EXPECT_FALSE(w.interpolate(p, &t));
  w.add_point({4, 9});
  ASSERT_TRUE(w.interpolate(p, &t));
  EXPECT_EQ(p, Point2Flt(4, 9));
  EXPECT_FALSE(w.interpolate(p, &t));
}

// A step that is not positive would leave the walker in place and answer true for ever.
TEST(FltInterpolate2D, NonPositiveStepGivesFalseAndChangesNothing) {
  FltInterpolate2D w(true);
  w.add_point({0, 0});
  w.add_point({1, 0});
  Point2Flt p;
  for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_FALSE(w.interpolate(step, p, nullptr));
  EXPECT_EQ(pullAll(w, 0.5f).size(), 3u); // 0, 0.5, 1: the refusals consumed nothing
}

TEST(FltInterpolate2D, ZeroLengthSegmentHasNoDirection) {
  FltInterpolate2D w(false);
  w.add_point({3, 3});
  w.add_point({3, 3});
  zoLinear::Vector2Flt d;
  EXPECT_FALSE(w.dir(d));
  Out o;
  ASSERT_TRUE(w.interpolate(1.0f, o.p, &o.t));
  EXPECT_EQ(o.t, 0.0f);
  EXPECT_FALSE(w.interpolate(1.0f, o.p, &o.t));
}

// n outputs per fed point after the first; a constant after priming comes back exactly.
TEST(Smooth2D, OutputCountsAndConstantInput) {
  for (int n : {1, 4, 9}) {
    Smooth2D s(3.0f, 0.2f, n);
    Point2Flt p;
    s.add_point({2, -1});
    EXPECT_FALSE(s.interpolate(p));
    for (int round = 0; round < 3; ++round) {
      s.add_point({2, -1});
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(s.interpolate(p));
        EXPECT_EQ(p, Point2Flt(2, -1));
      }
      EXPECT_FALSE(s.interpolate(p));
    }
  }
}

// a = 10 sub-steps to close a gap, 5 sub-steps per point: the filter is stable and settles.
TEST(Smooth2D, SettlesOnAConstantAfterAStep) {
  Smooth2D s(10.0f, 0.5f, 5);
  s.add_point({0, 0});
  Point2Flt p;
  for (int i = 0; i < 300; ++i) {
    s.add_point({1, -2});
    while (s.interpolate(p)) {
    }
  }
  EXPECT_NEAR(p.x, 1.0f, 1e-4);
  EXPECT_NEAR(p.y, -2.0f, 1e-4);
}

// n below 1 has no buffer to fill: it is taken as 1.
TEST(Smooth2D, CountBelowOneIsTakenAsOne) {
  for (int n : {0, -5}) {
    Smooth2D s(1.0f, 0.0f, n);
    s.add_point({0, 0});
    s.add_point({1, 1});
    Point2Flt p;
    EXPECT_TRUE(s.interpolate(p));
    EXPECT_FALSE(s.interpolate(p));
  }
}

// Primed at 0, fed 1 with gain 1 and no damping: the velocity ramps to 1 over n sub-steps with
// v_k = k (k + 1) / 2 / S, S = n (n + 1) / 2, so the last output is the sum of the v_k,
// n (n + 1) (n + 2) / 6 / S = (n + 2) / 3. At n = 70000, S overflows 32-bit arithmetic.
TEST(Smooth2D, LongRampSumsInWideArithmetic) {
  int const n = 70000;
  Smooth2D s(1.0f, 0.0f, n);
  s.add_point({0, 0});
  s.add_point({1, 1});
  Point2Flt p, last;
  int count = 0;
  while (s.interpolate(p)) {
    last = p;
    ++count;
  }
  EXPECT_EQ(count, n);
  // Float accumulation over 70000 sub-steps drifts by a few tenths of a percent; an overflowed
  // S would be off eightfold.
  EXPECT_NEAR(last.x, (n + 2) / 3.0, 0.02 * n / 3.0);
}

TEST(SmoothInterpolate2D, ResamplesTheSmoothedPathWithNonNegativeT) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> c(-5, 5);
  SmoothInterpolate2D s(4, 8.0f, 0.3f);
  Point2Flt first(1, 1), cur;
  s.add_point(first);
  s.current(cur);
  EXPECT_EQ(cur, first);
  int outputs = 0;
  Point2Flt prev;
  for (int i = 0; i < 50; ++i) {
    s.add_point({c(rng), c(rng)});
    Out o;
    while (s.interpolate(0.25f, o.p, &o.t)) {
      EXPECT_GE(o.t, 0.0f);
      EXPECT_LE(o.t, 1.0f + 1e-6f);
      s.current(cur);
      EXPECT_EQ(cur, o.p);
      // Consecutive outputs never lie farther apart than a step along the path.
      if (outputs > 0) {
        EXPECT_LE(zoLinear::distance(prev, o.p), 0.25f + 1e-4f);
      }
      prev = o.p;
      ++outputs;
    }
  }
  EXPECT_GT(outputs, 50);
}

// A refused step must not drain the buffered points into the inner walker.
TEST(SmoothInterpolate2D, NonPositiveStepAndNullInner) {
  SmoothInterpolate2D s(3, 1.0f, 0.0f, zo::Reference<zoGeom::Interpolate2D>());
  s.add_point({0, 0});
  s.add_point({3, 0});
  Point2Flt p;
  EXPECT_FALSE(s.interpolate(0.0f, p, nullptr));
  EXPECT_FALSE(s.interpolate(-2.0f, p, nullptr));
  EXPECT_FALSE(pullAll(s, 0.1f).empty());
}

// The stepless form returns the smoothed points themselves, n per fed point.
TEST(SmoothInterpolate2D, SteplessFormReturnsTheSmoothedPoints) {
  int const n = 3;
  SmoothInterpolate2D si(n, 2.0f, 0.1f);
  Smooth2D s(2.0f, 0.1f, n);
  std::vector<Point2Flt> in{{0, 0}, {1, 0}, {1, 1}, {3, 2}};
  std::vector<Point2Flt> expect, got;
  for (Point2Flt const& q : in) {
    si.add_point(q);
    s.add_point(q);
    Point2Flt p;
    while (s.interpolate(p))
      expect.push_back(p);
    float t;
    while (si.interpolate(p, &t))
      got.push_back(p);
  }
  // The inner walker reports its first fed point, then each later one.
  ASSERT_EQ(got.size(), expect.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], expect[i]) << i;
}

} // namespace
