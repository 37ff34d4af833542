#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/solver/zoGeomConjugateGradient.h"
#include "support/zoTestSolverFixtures.h"

using zoGeom::ConjugateGradient;
using zoGeom::DiagonalPreconditioner;
using zoGeom::IncompleteCholeskyPreconditioner;
using zoGeom::NVector;
using zoGeom::SparseMatrix;
using Code = ConjugateGradient::StatusCode;

namespace {

double const tolC = zoLinear::epsilonTol;

enum class Prec { None, Diagonal, IncompleteCholesky };

void choose(ConjugateGradient& cg, Prec p) {
  if (p == Prec::Diagonal)
    cg.initDiagonalPreconditioner();
  else if (p == Prec::IncompleteCholesky)
    cg.initIncompleteCholeskyPreconditioner();
}

// Iterates until done; returns the last code.
Code solve(ConjugateGradient& cg, double tol, double eps) {
  for (;;) {
    ConjugateGradient::Status s = cg.iterate(tol, eps);
    if (s.isDone())
      return s.code();
  }
}

NVector vectorOf(std::vector<double> const& v) {
  NVector out(static_cast<int>(v.size()));
  for (int i = 0; i < out.size(); ++i)
    out[i] = v[i];
  return out;
}

// A = [[5, 1, 0, -3], [1, 2, -1, 0], [0, -1, 3, -3], [-3, 0, -3, 5]] is positive definite
// (its Cholesky factorisation succeeds), but IC(0) drops the fill at (1, 3), so U13 = 0,
// (2, 3) stays -3 and row 3 meets the pivot 5 - U03^2 - U23^2 = 5 - 9/5 - 81/22 = -53/110.
void fillBreakdownMatrix(SparseMatrix& a) {
  double const v[4][4] = {{5, 1, 0, -3}, {1, 2, -1, 0}, {0, -1, 3, -3}, {-3, 0, -3, 5}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (v[i][j] != 0.0)
        a.addToElement(i, j, v[i][j]);
}

} // namespace

TEST(ConjugateGradient, StatusIsDoneForEveryCodeButContinue) {
  struct Case {
    Code code;
    bool done;
  } const cases[] = {
      {ConjugateGradient::Continue, false},      {ConjugateGradient::Converged, true},
      {ConjugateGradient::IterationLimit, true}, {ConjugateGradient::CurvatureTooSmall, true},
      {ConjugateGradient::RhoTooSmall, true},    {ConjugateGradient::NegativeCurvature, true}};
  for (Case const& c : cases) {
    ConjugateGradient::Status s(c.code);
    EXPECT_EQ(s.isDone(), c.done) << c.code;
    EXPECT_EQ(s.code(), c.code);
  }
  EXPECT_EQ(static_cast<int>(ConjugateGradient::NegativeCurvature), -1);
  EXPECT_EQ(static_cast<int>(ConjugateGradient::RhoTooSmall), 4);
}

// 2 x = 4 from 0: r = 4, p = 4, rho = rr = bb = 16; one step gives x = 2 and rr = 0; the next
// call reports the iteration limit (1) before convergence.
TEST(ConjugateGradient, OneByOneWalkThrough) {
  for (Prec p : {Prec::None, Prec::Diagonal, Prec::IncompleteCholesky}) {
    ConjugateGradient cg(1);
    cg.A().addToElement(0, 0, 2.0);
    choose(cg, p);
    NVector b(1), x0(1);
    b[0] = 4.0;
    cg.initialize(b, x0);
    EXPECT_EQ(cg.getResidualNormSquared(), 16.0);
    EXPECT_EQ(cg.getConvergenceValue(), 1.0);
    EXPECT_EQ(cg.getIteration(), 0);
    EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::Continue);
    EXPECT_EQ(cg.x()[0], 2.0);
    EXPECT_EQ(cg.getResidualNormSquared(), 0.0);
    EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::IterationLimit);
    EXPECT_EQ(cg.getIteration(), 2);
    EXPECT_EQ(cg.getResidualInfinityNorm(), 0.0);
  }
}

TEST(ConjugateGradient, EmptySystemAndZeroRightHandSide) {
  ConjugateGradient empty(0);
  EXPECT_EQ(empty.iterate(tolC, tolC).code(), ConjugateGradient::IterationLimit);
  empty.initialize(NVector(0), NVector(0));
  EXPECT_EQ(empty.iterate(tolC, tolC).code(), ConjugateGradient::IterationLimit);
  EXPECT_EQ(empty.getResidualInfinityNorm(), 0.0);

  // b = 0, x0 = 0: bb becomes 1 and the test is absolute; converged at once, and again.
  ConjugateGradient cg(3);
  for (int i = 0; i < 3; ++i)
    cg.A().addToElement(i, i, 1.0);
  cg.initialize(NVector(3), NVector(3));
  EXPECT_EQ(cg.getConvergenceValue(), 0.0);
  EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::Converged);
  EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::Converged);
  EXPECT_EQ(cg.getIteration(), 2);
}

