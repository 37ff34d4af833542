#pragma once

// The smallest-area rectangle, in any orientation, around a set of 2D polylines, by rotating
// calipers over the edges of their convex hull; near-squares become axis-aligned squares, and
// the result grows by a margin. O(n log n) for the hull, O(n) for the calipers.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

// rect: the rectangle's corners in cyclic order, starting at a lowest-left corner; a rectangle
// whose four sides are within 1e-6 of their mean is replaced by the axis-aligned square of that
// side about its centre (so it may no longer enclose a rotated input). margin moves every side
// outward. ratio: the largest caliper rectangle's area over the smallest (1 for one point, FLT_MAX
// for two). No vertex (or none finite): ratio 0 and rect untouched.
ZO_GEOMALG_API void minAreaBound(zo::vector<Polyline2d const*> const& polylines, double margin,
                                 Rect2& rect, float& ratio);
// The same for 3D polylines, by their x and y.
ZO_GEOMALG_API void minAreaBound(zo::vector<Polyline const*> const& polylines, double margin,
                                 Rect2& rect, float& ratio);

} // namespace zoGeom
