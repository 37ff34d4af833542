/*
 * Exercises an axis-aligned box of six floats, the three lows first and then the three highs.
 * Emptiness has no flag: one axis whose low is not at most its high is enough, and the default box
 * holds FLT_MAX lows and -FLT_MAX highs. The tests take that state through growth, merging,
 * transforms and queries, then check ordinary boxes for contact, containment, distance and tight
 * bounds after a transform.
 */
#include "Geometry/defs/zoGeomBoundingBox.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using zoGeom::BoundingBox;
using zoLinear::PointFlt;

namespace {

// These extremes let the first included point win on both sides of an axis, since it is at most
// FLT_MAX and at least -FLT_MAX.
void expectEmptyLayout(BoundingBox const& b) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(b[k], FLT_MAX);
    EXPECT_EQ(b[k + 3], -FLT_MAX);
  }
}

BoundingBox unitBox() { return BoundingBox(0, 0, 0, 1, 1, 1); }

} // namespace

TEST(BoundingBox, EmptyBoxStaysEmptyUnderEveryOperation) {
  BoundingBox e;
  expectEmptyLayout(e);
  EXPECT_FALSE(e.isValid());
  EXPECT_TRUE(e.isEmpty());
  // The size rules out padding, a flag or a virtual table beside the six floats.
  EXPECT_EQ(sizeof(BoundingBox), 6 * sizeof(float));

  BoundingBox grown = e;
  grown.extend(1.0f);
  expectEmptyLayout(grown);
  grown.extend(-1.0f);
  expectEmptyLayout(grown);
  grown.extendToCube();
  expectEmptyLayout(grown);
  grown.extend(BoundingBox());
  expectEmptyLayout(grown);

  zoLinear::AffineMatrixFlt shift;
  shift.m[9] = 5.0f;
  BoundingBox moved = e;
  moved.transform(shift);
  expectEmptyLayout(moved);
  // A negative factor applied to the raw bounds would swap their signs and make the empty box look
  // like a huge valid one.
  zoLinear::AffineMatrix scale(-2.0);
  moved.transform(scale);
  expectEmptyLayout(moved);

  EXPECT_EQ(e.diagonalLength(), 0.0f);
  // Distance to nothing is the largest float and not 0, so an empty box cannot pass for the
  // nearest one.
  EXPECT_EQ(e.distance(PointFlt(0, 0, 0)), FLT_MAX);
  EXPECT_EQ(e.distance2(PointFlt(0, 0, 0)), FLT_MAX);
  EXPECT_FALSE(e.intersects(unitBox()));
  EXPECT_FALSE(unitBox().intersects(e));
  EXPECT_FALSE(e.intersects(e));
  EXPECT_FALSE(e.intersects2D(unitBox()));
  EXPECT_FALSE(e.contains(PointFlt(0, 0, 0)));
  // An empty box is not contained in anything here, although set theory would say that it is.
  EXPECT_FALSE(unitBox().contains(e));
  EXPECT_FALSE(e.contains(unitBox()));
  // Subtracting the raw bounds would give huge negative extents; the empty box reports zero
  // instead.
  EXPECT_EQ(e.size(), zoLinear::VectorFlt());

  // Merging the empty box into a box changes nothing; the reverse yields the box.
  BoundingBox u = unitBox();
  u.extend(e);
  EXPECT_TRUE(zoGeom::equivalent(u, unitBox(), 0.0f));
  BoundingBox f = e;
  f.extend(unitBox());
  EXPECT_TRUE(zoGeom::equivalent(f, unitBox(), 0.0f));
  EXPECT_TRUE(zoGeom::equivalent(e, BoundingBox(), 0.0f));
}

TEST(BoundingBox, OneInvertedOrNaNAxisMakesTheBoxEmpty) {
  // Ordered comparisons with NaN are false, so low <= high fails as wanted, whereas testing for
  // low > high would let a NaN bound pass as valid.
  float const nan = std::nanf("");
  BoundingBox cases[] = {
      BoundingBox(0, 0, 2, 1, 1, 1),
      BoundingBox(0, nan, 0, 1, 1, 1),
      BoundingBox(0, 0, 0, 1, 1, nan),
  };
  for (BoundingBox const& b : cases) {
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(b.intersects(unitBox()));
    EXPECT_EQ(b.diagonalLength(), 0.0f);
  }
}

