#pragma once

// The linear algebra layer: points, vectors, normals, matrices, planes, lines, ranges,
// tolerances and the functions on them.

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Base/zoLinear/zoLinearTolerance.h"
