/*
 * Checks that inverting a remap gives, for each new index, the ascending list of old indices sent
 * to it, and that a segment stores its end points as floats. Remaps are built from plain vectors
 * and each resulting set is copied back into a vector, so whole sets compare directly. Fixed
 * fixtures pin down the empty and failing cases, and seeded random remaps are compared with a
 * quadratic search.
 */
#include "Geometry/alg/spatial/zoGeomInvertRemap.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "Geometry/alg/spatial/zoGeomSegment.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace {

zoGeom::Remap makeRemap(std::vector<int> const& entries) {
  zoGeom::Remap r((int)entries.size(), 0);
  for (int i = 0; i < (int)entries.size(); ++i)
    r.set(i, entries[i]);
  return r;
}

std::vector<int> setOf(zoGeom::ArrayOfSets const& s, int i) {
  int const* m = nullptr;
  int const n = s.getSet(i, m);
  return std::vector<int>(m, m + n);
}

TEST(InvertRemap, SmallFixture) {
  // Old 0 -> 2, 1 removed, 2 -> 0, 3 -> 2: set 0 = {2}, set 1 = {}, set 2 = {0, 3}.
  zoGeom::ArrayOfSets sets;
  ASSERT_TRUE(zoGeom::invertRemap(makeRemap({2, -1, 0, 2}), sets));
  ASSERT_EQ(sets.getNumSets(), 3);
  EXPECT_EQ(setOf(sets, 0), std::vector<int>({2}));
  EXPECT_EQ(setOf(sets, 1), std::vector<int>());
  EXPECT_EQ(setOf(sets, 2), std::vector<int>({0, 3}));
}

TEST(InvertRemap, EmptyAndFailingRemaps) {
  zoGeom::ArrayOfSets sets;
  ASSERT_TRUE(zoGeom::invertRemap(makeRemap({1, 0}), sets));
  // Empty: a fresh empty set array replaces the old one.
  EXPECT_TRUE(zoGeom::invertRemap(zoGeom::Remap(), sets));
  EXPECT_EQ(sets.getNumSets(), 0);
  EXPECT_EQ(sets.getNumElements(), 0);

  // All removed, or a new index whose set count INT_MAX + 1 is not an int: false, untouched.
  ASSERT_TRUE(zoGeom::invertRemap(makeRemap({1, 0}), sets));
  // The preceding call left set 0 = {1} and set 1 = {0}; both failing calls below must leave
  // exactly that in place.
  zoGeom::Remap huge(2, 0);
  huge.data()[0] = 0;
  huge.data()[1] = INT_MAX;
  EXPECT_FALSE(zoGeom::invertRemap(huge, sets));
  ASSERT_EQ(sets.getNumSets(), 2);
  EXPECT_EQ(setOf(sets, 0), std::vector<int>({1}));
  EXPECT_FALSE(zoGeom::invertRemap(makeRemap({-1, -1, -1}), sets));
  ASSERT_EQ(sets.getNumSets(), 2);
  EXPECT_EQ(setOf(sets, 1), std::vector<int>({0}));
}

TEST(InvertRemap, MatchesBruteForceOnRandomRemaps) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 200; ++trial) {
    int const n = 1 + (int)(rng() % 300);
    int const numNew = 1 + (int)(rng() % 60);
    std::vector<int> e(n);
    // Entries run from -10 to numNew - 1, so negatives other than -1 must also count as removed.
    for (int& x : e)
      x = (int)(rng() % (numNew + 10)) - 10; // about 1 in 7 removed
    zoGeom::ArrayOfSets sets;
    int largest = -1;
    for (int x : e)
      largest = x > largest ? x : largest;
    bool const ok = zoGeom::invertRemap(makeRemap(e), sets);
    // n is at least 1, so the empty remap, which succeeds, cannot occur here; failure means that
    // no entry survived.
    ASSERT_EQ(ok, largest >= 0);
    if (!ok)
      continue;
    // The count follows the largest index in use, not numNew: entries {0, 2} give 3 sets, with set
    // 1 empty.
    ASSERT_EQ(sets.getNumSets(), largest + 1);
    for (int t = 0; t <= largest; ++t) {
      std::vector<int> expect;
      for (int j = 0; j < n; ++j)
        if (e[j] == t)
          expect.push_back(j);
      EXPECT_EQ(setOf(sets, t), expect) << "trial " << trial << " set " << t;
    }
  }
}

TEST(Segment, CopiesOrRoundsTheEnds) {
  float const fa[3] = {1, 2, 3}, fb[3] = {-4, 5.5f, 6};
  zoGeom::Segment const s(fa, fb);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.a[k], fa[k]);
    EXPECT_EQ(s.b[k], fb[k]);
  }
  // These values are mostly inexact in float: 1e-40 becomes subnormal and 1e8 + 1 rounds to 1e8,
  // as floats there are 8 apart.
  double const da[3] = {0.1, 1e-40, 1.0 / 3}, db[3] = {1e8 + 1, -2.5, 16777217.0};
  zoGeom::Segment const d(da, db);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(d.a[k], (float)da[k]);
    EXPECT_EQ(d.b[k], (float)db[k]);
  }
  EXPECT_EQ(d.b[2], 16777216.0f); // 2^24 + 1 rounds to even
}

} // namespace
