#pragma once

// Octree walks that need no query volume: the leaves nearest first from a point, and every leaf.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace zoGeom {

class OctreeItemSets;

// Best-first walk: the leaves in non-decreasing squared distance of their boxes from a point
// (the point rounded to float; 0 inside a box). Nodes are expanded only when they reach the front,
// so a caller that stops once getDistance2() reaches its best candidate never expands far
// branches. Leaves at equal distance come in an order callers must not rely on.
// Keep one per query context and reset it per query: the heap's storage is reused.
// Never reset, or exhausted, it is invalid: get() returns a default OctreeIterator (no node),
// getDistance2() returns DBL_MAX and next() does nothing.
// Gap mode (setGaps, as for the walks of zoGeomOctreeIntersect.h): inner nodes with a gap list
// come too, keyed by their box distance (never after a node below them at a larger distance).
class ZO_GEOMALG_API OctreeClosestIt {
public:
  // Unpositioned: invalid until reset().
  OctreeClosestIt();
  // Positioned on the leaf nearest to p.
  OctreeClosestIt(Octree const& octree, zoLinear::Point const& p);
  ~OctreeClosestIt();
  OctreeClosestIt(OctreeClosestIt const&) = delete;
  OctreeClosestIt& operator=(OctreeClosestIt const&) = delete;

  // Starts a new search from the root, dropping whatever the last one left pending.
  void reset(Octree const& octree, zoLinear::Point const& p);
  bool valid() const;
  OctreeIterator get() const;
  // The current leaf's squared box distance from the (float-rounded) query point.
  double getDistance2() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null; set it before
  // reset. An unpositioned iterator stays invalid.
  void setGaps(OctreeItemSets const* table);

private:
  zo::ImplBase* m_impl = nullptr;
  bool m_owns = true;
};

// Every leaf once, depth-first, children visited from 7 down to 0. No allocation after reset
// beyond the first walk of an octree deeper than any before.
class ZO_GEOMALG_API OctreeLeafIterator {
public:
  // Positioned on the first leaf.
  explicit OctreeLeafIterator(Octree const& octree);

  // Starts a new walk, also in the middle of one.
  void reset(Octree const& octree);
  bool valid() const { return !m_stack.empty(); }
  // A default OctreeIterator (no node) when invalid.
  OctreeIterator get() const { return m_stack.empty() ? OctreeIterator() : m_stack.back(); }
  void next();

private:
  zo::vector<OctreeIterator> m_stack;
};

} // namespace zoGeom
