#pragma once

// One-dimensional interpolation of y(x) through tabulated points: the polynomial through all
// points (Neville or Newton form), piecewise linear, or a not-a-knot cubic spline, with the
// numerical building blocks exposed on plain double arrays.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

// Interpolates the points given to setInput; coefficients are computed on the first evaluation
// that needs them and kept until setInput or release. Not safe to evaluate from several threads.
class ZO_GEOMALG_API InterpolateAlg : public zo::ReferenceCount {
public:
  // Any value other than 1, 2 and 3 selects the spline (the int base makes every value valid).
  enum EInterpolationHint : int {
    eSpline = 0,  // not-a-knot cubic spline, coefficients kept
    eNeville = 1, // polynomial through all points, Neville's scheme at every evaluation
    eNewton = 2,  // polynomial through all points in Newton form, coefficients kept
    eLinear = 3   // piecewise linear
  };

  InterpolateAlg();
  ~InterpolateAlg() override;

  // Copies the points (x, y); x should ascend for the linear and spline methods. Drops every
  // coefficient.
  void setInput(zo::vector<zoLinear::Point2Flt> const& points);
  // Keeps the coefficients of every method.
  void setInterpolationHint(EInterpolationHint hint);

  // The interpolated value at x; beyond the ends the first and last pieces extend.
  // Too few points for the method: the spline through 2 or 3 points and the linear method
  // through 1 give the polynomial through them (a constant for 1 point); no point gives NaN.
  // Equal x values divide by zero.
  double evaluate(double x);
  void release();

  // The class-level operations refuse (NaN, or nothing written) an n below their minimum or a
  // null array: 1 point for neville, divdiff, nf_eval and tridiagonal, 2 for simpleLinear,
  // cubic_clamped and spline_eval, 4 for cubic_nak. Where an interval is searched x ascends; the
  // search is binary, O(log n).
  static double neville(int n, double* x, double* y, double t);
  // Newton coefficients into coef (n entries).
  static void divdiff(int n, double* x, double* y, double* coef);
  static double nf_eval(int n, double* x, double* coef, double t);
  static double simpleLinear(double x0, double y0, double x1, double y1, double t);
  static double simpleLinear(int n, double* x, double* y, double t);
  // Solves the tridiagonal system in place, without pivoting: row k holds sub[k - 1], diag[k],
  // super[k]; the solution replaces rhs. diag and super are overwritten.
  static void tridiagonal(int n, double* sub, double* diag, double* super, double* rhs);
  // Spline coefficients (n entries each; c is half the second derivative).
  static void cubic_nak(int n, double* x, double* y, double* b, double* c, double* d);
  static void cubic_clamped(int n, double* x, double* y, double* b, double* c, double* d,
                            double slope0, double slope1);
  static double spline_eval(int n, double* x, double* y, double* b, double* c, double* d, double t);

private:
  zo::vector<zoLinear::Point2Flt> m_points;
  EInterpolationHint m_hint = eSpline;
  int m_n = 0;
  zo::vector<double> m_x;
  zo::vector<double> m_y;
  zo::vector<double> m_coef;
  zo::vector<double> m_b;
  zo::vector<double> m_c;
  zo::vector<double> m_d;
};

} // namespace zoGeom
