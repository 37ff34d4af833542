#pragma once

// Reversing the winding of one triangle strip, shared by re-winding and concatenation.
// Reversing an even-length strip end to end keeps its winding, so: length 4, p0 p1 p2 p3, becomes
// p0 p2 p1 p3; an odd length is reversed end to end; any other even length k >= 6 becomes two
// strips, p2 p1 p0 (the first triangle reversed) and p1 p2 .. p(k-1) (the rest, each triangle's
// parity shifted by one). Strips of fewer than three points stand for no triangle and are copied
// unchanged.

namespace zoGeom {
namespace detail {

inline bool stripSplitsWhenReversed(int length) { return length >= 6 && length % 2 == 0; }

// Points and strips the reversal of a strip of this length writes.
inline int reversedStripPoints(int length) {
  return stripSplitsWhenReversed(length) ? length + 2 : (length > 0 ? length : 0);
}
inline int reversedStripCount(int length) { return stripSplitsWhenReversed(length) ? 2 : 1; }

// Writes the reversal of p[0 .. length-1], each point renumbered by map (an int -> int
// callable), to points and its one or two lengths to lengths; returns the number of strips
// written (reversedStripCount).
template <class Map>
int writeReversedStrip(int const* p, int length, Map const& map, int* points, int* lengths) {
  if (length < 3) {
    for (int i = 0; i < length; ++i)
      points[i] = map(p[i]);
    lengths[0] = length > 0 ? length : 0;
    return 1;
  }
  if (length == 4) {
    int const order[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
      points[i] = map(p[order[i]]);
    lengths[0] = 4;
    return 1;
  }
  if (length % 2 == 1) {
    for (int i = 0; i < length; ++i)
      points[i] = map(p[length - 1 - i]);
    lengths[0] = length;
    return 1;
  }
  points[0] = map(p[2]);
  points[1] = map(p[1]);
  points[2] = map(p[0]);
  for (int i = 1; i < length; ++i)
    points[2 + i] = map(p[i]);
  lengths[0] = 3;
  lengths[1] = length - 1;
  return 2;
}

} // namespace detail
} // namespace zoGeom
