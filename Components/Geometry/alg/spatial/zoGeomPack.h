#pragma once

// Axis-aligned rectangles packed without overlap into the unit square by a guillotine tree:
// each placement splits the free cell it lands in. Typical use: laying out texture charts.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

// One pass in the given order. True: every range is replaced by its placement (the same size
// within epsilonTol, inside the unit square). False: the ranges before the first one that did
// not fit are replaced already. A range with a NaN or infinite size never fits. An empty list
// gives true; a last range whose larger side exceeds 1 gives false at once.
// Cost: about the number of ranges times the tree's depth.
ZO_GEOMALG_API bool pack(zo::vector<zoLinear::Range2d>& ranges);

// Sorts by the larger side, shrinks every range by 0.499^(1/steps) per failed pass until all
// fit, writes the placements back and scales them up to fill the square. steps < 1 counts as
// 1; the factor is at most 0.9999 (steps beyond about 6,900 shrink as 6,900 do), so the passes
// end. Ranges with a NaN or infinite size are left as they are. Prints the placements of the
// first six ranges and "Packed %d items with %.2f coverage in %d iterations in %.2f seconds."
// to the debug channel.
ZO_GEOMALG_API void pack(zo::vector<zoLinear::Range2d>& ranges, int steps);

} // namespace zoGeom