TEST(ConjugateGradient, NegativeCurvature) {
  // Negative diagonal: the first step moves x along p (x = rho / pq * b = b / -1 here) and fails.
  {
    ConjugateGradient cg(2);
    cg.A().addToElement(0, 0, -1.0);
    cg.A().addToElement(1, 1, -1.0);
    NVector b(2), x0(2);
    b[0] = 1.0;
    b[1] = 2.0;
    cg.initialize(b, x0);
    EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::NegativeCurvature);
    EXPECT_EQ(cg.x()[0], -1.0);
    EXPECT_EQ(cg.x()[1], -2.0);
  }
  // A = diag(1, -1), b = (1, 0.1): p.Ap = 0.99 > 0 in step 1; the next direction is about
  // (0.0206, 0.2061) with p.Ap < 0, which fails without moving x.
  {
    ConjugateGradient cg(2);
    cg.A().addToElement(0, 0, 1.0);
    cg.A().addToElement(1, 1, -1.0);
    NVector b(2), x0(2);
    b[0] = 1.0;
    b[1] = 0.1;
    cg.initialize(b, x0);
    ASSERT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::Continue);
    NVector const before = cg.x();
    EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::NegativeCurvature);
    EXPECT_EQ(cg.x()[0], before[0]);
    EXPECT_EQ(cg.x()[1], before[1]);
  }
}

// A non-finite p.Ap, rho or rr ends the solve with NegativeCurvature, x unchanged.
TEST(ConjugateGradient, NonFiniteStepsNeverMoveX) {
  // Row 1 empty (a vertex without triangles): its diagonal preconditioner entry is +inf, and
  // inf * r[1] = inf * 0 = NaN. The IC factor divides by a missing divisor of 0: the same.
  for (Prec p : {Prec::Diagonal, Prec::IncompleteCholesky}) {
    ConjugateGradient cg(3);
    cg.A().addToElement(0, 0, 2.0);
    cg.A().addToElement(2, 2, 2.0);
    choose(cg, p);
    NVector b(3), x0(3);
    b[0] = b[2] = 1.0;
    x0[1] = 7.0;
    cg.initialize(b, x0);
    EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::NegativeCurvature);
    EXPECT_EQ(cg.x()[0], 0.0);
    EXPECT_EQ(cg.x()[1], 7.0);
  }
  // A NaN in b, or an infinite matrix entry.
  for (int variant = 0; variant < 2; ++variant) {
    ConjugateGradient cg(2);
    cg.A().addToElement(0, 0, variant == 0 ? 1.0 : std::numeric_limits<double>::infinity());
    cg.A().addToElement(1, 1, 1.0);
    NVector b(2), x0(2);
    b[0] = 1.0;
    b[1] = variant == 0 ? std::nan("") : 1.0;
    x0[0] = 0.5;
    cg.initialize(b, x0);
    EXPECT_EQ(cg.iterate(tolC, 0.0).code(), ConjugateGradient::NegativeCurvature) << variant;
    EXPECT_EQ(cg.x()[0], 0.5);
  }
  // p.Ap = 0 with eps = 0 (a stored zero diagonal): the step length rho / 0 is not taken.
  {
    ConjugateGradient cg(1);
    cg.A().addToElement(0, 0, 0.0);
    NVector b(1), x0(1);
    b[0] = 1.0;
    cg.initialize(b, x0);
    EXPECT_EQ(cg.iterate(tolC, 0.0).code(), ConjugateGradient::CurvatureTooSmall);
    EXPECT_EQ(cg.x()[0], 0.0);
  }
  // The diagonal preconditioner keeps +inf for the missing entry.
  SparseMatrix a(2);
  a.addToElement(0, 0, 4.0);
  DiagonalPreconditioner d(a);
  NVector r(2), z(2);
  r[0] = 2.0;
  r[1] = 1.0;
  d.applyInverse(r, z);
  EXPECT_EQ(z[0], 0.5);
  EXPECT_EQ(z[1], std::numeric_limits<double>::infinity());
}

