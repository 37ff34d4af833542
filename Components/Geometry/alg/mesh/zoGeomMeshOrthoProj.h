#pragma once

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;

// Projects every vertex to 2D: (x, y, z) times the affine matrix (rows 0-2 the linear part,
// row 3 the translation), z of the image dropped, in float arithmetic. Runs on the shared pool;
// the result does not depend on the thread count. Prints "meshOrthoProj: vertices %d: %f s\n".
// Returns a new[] array of 2 V floats, x and y of vertex k at 2 k and 2 k + 1, which the caller
// frees with delete[] (an empty array for a mesh without vertices). Plain floats, so that the
// array is not filled once on the caller's thread before the pool writes it. O(V).
ZO_GEOMALG_API float* meshOrthoProj(CompactMesh const& mesh,
                                    zoLinear::AffineMatrixFlt const& matrix);

} // namespace zoGeom
