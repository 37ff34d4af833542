// Inversion, normal matrices, frames, reflections and rotations of affine matrices. Everything
// works on the 3x3 linear part by cofactors (12 multiplications for the determinant, no pivoting):
// the matrices here are small transforms, and the singularity test is relative to the row
// lengths so it does not depend on the matrix's scale.

#include "Base/zoLinear/zoLinearMatrix.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace zoLinear {

namespace {

// Cofactors c[r*3+c] of the linear part and its determinant. The matrix is singular when
// |det| <= epsilonTol * |row0| * |row1| * |row2| (this also catches NaN entries).
bool linearCofactors(double const* m, double* c, double& det) {
  c[0] = m[4] * m[8] - m[5] * m[7];
  c[1] = m[5] * m[6] - m[3] * m[8];
  c[2] = m[3] * m[7] - m[4] * m[6];
  c[3] = m[2] * m[7] - m[1] * m[8];
  c[4] = m[0] * m[8] - m[2] * m[6];
  c[5] = m[1] * m[6] - m[0] * m[7];
  c[6] = m[1] * m[5] - m[2] * m[4];
  c[7] = m[2] * m[3] - m[0] * m[5];
  c[8] = m[0] * m[4] - m[1] * m[3];
  det = (m[0] * c[0] + m[1] * c[1]) + m[2] * c[2];
  double const r0 = Vector(m[0], m[1], m[2]).length();
  double const r1 = Vector(m[3], m[4], m[5]).length();
  double const r2 = Vector(m[6], m[7], m[8]).length();
  return std::fabs(det) > epsilonTol * r0 * r1 * r2;
}

} // namespace

AffineMatrix AffineMatrix::inverse() const {
  AffineMatrix r = *this;
  if (!r.invert())
    return AffineMatrix();
  return r;
}

bool AffineMatrix::invert() {
  double c[9];
  double det = 0.0;
  if (!linearCofactors(m, c, det))
    return false;
  AffineMatrix r;
  // The inverse of the linear part is the transposed cofactor matrix over det.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i * 3 + j] = c[j * 3 + i] / det;
  // p = (p' - t) L^-1, so the new translation is -t L^-1.
  Vector const t = -(Vector(m[9], m[10], m[11]) * r);
  r.m[9] = t.x;
  r.m[10] = t.y;
  r.m[11] = t.z;
  *this = r;
  return true;
}

AffineMatrix& AffineMatrix::setFrame(Point const& o, Vector const& xAxis, Vector const& yAxis,
                                     Vector const& zAxis) {
  Vector const rows[4] = {xAxis, yAxis, zAxis, o.asVector()};
  for (int r = 0; r < 4; ++r) {
    m[r * 3] = rows[r].x;
    m[r * 3 + 1] = rows[r].y;
    m[r * 3 + 2] = rows[r].z;
  }
  return *this;
}

AffineMatrix AffineMatrix::normalMatrix(bool& ok) const {
  double c[9];
  double det = 0.0;
  ok = linearCofactors(m, c, det);
  AffineMatrix r;
  if (!ok)
    return r;
  // (L^-1)^T = cofactors / det; times sign(det) that is cofactors / |det|.
  double const ad = std::fabs(det);
  for (int i = 0; i < 9; ++i)
    r.m[i] = c[i] / ad;
  return r;
}

AffineMatrix& AffineMatrix::mirror(Plane const& plane) {
  if (!plane.isValid())
    return *this;
  Normal const& n = plane.normal;
  // p' = p - 2 ((p - P) . n) n: linear part I - 2 n n^T (symmetric), translation 2 (P . n) n.
  double const nv[3] = {n.x, n.y, n.z};
  AffineMatrix R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R.m[i * 3 + j] = (i == j ? 1.0 : 0.0) - 2.0 * nv[i] * nv[j];
  double const pd = 2.0 * dot(plane.point.asVector(), n);
  R.m[9] = pd * n.x;
  R.m[10] = pd * n.y;
  R.m[11] = pd * n.z;
  *this = *this * R;
  return *this;
}

AffineMatrix& AffineMatrix::rotate(Normal const& from, Normal const& to) {
  if (!from.isValid() || !to.isValid())
    return *this;
  Vector const axisVec = cross(from, to);
  double const c = dot(from, to);
  Normal axis(axisVec);
  double ang = std::atan2(axisVec.length(), c);
  if (!axis.isValid()) {
    if (c > 0.0)
      return *this; // the same direction
    axis = from.orthogonalVector();
    ang = 3.14159265358979323846; // a half turn
  }
  // Row i of a row-vector matrix is the image of axis i.
  AffineMatrix R;
  Vector const rows[3] = {zoLinear::rotate(Vector::unitX, axis, ang),
                          zoLinear::rotate(Vector::unitY, axis, ang),
                          zoLinear::rotate(Vector::unitZ, axis, ang)};
  for (int r = 0; r < 3; ++r) {
    R.m[r * 3] = rows[r].x;
    R.m[r * 3 + 1] = rows[r].y;
    R.m[r * 3 + 2] = rows[r].z;
  }
  *this = *this * R;
  return *this;
}

bool equivalent(AffineMatrix const& a, AffineMatrix const& b, double tol) {
  for (int i = 0; i < 12; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
      return false;
  return true;
}

bool equivalent(AffineMatrixFlt const& a, AffineMatrixFlt const& b, float tol) {
  for (int i = 0; i < 12; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
      return false;
  return true;
}

} // namespace zoLinear
