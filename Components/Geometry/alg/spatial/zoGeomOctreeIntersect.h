#pragma once

// Walks over the leaves of an Octree whose boxes meet a query volume, one leaf per step: a
// frustum, a box, a ray or a sphere. Each walk is depth-first with an explicit stack allocated
// once per iterator; a walk never allocates, so callers keep one iterator per thread and reset it
// per query.
//
// Calling order: construct (with a query, or without and then reset); while valid(), read the
// leaf with get() and advance with next(). reset() may start a new walk at any time. The caller
// keeps the query object alive and unchanged while walking, and the octree unchanged.
// On an invalid iterator get() returns a default OctreeIterator (no node) and next() does nothing.
//
// Gap mode: after setGaps(table), with a table whose gap lists are built (computeOctreeGaps), a
// walk also stops at every inner node that it enters and whose gap list is not empty, before the
// nodes below it; get() is then that inner node (isLeaf() false) and table.getNodeItems(get(), .)
// gives, at any stop, the node's candidates. The candidates of all stops hold every item of the
// table that meets the query (see zoGeomMeshOctreeGaps.h). setGaps(nullptr) restores the leaf
// walk; the setting lasts across resets; change it only before a reset.

#include <limits>

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace zoGeom {

class Frustum;
class OctreeItemSets;
class Ray;
struct Sphere;

namespace detail {
struct OctreeIntersectState;

// A slab product (bound - origin) * inverse direction. On an axis the ray does not move along
// (an infinite inverse), an origin exactly on the bound gives 0 * inf; it is taken as the
// origin lying inside the slab, so such a ray meets the boxes on both sides of a face plane it
// runs in. NaN rays are turned away before any box is tested, so only that case yields NaN here.
inline float slabNearT(float bound, float origin, float inv) {
  float const t = (bound - origin) * inv;
  return t == t ? t : -std::numeric_limits<float>::infinity();
}
inline float slabFarT(float bound, float origin, float inv) {
  float const t = (bound - origin) * inv;
  return t == t ? t : std::numeric_limits<float>::infinity();
}

// The slab steps of a ray against a box (six floats, min x, y, z, max x, y, z), with slab
// indices as Ray builds them: whether the forward half-line enters the box before `bound`;
// boundary contact counts. On true, enter is the entry parameter (negative for an origin inside).
inline bool raySlabsPass(float const* o, float const* inv, int const* sl, float const* b,
                         float bound, float& enter) {
  float const txn = slabNearT(b[sl[0]], o[0], inv[0]);
  float const tyf = slabFarT(b[sl[3]], o[1], inv[1]);
  if (txn > tyf)
    return false;
  float const tyn = slabNearT(b[sl[2]], o[1], inv[1]);
  float const txf = slabFarT(b[sl[1]], o[0], inv[0]);
  if (tyn > txf)
    return false;
  float e = txn > tyn ? txn : tyn;
  float const tzf = slabFarT(b[sl[5]], o[2], inv[2]);
  if (e > tzf)
    return false;
  float const tzn = slabNearT(b[sl[4]], o[2], inv[2]);
  float leave = txf < tyf ? txf : tyf;
  if (tzn > leave)
    return false;
  e = e > tzn ? e : tzn;
  if (!(e < bound))
    return false;
  leave = leave < tzf ? leave : tzf;
  enter = e;
  // A ray leaving at 0 touches the box where it starts (a flat box it lies in, or a face).
  return leave >= 0.0f;
}
} // namespace detail

// Leaves whose box passes the conservative box/frustum test, front to back along the frustum's
// view direction.
class ZO_GEOMALG_API OctreeIntersectIt {
public:
  // Invalid until reset().
  explicit OctreeIntersectIt(Octree const& octree);
  // Positioned on the first leaf that meets f.
  OctreeIntersectIt(Octree const& octree, Frustum const& f);
  ~OctreeIntersectIt();
  OctreeIntersectIt(OctreeIntersectIt const&) = delete;
  OctreeIntersectIt& operator=(OctreeIntersectIt const&) = delete;

  void reset(Frustum const& f);
  bool valid() const;
  OctreeIterator get() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null.
  void setGaps(OctreeItemSets const* table);

private:
  detail::OctreeIntersectState* m_state;
};

// Leaves whose box meets the query box (touching counts), in the octree's order for +X.
class ZO_GEOMALG_API OctreeBBoxIntersectIt {
public:
  explicit OctreeBBoxIntersectIt(Octree const& octree);
  OctreeBBoxIntersectIt(Octree const& octree, BoundingBox const& box);
  ~OctreeBBoxIntersectIt();
  OctreeBBoxIntersectIt(OctreeBBoxIntersectIt const&) = delete;
  OctreeBBoxIntersectIt& operator=(OctreeBBoxIntersectIt const&) = delete;

  void reset(BoundingBox const& box);
  bool valid() const;
  OctreeIterator get() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null.
  void setGaps(OctreeItemSets const* table);

private:
  detail::OctreeIntersectState* m_state;
};

// Leaves met by the forward half-line of the ray, front to back. The ray's current hit distance
// does not prune the walk. A box touched only at a boundary counts, also when the ray runs inside
// one of the box's face planes with a zero direction component. A ray with a NaN origin or
// direction component meets nothing.
class ZO_GEOMALG_API OctreeRayIntersectIt {
public:
  explicit OctreeRayIntersectIt(Octree const& octree);
  OctreeRayIntersectIt(Octree const& octree, Ray const& ray);
  ~OctreeRayIntersectIt();
  OctreeRayIntersectIt(OctreeRayIntersectIt const&) = delete;
  OctreeRayIntersectIt& operator=(OctreeRayIntersectIt const&) = delete;

  void reset(Ray const& ray);
  bool valid() const;
  OctreeIterator get() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null.
  void setGaps(OctreeItemSets const* table);

private:
  detail::OctreeIntersectState* m_state;
};

// Leaves whose box lies within the radius of the centre (touching counts), in the octree's order
// for +X.
class ZO_GEOMALG_API OctreeSphereIntersectIt {
public:
  explicit OctreeSphereIntersectIt(Octree const& octree);
  OctreeSphereIntersectIt(Octree const& octree, Sphere const& sphere);
  ~OctreeSphereIntersectIt();
  OctreeSphereIntersectIt(OctreeSphereIntersectIt const&) = delete;
  OctreeSphereIntersectIt& operator=(OctreeSphereIntersectIt const&) = delete;

  void reset(Sphere const& sphere);
  bool valid() const;
  OctreeIterator get() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null.
  void setGaps(OctreeItemSets const* table);

private:
  detail::OctreeIntersectState* m_state;
};

} // namespace zoGeom
