#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilSort.h"

namespace {

using zoUtil::Ordering;
using zoUtil::ThreadPool;

using LessByKey = Ordering::IndexedLessThan<int>;

// Runs the two passes directly, as a caller that drives them itself does.
void sortInTwoPieces(ThreadPool& pool, std::vector<int>& index, LessByKey cmp) {
  zoUtil::SMPSortPiecewise<int, LessByKey> pieces(index.data(), int(index.size()), cmp);
  pool.run(pieces);
  zoUtil::SMPSortMerge<int, LessByKey> merge(index.data(), int(index.size()), cmp);
  pool.run(merge);
}

std::vector<int> identity(int n) {
  std::vector<int> v(std::size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i)
    v[std::size_t(i)] = i;
  return v;
}

TEST(Ordering, ResizeMakesIdentityAndSortsByIndexedKeys) {
  Ordering order;
  EXPECT_EQ(order.size(), 0);
  order.resize(5);
  EXPECT_EQ(std::vector<int>(order.data(), order.data() + order.size()), identity(5));
  order[0] = 4;
  order.resize(3); // a resize starts over from the identity
  EXPECT_EQ(std::vector<int>(order.data(), order.data() + 3), identity(3));
  order.resize(-2);
  EXPECT_EQ(order.size(), 0);

  double const keys[] = {0.5, -1.0, 3.0, 2.0};
  order.resize(4);
  order.sort(Ordering::IndexedLessThan<double>(keys));
  EXPECT_EQ(std::vector<int>(order.data(), order.data() + 4), (std::vector<int>{1, 0, 3, 2}));

  int const ikeys[] = {10, 40, 20, 30};
  Ordering desc(4);
  desc.sort(Ordering::IndexedBinaryPredicate<int, std::greater<int>>(ikeys));
  EXPECT_EQ(desc[0], 1);
  EXPECT_EQ(desc[1], 3);
  EXPECT_EQ(desc[2], 2);
  EXPECT_EQ(desc[3], 0);
}

// Every size around the middle (0, 1, 2, odd, even) with heavy ties: the two merge halves must
// meet exactly, giving a sorted permutation in which, among equal keys, the first piece's
// indices [0, ceil(n/2)) come before the second piece's.
TEST(SMPSort, TwoEndedMergeMeetsExactlyAndKeepsFirstPieceTiesAhead) {
  std::mt19937 rng(7);
  for (int threads : {1, 2, 4, 8}) {
    ThreadPool pool(threads);
    for (int n = 0; n <= 41; ++n) {
      for (int keyRange : {1, 3, 1000}) {
        SCOPED_TRACE(testing::Message()
                     << threads << " threads, n " << n << ", keys in [0, " << keyRange << ")");
        std::vector<int> keys(static_cast<std::size_t>(n));
        for (int& k : keys)
          k = int(rng() % unsigned(keyRange));
        std::vector<int> index = identity(n);
        sortInTwoPieces(pool, index, LessByKey(keys.data()));

        std::vector<int> sorted = index;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, identity(n)) << "not a permutation";
        int const mid = (n + 1) / 2;
        for (int k = 1; k < n; ++k) {
          int a = index[std::size_t(k - 1)], b = index[std::size_t(k)];
          ASSERT_LE(keys[std::size_t(a)], keys[std::size_t(b)]) << "at " << k;
          if (keys[std::size_t(a)] == keys[std::size_t(b)]) {
            ASSERT_FALSE(a >= mid && b < mid) << "second piece ahead of first at " << k;
          }
        }
      }
    }
  }
}

TEST(SMPSort, HandBuiltTiesAcrossThePieces) {
  // Pieces of n = 5: [0, 3) and [3, 5). Keys 2 1 1 | 1 0: the first piece sorts to {1, 2}, 0
  // and the second to 4, 3; the key-1 entries 1 and 2 of the first piece precede 3.
  int const keys[] = {2, 1, 1, 1, 0};
  ThreadPool pool(2);
  std::vector<int> index = identity(5);
  sortInTwoPieces(pool, index, LessByKey(keys));
  EXPECT_EQ(index[0], 4);
  EXPECT_EQ(std::min(index[1], index[2]), 1);
  EXPECT_EQ(std::max(index[1], index[2]), 2);
  EXPECT_EQ(index[3], 3);
  EXPECT_EQ(index[4], 0);
}

