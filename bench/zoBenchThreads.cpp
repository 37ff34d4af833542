// Cost of the thread pool: dispatch of an empty loop, and a memory-streaming sum over 16 M floats
// against the plain serial loop. Argument: thread count (0 = the shared pool, all threads).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"

namespace {

using zoUtil::ThreadPool;

// The shared pool for 0, the one-thread pool for 1, else a pool of its own kept for the program.
ThreadPool& poolFor(int threads) {
  if (threads == 0)
    return ThreadPool::get();
  if (threads == 1)
    return ThreadPool::getSingleThreadedPool();
  // Holding the pools by unique_ptr keeps each one at a fixed address, so a reference handed out
  // earlier stays valid when push_back reallocates the vector.
  static std::vector<std::unique_ptr<ThreadPool>> pools;
  // The framework may call a benchmark function several times, and several benchmarks ask for 8
  // threads, so a pool with the wanted count is reused instead of starting new workers.
  for (auto& p : pools)
    if (p->getNumThreads() == threads)
      return *p;
  pools.push_back(std::make_unique<ThreadPool>(threads));
  return *pools.back();
}

// With no work in execute, the time of a run is the pool's own cost of handing out chunks and
// waiting for them.
struct EmptyAlg : zoUtil::ThreadedAlg {
  void execute(int, int) override {}
};

void BM_DispatchEmpty(benchmark::State& state) {
  ThreadPool& pool = poolFor(int(state.range(0)));
  EmptyAlg alg;
  for (auto _ : state)
    pool.run(alg);
  state.counters["threads"] = pool.getNumThreads();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchEmpty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime();

// The same after the workers have gone to sleep: the first run after an idle spell.
void BM_DispatchAfterIdle(benchmark::State& state) {
  ThreadPool& pool = poolFor(int(state.range(0)));
  EmptyAlg alg;
  for (auto _ : state) {
    // The sleep lies outside the span passed to SetIterationTime, so the idle spell is not part of
    // the reported time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    pool.run(alg);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["threads"] = pool.getNumThreads();
  state.SetItemsProcessed(state.iterations());
}
// The count is fixed because the framework would otherwise choose it from the short manual times,
// and each iteration also sleeps: 2000 iterations sleep for at least 2 s.
BENCHMARK(BM_DispatchAfterIdle)->Arg(8)->Arg(0)->UseManualTime()->Iterations(2000);

constexpr int kFloats = 16 * 1024 * 1024;

std::vector<float> const& floats() {
  // Built on the first call and only read afterwards. Callers fetch it before their timing loop,
  // so the fill is not measured.
  static std::vector<float> v = [] {
    std::vector<float> f(kFloats);
    for (int i = 0; i < kFloats; ++i)
      f[std::size_t(i)] = float(i % 1000) * 0.001f;
    return f;
  }();
  return v;
}

void BM_SumSerial(benchmark::State& state) {
  std::vector<float> const& v = floats();
  for (auto _ : state) {
    // The total is about 8.38 million, where neighbouring floats are 0.5 apart: a float
    // accumulator would drop addends below 0.25.
    double s = 0.0;
    for (float x : v)
      s += x;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * kFloats);
  state.SetBytesProcessed(state.iterations() * kFloats * int64_t(sizeof(float)));
}
BENCHMARK(BM_SumSerial)->UseRealTime()->Unit(benchmark::kMillisecond);

// initialize must size partial before any execute runs, since each chunk writes its own slot
// without a lock.
struct SumAlg : zoUtil::ThreadedAlg {
  explicit SumAlg(std::vector<float> const& v) : v(v) {}
  void initialize(int count) override { partial.assign(std::size_t(count), 0.0); }
  void execute(int chunk, int count) override {
    int b, e;
    blockRange(int(v.size()), chunk, count, b, e);
    double s = 0.0;
    for (int i = b; i < e; ++i)
      s += v[std::size_t(i)];
    // Summing in a local and storing once keeps threads from writing to neighbouring slots of one
    // cache line on every addition.
    partial[std::size_t(chunk)] = s;
  }
  std::vector<float> const& v;
  std::vector<double> partial;
};

void BM_SumThreaded(benchmark::State& state) {
  ThreadPool& pool = poolFor(int(state.range(0)));
  std::vector<float> const& v = floats();
  for (auto _ : state) {
    SumAlg alg(v);
    pool.run(alg);
    // The partial sums are added on the calling thread, which needs every chunk to be finished
    // when run returns.
    double s = 0.0;
    for (double p : alg.partial)
      s += p;
    benchmark::DoNotOptimize(s);
  }
  state.counters["threads"] = pool.getNumThreads();
  state.SetItemsProcessed(state.iterations() * kFloats);
  state.SetBytesProcessed(state.iterations() * kFloats * int64_t(sizeof(float)));
}
BENCHMARK(BM_SumThreaded)->Arg(1)->Arg(8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SmpSort(benchmark::State& state) {
  ThreadPool& pool = poolFor(int(state.range(0)));
  int const n = 1 << 20;
  std::vector<double> keys(static_cast<std::size_t>(n));
  unsigned x = 12345;
  for (double& k : keys) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same keys in every run.
    x = x * 1664525u + 1013904223u;
    k = double(x);
  }
  zoUtil::Ordering order;
  for (auto _ : state) {
    order.resize(n);
    zoUtil::smpSort(pool, order.data(), n, zoUtil::Ordering::IndexedLessThan<double>(keys.data()));
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["threads"] = pool.getNumThreads();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SmpSort)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
