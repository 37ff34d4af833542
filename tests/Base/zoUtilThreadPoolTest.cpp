/*
 * Exercises the thread pool and the loop algorithms run on it by counting calls inside small
 * recording algorithms and checking the counts after the run returns. A run goes through
 * initialize, execute for the chunks in parallel, then finalize, and the helpers lean on that
 * order: initialize sizes the per-chunk storage, execute writes its own slot or an atomic, and the
 * test thread reads the results afterwards. Nested runs, host threads sharing a pool, exceptions,
 * cancellation and progress are driven through the same path, and parallelFor is tested last with
 * lambdas in place of classes. The pool from ThreadPool::get() is shared by several tests, so a
 * test that resizes it has to restore the size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"

namespace {

using zoUtil::cacheLineSize;
using zoUtil::PaddedSlot;
using zoUtil::parallelChunkCount;
using zoUtil::parallelFor;
using zoUtil::Progress;
using zoUtil::ThreadedAlg;
using zoUtil::ThreadedChunkAlg;
using zoUtil::ThreadPool;

// Collects the length of each block in chunk order, so that a whole partition can be compared with
// a literal list.
std::vector<int> blockSizes(int n, int count) {
  std::vector<int> sizes;
  for (int c = 0; c < count; ++c) {
    int b = -1, e = -1;
    ThreadedAlg::blockRange(n, c, count, b, e);
    sizes.push_back(e - b);
  }
  return sizes;
}

TEST(ThreadedAlgBlockRange, FirstRemainderBlocksHoldOneMoreAndTileTheRange) {
  struct Case {
    int n, count;
    std::vector<int> sizes;
  };
  // 10 items over 4 blocks is 2 each with 2 left over, and the leftovers go to the first blocks:
  // 3, 3, 2, 2. With fewer items than blocks the trailing blocks are empty, as in 2 over 4.
  Case const cases[] = {
      {10, 4, {3, 3, 2, 2}}, {8, 4, {2, 2, 2, 2}}, {2, 4, {1, 1, 0, 0}},     {0, 3, {0, 0, 0}},
      {7, 1, {7}},           {1, 2, {1, 0}},       {17, 5, {4, 4, 3, 3, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " items over " << c.count);
    EXPECT_EQ(blockSizes(c.n, c.count), c.sizes);
    // Sizes alone would not show a gap or an overlap, so each block must also begin where the
    // previous one ended. For 17 over 5 the begins are 0, 4, 8, 11, 14 and the last end is 17.
    int expectBegin = 0;
    for (int k = 0; k < c.count; ++k) {
      int b, e;
      ThreadedAlg::blockRange(c.n, k, c.count, b, e);
      EXPECT_EQ(b, expectBegin);
      expectBegin = e;
    }
    EXPECT_EQ(expectBegin, c.n);
  }
}

TEST(ThreadedAlgBlockRange, BadArgumentsGiveTheEmptyBlock) {
  struct Case {
    int n, chunk, count;
  } const cases[] = {{-5, 0, 2}, {10, 0, 0}, {10, 0, -3}, {10, 4, 4}, {10, -1, 4}};
  for (auto const& c : cases) {
    // The seeds are nonzero so that the checks below prove both outputs are written even when the
    // arguments are rejected. Chunk 4 of 4 is the first index past the end.
    int b = 7, e = 9;
    ThreadedAlg::blockRange(c.n, c.chunk, c.count, b, e);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 0);
  }
}

// Records the order of the calls: every execute must see initialize done and finalize not yet.
class OrderCheckAlg : public ThreadedAlg {
public:
  void initialize(int count) override {
    ++initCalls;
    initCount = count;
    // Atomics can be neither copied nor moved, so they live in an array allocated once at its
    // final size.
    executed = std::make_unique<std::atomic<int>[]>(std::size_t(count));
    for (int c = 0; c < count; ++c)
      executed[c] = 0;
  }
  void execute(int chunk, int count) override {
    // Violations are counted, not asserted, because this runs on several threads at once. The
    // range test on chunk also guards the index into executed below.
    if (initCalls != 1 || finalizeCalls != 0 || count != initCount || chunk < 0 || chunk >= count)
      ++faults;
    else
      ++executed[chunk];
  }
  void finalize() override {
    ++finalizeCalls;
    // A skipped chunk leaves 0 and a repeated one leaves 2 or more, and both clear the flag. The
    // flag starts out true and is cleared nowhere else, so it says something only when finalize
    // has run; finalizeCalls tells whether it did.
    for (int c = 0; c < initCount; ++c)
      allOnceAtFinalize = allOnceAtFinalize && executed[c] == 1;
  }

  std::atomic<int> initCalls{0}, finalizeCalls{0}, faults{0};
  int initCount = 0;
  bool allOnceAtFinalize = true;
  std::unique_ptr<std::atomic<int>[]> executed;
};

TEST(ThreadPool, RunsInitializeThenEveryChunkOnceThenFinalize) {
  for (int threads : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    ThreadPool pool(threads);
    EXPECT_EQ(pool.getNumThreads(), threads);
    // Back-to-back runs catch a worker that wakes late and touches a finished run.
    for (int rep = 0; rep < 500; ++rep) {
      // A new algorithm per repetition, destroyed at the end of the iteration, so its counters
      // start at zero and belong to one run.
      OrderCheckAlg alg;
      pool.run(alg);
      ASSERT_EQ(alg.initCalls, 1);
      ASSERT_EQ(alg.initCount, threads);
      ASSERT_EQ(alg.faults, 0);
      ASSERT_EQ(alg.finalizeCalls, 1);
      ASSERT_TRUE(alg.allOnceAtFinalize);
    }
  }
}

// Sums a block per chunk; the caller adds the partials in chunk order.
class BlockSum : public ThreadedAlg {
public:
  // Keeps a reference to the vector, which must outlive this object and stay unchanged during a
  // run.
  explicit BlockSum(std::vector<long long> const& v) : m_v(v) {}
  void initialize(int count) override { partial.assign(std::size_t(count), 0); }
  void execute(int chunk, int count) override {
    int b, e;
    blockRange(int(m_v.size()), chunk, count, b, e);
    // Adds into a local and stores once at the end. Each chunk has its own slot in partial, so no
    // lock or atomic is needed.
    long long s = 0;
    for (int i = b; i < e; ++i)
      s += m_v[std::size_t(i)];
    partial[std::size_t(chunk)] = s;
  }
  long long total() const { return std::accumulate(partial.begin(), partial.end(), 0LL); }
  std::vector<long long> partial;

private:
  std::vector<long long> const& m_v;
};

TEST(ThreadPool, BlockSumMatchesSerialOnEveryPool) {
  std::vector<long long> v(100003);
  // The remainder keeps the values within 0 to 999, so the total stays far below the limits of
  // long long.
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = (long long)(i * 2654435761u % 1000);
  long long const serial = std::accumulate(v.begin(), v.end(), 0LL);
  std::vector<ThreadPool*> pools = {&ThreadPool::getSingleThreadedPool(), &ThreadPool::get()};
  std::vector<std::unique_ptr<ThreadPool>> own;
  for (int t : {2, 4, 8}) {
    // The pools are held by pointer, so the addresses stored in pools stay valid when own
    // reallocates.
    own.push_back(std::make_unique<ThreadPool>(t));
    pools.push_back(own.back().get());
  }
  for (ThreadPool* pool : pools) {
    BlockSum sum(v);
    pool->run(sum);
    EXPECT_EQ(int(sum.partial.size()), pool->getNumThreads());
    EXPECT_EQ(sum.total(), serial) << pool->getNumThreads() << " threads";
  }
}

TEST(ThreadPool, SharedAndSingleThreadedPools) {
  EXPECT_EQ(&ThreadPool::get(), &ThreadPool::get());
  unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, and the pool then has one thread.
  // The check expects the shared pool at its default size, so tests that change it must put it
  // back.
  EXPECT_EQ(ThreadPool::get().getNumThreads(), hw == 0 ? 1 : int(hw));
  EXPECT_EQ(ThreadPool::getSingleThreadedPool().getNumThreads(), 1);

  // The one-thread pool runs on the caller.
  struct WhereAlg : ThreadedAlg {
    void execute(int, int) override { where = std::this_thread::get_id(); }
    // A default-constructed id matches no running thread, so the comparison below also fails if
    // execute was not called.
    std::thread::id where;
  } alg;
  ThreadPool::getSingleThreadedPool().run(alg);
  EXPECT_EQ(alg.where, std::this_thread::get_id());
  EXPECT_EQ(ThreadPool(0).getNumThreads(), 1);
  EXPECT_EQ(ThreadPool(-4).getNumThreads(), 1);
}

TEST(ThreadPool, HostSetsTheSharedPoolSize) {
  ThreadPool& shared = ThreadPool::get();
  int const original = shared.getNumThreads();
  ASSERT_TRUE(ThreadPool::setSharedThreadCount(3));
  // Resizing happens in place: references to the shared pool obtained earlier stay valid and see
  // the new size.
  EXPECT_EQ(&ThreadPool::get(), &shared);
  EXPECT_EQ(shared.getNumThreads(), 3);
  OrderCheckAlg alg;
  shared.run(alg);
  EXPECT_EQ(alg.initCount, 3);
  EXPECT_TRUE(alg.allOnceAtFinalize);

  // From inside a run the setting is refused.
  struct ResizeInside : ThreadedAlg {
    void execute(int chunk, int) override {
      // One chunk makes the call, so the plain bool has a single writer. It starts out true, so a
      // false afterwards shows that the call was made and refused.
      if (chunk == 0)
        accepted = ThreadPool::setSharedThreadCount(2);
    }
    bool accepted = true;
  } inside;
  shared.run(inside);
  EXPECT_FALSE(inside.accepted);
  EXPECT_EQ(shared.getNumThreads(), 3);

  // A count of 0 brings back the default size. Other tests in this process use the same pool, so
  // this must come last.
  ASSERT_TRUE(ThreadPool::setSharedThreadCount(0));
  EXPECT_EQ(shared.getNumThreads(), original);
}

// Each chunk runs an inner loop on a pool; the inner run must finish on the chunk's own thread.
class NestingAlg : public ThreadedAlg {
public:
  explicit NestingAlg(ThreadPool& inner) : m_inner(inner) {}
  void initialize(int count) override {
    // Ints and not vector<bool>, whose packed bits would make neighbouring chunks write to the
    // same byte.
    results.assign(std::size_t(count), 0);
    OrderCheckAlg probe; // a run from initialize is nested too
    m_inner.run(probe);
    initOk = probe.allOnceAtFinalize && probe.finalizeCalls == 1;
  }
  void execute(int chunk, int) override {
    struct Inner : ThreadedAlg {
      void execute(int c, int) override {
        sameThread = sameThread && std::this_thread::get_id() == owner;
        sum += c + 1;
      }
      // Evaluated when the chunk constructs inner, so owner is the thread running the outer chunk.
      std::thread::id owner = std::this_thread::get_id();
      bool sameThread = true;
      int sum = 0; // plain int: the inner run must be serial
    } inner;
    m_inner.run(inner);
    int t = m_inner.getNumThreads();
    // A serial nested run still gets as many chunks as its pool has threads. With t = 3 the chunks
    // add 1 + 2 + 3 = 6 = 3 * 4 / 2; adding c + 1 instead of c makes a missing chunk 0 show up.
    results[std::size_t(chunk)] = inner.sameThread && inner.sum == t * (t + 1) / 2 ? 1 : 0;
  }
  std::vector<int> results;
  bool initOk = false;

private:
  ThreadPool& m_inner;
};

TEST(ThreadPool, NestedRunInsideAChunkRunsSeriallyOnThatThread) {
  for (int threads : {2, 4, 8}) {
    ThreadPool pool(threads);
    ThreadPool other(3);
    // Covers the pool that is already busy with the outer run, an idle one of another size, and
    // the shared one. Waiting for the first to become free from inside its own chunk would
    // deadlock.
    for (ThreadPool* inner : {&pool, &other, &ThreadPool::get()}) {
      SCOPED_TRACE(testing::Message()
                   << threads << " outer threads, inner " << inner->getNumThreads());
      NestingAlg alg(*inner);
      pool.run(alg);
      EXPECT_TRUE(alg.initOk);
      EXPECT_EQ(alg.results, std::vector<int>(std::size_t(threads), 1));
    }
  }
}

TEST(ThreadPool, HostThreadsSharingOnePoolTakeTurns) {
  ThreadPool pool(4);
  std::vector<long long> v(5000);
  std::iota(v.begin(), v.end(), 0LL);
  long long const expect = std::accumulate(v.begin(), v.end(), 0LL);
  std::atomic<int> wrong{0};
  std::vector<std::thread> hosts;
  for (int h = 0; h < 4; ++h) {
    // The hosts share the pool, the read-only input and the atomic counter, while each run has its
    // own BlockSum. The lambda captures locals by reference, so the threads must be joined before
    // the test returns.
    hosts.emplace_back([&] {
      for (int rep = 0; rep < 300; ++rep) {
        BlockSum sum(v);
        pool.run(sum);
        if (sum.total() != expect)
          ++wrong;
      }
    });
  }
  for (std::thread& t : hosts)
    t.join();
  EXPECT_EQ(wrong, 0);
}

TEST(ThreadPool, ChunkExceptionReachesTheCallerAndThePoolStaysUsable) {
  ThreadPool pool(4);
  struct Throwing : ThreadedAlg {
    void execute(int chunk, int) override {
      // Four threads give chunks 0 to 3, so exactly one chunk throws.
      if (chunk == 2)
        throw std::runtime_error("chunk 2");
    }
    void finalize() override { finalized = true; }
    bool finalized = false;
  } bad;
  EXPECT_THROW(pool.run(bad), std::runtime_error);
  EXPECT_FALSE(bad.finalized);
  // A second run on the same pool shows that neither the exception nor an unfinished state is
  // carried over.
  OrderCheckAlg good;
  pool.run(good);
  EXPECT_TRUE(good.allOnceAtFinalize);
}

// Checks the chunk contract: every chunk once, thread indices in range, one chunk per thread at
// a time.
class ChunkCheckAlg : public ThreadedChunkAlg {
public:
  // For a chunked algorithm the argument is the number of threads, not chunks; the number of
  // chunks comes from getChunkCount(). Hence busy is indexed by thread and runs by chunk.
  void initialize(int threadCount) override {
    threads = threadCount;
    busy = std::make_unique<std::atomic<int>[]>(std::size_t(threadCount));
    for (int t = 0; t < threadCount; ++t)
      busy[t] = 0;
    int c = getChunkCount();
    runs = std::make_unique<std::atomic<int>[]>(std::size_t(c));
    for (int k = 0; k < c; ++k)
      runs[k] = 0;
  }
  void execute(int chunk, int thread) override {
    if (thread < 0 || thread >= threads || chunk < 0 || chunk >= getChunkCount()) {
      ++faults;
      return;
    }
    // The old value is nonzero if another chunk is running under the same thread index at this
    // moment. The flag is released at the end of execute.
    if (busy[thread].exchange(1) != 0)
      ++faults;
    ++runs[chunk];
    if (cancelDone.load())
      ++startedAfterCancel;
    // fetch_add returns 0 to exactly one chunk, which becomes the one that cancels. cancelDone is
    // set after cancel() has returned, so a chunk that reads it as true began after the
    // cancellation was complete. In this mode fetch_add has already counted the chunk, so the
    // other branch must not count it again.
    if (cancelOnFirst && executed.fetch_add(1) == 0) {
      getProgress()->cancel();
      cancelDone = true;
    } else if (!cancelOnFirst) {
      ++executed;
    }
    busy[thread] = 0;
  }
  bool allOnce() const {
    for (int k = 0; k < getChunkCount(); ++k)
      if (runs[k] != 1)
        return false;
    return true;
  }
  int threads = 0;
  bool cancelOnFirst = false;
  std::atomic<int> faults{0}, executed{0}, startedAfterCancel{0};
  std::atomic<bool> cancelDone{false};
  std::unique_ptr<std::atomic<int>[]> busy, runs;
};

TEST(ThreadedChunkAlg, EveryChunkOnceOnDistinctThreadIndices) {
  for (int threads : {1, 2, 4, 8}) {
    ThreadPool pool(threads);
    struct Case {
      // Zero and negative settings select the default of four chunks per thread. 1 leaves threads
      // without work, and 37 does not divide evenly among 2, 4 or 8.
      int set, expect;
    } const cases[] = {{0, 4 * threads}, {1, 1}, {37, 37}, {-2, 4 * threads}};
    for (Case const& c : cases) {
      SCOPED_TRACE(testing::Message() << threads << " threads, chunk count set to " << c.set);
      for (int rep = 0; rep < 50; ++rep) {
        ChunkCheckAlg alg;
        alg.setChunkCount(c.set);
        pool.run(alg);
        ASSERT_EQ(alg.threads, threads);
        ASSERT_EQ(alg.getChunkCount(), c.expect);
        ASSERT_EQ(alg.faults, 0);
        ASSERT_TRUE(alg.allOnce());
      }
    }
  }
}

// Counts near INT_MAX are clamped so that the shared claim counter, which every thread moves
// one past the count before it stops, can never wrap into negative chunks.
TEST(ThreadedChunkAlg, ChunkCountIsClampedBelowTheClaimCounterLimit) {
  int const top = ThreadedChunkAlg::maxChunkCount;
  EXPECT_LE(top, INT_MAX - 1024); // a pool has at most 1024 threads
  struct Case {
    int set, expect;
  } const cases[] = {
      {INT_MAX, top}, {INT_MAX - 1, top}, {top + 1, top}, {top, top}, {top - 1, top - 1}};
  for (Case const& c : cases) {
    // Only the stored count is checked. Running such an algorithm would allocate an atomic per
    // chunk and execute a number of chunks close to INT_MAX.
    ChunkCheckAlg alg;
    alg.setChunkCount(c.set);
    EXPECT_EQ(alg.getChunkCount(), c.expect) << c.set;
  }
}

TEST(ThreadedChunkAlg, CancellationStopsChunksNotYetStarted) {
  for (int threads : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    ThreadPool pool(threads);
    {
      Progress progress;
      // Cancelled before the run starts, so not even one chunk may execute.
      progress.cancel();
      ChunkCheckAlg alg;
      alg.setProgress(progress);
      pool.run(alg);
      EXPECT_EQ(alg.executed, 0);
    }
    {
      // The first chunk cancels. Chunks may start while it is cancelling, but once it has, each
      // other thread can start at most the one chunk whose check it had already passed.
      Progress parent, progress;
      parent.subPhase(1.0, progress);
      ChunkCheckAlg alg;
      alg.setChunkCount(200);
      alg.cancelOnFirst = true;
      alg.setProgress(&progress);
      pool.run(alg);
      EXPECT_GE(alg.executed, 1);
      // With one thread the bound is 0: the cancelling chunk is the last to run. With 8 threads up
      // to 7 others may still slip in.
      EXPECT_LE(alg.startedAfterCancel, threads - 1);
      EXPECT_TRUE(progress.cancelled());
      // Cancelling a child phase stays with the child and does not travel up to its parent.
      EXPECT_FALSE(parent.cancelled());
    }
  }
}

TEST(ThreadedAlgBase, UpdateProgressFromWorkersReachesTheCallersProgress) {
  struct Reporting : ThreadedAlg {
    void execute(int chunk, int) override {
      // Here there is one chunk per thread, so the chunk number doubles as the thread index these
      // calls take. The chunked variant below has to pass its thread argument instead.
      if (cancelled(chunk))
        sawCancel = true;
      for (int i = 0; i <= 100; ++i)
        updateProgress(chunk, i * share / 100.0);
    }
    double share = 1.0;
    std::atomic<bool> sawCancel{false};
  };
  struct ChunkReporting : ThreadedChunkAlg {
    void execute(int chunk, int thread) override {
      updateProgress(thread, double(chunk) / getChunkCount());
    }
  };
  for (int threads : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    ThreadPool pool(threads);
    // Every thread reaching `share` gives a mean of `share`; the child maps it into
    // [0.5, 1] of the root: 0.5 + share / 2, exact in binary for these shares.
    for (double share : {1.0, 0.5}) {
      Progress root, child;
      // Takes the lower half of root without a child, so the next call gives child the upper half.
      // The order of the two matters: with share 0.5 the root ends at 0.75.
      root.subPhase(0.5);
      root.subPhase(0.5, child);
      Reporting alg;
      alg.share = share;
      alg.setProgress(child);
      pool.run(alg);
      EXPECT_FALSE(alg.sawCancel);
      EXPECT_EQ(child.value(), share);
      EXPECT_EQ(root.value(), 0.5 + share / 2);
    }
    // A chunked loop reports the largest fraction so far: the last chunk's (C - 1) / C.
    Progress progress;
    ChunkReporting chunked;
    chunked.setChunkCount(8);
    chunked.setProgress(progress);
    pool.run(chunked);
    EXPECT_EQ(progress.value(), 7.0 / 8.0);
  }
  // Without a progress object nothing is cancelled and reports go nowhere.
  Reporting alone;
  ThreadPool(4).run(alone);
  EXPECT_FALSE(alone.sawCancel);
}

} // namespace

// The blocks parallelFor hands out, recorded per chunk: they must tile [0, n) in chunk order,
// each chunk once, whatever the pool and grain.
struct RecordedBlocks {
  // -1 marks a chunk that was never handed out. The atomics are created at their final number,
  // since the vector could not move them to grow.
  explicit RecordedBlocks(int chunks) : begin(chunks, -1), end(chunks, -1), calls(chunks) {}
  std::vector<int> begin, end;
  std::vector<std::atomic<int>> calls;
};

TEST(ParallelFor, ChunksTileTheRangeInOrder) {
  struct Case {
    int threads, n, grain;
  };
  // One thread or n <= grain: one chunk; otherwise min(4 T, ceil(n / grain)) chunks.
  Case const cases[] = {{1, 100000, 10}, {4, 10, 10}, {4, 11, 10},      {4, 1000, 1},
                        {8, 7, 1},       {3, 100, 0}, {4, 100000, 4096}};
  for (Case const& k : cases) {
    SCOPED_TRACE(testing::Message() << k.threads << " threads, n " << k.n << ", grain " << k.grain);
    ThreadPool pool(k.threads);
    // The caller sizes its per-chunk storage with this count, so it must be asked with the same
    // pool, n and grain as the loop itself.
    int const chunks = parallelChunkCount(pool, k.n, k.grain);
    int const grain = k.grain < 1 ? 1 : k.grain;
    // 11 items at grain 10 on 4 threads need ceil(11 / 10) = 2 chunks, below the cap of 16. 100000
    // at grain 4096 would need 25 and is capped at 16. A grain below 1 counts as 1, so 100 items
    // on 3 threads give min(12, 100) = 12.
    int const expected =
        k.threads == 1 || k.n <= grain ? 1 : std::min(4 * k.threads, (k.n + grain - 1) / grain);
    EXPECT_EQ(chunks, expected);
    RecordedBlocks r(chunks);
    parallelFor(pool, k.n, k.grain, [&](int b, int e, int chunk) {
      // A failed ASSERT leaves just the lambda, which is enough to keep a bad chunk number from
      // indexing the arrays.
      ASSERT_GE(chunk, 0);
      ASSERT_LT(chunk, chunks);
      r.begin[chunk] = b;
      r.end[chunk] = e;
      ++r.calls[chunk];
    });
    int at = 0;
    for (int c = 0; c < chunks; ++c) {
      EXPECT_EQ(r.calls[c].load(), 1) << "chunk " << c;
      EXPECT_EQ(r.begin[c], at) << "chunk " << c;
      // No chunk may be empty: 7 items on 8 threads give 7 chunks of one item, not 32.
      EXPECT_GT(r.end[c], r.begin[c]) << "chunk " << c;
      at = r.end[c];
    }
    EXPECT_EQ(at, k.n);
  }
}

TEST(ParallelFor, OneChunkRunsInlineAndNothingRunsForAnEmptyRange) {
  ThreadPool pool(4);
  std::thread::id const caller = std::this_thread::get_id();
  int calls = 0;
  // 50 items fit within one grain of 100, so there is one chunk on the calling thread and the
  // plain counter needs no atomic.
  parallelFor(pool, 50, 100, [&](int b, int e, int chunk) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 50);
    EXPECT_EQ(chunk, 0);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  for (int n : {0, -5})
    parallelFor(pool, n, 1, [&](int, int, int) { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST(ParallelFor, NestedLoopsCoverEveryPairOnce) {
  // An outer loop whose chunks each run an inner loop on the same pool: the inner runs are
  // serial on the issuing thread, and every (i, j) is visited exactly once.
  int const N = 64, M = 300;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    ThreadPool pool(threads);
    // One counter per pair, 64 * 300 = 19200 in all. They are atomic so that a pair visited by two
    // threads would count as 2 instead of losing an increment.
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(N) * M);
    parallelFor(pool, N, 1, [&](int b, int e, int) {
      for (int i = b; i < e; ++i)
        parallelFor(pool, M, 1, [&](int bj, int ej, int) {
          for (int j = bj; j < ej; ++j)
            ++hits[static_cast<std::size_t>(i) * M + j];
        });
    });
    for (std::size_t k = 0; k < hits.size(); ++k)
      ASSERT_EQ(hits[k].load(), 1) << "pair " << k;
  }
}

TEST(ParallelFor, PaddedSlotsSitOnLinesOfTheirOwn) {
  // Neighbouring slots on separate cache lines keep threads that update their own slot from
  // slowing each other down.
  static_assert(sizeof(PaddedSlot<int>) == cacheLineSize, "one slot, one line");
  static_assert(alignof(PaddedSlot<std::vector<int>>) == cacheLineSize, "slots start a line");
  // Per-chunk partials merged in chunk order give the serial sum of these exact integers.
  ThreadPool pool(4);
  int const n = 100000;
  // 100000 items at grain 1000 on 4 threads give min(16, 100) = 16 slots. The loop only adds to
  // them, so they must start at zero.
  std::vector<PaddedSlot<long long>> partials(
      static_cast<std::size_t>(parallelChunkCount(pool, n, 1000)));
  parallelFor(pool, n, 1000, [&](int b, int e, int chunk) {
    for (int i = b; i < e; ++i)
      partials[chunk].value += i;
  });
  long long sum = 0;
  for (auto const& p : partials)
    sum += p.value;
  // The sum is 4999950000, which does not fit in 32 bits, so the product is widened before
  // multiplying.
  EXPECT_EQ(sum, static_cast<long long>(n) * (n - 1) / 2);
}
