#pragma once

// Preconditioners of the conjugate-gradient solver (zoGeomConjugateGradient.h): z = M^-1 r for
// a matrix M close to the system matrix A and cheap to invert.

#include <memory>

#include "Base/zo/zoReference.h"
#include "Geometry/alg/solver/zoGeomSparseMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class ZO_GEOMALG_API Preconditioner {
public:
  virtual ~Preconditioner();
  // z = M^-1 r. z is not resized. A pair of vectors of the wrong size (each preconditioner says
  // which) leaves z untouched.
  virtual void applyInverse(NVector const& r, NVector& z) const = 0;
};

// Jacobi: M = diag(A). O(nnz) to build, O(n) to apply.
class ZO_GEOMALG_API DiagonalPreconditioner : public Preconditioner {
public:
  // Stores 1 / A(i, i) per row, +infinity for a row without a stored diagonal entry (so such a
  // row turns the solve non-finite and the solver reports NegativeCurvature). a is not kept.
  explicit DiagonalPreconditioner(SparseMatrix const& a);
  ~DiagonalPreconditioner() override;

  // z[i] = (1 / A(i, i)) r[i] for i < r.size(). Needs r.size() <= n and z.size() >= r.size().
  void applyInverse(NVector const& r, NVector& z) const override;

private:
  friend class ConjugateGradient;
  NVector m_inverseDiagonal;
};

// Incomplete Cholesky without fill-in, IC(0): A ~ U^T U with U on the pattern of A's upper
// triangle (diagonal included), L = U^T. Build: O(sum over rows of row length times the lengths
// of the earlier rows sharing its column), through an index of U's entries by column. Apply:
// O(nnz of U).
class ZO_GEOMALG_API IncompleteCholeskyPreconditioner : public Preconditioner {
public:
  // Factors a. At a pivot that is <= 0 or not finite the factorisation restarts with A's diagonal
  // scaled by (1 + s), s = 1e-3 doubled until every pivot is positive; with positive pivots the
  // factor is the plain IC(0) one. When no scaling can help (a non-finite entry, a row with
  // entries but no positive diagonal) the plain factor is kept and its non-finite entries make
  // the solver report NegativeCurvature. A row without a diagonal entry gives a divisor of 0.
  // a is not kept.
  explicit IncompleteCholeskyPreconditioner(SparseMatrix const& a);
  ~IncompleteCholeskyPreconditioner() override;

  // Forward substitution with L, then backward with U. Needs r.size() == n and z.size() >= n.
  // r and z may be the same vector.
  void applyInverse(NVector const& r, NVector& z) const override;

  // The factors: row c of L holds (i, U(i, c)) for ascending i.
  SparseMatrix const& L() const { return m_lower; }
  SparseMatrix const& U() const { return m_upper; }
  // The diagonal scaling s of the accepted factor; 0 when it needed no restart.
  double getDiagonalShift() const { return m_shift; }

private:
  SparseMatrix m_lower;
  SparseMatrix m_upper;
  double m_shift = 0.0;
  std::unique_ptr<zo::ImplBase> m_packed;
};

} // namespace zoGeom
