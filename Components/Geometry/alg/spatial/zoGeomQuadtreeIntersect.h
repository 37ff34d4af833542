#pragma once

// Walk over the leaves of a Quadtree whose boxes meet a query box in x and y (touching counts),
// one leaf per step, depth-first with children in the order 0, 1, 2, 3. The 2D counterpart of
// OctreeBBoxIntersectIt.
//
// Calling order: construct (with a query, or without and then reset); while valid(), read the
// leaf with get() and advance with next(). reset() may start a new walk at any time. The caller
// keeps the quadtree alive and unchanged while walking; the query box is copied.
// The walk state (a stack with room for every level a quadtree can have, root included) is
// allocated by the first reset that finds an overlap and kept until destruction, so walks after
// the first allocate nothing; keep one iterator per thread and reset it per query.
// On an invalid iterator get() returns a default QuadtreeIterator (no node) and next() does
// nothing.

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomQuadtree.h"

namespace zoGeom {

namespace detail {
struct QuadtreeIntersectState;
} // namespace detail

class ZO_GEOMALG_API QuadtreeIntersectIt {
public:
  // Invalid until reset().
  QuadtreeIntersectIt() = default;
  // reset(quadtree, box).
  QuadtreeIntersectIt(Quadtree const& quadtree, BoundingBox const& box);
  ~QuadtreeIntersectIt();
  QuadtreeIntersectIt(QuadtreeIntersectIt const&) = delete;
  QuadtreeIntersectIt& operator=(QuadtreeIntersectIt const&) = delete;

  // Starts a walk: positioned on the first leaf meeting box, or invalid when none does (also for
  // an empty box or quadtree). Cost O(visited nodes) over the whole walk.
  void reset(Quadtree const& quadtree, BoundingBox const& box);
  bool valid() const;
  // The current leaf.
  QuadtreeIterator get() const;
  // Moves to the next leaf meeting the box, or becomes invalid after the last.
  void next();

private:
  detail::QuadtreeIntersectState* m_state = nullptr;
};

} // namespace zoGeom