// A call with sizes that do not fit is ignored (asserting in debug builds); iterate then fails.
TEST(ConjugateGradient, MismatchedSizesFailTheSolve) {
  ConjugateGradient cg(2);
  cg.A().addToElement(0, 0, 1.0);
  cg.A().addToElement(1, 1, 1.0);
  NVector b(3), x0(2);
  EXPECT_DEBUG_DEATH(cg.initialize(b, x0), "");
#ifdef NDEBUG
  EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::NegativeCurvature);
  EXPECT_EQ(cg.x().size(), 2);
#endif
  // A resized after the preconditioner was built.
  cg.initDiagonalPreconditioner();
  cg.A().setToZero(3);
  NVector b3(3), x3(3);
  EXPECT_DEBUG_DEATH(cg.initialize(b3, x3), "");

  SparseMatrix a(2);
  a.addToElement(0, 0, 1.0);
  IncompleteCholeskyPreconditioner ic(a);
  NVector r(3), z(3);
  z[0] = 9.0;
  EXPECT_DEBUG_DEATH(ic.applyInverse(r, z), "");
#ifdef NDEBUG
  EXPECT_EQ(z[0], 9.0);
#endif
}

// After step 50 the residual is b - A x recomputed, not the recursive one.
TEST(ConjugateGradient, ExactResidualEveryFiftySteps) {
  // Path Laplacian on 300 nodes plus 1e-4 I: far from converged after 50 steps.
  int const n = 300;
  ConjugateGradient cg(n);
  for (int i = 0; i < n; ++i) {
    cg.A().addToElement(i, i, 1e-4 + (i > 0) + (i + 1 < n));
    if (i > 0)
      cg.A().addToElement(i, i - 1, -1.0);
    if (i + 1 < n)
      cg.A().addToElement(i, i + 1, -1.0);
  }
  NVector b(n), x0(n);
  for (int i = 0; i < n; ++i)
    b[i] = std::sin(0.37 * i) + 0.1;
  cg.initialize(b, x0);
  auto exactRR = [&]() {
    NVector r(n);
    cg.A().getVectorMinusMatrixTimesVector(b, cg.x(), r);
    return r.dot(r);
  };
  bool drifted = false;
  for (int step = 1; step <= 50; ++step) {
    ASSERT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::Continue) << step;
    if (step < 50 && cg.getResidualNormSquared() != exactRR())
      drifted = true;
  }
  EXPECT_TRUE(drifted) << "the recursive residual never differed: the check would not see a miss";
  EXPECT_EQ(cg.getResidualNormSquared(), exactRR());
}

