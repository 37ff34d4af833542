// Stroke resampling and smoothing, O(1) per fed or pulled point (O(n) per fed point for the
// filters, which write n sub-steps).
// FltInterpolate2D walks the segment from the walker to the newest point; in continuous mode it
// starts the walker behind the segment by the distance it still owed the previous one, so the
// first step on the new segment completes the step begun on the old one.
// Smooth1D is a second-order filter: each fed point sets a target velocity, and the acceleration
// ramps linearly over the n sub-steps so that the velocity reaches the target on the last one.
// Departures: n < 1 is taken as 1 (the buffers need an entry), the ramp's sum 1 + ... + n is
// formed in 64 bits, and a step that is not positive gives false at once (the walker would
// otherwise stay put and report the same point for ever).

#include "Geometry/alg/planar/zoGeomInterpolate2D.h"

#include <cstdint>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace zoGeom {

namespace {

void smoothInit(Smooth1D& f, float a, float b) {
  f.g = a != 0.0f ? 1.0f / a : 0.0f;
  f.b = b;
  f.vel = 0.0f;
  f.acc = 0.0f;
  f.last = 0.0f;
  f.started = 0;
}

// Writes count smoothed values to out; count becomes 0 when the filter is only primed.
void smoothAdd(Smooth1D& f, float x, int& count, float* out) {
  if (!f.started || count <= 0) {
    f.last = x;
    f.started = 1;
    count = 0;
    return;
  }
  float v = f.vel, acc = f.acc, last = f.last;
  float const vt = ((x - last) * f.g + v) * (1.0f - f.b);
  std::int64_t const c = count;
  float const s = static_cast<float>(c * (c + 1) / 2);
  float const d = (vt - v - static_cast<float>(count) * acc) / s;
  for (int i = 0; i < count; ++i) {
    acc += d;
    v += acc;
    last += v;
    out[i] = last;
  }
  f.vel = v;
  f.acc = acc;
  f.last = last;
}

void bufferInit(SmoothBuffer& s, float a, float b, int n) {
  s.n = n < 1 ? 1 : n;
  s.bufX.assign((size_t)s.n, 0.0f);
  s.bufY.assign((size_t)s.n, 0.0f);
  smoothInit(s.x, a, b);
  smoothInit(s.y, a, b);
}

// Runs both axes on the same count into the buffers, so a first point only primes both.
void bufferAdd(SmoothBuffer& s, zoLinear::Point2Flt const& p) {
  int count = s.n;
  smoothAdd(s.x, p.x, count, s.bufX.data());
  smoothAdd(s.y, p.y, count, s.bufY.data());
  s.valid = count;
  s.read = s.n - count;
}

// The next buffered point; false when none is left.
bool bufferNext(SmoothBuffer& s, zoLinear::Point2Flt& out) {
  if (s.read >= s.valid)
    return false;
  out = zoLinear::Point2Flt(s.bufX[(size_t)s.read], s.bufY[(size_t)s.read]);
  ++s.read;
  return true;
}

} // namespace

Interpolate2D::~Interpolate2D() = default;

// ------------------------------------------------------------------------------------------------

FltInterpolate2D::FltInterpolate2D(bool continuous) : m_continuous(continuous) {}

FltInterpolate2D::~FltInterpolate2D() = default;

void FltInterpolate2D::add_point(zoLinear::Point2Flt const& p) {
  ++m_count;
  if (m_count == 1) {
    m_end = p;
    m_pos = p;
    return;
  }
  if (m_continuous) {
    m_carried = m_remaining;
    m_pos = m_end;
  }
  m_start = m_pos;
  m_end = p;
  zoLinear::Vector2Flt const d = p - m_pos;
  m_length = d.length();
  if (m_length > 0.0f) {
    m_invLength = 1.0f / m_length;
    m_dir = m_invLength * d;
  } else {
    m_length = 0.0f;
    m_invLength = 0.0f;
    m_dir = zoLinear::Vector2Flt();
  }
  if (m_continuous) {
    m_pos = m_start - m_carried * m_dir;
    m_remaining = m_length + m_carried;
  } else {
    m_remaining = m_length;
  }
}

