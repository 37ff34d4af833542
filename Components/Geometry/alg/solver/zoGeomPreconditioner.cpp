// Jacobi and IC(0) preconditioners.
// IC(0) follows the row-by-row (upper, "U^T U") form: row i is updated by every earlier row j
// whose entry in column i is stored, in ascending j, then its pivot is rooted and its
// off-diagonals divided by it. Instead of visiting all earlier rows (quadratic in n), the earlier
// rows with an entry in column i come from an index of U's entries by column built once; rows
// whose U(j, i) is 0 change nothing and are skipped. The arithmetic and its order are unchanged.
// Departure: a pivot <= 0 or not finite restarts the factorisation on a diagonally scaled A, a
// bounded number of times (a strictly diagonally dominant scaling always factors).

#include "Geometry/alg/solver/zoGeomPreconditioner.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "Geometry/alg/solver/zoGeomSparsePackedPrivate.h"

namespace zoGeom {

Preconditioner::~Preconditioner() = default;

// ---- Diagonal ----

DiagonalPreconditioner::DiagonalPreconditioner(SparseMatrix const& a)
    : m_inverseDiagonal(a.size()) {
  for (int i = 0; i < a.size(); ++i) {
    double d = 0.0;
    m_inverseDiagonal[i] =
        a.getElement(i, i, d) ? 1.0 / d : std::numeric_limits<double>::infinity();
  }
}

DiagonalPreconditioner::~DiagonalPreconditioner() = default;

void DiagonalPreconditioner::applyInverse(NVector const& r, NVector& z) const {
  int const n = r.size();
  assert(n <= m_inverseDiagonal.size() && z.size() >= n);
  if (n > m_inverseDiagonal.size() || z.size() < n)
    return;
  double const* d = m_inverseDiagonal.data();
  double const* pr = r.data();
  double* pz = z.data();
  for (int i = 0; i < n; ++i)
    pz[i] = d[i] * pr[i];
}

// ---- Incomplete Cholesky ----

namespace {

// Rows of a triangular factor without their diagonal, plus the divisor of each row.
struct TriangularRows {
  zo::vector<long> start;
  zo::vector<int> column;
  zo::vector<double> value;
  zo::vector<double> divisor;

  // The row's entry with column i gives the divisor (the last such, 0 when none); the others are
  // kept in row order.
  void assign(SparsePacked const& m) {
    int const n = m.n;
    start.assign(static_cast<std::size_t>(n) + 1, 0);
    divisor.assign(static_cast<std::size_t>(n), 0.0);
    column.clear();
    value.clear();
    column.reserve(m.column.size());
    value.reserve(m.value.size());
    for (int i = 0; i < n; ++i) {
      for (long k = m.start[i]; k < m.start[i + 1]; ++k) {
        if (m.column[k] == i) {
          divisor[i] = m.value[k];
        } else {
          column.push_back(m.column[k]);
          value.push_back(m.value[k]);
        }
      }
      start[i + 1] = static_cast<long>(column.size());
    }
  }

  // z[i] = (z[i] - sum over the row of z[c] v) / divisor, rows in the given order.
  void substitute(int i, double* z) const {
    double s = z[i];
    for (long k = start[i]; k < start[i + 1]; ++k)
      s = s - z[column[k]] * value[k];
    z[i] = s / divisor[i];
  }
};

struct PackedFactors : zo::ImplBase {
  TriangularRows lower;
  TriangularRows upper;
};

// U's pattern with an index of its entries by column, for the factorisation.
class IncompleteFactor {
public:
  explicit IncompleteFactor(SparseMatrix const& a) {
    SparseMatrix upper(a.size());
    a.getUpperTriangular(upper);
    m_u.assign(upper);
    int const n = m_u.n;
    m_diagonal.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
      for (long k = m_u.start[i]; k < m_u.start[i + 1]; ++k)
        if (m_u.column[k] == i && m_diagonal[i] < 0)
          m_diagonal[i] = k;
    buildColumnIndex();
    m_original = m_u.value;
  }

  // A shift can only help when every value is finite and every non-empty row has a positive
  // diagonal entry: then a large enough one makes the matrix strictly diagonally dominant.
  bool shiftCanHelp() const {
    for (int i = 0; i < m_u.n; ++i) {
      if (m_u.start[i] == m_u.start[i + 1])
        continue;
      if (m_diagonal[i] < 0 || !(m_original[m_diagonal[i]] > 0.0))
        return false;
      for (long k = m_u.start[i]; k < m_u.start[i + 1]; ++k)
        if (!std::isfinite(m_original[k]))
          return false;
    }
    return true;
  }

