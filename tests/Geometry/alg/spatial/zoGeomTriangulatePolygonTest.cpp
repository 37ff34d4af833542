#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomBitVector.h"

using zoGeom::BitVector;
using zoGeom::triangulatePolygon;
using zoLinear::Point;
using zoLinear::Vector;

namespace {

using Polygon = zo::vector<Point>;
using Triangle = std::vector<int>;

std::vector<Triangle> triples(zo::vector<int> const& out) {
  std::vector<Triangle> t;
  for (std::size_t i = 0; i + 2 < out.size(); i += 3)
    t.push_back({out[i], out[i + 1], out[i + 2]});
  return t;
}

Vector areaVector(Polygon const& p, Triangle const& t) {
  return 0.5 * zoLinear::cross(p[t[0]] - p[t[1]], p[t[0]] - p[t[2]]);
}

double totalArea(Polygon const& p, std::vector<Triangle> const& ts) {
  double a = 0.0;
  for (Triangle const& t : ts)
    a += areaVector(p, t).length();
  return a;
}

// The triangles form a triangulation of the n-gon: n - 2 increasing triples of valid indices,
// every polygon edge in one triangle, every other edge in two, and no two chords crossing.
::testing::AssertionResult isTriangulation(zo::vector<int> const& out, int n) {
  if (out.size() != static_cast<std::size_t>(3 * (n - 2)))
    return ::testing::AssertionFailure() << out.size() << " indices for " << n << " corners";
  std::map<std::pair<int, int>, int> uses;
  for (Triangle const& t : triples(out)) {
    if (!(0 <= t[0] && t[0] < t[1] && t[1] < t[2] && t[2] < n))
      return ::testing::AssertionFailure() << "bad triple " << t[0] << " " << t[1] << " " << t[2];
    ++uses[{t[0], t[1]}];
    ++uses[{t[1], t[2]}];
    ++uses[{t[0], t[2]}];
  }
  for (auto const& u : uses) {
    bool const side =
        u.first.second == u.first.first + 1 || (u.first.first == 0 && u.first.second == n - 1);
    if (u.second != (side ? 1 : 2))
      return ::testing::AssertionFailure() << "edge " << u.first.first << "-" << u.first.second
                                           << " used " << u.second << " times";
    for (auto const& v : uses) {
      int const a = u.first.first, b = u.first.second, c = v.first.first, d = v.first.second;
      if (a < c && c < b && b < d)
        return ::testing::AssertionFailure()
               << "chords " << a << "-" << b << " and " << c << "-" << d << " cross";
    }
  }
  for (int i = 0; i < n; ++i)
    if (!uses.count({std::min(i, (i + 1) % n), std::max(i, (i + 1) % n)}))
      return ::testing::AssertionFailure() << "polygon edge at " << i << " unused";
  return ::testing::AssertionSuccess();
}

// Every triangulation of sub-chain (i, k), as lists of increasing triples.
std::vector<std::vector<Triangle>> allTriangulations(int i, int k) {
  if (k == i + 1)
    return {{}};
  std::vector<std::vector<Triangle>> all;
  for (int m = i + 1; m < k; ++m)
    for (auto const& left : allTriangulations(i, m))
      for (auto const& right : allTriangulations(m, k)) {
        std::vector<Triangle> t = left;
        t.push_back({i, m, k});
        t.insert(t.end(), right.begin(), right.end());
        all.push_back(t);
      }
  return all;
}

bool usesForbidden(std::vector<Triangle> const& ts, BitVector const& forbidden, int n) {
  for (Triangle const& t : ts)
    if (forbidden.test(t[0] * n + t[1]) || forbidden.test(t[1] * n + t[2]) ||
        forbidden.test(t[2] * n + t[0]))
      return true;
  return false;
}

// The smallest cosine between the unit normals of two triangles that share an edge.
double worstFoldCosine(Polygon const& p, std::vector<Triangle> const& ts) {
  double worst = 1.0;
  for (std::size_t a = 0; a < ts.size(); ++a)
    for (std::size_t b = a + 1; b < ts.size(); ++b) {
      int shared = 0;
      for (int x : ts[a])
        shared += static_cast<int>(std::count(ts[b].begin(), ts[b].end(), x));
      if (shared == 2)
        worst = std::min(worst, zoLinear::dot(zoLinear::Normal(areaVector(p, ts[a])),
                                              zoLinear::Normal(areaVector(p, ts[b]))));
    }
  return worst;
}

struct Lcg {
  std::uint64_t state;
  double next() { // in [0, 1)
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// n corners around a circle of radius scale with jittered radii, angles and small heights, so
// that no two triangles of any triangulation fold by 90 degrees or more.
Polygon gentlePolygon(int n, double scale, Lcg& rng) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    double const t = 2.0 * M_PI * (i + 0.4 * (rng.next() - 0.5)) / n;
    double const r = scale * (1.0 + 0.1 * (rng.next() - 0.5));
    p.push_back(Point(r * std::cos(t), r * std::sin(t), scale * 0.05 * (rng.next() - 0.5)));
  }
  return p;
}

Polygon regularPolygon(int n) {
  Polygon p;
  for (int i = 0; i < n; ++i)
    p.push_back(Point(std::cos(2.0 * M_PI * i / n), std::sin(2.0 * M_PI * i / n), 0.0));
  return p;
}

} // namespace

