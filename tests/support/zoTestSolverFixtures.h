#pragma once

// Small systems shared by the solver tests.

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/alg/solver/zoGeomSparseMatrix.h"

namespace zoTest {

// A dense copy of m, row-major.
inline std::vector<double> denseOf(zoGeom::SparseMatrix const& m) {
  int const n = m.size();
  std::vector<double> d(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      d[static_cast<std::size_t>(i) * n + j] = m.getElement(i, j);
  return d;
}

// Fills m (already n x n) with a random sparse symmetric matrix: about degree off-diagonal
// entries per row, each in [-1, 1] (mMatrix: in [-1, 0)), and a diagonal of the row's absolute
// off-diagonal sum plus shift, so that it is positive definite. Entries go in random order.
inline void fillRandomSpd(zoGeom::SparseMatrix& m, int degree, double shift, bool mMatrix,
                          unsigned seed) {
  int const n = m.size();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> absSum(static_cast<std::size_t>(n), 0.0);
  for (int e = 0; e < n * degree / 2; ++e) {
    int const i = pick(rng), j = pick(rng);
    if (i == j)
      continue;
    double v = value(rng);
    if (mMatrix)
      v = -std::fabs(v) - 1e-3;
    m.addToElement(i, j, v);
    m.addToElement(j, i, v);
    absSum[i] += std::fabs(v);
    absSum[j] += std::fabs(v);
  }
  for (int i = 0; i < n; ++i)
    m.addToElement(i, i, absSum[i] + shift);
}

// The solution of m y = b through m's dense Cholesky factor; empty when m does not factor.
inline std::vector<double> denseSolve(zoGeom::SparseMatrix const& m, std::vector<double> b) {
  zoGeom::SparseMatrix l;
  if (!m.choleskyFactorization(l))
    return {};
  int const n = m.size();
  std::vector<double> const L = denseOf(l);
  auto at = [&](int i, int j) { return L[static_cast<std::size_t>(i) * n + j]; };
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k)
      b[i] -= at(i, k) * b[k];
    b[i] /= at(i, i);
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k)
      b[i] -= at(k, i) * b[k];
    b[i] /= at(i, i);
  }
  return b;
}

} // namespace zoTest