  // Factors A with its diagonal entries scaled by (1 + shift). Returns whether every pivot was
  // positive and finite; with stopAtBadPivot it stops at the first that is not.
  bool factor(double shift, bool stopAtBadPivot) {
    m_u.value = m_original;
    if (shift > 0.0)
      for (int i = 0; i < m_u.n; ++i)
        for (long k = m_u.start[i]; k < m_u.start[i + 1]; ++k)
          if (m_u.column[k] == i)
            m_u.value[k] *= 1.0 + shift;
    bool ok = true;
    int const n = m_u.n;
    double* val = m_u.value.data();
    int const* col = m_u.column.data();
    for (int i = 0; i < n; ++i) {
      long const b = m_u.start[i], e = m_u.start[i + 1];
      for (long t = m_colStart[i]; t < m_colStart[i + 1]; ++t) {
        int const j = m_colRow[t];
        double const a = val[m_colPos[t]];
        // value - U(j, k) * 0 is value for finite factors: nothing to do.
        if (a == 0.0)
          continue;
        long const jb = m_u.start[j], je = m_u.start[j + 1];
        for (long k = b; k < e; ++k) {
          if (val[k] == 0.0)
            continue;
          double ujk = 0.0;
          for (long q = je; q-- > jb;)
            if (col[q] == col[k]) {
              ujk = val[q];
              break;
            }
          val[k] = val[k] - ujk * a;
        }
      }
      double d = 0.0;
      if (m_diagonal[i] >= 0) {
        double const s = val[m_diagonal[i]];
        if (!(s > 0.0) || !std::isfinite(s)) {
          ok = false;
          if (stopAtBadPivot)
            return false;
        }
        d = std::sqrt(s);
        val[m_diagonal[i]] = d;
      }
      for (long k = b; k < e; ++k)
        if (col[k] != i)
          val[k] = val[k] / d;
    }
    return ok;
  }

  SparsePacked const& packed() const { return m_u; }

private:
  // For each column c, the rows j < c holding it (the last occurrence in row j), ascending j.
  void buildColumnIndex() {
    int const n = m_u.n;
    zo::vector<int> seen(static_cast<std::size_t>(n), -1);
    m_colStart.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::fill(seen.begin(), seen.end(), -1);
      zo::vector<long> fill;
      if (pass == 1) {
        for (int c = 0; c < n; ++c)
          m_colStart[c + 1] += m_colStart[c];
        m_colRow.resize(static_cast<std::size_t>(m_colStart[n]));
        m_colPos.resize(static_cast<std::size_t>(m_colStart[n]));
        fill.assign(m_colStart.begin(), m_colStart.end() - 1);
      }
      for (int j = 0; j < n; ++j)
        for (long k = m_u.start[j + 1]; k-- > m_u.start[j];) {
          int const c = m_u.column[k];
          if (c <= j || seen[c] == j)
            continue;
          seen[c] = j;
          if (pass == 0) {
            ++m_colStart[c + 1];
          } else {
            m_colRow[fill[c]] = j;
            m_colPos[fill[c]++] = k;
          }
        }
    }
  }

  SparsePacked m_u;
  zo::vector<double> m_original;
  zo::vector<long> m_diagonal;
  zo::vector<long> m_colStart;
  zo::vector<int> m_colRow;
  zo::vector<long> m_colPos;
};

} // namespace

IncompleteCholeskyPreconditioner::IncompleteCholeskyPreconditioner(SparseMatrix const& a)
    : m_lower(a.size()), m_upper(a.size()) {
  IncompleteFactor f(a);
  if (!f.factor(0.0, true)) {
    bool ok = false;
    if (f.shiftCanHelp()) {
      // 1e-3 is small beside any useful diagonal; doubling reaches diagonal dominance within
      // log2(dominance ratio / 1e-3) restarts. The bound only stops a runaway on overflow.
      double const firstShift = 1e-3, lastShift = 1e300;
      for (double s = firstShift; s < lastShift && !ok; s *= 2.0) {
        ok = f.factor(s, true);
        m_shift = s;
      }
    }
    if (!ok) {
      m_shift = 0.0;
      f.factor(0.0, false);
    }
  }

  SparsePacked const& u = f.packed();
  u.writeTo(m_upper);
  for (int i = 0; i < u.n; ++i)
    for (long k = u.start[i]; k < u.start[i + 1]; ++k)
      SparsePacked::append(m_lower, u.column[k], i, u.value[k]);

  auto packed = std::make_unique<PackedFactors>();
  packed->upper.assign(u);
  SparsePacked lower;
  lower.assign(m_lower);
  packed->lower.assign(lower);
  m_packed = std::move(packed);
}

IncompleteCholeskyPreconditioner::~IncompleteCholeskyPreconditioner() = default;

void IncompleteCholeskyPreconditioner::applyInverse(NVector const& r, NVector& z) const {
  int const n = m_lower.size();
  assert(r.size() == n && z.size() >= n);
  if (r.size() != n || z.size() < n)
    return;
  auto const& f = static_cast<PackedFactors const&>(*m_packed);
  double* pz = z.data();
  double const* pr = r.data();
  for (int i = 0; i < n; ++i) {
    pz[i] = pr[i];
    f.lower.substitute(i, pz);
  }
  for (int j = n - 1; j >= 0; --j)
    f.upper.substitute(j, pz);
}

} // namespace zoGeom
