#pragma once

// Preconditioned conjugate gradient for A x = b, A symmetric positive (semi)definite, one step
// per call so that the caller can report progress and honour cancellation between steps.
//
// Use:
//   ConjugateGradient cg(n);
//   fill cg.A() with addToElement;
//   optionally cg.initDiagonalPreconditioner() or cg.initIncompleteCholeskyPreconditioner();
//   cg.initialize(b, x0);
//   while (!cg.iterate(tol, eps).isDone() && <own cap, progress, cancellation>) {}
//   read cg.x() and, where it matters, the last status's code().
//
// iterate's codes (the tests run in this order within a step):
//   IterationLimit (2)     more steps than x has elements; tested first, so a solve that has
//                          converged on its last allowed step still reports 2 on the next call.
//   Converged (1)          rr <= tol^2 * bb (bb = b.b, or 1 when b.b < epsilonTol: then the
//                          test is absolute). Repeats while rr is unchanged.
//   NegativeCurvature (-1) the solve failed: p.Ap < 0 (A is not positive definite along p), or
//                          p.Ap, rho or rr is not finite (a NaN or infinite entry in A, b, x0 or
//                          the preconditioner, such as the +infinity of a row without a diagonal
//                          entry), or no valid initialize came before. x is unchanged, except
//                          when p.Ap < 0 in the first step: then x has taken that step.
//   CurvatureTooSmall (3)  |p.Ap| < eps, or the step length rho / p.Ap is not finite (p.Ap of 0
//                          with eps = 0). x is unchanged.
//   RhoTooSmall (4)        |rho| < eps for the direction just taken. x has taken the step.
//   Continue (0)           a step was taken; not done.
// Every code but 0 is done. Every call counts as a step, also when it returns 1 or 2.
// x never moves by a non-finite step. Nothing is allocated in iterate.
//
// Cost per step: one product with A (two every 50th step, when the residual is recomputed
// exactly), one application of the preconditioner and O(n) vector work. Dot products are summed
// and updates run from the last index down, each matrix row in row order, so results reproduce to
// the last bit. Single-threaded; separate solvers are independent.

#include <memory>

#include "Base/zo/zoReference.h"
#include "Geometry/alg/solver/zoGeomPreconditioner.h"
#include "Geometry/alg/solver/zoGeomSparseMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class ZO_GEOMALG_API ConjugateGradient {
public:
  enum StatusCode {
    Continue = 0,
    Converged = 1,
    IterationLimit = 2,
    CurvatureTooSmall = 3,
    RhoTooSmall = 4,
    NegativeCurvature = -1
  };

  class Status {
  public:
    Status(StatusCode code) : m_code(code) {}
    StatusCode code() const { return m_code; }
    // True for every code except Continue.
    bool isDone() { return m_code != Continue; }

  private:
    StatusCode m_code;
  };

  // An empty n x n system (n of 0 or less: none), every vector n zeros, no preconditioner.
  explicit ConjugateGradient(int n);
  ~ConjugateGradient();
  ConjugateGradient(ConjugateGradient const&) = delete;
  ConjugateGradient& operator=(ConjugateGradient const&) = delete;

  // The system matrix, filled by the caller before the preconditioner and initialize.
  SparseMatrix& A() { return m_A; }
  // The current solution; after the loop, the result.
  NVector& x() { return m_x; }

  // Replace any preconditioner with one built from A as it is now. Without either call the
  // method runs unpreconditioned. A solve started for another size of A ends (iterate then
  // reports NegativeCurvature until the next initialize).
  void initDiagonalPreconditioner();
  void initIncompleteCholeskyPreconditioner();

  // Starts a solve: b and x take copies of b and x0, r = b - A x, p = M^-1 r, iteration 0.
  // b and x0 must have A().size() elements (and the preconditioner be built for that size):
  // otherwise x is left as it was, the call asserts in debug builds and iterate reports
  // NegativeCurvature until a valid initialize.
  void initialize(NVector const& b, NVector const& x0);

  // One step; tol is the relative residual tolerance, eps the breakdown threshold (see the codes
  // above). The library's callers pass zoLinear::epsilonTol for both, region cutting 1e-8 and
  // epsilonTol.
  Status iterate(double tol, double eps);

  // sqrt(rr) / sqrt(bb): the relative residual norm of the recursively updated residual.
  double getConvergenceValue() const;
  // rr = r.r.
  double getResidualNormSquared() const;
  int getIteration() const { return m_iteration; }
  // max |b - A x| formed afresh (0 when empty, NaN when an element is NaN); +infinity when A, b
  // and x no longer have one size.
  double getResidualInfinityNorm() const;

private:
  void endSolveIfResized();

  int m_iteration = 0;
  SparseMatrix m_A;
  NVector m_b;
  NVector m_x;
  NVector m_p;
  NVector m_r;
  NVector m_q;
  NVector m_z;
  double m_rho = 0.0;
  double m_bb = 0.0;
  double m_rr = 0.0;
  std::unique_ptr<Preconditioner> m_preconditioner;
  // The started system (A packed once per initialize), defined in the .cpp.
  std::unique_ptr<zo::ImplBase> m_system;
};

} // namespace zoGeom
