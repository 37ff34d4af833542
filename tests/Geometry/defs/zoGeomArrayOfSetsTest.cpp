/*
 * Tests a container that packs integer sets into one element array plus an array of start
 * positions. A set runs from its own start to the next set's start, and the last one to the end of
 * the elements. Content arrives by hand filling, from pairs, by transposing another container or
 * by adopting arrays, and setsOf unpacks the result into nested vectors for comparison.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Geometry/defs/zoGeomArrayOfSets.h"

namespace {

using Sets = std::vector<std::vector<int>>;

Sets setsOf(zoGeom::ArrayOfSets const& a) {
  Sets out;
  for (int i = 0; i < a.getNumSets(); ++i) {
    int const* p;
    int const n = a.getSet(i, p);
    // The two ways to ask for a size must agree, so this is checked wherever the helper is used.
    EXPECT_EQ(n, a.getSetSize(i));
    out.emplace_back(p, p + n);
  }
  return out;
}

} // namespace

TEST(ArrayOfSets, HandFilledStartsWithTheLastSetRunningToTheEnd) {
  zoGeom::ArrayOfSets a(3, 5);
  EXPECT_TRUE(a.hasSets());
  int const starts[] = {0, 2, 2};
  int const elements[] = {7, 8, 9, 10, 11};
  std::copy(starts, starts + 3, a.getStarts());
  std::copy(elements, elements + 5, a.getElements());
  EXPECT_EQ(setsOf(a), (Sets{{7, 8}, {}, {9, 10, 11}}));
  // Starts non-null so that the check below proves getSet wrote null for a set out of range.
  int const* p = &starts[0];
  EXPECT_EQ(a.getSet(3, p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(a.getSetSize(-1), 0);
  // Starts out of order or out of range are clamped into the elements: a set ending before it
  // starts is empty, and a start past the end gives an empty set.
  int const bad[] = {4, 1, 9};
  std::copy(bad, bad + 3, a.getStarts());
  EXPECT_EQ(setsOf(a), (Sets{{}, {8, 9, 10, 11}, {}}));
  EXPECT_FALSE(zoGeom::ArrayOfSets().hasSets());
  EXPECT_FALSE(zoGeom::ArrayOfSets(-2, -3).hasSets());
}

TEST(ArrayOfSets, FromPairsKeepsPairOrderAndSkipsPairsOutOfRange) {
  struct Case {
    char const* name;
    int numSets;
    std::vector<int> pairs;
    Sets expected;
  };
  // Pairs are (set, element). Duplicates stay, as in {5, 1, 5}, and a pair with a set outside the
  // range is dropped without shifting the others.
  Case const cases[] = {
      {"empty", 0, {}, {}},
      {"sets without pairs", 2, {}, {{}, {}}},
      {"input order within a set", 3, {2, 5, 0, 9, 2, 1, 0, 3, 2, 5}, {{9, 3}, {}, {5, 1, 5}}},
      {"sets out of range", 2, {-1, 4, 1, 6, 2, 7, 1, 8, 1 << 30, 9}, {{}, {6, 8}}},
      {"no set", 0, {0, 1}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with unrelated sets and elements, so leftovers would show if the assignment did not
    // replace them.
    zoGeom::ArrayOfSets a(4, 4);
    a.assignFromPairs(c.numSets, static_cast<int>(c.pairs.size() / 2), c.pairs.data());
    EXPECT_EQ(setsOf(a), c.expected);
    int kept = 0;
    for (auto const& s : c.expected)
      kept += static_cast<int>(s.size());
    EXPECT_EQ(a.getNumElements(), kept);
  }
  zoGeom::ArrayOfSets a(4, 4);
  // A null pair array counts as no pairs despite the count of 5, yet the two sets are still made.
  a.assignFromPairs(2, 5, nullptr);
  EXPECT_EQ(setsOf(a), (Sets{{}, {}}));
}

TEST(ArrayOfSets, InverseListsTheHoldingSetsAscending) {
  zoGeom::ArrayOfSets a;
  int const pairs[] = {0, 2, 0, 1, 1, 2, 2, 0, 2, 2, 2, 7, 2, -1, 3, 2};
  a.assignFromPairs(4, 8, pairs);
  ASSERT_EQ(setsOf(a), (Sets{{2, 1}, {2}, {0, 2, 7, -1}, {2}}));
  zoGeom::ArrayOfSets inv;
  inv.assignInverse(4, a);
  // Elements 7 and -1 lie outside the 4 elements asked for.
  EXPECT_EQ(setsOf(inv), (Sets{{2}, {0}, {0, 1, 2, 3}, {}}));
  // Transposing back gives every set again, its members now ascending.
  zoGeom::ArrayOfSets back;
  back.assignInverse(4, inv);
  EXPECT_EQ(setsOf(back), (Sets{{1, 2}, {2}, {0, 2}, {2}}));
}

TEST(ArrayOfSets, CopyAdoptAndSwap) {
  zoGeom::ArrayOfSets a;
  int* starts = new int[2]{0, 1};
  int* elements = new int[3]{4, 5, 6};
  // The start array has one entry per set and no closing entry, so set 1 gets its end from the
  // element count 3.
  a.adopt(2, 3, starts, elements);
  EXPECT_EQ(a.getStarts(), starts);
  EXPECT_EQ(setsOf(a), (Sets{{4}, {5, 6}}));
  zoGeom::ArrayOfSets copy = a;
  copy.getElements()[0] = 40;
  EXPECT_EQ(setsOf(a), (Sets{{4}, {5, 6}}));
  // One set without elements differs from no sets at all, and after the swap the copy must show
  // that single empty set.
  zoGeom::ArrayOfSets other(1, 0);
  other.swap(copy);
  EXPECT_EQ(setsOf(other), (Sets{{40}, {5, 6}}));
  EXPECT_EQ(setsOf(copy), (Sets{{}}));
  copy = std::move(other);
  EXPECT_EQ(setsOf(copy), (Sets{{40}, {5, 6}}));
}
