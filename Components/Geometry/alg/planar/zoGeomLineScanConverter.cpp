// Line scan conversion: the end points are mapped to cells, clamped to the grid, and the cells
// between them are walked by Bresenham's algorithm, one cell per step along the major axis, each
// reported with its parameter on the segment. O(max(|dx|, |dy|)).
// Departures: the cell mapping is clamped in float before the conversion to int (NaN and huge
// coordinates would otherwise convert out of range), a degenerate grid axis places its samples
// at 0.5 instead of dividing by zero, and the walk counts in 64 bits.

#include "Geometry/alg/planar/zoGeomLineScanConverter.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

namespace {

// Scale and offset of one axis; a span that is not positive puts every sample at 0.5.
void axisMapping(int count, float margin, float& scale, float& offset) {
  float const span = static_cast<float>(count - 1) + 2.0f * margin;
  if (span > 0.0f && std::isfinite(span)) {
    scale = 1.0f / span;
    offset = margin * scale;
  } else {
    scale = 0.0f;
    offset = 0.5f;
  }
}

// The cell of v (v x last, rounded up or down), clamped to [0, last]; NaN gives 0.
int toCell(float v, int last, bool up) {
  float c = v * static_cast<float>(last);
  c = up ? std::ceil(c) : std::floor(c);
  if (!(c >= 0.0f))
    return 0;
  if (c >= static_cast<float>(last))
    return last;
  return static_cast<int>(c);
}

} // namespace

LineScanConverter::LineScanConverter(int width, int height, float margin, Callback callback,
                                     void* user)
    : m_lastColumn(width - 1), m_lastRow(height - 1), m_callback(callback), m_user(user) {
  axisMapping(width, margin, m_sx, m_offsetX);
  axisMapping(height, margin, m_sy, m_offsetY);
}

LineScanConverter::~LineScanConverter() = default;

int LineScanConverter::scanLine(MeshVertex const& a, MeshVertex const& b) {
  if (m_lastColumn < 0 || m_lastRow < 0)
    return 0;
  m_segment = zoLinear::ParamLine(zoLinear::Point(a.x, a.y, 0.0), zoLinear::Point(b.x, b.y, 0.0));
  bool const right = b.x > a.x, up = b.y > a.y;
  int const c0 = toCell(a.x, m_lastColumn, !right), c1 = toCell(b.x, m_lastColumn, right);
  int const r0 = toCell(a.y, m_lastRow, !up), r1 = toCell(b.y, m_lastRow, up);
  return bresenhams(c0, r0, c1, r1);
}

int LineScanConverter::bresenhams(int x0, int y0, int x1, int y1) {
  if (m_lastColumn < 0 || m_lastRow < 0)
    return 0;
  long long ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
  bool const steep = std::llabs(ay1 - ay0) > std::llabs(ax1 - ax0);
  if (steep) {
    std::swap(ax0, ay0);
    std::swap(ax1, ay1);
  }
  bool reversed = false;
  if (ax1 < ax0) {
    std::swap(ax0, ax1);
    std::swap(ay0, ay1);
    reversed = true;
  }
  long long const dx = ax1 - ax0, dy = std::llabs(ay1 - ay0);
  long long const ystep = ay0 < ay1 ? 1 : -1;
  long long error = 0, y = ay0;
  for (long long x = ax0; x <= ax1; ++x) {
    int const column = static_cast<int>(steep ? y : x), row = static_cast<int>(steep ? x : y);
    float const px = static_cast<float>(column) * m_sx + m_offsetX;
    float const py = static_cast<float>(row) * m_sy + m_offsetY;
    double t = zoLinear::projectParam(zoLinear::Point(px, py, 0.0), m_segment);
    if (!(t > 0.0)) // also NaN: a zero-length segment
      t = 0.0;
    else if (t > 1.0)
      t = 1.0;
    if (m_callback)
      m_callback(m_user, column, row, t, reversed);
    error += dy;
    if (2 * error >= dx) {
      y += ystep;
      error -= dx;
    }
  }
  return static_cast<int>(dx + 1);
}

} // namespace zoGeom