bool FltInterpolate2D::interpolate(float step, zoLinear::Point2Flt& out, float* t) {
  if (m_count < 2 || !(step > 0.0f))
    return false;
  if (m_first) {
    m_first = false;
  } else {
    if (!(m_remaining >= step))
      return false;
    float const s = m_carried > step ? m_carried : step;
    m_pos += s * m_dir;
    m_carried = 0.0f;
    m_remaining -= s;
  }
  out = m_pos;
  if (t)
    *t = m_length != 0.0f ? 1.0f - m_remaining * m_invLength : 0.0f;
  return true;
}

bool FltInterpolate2D::interpolate(zoLinear::Point2Flt& out, float* t) {
  if (m_count < 2)
    return false;
  if (m_first) {
    m_first = false;
    out = m_pos;
    if (t)
      *t = 0.0f;
    return true;
  }
  if (!(m_remaining > 0.0f))
    return false;
  m_pos = m_end;
  m_remaining = 0.0f;
  out = m_pos;
  if (t)
    *t = 1.0f;
  return true;
}

bool FltInterpolate2D::dir(zoLinear::Vector2Flt& out) {
  if (m_count < 2 || !(m_length > 0.0f))
    return false;
  out = m_dir;
  return true;
}

void FltInterpolate2D::current(zoLinear::Point2Flt& out) { out = m_pos; }

// ------------------------------------------------------------------------------------------------

Smooth2D::Smooth2D(float a, float b, int n) { bufferInit(m_smooth, a, b, n); }

Smooth2D::~Smooth2D() = default;

void Smooth2D::add_point(zoLinear::Point2Flt const& p) { bufferAdd(m_smooth, p); }

bool Smooth2D::interpolate(zoLinear::Point2Flt& out) { return bufferNext(m_smooth, out); }

// ------------------------------------------------------------------------------------------------

SmoothInterpolate2D::SmoothInterpolate2D(int n, float a, float b)
    : SmoothInterpolate2D(n, a, b, zo::Reference<Interpolate2D>()) {}

SmoothInterpolate2D::SmoothInterpolate2D(int n, float a, float b,
                                         zo::Reference<Interpolate2D> inner)
    : m_inner(std::move(inner)) {
  bufferInit(m_smooth, a, b, n);
  if (!m_inner)
    m_inner = new FltInterpolate2D(true);
}

SmoothInterpolate2D::~SmoothInterpolate2D() = default;

void SmoothInterpolate2D::add_point(zoLinear::Point2Flt const& p) {
  m_invN = 1.0f / static_cast<float>(m_smooth.n);
  bufferAdd(m_smooth, p);
  if (m_firstPoint) {
    m_current = p;
    m_firstPoint = false;
  }
}

bool SmoothInterpolate2D::pull(float const* step, zoLinear::Point2Flt& out, float* t) {
  while (step ? !m_inner->interpolate(*step, out, t) : !m_inner->interpolate(out, t)) {
    zoLinear::Point2Flt next;
    if (!bufferNext(m_smooth, next))
      return false;
    m_inner->add_point(next);
  }
  if (t) {
    *t = (static_cast<float>(m_smooth.read - 1) + *t) * m_invN;
    if (*t < 0.0f)
      *t = 0.0f;
  }
  m_current = out;
  return true;
}

bool SmoothInterpolate2D::interpolate(float step, zoLinear::Point2Flt& out, float* t) {
  // Refused before feeding the inner walker, which would refuse every buffered point in turn.
  if (!(step > 0.0f))
    return false;
  return pull(&step, out, t);
}

bool SmoothInterpolate2D::interpolate(zoLinear::Point2Flt& out, float* t) {
  return pull(nullptr, out, t);
}

bool SmoothInterpolate2D::dir(zoLinear::Vector2Flt& out) { return m_inner->dir(out); }

void SmoothInterpolate2D::current(zoLinear::Point2Flt& out) { out = m_current; }

} // namespace zoGeom
