// Mesh iterators over a synthetic grid of 2 M triangles: the plain index-triple walk against a
// bare loop, the 16-bit strip walk, random strip seeks, and the blocked walk of screen picking
// (every pool chunk clones the iterator, seeks its block and walks it) with one thread and with
// every hardware thread. Throughput is triangles (or seeks) per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshIterators.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "zoBenchSupport.h"

namespace {

constexpr int kSide = 1000; // 1000 x 1000 quads, two triangles each

int vertexId(int i, int j) { return j * (kSide + 1) + i; }

std::vector<int> const& gridTriangles() {
  static std::vector<int> const corners = zoBench::gridTriangles(kSide);
  return corners;
}

// One strip per row of quads: 2 kSide + 2 indices, 2 kSide triangles. The 16-bit indices wrap,
// which the walk does not mind: it never reads the vertices.
zoGeom::MeshSequenceShort const& gridStrips() {
  static zoGeom::MeshSequenceShort const seq = [] {
    zoGeom::MeshSequenceShort s;
    int const perStrip = 2 * kSide + 2;
    s.resize(perStrip * kSide, kSide);
    std::uint16_t* idx = s.getIndices();
    for (int j = 0; j < kSide; ++j) {
      s.getLengths()[j] = perStrip;
      for (int i = 0; i <= kSide; ++i) {
        *idx++ = static_cast<std::uint16_t>(vertexId(i, j + 1));
        *idx++ = static_cast<std::uint16_t>(vertexId(i, j));
      }
    }
    s.clearStripStarts();
    return s;
  }();
  return seq;
}

template <class It> long long walkAll(It& it) {
  long long sum = 0;
  int a, b, c;
  while (it.nextTriangle(a, b, c))
    sum += a + b + c;
  return sum;
}

void BM_RawArrayLoop(benchmark::State& state) {
  std::vector<int> const& tris = gridTriangles();
  int const n = static_cast<int>(tris.size() / 3);
  for (auto _ : state) {
    long long sum = 0;
    for (int t = 0; t < n; ++t)
      sum += tris[3 * t] + tris[3 * t + 1] + tris[3 * t + 2];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_RawTriIterator(benchmark::State& state) {
  std::vector<int> const& tris = gridTriangles();
  zoGeom::RawTriIterator it(static_cast<int>(tris.size() / 3), tris.data());
  for (auto _ : state) {
    it.seek(0);
    benchmark::DoNotOptimize(walkAll(it));
  }
  state.SetItemsProcessed(state.iterations() * it.numTri());
}

void BM_ShortTriStripIterator(benchmark::State& state) {
  zoGeom::ShortTriStripIterator it(gridStrips());
  for (auto _ : state) {
    it.seek(0);
    benchmark::DoNotOptimize(walkAll(it));
  }
  state.SetItemsProcessed(state.iterations() * it.numTri());
}

void BM_ShortTriStripSeek(benchmark::State& state) {
  zoGeom::ShortTriStripIterator it(gridStrips());
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, it.numTri() - 1);
  std::vector<int> targets(4096);
  for (int& t : targets)
    t = pick(rng);
  int a, b, c;
  for (auto _ : state) {
    for (int t : targets) {
      it.seek(t);
      it.nextTriangle(a, b, c);
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(targets.size()));
}

// The picking pattern: chunk k clones the iterator, seeks its block's first triangle and walks.
template <class It> class BlockWalk : public zoUtil::ThreadedAlg {
public:
  explicit BlockWalk(It const& it) : m_it(it) {}
  void initialize(int count) override { m_sums.assign(static_cast<std::size_t>(count), 0); }
  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_it.numTri(), chunk, count, begin, end);
    auto it = m_it.clone();
    it->seek(begin);
    long long sum = 0;
    int a, b, c;
    for (int t = begin; t < end && it->nextTriangle(a, b, c); ++t)
      sum += a + b + c;
    m_sums[static_cast<std::size_t>(chunk)] = sum;
  }
  long long total() const {
    long long s = 0;
    for (long long v : m_sums)
      s += v;
    return s;
  }

private:
  It const& m_it;
  std::vector<long long> m_sums;
};

template <class It> void runBlocks(benchmark::State& state, It const& it) {
  zoUtil::ThreadPool::setSharedThreadCount(static_cast<int>(state.range(0)));
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  state.counters["threads"] = pool.getNumThreads();
  for (auto _ : state) {
    BlockWalk<It> walk(it);
    pool.run(walk);
    benchmark::DoNotOptimize(walk.total());
  }
  state.SetItemsProcessed(state.iterations() * it.numTri());
}

void BM_RawTriBlocksOnPool(benchmark::State& state) {
  std::vector<int> const& tris = gridTriangles();
  runBlocks(state, zoGeom::RawTriIterator(static_cast<int>(tris.size() / 3), tris.data()));
}

void BM_StripBlocksOnPool(benchmark::State& state) {
  runBlocks(state, zoGeom::ShortTriStripIterator(gridStrips()));
}

} // namespace

BENCHMARK(BM_RawArrayLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTriIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortTriStripIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortTriStripSeek)->Unit(benchmark::kMicrosecond);
// Argument: thread count, 0 for one per hardware thread.
BENCHMARK(BM_RawTriBlocksOnPool)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StripBlocksOnPool)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