TEST(TriangulatePolygon, SmallPolygonsWithKnownAnswers) {
  struct Case {
    char const* name;
    Polygon polygon;
    std::vector<int> forbiddenBits;
    std::vector<int> expected;
  };
  Polygon const square = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
  Polygon const concave = {Point(0, 0, 0), Point(4, 0, 0), Point(1, 1, 0), Point(0, 4, 0)};
  // Over the diagonal 0-2 the triangles fold by more than 90 degrees (their normals' cosine is
  // about -0.16) for a total area of about 4.04; over 1-3 they fold less (cosine about +0.014)
  // for about 4.27. The milder fold wins.
  Polygon const folded = {Point(-1, 0, 0), Point(0, -1, 0), Point(1, 0, 0), Point(0, -0.5, 3)};
  std::vector<Case> const cases = {
      {"triangle", {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {}, {0, 1, 2}},
      {"triangle with every edge forbidden",
       {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)},
       {1, 5, 6, 3, 7, 2},
       {0, 1, 2}},
      // Both diagonals weigh (1.0, 0): the smaller split wins.
      {"square", square, {}, {0, 1, 3, 1, 2, 3}},
      // The diagonal 1-3 would give triangles of opposite normals (cosine -1).
      {"concave quad", concave, {}, {0, 1, 2, 0, 2, 3}},
      {"concave quad without 0->2", concave, {2}, {0, 1, 3, 1, 2, 3}},
      {"concave quad without 2->0", concave, {8}, {0, 1, 3, 1, 2, 3}},
      // 1 -> 0 runs against a polygon edge, which no candidate uses.
      {"concave quad without 1->0", concave, {4}, {0, 1, 2, 0, 2, 3}},
      {"folded quad", folded, {}, {0, 1, 3, 1, 2, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int const n = static_cast<int>(c.polygon.size());
    BitVector forbidden;
    forbidden.resize(n * n);
    for (int b : c.forbiddenBits)
      forbidden.set(b);
    zo::vector<int> out = {7, 7, 7}; // discarded
    EXPECT_TRUE(triangulatePolygon(c.polygon, out, c.forbiddenBits.empty() ? nullptr : &forbidden,
                                   nullptr));
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.expected);
  }
}

TEST(TriangulatePolygon, ConvexPolygonsGiveTriangulationsWindingWithThePolygon) {
  for (double const scale : {1e-3, 1.0, 1e6}) {
    for (int n = 3; n <= 40; ++n) {
      SCOPED_TRACE(n);
      Polygon p = regularPolygon(n);
      for (Point& x : p)
        x = Point(scale * x.x, scale * x.y, 0.0);
      zo::vector<int> out;
      ASSERT_TRUE(triangulatePolygon(p, out, nullptr, nullptr));
      EXPECT_TRUE(isTriangulation(out, n));
      // Counter-clockwise about +z: every triangle faces +z, and they cover the polygon.
      double area = 0.0;
      for (Triangle const& t : triples(out)) {
        Vector const a = areaVector(p, t);
        EXPECT_GT(a.z, 0.0);
        area += a.z;
      }
      double const exact = 0.5 * n * std::sin(2.0 * M_PI / n) * scale * scale;
      EXPECT_NEAR(area, exact, 1e-12 * exact);
    }
  }
}

TEST(TriangulatePolygon, ChoosesTheSmallestAreaAmongAllTriangulations) {
  // With every fold below 90 degrees the weight is the total area, so the result must have the
  // smallest area of all triangulations, also of those that avoid a random forbidden set.
  Lcg rng{99};
  for (int n = 4; n <= 9; ++n) {
    auto const all = allTriangulations(0, n - 1);
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(testing::Message() << n << " corners, trial " << trial);
      Polygon const p = gentlePolygon(n, trial % 2 ? 1e-4 : 1e3, rng);
      BitVector forbidden;
      forbidden.resize(n * n);
      bool const useForbidden = trial >= 6;
      if (useForbidden)
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j)
            if (rng.next() < 0.15)
              forbidden.set(i * n + j);
      double best = std::numeric_limits<double>::max();
      for (auto const& t : all) {
        ASSERT_GT(worstFoldCosine(p, t), 0.0); // the premise: no fold of 90 degrees
        if (!(useForbidden && usesForbidden(t, forbidden, n)))
          best = std::min(best, totalArea(p, t));
      }
      zo::vector<int> out;
      ASSERT_TRUE(triangulatePolygon(p, out, useForbidden ? &forbidden : nullptr, nullptr));
      ASSERT_TRUE(isTriangulation(out, n));
      if (best == std::numeric_limits<double>::max())
        continue; // every triangulation uses a forbidden edge: any is acceptable
      EXPECT_FALSE(usesForbidden(triples(out), forbidden, n));
      EXPECT_NEAR(totalArea(p, triples(out)), best, 1e-12 * best);
    }
  }
}

