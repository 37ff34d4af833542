#include "Geometry/alg/planar/zoGeomPolylineDecimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace {

using zoGeom::Polyline;
using zoLinear::Point;

Polyline makePolyline(std::vector<Point> const& pts) {
  std::vector<double> params;
  for (size_t i = 0; i < pts.size(); ++i)
    params.push_back(0.5 * (double)i);
  return Polyline(pts, params);
}

// Indices (by parameter) of the polyline's vertices.
std::vector<int> keptIndices(Polyline const& p) {
  std::vector<int> r;
  for (int i = 0; i < p.getNumVertices(); ++i)
    r.push_back(static_cast<int>(std::lround(p.getVertex(i).param * 2)));
  return r;
}

// The largest distance from the vertices strictly between kept vertices a and b to their line.
double chordError(std::vector<Point> const& pts, int a, int b) {
  zoLinear::Line const chord(pts[(size_t)a], pts[(size_t)b]);
  double e = 0;
  for (int k = a + 1; k < b; ++k) {
    double const d = zoLinear::distance(pts[(size_t)k], chord);
    if (!(d <= e))
      e = d;
  }
  return e;
}

// The greedy rule recomputed from scratch at every step: O(n^3), for small inputs.
std::vector<int> bruteForce(std::vector<Point> const& pts, double tol) {
  std::vector<int> kept;
  for (int i = 0; i < (int)pts.size(); ++i)
    kept.push_back(i);
  for (;;) {
    int bestK = -1;
    double best = 0;
    for (size_t k = 1; k + 1 < kept.size(); ++k) {
      double const e = chordError(pts, kept[k - 1], kept[k + 1]);
      if (std::isnan(e))
        continue;
      if (bestK < 0 || e < best) {
        best = e;
        bestK = (int)k;
      }
    }
    if (bestK < 0 || !(best < tol))
      return kept;
    kept.erase(kept.begin() + bestK);
  }
}

TEST(Decimate, CollinearPointsKeepOnlyTheEnds) {
  for (double scale : {1e-3, 1.0, 1e3}) {
    std::vector<Point> pts;
    for (int i = 0; i < 50; ++i)
      pts.emplace_back(scale * i, scale * 2 * i, -scale * i);
    Polyline p = makePolyline(pts);
    zoGeom::decimate(p, 1e-9 * scale);
    EXPECT_EQ(keptIndices(p), (std::vector<int>{0, 49}));
    EXPECT_EQ(p.getVertex(1).pos, pts.back());
  }
}

// The zigzag (0,0) (1,1) (2,0) (3,1) (4,0): each inner vertex costs 1 (its height over the
// chord of its neighbours), so tolerance 1 removes nothing. At 1.01 vertex 1 goes first (lowest
// index of equal costs), vertex 2 then costs 2 / sqrt(10) over the chord 0-3, vertex 3 then 1
// over the chord 0-4: only the ends stay.
TEST(Decimate, ZigzagFixture) {
  std::vector<Point> const pts{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
  Polyline p = makePolyline(pts);
  unsigned const mods = p.getModificationCount();
  zoGeom::decimate(p, 1.0);
  EXPECT_EQ(keptIndices(p), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(p.getModificationCount(), mods);
  zoGeom::decimate(p, 1.01);
  EXPECT_EQ(keptIndices(p), (std::vector<int>{0, 4}));
  EXPECT_EQ(p.getModificationCount(), mods + 1);
  // Between 2 / sqrt(10) and 1 the first removal (cost 1) is already refused.
  Polyline q = makePolyline(pts);
  zoGeom::decimate(q, 0.9);
  EXPECT_EQ(q.getNumVertices(), 5);
}

// On random polylines the kept set is the brute-force greedy one, and every removed vertex lies
// within the tolerance of the final chord spanning it.
TEST(Decimate, MatchesBruteForceGreedyOnRandomPolylines) {
  std::mt19937 rng(19);
  std::normal_distribution<double> noise(0, 1);
  for (int trial = 0; trial < 60; ++trial) {
    double const scale = trial % 3 == 0 ? 1e-3 : (trial % 3 == 1 ? 1.0 : 1e3);
    int const n = 3 + trial;
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i)
      pts.emplace_back(scale * (i + 0.3 * noise(rng)), scale * 0.5 * noise(rng),
                       scale * 0.2 * noise(rng));
    if (trial % 4 == 0)
      pts.back() = pts.front(); // closed: the last chord may join two equal points
    double const tol = scale * (0.2 + 0.02 * trial);
    Polyline p = makePolyline(pts);
    zoGeom::decimate(p, tol);
    std::vector<int> const kept = keptIndices(p);
    EXPECT_EQ(kept, bruteForce(pts, tol)) << trial;
    for (size_t k = 1; k < kept.size(); ++k)
      EXPECT_LT(chordError(pts, kept[k - 1], kept[k]), tol) << trial;
    for (int i = 0; i < p.getNumVertices(); ++i)
      EXPECT_EQ(p.getVertex(i).pos, pts[(size_t)kept[(size_t)i]]);
  }
}

// The ends stay for every tolerance; a NaN tolerance, or one not positive, removes nothing;
// short polylines are left alone.
TEST(Decimate, TolerancesAndShortPolylines) {
  std::vector<Point> const pts{{0, 0, 0}, {1, 3, 0}, {2, -4, 0}, {3, 0, 1}};
  double const inf = std::numeric_limits<double>::infinity();
  struct Case {
    double tol;
    std::vector<int> kept;
  } const cases[] = {{inf, {0, 3}},
                     {std::numeric_limits<double>::max(), {0, 3}},
                     {std::numeric_limits<double>::quiet_NaN(), {0, 1, 2, 3}},
                     {0.0, {0, 1, 2, 3}},
                     {-1.0, {0, 1, 2, 3}}};
  for (Case const& c : cases) {
    Polyline p = makePolyline(pts);
    zoGeom::decimate(p, c.tol);
    EXPECT_EQ(keptIndices(p), c.kept) << c.tol;
  }
  for (size_t n : {0u, 1u, 2u}) {
    Polyline p = makePolyline(std::vector<Point>(pts.begin(), pts.begin() + n));
    zoGeom::decimate(p, inf);
    EXPECT_EQ(p.getNumVertices(), (int)n);
  }
}

// A NaN vertex makes the cost of every chord touching it NaN: those vertices stay, and the
// finite runs on either side thin as they would alone. Straight runs 0..10 and 12..20 around the
// NaN vertex 11: vertex 10's chord always ends at 11 (NaN), so 0, 10, 11, 12 and 20 stay.
TEST(Decimate, NonFiniteVertexKeepsItsNeighbourhoodOnly) {
  std::vector<Point> pts;
  for (int i = 0; i <= 20; ++i)
    pts.emplace_back(i, 0.001 * (i % 2), 0);
  pts[11].y = std::numeric_limits<double>::quiet_NaN();
  Polyline p = makePolyline(pts);
  zoGeom::decimate(p, 0.1);
  EXPECT_EQ(keptIndices(p), (std::vector<int>{0, 10, 11, 12, 20}));
}

} // namespace
