/*
 * Compares a packed bit vector with a std::vector<bool> model. The tests apply the same edits to
 * both and let expectMatches read back size, words, single bits, count and scan. Bits live in
 * 32-bit words, lowest bit first, and the unused bits of the last word have to stay zero through
 * resizing, inverting and filling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Geometry/defs/zoGeomBitVector.h"

namespace {

// Checks every observable of b against a plain model: bits, words (tail bits clear), count and
// the ascending scan.
void expectMatches(zoGeom::BitVector const& b, std::vector<bool> const& model) {
  int const n = static_cast<int>(model.size());
  // A failed ASSERT leaves only this helper, so a caller that loops has to ask for a fatal failure
  // itself.
  ASSERT_EQ(b.size(), n);
  ASSERT_EQ(b.getNumWords(), (n + 31) / 32);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    bool const bit = ((b.getWords()[i / 32] >> (i % 32)) & 1u) != 0;
    ASSERT_EQ(bit, model[static_cast<std::size_t>(i)]) << "bit " << i;
    ASSERT_EQ(b.test(i), bit);
    count += bit;
  }
  // With a size that is a multiple of 32 there is no partly used word, and index n / 32 would lie
  // one past the last word.
  if (n % 32) {
    ASSERT_EQ(b.getWords()[n / 32] >> (n % 32), 0u) << "tail bits past the size";
  }
  ASSERT_EQ(b.count(), count);
  std::vector<int> scanned;
  // The start position is included in the search, hence i + 1 to move on; after a set last bit the
  // search starts at the size and must return -1.
  for (int i = b.nextSet(0); i >= 0; i = b.nextSet(i + 1))
    scanned.push_back(i);
  std::vector<int> expected;
  for (int i = 0; i < n; ++i)
    if (model[static_cast<std::size_t>(i)])
      expected.push_back(i);
  ASSERT_EQ(scanned, expected);
}

} // namespace

TEST(BitVector, ConstructionAndLayout) {
  zoGeom::BitVector empty;
  expectMatches(empty, {});
  EXPECT_EQ(empty.nextSet(0), -1);
  // Sizes on both sides of a word border, where the word count and the tail change.
  for (int n : {0, 1, 31, 32, 33, 64, 100}) {
    SCOPED_TRACE(n);
    expectMatches(zoGeom::BitVector(n), std::vector<bool>(static_cast<std::size_t>(n), false));
    expectMatches(zoGeom::BitVector(n, true), std::vector<bool>(static_cast<std::size_t>(n), true));
  }
  expectMatches(zoGeom::BitVector(-5, true), {});
  // Bit 37 is bit 5 of word 1.
  zoGeom::BitVector b(40);
  b.set(37);
  b.set(0);
  EXPECT_EQ(b.getWords()[0], 1u);
  EXPECT_EQ(b.getWords()[1], 1u << 5);
}

// A long random sequence of every edit, with the vector checked against the model after each.
TEST(BitVector, CountAndBitsStayExactUnderEveryEdit) {
  // A fixed seed repeats the same edits in each run, so a reported step can be reproduced.
  std::mt19937 rng(12345);
  zoGeom::BitVector b(70);
  std::vector<bool> model(70, false);
  for (int step = 0; step < 3000; ++step) {
    int const n = static_cast<int>(model.size());
    int const i = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
    // Of 20 values, 0 to 5 set, 6 to 9 clear and 10 to 13 flip. At size 0 these do nothing, and
    // the vector stays empty until a resize.
    int const op = static_cast<int>(rng() % 20);
    if (n && op < 6) {
      b.set(i);
      model[static_cast<std::size_t>(i)] = true;
    } else if (n && op < 10) {
      b.clear(i);
      model[static_cast<std::size_t>(i)] = false;
    } else if (n && op < 14) {
      b.flip(i);
      model[static_cast<std::size_t>(i)] = !model[static_cast<std::size_t>(i)];
    } else if (op == 14) {
      int const m = static_cast<int>(rng() % 140);
      b.resize(m);
      model.resize(static_cast<std::size_t>(m), false);
    } else if (op == 15) {
      b.invert();
      model.flip();
    } else if (op == 16 && rng() % 8 == 0) {
      // The extra one-in-eight draw keeps full fills and wipes rare, so mixed bit patterns survive
      // long enough to be tested.
      b.setAll();
      model.assign(model.size(), true);
    } else if (op == 17 && rng() % 8 == 0) {
      b.clearAll();
      model.assign(model.size(), false);
    } else if (op >= 18) {
      // OR in a random vector of another length: only the common bits take part.
      int const m = static_cast<int>(rng() % 140);
      zoGeom::BitVector other(m);
      for (int k = 0; k < m; ++k)
        if (rng() % 4 == 0) {
          other.set(k);
          // Bits of the other vector at n or above are ignored, and b keeps its own size.
          if (k < n)
            model[static_cast<std::size_t>(k)] = true;
        }
      b |= other;
    }
    expectMatches(b, model);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "at step " << step << ", op " << op;
      return;
    }
  }
}

TEST(BitVector, ResizeKeepsLowBitsAndClearsNewOnes) {
  zoGeom::BitVector b(70, true);
  // Bits 33 to 69 were set before, and bits 33 to 63 share a word with the kept bit 32. They must
  // read as zero once the size grows to 96.
  b.resize(33);
  b.resize(96);
  std::vector<bool> model(96, false);
  for (int i = 0; i < 33; ++i)
    model[static_cast<std::size_t>(i)] = true;
  expectMatches(b, model);
  b.resize(-1);
  expectMatches(b, {});
}

TEST(BitVector, ScanFromAnyStart) {
  zoGeom::BitVector b(200);
  for (int i : {0, 31, 32, 95, 199})
    b.set(i);
  struct Case {
    int from, next;
  };
  // A negative start acts as 0, a set start bit is its own answer, and a start at or past the size
  // gives -1.
  for (Case c : {Case{-7, 0}, Case{1, 31}, Case{32, 32}, Case{33, 95}, Case{96, 199}, Case{200, -1},
                 Case{5000, -1}})
    EXPECT_EQ(b.nextSet(c.from), c.next) << "from " << c.from;
}

TEST(BitVector, OutOfRangeAccess) {
  zoGeom::BitVector b(10);
  b.set(3);
  for (int i : {-1, 10, 64, 1 << 30})
    EXPECT_FALSE(b.test(i)) << i;
  // In debug builds the write runs in a child process that must die, so b here stays unchanged;
  // otherwise it runs in place. Bit 10 falls in the unused tail of an existing word.
  EXPECT_DEBUG_DEATH(b.set(10), "");
  EXPECT_DEBUG_DEATH(b.clear(-1), "");
  EXPECT_DEBUG_DEATH(b.flip(1 << 30), "");
  // Release builds ignore the writes.
  std::vector<bool> model(10, false);
  model[3] = true;
  expectMatches(b, model);
}
