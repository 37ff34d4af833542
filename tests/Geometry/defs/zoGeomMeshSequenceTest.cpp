/*
 * Exercises two containers that store row lengths beside a flat array and derive each row's start
 * as a lazily cached prefix sum. Lengths are written through raw pointers, so a write made after
 * starts have been read must be followed by a clear call before the next read. The tests cover
 * that protocol, out-of-range lengths, and a first fill raced by several threads through one
 * shared helper.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "Geometry/defs/zoGeomMeshSequence.h"

using namespace zoGeom;

TEST(MeshSequence, RowStartsFollowDirectWritesAfterClear) {
  MeshSequence seq;
  seq.resize(6, 3);
  int const first[] = {2, 3, 1};
  for (int r = 0; r < 3; ++r)
    seq.getLengths()[r] = first[r];
  for (int p = 0; p < 6; ++p)
    seq.getPoints()[p] = 10 + p;
  EXPECT_EQ(seq.getRowStart(0), 0);
  EXPECT_EQ(seq.getRowStart(1), 2);
  EXPECT_EQ(seq.getRowStart(2), 5);
  EXPECT_EQ(seq.getRow(1)[0], 12);
  EXPECT_EQ(seq.getRowLength(1), 3);

  // Lengths rewritten in place: the cache is cleared by the writer, as its contract says.
  int const second[] = {4, 0, 2};
  for (int r = 0; r < 3; ++r)
    seq.getLengths()[r] = second[r];
  // The reads above already filled the cache; without this call the old starts 2 and 5 would still
  // be returned.
  seq.clearRowStarts();
  EXPECT_EQ(seq.getRowStart(1), 4);
  EXPECT_EQ(seq.getRowStart(2), 4);
  EXPECT_EQ(seq.getRow(2)[1], 15);

  // Resizing keeps the leading entries and forgets the cache.
  seq.resize(8, 4);
  // No clear is needed here, since the resize dropped the cache and nothing has read a start
  // since. Row 3 then begins at 4 + 0 + 2 = 6.
  seq.getLengths()[3] = 2;
  EXPECT_EQ(seq.getRowStart(3), 6);
  EXPECT_EQ(seq.getPoints()[5], 15);
  EXPECT_EQ(seq.getPoints()[7], 0);

  // A copy carries the rows and computes its own starts.
  MeshSequence copy(seq);
  copy.getLengths()[0] = 1;
  copy.clearRowStarts();
  EXPECT_EQ(copy.getRowStart(1), 1);
  EXPECT_EQ(seq.getRowStart(1), 4);
}

TEST(MeshSequence, HostileLengthsGiveStartsInsideThePoints) {
  struct Case {
    int lengths[3];
    int starts[3];
  } const cases[] = {
      {{-5, 2, 1}, {0, 0, 2}},
      {{INT_MAX, INT_MAX, 1}, {0, 4, 4}},
      {{1, 9, 9}, {0, 1, 4}},
  };
  for (Case const& c : cases) {
    MeshSequence seq;
    seq.resize(4, 3);
    for (int r = 0; r < 3; ++r)
      seq.getLengths()[r] = c.lengths[r];
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(seq.getRowStart(r), c.starts[r]) << r;
  }
  MeshSequence seq;
  seq.resize(-1, -1);
  EXPECT_EQ(seq.getNumRows(), 0);
  EXPECT_EQ(seq.getRowStarts(), nullptr);
  EXPECT_EQ(seq.getRow(0), nullptr);
  EXPECT_EQ(seq.getRowLength(-1), 0);
}

namespace {

// Many rows so that a racy fill would be caught in the act by the sanitizer builds.
constexpr int kRows = 20000;
constexpr int kThreads = 8;

// Each thread writes only its own slot in vectors sized beforehand, so the results need no lock;
// the inner scope joins all threads before they are read.
template <class Seq, class Get> void checkConcurrentFill(Seq& seq, Get get) {
  zo::vector<int const*> seen(kThreads, nullptr);
  zo::vector<long long> sums(kThreads, 0);
  {
    zo::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        Seq const& view = seq;
        int const* starts = get(view);
        seen[i] = starts;
        long long s = 0;
        for (int r = 0; r < kRows; ++r)
          s += starts[r];
        sums[i] = s;
      });
    for (auto& t : threads)
      t.join();
  }
  // Row r has length r % 3, so start(r) = sum of (k % 3) for k < r.
  long long expectedSum = 0, start = 0;
  for (int r = 0; r < kRows; ++r) {
    expectedSum += start;
    start += r % 3;
  }
  for (int i = 0; i < kThreads; ++i) {
    // Equal pointers show that every reader got the same array, not a private or replaced one.
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(sums[i], expectedSum) << "thread " << i;
  }
}

} // namespace

TEST(MeshSequence, RowStartsFillOnceUnderConcurrentReaders) {
  MeshSequence seq;
  // The lengths sum to 19999, below the 40000 points, so clamping cannot alter the expected
  // starts.
  seq.resize(kRows * 2, kRows);
  for (int r = 0; r < kRows; ++r)
    seq.getLengths()[r] = r % 3;
  checkConcurrentFill(seq, [](MeshSequence const& s) { return s.getRowStarts(); });
}

TEST(MeshSequenceShort, StripStartsFillOnceUnderConcurrentReaders) {
  MeshSequenceShort seq;
  seq.resize(kRows * 2, kRows);
  for (int r = 0; r < kRows; ++r)
    seq.getLengths()[r] = r % 3;
  // Confirms the cache is still empty, so the threads perform the first fill.
  EXPECT_FALSE(seq.hasStripStarts());
  checkConcurrentFill(seq, [](MeshSequenceShort const& s) { return s.getStripStarts(); });
  EXPECT_TRUE(seq.hasStripStarts());
}

TEST(MeshSequenceShort, StripStartsAreLengthPrefixSums) {
  MeshSequenceShort seq;
  EXPECT_EQ(seq.getStripStarts(), nullptr);
  seq.resize(9, 2);
  seq.getLengths()[0] = 4;
  seq.getLengths()[1] = 5;
  seq.getIndices()[8] = 65535;
  EXPECT_EQ(seq.getNumStrips(), 2);
  EXPECT_EQ(seq.getNumIndices(), 9);
  EXPECT_EQ(seq.getStripStarts()[1], 4);
  EXPECT_EQ(seq.getIndices()[8], 65535);
  seq.getLengths()[0] = 3;
  seq.clearStripStarts();
  EXPECT_EQ(seq.getStripStarts()[1], 3);
}
