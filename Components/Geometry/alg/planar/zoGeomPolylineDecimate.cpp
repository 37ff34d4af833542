// Polyline decimation: greedy removal of the cheapest vertex, with the costs in an indexed binary
// heap ordered by (cost, index) ascending. Removing a vertex changes only the chords of its two
// kept neighbours, whose costs are recomputed and re-sifted; the kept vertices are chained in a
// doubly linked list, so neighbours are found in O(1).
// Departures from a plain ordered set: no node is allocated per vertex, the fixed ends never
// enter the heap (so no tolerance removes them), and NaN costs are keyed as infinite, so they
// stop the removal rather than break the ordering.

#include "Geometry/alg/planar/zoGeomPolylineDecimate.h"

#include <cmath>
#include <limits>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

// One record per vertex. node is its position in the heap, -1 when not in it.
struct DecimateVertex {
  Polyline const* polyline;
  int node;
  double error; // -1: not computed
  int index;
  bool fixed;
  bool removed;
  int prev; // kept neighbours
  int next;
};

// A heap entry carries its record's key, so that sifting reads the heap array only. A NaN error
// is keyed as infinite, which keeps the order strict and weak and sorts it after every finite
// error (never removed, as no tolerance exceeds infinity).
struct HeapEntry {
  double error;
  int index;
};

HeapEntry entryOf(DecimateVertex const& r) {
  return {std::isnan(r.error) ? std::numeric_limits<double>::infinity() : r.error, r.index};
}

bool before(HeapEntry const& a, HeapEntry const& b) {
  return a.error < b.error || (a.error == b.error && a.index < b.index);
}

// Min-heap of records by (error, index); each record's node field holds its position. Four
// children per node: half the depth of a binary heap, and the children share a cache line or two.
class DecimateHeap {
public:
  static constexpr size_t kArity = 4;

  explicit DecimateHeap(zo::vector<DecimateVertex>& recs) : m_recs(recs) {}

  void reserve(size_t n) { m_heap.reserve(n); }
  bool empty() const { return m_heap.empty(); }
  int top() const { return m_heap.front().index; }

  // Adds a record without ordering; heapify orders them all in O(n).
  void append(int r) {
    m_recs[(size_t)r].node = (int)m_heap.size();
    m_heap.push_back(entryOf(m_recs[(size_t)r]));
  }
  void heapify() {
    for (size_t i = m_heap.size() / kArity + 1; i-- > 0;)
      down(i, m_heap[i]);
  }
  void erase(int r) {
    size_t const i = (size_t)m_recs[(size_t)r].node;
    m_recs[(size_t)r].node = -1;
    HeapEntry const last = m_heap.back();
    m_heap.pop_back();
    if (i < m_heap.size())
      sift(i, last);
  }
  // The record's error changed: restore the order.
  void update(int r) {
    DecimateVertex const& rec = m_recs[(size_t)r];
    sift((size_t)rec.node, entryOf(rec));
  }

private:
  void place(size_t i, HeapEntry const& e) {
    m_heap[i] = e;
    m_recs[(size_t)e.index].node = (int)i;
  }
  void sift(size_t i, HeapEntry const& e) {
    if (i > 0 && before(e, m_heap[(i - 1) / kArity]))
      up(i, e);
    else
      down(i, e);
  }
  void up(size_t i, HeapEntry const e) {
    while (i > 0) {
      size_t const p = (i - 1) / kArity;
      if (!before(e, m_heap[p]))
        break;
      place(i, m_heap[p]);
      i = p;
    }
    place(i, e);
  }
  void down(size_t i, HeapEntry const e) {
    size_t const n = m_heap.size();
    for (;;) {
      size_t const first = kArity * i + 1;
      if (first >= n)
        break;
      size_t c = first;
      size_t const last = first + kArity < n ? first + kArity : n;
      for (size_t k = first + 1; k < last; ++k)
        if (before(m_heap[k], m_heap[c]))
          c = k;
      if (!before(m_heap[c], e))
        break;
      place(i, m_heap[c]);
      i = c;
    }
    place(i, e);
  }

  zo::vector<DecimateVertex>& m_recs;
  zo::vector<HeapEntry> m_heap;
};

// The largest distance from the vertices strictly between r's kept neighbours to their line.
// The scan stops at the first distance of tol or more: such a record is never removed before its
// error is recomputed, and every error at or above tol ends the removal alike, so the exact value
// cannot change the result.
double removalError(DecimateVertex const& r, Polyline::vertex const* v, double tol) {
  zoLinear::Line const chord(v[r.prev].pos, v[r.next].pos);
  double e = 0.0;
  for (int k = r.prev + 1; k < r.next; ++k) {
    double const d = zoLinear::distance(v[k].pos, chord);
    if (!(d <= e))
      e = d; // NaN propagates: once met it is kept
    if (!(e < tol))
      break;
  }
  return e;
}

} // namespace

void decimate(Polyline& polyline, double tolerance) {
  int const n = polyline.getNumVertices();
  if (n < 3 || !(tolerance > 0.0))
    return;
  Polyline::vertex const* const v = polyline.getVertices();
  zo::vector<DecimateVertex> recs((size_t)n);
  for (int i = 0; i < n; ++i)
    recs[(size_t)i] =
        DecimateVertex{&polyline, -1, -1.0, i, i == 0 || i == n - 1, false, i - 1, i + 1};
  DecimateHeap heap(recs);
  heap.reserve((size_t)n - 2);
  for (int i = 1; i + 1 < n; ++i) {
    recs[(size_t)i].error = removalError(recs[(size_t)i], v, tolerance);
    heap.append(i);
  }
  heap.heapify();
  int removed = 0;
  while (!heap.empty()) {
    DecimateVertex& r = recs[(size_t)heap.top()];
    if (!(r.error < tolerance))
      break;
    heap.erase(r.index);
    r.removed = true;
    ++removed;
    recs[(size_t)r.prev].next = r.next;
    recs[(size_t)r.next].prev = r.prev;
    for (int k : {r.prev, r.next}) {
      DecimateVertex& nb = recs[(size_t)k];
      if (nb.fixed)
        continue;
      nb.error = removalError(nb, v, tolerance);
      heap.update(k);
    }
  }
  if (removed == 0)
    return;
  zo::vector<Polyline::vertex> kept;
  kept.reserve((size_t)(n - removed));
  for (int i = 0; i < n; ++i)
    if (!recs[(size_t)i].removed)
      kept.push_back(v[i]);
  polyline.initialize((int)kept.size(), kept.data());
  polyline.modified();
}

} // namespace zoGeom
