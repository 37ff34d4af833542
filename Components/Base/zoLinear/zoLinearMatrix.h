#pragma once

// Affine (4 rows x 3 columns) and projective (4 x 4) matrices for row vectors: a point p maps to
// p * M, so A * B applies A first.
//
// AffineMatrix / AffineMatrixFlt keep m0..m11 row by row; rows 0-2 are the images of the axes and
// row 3 the translation:
//   x' = ((x*m0 + y*m3) + z*m6) + m9,  y' = ((x*m1 + y*m4) + z*m7) + m10,
//   z' = ((x*m2 + y*m5) + z*m8) + m11  (summed in this order, for repeatable float results).
// ProjMatrix / ProjMatrixFlt keep m0..m15 row-major (index r*4 + c):
//   X = ((x*m0 + y*m4) + z*m8) + w*m12, ..., W = ((x*m3 + y*m7) + z*m11) + w*m15.

#include "Base/zo/zoBaseExport.h"
#include "Base/zoLinear/zoLinearPoint.h"

namespace zoLinear {

struct Plane;
struct AffineMatrixFlt;

struct ZO_BASE_API AffineMatrix {
  double m[12];

  // The identity.
  constexpr AffineMatrix() : m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}
  // A uniform scale by s without translation; AffineMatrix(1.0) is the identity.
  explicit constexpr AffineMatrix(double s) : m{s, 0, 0, 0, s, 0, 0, 0, s, 0, 0, 0} {}
  // Widens each element.
  explicit AffineMatrix(AffineMatrixFlt const& f);

  double& operator[](int i) { return m[i]; }
  double operator[](int i) const { return m[i]; }

  // Determinant of the upper 3x3 (the linear part).
  double det3x3() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
  }

  // The inverse; the identity when the matrix is singular (see invert).
  AffineMatrix inverse() const;
  // Inverts in place. Returns false, leaving the matrix unchanged, when the linear part is
  // singular: |det| <= epsilonTol * |row0| * |row1| * |row2|.
  bool invert();

  // Sets the matrix that maps frame coordinates to the world: the axes become rows 0-2 (as given,
  // not normalised) and the origin the translation. Its inverse maps world points into the frame.
  AffineMatrix& setFrame(Point const& origin, Vector const& xAxis, Vector const& yAxis,
                         Vector const& zAxis);

  // The matrix that carries normals: sign(det) * (inverse of the linear part) transposed, with
  // zero translation, so it can be applied as a point transform. The determinant's sign keeps
  // normals consistent with the winding of transformed triangles under mirroring.
  // ok: false, and the identity returned, when the linear part is singular (as in invert).
  AffineMatrix normalMatrix(bool& ok) const;

  // Composes with the reflection about plane: this = this * R, in place.
  // An invalid plane (zero normal) leaves the matrix unchanged.
  AffineMatrix& mirror(Plane const& plane);

  // Composes with the rotation taking from onto to: this = this * R, in place. R is the minimal
  // rotation about from x to; a half turn about from.orthogonalVector() when they are opposite;
  // the identity when they are equal or either is invalid.
  AffineMatrix& rotate(Normal const& from, Normal const& to);

  static const AffineMatrix Identity;
  static const AffineMatrix identity;
};

struct ZO_BASE_API AffineMatrixFlt {
  float m[12];

  // The identity.
  constexpr AffineMatrixFlt() : m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}
  // A uniform scale by s without translation.
  explicit constexpr AffineMatrixFlt(float s) : m{s, 0, 0, 0, s, 0, 0, 0, s, 0, 0, 0} {}
  // Rounds each element to float.
  explicit AffineMatrixFlt(AffineMatrix const& d) : m{} {
    for (int i = 0; i < 12; ++i)
      m[i] = static_cast<float>(d.m[i]);
  }

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }

  static const AffineMatrixFlt Identity;
  static const AffineMatrixFlt identity;
};

inline AffineMatrix::AffineMatrix(AffineMatrixFlt const& f) : m{} {
  for (int i = 0; i < 12; ++i)
    m[i] = f.m[i];
}

inline constexpr AffineMatrix AffineMatrix::Identity{};
inline constexpr AffineMatrix AffineMatrix::identity{};
inline constexpr AffineMatrixFlt AffineMatrixFlt::Identity{};
inline constexpr AffineMatrixFlt AffineMatrixFlt::identity{};

