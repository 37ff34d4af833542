/*
 * Checks the map from old to new indices, where -1 marks a removed entry: building it from
 * deletion bits, applying it to index arrays, resizing it and copying it into arrays. The size
 * counts old indices and getNumNew the new ones, so the tests check both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace {

std::vector<int> entries(zoGeom::Remap const& r) {
  std::vector<int> out;
  for (int i = 0; i < r.size(); ++i)
    out.push_back(r[i]);
  return out;
}

} // namespace

TEST(Remap, DeleteMapNumbersTheKeptIndicesInOrder) {
  struct Case {
    std::vector<int> deleted;
    int size;
    std::vector<int> expected;
    int numNew;
  };
  // Deleting 1 and 3 out of 5 sends index 4 to 2. The last case leaves its expected list empty and
  // relies on the loop below.
  Case const cases[] = {
      {{}, 0, {}, 0},
      {{}, 4, {0, 1, 2, 3}, 4},
      {{0, 1, 2}, 3, {-1, -1, -1}, 0},
      {{1, 3}, 5, {0, -1, 1, -1, 2}, 3},
      {{0, 33}, 35, {}, 33},
  };
  for (Case const& c : cases) {
    zoGeom::BitVector bits(c.size);
    for (int i : c.deleted)
      bits.set(i);
    // Starts with an unrelated size and count, both of which setDeleteMap must replace.
    zoGeom::Remap r(99, 7);
    r.setDeleteMap(bits);
    EXPECT_EQ(r.size(), c.size);
    EXPECT_EQ(r.getNumNew(), c.numNew);
    if (!c.expected.empty()) {
      EXPECT_EQ(entries(r), c.expected);
    }
    // Entry i of a delete map is i minus the deletions below it.
    int below = 0;
    for (int i = 0; i < c.size; ++i) {
      if (bits.test(i)) {
        EXPECT_EQ(r(i), -1);
        ++below;
      } else {
        EXPECT_EQ(r(i), i - below);
      }
    }
  }
}

TEST(Remap, MapsIndicesInPlace) {
  zoGeom::BitVector bits(5);
  bits.set(1);
  bits.set(3);
  zoGeom::Remap r;
  r.setDeleteMap(bits);
  std::vector<int> idx = {4, 0, 2, 1, 4, 3};
  r(idx.data(), static_cast<int>(idx.size()));
  EXPECT_EQ(idx, (std::vector<int>{2, 0, 1, -1, 2, -1}));
  // A null array or a negative count must be ignored, leaving the indices as they were.
  r(nullptr, 3);
  r(idx.data(), -2);
  EXPECT_EQ(idx, (std::vector<int>{2, 0, 1, -1, 2, -1}));
  // An index the map does not cover asserts in debug builds and becomes -1 otherwise.
  std::vector<int> bad = {0, 5};
  // In debug builds the statement dies in a child process, so this process sees the changed array
  // only when NDEBUG is defined.
  EXPECT_DEBUG_DEATH(r(bad.data(), 2), "");
#ifdef NDEBUG
  EXPECT_EQ(bad, (std::vector<int>{0, -1}));
#endif
}

TEST(Remap, ConstructionResizeSetAndSequential) {
  zoGeom::Remap r(4, 2);
  EXPECT_EQ(entries(r), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(r.getNumNew(), 2);
  r.set(2, 0);
  r.set(0, 1);
  EXPECT_EQ(entries(r), (std::vector<int>{1, -1, 0, -1}));
  // Reading outside the map gives -1 through either operator, whereas writing outside asserts in
  // debug builds.
  EXPECT_EQ(r[-1], -1);
  EXPECT_EQ(r(4), -1);
  EXPECT_DEBUG_DEATH(r.set(4, 0), "");
  r.setSequential();
  EXPECT_EQ(entries(r), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(r.getNumNew(), 4);
  // Resizing discards the old entries instead of keeping the first three.
  r.resize(3, 5);
  EXPECT_EQ(entries(r), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(r.getNumNew(), 5);
  // Negative sizes and counts are both clamped to zero.
  r.resize(-3, -1);
  EXPECT_EQ(r.size(), 0);
  EXPECT_EQ(r.getNumNew(), 0);
}

TEST(Remap, SharedThroughReferencesAndCopiedIntoAnArray) {
  zo::Reference<zoGeom::Remap> ref(new zoGeom::Remap(3, 3));
  ref->setSequential();
  ref->set(1, -1);
  zoGeom::Array<int> a(7);
  // Assignment takes the size of the map, so the array shrinks from 7 to 3.
  a = *ref;
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], -1);
  EXPECT_EQ(a[2], 2);
  zoGeom::Array<double> d;
  // An empty array grows to fit, and the int entries are converted to double.
  d = *ref;
  EXPECT_EQ(d[2], 2.0);
}
