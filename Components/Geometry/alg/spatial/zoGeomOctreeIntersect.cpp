// Octree leaf walks against a frustum, a box, a ray or a sphere. One depth-first core serves all
// four: pop a node, push the children that pass the query test in reverse visiting order, stop
// when a leaf is on top. Each node costs one query test per child, so a walk costs O(visited
// nodes). Every test here is monotone under box nesting (a child that passes has a parent that
// passes), so a walk reports exactly the leaves whose own box passes.
//
// The stack holds, at its deepest, the root's path plus the not yet visited siblings along it:
// one entry for the root level and at most seven for every level below. It is sized from
// Octree::MaxDepth, not from the octree's current depth, so no octree (also one swapped in
// after construction) can overflow it.
//
// Gap mode (setGaps): an inner node with a gap list is reported once its children are on the
// stack, so it comes before everything below it; it is held beside the stack, not on it.

#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "Geometry/defs/zoGeomSphere.h"

namespace zoGeom {

namespace detail {

struct OctreeIntersectState {
  static constexpr int kCapacity = 7 * (Octree::MaxDepth - 1) + 1;

  explicit OctreeIntersectState(Octree const& o) : octree(&o) {}

  Octree const* octree;
  void const* query = nullptr;
  int capacity = kCapacity;
  int top = 0;
  int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  OctreeItemSets const* gaps = nullptr;
  bool reporting = false; // `reported`, an inner node, is the current node
  OctreeIterator reported;
  // Last, so that an overrun would leave the object where a sanitizer sees it.
  OctreeIterator stack[kCapacity];
};

} // namespace detail

namespace {

using State = detail::OctreeIntersectState;

// Pops the current leaf, then expands inner nodes until a leaf is on top or the stack is empty.
template <class Test> void advance(State& s, Test const& test) {
  if (s.reporting)
    s.reporting = false;
  else if (s.top > 0 && s.stack[s.top - 1].isLeaf())
    --s.top;
  while (s.top > 0) {
    OctreeIterator const node = s.stack[s.top - 1];
    if (node.isLeaf())
      return;
    --s.top;
    // Absent children are skipped on the mask and a child's iterator is made only once its box
    // passed: the box is the one descend gives, from the same split values.
    unsigned const mask = static_cast<unsigned>(node.getChildMask());
    BoundingBox const& box = node.getBox();
    float const mid[3] = {Octree::splitValue(box[0], box[3]), Octree::splitValue(box[1], box[4]),
                          Octree::splitValue(box[2], box[5])};
    for (int i = 7; i >= 0; --i) {
      int const c = s.order[i];
      if (!(mask >> c & 1u))
        continue;
      BoundingBox childBox = box;
      for (int k = 0; k < 3; ++k)
        childBox[(c >> k & 1) ? k : k + 3] = mid[k];
      if (!test(childBox))
        continue;
      assert(s.top < s.capacity);
      s.stack[s.top] = node;
      s.stack[s.top++].descend(c);
    }
    if (s.gaps && s.gaps->getNumGapItems(node.getNode()) > 0) {
      s.reported = node;
      s.reporting = true;
      return;
    }
  }
}

template <class Test>
void restart(State& s, void const* query, zoLinear::Vector const& dir, Test const& test) {
  s.query = query;
  s.octree->getNodeOrdering(dir, s.order);
  s.top = 0;
  s.reporting = false;
  OctreeIterator const root = s.octree->getRoot();
  if (test(root.getBox()))
    s.stack[s.top++] = root;
  if (s.top > 0 && !s.stack[0].isLeaf())
    advance(s, test);
}

OctreeIterator current(State const& s) {
  if (s.reporting)
    return s.reported;
  return s.top > 0 ? s.stack[s.top - 1] : OctreeIterator();
}

bool isValid(State const& s) { return s.reporting || s.top > 0; }

// Whether the forward half-line of the ray meets the box; boundary contact counts. Bounded by
// FLT_MAX, not by the ray's hit distance, so hits found so far do not prune.
inline bool rayEntersBox(Ray const& ray, BoundingBox const& box) {
  float enter;
  return detail::raySlabsPass(&ray.origin.x, ray.invDir, ray.slab, box.data(), FLT_MAX, enter);
}

bool isNaNRay(Ray const& ray) {
  for (int k = 0; k < 3; ++k)
    if (std::isnan(ray.origin[k]) || std::isnan(ray.invDir[k]))
      return true;
  return false;
}

struct RejectAll {
  bool operator()(BoundingBox const&) const { return false; }
};
struct FrustumTest {
  Frustum const& f;
  bool operator()(BoundingBox const& b) const { return intersects(b, f); }
};
// BoundingBox::intersects, inlined for the hottest walk: boundaries count. The query's emptiness
// is checked once per walk; node boxes of an octree that has nodes below the root are never
// empty.
struct BoxTest {
  BoundingBox const& q;
  bool operator()(BoundingBox const& b) const {
    for (int k = 0; k < 3; ++k)
      if (q[k] > b[k + 3] || b[k] > q[k + 3])
        return false;
    return true;
  }
};
struct RayTest {
  Ray const& ray;
  bool operator()(BoundingBox const& b) const { return rayEntersBox(ray, b); }
};
struct SphereTest {
  Sphere const& s;
  bool operator()(BoundingBox const& b) const { return intersects(b, s); }
};

void resetFrustum(State& s, Frustum const& f) { restart(s, &f, f.getVector(), FrustumTest{f}); }
void advanceFrustum(State& s) { advance(s, FrustumTest{*static_cast<Frustum const*>(s.query)}); }

void resetBox(State& s, BoundingBox const& q) {
  if (q.isValid())
    restart(s, &q, zoLinear::Vector::unitX, BoxTest{q});
  else
    restart(s, &q, zoLinear::Vector::unitX, RejectAll{});
}
void advanceBox(State& s) { advance(s, BoxTest{*static_cast<BoundingBox const*>(s.query)}); }

void resetRay(State& s, Ray const& ray) {
  if (isNaNRay(ray))
    restart(s, &ray, ray.dir, RejectAll{});
  else
    restart(s, &ray, ray.dir, RayTest{ray});
}
void advanceRay(State& s) { advance(s, RayTest{*static_cast<Ray const*>(s.query)}); }

void resetSphere(State& s, Sphere const& sp) {
  restart(s, &sp, zoLinear::Vector::unitX, SphereTest{sp});
}
void advanceSphere(State& s) { advance(s, SphereTest{*static_cast<Sphere const*>(s.query)}); }

} // namespace

// Frustum ---------------------------------------------------------------------------------------

OctreeIntersectIt::OctreeIntersectIt(Octree const& octree) : m_state(new State(octree)) {}
OctreeIntersectIt::OctreeIntersectIt(Octree const& octree, Frustum const& f)
    : m_state(new State(octree)) {
  resetFrustum(*m_state, f);
}
OctreeIntersectIt::~OctreeIntersectIt() { delete m_state; }
void OctreeIntersectIt::reset(Frustum const& f) { resetFrustum(*m_state, f); }
bool OctreeIntersectIt::valid() const { return isValid(*m_state); }
OctreeIterator OctreeIntersectIt::get() const { return current(*m_state); }
void OctreeIntersectIt::next() {
  if (isValid(*m_state))
    advanceFrustum(*m_state);
}
void OctreeIntersectIt::setGaps(OctreeItemSets const* table) { m_state->gaps = table; }

// Box -------------------------------------------------------------------------------------------

OctreeBBoxIntersectIt::OctreeBBoxIntersectIt(Octree const& octree) : m_state(new State(octree)) {}
OctreeBBoxIntersectIt::OctreeBBoxIntersectIt(Octree const& octree, BoundingBox const& box)
    : m_state(new State(octree)) {
  resetBox(*m_state, box);
}
OctreeBBoxIntersectIt::~OctreeBBoxIntersectIt() { delete m_state; }
void OctreeBBoxIntersectIt::reset(BoundingBox const& box) { resetBox(*m_state, box); }
bool OctreeBBoxIntersectIt::valid() const { return isValid(*m_state); }
OctreeIterator OctreeBBoxIntersectIt::get() const { return current(*m_state); }
void OctreeBBoxIntersectIt::next() {
  if (isValid(*m_state))
    advanceBox(*m_state);
}
void OctreeBBoxIntersectIt::setGaps(OctreeItemSets const* table) { m_state->gaps = table; }

// Ray -------------------------------------------------------------------------------------------

OctreeRayIntersectIt::OctreeRayIntersectIt(Octree const& octree) : m_state(new State(octree)) {}
OctreeRayIntersectIt::OctreeRayIntersectIt(Octree const& octree, Ray const& ray)
    : m_state(new State(octree)) {
  resetRay(*m_state, ray);
}
OctreeRayIntersectIt::~OctreeRayIntersectIt() { delete m_state; }
void OctreeRayIntersectIt::reset(Ray const& ray) { resetRay(*m_state, ray); }
bool OctreeRayIntersectIt::valid() const { return isValid(*m_state); }
OctreeIterator OctreeRayIntersectIt::get() const { return current(*m_state); }
void OctreeRayIntersectIt::next() {
  if (isValid(*m_state))
    advanceRay(*m_state);
}
void OctreeRayIntersectIt::setGaps(OctreeItemSets const* table) { m_state->gaps = table; }

// Sphere ----------------------------------------------------------------------------------------

OctreeSphereIntersectIt::OctreeSphereIntersectIt(Octree const& octree)
    : m_state(new State(octree)) {}
OctreeSphereIntersectIt::OctreeSphereIntersectIt(Octree const& octree, Sphere const& sphere)
    : m_state(new State(octree)) {
  resetSphere(*m_state, sphere);
}
OctreeSphereIntersectIt::~OctreeSphereIntersectIt() { delete m_state; }
void OctreeSphereIntersectIt::reset(Sphere const& sphere) { resetSphere(*m_state, sphere); }
bool OctreeSphereIntersectIt::valid() const { return isValid(*m_state); }
OctreeIterator OctreeSphereIntersectIt::get() const { return current(*m_state); }
void OctreeSphereIntersectIt::next() {
  if (isValid(*m_state))
    advanceSphere(*m_state);
}
void OctreeSphereIntersectIt::setGaps(OctreeItemSets const* table) { m_state->gaps = table; }

} // namespace zoGeom
