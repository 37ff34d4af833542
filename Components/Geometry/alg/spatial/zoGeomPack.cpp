// Guillotine packing into the unit square (the "lightmap packing" tree: a free cell that takes
// an item splits into the item's strip and the rest, twice at most). A pass inserts the items in
// order into a fresh tree; the iterative form shrinks all items uniformly until one pass fits.
//
// Departures that keep the placements: the tree lives in one array of nodes (no allocation per
// node, freed at the end of the pass also on failure), insertion walks it with an explicit
// stack (slivers make the tree as deep as the item count), and every node keeps the largest
// free width and height of its subtree's leaves, so that a walk skips subtrees where the item
// cannot go. The first fitting leaf in left-to-right order is the one found either way.

#include "Geometry/alg/spatial/zoGeomPack.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

using zoLinear::Point2;
using zoLinear::Range2d;
using zoLinear::Vector2;

// A cell of the guillotine tree; children are indices into the pass's node array (-1: none).
struct PackNode {
  Range2d rect;
  int left = -1;
  int right = -1;
  bool used = false;
  int parent = -1;
  // The largest width, height, shorter side and area of an unused leaf below (each on its
  // own), -1 when none.
  double freeW = 0.0, freeH = 0.0, freeMin = 0.0, freeA = 0.0;
};

double maxSide(Range2d const& r) {
  Vector2 const s = r.hi - r.lo;
  return std::max(s.x, s.y);
}

Range2d scaleToOrigin(Range2d const& r, double factor) {
  Vector2 const s = r.hi - r.lo;
  return Range2d(Point2(0.0, 0.0), Point2(s.x * factor, s.y * factor));
}

Range2d scaleRange(Range2d const& r, double factor) {
  return Range2d(Point2(r.lo.x * factor, r.lo.y * factor),
                 Point2(r.hi.x * factor, r.hi.y * factor));
}

bool largerSideFirst(Range2d const& a, Range2d const& b) { return maxSide(a) > maxSide(b); }

bool finiteSize(Range2d const& r) {
  Vector2 const s = r.hi - r.lo;
  return std::isfinite(s.x) && std::isfinite(s.y);
}

class PackTree {
public:
  void reset() {
    m_nodes.clear();
    m_nodes.emplace_back();
    m_nodes[0].rect = Range2d::unitSquare;
    refreshLeaf(0);
  }

  // The cell the item of size (w, h) takes, or -1.
  int insert(double w, double h);
  Range2d const& rect(int node) const { return m_nodes[node].rect; }

private:
  void refreshLeaf(int k) {
    PackNode& n = m_nodes[k];
    n.freeW = n.used ? -1.0 : n.rect.hi.x - n.rect.lo.x;
    n.freeH = n.used ? -1.0 : n.rect.hi.y - n.rect.lo.y;
    n.freeMin = std::min(n.freeW, n.freeH);
    n.freeA = n.used ? -1.0 : n.freeW * n.freeH;
  }
  bool mayHold(int k, double w, double h) const {
    double const tol = zoLinear::epsilonTol;
    // A leaf that holds the item has each side at least the item's less tol, so its area is at
    // least the product of those (where positive).
    PackNode const& n = m_nodes[k];
    return n.freeW - w >= -tol && n.freeH - h >= -tol && n.freeMin - std::min(w, h) >= -tol &&
           n.freeA >= std::max(w - tol, 0.0) * std::max(h - tol, 0.0);
  }
  int place(int leaf, double w, double h);

  zo::vector<PackNode> m_nodes;
  zo::vector<int> m_stack;
};

int PackTree::insert(double w, double h) {
  if (!std::isfinite(w) || !std::isfinite(h))
    return -1;
  double const tol = zoLinear::epsilonTol;
  m_stack.clear();
  m_stack.push_back(0);
  while (!m_stack.empty()) {
    int const k = m_stack.back();
    m_stack.pop_back();
    if (!mayHold(k, w, h))
      continue;
    PackNode const& n = m_nodes[k];
    if (n.left >= 0) {
      m_stack.push_back(n.right);
      m_stack.push_back(n.left);
      continue;
    }
    if (n.used)
      continue;
    double const dx = (n.rect.hi.x - n.rect.lo.x) - w, dy = (n.rect.hi.y - n.rect.lo.y) - h;
    if (dx < -tol || dy < -tol)
      continue;
    return place(k, w, h);
  }
  return -1;
}

