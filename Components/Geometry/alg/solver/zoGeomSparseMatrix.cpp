// Sparse matrix of unsorted rows and dense vector. Lookups and addToElement scan a row from its
// end: O(row length). Products are O(nnz); choleskyFactorization is dense, O(n^3).
// Sums and updates run in fixed orders (vectors from the last index down, rows in row order) so
// that results reproduce to the last bit.

#include "Geometry/alg/solver/zoGeomSparseMatrix.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>

namespace zoGeom {

namespace {

// Row times x, summed in row order.
inline double rowTimes(zo::vector<SparseElement> const& row, double const* x) {
  // The columns are used unchecked as indices into x, so each caller first compares the length of
  // x with the matrix size. An empty row gives 0.
  double s = 0.0;
  for (SparseElement const& e : row)
    s += e.value * x[e.column];
  return s;
}

} // namespace

// ---- NVector ----

void NVector::setToZero(int n) {
  // Going through size 0 makes all n elements new ones, so no old value survives where the sizes
  // overlap.
  resize(0);
  resize(n);
}

double NVector::dot(NVector const& v) const {
  int const n = size();
  assert(v.size() >= n);
  // The test is repeated after the assert because asserts vanish when NDEBUG is defined; the other
  // checked operations below follow the same pattern.
  if (v.size() < n)
    return 0.0;
  double const* a = data();
  double const* b = v.data();
  double s = 0.0;
  for (int i = n - 1; i >= 0; --i)
    s += a[i] * b[i];
  return s;
}

double NVector::infinityNorm() const {
  double m = 0.0;
  double const* a = data();
  for (int i = 0, n = size(); i < n; ++i) {
    // Comparisons with NaN are false, so without this early return the maximum below would
    // silently skip a NaN element.
    if (std::isnan(a[i]))
      return a[i];
    if (std::fabs(a[i]) > m)
      m = std::fabs(a[i]);
  }
  return m;
}

void NVector::setToVectorPlusScalarTimesVector(NVector const& a, double s, NVector const& b) {
  int const n = size();
  assert(a.size() >= n && b.size() >= n);
  if (a.size() < n || b.size() < n)
    return;
  double* y = data();
  double const* pa = a.data();
  double const* pb = b.data();
  // Each step reads and writes index i only, which is why a or b may be this vector.
  for (int i = n - 1; i >= 0; --i)
    y[i] = pa[i] + s * pb[i];
}

std::ostream& operator<<(std::ostream& os, NVector const& v) {
  os << "(";
  for (int i = 0; i < v.size(); ++i)
    os << v[i] << " ";
  return os << ")";
}

// ---- SparseMatrix ----

SparseMatrix::SparseMatrix(int n) { setToZero(n); }

SparseMatrix::~SparseMatrix() = default;

void SparseMatrix::setToZero(int n) {
  // Clamping first keeps a negative n from turning into a huge unsigned row count below.
  m_n = n > 0 ? n : 0;
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_rows.resize(static_cast<std::size_t>(m_n));
}

int SparseMatrix::nnz() const {
  long long s = 0;
  for (auto const& row : m_rows)
    s += static_cast<long long>(row.size());
  return static_cast<int>(s);
}

// Row i is not range-checked here; callers do that first. The test k-- > 0 compares before it
// decrements, so an empty row ends the loop without using a wrapped index. The pointer is good
// only until the row next changes.
SparseElement const* SparseMatrix::find(int i, int j) const {
  auto const& row = m_rows[static_cast<std::size_t>(i)];
  for (std::size_t k = row.size(); k-- > 0;)
    if (row[k].column == j)
      return &row[k];
  return nullptr;
}

void SparseMatrix::addToElement(int i, int j, double v) {
  assert(inRange(i) && inRange(j));
  if (!inRange(i) || !inRange(j))
    return;
  // The cast is legitimate because this method is non-const. Updating in place keeps a column from
  // being stored twice in a row: adding 2 and then 3 at (0, 1) leaves one entry of 5.
  if (auto* e = const_cast<SparseElement*>(find(i, j)))
    e->value = v + e->value;
  else
    m_rows[static_cast<std::size_t>(i)].emplace_back(j, v);
}

double SparseMatrix::getElement(int i, int j) const {
  double v = 0.0;
  // The three-argument overload leaves v alone on failure, so the 0 set above is what a missing
  // entry reads as.
  getElement(i, j, v);
  return v;
}

bool SparseMatrix::getElement(int i, int j, double& v) const {
  assert(inRange(i) && inRange(j));
  if (!inRange(i) || !inRange(j))
    return false;
  SparseElement const* e = find(i, j);
  if (!e)
    return false;
  v = e->value;
  return true;
}

void SparseMatrix::copy(SparseMatrix const& m) {
  if (&m == this)
    return;
  m_n = m.m_n;
  m_rows = m.m_rows;
}

void SparseMatrix::copy(SparseMatrix const& m, Array<int> const& removed, Remap& remap) {
  int const oldN = m.m_n;
  zo::vector<int> sorted;
  sorted.reserve(static_cast<std::size_t>(removed.size()));
  for (int k = 0; k < removed.size(); ++k) {
    assert(removed[k] >= 0 && removed[k] < oldN);
    if (removed[k] >= 0 && removed[k] < oldN)
      sorted.push_back(removed[k]);
  }
  // unique drops only adjacent duplicates, and the cursor below needs ascending order, so the sort
  // must come first. The new size is taken after duplicates are gone.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  int const newN = oldN - static_cast<int>(sorted.size());

  remap.resize(oldN, newN);
  // The cursor advances through the sorted list in step with i. With 5 old rows and removed = {3,
  // 1, 3}, sorted is {1, 3}, newN is 3 and the indices 0..4 map to 0, -1, 1, -1, 2.
  std::size_t cursor = 0;
  for (int i = 0, kept = 0; i < oldN; ++i) {
    if (cursor < sorted.size() && sorted[cursor] == i) {
      remap.set(i, -1);
      ++cursor;
    } else {
      remap.set(i, kept++);
    }
  }

  // Built aside so that m may be this matrix.
  SparseMatrix out(newN);
  for (int i = 0; i < oldN; ++i) {
    int const f = remap(i);
    if (f < 0)
      continue;
    auto const& row = m.m_rows[static_cast<std::size_t>(i)];
    for (std::size_t k = row.size(); k-- > 0;) {
      int const c = remap(row[k].column);
      if (c >= 0)
        out.addToElement(f, c, row[k].value);
    }
  }
  // The size and rows change only here, after the last read of m, which matters when m is this
  // matrix.
  m_n = out.m_n;
  m_rows.swap(out.m_rows);
}

void SparseMatrix::transpose(SparseMatrix& t) const {
  SparseMatrix out(m_n);
  // Source rows are visited in ascending order, so each row of the result ends up with ascending
  // columns, whatever the order in the source rows.
  for (int i = 0; i < m_n; ++i)
    for (SparseElement const& e : m_rows[static_cast<std::size_t>(i)])
      out.addToElement(e.column, i, e.value);
  t.m_n = out.m_n;
  t.m_rows.swap(out.m_rows);
}

void SparseMatrix::getUpperTriangular(SparseMatrix& u) const {
  assert(u.m_n >= m_n);
  // Appending to the row being iterated would invalidate the loop, hence the refusal of this
  // matrix as u.
  if (u.m_n < m_n || &u == this)
    return;
  for (int i = 0; i < m_n; ++i) {
    auto& target = u.m_rows[static_cast<std::size_t>(i)];
    for (SparseElement const& e : m_rows[static_cast<std::size_t>(i)])
      if (e.column >= i)
        target.push_back(e);
  }
}

bool SparseMatrix::isSymmetric() const {
  // Absolute on purpose: the callers' matrices are assembled at unit scale.
  double const tolerance = 1e-6;
  for (int i = 0; i < m_n; ++i) {
    auto const& row = m_rows[static_cast<std::size_t>(i)];
    for (std::size_t k = row.size(); k-- > 0;) {
      int const j = row[k].column;
      // An entry stored on one side only is compared with 0, so A(0, 1) = 2 without a stored A(1,
      // 0) gives false. The negated comparison also rejects NaN.
      if (j != i && !(std::fabs(row[k].value - getElement(j, i)) < tolerance))
        return false;
    }
  }
  return true;
}

bool SparseMatrix::isMMatrix() const {
  bool dominant = false;
  for (int i = 0; i < m_n; ++i) {
    auto const& row = m_rows[static_cast<std::size_t>(i)];
    if (row.empty())
      continue;
    double sum = 0.0;
    for (SparseElement const& e : row) {
      // The sign rule depends on the position: above 0 on the diagonal, at most 0 elsewhere. Both
      // tests are negated so that NaN fails them.
      if (e.column == i ? !(e.value > 0.0) : !(e.value <= 0.0))
        return false;
      sum += e.value;
    }
    if (sum < 0.0)
      return false;
    // One strictly positive sum is enough. Rows (2, -1) and (-1, 1) sum to 1 and 0 and pass; rows
    // (1, -1) and (-1, 1) both sum to 0 and give false.
    if (sum > 0.0)
      dominant = true;
  }
  return dominant;
}

bool SparseMatrix::choleskyFactorization(SparseMatrix& l) const {
  // Built aside so that l may be this matrix. Every position of the lower triangle is stored in
  // ascending column order, so L(j, k) is element k of row j.
  SparseMatrix out(m_n);
  // k is a position in the row, not a searched column. This works because pass i appends one
  // element to every row j >= i, so those rows already hold columns 0..i-1.
  auto L = [&out](int j, int k) { return out.m_rows[static_cast<std::size_t>(j)][k].value; };
  bool ok = true;
  for (int i = 0; i < m_n && ok; ++i) {
    // Column i of L is built from the diagonal down, since the entries below it divide by L(i, i).
    // For A = (4, 2; 2, 5), column 0 is 2 and 1, then the next pivot is 5 - 1 * 1 = 4 and L(1, 1)
    // = 2.
    for (int j = i; j < m_n; ++j) {
      double s = getElement(i, j);
      for (int k = i - 1; k >= 0; --k)
        s = s - L(i, k) * L(j, k);
      if (j == i) {
        // Written as a negation so that NaN stops here too, before the square root. The break
        // leaves the inner loop and ok ends the outer one.
        if (!(s > 0.0)) {
          ok = false;
          break;
        }
        out.m_rows[static_cast<std::size_t>(i)].emplace_back(i, std::sqrt(s));
      } else {
        out.m_rows[static_cast<std::size_t>(j)].emplace_back(i, s / L(i, i));
      }
    }
  }
  l.m_n = out.m_n;
  l.m_rows.swap(out.m_rows);
  return ok;
}

bool SparseMatrix::isPositiveDefinite() const {
  SparseMatrix l;
  // Only the upper triangle is examined, so true says nothing about symmetry. A matrix without
  // rows gives true.
  return choleskyFactorization(l);
}

void SparseMatrix::getMatrixTimesVector(NVector const& x, NVector& y) const {
  assert(x.size() >= m_n && y.size() >= m_n);
  if (x.size() < m_n || y.size() < m_n)
    return;
  // y must not be x: later rows would read elements already overwritten.
  for (int i = 0; i < m_n; ++i)
    y[i] = rowTimes(m_rows[static_cast<std::size_t>(i)], x.data());
}

void SparseMatrix::getVectorMinusMatrixTimesVector(NVector const& b, NVector const& x,
                                                   NVector& r) const {
  assert(b.size() >= m_n && x.size() >= m_n && r.size() >= m_n);
  if (b.size() < m_n || x.size() < m_n || r.size() < m_n)
    return;
  // r may be b, because b[i] is read before r[i] is written, but not x, which later rows still
  // read.
  for (int i = 0; i < m_n; ++i)
    r[i] = b[i] - rowTimes(m_rows[static_cast<std::size_t>(i)], x.data());
}

double SparseMatrix::vectorDotMatrixTimesVector(NVector const& u, NVector const& v) const {
  assert(u.size() >= m_n && v.size() >= m_n);
  if (u.size() < m_n || v.size() < m_n)
    return 0.0;
  double total = 0.0;
  for (int i = 0; i < m_n; ++i)
    total += u[i] * rowTimes(m_rows[static_cast<std::size_t>(i)], v.data());
  return total;
}

void SparseMatrix::copyRow(int i, NVector& v) const {
  assert(inRange(i));
  if (!inRange(i))
    return;
  // This also sizes v to n, so it has to come before the writes by column.
  v.setToZero(m_n);
  auto const& row = m_rows[static_cast<std::size_t>(i)];
  for (std::size_t k = row.size(); k-- > 0;)
    v[row[k].column] = row[k].value;
}

void SparseMatrix::copyColumn(int j, NVector& v) const {
  assert(inRange(j));
  if (!inRange(j))
    return;
  v.setToZero(m_n);
  // Storage is by row, so a column costs one lookup in every row.
  for (int i = 0; i < m_n; ++i)
    v[i] = getElement(i, j);
}

void SparseMatrix::dumpRowLengths() const {
  std::size_t longest = 0;
  for (auto const& row : m_rows)
    longest = std::max(longest, row.size());
  // The extra slot makes the longest length a valid index. Row lengths 3, 1, 3 give counts {0, 1,
  // 0, 2}; without rows only the total is printed.
  zo::vector<int> counts(m_n > 0 ? longest + 1 : 0, 0);
  for (auto const& row : m_rows)
    ++counts[row.size()];
  std::cout << "  total rows: " << m_n;
  for (std::size_t len = 0; len < counts.size(); ++len)
    if (counts[len] > 0)
      std::cout << "  length " << len << ": " << counts[len] << " rows";
}

zoString::CString SparseMatrix::toMmaString() const {
  std::string s = "{\n";
  for (int i = 0; i < m_n; ++i) {
    s += "{";
    for (int j = 0; j < m_n; ++j) {
      if (j > 0)
        s += ",";
      s += zoString::CString::format("%.10f", getElement(i, j)).str();
    }
    // The conditional is evaluated before the append, so a comma follows every row but the last. A
    // matrix without rows yields just the outer braces.
    s += i + 1 < m_n ? "},\n" : "}\n";
  }
  s += "}";
  return zoString::CString(std::move(s));
}

std::ostream& operator<<(std::ostream& os, SparseMatrix const& m) {
  os << "SparseMatrix{";
  for (int i = 0; i < m.m_n; ++i) {
    os << std::endl;
    for (int j = 0; j < m.m_n; ++j) {
      double const v = m.getElement(i, j);
      // The second space stands where a negative value has its minus sign, keeping columns aligned
      // when the values have equally many digits.
      os << (v < 0.0 ? " " : "  ") << zoString::CString::format("%.10f", v).c_str();
    }
  }
  return os << "\n}";
}

} // namespace zoGeom
