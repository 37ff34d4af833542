#pragma once

// Resampling and smoothing of 2D strokes fed point by point: a straight-segment walker, a
// second-order smoothing filter, and the two combined. Single precision throughout. An object
// serves one stroke; none is safe to share between threads.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

// The protocol: feed points with add_point, pull output points with interpolate until false.
class ZO_GEOMALG_API Interpolate2D : public zo::ReferenceCount {
public:
  ~Interpolate2D() override;

  virtual void add_point(zoLinear::Point2Flt const& p) = 0;
  // The next point one step further along the stroke. t, when not null, receives the position
  // along the current piece (0 at its start, 1 at its end). False when nothing is left for now;
  // a step that is not positive (or NaN) gives false and leaves the object as it was.
  virtual bool interpolate(float step, zoLinear::Point2Flt& out, float* t) = 0;
  // The next fed point, without stepping.
  virtual bool interpolate(zoLinear::Point2Flt& out, float* t) = 0;
  // The unit direction of the current piece; false when there is none.
  virtual bool dir(zoLinear::Vector2Flt& out) = 0;
  virtual void current(zoLinear::Point2Flt& out) = 0;
};

// Walks straight segments between the fed points. continuous: the unwalked tail of a segment
// counts into the first step on the next one, so outputs stay one step apart along the stroke,
// across corners; otherwise a new segment starts where the walker stopped.
class ZO_GEOMALG_API FltInterpolate2D : public Interpolate2D {
public:
  explicit FltInterpolate2D(bool continuous);
  ~FltInterpolate2D() override;

  void add_point(zoLinear::Point2Flt const& p) override;
  bool interpolate(float step, zoLinear::Point2Flt& out, float* t) override;
  bool interpolate(zoLinear::Point2Flt& out, float* t) override;
  bool dir(zoLinear::Vector2Flt& out) override;
  void current(zoLinear::Point2Flt& out) override;

private:
  int m_count = 0;
  zoLinear::Point2Flt m_start;
  zoLinear::Point2Flt m_end;
  zoLinear::Point2Flt m_pos;
  float m_length = 0;
  float m_invLength = 0;
  float m_remaining = 0;
  zoLinear::Vector2Flt m_dir;
  float m_carried = 0;
  bool m_first = true;
  bool m_continuous;
};

// The state of one axis of the smoothing filter (its operations are private to the .cpp).
struct Smooth1D {
  float g = 0;
  float b = 0;
  float vel = 0;
  float acc = 0;
  float last = 0;
  int started = 0;
};

// Both axes' filters with the buffer of their latest smoothed points (operations in the .cpp).
struct SmoothBuffer {
  Smooth1D x;
  Smooth1D y;
  int n = 1;
  zo::vector<float> bufX;
  zo::vector<float> bufY;
  int read = 0;
  int valid = 0;
};

// Smooths each axis with a second-order filter that turns every fed point after the first into
// n points. a: the number of sub-steps over which the gap to a new point would close (0 stops the
// filter following); b: a damping fraction per fed point. n < 1 is taken as 1.
class ZO_GEOMALG_API Smooth2D : public zo::ReferenceCount {
public:
  Smooth2D(float a, float b, int n);
  ~Smooth2D() override;

  void add_point(zoLinear::Point2Flt const& p);
  // The next smoothed point; false when none is buffered.
  bool interpolate(zoLinear::Point2Flt& out);

private:
  SmoothBuffer m_smooth;
};

// Smooths the fed points as Smooth2D does and resamples the smoothed path with an inner
// interpolator (by default a continuous FltInterpolate2D). t reports the position between the
// previous fed point and the latest one, never below 0. n < 1 is taken as 1; a null inner
// interpolator is replaced by the default one.
class ZO_GEOMALG_API SmoothInterpolate2D : public Interpolate2D {
public:
  SmoothInterpolate2D(int n, float a, float b);
  SmoothInterpolate2D(int n, float a, float b, zo::Reference<Interpolate2D> inner);
  ~SmoothInterpolate2D() override;

  void add_point(zoLinear::Point2Flt const& p) override;
  bool interpolate(float step, zoLinear::Point2Flt& out, float* t) override;
  bool interpolate(zoLinear::Point2Flt& out, float* t) override;
  bool dir(zoLinear::Vector2Flt& out) override;
  // The latest output point; the first fed point until the first output.
  void current(zoLinear::Point2Flt& out) override;

private:
  // Asks the inner interpolator (stepping when step is given), feeding it buffered points.
  bool pull(float const* step, zoLinear::Point2Flt& out, float* t);

  SmoothBuffer m_smooth;
  float m_invN = 0;
  zo::Reference<Interpolate2D> m_inner;
  zoLinear::Point2Flt m_current;
  bool m_firstPoint = true;
};

} // namespace zoGeom