TEST(SMPSort, OneThreadAndAllThreadsGiveTheSameOrder) {
  int const n = 200001;
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  std::vector<double> keys(n);
  for (double& k : keys)
    k = dist(rng);
  Ordering::IndexedLessThan<double> cmp(keys.data());

  Ordering serial(n);
  zoUtil::smpSort(ThreadPool::getSingleThreadedPool(), serial.data(), serial.size(), cmp);
  ASSERT_TRUE(std::is_sorted(serial.data(), serial.data() + n, cmp));

  std::vector<std::unique_ptr<ThreadPool>> own;
  for (int t : {2, 4, 8})
    own.push_back(std::make_unique<ThreadPool>(t));
  std::vector<ThreadPool*> pools = {&ThreadPool::get(), own[0].get(), own[1].get(), own[2].get()};
  for (ThreadPool* pool : pools) {
    Ordering order(n);
    zoUtil::smpSort(*pool, order.data(), order.size(), cmp);
    // Distinct keys leave one possible order.
    EXPECT_TRUE(std::equal(order.data(), order.data() + n, serial.data()))
        << pool->getNumThreads() << " threads";
  }
}

TEST(SMPSort, SortIssuedFromInsideAChunk) {
  // Each chunk sorts its own array on the pool it runs on; the nested sort must run serially.
  struct PerChunkSort : zoUtil::ThreadedAlg {
    explicit PerChunkSort(ThreadPool& pool) : pool(pool) {}
    void initialize(int count) override { ok.assign(std::size_t(count), 0); }
    void execute(int chunk, int) override {
      std::vector<int> keys(1001);
      for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = int((i * 7919 + std::size_t(chunk)) % 1001);
      std::vector<int> index = identity(int(keys.size()));
      zoUtil::smpSort(pool, index.data(), int(index.size()), LessByKey(keys.data()));
      ok[std::size_t(chunk)] = std::is_sorted(index.begin(), index.end(), LessByKey(keys.data()));
    }
    ThreadPool& pool;
    std::vector<int> ok;
  };
  ThreadPool pool(4);
  PerChunkSort alg(pool);
  pool.run(alg);
  EXPECT_EQ(alg.ok, std::vector<int>(4, 1));
}

TEST(SMPSort, FaultyComparatorNeverReadsOutsideTheArrays) {
  // Neither strict nor weak: the merge may misorder, but stays inside data and buffer.
  struct Always {
    bool operator()(int, int) const { return true; }
  };
  struct Never {
    bool operator()(int, int) const { return false; }
  };
  ThreadPool pool(2);
  for (int n : {1, 2, 5, 64}) {
    std::vector<int> a = identity(n), b = identity(n);
    zoUtil::SMPSortMerge<int, Always> m1(a.data(), n, Always());
    pool.run(m1);
    zoUtil::SMPSortMerge<int, Never> m2(b.data(), n, Never());
    pool.run(m2);
    EXPECT_EQ(int(a.size()), n);
    // Never-less takes the first piece whole, then the second: the input back.
    EXPECT_EQ(b, identity(n));
  }
}

TEST(SMPSort, EmptyAndNullInputAreLeftAlone) {
  ThreadPool pool(4);
  int one = 9;
  zoUtil::smpSort(pool, &one, 1, std::less<int>());
  zoUtil::smpSort(pool, static_cast<int*>(nullptr), 5, std::less<int>());
  zoUtil::smpSort(pool, &one, -3, std::less<int>());
  EXPECT_EQ(one, 9);
  zoUtil::SMPSortMerge<int, std::less<int>> merge(nullptr, 10, std::less<int>());
  pool.run(merge);
}

} // namespace