// Splits the leaf until a cell matches the item, marks it used and refreshes the free sizes up
// to the root.
int PackTree::place(int leaf, double w, double h) {
  double const tol = zoLinear::epsilonTol;
  int k = leaf;
  for (;;) {
    Range2d const r = m_nodes[k].rect;
    Vector2 const d((r.hi.x - r.lo.x) - w, (r.hi.y - r.lo.y) - h);
    if (zoLinear::equivalent(d, tol))
      break;
    Range2d lo = r, hi = r;
    if (d.x > d.y) {
      lo.hi.x = hi.lo.x = r.lo.x + w;
    } else {
      lo.hi.y = hi.lo.y = r.lo.y + h;
    }
    int const a = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.emplace_back();
    m_nodes[a].rect = lo;
    m_nodes[a + 1].rect = hi;
    m_nodes[a].parent = m_nodes[a + 1].parent = k;
    m_nodes[k].left = a;
    m_nodes[k].right = a + 1;
    refreshLeaf(a + 1);
    k = a;
  }
  m_nodes[k].used = true;
  refreshLeaf(k);
  for (int p = m_nodes[k].parent; p >= 0; p = m_nodes[p].parent) {
    PackNode& n = m_nodes[p];
    n.freeW = std::max(m_nodes[n.left].freeW, m_nodes[n.right].freeW);
    n.freeH = std::max(m_nodes[n.left].freeH, m_nodes[n.right].freeH);
    n.freeMin = std::max(m_nodes[n.left].freeMin, m_nodes[n.right].freeMin);
    n.freeA = std::max(m_nodes[n.left].freeA, m_nodes[n.right].freeA);
  }
  return k;
}

bool packPass(zo::vector<Range2d>& ranges, PackTree& tree) {
  if (ranges.empty())
    return true;
  if (!(maxSide(ranges.back()) <= 1.0))
    return false;
  tree.reset();
  for (Range2d& r : ranges) {
    Vector2 const s = r.hi - r.lo;
    int const cell = tree.insert(s.x, s.y);
    if (cell < 0)
      return false;
    r = tree.rect(cell);
  }
  return true;
}

} // namespace

bool pack(zo::vector<Range2d>& ranges) {
  PackTree tree;
  return packPass(ranges, tree);
}

void pack(zo::vector<Range2d>& ranges, int steps) {
  zoOS::StopWatch watch;
  if (steps < 1)
    steps = 1;
  // Only ranges of finite size take part; the others stay as they are.
  zo::vector<int> finite;
  for (int i = 0; i < static_cast<int>(ranges.size()); ++i)
    if (finiteSize(ranges[i]))
      finite.push_back(i);
  int const n = static_cast<int>(finite.size());
  zoUtil::Ordering order(n);
  order.sort([&](int a, int b) { return largerSideFirst(ranges[finite[a]], ranges[finite[b]]); });
  zo::vector<Range2d> work(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    work[k] = ranges[finite[order[k]]];
  float factor = std::pow(0.499f, 1.0f / static_cast<float>(steps));
  // A factor that rounds to 1 would never shrink.
  if (!(factor <= 0.9999f))
    factor = 0.9999f;
  double scale = 1.0;
  int iterations = 1;
  PackTree tree;
  while (!packPass(work, tree)) {
    ++iterations;
    scale *= factor;
    for (Range2d& r : work)
      r = scaleToOrigin(r, factor);
  }
  zoOS::DebugChannel const& debug = debugChannel();
  for (int k = 0; k < n; ++k) {
    Range2d& target = ranges[finite[order[k]]];
    if (k < 6)
      debug.print("Packed (%.4f,%.4f)-(%.4f,%.4f) to", target.lo.x, target.lo.y, target.hi.x,
                  target.hi.y);
    target = work[k];
    if (k < 6)
      debug.print(" (%.4f,%.4f)-(%.4f,%.4f)\n", target.lo.x, target.lo.y, target.hi.x, target.hi.y);
  }
  if (n > 0) {
    Range2d bounds;
    for (int i : finite) {
      bounds.include(ranges[i].lo);
      bounds.include(ranges[i].hi);
    }
    double const s = 1.0 / maxSide(bounds);
    if (s > 1.01) {
      debug.print("Scaling packing by %.2f\n", s);
      for (int i : finite)
        ranges[i] = scaleRange(ranges[i], s);
    }
  }
  debug.print("Packed %d items with %.2f coverage in %d iterations in %.2f seconds.\n", n, scale,
              iterations, watch.stop());
}

} // namespace zoGeom
