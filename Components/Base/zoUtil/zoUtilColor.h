#pragma once

namespace zoUtil {

// A colour of float components, opaque black by default.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  Color() = default;
  Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}
};

} // namespace zoUtil
