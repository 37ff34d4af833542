// Optimal triangulation of a closed 3D polygon by dynamic programming over its sub-chains, the
// classic O(n^3) scheme for minimum-weight polygon triangulation. The weight of a triangulation
// is the pair (smallest cosine between the normals of neighbouring triangles, total area): the
// larger cosine wins, the smaller area breaks ties. A polygon edge contributes a cosine of 0, so
// the cosine separates only folds of more than 90 degrees and degenerate or forbidden triangles
// (cosine -1); otherwise area decides.
//
// Sub-chain (i, k), i < k, is the piece of the polygon from vertex i to vertex k closed by the
// chord k-i; its table entry lies at pairIndexOffset(k - i, n) + i, the entries grouped by gap.

#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <exception>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::Vector;

struct TriangulationWeight {
  double area;
  double cosine;
};

// The weight of a polygon edge, which holds no triangle.
constexpr TriangulationWeight kZeroWeight{0.0, 1.0};
// The weight of a forbidden candidate, and the start of every search.
constexpr TriangulationWeight kWorstWeight{DBL_MAX, -1.0};
// What every table entry holds before it is computed.
constexpr TriangulationWeight kDefaultWeight{DBL_MAX, 1.0};

// Cancellation is polled, and progress set, every this many candidates, so the poll stays cheap.
constexpr std::uint64_t kPollInterval = 1000;

TriangulationWeight combineWeights(TriangulationWeight const& a, TriangulationWeight const& b) {
  return TriangulationWeight{a.area + b.area, std::min(a.cosine, b.cosine)};
}

// Equal weights are not better.
bool isBetter(TriangulationWeight const& a, TriangulationWeight const& b) {
  if (a.cosine > b.cosine)
    return true;
  return a.cosine == b.cosine && a.area < b.area;
}

// Where the entries of gap g start: the sum over t = 1 .. g-1 of (n - t).
std::size_t pairIndexOffset(std::size_t g, std::size_t n) {
  return (g - 1) * n - ((g - 1) * g) / 2;
}

// Normal to (a, b, c) by the right-hand rule, as long as the triangle's area.
Vector triangleAreaVector(Point const& a, Point const& b, Point const& c) {
  return 0.5 * zoLinear::cross(a - b, a - c);
}

// The weight of candidate (i, m, k) from its corners and the normals chosen for (i, m) and
// (m, k); normal receives its unit normal, or zero when it is degenerate.
TriangulationWeight triangleWeight(Point const& pi, Point const& pm, Point const& pk,
                                   Vector const& nim, Vector const& nmk, Vector& normal) {
  Vector const N = triangleAreaVector(pi, pm, pk);
  double const area = N.length();
  // Degenerate triangles are allowed, but any real alternative beats their cosine.
  if (area < zoLinear::epsilonTol) {
    normal = Vector::zero;
    return TriangulationWeight{area, -1.0};
  }
  Vector const u = N / area;
  normal = u;
  return TriangulationWeight{area, std::min(zoLinear::dot(u, nim), zoLinear::dot(u, nmk))};
}

// The weight and the normal of a sub-chain side by side: the inner loop reads both for two
// sub-chains whose entries lie far apart, so one cache line per sub-chain instead of two.
struct Entry {
  TriangulationWeight weight;
  Vector normal;
};

struct Tables {
  zo::vector<Entry> entry;
  zo::vector<int> split;
  zo::vector<std::size_t> offset; // pairIndexOffset(g, n) for g = 0 .. n-1 (entry 0 unused)
};

bool allocate(Tables& t, std::size_t n) {
  std::size_t const entries = n * (n - 1) / 2;
  try {
    t.entry.assign(entries, Entry{kDefaultWeight, Vector::zero});
    t.split.assign(entries, -1);
    t.offset.assign(n, 0);
  } catch (std::exception const&) {
    return false;
  }
  for (std::size_t g = 1; g < n; ++g)
    t.offset[g] = pairIndexOffset(g, n);
  return true;
}

