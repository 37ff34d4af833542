// Persistent thread pool and the two kinds of parallel loop.
//
// A run costs one atomic publish and, when the workers are still spinning from the last run, no
// system call: workers wait for a new generation by spinning briefly, then on a condition variable.
// The caller wakes one sleeping worker and that worker wakes the rest, since waking them all
// costs tens of microseconds the caller would otherwise spend before its own first chunk.
// Threads join a run by claiming one of its T participant slots in a single atomic word
// (generation, slots taken, slot count); chunks are then claimed from a counter. When the
// caller has no chunk left it closes the unclaimed slots, so a run never waits for a worker
// that has not woken yet, and a late worker finds the slots closed and never touches the
// finished run's loop object.

#include "Base/zoUtil/zoUtilThreadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include "Base/zo/zoReference.h"
#include "Base/zoUtil/zoUtilProgress.h"

namespace zoUtil {

namespace {

// Greater than zero while this thread is inside a run (pool workers always are): a run issued
// from here executes serially, which is what makes nested runs deadlock-free.
thread_local int t_runDepth = 0;

struct RunDepthGuard {
  RunDepthGuard() { ++t_runDepth; }
  ~RunDepthGuard() { --t_runDepth; }
};

// Slots are counted in 16 bits of the state word.
constexpr int kMaxThreads = 1024;
// Each participant's last claim lands one past the chunk count, so the counter reaches at most
// the chunk count plus the thread count.
static_assert(ThreadedChunkAlg::maxChunkCount <= INT_MAX - kMaxThreads,
              "the chunk claim counter could wrap");

// How long an idle worker, or a caller waiting for the last chunk, spins before it sleeps.
// Long enough to cover the gap between back-to-back runs (a sort's two passes, a loop per
// phase), short enough not to steal a busy machine's cores for long.
constexpr std::chrono::microseconds kSpinTime(50);

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until done() holds or the spin time is over; true when done() held.
template <class Done> bool spinUntil(Done done) {
  auto const deadline = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done())
        return true;
      cpuRelax();
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return done();
  }
}

// The state word: generation in the high 32 bits, slots taken and slot count below.
inline std::uint32_t stateGeneration(std::uint64_t s) { return std::uint32_t(s >> 32); }
inline int stateTaken(std::uint64_t s) { return int((s >> 16) & 0xffff); }
inline int stateSlots(std::uint64_t s) { return int(s & 0xffff); }
inline std::uint64_t makeState(std::uint32_t gen, int taken, int slots) {
  return (std::uint64_t(gen) << 32) | (std::uint64_t(taken) << 16) | std::uint64_t(slots);
}

int hardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : int(std::min<unsigned>(n, kMaxThreads));
}

int clampThreads(int threads) { return std::max(1, std::min(threads, kMaxThreads)); }

std::mutex s_sharedMutex;
std::atomic<ThreadPool*> s_shared{nullptr};
int s_sharedThreads = 0; // 0: one per hardware thread

} // namespace

struct ThreadPool::Impl : zo::ImplBase {
  explicit Impl(int threadCount) { start(threadCount); }
  ~Impl() override { stop(); }

  void start(int threadCount);
  void stop();
  void workerLoop();
  // Runs the chunks this participant can claim; slot is its thread index.
  void participate(int slot);
  void runParallel();

  std::atomic<int> threads{1};
  std::vector<std::thread> workers;
  std::mutex runMutex; // runs from different host threads take turns

  // The current run, written by the caller before it publishes the generation.
  ThreadedAlg* alg = nullptr;
  ThreadedChunkAlg* chunkAlg = nullptr;
  int chunkCount = 0;
  // Each hot word on a cache line of its own: claims, releases and the published state.
  alignas(64) std::atomic<int> nextChunk{0};
  alignas(64) std::atomic<int> released{0};
  std::mutex errorMutex;
  std::exception_ptr error;

  alignas(64) std::atomic<std::uint64_t> state{0};
  std::mutex wakeMutex;
  std::condition_variable wakeCv;
  alignas(64) std::atomic<int> sleepers{0};
  bool stopping = false; // guarded by wakeMutex

  std::mutex doneMutex;
  std::condition_variable doneCv;
  std::atomic<bool> callerWaiting{false};
};

void ThreadPool::Impl::start(int threadCount) {
  int const wanted = clampThreads(threadCount);
  stopping = false;
  workers.reserve(std::size_t(wanted - 1));
  for (int i = 1; i < wanted; ++i) {
    try {
      workers.emplace_back([this] { workerLoop(); });
    } catch (std::system_error const&) {
      break; // run with the workers the system gave us
    }
  }
  threads.store(int(workers.size()) + 1, std::memory_order_relaxed);
}

