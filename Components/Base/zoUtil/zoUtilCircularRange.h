#pragma once

#include "Base/zo/zoBaseExport.h"
#include "Base/zo/zoContainers.h"

namespace zoUtil {

// A stretch of a cyclic sequence of size points: it runs forward from start to end and wraps
// past the last point when end < start. The whole sequence is (0, size - 1); the empty range is
// (-1, -1). Operations between ranges of different sizes fail (false, or an empty result).
class ZO_BASE_API CircularRange {
public:
  int start = -1;
  int end = -1;
  int size = 0;

  // The empty range.
  CircularRange() = default;
  // Takes a and b modulo size; both -1 (or size < 1) give the empty range, and a range whose
  // start is one past its end covers every point and becomes the whole range.
  CircularRange(int a, int b, int size);

  static CircularRange whole(int size) { return CircularRange(0, size - 1, size); }

  // Number of points: end - start + 1, or end + size - start + 1 when it wraps; 0 when empty.
  int count() const;
  bool isWhole() const { return size > 0 && start == 0 && end == size - 1; }
  // Also true for fields set by hand outside [0, size).
  bool isEmpty() const { return start < 0 || end < 0 || start >= size || end >= size; }

  // Joins o into this range when the two overlap or adjoin; false (and nothing changed) when
  // they are apart. A union covering every point becomes whole.
  // An empty o joins trivially (true, unchanged); an empty this becomes o.
  bool merge(CircularRange const& o);

  // The points in both ranges. When they overlap in two separate pieces (each range reaching
  // round into the other's ends) this is the piece of more points, on a tie the one holding this
  // range's start. Empty when they share no point or either is empty.
  CircularRange intersect(CircularRange const& o) const;

  // True when every point of o lies in this range; false for an empty o.
  bool contains(CircularRange const& o) const;
  // True when index i, taken modulo the size, lies in the range; false when empty.
  bool contains(int i) const;

  // The halves of a range of n points: [start, start + (n - 1) / 2] and [start + n / 2, end].
  // For odd n they share the middle point, so a one-point range is its own two halves.
  CircularRange firstHalf() const;
  CircularRange secondHalf() const;

  friend bool operator==(CircularRange const& a, CircularRange const& b) {
    return a.start == b.start && a.end == b.end && a.size == b.size;
  }
  friend bool operator!=(CircularRange const& a, CircularRange const& b) { return !(a == b); }
};

// Adds r to a set of disjoint ranges of one sequence, joining every range it comes to overlap
// or adjoin. The vector stays disjoint and ordered by start. O(n^2) in the range count at worst.
ZO_BASE_API void merge(zo::vector<CircularRange>& ranges, CircularRange const& r);

// Removes the points of r from a set of disjoint ranges of one sequence; a range may split in
// two or vanish. The vector stays disjoint and ordered by start.
ZO_BASE_API void subtract(zo::vector<CircularRange>& ranges, CircularRange const& r);

} // namespace zoUtil
