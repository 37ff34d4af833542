// Ranges on a circle of size points. Each two-range operation works in coordinates relative to
// this range's start, where this range is the line segment [0, n - 1] and the other range
// appears once at [d, d + m - 1] (d in [0, size)) and once more, shifted by -size; neither of
// two non-whole ranges can meet the other more than twice.

#include "Base/zoUtil/zoUtilCircularRange.h"

#include <algorithm>

namespace zoUtil {

namespace {

int modulo(long long v, int size) {
  long long m = v % size;
  return static_cast<int>(m < 0 ? m + size : m);
}

// The range of relative points [lo, hi] of a range starting at base.
CircularRange fromRelative(int base, long long lo, long long hi, int size) {
  return CircularRange(modulo(base + lo, size), modulo(base + hi, size), size);
}

bool byStart(CircularRange const& a, CircularRange const& b) {
  if (a.start != b.start)
    return a.start < b.start;
  return a.count() < b.count();
}

} // namespace

CircularRange::CircularRange(int a, int b, int n) {
  if (n < 1 || (a == -1 && b == -1))
    return;
  size = n;
  start = modulo(a, n);
  end = modulo(b, n);
  if (modulo(static_cast<long long>(end) + 1, n) == start) {
    start = 0;
    end = n - 1;
  }
}

int CircularRange::count() const {
  if (isEmpty())
    return 0;
  return end >= start ? end - start + 1 : end + size - start + 1;
}

bool CircularRange::merge(CircularRange const& o) {
  if (o.isEmpty())
    return true;
  if (isEmpty()) {
    *this = o;
    return true;
  }
  if (o.size != size)
    return false;
  if (isWhole() || o.isWhole()) {
    *this = whole(size);
    return true;
  }
  long long n = count();
  long long d = modulo(static_cast<long long>(o.start) - start, size);
  long long e = d + o.count() - 1;
  if (d <= n) {
    // o starts inside this range or right after its end.
    long long hi = std::max(n - 1, e);
    *this = hi + 1 >= size ? whole(size) : fromRelative(start, 0, hi, size);
    return true;
  }
  if (e >= size - 1) {
    // o reaches round to this range's start or right before it.
    long long lo = d - size;
    long long hi = std::max(n - 1, e - size);
    *this = hi - lo + 1 >= size ? whole(size) : fromRelative(start, lo, hi, size);
    return true;
  }
  return false;
}

CircularRange CircularRange::intersect(CircularRange const& o) const {
  if (isEmpty() || o.isEmpty() || o.size != size)
    return CircularRange();
  if (isWhole())
    return o;
  if (o.isWhole())
    return *this;
  long long n = count();
  long long d = modulo(static_cast<long long>(o.start) - start, size);
  long long e = d + o.count() - 1;
  // Piece at o's first appearance, and the piece where o's shifted copy covers this start.
  long long lo1 = d, hi1 = std::min(n - 1, e);
  long long lo2 = 0, hi2 = std::min(n - 1, e - size);
  bool has1 = lo1 <= hi1, has2 = lo2 <= hi2;
  if (has2 && (!has1 || hi2 - lo2 >= hi1 - lo1))
    return fromRelative(start, lo2, hi2, size);
  if (has1)
    return fromRelative(start, lo1, hi1, size);
  return CircularRange();
}

bool CircularRange::contains(CircularRange const& o) const {
  if (isEmpty() || o.isEmpty() || o.size != size)
    return false;
  if (isWhole())
    return true;
  if (o.isWhole())
    return false;
  long long d = modulo(static_cast<long long>(o.start) - start, size);
  return d + o.count() <= count();
}

bool CircularRange::contains(int i) const {
  if (isEmpty())
    return false;
  return modulo(static_cast<long long>(i) - start, size) < count();
}

CircularRange CircularRange::firstHalf() const {
  if (isEmpty())
    return CircularRange();
  return fromRelative(start, 0, (count() - 1) / 2, size);
}

CircularRange CircularRange::secondHalf() const {
  if (isEmpty())
    return CircularRange();
  int n = count();
  return fromRelative(start, n / 2, n - 1, size);
}

void merge(zo::vector<CircularRange>& ranges, CircularRange const& r) {
  if (r.isEmpty())
    return;
  CircularRange joined = r;
  // Each join can bring joined within reach of a range tested before, so repeat until none.
  bool grew = true;
  while (grew) {
    grew = false;
    for (std::size_t i = 0; i < ranges.size();) {
      if (!ranges[i].isEmpty() && joined.merge(ranges[i])) {
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        grew = true;
      } else {
        ++i;
      }
    }
  }
  ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), joined, byStart), joined);
}

void subtract(zo::vector<CircularRange>& ranges, CircularRange const& r) {
  if (r.isEmpty() || ranges.empty())
    return;
  zo::vector<CircularRange> out;
  out.reserve(ranges.size() + 1);
  for (CircularRange const& x : ranges) {
    if (x.isEmpty() || x.size != r.size) {
      out.push_back(x);
      continue;
    }
    if (r.isWhole())
      continue;
    int size = x.size;
    if (x.isWhole()) {
      out.push_back(CircularRange(r.end + 1, r.start - 1, size));
      continue;
    }
    // In x's relative coordinates r covers [d, d + m - 1] and, shifted, [.., d + m - 1 - size].
    long long n = x.count();
    long long d = modulo(static_cast<long long>(r.start) - x.start, size);
    long long e = d + r.count() - 1;
    long long lo = std::max(0LL, e - size + 1);
    if (d <= n - 1) {
      if (lo <= d - 1)
        out.push_back(fromRelative(x.start, lo, d - 1, size));
      if (e + 1 <= n - 1)
        out.push_back(fromRelative(x.start, e + 1, n - 1, size));
    } else if (lo <= n - 1) {
      out.push_back(fromRelative(x.start, lo, n - 1, size));
    }
  }
  std::stable_sort(out.begin(), out.end(), byStart);
  ranges.swap(out);
}

} // namespace zoUtil
