#pragma once

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;

// Projects every vertex to 2D: (x, y, z) times the affine matrix (rows 0-2 the linear part,
// row 3 the translation), z of the image dropped, in float arithmetic. Runs on the shared pool;
// the result does not depend on the thread count. Prints "meshOrthoProj: vertices %d: %f s\n".
// Returns a new[] array of one point per vertex, index k for vertex k, which the caller frees
// with delete[] (an empty array for a mesh without vertices). O(V).
ZO_GEOMALG_API zoLinear::Point2Flt* meshOrthoProj(CompactMesh const& mesh,
                                                  zoLinear::AffineMatrixFlt const& matrix);

} // namespace zoGeom
