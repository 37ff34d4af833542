#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "Geometry/alg/solver/zoGeomSparseMatrix.h"
#include "support/zoTestSolverFixtures.h"

using zoGeom::Array;
using zoGeom::NVector;
using zoGeom::Remap;
using zoGeom::SparseMatrix;

namespace {

std::string captureCout(SparseMatrix const& m) {
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  m.dumpRowLengths();
  std::cout.rdbuf(old);
  return out.str();
}

} // namespace

TEST(SparseMatrix, AddLookupAndCount) {
  SparseMatrix m(3);
  m.addToElement(1, 2, 1.5);
  m.addToElement(1, 0, 2.0);
  m.addToElement(1, 2, -1.5); // the same position: one entry, now 0
  EXPECT_EQ(m.nnz(), 2);      // the zero entry stays stored
  double v = 7.0;
  EXPECT_TRUE(m.getElement(1, 2, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(m.getElement(1, 0), 2.0);
  v = 7.0;
  EXPECT_FALSE(m.getElement(0, 0, v));
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(m.getElement(2, 1), 0.0);

  // copyRow writes the row from its last entry to its first; copyColumn reads each row.
  NVector row(1), col(1);
  m.copyRow(1, row);
  ASSERT_EQ(row.size(), 3);
  EXPECT_EQ(row[0], 2.0);
  EXPECT_EQ(row[2], 0.0);
  m.copyColumn(0, col);
  EXPECT_EQ(col[1], 2.0);
  EXPECT_EQ(col[0], 0.0);

  m.setToZero(-4);
  EXPECT_EQ(m.size(), 0);
  EXPECT_EQ(m.nnz(), 0);
}

// Indices outside 0..n-1 and short vectors are ignored (and assert in debug builds).
TEST(SparseMatrix, BadIndicesAndShortVectorsAreIgnored) {
  SparseMatrix m(2);
  m.addToElement(0, 0, 1.0);
  m.addToElement(1, 0, 3.0);
  EXPECT_DEBUG_DEATH(m.addToElement(2, 0, 1.0), "");
  EXPECT_DEBUG_DEATH(m.addToElement(0, -1, 1.0), "");
  NVector shortX(1), y(2);
  y[0] = 9.0;
  EXPECT_DEBUG_DEATH(m.getMatrixTimesVector(shortX, y), "");
  NVector twoA(2), twoB(2), v(3);
  EXPECT_DEBUG_DEATH(v.setToVectorPlusScalarTimesVector(twoA, 1.0, twoB), "");
  NVector untouched(2);
  untouched[0] = 5.0;
  EXPECT_DEBUG_DEATH(m.copyRow(2, untouched), "");
#ifdef NDEBUG
  EXPECT_EQ(m.nnz(), 2);
  EXPECT_EQ(m.getElement(5, 0), 0.0);
  EXPECT_EQ(y[0], 9.0);
  EXPECT_EQ(untouched.size(), 2);
  EXPECT_EQ(untouched[0], 5.0);
  EXPECT_EQ(m.vectorDotMatrixTimesVector(shortX, y), 0.0);
  EXPECT_EQ(v.dot(twoA), 0.0);
#endif
}

TEST(SparseMatrix, Products) {
  // A = [[2, -1], [0, 3]], x = (1, 2): A x = (0, 6), b - A x = (1, -5) for b = (1, 1),
  // u^T A x = 1 * 0 + 1 * 6 = 6 for u = (1, 1).
  SparseMatrix m(2);
  m.addToElement(0, 1, -1.0);
  m.addToElement(0, 0, 2.0);
  m.addToElement(1, 1, 3.0);
  NVector x(2), b(2), y(2), r(2);
  x[0] = 1.0;
  x[1] = 2.0;
  b[0] = b[1] = 1.0;
  m.getMatrixTimesVector(x, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 6.0);
  m.getVectorMinusMatrixTimesVector(b, x, r);
  EXPECT_EQ(r[0], 1.0);
  EXPECT_EQ(r[1], -5.0);
  EXPECT_EQ(m.vectorDotMatrixTimesVector(b, x), 6.0);
}

// Dots and updates run from the last index down: 1e16 + 1 - 1e16 ... reproduces only that way.
TEST(NVector, SumsRunFromTheLastIndexDown) {
  NVector a(3), ones(3);
  a[0] = 1e16;
  a[1] = 1.0;
  a[2] = -1e16;
  ones[0] = ones[1] = ones[2] = 1.0;
  // From the end: -1e16 + 1 = -1e16 (1 is lost), + 1e16 = 0. Ascending would give 0 as well
  // ((1e16 + 1) - 1e16 = 0), so a third arrangement tells them apart: (1, -1e16, 1e16).
  EXPECT_EQ(a.dot(ones), 0.0);
  a[0] = 1.0;
  a[1] = -1e16;
  a[2] = 1e16;
  // From the end: 1e16 - 1e16 = 0, + 1 = 1; ascending: (1 - 1e16) + 1e16 = 0.
  EXPECT_EQ(a.dot(ones), 1.0);

  NVector y(3);
  y.setToVectorPlusScalarTimesVector(a, 2.0, ones);
  EXPECT_EQ(y[0], 3.0);
  y.setToVectorPlusScalarTimesVector(y, -1.0, ones); // in place
  EXPECT_EQ(y[0], 2.0);

  NVector n(3);
  n[0] = -4.0;
  n[1] = 2.0;
  EXPECT_EQ(n.infinityNorm(), 4.0);
  EXPECT_EQ(NVector(0).infinityNorm(), 0.0);
  n[2] = std::nan("");
  EXPECT_TRUE(std::isnan(n.infinityNorm()));
}

// copy without rows and columns, against a dense reference; repeated and out-of-range indices.
TEST(SparseMatrix, CopyWithRemovalMatchesDenseReference) {
  int const n = 9;
  SparseMatrix m(n);
  zoTest::fillRandomSpd(m, 4, 0.5, false, 11u);
  m.addToElement(2, 7, 0.25); // not symmetric: rows and columns must not be swapped

  struct Case {
    std::vector<int> removed;
    std::vector<int> effective; // distinct, in range, sorted
    bool outOfRange = false;    // asserts in debug builds
  };
  std::vector<Case> const cases = {
      {{}, {}},
      {{4}, {4}},
      {{8, 0, 3}, {0, 3, 8}},
      {{5, 1, 5}, {1, 5}},         // repeated: counted once
      {{-2, 6, 9, 40}, {6}, true}, // out of range: ignored
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  std::vector<double> const dense = zoTest::denseOf(m);
  for (Case const& c : cases) {
    Array<int> removed(static_cast<int>(c.removed.size()));
    for (int k = 0; k < removed.size(); ++k)
      removed[k] = c.removed[k];
    SparseMatrix out(1);
    Remap remap;
    if (c.outOfRange) {
      EXPECT_DEBUG_DEATH(out.copy(m, removed, remap), "");
#ifndef NDEBUG
      continue;
#endif
    } else {
      out.copy(m, removed, remap);
    }
    int const kept = n - static_cast<int>(c.effective.size());
    ASSERT_EQ(out.size(), kept);
    ASSERT_EQ(remap.size(), n);
    EXPECT_EQ(remap.getNumNew(), kept);
    std::vector<int> old;
    for (int i = 0, f = 0; i < n; ++i) {
      bool const gone = std::find(c.effective.begin(), c.effective.end(), i) != c.effective.end();
      EXPECT_EQ(remap(i), gone ? -1 : f) << "old index " << i;
      if (!gone) {
        old.push_back(i);
        ++f;
      }
    }
    int stored = 0;
    for (int i = 0; i < kept; ++i)
      for (int j = 0; j < kept; ++j) {
        double v = 0.0;
        bool const s = out.getElement(i, j, v);
        double const want = dense[static_cast<std::size_t>(old[i]) * n + old[j]];
        double mv = 0.0;
        EXPECT_EQ(s, m.getElement(old[i], old[j], mv)) << i << "," << j;
        EXPECT_EQ(v, want) << i << "," << j;
        stored += s;
      }
    EXPECT_EQ(out.nnz(), stored);
  }
}

// Kept entries come out in reverse order, which shows in a row sum that depends on its order:
// row 0 stored as columns 1, 0, 2, 3 with values 1, 1e16, -1e16, 5; column 3 removed.
//   stored order   ((1 + 1e16) - 1e16) = 0      (the 1 is absorbed by 1e16)
//   reversed order ((-1e16 + 1e16) + 1) = 1
TEST(SparseMatrix, CopyReversesRowsAndMayCopyItself) {
  SparseMatrix m(4);
  m.addToElement(0, 1, 1.0);
  m.addToElement(0, 0, 1e16);
  m.addToElement(0, 2, -1e16);
  m.addToElement(0, 3, 5.0);
  m.addToElement(3, 3, 2.0);
  NVector ones(4), y(4);
  for (int i = 0; i < 4; ++i)
    ones[i] = 1.0;
  SparseMatrix kept;
  kept.copy(m);
  kept.addToElement(0, 3, -5.0); // drop the 5 from the sum, keeping the order
  kept.getMatrixTimesVector(ones, y);
  EXPECT_EQ(y[0], 0.0);

  Array<int> removed(1);
  removed[0] = 3;
  Remap remap;
  m.copy(m, removed, remap); // m is its own source
  ASSERT_EQ(m.size(), 3);
  EXPECT_EQ(remap(3), -1);
  EXPECT_EQ(remap(2), 2);
  EXPECT_EQ(m.nnz(), 3);
  NVector ones3(3), y3(3);
  ones3[0] = ones3[1] = ones3[2] = 1.0;
  m.getMatrixTimesVector(ones3, y3);
  EXPECT_EQ(y3[0], 1.0);

  // An empty list keeps every entry (reversed) and gives the identity remap.
  SparseMatrix same;
  same.copy(m, Array<int>(), remap);
  EXPECT_EQ(same.nnz(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(remap(i), i);
  same.getMatrixTimesVector(ones3, y3);
  EXPECT_EQ(y3[0], 0.0); // reversed twice

  // getUpperTriangular into a target that already holds a column: the later copy is read.
  SparseMatrix u(3);
  u.addToElement(0, 2, 100.0);
  m.getUpperTriangular(u);
  EXPECT_EQ(u.nnz(), 4);
  EXPECT_EQ(u.getElement(0, 2), -1e16);
}

TEST(SparseMatrix, TransposeAndUpperTriangle) {
  SparseMatrix m(3);
  m.addToElement(0, 1, 1.0);
  m.addToElement(2, 0, 2.0);
  m.addToElement(1, 1, 3.0);
  SparseMatrix t(7);
  m.transpose(t);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t.getElement(1, 0), 1.0);
  EXPECT_EQ(t.getElement(0, 2), 2.0);
  EXPECT_EQ(t.getElement(2, 0), 0.0);
  EXPECT_EQ(t.nnz(), 3);
  m.transpose(m);
  EXPECT_EQ(m.getElement(0, 2), 2.0);

  SparseMatrix u(3);
  m.getUpperTriangular(u); // m is now [[0,0,2],[1,3,0],[0,0,0]]
  EXPECT_EQ(u.nnz(), 2);
  EXPECT_EQ(u.getElement(0, 2), 2.0);
  EXPECT_EQ(u.getElement(1, 1), 3.0);
  SparseMatrix small(2);
  EXPECT_DEBUG_DEATH(m.getUpperTriangular(small), "");
}

TEST(SparseMatrix, SymmetryAndMMatrixTests) {
  SparseMatrix s(2);
  s.addToElement(0, 1, 1.0);
  s.addToElement(1, 0, 1.0 + 5e-7);
  EXPECT_TRUE(s.isSymmetric());
  s.addToElement(1, 0, 5e-7); // now 1e-6 apart
  EXPECT_FALSE(s.isSymmetric());
  EXPECT_TRUE(SparseMatrix(0).isSymmetric());

  // Path Laplacian 0 - 1 - 2: every row sums to 0.
  SparseMatrix lap(3);
  for (int e = 0; e < 2; ++e) {
    lap.addToElement(e, e, 1.0);
    lap.addToElement(e + 1, e + 1, 1.0);
    lap.addToElement(e, e + 1, -1.0);
    lap.addToElement(e + 1, e, -1.0);
  }
  EXPECT_FALSE(lap.isMMatrix());
  lap.addToElement(2, 2, 0.5);
  EXPECT_TRUE(lap.isMMatrix());
  lap.addToElement(0, 2, 0.1); // positive off-diagonal
  EXPECT_FALSE(lap.isMMatrix());
  SparseMatrix zeroDiag(2);
  zeroDiag.addToElement(0, 0, 0.0);
  zeroDiag.addToElement(1, 1, 1.0);
  EXPECT_FALSE(zeroDiag.isMMatrix());
  SparseMatrix negativeSum(2);
  negativeSum.addToElement(0, 0, 1.0);
  negativeSum.addToElement(0, 1, -2.0);
  negativeSum.addToElement(1, 1, 3.0);
  EXPECT_FALSE(negativeSum.isMMatrix());
  EXPECT_FALSE(SparseMatrix(0).isMMatrix());
}

TEST(SparseMatrix, CholeskyFactorization) {
  // [[4, 2], [2, 3]]: L = [[2], [1, sqrt 2]].
  SparseMatrix a(2);
  a.addToElement(0, 0, 4.0);
  a.addToElement(0, 1, 2.0);
  a.addToElement(1, 0, 2.0);
  a.addToElement(1, 1, 3.0);
  SparseMatrix l;
  ASSERT_TRUE(a.choleskyFactorization(l));
  EXPECT_EQ(l.getElement(0, 0), 2.0);
  EXPECT_EQ(l.getElement(1, 0), 1.0);
  EXPECT_EQ(l.getElement(1, 1), std::sqrt(2.0));
  EXPECT_EQ(l.nnz(), 3);
  EXPECT_TRUE(a.isPositiveDefinite());

  SparseMatrix b(2);
  b.addToElement(0, 0, 1.0);
  b.addToElement(0, 1, 2.0);
  b.addToElement(1, 0, 2.0);
  b.addToElement(1, 1, 1.0);
  EXPECT_FALSE(b.choleskyFactorization(l));
  EXPECT_FALSE(b.isPositiveDefinite());

  // A random system: L L^T reproduces A to rounding, relative to A's largest entry.
  SparseMatrix r(40);
  zoTest::fillRandomSpd(r, 5, 0.1, false, 5u);
  ASSERT_TRUE(r.choleskyFactorization(l));
  std::vector<double> const A = zoTest::denseOf(r), L = zoTest::denseOf(l);
  double worst = 0.0, scale = 0.0;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      double s = 0.0;
      for (int k = 0; k < 40; ++k)
        s += L[i * 40 + k] * L[j * 40 + k];
      worst = std::max(worst, std::fabs(s - A[i * 40 + j]));
      scale = std::max(scale, std::fabs(A[i * 40 + j]));
    }
  EXPECT_LT(worst, 1e-12 * scale);
  r.choleskyFactorization(r); // into itself
  EXPECT_EQ(r.getElement(3, 3), l.getElement(3, 3));
}

TEST(SparseMatrix, TextDumps) {
  SparseMatrix one(1);
  one.addToElement(0, 0, -2.0);
  std::ostringstream dense;
  dense << one;
  EXPECT_EQ(dense.str(), "SparseMatrix{\n -2.0000000000\n}");

  SparseMatrix two(2);
  two.addToElement(1, 1, 1.0);
  two.addToElement(0, 0, 1.0);
  EXPECT_EQ(two.toMmaString().str(),
            "{\n{1.0000000000,0.0000000000},\n{0.0000000000,1.0000000000}\n}");
  std::ostringstream twoDense;
  twoDense << two;
  EXPECT_EQ(twoDense.str(),
            "SparseMatrix{\n  1.0000000000  0.0000000000\n  0.0000000000  1.0000000000\n}");
  EXPECT_EQ(SparseMatrix(0).toMmaString().str(), "{\n}");
  std::ostringstream empty;
  empty << SparseMatrix(0);
  EXPECT_EQ(empty.str(), "SparseMatrix{\n}");

  // Rows of lengths 2, 0, 1, 2.
  SparseMatrix h(4);
  h.addToElement(0, 0, 1.0);
  h.addToElement(0, 1, 1.0);
  h.addToElement(2, 2, 1.0);
  h.addToElement(3, 0, 1.0);
  h.addToElement(3, 3, 1.0);
  EXPECT_EQ(captureCout(h),
            "  total rows: 4  length 0: 1 rows  length 1: 1 rows  length 2: 2 rows");
  EXPECT_EQ(captureCout(SparseMatrix(0)), "  total rows: 0");

  NVector v(2);
  v[0] = 1.0;
  v[1] = 2.5;
  std::ostringstream vs;
  vs << v << NVector(0);
  EXPECT_EQ(vs.str(), "(1 2.5 )()");
}
