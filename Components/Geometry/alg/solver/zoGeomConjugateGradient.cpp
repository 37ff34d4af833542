// Preconditioned conjugate gradient, one step per call (Hestenes-Stiefel form with the residual
// recomputed exactly every 50 steps to bound the drift of the recursive one).
// A is packed into flat rows once per initialize; the loops of a step are fused where the order
// of every sum stays that of the separate operations (the product q = A p runs over the rows from
// the last down so that p.q accumulates in the same pass; the x and r updates, r.r and, for the
// diagonal preconditioner, r.z share one descending pass, and z = M^-1 r is formed again in the
// update of p rather than stored).
// Departures: a non-finite p.Ap, rho or rr ends the solve with NegativeCurvature before x moves,
// and a non-finite step length with CurvatureTooSmall.

#include "Geometry/alg/solver/zoGeomConjugateGradient.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/solver/zoGeomSparsePackedPrivate.h"

namespace zoGeom {

namespace {

// Every 50th step recomputes r = b - A x.
constexpr int exactResidualPeriod = 50;

struct SolverSystem : zo::ImplBase {
  SparsePacked a;
  bool started = false;
  // Size of A when the preconditioner was built; -1 without one.
  int preconditionedSize = -1;
  // The diagonal preconditioner's 1 / A(i, i), for the fused update; null otherwise.
  double const* inverseDiagonal = nullptr;
};

inline double rowTimes(SparsePacked const& a, int i, double const* v) {
  double s = 0.0;
  for (long k = a.start[i]; k < a.start[i + 1]; ++k)
    s += a.value[k] * v[a.column[k]];
  return s;
}

} // namespace

ConjugateGradient::ConjugateGradient(int n)
    : m_A(n), m_b(n), m_x(n), m_p(n), m_r(n), m_q(n), m_z(n),
      m_system(std::make_unique<SolverSystem>()) {}

ConjugateGradient::~ConjugateGradient() = default;

void ConjugateGradient::endSolveIfResized() {
  auto& s = static_cast<SolverSystem&>(*m_system);
  if (s.started && s.a.n != m_A.size())
    s.started = false;
}

void ConjugateGradient::initDiagonalPreconditioner() {
  auto& s = static_cast<SolverSystem&>(*m_system);
  auto diagonal = std::make_unique<DiagonalPreconditioner>(m_A);
  s.inverseDiagonal = diagonal->m_inverseDiagonal.data();
  s.preconditionedSize = m_A.size();
  m_preconditioner = std::move(diagonal);
  endSolveIfResized();
}

void ConjugateGradient::initIncompleteCholeskyPreconditioner() {
  auto& s = static_cast<SolverSystem&>(*m_system);
  m_preconditioner = std::make_unique<IncompleteCholeskyPreconditioner>(m_A);
  s.inverseDiagonal = nullptr;
  s.preconditionedSize = m_A.size();
  endSolveIfResized();
}

void ConjugateGradient::initialize(NVector const& b, NVector const& x0) {
  auto& s = static_cast<SolverSystem&>(*m_system);
  int const n = m_A.size();
  bool const valid =
      b.size() == n && x0.size() == n && (!m_preconditioner || s.preconditionedSize == n);
  assert(valid);
  if (!valid) {
    s.started = false;
    return;
  }
  m_b = b;
  m_x = x0;
  m_p.setToZero(n);
  m_r.setToZero(n);
  m_q.setToZero(n);
  m_z.setToZero(n);
  s.a.assign(m_A);
  m_A.getVectorMinusMatrixTimesVector(m_b, m_x, m_r);
  if (m_preconditioner)
    m_preconditioner->applyInverse(m_r, m_p);
  else
    m_p = m_r;
  m_rho = m_r.dot(m_p);
  m_rr = m_r.dot(m_r);
  m_bb = m_b.dot(m_b);
  if (m_bb < zoLinear::epsilonTol)
    m_bb = 1.0;
  m_iteration = 0;
  s.started = true;
}

ConjugateGradient::Status ConjugateGradient::iterate(double tol, double eps) {
  auto const& s = static_cast<SolverSystem const&>(*m_system);
  ++m_iteration;
  if (m_iteration > m_x.size())
    return IterationLimit;
  if (!s.started)
    return NegativeCurvature;
  if (tol * tol * m_bb >= m_rr)
    return Converged;

  int const n = s.a.n;
  double* x = m_x.data();
  double* p = m_p.data();
  double* r = m_r.data();
  double* q = m_q.data();

  double pq = 0.0;
  for (int i = n - 1; i >= 0; --i) {
    q[i] = rowTimes(s.a, i, p);
    pq += p[i] * q[i];
  }
  if (!std::isfinite(pq) || !std::isfinite(m_rho) || !std::isfinite(m_rr))
    return NegativeCurvature;
  if (pq < 0.0 && m_iteration > 1)
    return NegativeCurvature;
  if (std::fabs(pq) < eps)
    return CurvatureTooSmall;
  double const alpha = m_rho / pq;
  if (!std::isfinite(alpha))
    return CurvatureTooSmall;
  if (pq < 0.0) {
    m_x.setToVectorPlusScalarTimesVector(m_x, alpha, m_p);
    return NegativeCurvature;
  }

  double const* dinv = m_preconditioner ? s.inverseDiagonal : nullptr;
  bool const fusedZ = dinv != nullptr;
  double rr = 0.0, rz = 0.0;
  if (m_iteration % exactResidualPeriod == 0) {
    m_x.setToVectorPlusScalarTimesVector(m_x, alpha, m_p);
    double const* b = m_b.data();
    for (int i = 0; i < n; ++i)
      r[i] = b[i] - rowTimes(s.a, i, x);
    for (int i = n - 1; i >= 0; --i) {
      rr += r[i] * r[i];
      if (fusedZ)
        rz += r[i] * (dinv[i] * r[i]);
    }
  } else {
    double const minusAlpha = -alpha;
    for (int i = n - 1; i >= 0; --i) {
      x[i] = x[i] + alpha * p[i];
      r[i] = r[i] + minusAlpha * q[i];
      rr += r[i] * r[i];
      if (fusedZ)
        rz += r[i] * (dinv[i] * r[i]);
    }
  }
  m_rr = rr;
  if (std::fabs(m_rho) < eps)
    return RhoTooSmall;

  if (fusedZ) {
    // z = M^-1 r is formed again here instead of being stored: one vector less to stream.
    double const beta = rz / m_rho;
    for (int i = n - 1; i >= 0; --i)
      p[i] = dinv[i] * r[i] + beta * p[i];
    m_rho = rz;
    return Continue;
  }
  double rhoNext = rr;
  NVector const* base = &m_r;
  if (m_preconditioner) {
    m_preconditioner->applyInverse(m_r, m_z);
    rhoNext = m_r.dot(m_z);
    base = &m_z;
  }
  m_p.setToVectorPlusScalarTimesVector(*base, rhoNext / m_rho, m_p);
  m_rho = rhoNext;
  return Continue;
}

double ConjugateGradient::getConvergenceValue() const { return std::sqrt(m_rr) / std::sqrt(m_bb); }

double ConjugateGradient::getResidualNormSquared() const { return m_rr; }

double ConjugateGradient::getResidualInfinityNorm() const {
  int const n = m_A.size();
  if (m_b.size() != n || m_x.size() != n)
    return std::numeric_limits<double>::infinity();
  NVector r(n);
  m_A.getVectorMinusMatrixTimesVector(m_b, m_x, r);
  return r.infinityNorm();
}

} // namespace zoGeom
