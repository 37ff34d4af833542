#pragma once

// Greedy thinning of a 3D polyline within a distance tolerance.

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline;

// Removes, while the cheapest removal costs less than tolerance, the vertex whose removal costs
// least (ties: the lower index), the cost being the largest distance from the vertices its new
// chord would stand for to that chord's line. The first and the last vertex always stay; a
// tolerance that is not positive, or NaN, removes nothing; fewer than 3 vertices are left alone.
// A cost that is NaN (a non-finite vertex) counts as above every tolerance, so such vertices and
// the chords touching them stay. Kept vertices keep their parameters; modified() is called when
// vertices were removed.
// Cost O(n log n) plus the chord scans: a run of k removed vertices under one chord is scanned
// once per removal there, so a straight line thins in O(n^2).
ZO_GEOMALG_API void decimate(Polyline& polyline, double tolerance);

} // namespace zoGeom
