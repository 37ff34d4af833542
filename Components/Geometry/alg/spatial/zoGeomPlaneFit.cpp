// Plane fitting. fit forms the centroid and the 3 x 3 scatter matrix about it (two passes, O(n)),
// then runs a Gauss-Jordan reduction with at most two pivots and reads the normal off the reduced
// pivot rows: the null vector of those rows, with a fixed vector for the rank-deficient patterns.
// This costs a few dozen flops where an eigen solve would cost an iteration; the result equals the
// smallest eigenvector whenever the set is exactly planar, collinear or coincident. A set that is
// not planar has its normal refined by inverse iteration through the scatter matrix's adjugate.
// Departure from the textbook reduction: pivots are compared with a threshold relative to the
// matrix's trace, since the entries scale with length squared.
// fitWithEndsOnPlane solves the 2D principal-axis problem of the interior points in a frame whose
// z axis runs along the two ends, in closed form (atan2 of the 2 x 2 scatter).

#include "Geometry/alg/spatial/zoGeomPlaneFit.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

namespace {

// Points per block of the pooled sums: large enough to amortise a task, small enough that a
// million points give a few hundred blocks to balance.
constexpr int kBlock = 4096;

// Pivots below this fraction of the scatter matrix's trace count as zero: well above the rounding
// of the reduction (a few 1e-16), well below any shape a caller would call a plane.
constexpr double kPivotRelTol = zoLinear::epsilonTol;

struct PointArray {
  zoLinear::Point const* p;
  zoLinear::Point operator()(int i) const { return p[i]; }
};
struct MeshVertices {
  MeshVertex const* v;
  zoLinear::Point operator()(int i) const { return zoLinear::Point(v[i].x, v[i].y, v[i].z); }
};

// The sum of block(begin, end) over [0, n): directly for one block, otherwise per fixed block on
// the pool and merged in block order, so the rounding does not depend on the thread count.
template <class T, class Block> T blockedSum(int n, Block const& block) {
  if (n <= kBlock)
    return block(0, n);
  int const numBlocks = n / kBlock + (n % kBlock != 0);
  zo::vector<T> parts(numBlocks);
  zoUtil::parallelFor(zoUtil::ThreadPool::get(), numBlocks, 1, [&](int b0, int b1, int) {
    for (int b = b0; b < b1; ++b) {
      int const begin = b * kBlock;
      parts[b] = block(begin, begin + std::min(kBlock, n - begin));
    }
  });
  T total = parts[0];
  for (int b = 1; b < numBlocks; ++b)
    total += parts[b];
  return total;
}

struct Sum3 {
  double s[3] = {0.0, 0.0, 0.0};
  Sum3& operator+=(Sum3 const& o) {
    for (int k = 0; k < 3; ++k)
      s[k] += o.s[k];
    return *this;
  }
};
// xx, xy, xz, yy, yz, zz.
struct Sum6 {
  double s[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  Sum6& operator+=(Sum6 const& o) {
    for (int k = 0; k < 6; ++k)
      s[k] += o.s[k];
    return *this;
  }
};

// Gauss-Jordan on M with at most two pivots; pivot[i] tells whether column i got one.
void reduce(double (&M)[3][3], double tol, bool (&pivot)[3]) {
  pivot[0] = pivot[1] = pivot[2] = true;
  for (int i = 0; i < 3; ++i) {
    if (i == 2 && pivot[0] && pivot[1]) {
      pivot[2] = false;
      break;
    }
    int best = i;
    double bestAbs = std::fabs(M[i][i]);
    for (int r = 0; r < 3; ++r) {
      if (r == i || (r < i && pivot[r]))
        continue;
      if (std::fabs(M[r][i]) > bestAbs) {
        best = r;
        bestAbs = std::fabs(M[r][i]);
      }
    }
    if (best != i)
      std::swap(M[best], M[i]);
    // <= so that a zero trace (coincident points) frees every column.
    if (std::fabs(M[i][i]) <= tol) {
      pivot[i] = false;
      continue;
    }
    double const inv = 1.0 / M[i][i];
    for (int k = 0; k < 3; ++k)
      M[i][k] *= inv;
    for (int r = 0; r < 3; ++r) {
      if (r == i)
        continue;
      double const f = M[r][i];
      for (int k = 0; k < 3; ++k)
        M[r][k] -= f * M[i][k];
    }
  }
}

// v^T S v / v^T v: the scatter of the points along v.
double rayleigh(double const (&S)[3][3], double const (&v)[3]) {
  double num = 0.0;
  for (int i = 0; i < 3; ++i)
    num += v[i] * ((S[i][0] * v[0] + S[i][1] * v[1]) + S[i][2] * v[2]);
  double const den = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
  return den > 0.0 ? num / den : HUGE_VAL;
}

// The reduction's normal is the null vector of two pivot rows, which is the smallest
// eigenvector only for exactly planar sets; a noisy set whose rows are nearly dependent can give
// a normal far off. For a set that is not planar to the pivot tolerance, the adjugate of the
// scatter matrix (det S times S^-1, so its largest column leans towards the smallest
// eigenvector by the ratio of the two smaller eigenvalues), sharpened by two steps of inverse
// iteration, replaces the normal when it spreads the points less. Exact planes keep their normal.
void refineNormal(double const (&S)[3][3], double tol, double (&v)[3]) {
  if (rayleigh(S, v) <= tol)
    return;
  double const A[3][3] = {
      {S[1][1] * S[2][2] - S[1][2] * S[1][2], S[0][2] * S[1][2] - S[0][1] * S[2][2],
       S[0][1] * S[1][2] - S[0][2] * S[1][1]},
      {S[0][2] * S[1][2] - S[0][1] * S[2][2], S[0][0] * S[2][2] - S[0][2] * S[0][2],
       S[0][1] * S[0][2] - S[0][0] * S[1][2]},
      {S[0][1] * S[1][2] - S[0][2] * S[1][1], S[0][1] * S[0][2] - S[0][0] * S[1][2],
       S[0][0] * S[1][1] - S[0][1] * S[0][1]}};
  int best = 0;
  double bestNorm = 0.0;
  for (int c = 0; c < 3; ++c) {
    double const norm = (A[0][c] * A[0][c] + A[1][c] * A[1][c]) + A[2][c] * A[2][c];
    if (norm > bestNorm) {
      best = c;
      bestNorm = norm;
    }
  }
  if (!(bestNorm > 0.0) || !std::isfinite(bestNorm))
    return;
  double y[3] = {A[0][best], A[1][best], A[2][best]};
  for (int step = 0; step < 2; ++step) {
    double const len = std::sqrt((y[0] * y[0] + y[1] * y[1]) + y[2] * y[2]);
    double z[3];
    for (int i = 0; i < 3; ++i)
      z[i] = ((A[i][0] * y[0] + A[i][1] * y[1]) + A[i][2] * y[2]) / len;
    if (!(((z[0] * z[0] + z[1] * z[1]) + z[2] * z[2]) > 0.0))
      break;
    for (int i = 0; i < 3; ++i)
      y[i] = z[i];
  }
  if (!(rayleigh(S, y) < rayleigh(S, v)))
    return;
  double const sign = (y[0] * v[0] + y[1] * v[1]) + y[2] * v[2] < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    v[i] = sign * y[i];
}

template <class Get> int fitImpl(int n, Get const& get, zoLinear::Plane& plane) {
  Sum3 const sum = blockedSum<Sum3>(n, [&](int begin, int end) {
    Sum3 s;
    for (int i = begin; i < end; ++i) {
      zoLinear::Point const p = get(i);
      s.s[0] += p.x;
      s.s[1] += p.y;
      s.s[2] += p.z;
    }
    return s;
  });
  zoLinear::Point const c(sum.s[0] / n, sum.s[1] / n, sum.s[2] / n);
  Sum6 const sc = blockedSum<Sum6>(n, [&](int begin, int end) {
    Sum6 s;
    for (int i = begin; i < end; ++i) {
      zoLinear::Vector const d = get(i) - c;
      s.s[0] += d.x * d.x;
      s.s[1] += d.x * d.y;
      s.s[2] += d.x * d.z;
      s.s[3] += d.y * d.y;
      s.s[4] += d.y * d.z;
      s.s[5] += d.z * d.z;
    }
    return s;
  });
  double M[3][3] = {
      {sc.s[0], sc.s[1], sc.s[2]}, {sc.s[1], sc.s[3], sc.s[4]}, {sc.s[2], sc.s[4], sc.s[5]}};
  plane.point = c;
  double const trace = (M[0][0] + M[1][1]) + M[2][2];
  if (!std::isfinite(trace) || !std::isfinite(c.x + c.y + c.z)) {
    plane.normal = zoLinear::Normal();
    return 0;
  }
  double const S[3][3] = {
      {M[0][0], M[0][1], M[0][2]}, {M[1][0], M[1][1], M[1][2]}, {M[2][0], M[2][1], M[2][2]}};
  bool pivot[3];
  reduce(M, kPivotRelTol * trace, pivot);

  double v[3];
  int const mask = (pivot[0] ? 1 : 0) | (pivot[1] ? 2 : 0) | (pivot[2] ? 4 : 0);
  switch (mask) {
  case 1:
    v[0] = -M[0][1] - M[0][2];
    v[1] = 1.0;
    v[2] = 1.0;
    break;
  case 2:
    v[0] = 1.0;
    v[1] = -M[1][2];
    v[2] = 1.0;
    break;
  case 4:
    v[0] = 1.0;
    v[1] = 1.0;
    v[2] = 0.0;
    break;
  case 3:
    v[0] = -M[0][2];
    v[1] = -M[1][2];
    v[2] = 1.0;
    break;
  case 5:
    v[0] = -M[0][1];
    v[1] = 1.0;
    v[2] = 0.0;
    break;
  case 6:
    v[0] = 1.0;
    v[1] = 0.0;
    v[2] = 0.0;
    break;
  default:
    v[0] = 0.0;
    v[1] = 0.0;
    v[2] = 1.0;
    break;
  }
  if (mask == 3 || mask == 5 || mask == 6)
    refineNormal(S, kPivotRelTol * trace, v);
  plane.normal.set(v);
  return (int)pivot[0] + (int)pivot[1] + (int)pivot[2];
}

int fitEmpty(zoLinear::Plane& plane) {
  plane.point = zoLinear::origin;
  plane.normal = zoLinear::Normal::unitZ;
  return 0;
}

struct FarCount {
  int far = 0;
  FarCount& operator+=(FarCount const& o) {
    far += o.far;
    return *this;
  }
};

template <class Get> bool recognizeImpl(int n, Get const& get, zoLinear::Plane& plane, double tol) {
  if (n <= 2)
    return false;
  zoLinear::Plane fitted;
  fitImpl(n, get, fitted);
  if (!fitted.isValid())
    return false;
  FarCount const fc = blockedSum<FarCount>(n, [&](int begin, int end) {
    FarCount f;
    for (int i = begin; i < end; ++i)
      if (zoLinear::distance(get(i), fitted) > tol)
        ++f.far;
    return f;
  });
  if (fc.far > 0)
    return false;
  plane = fitted;
  return true;
}

// The frame at first with its z axis along first -> last; toFrame maps world points into it.
bool frameAlongEnds(zoLinear::Point const& first, zoLinear::Point const& last,
                    zoLinear::AffineMatrix& toWorld, zoLinear::AffineMatrix& toFrame) {
  zoLinear::Normal const a(last - first);
  if (!a.isValid())
    return false;
  zoLinear::Normal const u(a.orthogonalVector());
  zoLinear::Normal const v(zoLinear::cross(u, a));
  if (!u.isValid() || !v.isValid())
    return false;
  toWorld.setFrame(first, u, v, a);
  toFrame = toWorld;
  return toFrame.invert();
}

bool fitWithEndsOnPlaneImpl(int n, zoLinear::Point const* points, zoLinear::Plane& plane) {
  zoLinear::AffineMatrix toWorld, toFrame;
  if (!frameAlongEnds(points[0], points[n - 1], toWorld, toFrame))
    return false;
  double sss = 0.0, sst = 0.0, stt = 0.0;
  for (int i = 1; i < n - 1; ++i) {
    zoLinear::Point const q = points[i] * toFrame;
    sss += q.x * q.x;
    sst += q.x * q.y;
    stt += q.y * q.y;
  }
  double const pi = 3.141592653589793;
  double const angle = (std::atan2(2.0 * sst, sss - stt) + pi) / 2.0;
  zoLinear::Normal const normal(zoLinear::Vector(std::cos(angle), std::sin(angle), 0.0) * toWorld);
  if (!normal.isValid())
    return false;
  plane.point = points[0];
  plane.normal = normal;
  return true;
}

} // namespace

int fit(int n, zoLinear::Point const* points, zoLinear::Plane& plane) {
  if (n < 1 || !points)
    return fitEmpty(plane);
  return fitImpl(n, PointArray{points}, plane);
}

int fit(PointMesh const& mesh, zoLinear::Plane& plane) {
  int const n = mesh.getNumVertices();
  MeshVertex const* v = mesh.getVertices();
  if (n < 1 || !v)
    return fitEmpty(plane);
  return fitImpl(n, MeshVertices{v}, plane);
}

bool recognizePlane(zo::vector<zoLinear::Point> const& points, zoLinear::Plane& plane, double tol) {
  return recognizeImpl((int)points.size(), PointArray{points.data()}, plane, tol);
}

bool recognizePlane(PointMesh const& mesh, zoLinear::Plane& plane, double tol) {
  MeshVertex const* v = mesh.getVertices();
  if (!v)
    return false;
  return recognizeImpl(mesh.getNumVertices(), MeshVertices{v}, plane, tol);
}

void fitWithEndsOnPlane(int n, zoLinear::Point const* points, zoLinear::Plane& plane) {
  if (n > 2 && points && fitWithEndsOnPlaneImpl(n, points, plane))
    return;
  plane.point = zoLinear::origin;
  plane.normal = zoLinear::Normal();
}

} // namespace zoGeom
