#pragma once

#include <algorithm>
#include <memory>

#include "Base/zo/zoBaseExport.h"
#include "Base/zo/zoContainers.h"
#include "Base/zoUtil/zoUtilThreadPool.h"

namespace zoUtil {

// An index permutation 0 .. n-1, sorted by a predicate on the indices; the indexed comparators
// below compare the keys the indices name, so keys are never moved.
class ZO_BASE_API Ordering {
public:
  Ordering() = default;
  explicit Ordering(int n) { resize(n); }

  // Makes the index array 0 .. n-1; n < 0 counts as 0.
  void resize(int n);
  int size() const { return int(m_index.size()); }
  int& operator[](int i) { return m_index[std::size_t(i)]; }
  int operator[](int i) const { return m_index[std::size_t(i)]; }
  int* data() { return m_index.data(); }
  int const* data() const { return m_index.data(); }

  // Serial sort; pred must be a strict weak ordering. The order of equal indices is unspecified.
  template <class Pred> void sort(Pred pred) { std::sort(m_index.begin(), m_index.end(), pred); }

  // i before j when keys[i] < keys[j].
  template <class T> struct IndexedLessThan {
    explicit IndexedLessThan(T const* k) : keys(k) {}
    bool operator()(int i, int j) const { return keys[i] < keys[j]; }
    T const* keys;
  };

  // i before j when pred(keys[i], keys[j]).
  template <class T, class Pred> struct IndexedBinaryPredicate {
    explicit IndexedBinaryPredicate(T const* k, Pred p = Pred()) : keys(k), pred(p) {}
    bool operator()(int i, int j) const { return pred(keys[i], keys[j]); }
    T const* keys;
    Pred pred;
  };

private:
  zo::vector<int> m_index;
};

// First pass of the parallel sort: chunk 0 sorts the first piece [0, ceil(n/2)) and chunk 1
// the second [ceil(n/2), n); further chunks idle. On a pool of one thread chunk 0 sorts both.
// cmp must be a strict weak ordering; n < 0 or a null data counts as empty.
template <class T, class Cmp> class SMPSortPiecewise : public ThreadedAlg {
public:
  SMPSortPiecewise(T* data, int n, Cmp cmp)
      : m_data(data), m_n(data && n > 0 ? n : 0), m_cmp(cmp) {}

  void execute(int chunk, int count) override {
    int const mid = (m_n + 1) / 2;
    if (chunk == 0)
      std::sort(m_data, m_data + mid, m_cmp);
    if (chunk == 1 || (chunk == 0 && count == 1))
      std::sort(m_data + mid, m_data + m_n, m_cmp);
  }

private:
  T* m_data;
  int m_n;
  Cmp m_cmp;
};

// Second pass: merges the two sorted pieces through a buffer of n elements. Chunk 0 writes the
// first ceil(n/2) outputs from the pieces' fronts, taking from the second piece only when it
// is strictly less; chunk 1 writes the rest from the backs, taking from the first piece only
// when the second's is strictly less. Both halves are thus slices of one merge in which equal
// keys of the first piece stay ahead, and they meet exactly. finalize copies the buffer back.
// Every read is bounds-checked, so a faulty comparator may misorder but never reads outside.
template <class T, class Cmp> class SMPSortMerge : public ThreadedAlg {
public:
  SMPSortMerge(T* data, int n, Cmp cmp) : m_data(data), m_n(data && n > 0 ? n : 0), m_cmp(cmp) {}

  // Every slot is written before it is read, so the buffer is left uninitialised.
  void initialize(int) override { m_buffer.reset(new T[std::size_t(m_n)]); }

  void execute(int chunk, int count) override {
    if (chunk == 0)
      mergeFront();
    if (chunk == 1 || (chunk == 0 && count == 1))
      mergeBack();
  }

  void finalize() override {
    std::copy(m_buffer.get(), m_buffer.get() + m_n, m_data);
    m_buffer.reset();
  }

private:
  void mergeFront() {
    int const mid = (m_n + 1) / 2;
    int i = 0, j = mid;
    for (int k = 0; k < mid; ++k) {
      bool takeSecond = i >= mid || (j < m_n && m_cmp(m_data[j], m_data[i]));
      m_buffer[std::size_t(k)] = takeSecond ? m_data[j++] : m_data[i++];
    }
  }

  void mergeBack() {
    int const mid = (m_n + 1) / 2;
    int i = mid - 1, j = m_n - 1;
    for (int k = m_n - 1; k >= mid; --k) {
      bool takeFirst = j < mid || (i >= 0 && m_cmp(m_data[j], m_data[i]));
      m_buffer[std::size_t(k)] = takeFirst ? m_data[i--] : m_data[j--];
    }
  }

  T* m_data;
  int m_n;
  Cmp m_cmp;
  std::unique_ptr<T[]> m_buffer;
};

// Sorts data[0 .. n) under cmp: serially on a pool of one thread, else in two pieces on the
// pool merged afterwards. The order of equal elements is unspecified. Costs O(n log n) and,
// on several threads, a buffer of n elements.
template <class T, class Cmp> void smpSort(ThreadPool& pool, T* data, int n, Cmp cmp) {
  if (!data || n < 2)
    return;
  if (pool.getNumThreads() == 1) {
    std::sort(data, data + n, cmp);
    return;
  }
  SMPSortPiecewise<T, Cmp> pieces(data, n, cmp);
  pool.run(pieces);
  SMPSortMerge<T, Cmp> merge(data, n, cmp);
  pool.run(merge);
}

} // namespace zoUtil