// Applies the translation.
inline Point operator*(Point const& p, AffineMatrix const& a) {
  double const* m = a.m;
  return {((p.x * m[0] + p.y * m[3]) + p.z * m[6]) + m[9],
          ((p.x * m[1] + p.y * m[4]) + p.z * m[7]) + m[10],
          ((p.x * m[2] + p.y * m[5]) + p.z * m[8]) + m[11]};
}
// Ignores the translation. A Normal goes through here too; renormalise the result if needed.
inline Vector operator*(Vector const& v, AffineMatrix const& a) {
  double const* m = a.m;
  return {(v.x * m[0] + v.y * m[3]) + v.z * m[6], (v.x * m[1] + v.y * m[4]) + v.z * m[7],
          (v.x * m[2] + v.y * m[5]) + v.z * m[8]};
}
inline PointFlt operator*(PointFlt const& p, AffineMatrixFlt const& a) {
  float const* m = a.m;
  return {((p.x * m[0] + p.y * m[3]) + p.z * m[6]) + m[9],
          ((p.x * m[1] + p.y * m[4]) + p.z * m[7]) + m[10],
          ((p.x * m[2] + p.y * m[5]) + p.z * m[8]) + m[11]};
}
inline VectorFlt operator*(VectorFlt const& v, AffineMatrixFlt const& a) {
  float const* m = a.m;
  return {(v.x * m[0] + v.y * m[3]) + v.z * m[6], (v.x * m[1] + v.y * m[4]) + v.z * m[7],
          (v.x * m[2] + v.y * m[5]) + v.z * m[8]};
}

namespace detail {
template <class T> inline void affineProduct(T const* a, T const* b, T* c) {
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 3; ++k) {
      T s = (a[r * 3] * b[k] + a[r * 3 + 1] * b[3 + k]) + a[r * 3 + 2] * b[6 + k];
      c[r * 3 + k] = r == 3 ? s + b[9 + k] : s;
    }
  }
}
} // namespace detail

// The matrix that applies a, then b.
inline AffineMatrix operator*(AffineMatrix const& a, AffineMatrix const& b) {
  AffineMatrix c;
  detail::affineProduct(a.m, b.m, c.m);
  return c;
}
inline AffineMatrixFlt operator*(AffineMatrixFlt const& a, AffineMatrixFlt const& b) {
  AffineMatrixFlt c;
  detail::affineProduct(a.m, b.m, c.m);
  return c;
}

struct ProjMatrixFlt;

struct ProjMatrix {
  double m[16];

  // The identity.
  constexpr ProjMatrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // Widens each element.
  explicit ProjMatrix(ProjMatrixFlt const& f);

  double& operator[](int i) { return m[i]; }
  double operator[](int i) const { return m[i]; }
};

struct ProjMatrixFlt {
  float m[16];

  // The identity.
  constexpr ProjMatrixFlt() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // Rounds each element to float.
  explicit ProjMatrixFlt(ProjMatrix const& d) : m{} {
    for (int i = 0; i < 16; ++i)
      m[i] = static_cast<float>(d.m[i]);
  }

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

inline ProjMatrix::ProjMatrix(ProjMatrixFlt const& f) : m{} {
  for (int i = 0; i < 16; ++i)
    m[i] = f.m[i];
}

inline HPoint operator*(HPoint const& p, ProjMatrix const& a) {
  double const* m = a.m;
  HPoint r;
  for (int c = 0; c < 4; ++c)
    r[c] = ((p.x * m[c] + p.y * m[4 + c]) + p.z * m[8 + c]) + p.w * m[12 + c];
  return r;
}

// The matrix that applies a, then b.
inline ProjMatrix operator*(ProjMatrix const& a, ProjMatrix const& b) {
  ProjMatrix c;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      c.m[r * 4 + k] =
          ((a.m[r * 4] * b.m[k] + a.m[r * 4 + 1] * b.m[4 + k]) + a.m[r * 4 + 2] * b.m[8 + k]) +
          a.m[r * 4 + 3] * b.m[12 + k];
  return c;
}

} // namespace zoLinear
