// Dynamic k-d tree by the logarithmic method: static balanced trees of sizes B, 2B, 4B, ...
// behave like the digits of a binary counter; an insertion that fills the pending list merges it
// with the full levels below the first empty one into that level, rebuilt by median splits.
// Each point is rebuilt O(log n) times at O(log n) each, so insertion is O(log^2 n) amortised;
// a search visits every level. Coordinates live in the records, so rebuilds and searches stream
// through contiguous memory instead of chasing indices into the caller's array.
#include "Geometry/defs/zoGeomKDTree.h"

#include <algorithm>
#include <cmath>

namespace zoGeom {

namespace {

using Record = KDTree::Record;

// Points found linearly before they are merged into a tree; small enough that the scan costs
// about as much as a search of one level.
constexpr int kPending = 64;

// Ranges of at most this many records stay unsorted and are scanned: below it a split costs
// more than the comparisons it saves.
constexpr int kBucket = 8;

// Orders NaN after every number so the sort keys form a strict weak ordering.
inline bool lessNaNLast(float a, float b) { return a < b || (b != b && a == a); }

inline bool inBox(float const* p, float const* box) {
  return box[0] <= p[0] && p[0] <= box[3] && box[1] <= p[1] && p[1] <= box[4] && box[2] <= p[2] &&
         p[2] <= box[5];
}

// Median splits over [lo, hi), each on the longest side of the node's cell (the root cell is
// the records' box; a child's cell is its parent's cut at the median). NaN coordinates are left
// out of the box and sort last.
void build(Record* r, unsigned char* axis, int lo, int hi, float const* cell) {
  if (hi - lo <= kBucket)
    return;
  int a = 0;
  float best = -1.0f;
  for (int k = 0; k < 3; ++k) {
    float const s = cell[k + 3] - cell[k];
    if (s > best) {
      best = s;
      a = k;
    }
  }
  int const mid = lo + (hi - lo) / 2;
  std::nth_element(r + lo, r + mid, r + hi,
                   [a](Record const& u, Record const& v) { return lessNaNLast(u.p[a], v.p[a]); });
  axis[mid] = (unsigned char)a;
  float const pv = r[mid].p[a];
  float left[6], right[6];
  for (int k = 0; k < 6; ++k)
    left[k] = right[k] = cell[k];
  if (pv == pv) {
    left[a + 3] = pv;
    right[a] = pv;
  }
  build(r, axis, lo, mid, left);
  build(r, axis, mid + 1, hi, right);
}

// Builds a level's tree over its records, in the records' bounding cell.
void buildLevel(zo::vector<Record>& recs, zo::vector<unsigned char>& axis) {
  float cell[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
  for (Record const& r : recs)
    for (int k = 0; k < 3; ++k) {
      cell[k] = std::fmin(cell[k], r.p[k]);
      cell[k + 3] = std::fmax(cell[k + 3], r.p[k]);
    }
  axis.assign(recs.size(), 0);
  build(recs.data(), axis.data(), 0, (int)recs.size(), cell);
}

// Visits the records of one level that lie in box; stops when visit returns true.
template <class Visit>
bool searchLevel(Record const* recs, unsigned char const* axis, int n, float const* box,
                 Visit&& visit) {
  struct Range {
    int lo, hi;
  };
  // One pending upper half per level of the current path: at most log2(n) + 1 < 64.
  Range stack[64];
  int top = 0;
  stack[top++] = Range{0, n};
  while (top > 0) {
    Range r = stack[--top];
    while (r.lo < r.hi) {
      if (r.hi - r.lo <= kBucket) {
        for (int i = r.lo; i < r.hi; ++i)
          if (inBox(recs[i].p, box) && visit(recs[i].index))
            return true;
        break;
      }
      int const mid = r.lo + (r.hi - r.lo) / 2;
      Record const& rec = recs[mid];
      if (inBox(rec.p, box) && visit(rec.index))
        return true;
      int const a = axis[mid];
      float const pv = rec.p[a];
      // Negated tests so that a NaN pivot (sorted last) keeps the lower side searched.
      bool const goLeft = !(box[a] > pv);
      bool const goRight = !(box[a + 3] < pv);
      if (goLeft && goRight) {
        stack[top++] = Range{mid + 1, r.hi};
        r.hi = mid;
      } else if (goLeft) {
        r.hi = mid;
      } else if (goRight) {
        r.lo = mid + 1;
      } else {
        break;
      }
    }
  }
  return false;
}

} // namespace

KDTree::KDTree(int capacity) {
  m_pending.reserve(kPending);
  int levels = 0;
  for (long long c = kPending; capacity > 0 && c <= capacity; c *= 2)
    ++levels;
  m_levels.reserve((size_t)levels + 1);
}

void KDTree::clear() {
  m_pending.clear();
  m_levels.clear();
  m_size = 0;
}

void KDTree::insert(float const* points, int index) {
  if (!points || index < 0)
    return;
  float const* p = points + 3 * (size_t)index;
  m_pending.push_back(Record{{p[0], p[1], p[2]}, index});
  ++m_size;
  if ((int)m_pending.size() < kPending)
    return;
  size_t i = 0;
  while (i < m_levels.size() && !m_levels[i].recs.empty())
    ++i;
  if (i == m_levels.size())
    m_levels.emplace_back();
  Level& target = m_levels[i];
  target.recs.swap(m_pending);
  m_pending.clear();
  for (size_t j = 0; j < i; ++j) {
    target.recs.insert(target.recs.end(), m_levels[j].recs.begin(), m_levels[j].recs.end());
    m_levels[j].recs.clear();
  }
  buildLevel(target.recs, target.axis);
}

void KDTree::insertAll(float const* points, int count) {
  if (!points || count <= 0)
    return;
  if (m_size != 0) {
    for (int i = 0; i < count; ++i)
      insert(points, i);
    return;
  }
  // The levels count insertions in binary, as count insert calls would leave them.
  int const full = count / kPending;
  int next = 0;
  for (size_t lv = 0; (full >> lv) != 0; ++lv) {
    if (m_levels.size() <= lv)
      m_levels.emplace_back();
    if (((full >> lv) & 1) == 0)
      continue;
    Level& target = m_levels[lv];
    int const n = kPending << lv;
    target.recs.resize((size_t)n);
    for (int i = 0; i < n; ++i, ++next) {
      float const* p = points + 3 * (size_t)next;
      target.recs[(size_t)i] = Record{{p[0], p[1], p[2]}, next};
    }
    buildLevel(target.recs, target.axis);
  }
  for (; next < count; ++next) {
    float const* p = points + 3 * (size_t)next;
    m_pending.push_back(Record{{p[0], p[1], p[2]}, next});
  }
  m_size = count;
}

int KDTree::search(float const*, float const box[6]) const {
  if (!box)
    return -1;
  for (Record const& r : m_pending)
    if (inBox(r.p, box))
      return r.index;
  int found = -1;
  // Largest level first: it holds half the points, so a box that holds any point mostly ends
  // its search there instead of after every smaller level.
  for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
    Level const& l = *it;
    if (l.recs.empty())
      continue;
    if (searchLevel(l.recs.data(), l.axis.data(), (int)l.recs.size(), box, [&](int i) {
          found = i;
          return true;
        }))
      return found;
  }
  return -1;
}

void KDTree::searchAll(float const*, float const box[6], zo::vector<int>& out) const {
  out.clear();
  if (!box)
    return;
  for (Record const& r : m_pending)
    if (inBox(r.p, box))
      out.push_back(r.index);
  for (Level const& l : m_levels) {
    if (l.recs.empty())
      continue;
    searchLevel(l.recs.data(), l.axis.data(), (int)l.recs.size(), box, [&](int i) {
      out.push_back(i);
      return false;
    });
  }
}

} // namespace zoGeom
