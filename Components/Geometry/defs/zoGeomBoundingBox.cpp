/*
 * Grows, measures, compares and transforms axis-aligned boxes held as six floats. The inverted
 * bounds of the empty box let the first included point replace them through plain comparisons, so
 * building a box needs no special first step. Arithmetic on the bounds could turn an inverted box
 * into a valid one, which is why the growing and transforming methods check isValid() first. The
 * 2D test makes its own check, on x and y alone.
 */
#include "Geometry/defs/zoGeomBoundingBox.h"

#include <cmath>
#include <cstddef>

namespace zoGeom {

BoundingBox::BoundingBox(zoLinear::PointFlt const& p) : m_b{p.x, p.y, p.z, p.x, p.y, p.z} {}

BoundingBox::BoundingBox(zoLinear::PointFlt const& lo, zoLinear::PointFlt const& hi)
    : m_b{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z} {}

BoundingBox BoundingBox::fromPoints(int n, float const* xyz) {
  BoundingBox b;
  // A null xyz gives the empty box. A NaN coordinate fails both comparisons in include() and
  // leaves its axis unchanged.
  for (int i = 0; xyz && i < n; ++i)
    b.include(xyz + 3 * static_cast<std::size_t>(i));
  return b;
}

zoLinear::PointFlt BoundingBox::getMin() const { return {m_b[0], m_b[1], m_b[2]}; }
zoLinear::PointFlt BoundingBox::getMax() const { return {m_b[3], m_b[4], m_b[5]}; }

void BoundingBox::include(zoLinear::PointFlt const& p) { include(p.x, p.y, p.z); }

void BoundingBox::extend(BoundingBox const& b) {
  // A box may be inverted on one axis only; without this check its other axes would still be
  // merged.
  if (!b.isValid())
    return;
  for (int k = 0; k < 3; ++k) {
    if (b.m_b[k] < m_b[k])
      m_b[k] = b.m_b[k];
    if (b.m_b[k + 3] > m_b[k + 3])
      m_b[k + 3] = b.m_b[k + 3];
  }
}

// Shrinking can empty the box: 0..2 with amount -2 becomes 2..0. The check matters for growth,
// since an inverted 1..0 grown by 1 would turn into the valid 0..1.
void BoundingBox::extend(float amount) {
  if (!isValid())
    return;
  for (int k = 0; k < 3; ++k) {
    m_b[k] -= amount;
    m_b[k + 3] += amount;
  }
}

// A box 0..2 in x and 0..6 in y has longest side 6, so x keeps its centre 1 and becomes -2..4.
void BoundingBox::extendToCube() {
  if (!isValid())
    return;
  float side = 0.0f;
  for (int k = 0; k < 3; ++k)
    side = std::fmax(side, m_b[k + 3] - m_b[k]);
  float const half = 0.5f * side;
  for (int k = 0; k < 3; ++k) {
    // Sides that are already longest keep their exact bounds, untouched by rounding in the centre
    // computation.
    if (m_b[k + 3] - m_b[k] == side)
      continue;
    // Each bound is halved before the addition, so two bounds near FLT_MAX do not overflow.
    // centre() does the same.
    float const c = 0.5f * m_b[k] + 0.5f * m_b[k + 3];
    m_b[k] = c - half;
    m_b[k + 3] = c + half;
  }
}

zoLinear::PointFlt BoundingBox::centre() const {
  if (!isValid())
    return {};
  return {0.5f * m_b[0] + 0.5f * m_b[3], 0.5f * m_b[1] + 0.5f * m_b[4],
          0.5f * m_b[2] + 0.5f * m_b[5]};
}

zoLinear::VectorFlt BoundingBox::size() const {
  if (!isValid())
    return {};
  return {m_b[3] - m_b[0], m_b[4] - m_b[1], m_b[5] - m_b[2]};
}

float BoundingBox::diagonalLength() const {
  if (!isValid())
    return 0.0f;
  // In double, so boxes spanning most of the float range do not overflow.
  double const dx = (double)m_b[3] - m_b[0], dy = (double)m_b[4] - m_b[1],
               dz = (double)m_b[5] - m_b[2];
  return (float)std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// Adds up the squared gap on each axis, which is 0 where p lies between the bounds. For the box
// 0..2 on all axes and p = (5, 1, -2) the gaps are 3, 0 and 2, giving 13.
float BoundingBox::distance2(zoLinear::PointFlt const& p) const {
  if (!isValid())
    return FLT_MAX;
  float d2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    float d = 0.0f;
    if (p[k] < m_b[k])
      d = m_b[k] - p[k];
    else if (p[k] > m_b[k + 3])
      d = p[k] - m_b[k + 3];
    d2 += d * d;
  }
  return d2;
}

float BoundingBox::distance(zoLinear::PointFlt const& p) const {
  // Needed although distance2() checks as well: without it the empty box would give the square
  // root of FLT_MAX.
  if (!isValid())
    return FLT_MAX;
  return std::sqrt(distance2(p));
}

bool BoundingBox::intersects(BoundingBox const& b) const {
  if (!isValid() || !b.isValid())
    return false;
  // A gap on a single axis is enough to keep the boxes apart.
  for (int k = 0; k < 3; ++k)
    if (b.m_b[k] > m_b[k + 3] || m_b[k] > b.m_b[k + 3])
      return false;
  return true;
}

bool BoundingBox::intersects2D(BoundingBox const& b) const {
  for (int k = 0; k < 2; ++k) {
    // Written as a negated <= so that a NaN bound also counts as empty.
    if (!(m_b[k] <= m_b[k + 3]) || !(b.m_b[k] <= b.m_b[k + 3]))
      return false;
    if (b.m_b[k] > m_b[k + 3] || m_b[k] > b.m_b[k + 3])
      return false;
  }
  return true;
}

bool BoundingBox::contains(float const* p) const {
  // NaN coordinates fail every comparison and so are never contained.
  return m_b[0] <= p[0] && p[0] <= m_b[3] && m_b[1] <= p[1] && p[1] <= m_b[4] && m_b[2] <= p[2] &&
         p[2] <= m_b[5];
}

bool BoundingBox::contains(zoLinear::PointFlt const& p) const {
  float const q[3] = {p.x, p.y, p.z};
  return contains(q);
}

bool BoundingBox::contains(BoundingBox const& b) const {
  // The comparisons alone would accept the default empty box as contained, because its minima are
  // huge and its maxima hugely negative.
  if (!isValid() || !b.isValid())
    return false;
  for (int k = 0; k < 3; ++k)
    if (b.m_b[k] < m_b[k] || b.m_b[k + 3] > m_b[k + 3])
      return false;
  return true;
}

namespace {

// The bits of h pick the corner: h = 5 takes maximum x, minimum y and maximum z. Points multiply
// as row vectors, with the translation in m[9] to m[11]. The result is written to b only after all
// eight corners have been read from it.
template <class T, class Mat> void transformBox(float* b, Mat const& mat) {
  T const* m = mat.m;
  T lo[3], hi[3];
  for (int h = 0; h < 8; ++h) {
    T const x = (h & 1) ? b[3] : b[0];
    T const y = (h & 2) ? b[4] : b[1];
    T const z = (h & 4) ? b[5] : b[2];
    T const q[3] = {((x * m[0] + y * m[3]) + z * m[6]) + m[9],
                    ((x * m[1] + y * m[4]) + z * m[7]) + m[10],
                    ((x * m[2] + y * m[5]) + z * m[8]) + m[11]};
    for (int k = 0; k < 3; ++k) {
      if (h == 0 || q[k] < lo[k])
        lo[k] = q[k];
      if (h == 0 || q[k] > hi[k])
        hi[k] = q[k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    // Rounded outwards from double so the float box still holds the transformed corners.
    float l = (float)lo[k], u = (float)hi[k];
    // The cast rounds to nearest and may land inside the exact bound, so it is moved one float
    // outwards. With T = float the cast is exact and neither step is taken.
    if ((T)l > lo[k])
      l = std::nextafter(l, -INFINITY);
    if ((T)u < hi[k])
      u = std::nextafter(u, INFINITY);
    b[k] = l;
    b[k + 3] = u;
  }
}

} // namespace

void BoundingBox::transform(zoLinear::AffineMatrixFlt const& m) {
  // The corners of an inverted box would span a valid one, so the empty box must not reach
  // transformBox().
  if (!isValid())
    return;
  transformBox<float>(m_b, m);
}

void BoundingBox::transform(zoLinear::AffineMatrix const& m) {
  if (!isValid())
    return;
  transformBox<double>(m_b, m);
}

bool equivalent(BoundingBox const& a, BoundingBox const& b, float tol) {
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol))
      return false;
  return true;
}

} // namespace zoGeom
