/*
 * Evaluates and measures polylines in 3D and 2D. Point evaluation in both classes goes through
 * evalAt, which uses locate to turn a parameter into a segment and a fraction by binary search.
 * This relies on non-decreasing parameters, which nothing here enforces. The partial length uses
 * the same search, while the full length and the bounding boxes look at positions only.
 */
#include "Geometry/defs/zoGeomPolyline.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"

namespace zoGeom {

namespace {

// Where param falls: segment i (from vertex i to i + 1) at fraction s in [0, 1].
// Needs at least two vertices.
template <class V> void locate(V const* v, int n, double param, int& i, double& s) {
  if (!(param > v[0].param)) { // also a NaN
    i = 0;
    s = 0.0;
    return;
  }
  if (param >= v[n - 1].param) {
    i = n - 2;
    s = 1.0;
    return;
  }
  // Finds the first vertex with a larger parameter; the segment starts one before it. With
  // parameters 0, 1, 1, 3, the value 2 gives i = 2, s = 0.5, and the value 1 gives i = 2, s = 0,
  // so the last of equal parameters wins.
  V const* hit =
      std::upper_bound(v, v + n, param, [](double t, V const& a) { return t < a.param; });
  i = (int)(hit - v) - 1;
  // Takes effect only when the parameters are out of order; it keeps v[i + 1] inside the array.
  if (i > n - 2)
    i = n - 2;
  double const span = v[i + 1].param - v[i].param;
  s = span > 0.0 ? (param - v[i].param) / span : 0.0;
}

template <class P, class V> P evalAt(V const* v, int n, double param) {
  if (n == 0)
    return P();
  if (n == 1)
    return v[0].pos;
  int i;
  double s;
  locate(v, n, param, i, s);
  // At the ends the stored position is returned as it is, free of interpolation rounding.
  if (s <= 0.0)
    return v[i].pos;
  if (s >= 1.0)
    return v[i + 1].pos;
  return v[i].pos + s * (v[i + 1].pos - v[i].pos);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Polyline

Polyline::Polyline(int count, zoLinear::Point const* points, double const* params, bool closed)
    : m_closed(closed) {
  if (count <= 0 || !points)
    return;
  m_vertices.resize((size_t)count);
  for (int i = 0; i < count; ++i)
    m_vertices[(size_t)i] = vertex{points[i], params ? params[i] : (double)i};
}

Polyline::Polyline(zo::vector<zoLinear::Point> const& points, zo::vector<double> const& params,
                   bool closed)
    : m_closed(closed) {
  m_vertices.resize(points.size());
  // A missing parameter is the index itself: four points with {0, 0.5} get 0, 0.5, 2, 3.
  for (size_t i = 0; i < points.size(); ++i)
    m_vertices[i] = vertex{points[i], i < params.size() ? params[i] : (double)i};
}

void Polyline::initialize(int count, vertex const* vertices) {
  if (count <= 0 || !vertices) {
    m_vertices.clear();
    return;
  }
  m_vertices.assign(vertices, vertices + count);
}

zoLinear::Point Polyline::eval(double param) const {
  return evalAt<zoLinear::Point>(m_vertices.data(), getNumVertices(), param);
}

double Polyline::getLength(double t0, double t1) const {
  int const n = getNumVertices();
  if (n < 2)
    return 0.0;
  vertex const* v = m_vertices.data();
  // A NaN must go before the swap below, since comparisons with it are false and the two ends
  // could stay in the wrong order.
  if (std::isnan(t0))
    t0 = v[0].param;
  if (std::isnan(t1))
    t1 = v[0].param;
  if (t0 > t1)
    std::swap(t0, t1);
  int i0, i1;
  double s0, s1;
  locate(v, n, t0, i0, s0);
  locate(v, n, t1, i1, s1);
  zoLinear::Point const a = eval(t0), b = eval(t1);
  if (i0 == i1)
    return zoLinear::distance(a, b);
  // Adds the rest of the first segment, the whole segments between, then the start of the last.
  // With parameters 0, 1, 2, 3, the range 0.5 to 2.5 gives half of segment 0, all of segment 1 and
  // half of segment 2.
  double len = zoLinear::distance(a, v[i0 + 1].pos);
  for (int k = i0 + 1; k < i1; ++k)
    len += zoLinear::distance(v[k].pos, v[k + 1].pos);
  return len + zoLinear::distance(v[i1].pos, b);
}

double Polyline::getLength() const {
  double len = 0.0;
  for (size_t k = 1; k < m_vertices.size(); ++k)
    len += zoLinear::distance(m_vertices[k - 1].pos, m_vertices[k].pos);
  return len;
}

zoLinear::Range3d Polyline::getBoundingBox() const {
  zoLinear::Range3d r;
  for (vertex const& v : m_vertices)
    r.include(v.pos);
  return r;
}

// ------------------------------------------------------------------------------------------------
// Polyline2d

Polyline2d::Polyline2d(zo::vector<zoLinear::Point2> const& points, zo::vector<double> const& params,
                       bool closed)
    : m_closed(closed) {
  m_vertices.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Continues from the previous vertex, so the loop must fill in order: four points with {0,
    // 0.5} get 0, 0.5, 1.5, 2.5, unlike in Polyline.
    double const t = i < params.size() ? params[i] : (i == 0 ? 0.0 : m_vertices[i - 1].param + 1.0);
    m_vertices[i] = vertex{points[i], t};
  }
}

void Polyline2d::appendVertex(zoLinear::Point2 const& p) {
  m_closed = false;
  size_t const n = m_vertices.size();
  double const t = n == 0 ? 0.0 : m_vertices.back().param + 1.0;
  // n excludes p: corners a, b, c and then a again close the polyline at n = 3, while a, b, a
  // stays open.
  if (n >= 3 && zoLinear::equivalent(p, m_vertices[0].pos, zoLinear::epsilonTol))
    m_closed = true;
  m_vertices.push_back(vertex{p, t});
}

zoLinear::Point2 Polyline2d::eval(double param) const {
  return evalAt<zoLinear::Point2>(m_vertices.data(), getNumVertices(), param);
}

zoLinear::Range2d Polyline2d::getBoundingBox() const {
  zoLinear::Range2d r;
  for (vertex const& v : m_vertices)
    r.include(v.pos);
  return r;
}

} // namespace zoGeom