void ThreadPool::Impl::stop() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex);
    stopping = true;
  }
  wakeCv.notify_all();
  for (std::thread& w : workers)
    w.join();
  workers.clear();
}

void ThreadPool::Impl::workerLoop() {
  t_runDepth = 1;
  std::uint32_t seen = stateGeneration(state.load(std::memory_order_acquire));
  for (;;) {
    auto fresh = [&] { return stateGeneration(state.load(std::memory_order_acquire)) != seen; };
    bool slept = false;
    if (!spinUntil(fresh)) {
      std::unique_lock<std::mutex> lock(wakeMutex);
      sleepers.fetch_add(1);
      wakeCv.wait(lock, [&] { return stopping || fresh(); });
      sleepers.fetch_sub(1);
      if (stopping)
        return;
      slept = true;
    }
    // Claim a slot of the newest run, if one is left.
    std::uint64_t s = state.load(std::memory_order_acquire);
    seen = stateGeneration(s);
    if (slept && stateTaken(s) < stateSlots(s) && sleepers.load() > 0) {
      // Wake the other sleepers on this worker's time rather than the caller's. A notice lost
      // here only keeps a worker out of this run; no run waits for an unclaimed slot.
      wakeCv.notify_all();
    }
    bool claimed = false;
    while (stateTaken(s) < stateSlots(s)) {
      if (state.compare_exchange_weak(s, s + (std::uint64_t(1) << 16), std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
        claimed = true;
        break;
      }
      if (stateGeneration(s) != seen)
        break; // a newer run began: take it on the next turn
    }
    if (!claimed)
      continue;
    participate(stateTaken(s));
    // The last release lets the caller return; nothing of the run may be touched after it.
    if (released.fetch_add(1) + 1 == threads.load(std::memory_order_relaxed) &&
        callerWaiting.load()) {
      std::lock_guard<std::mutex> lock(doneMutex);
      doneCv.notify_one();
    }
  }
}

void ThreadPool::Impl::participate(int slot) {
  int const count = chunkCount;
  for (;;) {
    int c = nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (c >= count)
      return;
    try {
      if (alg) {
        alg->execute(c, count);
      } else if (!chunkAlg->cancelled(slot)) {
        chunkAlg->execute(c, slot);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex);
      if (!error)
        error = std::current_exception();
    }
  }
}

void ThreadPool::Impl::runParallel() {
  int const count = threads.load(std::memory_order_relaxed);
  nextChunk.store(0, std::memory_order_relaxed);
  released.store(0, std::memory_order_relaxed);
  error = nullptr;

  std::uint32_t gen = stateGeneration(state.load(std::memory_order_relaxed)) + 1;
  state.store(makeState(gen, 1, count)); // the caller holds slot 0
  if (sleepers.load() > 0) {
    // One wake-up here; the woken worker wakes the others. Taking the lock orders this notice
    // after any worker that has counted itself a sleeper but not yet blocked.
    { std::lock_guard<std::mutex> lock(wakeMutex); }
    wakeCv.notify_one();
  }

  participate(0);

  // Close the slots no worker has claimed yet; they count as released.
  std::uint64_t s = state.load(std::memory_order_acquire);
  while (!state.compare_exchange_weak(s, makeState(gen, count, count), std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
  }
  int unclaimed = count - stateTaken(s);
  released.fetch_add(unclaimed + 1);

  // Sequentially consistent, like the workers' release, so that a sleeping caller is woken.
  auto done = [&] { return released.load() == count; };
  if (!spinUntil(done)) {
    std::unique_lock<std::mutex> lock(doneMutex);
    callerWaiting.store(true);
    doneCv.wait(lock, done);
    callerWaiting.store(false);
  }
}

// ---------------------------------------------------------------------------------------------

ThreadedAlgBase::ThreadedAlgBase() = default;
ThreadedAlgBase::~ThreadedAlgBase() = default;

void ThreadedAlgBase::setProgress(Progress* progress) { m_progress = progress; }
void ThreadedAlgBase::setProgress(Progress& progress) { m_progress = &progress; }

bool ThreadedAlgBase::cancelled(int) const { return m_progress && m_progress->cancelled(); }

void ThreadedAlgBase::updateProgress(int thread, double fraction) {
  if (!m_progress || !(fraction == fraction))
    return;
  fraction = std::min(1.0, std::max(0.0, fraction));
  double report;
  {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (thread < 0 || thread >= int(m_fractions.size()))
      return;
    if (m_meanOfThreads) {
      m_fractions[thread] = fraction;
      double sum = 0.0;
      for (double f : m_fractions)
        sum += f;
      report = sum / double(m_fractions.size());
    } else {
      m_largest = std::max(m_largest, fraction);
      report = m_largest;
    }
    m_progress->set(report);
  }
}

void ThreadedAlgBase::beginRun(int threads, bool meanOfThreads) {
  std::lock_guard<std::mutex> lock(m_progressMutex);
  m_meanOfThreads = meanOfThreads;
  m_largest = 0.0;
  if (m_progress)
    m_fractions.assign(std::size_t(threads), 0.0);
  else
    m_fractions.clear();
}

void ThreadedAlg::initialize(int) {}
void ThreadedAlg::finalize() {}

void ThreadedAlg::blockRange(int n, int chunk, int count, int& begin, int& end) {
  if (n < 0 || count < 1 || chunk < 0 || chunk >= count) {
    begin = end = 0;
    return;
  }
  int q = n / count, r = n % count;
  begin = chunk * q + std::min(chunk, r);
  end = begin + q + (chunk < r ? 1 : 0);
}

void ThreadedChunkAlg::initialize(int) {}
void ThreadedChunkAlg::finalize() {}

void ThreadedChunkAlg::setChunkCount(int count) {
  m_requestedChunks = count < 1 ? 0 : std::min(count, maxChunkCount);
  m_chunkCount = m_requestedChunks;
}

// ---------------------------------------------------------------------------------------------

ThreadPool::ThreadPool(int threads) : m_impl(new Impl(threads)) {}
ThreadPool::~ThreadPool() = default;

ThreadPool& ThreadPool::get() {
  ThreadPool* pool = s_shared.load(std::memory_order_acquire);
  if (pool)
    return *pool;
  std::lock_guard<std::mutex> lock(s_sharedMutex);
  pool = s_shared.load(std::memory_order_relaxed);
  if (!pool) {
    // Never deleted: the workers serve until the process ends.
    pool = new ThreadPool(s_sharedThreads > 0 ? s_sharedThreads : hardwareThreads());
    s_shared.store(pool, std::memory_order_release);
  }
  return *pool;
}

ThreadPool& ThreadPool::getSingleThreadedPool() {
  static ThreadPool pool(1);
  return pool;
}

bool ThreadPool::setSharedThreadCount(int threads) {
  if (t_runDepth > 0)
    return false;
  std::lock_guard<std::mutex> lock(s_sharedMutex);
  s_sharedThreads = threads < 1 ? 0 : clampThreads(threads);
  ThreadPool* pool = s_shared.load(std::memory_order_relaxed);
  if (pool) {
    Impl& impl = *pool->m_impl;
    std::lock_guard<std::mutex> runLock(impl.runMutex);
    impl.stop();
    impl.start(s_sharedThreads > 0 ? s_sharedThreads : hardwareThreads());
  }
  return true;
}

int ThreadPool::getNumThreads() const { return m_impl->threads.load(std::memory_order_relaxed); }

void ThreadPool::run(ThreadedAlg& alg) {
  if (t_runDepth > 0 || getNumThreads() == 1) {
    RunDepthGuard depth;
    int const count = getNumThreads();
    alg.beginRun(count, true);
    alg.initialize(count);
    for (int c = 0; c < count; ++c)
      alg.execute(c, count);
    alg.finalize();
    return;
  }
  Impl& impl = *m_impl;
  std::lock_guard<std::mutex> lock(impl.runMutex);
  RunDepthGuard depth;
  int const count = impl.threads.load(std::memory_order_relaxed);
  alg.beginRun(count, true);
  alg.initialize(count);
  impl.alg = &alg;
  impl.chunkAlg = nullptr;
  impl.chunkCount = count;
  impl.runParallel();
  if (impl.error)
    std::rethrow_exception(impl.error);
  alg.finalize();
}

void ThreadPool::run(ThreadedChunkAlg& alg) {
  Impl& impl = *m_impl;
  auto chunksFor = [&alg](int threads) {
    alg.m_chunkCount = alg.m_requestedChunks > 0 ? alg.m_requestedChunks : 4 * threads;
    return alg.m_chunkCount;
  };
  if (t_runDepth > 0 || getNumThreads() == 1) {
    RunDepthGuard depth;
    int const threads = getNumThreads();
    int const chunks = chunksFor(threads);
    alg.beginRun(threads, false);
    alg.initialize(threads);
    for (int c = 0; c < chunks; ++c) {
      if (!alg.cancelled(0))
        alg.execute(c, 0);
    }
    alg.finalize();
    return;
  }
  std::lock_guard<std::mutex> lock(impl.runMutex);
  RunDepthGuard depth;
  int const threads = impl.threads.load(std::memory_order_relaxed);
  int const chunks = chunksFor(threads);
  alg.beginRun(threads, false);
  alg.initialize(threads);
  impl.alg = nullptr;
  impl.chunkAlg = &alg;
  impl.chunkCount = chunks;
  impl.runParallel();
  if (impl.error)
    std::rethrow_exception(impl.error);
  alg.finalize();
}

} // namespace zoUtil
