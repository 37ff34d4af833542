// One-dimensional interpolation. Neville's scheme costs O(n^2) per evaluation; the Newton form
// O(n^2) once (divided differences) and O(n) per evaluation; the splines O(n) once (a
// tridiagonal solve without pivoting, which the diagonally dominant spline systems do not need)
// and O(log n) per evaluation, as the interval is found by bisection rather than a scan.
// The not-a-knot conditions are eliminated into the first and last rows of the system for the
// inner second derivatives, which keeps it tridiagonal.

#include "Geometry/alg/planar/zoGeomInterpolateAlg.h"

#include <algorithm>
#include <limits>

namespace zoGeom {

namespace {

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

// The smallest i in 1 .. n-2 with t < x[i], or n-1 when there is none (n >= 2).
int findInterval(int n, double const* x, double t) {
  // The search leaves out the first and last abscissas, which clamps the result to a real
  // interval. With x = 0, 1, 2, 3, t = -5 gives 1, t = 1 gives 2 (a knot belongs to the piece on
  // its right) and t = 9 gives 3.
  return static_cast<int>(std::upper_bound(x + 1, x + n - 1, t) - x);
}

// Step 5 of both splines: d and b from c.
void splineFinish(int n, double const* y, double* b, double const* c, double* d, double const* h) {
  // Only entries 0 to n - 2 of b and d are written, one per interval, while c needs all n. b[k] is
  // the start slope that makes piece k reach y[k + 1].
  for (int k = 0; k + 1 < n; ++k) {
    d[k] = (c[k + 1] - c[k]) / (3.0 * h[k]);
    b[k] = (y[k + 1] - y[k]) / h[k] - h[k] * (2.0 * c[k] + c[k + 1]) / 3.0;
  }
}

} // namespace

InterpolateAlg::InterpolateAlg() = default;

InterpolateAlg::~InterpolateAlg() { release(); }

void InterpolateAlg::setInput(zo::vector<zoLinear::Point2Flt> const& points) {
  m_points = points;
  m_n = static_cast<int>(m_points.size());
  release();
}

// Nothing needs dropping here, because the Newton form and the spline keep their coefficients in
// separate arrays.
void InterpolateAlg::setInterpolationHint(EInterpolationHint hint) { m_hint = hint; }

// Empty arrays are how evaluate recognises work still to be done. The points and m_n stay, so an
// evaluation after release simply rebuilds what it needs.
void InterpolateAlg::release() {
  for (zo::vector<double>* a : {&m_x, &m_y, &m_coef, &m_b, &m_c, &m_d})
    zo::vector<double>().swap(*a);
}

double InterpolateAlg::evaluate(double x) {
  int const n = m_n;
  if (n < 1)
    return nan();
  if (m_x.empty()) {
    m_x.resize((size_t)n);
    m_y.resize((size_t)n);
    for (int i = 0; i < n; ++i) {
      m_x[(size_t)i] = m_points[(size_t)i].x;
      m_y[(size_t)i] = m_points[(size_t)i].y;
    }
  }
  double* const px = m_x.data();
  double* const py = m_y.data();
  switch (m_hint) {
  case eNewton:
    if (m_coef.empty()) {
      m_coef.resize((size_t)n);
      divdiff(n, px, py, m_coef.data());
    }
    return nf_eval(n, px, m_coef.data(), x);
  case eLinear:
    return n < 2 ? py[0] : simpleLinear(n, px, py, x);
  case eNeville:
    return neville(n, px, py, x);
  default:
    // The not-a-knot spline through 2 or 3 points is the polynomial through them.
    if (n < 4)
      return neville(n, px, py, x);
    // m_b stands for all three spline arrays, which are filled and emptied together.
    if (m_b.empty()) {
      m_b.resize((size_t)n);
      m_c.resize((size_t)n);
      m_d.resize((size_t)n);
      cubic_nak(n, px, py, m_b.data(), m_c.data(), m_d.data());
    }
    return spline_eval(n, px, py, m_b.data(), m_c.data(), m_d.data(), x);
  }
}

double InterpolateAlg::neville(int n, double* x, double* y, double t) {
  if (n < 1 || !x || !y)
    return nan();
  zo::vector<double> p(y, y + n);
  // After pass i, p[j] is the value at t of the polynomial through points j - i to j. j runs
  // downwards so that p[j - 1] still holds the previous pass's value. For (0,0), (1,1), (2,4) and
  // t = 3, the first pass gives 3 and 7 in p[1] and p[2], the second (3 * 7 - 1 * 3) / 2 = 9.
  for (int i = 1; i < n; ++i)
    for (int j = n - 1; j >= i; --j)
      p[(size_t)j] =
          ((t - x[j - i]) * p[(size_t)j] - (t - x[j]) * p[(size_t)j - 1]) / (x[j] - x[j - i]);
  return p[(size_t)n - 1];
}

void InterpolateAlg::divdiff(int n, double* x, double* y, double* coef) {
  if (n < 1 || !x || !y || !coef)
    return;
  std::copy(y, y + n, coef);
  // Overwriting from the top down keeps coef[j - 1] at the previous order until it has been used.
  // With x = 0, 1, 2, the values 0, 1, 4 become 0, 1, 3 and then 0, 1, 1.
  for (int i = 1; i < n; ++i)
    for (int j = n - 1; j >= i; --j)
      coef[j] = (coef[j] - coef[j - 1]) / (x[j] - x[j - i]);
}

double InterpolateAlg::nf_eval(int n, double* x, double* coef, double t) {
  if (n < 1 || !x || !coef)
    return nan();
  double r = coef[n - 1];
  // Nested multiplication from the highest coefficient; x must be the array, in the same order,
  // that divdiff was given. Coefficients 0, 1, 1 over x = 0, 1, 2 at t = 3 give 1, then 1 * 2 + 1
  // = 3, then 3 * 3 + 0 = 9.
  for (int i = n - 2; i >= 0; --i)
    r = r * (t - x[i]) + coef[i];
  return r;
}

double InterpolateAlg::simpleLinear(double x0, double y0, double x1, double y1, double t) {
  return y0 + (t - x0) * (y1 - y0) / (x1 - x0);
}

double InterpolateAlg::simpleLinear(int n, double* x, double* y, double t) {
  if (n < 2 || !x || !y)
    return nan();
  int const i = findInterval(n, x, t);
  return simpleLinear(x[i - 1], y[i - 1], x[i], y[i], t);
}

void InterpolateAlg::tridiagonal(int n, double* sub, double* diag, double* super, double* rhs) {
  if (n < 1 || !diag || !rhs || (n > 1 && (!sub || !super)))
    return;
  for (int k = 0; k + 1 < n; ++k) {
    // super[k] is scaled before the next pivot uses it, while sub[k] must still hold its original
    // value. The two therefore cannot share one array, even for a symmetric system.
    super[k] = super[k] / diag[k];
    diag[k + 1] = diag[k + 1] - super[k] * sub[k];
  }
  rhs[0] = rhs[0] / diag[0];
  for (int k = 1; k < n; ++k)
    rhs[k] = (rhs[k] - sub[k - 1] * rhs[k - 1]) / diag[k];
  for (int k = n - 2; k >= 0; --k)
    rhs[k] = rhs[k] - rhs[k + 1] * super[k];
}

void InterpolateAlg::cubic_nak(int n, double* x, double* y, double* b, double* c, double* d) {
  if (n < 4 || !x || !y || !b || !c || !d)
    return;
  int const m = n - 2;
  zo::vector<double> h((size_t)n - 1), sub((size_t)m), diag((size_t)m), super((size_t)m),
      rhs((size_t)m);
  for (int k = 0; k + 1 < n; ++k)
    h[(size_t)k] = x[k + 1] - x[k];
  for (int k = 0; k < m; ++k) {
    diag[(size_t)k] = 2.0 * (h[(size_t)k] + h[(size_t)k + 1]);
    rhs[(size_t)k] =
        3.0 * (y[k + 2] - y[k + 1]) / h[(size_t)k + 1] - 3.0 * (y[k + 1] - y[k]) / h[(size_t)k];
  }
  for (int k = 0; k + 1 < m; ++k)
    sub[(size_t)k] = super[(size_t)k] = h[(size_t)k + 1];
  double const h0 = h[0], h1 = h[1], hl = h[(size_t)n - 2], hl1 = h[(size_t)n - 3];
  // Not-a-knot gives c[0] = (1 + h0 / h1) c[1] - (h0 / h1) c[2]; substituting it into the first
  // row changes that row's diag and super, and the last row mirrors this. For y = x^3 at 0, 1, 2,
  // 3, diag becomes 6, the off-diagonals 0 and rhs 18, 36, so the inner c are 3 and 6.
  diag[0] += h0 + h0 * h0 / h1;
  super[0] -= h0 * h0 / h1;
  diag[(size_t)m - 1] += hl + hl * hl / hl1;
  sub[(size_t)m - 2] -= hl * hl / hl1;
  tridiagonal(m, sub.data(), diag.data(), super.data(), rhs.data());
  for (int k = 0; k < m; ++k)
    c[k + 1] = rhs[(size_t)k];
  // The eliminated end values can be recovered only after the inner solve. In the cubic example
  // they are 2 * 3 - 6 = 0 and 2 * 6 - 3 = 9.
  c[0] = (1.0 + h0 / h1) * c[1] - (h0 / h1) * c[2];
  c[n - 1] = (1.0 + hl / hl1) * c[n - 2] - (hl / hl1) * c[n - 3];
  splineFinish(n, y, b, c, d, h.data());
}

void InterpolateAlg::cubic_clamped(int n, double* x, double* y, double* b, double* c, double* d,
                                   double slope0, double slope1) {
  if (n < 2 || !x || !y || !b || !c || !d)
    return;
  zo::vector<double> h((size_t)n - 1), sub((size_t)n - 1), diag((size_t)n), super((size_t)n - 1);
  for (int k = 0; k + 1 < n; ++k) {
    h[(size_t)k] = x[k + 1] - x[k];
    sub[(size_t)k] = super[(size_t)k] = h[(size_t)k];
  }
  diag[0] = 2.0 * h[0];
  diag[(size_t)n - 1] = 2.0 * h[(size_t)n - 2];
  // The end rows state that the first and last pieces have slopes slope0 and slope1 at the outer
  // points. c serves as the right-hand side here and is replaced by the solution in tridiagonal.
  c[0] = 3.0 * (y[1] - y[0]) / h[0] - 3.0 * slope0;
  c[n - 1] = 3.0 * slope1 - 3.0 * (y[n - 1] - y[n - 2]) / h[(size_t)n - 2];
  for (int k = 0; k + 2 < n; ++k) {
    diag[(size_t)k + 1] = 2.0 * (h[(size_t)k] + h[(size_t)k + 1]);
    c[k + 1] =
        3.0 * (y[k + 2] - y[k + 1]) / h[(size_t)k + 1] - 3.0 * (y[k + 1] - y[k]) / h[(size_t)k];
  }
  tridiagonal(n, sub.data(), diag.data(), super.data(), c);
  splineFinish(n, y, b, c, d, h.data());
}

double InterpolateAlg::spline_eval(int n, double* x, double* y, double* b, double* c, double* d,
                                   double t) {
  if (n < 2 || !x || !y || !b || !c || !d)
    return nan();
  // Subtracting 1 turns the interval's right end into its left one, at most n - 2, so the
  // unwritten last entries of b and d are never read.
  int const i = findInterval(n, x, t) - 1;
  double const s = t - x[i];
  return ((s * d[i] + c[i]) * s + b[i]) * s + y[i];
}

} // namespace zoGeom
