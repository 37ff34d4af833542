// Quadtree box walk: a depth-first descent with one stack entry per level of the current path, each
// entry counting which of its four children it has tried. A leaf is left by popping it. Each
// visited node costs four descents and up to four 2D box tests. The box test is monotone under
// nesting (child boxes lie in their parent's), so the walk reports exactly the leaves whose own box
// meets the query.

#include "Geometry/alg/spatial/zoGeomQuadtreeIntersect.h"

#include <cassert>

namespace zoGeom {

namespace detail {

struct QuadtreeIntersectState {
  // One entry per level, the root's included; no quadtree is deeper.
  static constexpr int kCapacity = Quadtree::MaxDepth;

  struct Entry {
    QuadtreeIterator it;
    int next = -1; // the last child tried, -1 for none
  };

  QuadtreeIterator root;
  Quadtree const* quadtree = nullptr;
  BoundingBox box;
  int order[4] = {0, 1, 2, 3};
  int capacity = kCapacity;
  int top = -1; // -1: no walk in progress
  // Last, so that an overrun would leave the object where a sanitizer sees it.
  Entry stack[kCapacity];
};

} // namespace detail

namespace {

using State = detail::QuadtreeIntersectState;

// Runs until a leaf meeting the box is on top, or the stack is empty.
void advance(State& s) {
  while (s.top >= 0) {
    State::Entry& e = s.stack[s.top];
    int const i = e.next++;
    // A leaf has no children to try: popping it at once is the same walk.
    if (i == 3 || e.it.isLeaf()) {
      --s.top;
      continue;
    }
    QuadtreeIterator child = e.it;
    if (child.descend(s.order[i + 1]) && s.box.intersects2D(child.getBox())) {
      assert(s.top + 1 < s.capacity);
      ++s.top;
      s.stack[s.top].it = child;
      s.stack[s.top].next = -1;
      if (child.isLeaf())
        return;
    }
  }
}

} // namespace

QuadtreeIntersectIt::QuadtreeIntersectIt(Quadtree const& quadtree, BoundingBox const& box) {
  reset(quadtree, box);
}

QuadtreeIntersectIt::~QuadtreeIntersectIt() { delete m_state; }

void QuadtreeIntersectIt::reset(Quadtree const& quadtree, BoundingBox const& box) {
  if (m_state)
    m_state->top = -1;
  QuadtreeIterator const root = quadtree.getRoot();
  if (!box.intersects2D(root.getBox()))
    return;
  if (!m_state)
    m_state = new State;
  State& s = *m_state;
  s.root = root;
  s.quadtree = &quadtree;
  s.box = box;
  s.top = 0;
  s.stack[0].it = root;
  s.stack[0].next = -1;
  if (!root.isLeaf())
    advance(s);
}

bool QuadtreeIntersectIt::valid() const { return m_state && m_state->top >= 0; }

QuadtreeIterator QuadtreeIntersectIt::get() const {
  return valid() ? m_state->stack[m_state->top].it : QuadtreeIterator();
}

void QuadtreeIntersectIt::next() {
  if (valid())
    advance(*m_state);
}

} // namespace zoGeom
