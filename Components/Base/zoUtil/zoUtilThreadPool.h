#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "Base/zo/zoBaseExport.h"

namespace zoUtil {

class Progress;
class ThreadPool;

// Progress and cancellation shared by both kinds of parallel loop.
class ZO_BASE_API ThreadedAlgBase {
public:
  ThreadedAlgBase();
  virtual ~ThreadedAlgBase();
  ThreadedAlgBase(ThreadedAlgBase const&) = delete;
  ThreadedAlgBase& operator=(ThreadedAlgBase const&) = delete;

  // progress may be null: nothing is reported and nothing is ever cancelled.
  void setProgress(Progress* progress);
  void setProgress(Progress& progress);
  Progress* getProgress() const { return m_progress; }

  // Polled by a chunk; false when no progress object is set. thread is a ThreadedAlg's chunk
  // or a ThreadedChunkAlg's thread index.
  bool cancelled(int thread) const;
  // Reports a thread's fraction of its own work (clamped to [0, 1]; NaN ignored) into the
  // progress object: a ThreadedAlg reports the mean over its chunks, a ThreadedChunkAlg the
  // largest fraction reported so far. Thread-safe; an index outside the run is ignored.
  void updateProgress(int thread, double fraction);

private:
  friend class ThreadPool;
  void beginRun(int threads, bool meanOfThreads);

  Progress* m_progress = nullptr;
  std::mutex m_progressMutex;
  std::vector<double> m_fractions;
  double m_largest = 0.0;
  bool m_meanOfThreads = true;
};

// A loop split into one contiguous block per thread of the pool. Which worker runs a chunk is
// not fixed, so per-thread partials are indexed by the chunk.
class ZO_BASE_API ThreadedAlg : public ThreadedAlgBase {
public:
  // Called first, on the caller's thread, with the number of chunks (the pool's thread count).
  virtual void initialize(int count);
  // Called once for every chunk 0 .. count-1, concurrently (serially within a nested run).
  virtual void execute(int chunk, int count) = 0;
  // Called last, on the caller's thread, once every chunk is done.
  virtual void finalize();

  // The block of chunk out of count over n items: [c q + min(c, r), (c+1) q + min(c+1, r))
  // with q = n / count and r = n % count, so the first n % count blocks hold one more.
  // Negative n, count < 1 or a chunk outside [0, count) give the empty block [0, 0).
  static void blockRange(int n, int chunk, int count, int& begin, int& end);
};

// A loop split into more chunks than threads; chunks are handed to the threads dynamically, so
// the chunks one thread runs are in increasing order but their set is not fixed.
class ZO_BASE_API ThreadedChunkAlg : public ThreadedAlgBase {
public:
  // Called first, on the caller's thread, with the pool's thread count: one partial per thread.
  virtual void initialize(int threadCount);
  // Called once for every chunk 0 .. getChunkCount()-1; thread is the index in [0, threadCount)
  // of the thread running it, and no two chunks of one thread run at once.
  virtual void execute(int chunk, int thread) = 0;
  // Called last, on the caller's thread.
  virtual void finalize();

  // The chunk count of the current (or last) run; before any run, the one set, or 0 for the
  // default of four chunks per thread.
  int getChunkCount() const { return m_chunkCount; }
  // count < 1 restores the default of four chunks per thread, chosen at each run.
  // A count above maxChunkCount is taken as maxChunkCount.
  void setChunkCount(int count);

  // The largest chunk count: every thread's claim counter passes the count by one before it
  // stops, so the counter must stay below INT_MAX with the most threads a pool can have.
  static constexpr int maxChunkCount = INT_MAX - 1024;

private:
  friend class ThreadPool;
  int m_requestedChunks = 0;
  int m_chunkCount = 0;
};

// Persistent worker threads that run parallel loops. The caller's thread takes part in every
// run, so a pool of T threads keeps T - 1 workers.
// A run issued from inside any run (a chunk, initialize or finalize) executes all its chunks
// serially on the issuing thread, so nested runs never deadlock. Runs issued by different host
// threads on one pool take turns.
class ZO_BASE_API ThreadPool {
public:
  // A pool of its own, for tests and hosts; threads is clamped to [1, 1024].
  explicit ThreadPool(int threads);
  // Joins the workers; no run may be in progress.
  ~ThreadPool();
  ThreadPool(ThreadPool const&) = delete;
  ThreadPool& operator=(ThreadPool const&) = delete;

  // The process-wide pool, started on first use with one thread per hardware thread (or the
  // count set by setSharedThreadCount) and kept for the process's life.
  static ThreadPool& get();
  // A pool of one thread that runs everything on the caller.
  static ThreadPool& getSingleThreadedPool();
  // Host setting of the shared pool's thread count; threads < 1 means one per hardware thread.
  // Resizes the pool if it was already started (after any run in progress). Returns false,
  // changing nothing, when called from inside a run.
  static bool setSharedThreadCount(int threads);

  int getNumThreads() const;

  // initialize(T), execute(c, T) for every c in [0, T), finalize(); returns when all are done.
  // If a chunk throws, finalize is skipped and the first exception is rethrown here, once no
  // chunk is running any more.
  void run(ThreadedAlg& alg);
  // initialize(T), execute(chunk, thread) for every chunk, finalize(). Once the progress object
  // is cancelled, chunks not yet started are skipped.
  void run(ThreadedChunkAlg& alg);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The destructive-interference size of the machines we build for; std::hardware_destructive_
// interference_size is not available on every compiler we support.
constexpr std::size_t cacheLineSize = 64;

// One chunk's or thread's partial result on a cache line of its own, so that neighbouring
// slots written by different threads never share a line.
template <class T> struct alignas(cacheLineSize) PaddedSlot { T value{}; };

namespace detail {
// Runs body(begin, end, chunk) for every non-empty block of a chunked split of [0, n).
template <class Body> class RangeAlg final : public ThreadedChunkAlg {
public:
  RangeAlg(int n, Body& body) : m_n(n), m_body(body) {}
  void execute(int chunk, int) override {
    int begin, end;
    ThreadedAlg::blockRange(m_n, chunk, getChunkCount(), begin, end);
    if (begin < end)
      m_body(begin, end, chunk);
  }

private:
  int m_n;
  Body& m_body;
};
} // namespace detail

// The chunk count parallelFor uses for n items: 1 on a one-thread pool or when n <= grain, else
// enough chunks of at least grain items, but at most four per thread, so that a thread the
// system delays does not hold up the others. grain < 1 is taken as 1.
inline int parallelChunkCount(ThreadPool& pool, int n, int grain) {
  grain = std::max(grain, 1);
  int const threads = pool.getNumThreads();
  if (threads == 1 || n <= grain)
    return 1;
  return std::min(4 * threads, n / grain + (n % grain != 0));
}

// body(begin, end, chunk) over contiguous blocks of [0, n) that cover it in order; chunk is in
// [0, parallelChunkCount(pool, n, grain)), so per-chunk partials (PaddedSlot) can be sized
// before the call and merged in chunk order after it, which gives the same result on any
// thread count when the merge does not depend on the split. A single chunk runs on the caller
// without touching the pool. n <= 0 does nothing.
template <class Body> void parallelFor(ThreadPool& pool, int n, int grain, Body&& body) {
  if (n <= 0)
    return;
  int const chunks = parallelChunkCount(pool, n, grain);
  if (chunks <= 1) {
    body(0, n, 0);
    return;
  }
  detail::RangeAlg<Body> alg(n, body);
  alg.setChunkCount(chunks);
  pool.run(alg);
}

} // namespace zoUtil
