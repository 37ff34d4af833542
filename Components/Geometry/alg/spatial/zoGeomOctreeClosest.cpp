// Nearest-first and all-leaves octree walks.
//
// The nearest-first walk is a best-first search over node boxes with a binary min-heap keyed on
// the squared box distance. A child's box lies inside its parent's, so its distance is never
// smaller, and leaves leave the heap in non-decreasing distance. Each expansion costs
// O(8 log h) for a heap of h entries. The heap is hand-written rather than a library priority
// queue so that the order among equal distances is this file's own and stays fixed: a push sifts
// up while the parent is strictly farther; a pop walks the hole down to the nearer child (the
// right one on a tie) and then sifts the former last entry up from there.
//
// Gap mode (setGaps): an inner node with a gap list goes back into the heap, marked expanded,
// with its own key once its children are in; its gap items lie in its box, so the key bounds
// their distance and the order stays non-decreasing.
//
// The all-leaves walk is a plain depth-first walk with no box test.

#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"

#include <cfloat>

#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

struct ClosestEntry {
  double distance2;
  OctreeIterator it;
  bool expanded; // an inner node reported for its gap list, children already pushed
};

class OctreeClosestItImpl : public zo::ImplBase {
public:
  Octree const* octree = nullptr;
  OctreeIterator root;
  zoLinear::Point query;
  zo::vector<ClosestEntry> heap;
  OctreeItemSets const* gaps = nullptr;

  static bool reportable(ClosestEntry const& e) { return e.expanded || e.it.isLeaf(); }

  double distance2(OctreeIterator const& it) const {
    return (double)it.getBox().distance2(zoLinear::PointFlt(query));
  }

  void push(ClosestEntry const& e) {
    heap.push_back(e);
    size_t hole = heap.size() - 1;
    while (hole > 0) {
      size_t const parent = (hole - 1) / 2;
      if (!(heap[parent].distance2 > e.distance2))
        break;
      heap[hole] = heap[parent];
      hole = parent;
    }
    heap[hole] = e;
  }

  void pop() {
    ClosestEntry const last = heap.back();
    heap.pop_back();
    size_t const n = heap.size();
    if (n == 0)
      return;
    size_t hole = 0;
    for (size_t child = 1; child < n; child = 2 * hole + 1) {
      if (child + 1 < n && heap[child + 1].distance2 <= heap[child].distance2)
        ++child;
      heap[hole] = heap[child];
      hole = child;
    }
    while (hole > 0) {
      size_t const parent = (hole - 1) / 2;
      if (!(heap[parent].distance2 > last.distance2))
        break;
      heap[hole] = heap[parent];
      hole = parent;
    }
    heap[hole] = last;
  }

  // Expands the front until a leaf (or, in gap mode, an expanded inner node) is there or the
  // heap is empty; such a node in front is popped first (its children are in already, so that
  // only removes it).
  void advance() {
    do {
      ClosestEntry const front = heap.front();
      pop();
      if (front.expanded)
        continue;
      for (int i = 0; i < 8; ++i) {
        OctreeIterator child = front.it;
        if (child.descend(i))
          push(ClosestEntry{distance2(child), child, false});
      }
      if (gaps && !front.it.isLeaf() && gaps->getNumGapItems(front.it.getNode()) > 0)
        push(ClosestEntry{front.distance2, front.it, true});
    } while (!heap.empty() && !reportable(heap.front()));
  }

  void reset(Octree const& o, zoLinear::Point const& p) {
    octree = &o;
    root = o.getRoot();
    query = p;
    heap.clear();
    push(ClosestEntry{distance2(root), root, false});
    if (!heap.front().it.isLeaf())
      advance();
  }
};

} // namespace

OctreeClosestIt::OctreeClosestIt() = default;

namespace {
// The one typed read of OctreeClosestIt's implementation pointer.
OctreeClosestItImpl& implOf(zo::ImplBase* impl) { return *static_cast<OctreeClosestItImpl*>(impl); }
} // namespace

OctreeClosestIt::OctreeClosestIt(Octree const& octree, zoLinear::Point const& p) {
  reset(octree, p);
}

OctreeClosestIt::~OctreeClosestIt() {
  if (m_owns)
    delete m_impl;
}

void OctreeClosestIt::reset(Octree const& octree, zoLinear::Point const& p) {
  if (!m_impl)
    m_impl = new OctreeClosestItImpl;
  implOf(m_impl).reset(octree, p);
}

bool OctreeClosestIt::valid() const { return m_impl && !implOf(m_impl).heap.empty(); }

OctreeIterator OctreeClosestIt::get() const {
  return valid() ? implOf(m_impl).heap.front().it : OctreeIterator();
}

double OctreeClosestIt::getDistance2() const {
  return valid() ? implOf(m_impl).heap.front().distance2 : DBL_MAX;
}

void OctreeClosestIt::next() {
  if (valid())
    implOf(m_impl).advance();
}

void OctreeClosestIt::setGaps(OctreeItemSets const* table) {
  if (!m_impl)
    m_impl = new OctreeClosestItImpl;
  static_cast<OctreeClosestItImpl*>(m_impl)->gaps = table;
}

// All leaves ------------------------------------------------------------------------------------

OctreeLeafIterator::OctreeLeafIterator(Octree const& octree) { reset(octree); }

void OctreeLeafIterator::reset(Octree const& octree) {
  m_stack.clear();
  // The deepest a depth-first walk gets: the root, then seven pending siblings per level below.
  m_stack.reserve((size_t)(7 * (octree.getDepth() - 1) + 1));
  m_stack.push_back(octree.getRoot());
  if (!m_stack.back().isLeaf())
    next();
}

void OctreeLeafIterator::next() {
  if (!m_stack.empty() && m_stack.back().isLeaf())
    m_stack.pop_back();
  while (!m_stack.empty()) {
    OctreeIterator const node = m_stack.back();
    if (node.isLeaf())
      return;
    m_stack.pop_back();
    for (int i = 0; i < 8; ++i) {
      OctreeIterator child = node;
      if (child.descend(i))
        m_stack.push_back(child);
    }
  }
}

} // namespace zoGeom
