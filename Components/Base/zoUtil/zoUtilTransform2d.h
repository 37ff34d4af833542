#pragma once

namespace zoUtil {

// A per-axis scale and offset of 2D points. Kind 0 maps x to x*s + t; every other kind maps it
// to (x + t)*s. The default is the identity of kind 1.
struct Transform2d {
  float sx = 1.0f;
  float sy = 1.0f;
  float tx = 0.0f;
  float ty = 0.0f;
  int kind = 1;

  // Maps one point in place, in the operation order its kind states.
  void apply(float& x, float& y) const {
    if (kind == 0) {
      x = x * sx + tx;
      y = y * sy + ty;
    } else {
      x = (x + tx) * sx;
      y = (y + ty) * sy;
    }
  }
};

} // namespace zoUtil
