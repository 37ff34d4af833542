#pragma once

#include "Base/zoLinear/zoLinearPoint.h"

namespace zoGeom {

// A ball: its centre and radius. A negative radius holds no point.
struct Sphere {
  zoLinear::Point centre;
  double radius = 0.0;

  Sphere() = default;
  Sphere(zoLinear::Point const& c, double r) : centre(c), radius(r) {}
};

} // namespace zoGeom
