/*
 * Checks the interpolation class along two paths: through an object (setInput,
 * setInterpolationHint, evaluate) and through its class-level functions on raw arrays. Expected
 * values come from closed forms, from polynomials the methods must reproduce, or from an
 * independent dense solve. The raw functions work in two stages: divdiff, cubic_nak or
 * cubic_clamped fills coefficient arrays, which nf_eval or spline_eval then reads together with
 * the same abscissae. The object path is also compared with the raw spline functions, which ties
 * the two together.
 */
#include "Geometry/alg/planar/zoGeomInterpolateAlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using zoGeom::InterpolateAlg;
using zoLinear::Point2Flt;

using Hint = InterpolateAlg::EInterpolationHint;

// Builds a new object for each call, so no coefficients carry over from one hint or point set to
// the next. Reuse of one object is tested separately in NewInputRebuildsCoefficients.
double evalAt(std::vector<Point2Flt> const& pts, Hint hint, double x) {
  InterpolateAlg alg;
  alg.setInput(pts);
  alg.setInterpolationHint(hint);
  return alg.evaluate(x);
}

// y = x^2 at 0..3: the polynomials and the spline give 2.5^2, the linear piece (4 + 9) / 2.
TEST(InterpolateAlg, ParabolaThroughFourPoints) {
  std::vector<Point2Flt> const p{{0, 0}, {1, 1}, {2, 4}, {3, 9}};
  EXPECT_NEAR(evalAt(p, InterpolateAlg::eNeville, 2.5), 6.25, 1e-12);
  EXPECT_NEAR(evalAt(p, InterpolateAlg::eNewton, 2.5), 6.25, 1e-12);
  EXPECT_NEAR(evalAt(p, InterpolateAlg::eLinear, 2.5), 6.5, 1e-12);
  EXPECT_NEAR(evalAt(p, InterpolateAlg::eSpline, 2.5), 6.25, 1e-12);
  EXPECT_NEAR(evalAt(p, static_cast<Hint>(17), 2.5), 6.25, 1e-12); // any other value: spline
}

// The last piece, from (1, 1) to (2, 0), extends to x = 3: 0 - 1 = -1; the first to x = -1.
TEST(InterpolateAlg, LinearExtendsTheEndPieces) {
  std::vector<Point2Flt> const p{{0, 0}, {1, 1}, {2, 0}};
  EXPECT_DOUBLE_EQ(evalAt(p, InterpolateAlg::eLinear, 3.0), -1.0);
  EXPECT_DOUBLE_EQ(evalAt(p, InterpolateAlg::eLinear, -1.0), -1.0);
  EXPECT_DOUBLE_EQ(evalAt(p, InterpolateAlg::eLinear, 1.0), 1.0);
  // Two points give Newton a straight line, here y = x + 2, so x = 10 yields 12.
  EXPECT_DOUBLE_EQ(evalAt({{0, 2}, {4, 6}}, InterpolateAlg::eNewton, 10.0), 12.0);
}

// Random polynomials of degree n - 1 through n random abscissae are reproduced anywhere near.
TEST(InterpolateAlg, NevilleAndNewtonReproducePolynomials) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n = 1; n <= 7; ++n) {
    std::vector<double> coef((size_t)n);
    for (double& c : coef)
      c = u(rng);
    // Horner's scheme from the highest power down: coef[k] belongs to x^k.
    auto poly = [&](double x) {
      double r = 0;
      for (int k = n - 1; k >= 0; --k)
        r = r * x + coef[(size_t)k];
      return r;
    };
    std::vector<double> x((size_t)n), y((size_t)n), dd((size_t)n);
    // Each abscissa stays within 0.4 of its index i, so neighbours are at least about 0.2 apart
    // and in increasing order. Equal abscissae would make a divided difference divide by zero.
    for (int i = 0; i < n; ++i)
      x[(size_t)i] = i + 0.5 * u(rng) * 0.8;
    for (int i = 0; i < n; ++i)
      y[(size_t)i] = poly(x[(size_t)i]);
    // Must run before nf_eval, which reads the coefficients written to dd; neville needs only x
    // and y.
    InterpolateAlg::divdiff(n, x.data(), y.data(), dd.data());
    // The knots lie between -0.4 and n - 0.6, so the first and last probes test extrapolation.
    for (double t = -1.0; t <= n; t += 0.37) {
      // The error bound grows with the value; the added 1 keeps it from vanishing near a root.
      double const scale = 1.0 + std::fabs(poly(t));
      EXPECT_NEAR(InterpolateAlg::neville(n, x.data(), y.data(), t), poly(t), 1e-9 * scale);
      EXPECT_NEAR(InterpolateAlg::nf_eval(n, x.data(), dd.data(), t), poly(t), 1e-9 * scale);
    }
  }
}

// Coefficients run from the constant a up to the cubic term d. slope is the exact derivative,
// which the clamped spline needs at its ends: for d = 1 and the rest 0, x = 2 gives value 8 and
// slope 12.
struct Cubic {
  double a, b, c, d;
  double operator()(double x) const { return ((d * x + c) * x + b) * x + a; }
  double slope(double x) const { return (3 * d * x + 2 * c) * x + b; }
};

