#pragma once

// Chaining of unordered 3D segments into polylines.

#include <deque>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/spatial/zoGeomSegment.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline;

class ZO_GEOMALG_API MergeSegments {
public:
  MergeSegments();

  // Clears out, then appends one polyline per chain, in the order of the chains' first segments
  // in the list; vertex i has parameter i, and a closed loop ends where it starts (within the
  // tolerance) without being marked closed. A chain end takes the unused segment whose nearer end
  // lies within tolerance of it on every axis and at a squared distance below 2 x tolerance,
  // the closest first (ties: the lower end index); a segment that repeats the chain's last one
  // backwards is dropped. Cost O(n log^2 n) for n segments.
  void operator()(zo::vector<zo::Reference<Polyline>>& out, std::deque<Segment> const& segments,
                  float tolerance);
};

} // namespace zoGeom
