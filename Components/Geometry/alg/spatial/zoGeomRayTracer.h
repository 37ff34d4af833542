#pragma once

// Rays cast against a triangle mesh through its vertex octree and triangle table: one ray
// (RayTracer, any hit or nearest hit) or a packet of four rays from one origin (QuadRayTracer,
// one walk for the four). Candidates come from the leaf rows and, when the table has them
// (computeOctreeTris builds them), from the gap lists, so every triangle a ray meets is tested.
//
// A tracer reads the mesh's arrays through pointers taken at construction: the mesh, the octree
// and the table stay alive and unchanged while it is used. One tracer per thread; tracers over
// the same data may run in parallel. No allocation per cast.

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace zo {
class ImplBase;
} // namespace zo

namespace zoGeom {

class CompactMesh;
class OctreeItemSets;
class OctreeTris;

// Four rays from one origin, with their results: bit i of hitBits is set when ray i has a
// counted hit, hitDist[i] its distance (in units of |dir i|, rounded to float).
class ZO_GEOMALG_API QuadRay {
public:
  // A fresh packet: no hits, every distance FLT_MAX. findNearest: nearest hits rather than any.
  QuadRay(zoLinear::PointFlt const& origin, zoLinear::VectorFlt const& d0,
          zoLinear::VectorFlt const& d1, zoLinear::VectorFlt const& d2,
          zoLinear::VectorFlt const& d3, bool findNearest);

  // Sets the library's back-face cull distance (setBackfaceCullDistance), widened to double.
  static void setBackfaceCullDistance(float distance);

  zoLinear::PointFlt origin;
  zoLinear::VectorFlt meanDir; // (d0 + d1 + d2 + d3) * 0.25, in float
  zoLinear::Vector dir[4];
  float invDir[4][3]; // 1 / d per component, in float
  int slab[4][6];     // as Ray builds them
  int hitBits = 0;
  float hitDist[4];
  bool findNearest;
};

// Leaves of an octree entered by at least one ray of a packet before that ray's hit distance;
// a ray that has a hit is out of the walk unless the packet finds nearest hits. The ray mask of
// a node (bit i: ray i enters it) is computed when the node is pushed.
// Gap mode as for the walks of zoGeomOctreeIntersect.h: with setGaps(table) the walk also stops
// at each inner node with a gap list, before the nodes below it.
class ZO_GEOMALG_API OctreeQuadRayIntersectIt {
public:
  explicit OctreeQuadRayIntersectIt(Octree const& octree);
  OctreeQuadRayIntersectIt(Octree const& octree, QuadRay& ray);
  ~OctreeQuadRayIntersectIt();
  OctreeQuadRayIntersectIt(OctreeQuadRayIntersectIt const&) = delete;
  OctreeQuadRayIntersectIt& operator=(OctreeQuadRayIntersectIt const&) = delete;

  // Restarts the walk; ordered takes the children nearest first along the packet's mean
  // direction, otherwise in the order 0 .. 7. The packet stays alive while walking.
  void reset(QuadRay& ray, bool ordered);
  // Pushes node with its ray mask when some ray enters it (no packet: nothing).
  void push(OctreeIterator const& node);
  bool valid() const;
  // The current node; a default OctreeIterator on an invalid iterator.
  OctreeIterator get() const;
  void next();
  // Gap mode on for table (kept alive and unchanged while walking), off for null.
  void setGaps(OctreeItemSets const* table);

private:
  struct Entry {
    OctreeIterator node;
    int mask;
  };
  void advance();

  int m_order[8];
  Octree const* m_octree;
  QuadRay* m_ray = nullptr;
  int m_live = 0; // the rays of m_ray without a NaN
  int m_capacity;
  int m_count = 0;
  Entry* m_stack;
  OctreeItemSets const* m_gaps = nullptr;
  bool m_reporting = false; // m_reported, an inner node with a gap list, is the current node
  Entry m_reported{};
};

// One ray at a time through the octree, any hit (the default) or nearest hit.
class ZO_GEOMALG_API RayTracer {
public:
  // mesh may be null (every cast misses). octree is built over the mesh's vertices and tris is
  // its triangle table.
  RayTracer(Octree const& octree, OctreeTris const& tris, CompactMesh const* mesh);
  ~RayTracer();
  RayTracer(RayTracer const&) = delete;
  RayTracer& operator=(RayTracer const&) = delete;

  // Mode of later casts: true finds the nearest hit, false stops at the first.
  void setFindNearestHit(bool nearest);
  // Whether the ray origin + t dir, t > epsilonTolFlt, meets a triangle (two-sided test, the
  // back-face cull distance applying). A NaN origin or direction misses.
  bool intersect(zoLinear::PointFlt const& origin, zoLinear::Vector const& dir);
  // The nearest hit's t after a nearest-hit cast that hit; FLT_MAX after a miss or an any-hit
  // cast.
  double intersectionDist() const;

private:
  zo::ImplBase* m_impl;
};

// Four rays at a time, one walk.
class ZO_GEOMALG_API QuadRayTracer {
public:
  QuadRayTracer(Octree const& octree, OctreeTris const& tris, CompactMesh const* mesh);
  ~QuadRayTracer();
  QuadRayTracer(QuadRayTracer const&) = delete;
  QuadRayTracer& operator=(QuadRayTracer const&) = delete;

  // Fills the packet's hit bits and distances; a hit counts when t > epsilonTol. What the packet
  // holds already stays: a set bit is a finished ray (any-hit mode), a distance a bound. Not
  // finding nearest hits, a ray's distance is its first counted hit's.
  void intersect(QuadRay& ray);

private:
  zo::ImplBase* m_impl;
};

} // namespace zoGeom
