#pragma once

// The square sparse matrix and the dense vector on which the library's linear systems are
// assembled and solved (see zoGeomConjugateGradient.h), with structural operations, a dense
// Cholesky factorisation for small matrices and three text dumps for diagnosis.
//
// Rows are short unsorted lists kept in the order their entries were first stored. A lookup of
// (i, j) scans row i from its last entry and takes the first one with column j; an entry that is
// not stored reads as 0. A stored entry stays stored when its value becomes 0.
//
// Bad arguments never read or write out of bounds: an index outside 0..n-1 or a vector shorter
// than an operation needs makes the call do nothing (each operation says what it returns then)
// and asserts in debug builds. The checks are made once per call.

#include <iosfwd>

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

class SparsePacked;

// One stored entry of a sparse row.
struct ZO_GEOMALG_API SparseElement {
  SparseElement() = default;
  SparseElement(int column_, double value_) : column(column_), value(value_) {}

  int column = -1;
  double value = 0.0;
};

// A dense vector of doubles: an Array<double> with no fields of its own.
class ZO_GEOMALG_API NVector : public Array<double> {
public:
  // n zeros; n of 0 or less gives an empty vector.
  explicit NVector(int n = 0) : Array<double>(n) {}

  // Resizes to n (0 or less: empty) and sets every element to 0.
  void setToZero(int n);

  // Sum of this[i] * v[i] for i from size() - 1 down to 0. 0 when v is shorter than this.
  double dot(NVector const& v) const;

  // Largest absolute element, 0 for an empty vector; NaN when an element is NaN.
  double infinityNorm() const;

  // this[i] = a[i] + s * b[i] for i from size() - 1 down to 0; the size is kept. Does nothing
  // when a or b is shorter than this. a and b may be this vector.
  void setToVectorPlusScalarTimesVector(NVector const& a, double s, NVector const& b);
};

// "(" then each element in the stream's own floating-point format followed by " ", then ")".
ZO_GEOMALG_API std::ostream& operator<<(std::ostream& os, NVector const& v);

// A square n x n sparse matrix of doubles; indices are 0-based.
class ZO_GEOMALG_API SparseMatrix {
public:
  // An empty n x n matrix (n of 0 or less: no rows).
  explicit SparseMatrix(int n = 0);
  ~SparseMatrix();
  // Copies are made only with copy().
  SparseMatrix(SparseMatrix const&) = delete;
  SparseMatrix& operator=(SparseMatrix const&) = delete;

  // Frees all rows and makes n empty ones (n of 0 or less: none).
  void setToZero(int n);

  int size() const { return m_n; }
  // Stored entries, zeros included.
  int nnz() const;

  // A(i, j) += v when stored, else appends (j, v) to row i. Indices out of range: ignored.
  void addToElement(int i, int j, double v);

  // A(i, j), 0 when not stored or out of range.
  double getElement(int i, int j) const;
  // True and v = A(i, j) when stored; false with v untouched otherwise (also out of range).
  bool getElement(int i, int j, double& v) const;

  // This becomes a copy of m: same size, each row's entries in the same order. m may be this.
  void copy(SparseMatrix const& m);

  // This becomes m without the rows and columns listed in removed; each kept row's entries come
  // out in the reverse of their old order. remap is resized from m.size() old entries to the new
  // size and maps each old index to its new one, or -1 when removed. An index listed twice counts
  // once; one outside 0..m.size()-1 is ignored (and asserts in debug builds). m may be this.
  void copy(SparseMatrix const& m, Array<int> const& removed, Remap& remap);

  // t becomes the transpose: for row i ascending and its entries in row order, t receives
  // addToElement(column, i, value). t may be this.
  void transpose(SparseMatrix& t) const;

  // Appends to row i of u a copy of every entry of row i whose column is i or greater, in row
  // order. u is neither cleared nor resized; it must have at least n rows and not be this
  // matrix, else nothing happens.
  void getUpperTriangular(SparseMatrix& u) const;

  // True unless some stored (i, j), j != i, differs from A(j, i) by 1e-6 or more (absolute).
  bool isSymmetric() const;

  // True when every non-empty row has a positive diagonal, off-diagonals of 0 or less and a row
  // sum of 0 or more, and at least one row sum is positive. False for a matrix without rows.
  bool isMMatrix() const;

  // Dense Cholesky factor L (A = L L^T, only A's upper triangle read) into l, every position of
  // the lower triangle stored. False at the first pivot that is not positive (NaN included),
  // leaving the rows computed so far in l. Cubic in n, n^2 / 2 entries: small matrices only.
  // l may be this.
  bool choleskyFactorization(SparseMatrix& l) const;

  // choleskyFactorization into a temporary matrix.
  bool isPositiveDefinite() const;

  // y[i] = row i times x, summed in row order, for i ascending. y is not resized. Nothing
  // happens when x or y has fewer than n elements.
  void getMatrixTimesVector(NVector const& x, NVector& y) const;

  // r[i] = b[i] - row i times x. r is not resized. Nothing happens when b, x or r has fewer
  // than n elements.
  void getVectorMinusMatrixTimesVector(NVector const& b, NVector const& x, NVector& r) const;

  // u^T A v, summed over i ascending. 0 when u or v has fewer than n elements.
  double vectorDotMatrixTimesVector(NVector const& u, NVector const& v) const;

  // v becomes row i as n doubles (entries written from the row's last to its first). Nothing
  // happens when i is out of range.
  void copyRow(int i, NVector& v) const;
  // v becomes column j as n doubles, v[i] = A(i, j). Nothing happens when j is out of range.
  void copyColumn(int j, NVector& v) const;

  // Histogram of row lengths on std::cout, with no line break: "  total rows: " n, then for
  // each length that occurs, ascending, "  length " L ": " count " rows".
  void dumpRowLengths() const;

  // The whole matrix as nested brace lists, "%.10f" per value: "{\n{a,b},\n{c,d}\n}".
  zoString::CString toMmaString() const;

private:
  friend class SparsePacked;
  friend ZO_GEOMALG_API std::ostream& operator<<(std::ostream&, SparseMatrix const&);

  bool inRange(int i) const { return i >= 0 && i < m_n; }
  SparseElement const* find(int i, int j) const;

  int m_n = 0;
  zo::vector<zo::vector<SparseElement>> m_rows;
};

// Dense printout: "SparseMatrix{", then per row std::endl and per column "  " before a value of
// 0 or more or " " before a negative one, each as "%.10f"; then "\n}".
ZO_GEOMALG_API std::ostream& operator<<(std::ostream& os, SparseMatrix const& m);

} // namespace zoGeom