// Appends the triangles of sub-chain (i, k): those of the left part (i, m), the splitting triangle
// (i, m, k), then those of the right part (m, k). An in-order walk with an explicit stack, as the
// left parts can nest n deep.
void emitTriangles(Tables const& t, int i, int k, zo::vector<int>& out,
                   zo::vector<std::pair<int, int>>& stack) {
  auto index = [&](int a, int b) {
    return t.offset[static_cast<std::size_t>(b - a)] + static_cast<std::size_t>(a);
  };
  // Sub-chains of gap 2 are a single triangle whose split entry is never written.
  auto splitOf = [&](int a, int b) { return b == a + 2 ? a + 1 : t.split[index(a, b)]; };
  stack.clear();
  bool haveCurrent = true;
  std::pair<int, int> cur(i, k);
  while (haveCurrent || !stack.empty()) {
    while (haveCurrent) {
      stack.push_back(cur);
      int const m = splitOf(cur.first, cur.second);
      haveCurrent = m != cur.first + 1;
      cur = std::pair<int, int>(cur.first, m);
    }
    std::pair<int, int> const node = stack.back();
    stack.pop_back();
    int const m = splitOf(node.first, node.second);
    out.push_back(node.first);
    out.push_back(m);
    out.push_back(node.second);
    haveCurrent = node.second != m + 1;
    cur = std::pair<int, int>(m, node.second);
  }
}

bool forbids(BitVector const* forbidden, std::size_t n, std::size_t row, std::size_t col) {
  return forbidden && forbidden->test(static_cast<int>(row * n + col));
}

} // namespace

bool triangulatePolygon(zo::vector<Point> const& polygon, zo::vector<int>& triangles,
                        BitVector* forbidden, zoUtil::Progress* progress) {
  triangles.clear();
  std::size_t const n = polygon.size();
  // Fewer than three corners hold no triangle; more than INT_MAX cannot be named by the output.
  if (n < 3 || n > static_cast<std::size_t>(INT_MAX))
    return false;
  if (forbidden &&
      static_cast<std::uint64_t>(forbidden->size()) < static_cast<std::uint64_t>(n) * n)
    return false;

  Tables t;
  if (!allocate(t, n))
    return false;

  // Polygon edges (i, i+1) occupy entries 0 .. n-2; their normals stay zero.
  for (std::size_t i = 0; i + 1 < n; ++i)
    t.entry[i].weight = kZeroWeight;

  // Gap 2: the one candidate (i, i+1, i+2).
  for (std::size_t i = 0; i + 2 < n; ++i) {
    std::size_t const e = t.offset[2] + i;
    if (forbids(forbidden, n, i, i + 1) || forbids(forbidden, n, i + 1, i + 2) ||
        forbids(forbidden, n, i + 2, i)) {
      t.entry[e].weight = kWorstWeight;
      continue;
    }
    t.entry[e].weight = triangleWeight(polygon[i], polygon[i + 1], polygon[i + 2], Vector::zero,
                                       Vector::zero, t.entry[e].normal);
  }

  // The number of candidates of gaps 3 .. n-1, for the progress fraction; 64-bit, as it grows
  // with n^3/6.
  std::uint64_t total = 0;
  for (std::uint64_t g = 3; g < n; ++g)
    total += (n - g) * (g - 1);
  std::uint64_t counter = 0;

  for (std::size_t g = 3; g < n; ++g) {
    for (std::size_t i = 0; i + g < n; ++i) {
      std::size_t const k = i + g;
      TriangulationWeight best = kWorstWeight;
      std::size_t bestSplit = i + 1;
      Vector bestNormal = Vector::zero;
      bool const closingForbidden = forbids(forbidden, n, k, i);
      for (std::size_t m = i + 1; m < k; ++m) {
        Entry const& left = t.entry[t.offset[m - i] + i];
        Entry const& right = t.entry[t.offset[k - m] + m];
        TriangulationWeight own = kWorstWeight;
        Vector normal = Vector::zero;
        if (!closingForbidden && !forbids(forbidden, n, i, m) && !forbids(forbidden, n, m, k))
          own =
              triangleWeight(polygon[i], polygon[m], polygon[k], left.normal, right.normal, normal);
        TriangulationWeight const sum =
            combineWeights(combineWeights(own, left.weight), right.weight);
        if (isBetter(sum, best)) {
          best = sum;
          bestSplit = m;
          bestNormal = normal;
        }
        ++counter;
        if (progress && counter % kPollInterval == 0) {
          if (progress->cancelled())
            return false; // the tables go with t
          progress->set(static_cast<double>(counter) / static_cast<double>(total));
        }
      }
      std::size_t const e = t.offset[g] + i;
      t.entry[e].weight = best;
      t.entry[e].normal = bestNormal;
      t.split[e] = static_cast<int>(bestSplit);
    }
  }

  zo::vector<std::pair<int, int>> stack;
  try {
    triangles.reserve(3 * (n - 2));
    stack.reserve(n);
  } catch (std::exception const&) {
    triangles.clear();
    return false;
  }
  emitTriangles(t, 0, static_cast<int>(n - 1), triangles, stack);
  return true;
}

} // namespace zoGeom