// Uneven knots of a cubic: not-a-knot and clamped (with the true end slopes) reproduce it, also
// beyond the ends and at the knots.
TEST(InterpolateAlg, SplinesReproduceCubics) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-2, 2), gap(0.2, 1.5);
  for (int trial = 0; trial < 10; ++trial) {
    Cubic const f{u(rng), u(rng), u(rng), u(rng)};
    // Starts at 4 because cubic_nak writes nothing for fewer points.
    int const n = 4 + trial;
    std::vector<double> x((size_t)n), y((size_t)n), b((size_t)n), c((size_t)n), d((size_t)n);
    x[0] = u(rng);
    for (int i = 1; i < n; ++i)
      x[(size_t)i] = x[(size_t)i - 1] + gap(rng);
    std::vector<Point2Flt> pts;
    for (int i = 0; i < n; ++i) {
      y[(size_t)i] = f(x[(size_t)i]);
      // Rounding to float moves the points slightly off the cubic, so results from pts cannot be
      // held to the 1e-9 bound against f.
      pts.emplace_back(static_cast<float>(x[(size_t)i]), static_cast<float>(y[(size_t)i]));
    }
    // Starts with the knots themselves, where two pieces meet, then adds a sweep from 1 before the
    // first to nearly 1 past the last.
    std::vector<double> probes(x);
    for (double t = x[0] - 1; t < x.back() + 1; t += 0.13)
      probes.push_back(t);

    InterpolateAlg::cubic_nak(n, x.data(), y.data(), b.data(), c.data(), d.data());
    for (double t : probes)
      EXPECT_NEAR(
          InterpolateAlg::spline_eval(n, x.data(), y.data(), b.data(), c.data(), d.data(), t), f(t),
          1e-9 * (1 + std::fabs(f(t))));
    // Overwrites b, c and d, so the not-a-knot probes have to be finished by now.
    InterpolateAlg::cubic_clamped(n, x.data(), y.data(), b.data(), c.data(), d.data(),
                                  f.slope(x[0]), f.slope(x.back()));
    for (double t : probes)
      EXPECT_NEAR(
          InterpolateAlg::spline_eval(n, x.data(), y.data(), b.data(), c.data(), d.data(), t), f(t),
          1e-9 * (1 + std::fabs(f(t))));
    // The clamped spline through two points is the cubic Hermite piece.
    InterpolateAlg::cubic_clamped(2, x.data(), y.data(), b.data(), c.data(), d.data(),
                                  f.slope(x[0]), f.slope(x[1]));
    double const mid = 0.5 * (x[0] + x[1]);
    EXPECT_NEAR(
        InterpolateAlg::spline_eval(2, x.data(), y.data(), b.data(), c.data(), d.data(), mid),
        f(mid), 1e-9 * (1 + std::fabs(f(mid))));

    // The class evaluates the spline through the float points it was given.
    InterpolateAlg alg;
    alg.setInput(pts);
    std::vector<double> xf, yf;
    for (Point2Flt const& p : pts) {
      xf.push_back(p.x);
      yf.push_back(p.y);
    }
    // The coefficients are rebuilt from the widened float values, the same data the object holds,
    // so the comparison can be as tight as a few units in the last place.
    InterpolateAlg::cubic_nak(n, xf.data(), yf.data(), b.data(), c.data(), d.data());
    for (double t : probes)
      EXPECT_DOUBLE_EQ(
          alg.evaluate(t),
          InterpolateAlg::spline_eval(n, xf.data(), yf.data(), b.data(), c.data(), d.data(), t));
  }
}

TEST(InterpolateAlg, TridiagonalMatchesADenseSolve) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {1, 2, 3, 8}) {
    // For n = 1 there are no off-diagonal entries; the size of at least 1 still gives data() an
    // element to point to.
    std::vector<double> sub((size_t)std::max(n - 1, 1)), diag((size_t)n),
        super((size_t)std::max(n - 1, 1)), rhs((size_t)n);
    std::vector<std::vector<double>> a((size_t)n, std::vector<double>((size_t)n + 1, 0.0));
    for (int k = 0; k < n; ++k) {
      // The diagonal is at least 3 while the off-diagonals of a row sum to at most 2 in magnitude,
      // so the matrix is strictly diagonally dominant and has a unique solution.
      diag[(size_t)k] = 4 + u(rng);
      rhs[(size_t)k] = u(rng);
      a[(size_t)k][(size_t)k] = diag[(size_t)k];
      a[(size_t)k][(size_t)n] = rhs[(size_t)k];
      // sub[k] sits in row k + 1 and super[k] in row k, so both arrays are indexed from 0 to n -
      // 2.
      if (k + 1 < n) {
        sub[(size_t)k] = u(rng);
        super[(size_t)k] = u(rng);
        a[(size_t)k + 1][(size_t)k] = sub[(size_t)k];
        a[(size_t)k][(size_t)k + 1] = super[(size_t)k];
      }
    }
    // Gauss-Jordan with partial pivoting on the augmented matrix.
    for (int col = 0; col < n; ++col) {
      int piv = col;
      for (int r = col + 1; r < n; ++r)
        if (std::fabs(a[(size_t)r][(size_t)col]) > std::fabs(a[(size_t)piv][(size_t)col]))
          piv = r;
      std::swap(a[(size_t)col], a[(size_t)piv]);
      for (int r = 0; r < n; ++r) {
        if (r == col)
          continue;
        // Taken before the inner loop, whose first step already changes the entry it is computed
        // from.
        double const f = a[(size_t)r][(size_t)col] / a[(size_t)col][(size_t)col];
        for (int k = col; k <= n; ++k)
          a[(size_t)r][(size_t)k] -= f * a[(size_t)col][(size_t)k];
      }
    }
    // The solution replaces the right-hand side in rhs. The dense solve works on its own copy and
    // leaves a diagonal matrix, hence the division by the pivot below.
    InterpolateAlg::tridiagonal(n, sub.data(), diag.data(), super.data(), rhs.data());
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(rhs[(size_t)k], a[(size_t)k][(size_t)n] / a[(size_t)k][(size_t)k], 1e-12);
  }
}

