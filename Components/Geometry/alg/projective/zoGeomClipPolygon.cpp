// Clipping of a small convex polygon in homogeneous coordinates against an axis-aligned box:
// Sutherland and Hodgman ("Reentrant polygon clipping", 1974), one plane at a time, with the
// planes no vertex lies outside of skipped. O(n) per clipping plane, two fixed buffers, no
// allocation. Departs from the textbook in bounding every output by the buffers' capacity: a
// clip that would overflow gives the empty polygon.

#include "Geometry/alg/projective/zoGeomClipPolygon.h"

#include <cstring>

namespace zoGeom {

namespace {

// Signed distance to plane p (0 xmin, 1 xmax, 2 ymin, 3 ymax, 4 zmin, 5 zmax) of a vertex;
// inside when <= 0.
double planeDistance(double const* v, ClipBox const& box, int p) {
  double const w = v[3];
  switch (p) {
  case 0:
    return box.xmin * w - v[0];
  case 1:
    return v[0] - box.xmax * w;
  case 2:
    return box.ymin * w - v[1];
  case 3:
    return v[1] - box.ymax * w;
  case 4:
    return box.zmin * w - v[2];
  default:
    return v[2] - box.zmax * w;
  }
}

void copyVertex(double* to, double const* from) {
  std::memcpy(to, from, sizeof(double) * ClipPolygon::numSlots);
}

// One plane: in to out. False when the output would exceed the capacity.
bool clipPlane(ClipPolygon const& in, ClipPolygon& out, ClipBox const& box, int p) {
  out.mask = in.mask;
  out.count = 0;
  int const n = in.count;
  double const* prev = in.vertices[n - 1];
  double dPrev = planeDistance(prev, box, p);
  for (int k = 0; k < n; ++k) {
    double const* cur = in.vertices[k];
    double const dCur = planeDistance(cur, box, p);
    bool const prevIn = dPrev <= 0.0, curIn = dCur <= 0.0;
    if (prevIn != curIn) {
      if (out.count == ClipPolygon::capacity)
        return false;
      double const t = dPrev / (dPrev - dCur);
      double* o = out.vertices[out.count++];
      for (int s = 0; s < ClipPolygon::numSlots; ++s)
        if (in.mask & (std::uint64_t(1) << s))
          o[s] = prev[s] + t * (cur[s] - prev[s]);
    }
    if (curIn) {
      if (out.count == ClipPolygon::capacity)
        return false;
      copyVertex(out.vertices[out.count++], cur);
    }
    prev = cur;
    dPrev = dCur;
  }
  return true;
}

} // namespace

int clipTriangle(ClipPolygon& polygon, ClipBox const& box) {
  int const n = polygon.count;
  if (n < 0 || n > ClipPolygon::capacity) {
    polygon.count = 0;
    return 0;
  }
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k < n; ++k)
    for (int p = 0; p < 6; ++p)
      outside[p] += planeDistance(polygon.vertices[k], box, p) > 0.0;
  bool any = false;
  for (int p = 0; p < 6; ++p) {
    if (n > 0 && outside[p] == n) {
      polygon.count = 0;
      return 0;
    }
    any = any || outside[p] > 0;
  }
  if (!any)
    return 2;

  ClipPolygon local;
  ClipPolygon* in = &polygon;
  ClipPolygon* out = &local;
  for (int p = 0; p < 6; ++p) {
    if (outside[p] == 0)
      continue;
    if (!clipPlane(*in, *out, box, p) || out->count == 0) {
      polygon.count = 0;
      return 0;
    }
    ClipPolygon* const swap = in;
    in = out;
    out = swap;
  }
  if (in != &polygon) {
    polygon.count = in->count;
    polygon.mask = in->mask;
    for (int k = 0; k < in->count; ++k)
      copyVertex(polygon.vertices[k], in->vertices[k]);
  }
  return 1;
}

} // namespace zoGeom