TEST(BoundingBox, IncludeGrowsFromEmpty) {
  BoundingBox b;
  // The first point gives a box of zero size, with equal lows and highs, and that is valid and not
  // empty.
  b.include(PointFlt(1, 2, 3));
  EXPECT_TRUE(b.isValid());
  EXPECT_TRUE(zoGeom::equivalent(b, BoundingBox(1, 2, 3, 1, 2, 3), 0.0f));
  b.include(-1.0f, 5.0f, 3.0f);
  EXPECT_TRUE(zoGeom::equivalent(b, BoundingBox(-1, 2, 3, 1, 5, 3), 0.0f));

  // Packed triples (0, 0, 0), (4, -1, 2) and (1, 1, 7): the lows become 0, -1, 0 and the highs 4,
  // 1, 7.
  float const xyz[] = {0, 0, 0, 4, -1, 2, 1, 1, 7};
  EXPECT_TRUE(
      zoGeom::equivalent(BoundingBox::fromPoints(3, xyz), BoundingBox(0, -1, 0, 4, 1, 7), 0.0f));
  EXPECT_TRUE(BoundingBox::fromPoints(0, xyz).isEmpty());
  EXPECT_TRUE(BoundingBox::fromPoints(3, nullptr).isEmpty());
}

TEST(BoundingBox, IntersectsCountsTouching) {
  struct Case {
    BoundingBox other;
    bool expect;
    char const* what;
  };
  // Touching counts as meeting with no tolerance: std::nextafter moves a face to the adjacent
  // float, and that smallest gap must already separate the boxes.
  Case const cases[] = {
      {BoundingBox(1, 0, 0, 2, 1, 1), true, "shares the x = 1 face"},
      {BoundingBox(1, 1, 0, 2, 2, 1), true, "shares an edge"},
      {BoundingBox(1, 1, 1, 2, 2, 2), true, "shares a corner"},
      {BoundingBox(0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f), true, "inside"},
      {BoundingBox(-1, -1, -1, 2, 2, 2), true, "encloses"},
      {BoundingBox(std::nextafter(1.0f, 2.0f), 0, 0, 2, 1, 1), false, "one ulp apart in x"},
      {BoundingBox(0, 0, -2, 1, 1, std::nextafter(0.0f, -1.0f)), false, "below in z"},
      {BoundingBox(0.5f, 0.5f, 1, 0.5f, 0.5f, 1), true, "degenerate point on the top face"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(unitBox().intersects(c.other), c.expect) << c.what;
    // The test must be symmetric, which matters most for the enclosing and enclosed boxes.
    EXPECT_EQ(c.other.intersects(unitBox()), c.expect) << c.what << " (swapped)";
  }
  // x and y only: a box far away in z still meets in 2D.
  EXPECT_TRUE(unitBox().intersects2D(BoundingBox(1, 1, 50, 2, 2, 60)));
  // The overlap in y and z does not help, because x starts at 1.5, past the high of 1.
  EXPECT_FALSE(unitBox().intersects2D(BoundingBox(1.5f, 0, 0, 2, 1, 1)));
}

TEST(BoundingBox, ContainsIsBoundaryInclusive) {
  BoundingBox const u = unitBox();
  EXPECT_TRUE(u.contains(PointFlt(1, 0.5f, 0)));
  EXPECT_TRUE(u.contains(PointFlt(0, 0, 0)));
  EXPECT_FALSE(u.contains(PointFlt(1.0001f, 0.5f, 0.5f)));
  // A NaN coordinate fails both bound comparisons, so the point must count as outside even though
  // x and z are inside.
  float const nanPoint[3] = {0.5f, std::nanf(""), 0.5f};
  EXPECT_FALSE(u.contains(nanPoint));
  EXPECT_TRUE(u.contains(BoundingBox(0, 0, 0, 1, 0.5f, 1)));
  EXPECT_FALSE(u.contains(BoundingBox(0, 0, 0, 1, 1.5f, 1)));
}

TEST(BoundingBox, GrowthAndMeasures) {
  BoundingBox b(0, 0, 0, 4, 2, 1);
  EXPECT_EQ(b.centre(), PointFlt(2, 1, 0.5f));
  EXPECT_EQ(b.size(), zoLinear::VectorFlt(4, 2, 1));
  // 4 * 4 + 2 * 2 + 1 * 1 = 21 under the root.
  EXPECT_FLOAT_EQ(b.diagonalLength(), std::sqrt(21.0f));

  BoundingBox g = b;
  g.extend(0.5f); // additive on every side
  EXPECT_TRUE(zoGeom::equivalent(g, BoundingBox(-0.5f, -0.5f, -0.5f, 4.5f, 2.5f, 1.5f), 0.0f));

  BoundingBox c = b;
  c.extendToCube(); // about the centre (2, 1, 0.5) to side 4
  // Half of side 4 is 2, so y becomes 1 - 2 to 1 + 2 and z becomes 0.5 - 2 to 0.5 + 2, while x
  // already has the full side.
  EXPECT_TRUE(zoGeom::equivalent(c, BoundingBox(0, -1, -1.5f, 4, 3, 2.5f), 0.0f));
  EXPECT_EQ(c.centre(), b.centre());
}

TEST(BoundingBox, DistanceToPoint) {
  BoundingBox const u = unitBox();
  struct Case {
    PointFlt p;
    float d2;
  };
  Case const cases[] = {
      {PointFlt(0.5f, 0.5f, 0.5f), 0.0f}, // inside
      {PointFlt(1, 1, 1), 0.0f},          // on a corner
      {PointFlt(4, 0.5f, 0.5f), 9.0f},    // off a face
      {PointFlt(4, 5, 0.5f), 25.0f},      // off an edge: 3, 4 -> 5
      {PointFlt(-1, -1, -1), 3.0f},       // off a corner
  };
  for (Case const& c : cases) {
    // An axis adds its squared gap only where the point lies outside it: for (4, 5, 0.5) the gaps
    // are 3, 4 and 0, which gives 25.
    EXPECT_FLOAT_EQ(u.distance2(c.p), c.d2);
    EXPECT_FLOAT_EQ(u.distance(c.p), std::sqrt(c.d2));
  }
}

TEST(BoundingBox, TransformBoundsTheMovedCorners) {
  // A quarter turn about z then a shift by (10, 0, 0): x' = -y + 10, y' = x.
  zoLinear::AffineMatrixFlt quarter;
  quarter.m[0] = 0;
  quarter.m[1] = 1;
  quarter.m[3] = -1;
  quarter.m[4] = 0;
  quarter.m[9] = 10;
  BoundingBox b(0, 0, 0, 2, 1, 3);
  b.transform(quarter);
  // With y from 0 to 1, x' = 10 - y spans 9 to 10, and y' = x spans 0 to 2. Moving just the two
  // extreme corners without sorting would give an inverted x.
  EXPECT_TRUE(zoGeom::equivalent(b, BoundingBox(9, 0, 0, 10, 2, 3), 0.0f));

  // A general rotation in double: every moved corner lies in the result, and the result is tight
  // (each bound is attained by a corner, up to float rounding).
  double const a = 0.5, c = std::cos(a), s = std::sin(a);
  zoLinear::AffineMatrix rot;
  rot.m[0] = c;
  rot.m[1] = s;
  rot.m[3] = -s;
  rot.m[4] = c;
  rot.m[11] = -7;
  BoundingBox const src(1, 2, 3, 4, 6, 5);
  BoundingBox r = src;
  r.transform(rot);
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int h = 0; h < 8; ++h) {
    // The three bits of h pick low or high for x, y and z; h = 5 takes high x, low y and high z,
    // the corner (4, 2, 5).
    zoLinear::Point p((h & 1) ? src[3] : src[0], (h & 2) ? src[4] : src[1],
                      (h & 4) ? src[5] : src[2]);
    zoLinear::Point q = p * rot;
    for (int k = 0; k < 3; ++k) {
      // No tolerance is allowed: the bounds are floats and the corners doubles, so a bound rounded
      // inwards would cut off a corner and fail here.
      EXPECT_LE(r[k], q[k]);
      EXPECT_GE(r[k + 3], q[k]);
      lo[k] = std::min(lo[k], q[k]);
      hi[k] = std::max(hi[k], q[k]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    // The tolerance belongs to the tightness check alone, where rounding outwards may leave a
    // small margin.
    EXPECT_NEAR(r[k], lo[k], 1e-5);
    EXPECT_NEAR(r[k + 3], hi[k], 1e-5);
  }
}

TEST(BoundingBox, EquivalentComparesEachFloat) {
  BoundingBox const a(0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(zoGeom::equivalent(a, BoundingBox(0, 0, 0, 1, 1, 1.0005f), 0.001f));
  EXPECT_FALSE(zoGeom::equivalent(a, BoundingBox(0, 0, 0, 1, 1, 1.002f), 0.001f));
  // Even a tolerance of 1 cannot match an empty box to a real one, since FLT_MAX is compared with
  // 0.
  EXPECT_FALSE(zoGeom::equivalent(a, BoundingBox(), 1.0f));
}
