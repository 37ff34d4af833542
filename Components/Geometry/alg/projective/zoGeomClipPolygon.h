#pragma once

#include <cstdint>

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

// A small polygon in homogeneous clip coordinates with up to 16 attribute slots per vertex.
// Slots 0-3 hold x, y, z, w; the triangle clipper keeps u, v in slots 7 and 8.
struct ZO_GEOMALG_API ClipPolygon {
  static constexpr int capacity = 10;
  static constexpr int numSlots = 16;

  ClipPolygon() = default;

  int count = 0;
  // Bit k set: slot k is interpolated at clip points (15: the position only).
  std::uint64_t mask = 15;
  double vertices[capacity][numSlots] = {};
};

// An axis-aligned box of the homogeneous volume: a vertex is inside the plane of xmin when
// x >= xmin w, inside xmax when x <= xmax w, and likewise for y and z.
struct ZO_GEOMALG_API ClipBox {
  ClipBox() = default;

  double xmin = -1.0, xmax = 1.0, ymin = -1.0, ymax = 1.0, zmin = -1.0, zmax = 1.0;
};

// Clips the polygon in place against the box's six planes (xmin, xmax, ymin, ymax, zmin, zmax
// in turn; Sutherland-Hodgman), interpolating the slots of the mask at crossing points and
// copying inside vertices whole. O(count) per plane that some vertex lies outside of.
// Returns 2 when no vertex is outside any plane (the polygon is unchanged; an empty one too),
// 1 when it was clipped and something remains, 0 when nothing remains (count set to 0).
// A triangle or a convex quad always fits the 10 vertices. A count outside [0, 10], or a
// polygon (more than four vertices, or not convex) whose clip would need more than 10 vertices,
// also returns 0 with count 0: nothing is written beyond the tenth vertex.
ZO_GEOMALG_API int clipTriangle(ClipPolygon& polygon, ClipBox const& box);

} // namespace zoGeom