// setInput drops the kept coefficients of every method; a hint change keeps them all.
TEST(InterpolateAlg, NewInputRebuildsCoefficients) {
  InterpolateAlg alg;
  alg.setInput({{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}});
  for (Hint h : {InterpolateAlg::eSpline, InterpolateAlg::eNewton}) {
    alg.setInterpolationHint(h);
    EXPECT_NEAR(alg.evaluate(1.5), 2.25, 1e-12);
  }
  // Now y = 2x + 1, with the same number of points and the same abscissae as before, so only the
  // new ordinates can expose stale coefficients. All four methods agree on a straight line: 4 at x
  // = 1.5.
  alg.setInput({{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 9}});
  for (Hint h : {InterpolateAlg::eSpline, InterpolateAlg::eNewton, InterpolateAlg::eNeville,
                 InterpolateAlg::eLinear}) {
    alg.setInterpolationHint(h);
    EXPECT_NEAR(alg.evaluate(1.5), 4.0, 1e-12);
  }
  // The points survive release: the next evaluation still gives 2 * 2.5 + 1 = 6.
  alg.release();
  alg.setInterpolationHint(InterpolateAlg::eSpline);
  EXPECT_NEAR(alg.evaluate(2.5), 6.0, 1e-12);
}

// Too few points for the method: the spline falls back to the polynomial through 1 to 3 points,
// the linear method to the value of its one point, and no point gives NaN.
TEST(InterpolateAlg, FewPointsFallBack) {
  std::vector<Point2Flt> const three{{0, 0}, {1, 1}, {2, 4}}, two{{1, 2}, {3, 6}}, one{{2, 5}};
  // The parabola through the three points gives 9; extending the last linear piece would give 7.
  EXPECT_NEAR(evalAt(three, InterpolateAlg::eSpline, 3.0), 9.0, 1e-12);
  EXPECT_NEAR(evalAt(two, InterpolateAlg::eSpline, 0.0), 0.0, 1e-12);
  for (Hint h : {InterpolateAlg::eSpline, InterpolateAlg::eNeville, InterpolateAlg::eNewton,
                 InterpolateAlg::eLinear}) {
    SCOPED_TRACE(h);
    EXPECT_DOUBLE_EQ(evalAt(one, h, -7.0), 5.0);
    EXPECT_TRUE(std::isnan(evalAt({}, h, 1.0)));
  }
}

// The class-level operations refuse n below their minimum: NaN, or nothing written.
TEST(InterpolateAlg, ClassLevelOperationsRefuseTooFewPoints) {
  double x[4] = {0, 1, 2, 3}, y[4] = {1, 2, 0, 5};
  // The 7s are markers: any write by a refused call shows up in the loop below.
  double b[4] = {7, 7, 7, 7}, c[4] = {7, 7, 7, 7}, d[4] = {7, 7, 7, 7};
  for (int n : {0, 1, 2, 3})
    InterpolateAlg::cubic_nak(n, x, y, b, c, d);
  for (int n : {0, 1})
    InterpolateAlg::cubic_clamped(n, x, y, b, c, d, 0, 0);
  InterpolateAlg::divdiff(0, x, y, b);
  InterpolateAlg::tridiagonal(0, b, c, d, b);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(b[k] == 7 && c[k] == 7 && d[k] == 7) << k;
  EXPECT_TRUE(std::isnan(InterpolateAlg::neville(0, x, y, 1)));
  EXPECT_TRUE(std::isnan(InterpolateAlg::nf_eval(0, x, b, 1)));
  EXPECT_TRUE(std::isnan(InterpolateAlg::simpleLinear(1, x, y, 1)));
  EXPECT_TRUE(std::isnan(InterpolateAlg::spline_eval(1, x, y, b, c, d, 1)));
  EXPECT_TRUE(std::isnan(InterpolateAlg::neville(3, nullptr, y, 1)));
}

} // namespace