TEST(TriangulatePolygon, QuadsChooseTheMilderFoldThenTheSmallerArea) {
  // A quad has two triangulations; the weight of each is (min(0, cosine between its two
  // normals), area), with -1 for a degenerate triangle. Brute force over random 3D quads.
  Lcg rng{7};
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Polygon p;
    for (int i = 0; i < 4; ++i)
      p.push_back(Point(rng.next() - 0.5, rng.next() - 0.5, rng.next() - 0.5));
    std::vector<Triangle> const diag02 = {{0, 1, 2}, {0, 2, 3}}, diag13 = {{0, 1, 3}, {1, 2, 3}};
    double const c02 = std::min(0.0, worstFoldCosine(p, diag02)),
                 c13 = std::min(0.0, worstFoldCosine(p, diag13));
    double const a02 = totalArea(p, diag02), a13 = totalArea(p, diag13);
    bool const take13 = c13 > c02 || (c13 == c02 && a13 < a02);
    zo::vector<int> out;
    ASSERT_TRUE(triangulatePolygon(p, out, nullptr, nullptr));
    EXPECT_EQ(triples(out), take13 ? diag13 : diag02);
  }
}

TEST(TriangulatePolygon, CancellationIsPolledEveryThousandCandidates) {
  // 20 corners make 1,330 candidates (the sum over gaps g = 3..19 of (20 - g)(g - 1)), so the
  // first poll comes at candidate 1000; 10 corners make 112 and are never polled.
  zoUtil::Progress cancelled;
  cancelled.cancel();
  zo::vector<int> out = {1, 2, 3};
  EXPECT_FALSE(triangulatePolygon(regularPolygon(20), out, nullptr, &cancelled));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(triangulatePolygon(regularPolygon(10), out, nullptr, &cancelled));
  EXPECT_TRUE(isTriangulation(out, 10));

  // A child of a cancelled parent is cancelled too.
  zoUtil::Progress parent, child;
  parent.subPhase(0.5, child);
  parent.cancel();
  EXPECT_FALSE(triangulatePolygon(regularPolygon(30), out, nullptr, &child));
  EXPECT_TRUE(out.empty());

  // Not cancelled: it completes and reports a fraction on the way.
  zoUtil::Progress live;
  ASSERT_TRUE(triangulatePolygon(regularPolygon(60), out, nullptr, &live));
  EXPECT_TRUE(isTriangulation(out, 60));
  EXPECT_GT(live.value(), 0.0);
  EXPECT_LE(live.value(), 1.0);
}

TEST(TriangulatePolygon, BadInputFailsWithAnEmptyOutput) {
  Polygon const quad = regularPolygon(4);
  for (std::size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    zo::vector<int> out = {0, 1, 2};
    EXPECT_FALSE(triangulatePolygon(Polygon(quad.begin(), quad.begin() + static_cast<long>(n)), out,
                                    nullptr, nullptr));
    EXPECT_TRUE(out.empty());
  }
  // A forbidden matrix must hold n x n bits.
  for (int const bits : {0, 15}) {
    SCOPED_TRACE(bits);
    BitVector shortMatrix;
    shortMatrix.resize(bits);
    zo::vector<int> out = {0, 1, 2};
    EXPECT_FALSE(triangulatePolygon(quad, out, &shortMatrix, nullptr));
    EXPECT_TRUE(out.empty());
  }
  BitVector exact;
  exact.resize(16);
  zo::vector<int> out;
  EXPECT_TRUE(triangulatePolygon(quad, out, &exact, nullptr));
  EXPECT_TRUE(isTriangulation(out, 4));

  // Corners that are not numbers or lie on one point still give a triangulation.
  double const nan = std::numeric_limits<double>::quiet_NaN();
  for (Polygon const& p :
       {Polygon{Point(0, 0, 0), Point(nan, 0, 0), Point(1, 1, 0), Point(0, nan, 0), Point(0, 1, 0)},
        Polygon(7, Point(2, 2, 2))}) {
    ASSERT_TRUE(triangulatePolygon(p, out, nullptr, nullptr));
    EXPECT_TRUE(isTriangulation(out, static_cast<int>(p.size())));
  }
}
