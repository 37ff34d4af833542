#pragma once

// The value type of a 3D line segment in float precision: the element of the segment lists that
// are merged into polylines.

namespace zoGeom {

// Two end points of three floats each, first point then second point.
struct Segment {
  float a[3];
  float b[3];

  // Leaves the six floats unset, so that large segment arrays cost no initialisation.
  Segment() {} // NOLINT: deliberately not value-initialising
  // Copies three floats from each point.
  Segment(float const* p, float const* q) {
    for (int k = 0; k < 3; ++k) {
      a[k] = p[k];
      b[k] = q[k];
    }
  }
  // Rounds three doubles from each point to float.
  Segment(double const* p, double const* q) {
    for (int k = 0; k < 3; ++k) {
      a[k] = static_cast<float>(p[k]);
      b[k] = static_cast<float>(q[k]);
    }
  }
};

} // namespace zoGeom
