// Polyline decimation: greedy removal of the cheapest vertex, with the costs in an indexed binary
// heap ordered by (cost, index) ascending. Removing a vertex changes only the chords of its two
// kept neighbours, whose costs are recomputed and re-sifted; the kept vertices are chained in a
// doubly linked list, so neighbours are found in O(1).
// Departures from a plain ordered set: no node is allocated per vertex, the fixed ends never
// enter the heap (so no tolerance removes them), and NaN costs sort after every number and stop
// the removal rather than break the ordering.

#include "Geometry/alg/planar/zoGeomPolylineDecimate.h"

#include <cmath>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

// One record per vertex. node is its position in the heap, -1 when not in it.
struct DecimateVertex {
  Polyline const* polyline;
  int node;
  double error;  // -1: not computed
  int index;
  bool fixed;
  bool removed;
  int prev;  // kept neighbours
  int next;
};

// Strict weak order on (error, index) with NaN errors after every number.
bool before(DecimateVertex const& a, DecimateVertex const& b) {
  bool const an = std::isnan(a.error), bn = std::isnan(b.error);
  if (an != bn)
    return bn;
  if (!an && a.error != b.error)
    return a.error < b.error;
  return a.index < b.index;
}

class DecimateHeap {
public:
  explicit DecimateHeap(zo::vector<DecimateVertex>& recs) : m_recs(recs) {}

  void reserve(size_t n) { m_heap.reserve(n); }
  bool empty() const { return m_heap.empty(); }
  int top() const { return m_heap.front(); }

  void push(int r) {
    m_recs[(size_t)r].node = (int)m_heap.size();
    m_heap.push_back(r);
    up(m_heap.size() - 1);
  }
  void erase(int r) {
    size_t const i = (size_t)m_recs[(size_t)r].node;
    m_recs[(size_t)r].node = -1;
    int const last = m_heap.back();
    m_heap.pop_back();
    if (i == m_heap.size())
      return;
    place(i, last);
    down(i);
    up((size_t)m_recs[(size_t)last].node);
  }
  // The record's key changed: restore the order.
  void update(int r) {
    size_t const i = (size_t)m_recs[(size_t)r].node;
    down(i);
    up((size_t)m_recs[(size_t)r].node);
  }

private:
  bool less(size_t i, size_t j) const {
    return before(m_recs[(size_t)m_heap[i]], m_recs[(size_t)m_heap[j]]);
  }
  void place(size_t i, int r) {
    m_heap[i] = r;
    m_recs[(size_t)r].node = (int)i;
  }
  void up(size_t i) {
    int const r = m_heap[i];
    while (i > 0) {
      size_t const p = (i - 1) / 2;
      if (!before(m_recs[(size_t)r], m_recs[(size_t)m_heap[p]]))
        break;
      place(i, m_heap[p]);
      i = p;
    }
    place(i, r);
  }
  void down(size_t i) {
    size_t const n = m_heap.size();
    int const r = m_heap[i];
    for (;;) {
      size_t c = 2 * i + 1;
      if (c >= n)
        break;
      if (c + 1 < n && less(c + 1, c))
        ++c;
      if (!before(m_recs[(size_t)m_heap[c]], m_recs[(size_t)r]))
        break;
      place(i, m_heap[c]);
      i = c;
    }
    place(i, r);
  }

  zo::vector<DecimateVertex>& m_recs;
  zo::vector<int> m_heap;
};

// The largest distance from the vertices strictly between r's kept neighbours to their line.
double removalError(DecimateVertex const& r, Polyline::vertex const* v) {
  zoLinear::Line const chord(v[r.prev].pos, v[r.next].pos);
  double e = 0.0;
  for (int k = r.prev + 1; k < r.next; ++k) {
    double const d = zoLinear::distance(v[k].pos, chord);
    if (!(d <= e))
      e = d;  // NaN propagates: once met it is kept
    if (std::isnan(e))
      break;
  }
  return e;
}

}  // namespace

void decimate(Polyline& polyline, double tolerance) {
  int const n = polyline.getNumVertices();
  if (n < 3 || !(tolerance > 0.0))
    return;
  Polyline::vertex const* const v = polyline.getVertices();
  zo::vector<DecimateVertex> recs((size_t)n);
  for (int i = 0; i < n; ++i)
    recs[(size_t)i] = DecimateVertex{&polyline, -1, -1.0, i, i == 0 || i == n - 1, false, i - 1,
                                     i + 1};
  DecimateHeap heap(recs);
  heap.reserve((size_t)n - 2);
  for (int i = 1; i + 1 < n; ++i) {
    recs[(size_t)i].error = removalError(recs[(size_t)i], v);
    heap.push(i);
  }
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
      nb.error = removalError(nb, v);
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

}  // namespace zoGeom