// Random positive definite systems of a few hundred unknowns, each preconditioner, against the
// dense Cholesky solve. Tolerance: the solve stops at |r| <= 1e-12 |b|; with A's condition below
// about 1e3 here the error in x stays below 1e-8 of |x|.
TEST(ConjugateGradient, RandomSystemsMatchDenseCholesky) {
  struct Case {
    int n;
    bool mMatrix;
    unsigned seed;
  } const cases[] = {{200, true, 1u}, {300, false, 2u}, {250, true, 3u}};
  for (Case const& c : cases) {
    SparseMatrix a(c.n);
    zoTest::fillRandomSpd(a, 6, 0.05, c.mMatrix, c.seed);
    ASSERT_EQ(a.isMMatrix(), c.mMatrix);
    std::vector<double> b(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
      b[i] = std::cos(1.3 * i + c.seed);
    std::vector<double> const want = zoTest::denseSolve(a, b);
    ASSERT_EQ(static_cast<int>(want.size()), c.n);
    double wantNorm = 0.0;
    for (double v : want)
      wantNorm = std::max(wantNorm, std::fabs(v));
    for (Prec p : {Prec::None, Prec::Diagonal, Prec::IncompleteCholesky}) {
      ConjugateGradient cg(c.n);
      cg.A().copy(a);
      choose(cg, p);
      cg.initialize(vectorOf(b), NVector(c.n));
      Code const code = solve(cg, 1e-12, 0.0);
      EXPECT_EQ(code, ConjugateGradient::Converged) << c.n << " prec " << static_cast<int>(p);
      double err = 0.0;
      for (int i = 0; i < c.n; ++i)
        err = std::max(err, std::fabs(cg.x()[i] - want[i]));
      EXPECT_LT(err, 1e-8 * wantNorm) << c.n << " prec " << static_cast<int>(p);
      EXPECT_LT(cg.getResidualInfinityNorm(), 1e-9);
    }
  }
}

// IC(0) of a tridiagonal matrix has no fill to drop: it is the Cholesky factor, on A's pattern.
TEST(IncompleteCholesky, TridiagonalFactorIsCholesky) {
  int const n = 7;
  SparseMatrix a(n);
  for (int i = 0; i < n; ++i) {
    a.addToElement(i, i, 2.5 + 0.1 * i);
    if (i > 0)
      a.addToElement(i, i - 1, -1.0 - 0.05 * i);
    if (i + 1 < n)
      a.addToElement(i, i + 1, -1.0 - 0.05 * (i + 1));
  }
  IncompleteCholeskyPreconditioner ic(a);
  SparseMatrix l;
  ASSERT_TRUE(a.choleskyFactorization(l));
  EXPECT_EQ(ic.getDiagonalShift(), 0.0);
  EXPECT_EQ(ic.L().nnz(), 2 * n - 1);
  EXPECT_EQ(ic.U().nnz(), 2 * n - 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double const want = l.getElement(i, j);
      EXPECT_NEAR(ic.L().getElement(i, j), want, 1e-14) << i << "," << j;
      EXPECT_NEAR(ic.U().getElement(j, i), want, 1e-14) << i << "," << j;
    }
  // With the exact factor, applyInverse solves A z = r.
  NVector r(n), z(n), back(n);
  for (int i = 0; i < n; ++i)
    r[i] = 1.0 + i;
  ic.applyInverse(r, z);
  a.getMatrixTimesVector(z, back);
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(back[i], r[i], 1e-12 * n);
}

// A non-positive pivot restarts the factorisation on (1 + s) diag(A); the accepted factor is the
// plain IC(0) of that scaled matrix, and the solve converges.
TEST(IncompleteCholesky, RestartPastNonPositivePivot) {
  SparseMatrix a(4);
  fillBreakdownMatrix(a);
  ASSERT_TRUE(a.isPositiveDefinite());
  IncompleteCholeskyPreconditioner ic(a);
  double const s = ic.getDiagonalShift();
  ASSERT_GT(s, 0.0);
  // s is 1e-3 doubled: log2(s / 1e-3) is a whole number.
  double const k = std::log2(s / 1e-3);
  EXPECT_EQ(k, std::round(k));
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(ic.U().getElement(i, i), 0.0);
    for (int j = 0; j < 4; ++j)
      EXPECT_TRUE(std::isfinite(ic.U().getElement(i, j)));
  }
  // The first smaller shift still breaks down, so s is the first that works.
  if (s > 1e-3) {
    SparseMatrix smaller(4);
    fillBreakdownMatrix(smaller);
    for (int i = 0; i < 4; ++i)
      smaller.addToElement(i, i, smaller.getElement(i, i) * (s / 2));
    IncompleteCholeskyPreconditioner again(smaller);
    EXPECT_GT(again.getDiagonalShift(), 0.0);
  }
  SparseMatrix scaled(4);
  fillBreakdownMatrix(scaled);
  for (int i = 0; i < 4; ++i)
    scaled.addToElement(i, i, scaled.getElement(i, i) * s);
  IncompleteCholeskyPreconditioner plain(scaled);
  EXPECT_EQ(plain.getDiagonalShift(), 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(plain.U().getElement(i, j), ic.U().getElement(i, j), 1e-15 * 8);

  ConjugateGradient cg(4);
  fillBreakdownMatrix(cg.A());
  cg.initIncompleteCholeskyPreconditioner();
  std::vector<double> const b = {1.0, -2.0, 0.5, 3.0};
  cg.initialize(vectorOf(b), NVector(4));
  // Four unknowns allow four steps: convergence on the fourth reads as the iteration limit.
  Code const code = solve(cg, 1e-12, 0.0);
  EXPECT_TRUE(code == ConjugateGradient::Converged || code == ConjugateGradient::IterationLimit);
  EXPECT_LT(cg.getConvergenceValue(), 1e-10);
  std::vector<double> const want = zoTest::denseSolve(a, b);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(cg.x()[i], want[i], 1e-9 * std::fabs(want[3]));
}

// A matrix no scaling can help (a non-positive diagonal) keeps the plain factor; the solver then
// fails instead of returning NaN.
TEST(IncompleteCholesky, HopelessMatrixFailsTheSolve) {
  ConjugateGradient cg(2);
  cg.A().addToElement(0, 0, 1.0);
  cg.A().addToElement(1, 1, -1.0);
  cg.initIncompleteCholeskyPreconditioner();
  NVector b(2), x0(2);
  b[0] = b[1] = 1.0;
  cg.initialize(b, x0);
  EXPECT_EQ(cg.iterate(tolC, tolC).code(), ConjugateGradient::NegativeCurvature);
  EXPECT_EQ(cg.x()[0], 0.0);
}
