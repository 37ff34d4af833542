#pragma once

// Small value types of 2, 3 and 4 components: points, vectors and unit normals in double and
// float. Points are positions, vectors are displacements; Point - Point is a Vector and points
// are not added to each other (use combine for weighted sums).

#include <cmath>
#include <limits>

namespace zoLinear {

struct Point;
struct Point2;

// ------------------------------------------------------------------------------------------------
// Float types

struct VectorFlt {
  float x = 0, y = 0, z = 0;

  constexpr VectorFlt() = default;
  constexpr VectorFlt(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  VectorFlt& operator+=(VectorFlt const& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  VectorFlt& operator-=(VectorFlt const& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  VectorFlt& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  VectorFlt& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  float length2() const { return (x * x + y * y) + z * z; }
  float length() const { return std::sqrt(length2()); }
  // Scales to unit length and returns the length before; a zero vector stays zero.
  float normalize() {
    float const len = length();
    if (len > 0.0f) {
      x /= len;
      y /= len;
      z /= len;
    }
    return len;
  }
};

struct PointFlt {
  float x = 0, y = 0, z = 0;

  constexpr PointFlt() = default;
  constexpr PointFlt(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Rounds each coordinate to float.
  explicit PointFlt(Point const& p);

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  PointFlt& operator+=(VectorFlt const& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  PointFlt& operator-=(VectorFlt const& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }

  constexpr VectorFlt asVector() const { return VectorFlt(x, y, z); }
};

inline VectorFlt operator+(VectorFlt const& a, VectorFlt const& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline VectorFlt operator-(VectorFlt const& a, VectorFlt const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VectorFlt operator-(VectorFlt const& a) { return {-a.x, -a.y, -a.z}; }
inline VectorFlt operator*(float s, VectorFlt const& a) { return {s * a.x, s * a.y, s * a.z}; }
inline VectorFlt operator*(VectorFlt const& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline VectorFlt operator/(VectorFlt const& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline VectorFlt operator-(PointFlt const& a, PointFlt const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline PointFlt operator+(PointFlt const& a, VectorFlt const& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline PointFlt operator-(PointFlt const& a, VectorFlt const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline bool operator==(VectorFlt const& a, VectorFlt const& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(VectorFlt const& a, VectorFlt const& b) { return !(a == b); }
inline bool operator==(PointFlt const& a, PointFlt const& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(PointFlt const& a, PointFlt const& b) { return !(a == b); }

// ------------------------------------------------------------------------------------------------
// Double types

struct Vector {
  double x = 0, y = 0, z = 0;

  constexpr Vector() = default;
  constexpr Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  explicit constexpr Vector(VectorFlt const& v) : x(v.x), y(v.y), z(v.z) {}

  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  Vector& operator+=(Vector const& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector& operator-=(Vector const& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vector& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vector& operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  double length2() const { return (x * x + y * y) + z * z; }
  double length() const { return std::sqrt(length2()); }
  // Scales to unit length and returns the length before; a zero vector stays zero.
  double normalize() {
    double const len = length();
    if (len > 0.0) {
      x /= len;
      y /= len;
      z /= len;
    }
    return len;
  }
  // A non-zero vector perpendicular to this one, not of unit length: the cross product with the
  // axis of the smallest |component| (the first on ties). Zero for the zero vector.
  Vector orthogonalVector() const;

  constexpr Point asPoint() const;

  // The unit axes and the zero vector. The axes are not called x, y, z because those name the
  // components.
  static const Vector unitX;
  static const Vector unitY;
  static const Vector unitZ;
  static const Vector zero;
};

inline constexpr Vector Vector::unitX{1.0, 0.0, 0.0};
inline constexpr Vector Vector::unitY{0.0, 1.0, 0.0};
inline constexpr Vector Vector::unitZ{0.0, 0.0, 1.0};
inline constexpr Vector Vector::zero{0.0, 0.0, 0.0};

struct Point {
  double x = 0, y = 0, z = 0;

  constexpr Point() = default;
  constexpr Point(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  explicit constexpr Point(PointFlt const& p) : x(p.x), y(p.y), z(p.z) {}
  // Lifts a 2D point into the plane z = 0.
  explicit constexpr Point(Point2 const& p);

  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  Point& operator+=(Vector const& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Point& operator-=(Vector const& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }

  constexpr Vector asVector() const { return Vector(x, y, z); }
};

inline constexpr Point Vector::asPoint() const { return Point(x, y, z); }
inline PointFlt::PointFlt(Point const& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}

inline constexpr Point origin{0.0, 0.0, 0.0};

inline Vector operator+(Vector const& a, Vector const& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector operator-(Vector const& a, Vector const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector operator-(Vector const& a) { return {-a.x, -a.y, -a.z}; }
inline Vector operator*(double s, Vector const& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vector operator*(Vector const& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector operator/(Vector const& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vector operator-(Point const& a, Point const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point operator+(Point const& a, Vector const& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point operator-(Point const& a, Vector const& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline bool operator==(Vector const& a, Vector const& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(Vector const& a, Vector const& b) { return !(a == b); }
inline bool operator==(Point const& a, Point const& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(Point const& a, Point const& b) { return !(a == b); }

// A unit vector, or the zero vector when it was made from a vector that cannot be normalised.
// Being a Vector, it goes wherever a Vector is read (dot, cross, arithmetic); writing its
// components directly bypasses the normalisation.
// Invalid only for a zero or non-finite input: tiny but non-zero vectors still give a unit normal.
struct Normal : Vector {
  constexpr Normal() = default;
  Normal(Vector const& v) { set(v.x, v.y, v.z); } // NOLINT: implicit, normalises
  Normal(double x_, double y_, double z_) { set(x_, y_, z_); }

  Normal& operator=(Vector const& v) {
    set(v.x, v.y, v.z);
    return *this;
  }

  // Normalises (p[0], p[1], p[2]).
  void set(double const* p) { set(p[0], p[1], p[2]); }
  void set(double x_, double y_, double z_);

  bool isValid() const { return x != 0.0 || y != 0.0 || z != 0.0; }

  // The unit axes, as normals.
  static const Normal unitX;
  static const Normal unitY;
  static const Normal unitZ;

private:
  struct Raw {};
  constexpr Normal(Raw, double x_, double y_, double z_) : Vector(x_, y_, z_) {}
  friend Normal operator-(Normal const& n);
};

inline void Normal::set(double x_, double y_, double z_) {
  double const len2 = (x_ * x_ + y_ * y_) + z_ * z_;
  // A subnormal squared length has lost most of its digits, so only a normal, finite one
  // takes the direct path.
  if (len2 >= std::numeric_limits<double>::min() && std::isfinite(len2)) {
    double const len = std::sqrt(len2);
    x = x_ / len;
    y = y_ / len;
    z = z_ / len;
    return;
  }
  x = y = z = 0.0;
  if (!std::isfinite(x_) || !std::isfinite(y_) || !std::isfinite(z_))
    return;
  // The squared length under- or overflowed: scale by the largest component first.
  double const m = std::fmax(std::fabs(x_), std::fmax(std::fabs(y_), std::fabs(z_)));
  if (m == 0.0)
    return;
  double const sx = x_ / m, sy = y_ / m, sz = z_ / m;
  double const l = std::sqrt((sx * sx + sy * sy) + sz * sz);
  x = sx / l;
  y = sy / l;
  z = sz / l;
}

inline constexpr Normal Normal::unitX{Normal::Raw{}, 1.0, 0.0, 0.0};
inline constexpr Normal Normal::unitY{Normal::Raw{}, 0.0, 1.0, 0.0};
inline constexpr Normal Normal::unitZ{Normal::Raw{}, 0.0, 0.0, 1.0};

// Negation keeps the normal exactly unit (no renormalisation).
inline Normal operator-(Normal const& n) { return Normal(Normal::Raw{}, -n.x, -n.y, -n.z); }

inline Vector Vector::orthogonalVector() const {
  double const ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (ax <= ay && ax <= az)
    return Vector(0.0, z, -y); // this x (1, 0, 0)
  if (ay <= az)
    return Vector(-z, 0.0, x); // this x (0, 1, 0)
  return Vector(y, -x, 0.0);   // this x (0, 0, 1)
}

// ------------------------------------------------------------------------------------------------
// 2D types

struct Vector2 {
  double x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(double x_, double y_) : x(x_), y(y_) {}

  double& operator[](int i) { return i == 0 ? x : y; }
  double operator[](int i) const { return i == 0 ? x : y; }

  Vector2& operator+=(Vector2 const& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vector2& operator-=(Vector2 const& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vector2& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  Vector2& operator/=(double s) {
    x /= s;
    y /= s;
    return *this;
  }

  double length2() const { return x * x + y * y; }
  double length() const { return std::sqrt(length2()); }
  // Scales to unit length and returns the length before; a zero vector stays zero.
  double normalize() {
    double const len = length();
    if (len > 0.0) {
      x /= len;
      y /= len;
    }
    return len;
  }
};

struct Point2 {
  double x = 0, y = 0;

  constexpr Point2() = default;
  constexpr Point2(double x_, double y_) : x(x_), y(y_) {}

  double& operator[](int i) { return i == 0 ? x : y; }
  double operator[](int i) const { return i == 0 ? x : y; }

  Point2& operator+=(Vector2 const& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Point2& operator-=(Vector2 const& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }

  constexpr Vector2 asVector() const { return Vector2(x, y); }
};

inline constexpr Point::Point(Point2 const& p) : x(p.x), y(p.y), z(0.0) {}

inline Vector2 operator+(Vector2 const& a, Vector2 const& b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 const& a, Vector2 const& b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator-(Vector2 const& a) { return {-a.x, -a.y}; }
inline Vector2 operator*(double s, Vector2 const& a) { return {s * a.x, s * a.y}; }
inline Vector2 operator*(Vector2 const& a, double s) { return {a.x * s, a.y * s}; }
inline Vector2 operator/(Vector2 const& a, double s) { return {a.x / s, a.y / s}; }
inline Vector2 operator-(Point2 const& a, Point2 const& b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator+(Point2 const& a, Vector2 const& b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(Point2 const& a, Vector2 const& b) { return {a.x - b.x, a.y - b.y}; }
inline bool operator==(Vector2 const& a, Vector2 const& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Vector2 const& a, Vector2 const& b) { return !(a == b); }
inline bool operator==(Point2 const& a, Point2 const& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Point2 const& a, Point2 const& b) { return !(a == b); }

struct Vector2Flt {
  float x = 0, y = 0;

  constexpr Vector2Flt() = default;
  constexpr Vector2Flt(float x_, float y_) : x(x_), y(y_) {}

  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  Vector2Flt& operator+=(Vector2Flt const& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vector2Flt& operator-=(Vector2Flt const& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vector2Flt& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  Vector2Flt& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }

  float length2() const { return x * x + y * y; }
  float length() const { return std::sqrt(length2()); }
};

struct Point2Flt {
  float x = 0, y = 0;

  constexpr Point2Flt() = default;
  constexpr Point2Flt(float x_, float y_) : x(x_), y(y_) {}
  // Rounds each coordinate to float.
  explicit constexpr Point2Flt(Point2 const& p)
      : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  Point2Flt& operator+=(Vector2Flt const& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Point2Flt& operator-=(Vector2Flt const& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
};

inline Vector2Flt operator+(Vector2Flt const& a, Vector2Flt const& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vector2Flt operator-(Vector2Flt const& a, Vector2Flt const& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vector2Flt operator-(Vector2Flt const& a) { return {-a.x, -a.y}; }
inline Vector2Flt operator*(float s, Vector2Flt const& a) { return {s * a.x, s * a.y}; }
inline Vector2Flt operator*(Vector2Flt const& a, float s) { return {a.x * s, a.y * s}; }
inline Vector2Flt operator-(Point2Flt const& a, Point2Flt const& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point2Flt operator+(Point2Flt const& a, Vector2Flt const& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point2Flt operator-(Point2Flt const& a, Vector2Flt const& b) {
  return {a.x - b.x, a.y - b.y};
}
inline bool operator==(Point2Flt const& a, Point2Flt const& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Point2Flt const& a, Point2Flt const& b) { return !(a == b); }

// ------------------------------------------------------------------------------------------------
// Homogeneous point

struct HPoint {
  double x = 0, y = 0, z = 0, w = 1;

  constexpr HPoint() = default;
  constexpr HPoint(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The point with w = 1.
  explicit constexpr HPoint(Point const& p) : x(p.x), y(p.y), z(p.z), w(1.0) {}

  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  // Whether the point lies in the canonical view volume -w <= x, y, z <= w.
  // inclusive: true accepts points on the bounds, false requires strict inequalities.
  bool insideView(bool inclusive) const {
    if (inclusive)
      return -w <= x && x <= w && -w <= y && y <= w && -w <= z && z <= w;
    return -w < x && x < w && -w < y && y < w && -w < z && z < w;
  }
};

} // namespace zoLinear
