#pragma once

// What the surface and line primitive builders share.

#include "Base/zoLinear/zoLinearPoint.h"

namespace zoGeom {
namespace detail {

constexpr double kPi = 3.14159265358979323846;

inline bool validAxis(int axis) { return axis >= 0 && axis <= 2; }

// The most vertices or triangles a builder sized by its caller produces (a few hundred MB of
// mesh): far beyond any figure drawn, and step indices up to it are exact in float.
constexpr int kMaxElements = 1 << 24;

// A centre as the three floats the builders compute in.
struct CentreFlt {
  explicit CentreFlt(zoLinear::Point const& p)
      : c{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)} {}
  float c[3];
};

} // namespace detail
} // namespace zoGeom
