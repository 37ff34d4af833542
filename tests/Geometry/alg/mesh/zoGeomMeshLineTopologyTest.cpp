#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshLineTopology.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "support/zoTestMeshes.h"

using namespace zoGeom;
using zoLinear::Point;
using zoUtil::CircularRange;

using Topo = MeshLineTopology;
using Loop = std::vector<Point>;

namespace {

// One line strip per loop, the loops' points numbered one after another, and every segment of
// every loop (closing segment included) in the line array.
CompactMesh lineMesh(std::vector<Loop> const& loops) {
  int nv = 0;
  for (Loop const& l : loops)
    nv += static_cast<int>(l.size());
  CompactMesh m(nv);
  m.resizeLineStripArrays(nv, static_cast<int>(loops.size()));
  m.resizeLineArray(nv);
  int v = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    int const n = static_cast<int>(loops[i].size());
    m.getLineStripLengths()[i] = n;
    for (int k = 0; k < n; ++k) {
      Point const& p = loops[i][k];
      m.getVertices()[v + k].set(float(p.x), float(p.y), float(p.z));
      m.getLineStripPoints()[v + k] = v + k;
      m.getLines()[v + k] = MeshLine(v + k, v + (k + 1) % n);
    }
    v += n;
  }
  m.getLineStrips().clearRowStarts();
  return m;
}

// The closed polygon through the corners, each side cut into pieces of at most h.
Loop resample(Loop const& corners, double h) {
  Loop out;
  std::size_t const n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    Point const& a = corners[i];
    Point const& b = corners[(i + 1) % n];
    int const pieces = std::max(1, int(std::ceil(zoLinear::distance(a, b) / h)));
    for (int s = 0; s < pieces; ++s)
      out.push_back(zoLinear::combine(1.0 - double(s) / pieces, a, double(s) / pieces, b));
  }
  return out;
}

Loop reversed(Loop l) {
  std::reverse(l.begin(), l.end());
  return l;
}

Loop circle(double r, int n, Point const& c = Point(0, 0, 0)) {
  Loop l;
  for (int i = 0; i < n; ++i) {
    double const a = 2.0 * 3.14159265358979323846 * i / n;
    l.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z);
  }
  return l;
}

// A loop that runs along stretches parallel to x at given heights and travels between them at
// its own height zPriv, far from the other loops:
//
//        zPriv  +-------------------------------+        (connectors)
//               |                               |
//   y0 + off    +--+                         +--+        (legs, at the stretch's height z)
//   y0             +==== stretch x0 -> x1 ===+
struct Visit {
  double y0, z, x0, x1, off;
};

Loop hairpin(std::vector<Visit> const& visits, double zPriv, double h) {
  Loop corners;
  for (Visit const& v : visits) {
    corners.emplace_back(v.x0, v.y0 + v.off, zPriv);
    corners.emplace_back(v.x0, v.y0 + v.off, v.z);
    corners.emplace_back(v.x0, v.y0, v.z);
    corners.emplace_back(v.x1, v.y0, v.z);
    corners.emplace_back(v.x1, v.y0 + v.off, v.z);
    corners.emplace_back(v.x1, v.y0 + v.off, zPriv);
  }
  return resample(corners, h);
}

std::vector<Topo::Edge*> edgesOf(Topo::TopologyAlg& alg) {
  std::vector<Topo::Edge*> out;
  for (Topo::EdgeIterator it(alg); it.isValid(); it.next())
    out.push_back(it.edge.get());
  return out;
}

int edgesOn(Topo::TopologyAlg& alg, int b) {
  int n = 0;
  for (Topo::Edge* e : edgesOf(alg))
    n += e->getBoundary() == b ? 1 : 0;
  return n;
}

std::vector<bool> bits(Topo::TopologyAlg const& alg) {
  std::vector<bool> out;
  for (int i = 0; i < alg.getOrientation().size(); ++i)
    out.push_back(alg.getOrientation().test(i));
  return out;
}

// Everything the model says, in iteration order, with vertices and points named by first use.
std::vector<double> describe(Topo::TopologyAlg& alg) {
  std::vector<double> d;
  std::vector<void const*> seen;
  auto id = [&](void const* p) {
    if (!p)
      return -1.0;
    auto it = std::find(seen.begin(), seen.end(), p);
    if (it != seen.end())
      return double(it - seen.begin());
    seen.push_back(p);
    return double(seen.size() - 1);
  };
  d.push_back(alg.getNumEdges());
  d.push_back(alg.getNumVertices());
  for (bool b : bits(alg))
    d.push_back(b);
  for (Topo::Edge* e : edgesOf(alg)) {
    Topo::ProximityRegion const& r = *e->region;
    d.insert(d.end(), {double(r.boundary), double(r.otherBoundary), double(r.domain.start),
                       double(r.domain.end), r.score, double(r.twinReversed), double(r.circular),
                       id(e->getTwin().get()), id(e->firstPoint.get()), id(e->secondPoint.get()),
                       double(e->firstPoint->index), double(e->secondPoint->index),
                       id(r.firstVertex.get()), id(r.secondVertex.get())});
    for (CircularRange const& g : r.ranges)
      d.insert(d.end(), {double(g.start), double(g.end)});
    for (Topo::Vertex* v : {r.firstVertex.get(), r.secondVertex.get()})
      if (v)
        d.insert(d.end(), {v->position.x, v->position.y, v->position.z, double(v->getDegree())});
  }
  return d;
}

// Arc length of range r along a loop of the mesh, the closing segment never counted.
double arcLength(Loop const& l, CircularRange const& r) {
  double len = 0.0;
  if (r.isEmpty())
    return 0.0;
  int const n = r.isWhole() ? r.size - 1 : r.count() - 1;
  for (int s = 0; s < n; ++s) {
    int const i = (r.start + s) % r.size;
    if (i == r.size - 1)
      continue;
    len += zoLinear::distance(l[i], l[i + 1]);
  }
  return len;
}

// The invariants every computed model holds.
void checkInvariants(Topo::TopologyAlg& alg, std::vector<Loop> const& loops, double tol) {
  std::vector<Topo::Edge*> const edges = edgesOf(alg);
  EXPECT_EQ(int(edges.size()), alg.getNumEdges());
  EXPECT_EQ(std::set<Topo::Edge*>(edges.begin(), edges.end()).size(), edges.size());
  for (Topo::Edge* e : edges) {
    SCOPED_TRACE(testing::Message() << "edge on boundary " << e->getBoundary());
    Topo::ProximityRegion const& r = *e->region;
    zo::Reference<Topo::Edge> t = e->getTwin();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTwin().get(), e);
    EXPECT_EQ(t->getBoundary(), r.otherBoundary);
    EXPECT_EQ(t->isTwinReversed(), e->isTwinReversed());
    EXPECT_EQ(t->isCircular(), e->isCircular());
    int const size = int(loops[r.boundary].size());
    for (Topo::Point* p : {e->firstPoint.get(), e->secondPoint.get()}) {
      EXPECT_EQ(p->boundary, r.boundary);
      EXPECT_GE(p->index, 0);
      EXPECT_LT(p->index, size);
    }
    if (e->isCircular()) {
      EXPECT_EQ(e->firstPoint, e->secondPoint);
      EXPECT_FALSE(e->getFirstVertex());
      continue;
    }
    if (e->isTwinReversed()) {
      EXPECT_EQ(e->getFirstVertex(), t->getFirstVertex());
      EXPECT_EQ(e->getSecondVertex(), t->getSecondVertex());
    } else {
      EXPECT_EQ(e->getFirstVertex(), t->getSecondVertex());
      EXPECT_EQ(e->getSecondVertex(), t->getFirstVertex());
    }
    EXPECT_GE(arcLength(loops[r.boundary], t->region->ranges.front()), 2.0 * tol);
    EXPECT_GE(arcLength(loops[r.otherBoundary], r.ranges.front()), 2.0 * tol);
    EXPECT_EQ(e->getNextOnBoundary()->getPrevOnBoundary().get(), e);
  }
}

// ---- coarse fixtures derived by hand ----
//
//   B:  (0,3) +-------------------+ (4,3)        same way: B listed (0,.5) (1,.5) .. (4,.5)
//             |                   |                          (4,3) (0,3)
//       (0,.5)+---+---+---+---+---+ (4,.5)       gap 0.5, tol 0.6
//       (0,0) +---+---+---+---+---+ (4,0)        A listed (0,0) (1,0) .. (4,0) (4,-3) (0,-3)
//             |                   |
//     (0,-3)  +-------------------+ (4,-3)
//
// Every point k <= 4 of A faces point k of B (distance 0.5) and nothing else is within 0.6, so
// each boundary has one region over its points 0..4. Score: max squared gap 0.25 over a range
// 4 long = 0.0625. The vote: every step along B runs +x like A: same way.
Loop const kA = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, -3, 0}, {0, -3, 0}};
Loop const kB = {{0, .5, 0}, {1, .5, 0}, {2, .5, 0}, {3, .5, 0}, {4, .5, 0}, {4, 3, 0}, {0, 3, 0}};

Loop rotated(Loop l, int by) {
  std::rotate(l.begin(), l.begin() + by, l.end());
  return l;
}

Loop const kBReversed = {{0, 3, 0},  {4, 3, 0},  {4, .5, 0}, {3, .5, 0},
                         {2, .5, 0}, {1, .5, 0}, {0, .5, 0}};

} // namespace

TEST(MeshLineTopology, NoNeighbourGivesNoEdges) {
  struct Case {
    char const* name;
    std::vector<Loop> loops;
  };
  Case const cases[] = {
      {"one strip", {circle(1, 40)}},
      {"two far apart", {circle(1, 40), circle(1, 40, Point(5, 0, 0))}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m = lineMesh(c.loops);
    Topo::TopologyAlg alg(m);
    EXPECT_TRUE(alg.compute(0.3));
    EXPECT_EQ(alg.getNumBoundaries(), int(c.loops.size()));
    EXPECT_EQ(alg.getNumEdges(), 0);
    EXPECT_EQ(alg.getNumVertices(), 0);
    EXPECT_EQ(bits(alg), std::vector<bool>(c.loops.size(), false));
    Topo::EdgeIterator it(alg);
    EXPECT_EQ(it.boundary, it.numBoundaries);
    EXPECT_FALSE(it.edge);
  }
}

TEST(MeshLineTopology, FacingCirclesGiveOneCircularPair) {
  // Inner radius 1, outer 1.2, 64 points each at the same angles; tol 0.3 covers the gap of 0.2
  // everywhere, so both domains and ranges are whole.
  for (bool sameWay : {true, false}) {
    SCOPED_TRACE(sameWay ? "same way" : "opposite");
    Loop const outer = circle(1.2, 64);
    CompactMesh m = lineMesh({circle(1, 64), sameWay ? outer : reversed(outer)});
    Topo::TopologyAlg alg(m);
    ASSERT_TRUE(alg.compute(0.3));
    EXPECT_EQ(alg.getNumEdges(), 2);
    EXPECT_EQ(alg.getNumVertices(), 0);
    for (int b = 0; b < 2; ++b) {
      zo::Reference<Topo::Edge> e = alg.getFirstEdgeOnBoundary(b);
      ASSERT_TRUE(e);
      EXPECT_TRUE(e->isCircular());
      EXPECT_FALSE(e->isLinear());
      EXPECT_EQ(e->isTwinReversed(), sameWay);
      EXPECT_EQ(e->getTwin()->getBoundary(), 1 - b);
      EXPECT_EQ(e->getFirstPoint(), e->getSecondPoint());
      EXPECT_EQ(e->getFirstPoint()->boundary, b);
      EXPECT_EQ(e->getFirstPoint()->index, 0);
      EXPECT_FALSE(e->getFirstVertex());
      EXPECT_FALSE(e->getSecondVertex());
      EXPECT_EQ(e->getNextOnBoundary(), e);
      EXPECT_EQ(e->getPrevOnBoundary(), e);
      EXPECT_TRUE(e->region->domain.isWhole());
    }
    EXPECT_EQ(edgesOf(alg).size(), 2u);
    EXPECT_EQ(bits(alg), (std::vector<bool>{false, sameWay}));
  }
}

TEST(MeshLineTopology, LinearPairsOnCoarseRectangles) {
  // Derived in the sketch above. Rotating A's listing by 2 puts its stretch over point 0:
  // (0,0) becomes point 5, (4,0) point 2, so its domain wraps, (5, 2). Reversing B puts (x, .5)
  // at point 6 - x: B's domain is (2, 6), A's range on B (2, 6), and the vote is opposite.
  struct Case {
    char const* name;
    Loop a, b;
    bool reversedTwin;
    CircularRange domainA, rangeA, domainB, rangeB;
    int firstA, secondA, firstB, secondB;
  };
  Case const cases[] = {
      {"same way", kA, kB, true, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}, 0, 4, 0, 4},
      {"same way over point 0",
       rotated(kA, 2),
       kB,
       true,
       {5, 2, 7},
       {0, 4, 7},
       {0, 4, 7},
       {5, 2, 7},
       5,
       2,
       0,
       4},
      {"opposite", kA, kBReversed, false, {0, 4, 7}, {2, 6, 7}, {2, 6, 7}, {0, 4, 7}, 0, 4, 2, 6},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m = lineMesh({c.a, c.b});
    Topo::TopologyAlg alg(m);
    ASSERT_TRUE(alg.compute(0.6));
    ASSERT_EQ(alg.getNumEdges(), 2);
    EXPECT_EQ(alg.getNumVertices(), 2);
    zo::Reference<Topo::Edge> ea = alg.getFirstEdgeOnBoundary(0);
    zo::Reference<Topo::Edge> eb = alg.getFirstEdgeOnBoundary(1);
    ASSERT_TRUE(ea && eb);
    EXPECT_EQ(ea->getTwin(), eb);
    EXPECT_TRUE(ea->isLinear());
    EXPECT_EQ(ea->isTwinReversed(), c.reversedTwin);
    EXPECT_EQ(eb->isTwinReversed(), c.reversedTwin);
    EXPECT_EQ(ea->region->domain, c.domainA);
    EXPECT_EQ(ea->region->ranges, zo::vector<CircularRange>{c.rangeA});
    EXPECT_EQ(eb->region->domain, c.domainB);
    EXPECT_EQ(eb->region->ranges, zo::vector<CircularRange>{c.rangeB});
    EXPECT_DOUBLE_EQ(ea->region->score, 0.0625);
    EXPECT_DOUBLE_EQ(eb->region->score, 0.0625);
    EXPECT_EQ(ea->getFirstPoint()->index, c.firstA);
    EXPECT_EQ(ea->getSecondPoint()->index, c.secondA);
    EXPECT_EQ(eb->getFirstPoint()->index, c.firstB);
    EXPECT_EQ(eb->getSecondPoint()->index, c.secondB);
    EXPECT_EQ(ea->getFirstPoint()->boundary, 0);
    EXPECT_EQ(eb->getFirstPoint()->boundary, 1);
    // Same way joins first with first, opposite joins crosswise.
    zo::Reference<Topo::Vertex> atX0 = ea->getFirstVertex(), atX4 = ea->getSecondVertex();
    EXPECT_EQ(c.reversedTwin ? eb->getFirstVertex() : eb->getSecondVertex(), atX0);
    EXPECT_EQ(c.reversedTwin ? eb->getSecondVertex() : eb->getFirstVertex(), atX4);
    // Each vertex is the mean of (x, 0) and (x, 0.5), one pair ends there.
    EXPECT_EQ(atX0->getPosition(), Point(0, 0.25, 0));
    EXPECT_EQ(atX4->getPosition(), Point(4, 0.25, 0));
    EXPECT_EQ(atX0->getDegree(), 1);
    EXPECT_EQ(atX4->getDegree(), 1);
    EXPECT_EQ(atX0->getFirstEdge()->getBoundary(), 0);
    EXPECT_EQ(ea->getNextOnBoundary(), ea);
    // One same-way pair: bit 1 set (one set bit is not more than 2 / 2).
    EXPECT_EQ(bits(alg), (std::vector<bool>{false, c.reversedTwin}));
    checkInvariants(alg, {c.a, c.b}, 0.6);
  }
}

TEST(MeshLineTopology, GapsInTheFacedRange) {
  // B sampled at 0.5 along y = 0.5: A's points face B's even points only, leaving one-point
  // gaps whose points face back into A's domain, so A's range becomes the one range (0, 8).
  // With B's point 3 lifted to (1.5, 5) that gap faces nothing: A's region keeps two ranges,
  // stays unpaired, and B's regions find no partner: no edge at all.
  Loop fine;
  for (int i = 0; i <= 8; ++i)
    fine.emplace_back(0.5 * i, 0.5, 0);
  fine.emplace_back(4, 3, 0);
  fine.emplace_back(0, 3, 0);
  {
    CompactMesh m = lineMesh({kA, fine});
    Topo::TopologyAlg alg(m);
    ASSERT_TRUE(alg.compute(0.6));
    ASSERT_EQ(alg.getNumEdges(), 2);
    zo::Reference<Topo::Edge> ea = alg.getFirstEdgeOnBoundary(0);
    EXPECT_EQ(ea->region->domain, CircularRange(0, 4, 7));
    EXPECT_EQ(ea->region->ranges, zo::vector<CircularRange>{CircularRange(0, 8, 11)});
    EXPECT_EQ(ea->getTwin()->region->domain, CircularRange(0, 8, 11));
    EXPECT_TRUE(ea->isTwinReversed());
  }
  fine[3] = Point(1.5, 5, 0);
  CompactMesh m = lineMesh({kA, fine});
  Topo::TopologyAlg alg(m);
  EXPECT_TRUE(alg.compute(0.6));
  EXPECT_EQ(alg.getNumEdges(), 0);
}

TEST(MeshLineTopology, PairsShorterThanTwiceTheToleranceAreDropped) {
  // Two rectangles of width w facing each other 0.5 apart along their long side: the faced
  // stretch measures w on both, kept only when w >= 2 tol = 1.2.
  struct Case {
    double width;
    int edges;
  } const cases[] = {{1, 0}, {2, 2}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.width);
    Loop a, b;
    for (int i = 0; i <= int(c.width); ++i) {
      a.emplace_back(i, 0, 0);
      b.emplace_back(i, 0.5, 0);
    }
    a.insert(a.end(), {{c.width, -1, 0}, {0, -1, 0}});
    b.insert(b.end(), {{c.width, 1.5, 0}, {0, 1.5, 0}});
    CompactMesh m = lineMesh({a, b});
    Topo::TopologyAlg alg(m);
    EXPECT_TRUE(alg.compute(0.6));
    EXPECT_EQ(alg.getNumEdges(), c.edges);
  }
}

TEST(MeshLineTopology, OverlappingClaimsGoByScore) {
  // A runs along x in [0, 20] at z = 0; B faces it from z = +gB over [0, lenB], C from
  // z = -gC over [0, lenC]; B and C stay more than tol apart. Score = squared gap / length.
  // - equal (mirror) pairs: equal scores, B's pair comes first in region order and claims
  //   the stretch; C's finds no free point and is removed;
  // - C closer: C claims, B is removed;
  // - B closer and C longer by 4: C's free points span about 4 > 2 tol, both kept;
  // - C longer by 0.5 only: 5 free points measure 0.4 < 2 tol, C's pair is removed.
  double const tol = 0.5, h = tol / 5;
  struct Case {
    char const* name;
    double gB, gC, lenB, lenC;
    int onB, onC;
  } const cases[] = {
      {"equal scores", 0.3, 0.3, 10, 10, 1, 0},
      {"C closer", 0.3, 0.25, 10, 10, 0, 1},
      {"C longer", 0.25, 0.3, 10, 14, 1, 1},
      {"C barely longer", 0.25, 0.3, 10, 10.5, 1, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Loop> loops = {hairpin({{0, 0, 0, 20, -3}}, 10, h),
                               hairpin({{0, c.gB, 0, c.lenB, 3}}, 20, h),
                               hairpin({{0, -c.gC, 0, c.lenC, 3}}, -20, h)};
    CompactMesh m = lineMesh(loops);
    Topo::TopologyAlg alg(m);
    EXPECT_TRUE(alg.compute(tol));
    EXPECT_EQ(edgesOn(alg, 1), c.onB);
    EXPECT_EQ(edgesOn(alg, 2), c.onC);
    EXPECT_EQ(edgesOn(alg, 0), c.onB + c.onC);
    checkInvariants(alg, loops, tol);
  }
}

TEST(MeshLineTopology, ConsecutivePairsShareTheirVertex) {
  // A runs along x in [0, 20]; B faces [0, 10] from above, C faces [10 + s, 20] from below,
  // all three running +x (same-way pairs). The facing stretches of B and C on A overlap for
  // s = 0 and lie 0.3 < tol apart for s = 0.3: one vertex of degree 2 and one shared point
  // between A's two edges. For s = 3 they stay apart: four vertices.
  // Orientation: both pairs same way, so bits 1 and 2 are set first; 2 > 3 / 2 inverts them to
  // bit 0 alone.
  double const tol = 0.5, h = tol / 5;
  struct Case {
    double s;
    int vertices;
  } const cases[] = {{0, 3}, {0.3, 3}, {3, 4}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.s);
    std::vector<Loop> loops = {hairpin({{0, 0, 0, 20, -3}}, 10, h),
                               hairpin({{0, 0.3, 0, 10, 3}}, 20, h),
                               hairpin({{0, -0.3, 10 + c.s, 20, 3}}, -20, h)};
    CompactMesh m = lineMesh(loops);
    Topo::TopologyAlg alg(m);
    ASSERT_TRUE(alg.compute(tol));
    ASSERT_EQ(alg.getNumEdges(), 4);
    EXPECT_EQ(alg.getNumVertices(), c.vertices);
    EXPECT_EQ(bits(alg), (std::vector<bool>{true, false, false}));
    zo::Reference<Topo::Edge> ab = alg.getFirstEdgeOnBoundary(0);
    zo::Reference<Topo::Edge> ac = ab->getNextOnBoundary();
    ASSERT_EQ(ab->getTwin()->getBoundary(), 1);
    ASSERT_EQ(ac->getTwin()->getBoundary(), 2);
    EXPECT_EQ(ac->getNextOnBoundary(), ab);
    bool const shared = c.vertices == 3;
    EXPECT_EQ(ab->getSecondVertex() == ac->getFirstVertex(), shared);
    EXPECT_EQ(ab->getSecondPoint() == ac->getFirstPoint(), shared);
    if (shared) {
      zo::Reference<Topo::Vertex> v = ab->getSecondVertex();
      EXPECT_EQ(v->getDegree(), 2);
      // On A the span point nearest both B and C; B and C, never near each other, take the
      // first point of their span (every stretch point costs the same there).
      zo::Reference<Topo::Point> p = ab->getSecondPoint();
      ASSERT_EQ(p->boundary, 0);
      EXPECT_LT(zoLinear::distance(loops[0][p->index], Point(10 + c.s / 2, 0, 0)), 0.1);
    }
    checkInvariants(alg, loops, tol);
  }
}

TEST(MeshLineTopology, OrientationFailsOnContradictions) {
  // Loops meet at sites along y = y0 (one loop at z = 0, the other at z = 0.3), both running
  // +x unless reversed, so each site pairs its two loops the same way or opposite.
  // - three loops pairwise joined the same way (an odd cycle): no bits satisfy all;
  // - two loops joined at two sites, once the same way and once opposite: the pairs disagree.
  double const tol = 0.5, h = tol / 5, g = 0.3;
  {
    std::vector<Loop> loops = {hairpin({{0, 0, 0, 10, -3}, {60, g, 0, 10, 3}}, 10, h),
                               hairpin({{0, g, 0, 10, 3}, {30, 0, 0, 10, -3}}, 20, h),
                               hairpin({{30, g, 0, 10, 3}, {60, 0, 0, 10, -3}}, 30, h)};
    CompactMesh m = lineMesh(loops);
    Topo::TopologyAlg alg(m);
    EXPECT_FALSE(alg.compute(tol));
    EXPECT_EQ(alg.getNumEdges(), 6);
    EXPECT_EQ(alg.getOrientation().size(), 3);
  }
  {
    std::vector<Loop> loops = {hairpin({{0, 0, 0, 10, -3}, {30, 0, 0, 10, -3}}, 10, h),
                               hairpin({{0, g, 0, 10, 3}, {30, g, 10, 0, 3}}, 20, h)};
    CompactMesh m = lineMesh(loops);
    Topo::TopologyAlg alg(m);
    EXPECT_FALSE(alg.compute(tol));
    EXPECT_EQ(alg.getNumEdges(), 4);
  }
}

TEST(MeshLineTopology, ComputeStartsFromACleanState) {
  // Counts asked before compute are not fixed at 0, and a second compute gives the model of
  // the first (no duplicated regions).
  CompactMesh m = lineMesh({kA, kB});
  Topo::TopologyAlg alg(m);
  EXPECT_EQ(alg.getNumEdges(), 0);
  EXPECT_EQ(alg.getNumVertices(), 0);
  EXPECT_FALSE(alg.getFirstEdgeOnBoundary(0));
  ASSERT_TRUE(alg.compute(0.6));
  EXPECT_EQ(alg.getNumEdges(), 2);
  EXPECT_EQ(alg.getNumVertices(), 2);
  std::vector<double> const first = describe(alg);
  ASSERT_TRUE(alg.compute(0.6));
  EXPECT_EQ(describe(alg), first);
  // A different tolerance replaces the model: nothing is within 0.4.
  EXPECT_TRUE(alg.compute(0.4));
  EXPECT_EQ(alg.getNumEdges(), 0);
  EXPECT_EQ(bits(alg), (std::vector<bool>{false, false}));
}

TEST(MeshLineTopology, BrokenInputContractFailsWithoutRegions) {
  struct Case {
    char const* name;
    void (*breakIt)(CompactMesh&);
  } const cases[] = {
      {"strip entry past the vertices", [](CompactMesh& m) { m.getLineStripPoints()[3] = 99; }},
      {"negative strip entry", [](CompactMesh& m) { m.getLineStripPoints()[0] = -1; }},
      {"line end past the vertices", [](CompactMesh& m) { m.getLines()[2].v1 = 14; }},
      {"negative line end", [](CompactMesh& m) { m.getLines()[5].v0 = -3; }},
      {"vertex on two strips", [](CompactMesh& m) { m.getLineStripPoints()[8] = 1; }},
      {"vertex on no strip",
       [](CompactMesh& m) {
         m.getLineStripLengths()[1] = 6;
         m.getLineStrips().clearRowStarts();
       }},
      {"strip total above the vertices",
       [](CompactMesh& m) {
         m.getLineStripLengths()[1] = 8;
         m.getLineStrips().clearRowStarts();
       }},
      {"more vertices than strip entries", [](CompactMesh& m) { m.resizeVertexArray(15); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m = lineMesh({kA, kB});
    c.breakIt(m);
    Topo::TopologyAlg alg(m);
    EXPECT_FALSE(alg.compute(0.6));
    EXPECT_EQ(alg.getNumEdges(), 0);
    EXPECT_EQ(alg.getNumVertices(), 0);
    EXPECT_FALSE(alg.getFirstEdgeOnBoundary(0));
    EXPECT_FALSE(Topo::EdgeIterator(alg).edge);
  }
  CompactMesh m = lineMesh({kA, kB});
  Topo::TopologyAlg alg(m);
  ASSERT_TRUE(alg.compute(0.6));
  EXPECT_FALSE(alg.getFirstEdgeOnBoundary(-1));
  EXPECT_FALSE(alg.getFirstEdgeOnBoundary(2));
  // Tolerances: an infinite one would list every line for every point.
  EXPECT_FALSE(alg.compute(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(alg.getNumEdges(), 0);
  EXPECT_TRUE(alg.compute(std::nan("")));
  EXPECT_EQ(alg.getNumEdges(), 0);
  EXPECT_TRUE(alg.compute(-1.0));
  EXPECT_EQ(alg.getNumEdges(), 0);
  CompactMesh empty;
  Topo::TopologyAlg none(empty);
  EXPECT_TRUE(none.compute(1.0));
  EXPECT_EQ(none.getNumBoundaries(), 0);
  EXPECT_EQ(none.getOrientation().size(), 0);
}

TEST(MeshLineTopology, GridOfLoopsKeepsTheInvariants) {
  // 5 x 4 squares of side 2 at a pitch of 2.3 (gaps 0.3), tol 0.5, sampled at tol / 5: every
  // square faces its neighbours along whole sides; all squares run counter-clockwise, so every
  // pair is opposite and no bit is set. Diagonal neighbours come within 0.42 only at corners,
  // which is too short to keep.
  double const tol = 0.5, h = tol / 5;
  std::vector<Loop> loops;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      double const x = 2.3 * i, y = 2.3 * j;
      loops.push_back(resample({{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}, {x, y + 2, 0}}, h));
    }
  CompactMesh m = lineMesh(loops);
  Topo::TopologyAlg alg(m);
  ASSERT_TRUE(alg.compute(tol));
  // 4 * 4 horizontal and 5 * 3 vertical neighbour pairs, two edges each.
  EXPECT_EQ(alg.getNumEdges(), 2 * (16 + 15));
  EXPECT_EQ(bits(alg), std::vector<bool>(loops.size(), false));
  checkInvariants(alg, loops, tol);
  std::vector<double> const first = describe(alg);
  ASSERT_TRUE(alg.compute(tol));
  EXPECT_EQ(describe(alg), first);
  // The cache's octree is built on the shared pool: the model must not depend on it.
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    Topo::TopologyAlg other(m);
    ASSERT_TRUE(other.compute(tol));
    EXPECT_EQ(describe(other), first) << threads << " threads";
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

namespace {

std::vector<Loop> boundaryLoops(std::string const& name) {
  CompactMesh mesh;
  if (!meshReadObj(mesh, zoOS::Filename(zoTest::meshPath(name).c_str())))
    return {};
  SimpleMeshCache cache;
  zo::Reference<MeshBoundaries> b = cache.getBoundaries(mesh);
  std::vector<Loop> loops;
  for (int i = 0; i < b->size(); ++i) {
    Loop l;
    for (int j = 0; j < b->getLength(i); ++j) {
      MeshVertex const& v = mesh.getVertices()[b->get(i, j)];
      l.emplace_back(v.x, v.y, v.z);
    }
    loops.push_back(l);
  }
  return loops;
}

} // namespace

TEST(MeshLineTopology, RealBoundaryBesideAMovedCopy) {
  ZO_REQUIRE_MESHES();
  std::vector<Loop> const all = boundaryLoops("mannequin-devil.obj");
  auto it = std::find_if(all.begin(), all.end(), [](Loop const& l) { return l.size() == 64; });
  ASSERT_NE(it, all.end());
  double perimeter =
      arcLength(*it, CircularRange::whole(64)) + zoLinear::distance(it->back(), it->front());
  double const tol = perimeter / 50;
  Loop const a = resample(*it, tol / 5);
  zoLinear::Vector const shift = zoLinear::Vector(1, 2, 2) * (tol / 3 / 3);
  Loop b;
  for (Point const& p : a)
    b.push_back(p + shift);
  for (bool sameWay : {true, false}) {
    SCOPED_TRACE(sameWay ? "same way" : "reversed");
    std::vector<Loop> loops = {a, sameWay ? b : reversed(b)};
    CompactMesh m = lineMesh(loops);
    Topo::TopologyAlg alg(m);
    ASSERT_TRUE(alg.compute(tol));
    ASSERT_EQ(alg.getNumEdges(), 2);
    EXPECT_TRUE(alg.getFirstEdgeOnBoundary(0)->isCircular());
    EXPECT_EQ(alg.getFirstEdgeOnBoundary(0)->isTwinReversed(), sameWay);
    EXPECT_EQ(alg.getOrientation().count(), sameWay ? 1 : 0);
    checkInvariants(alg, loops, tol);
  }
}

TEST(MeshLineTopology, SeparatedRealBoundariesGiveNoEdge) {
  ZO_REQUIRE_MESHES();
  std::vector<Loop> const loops = boundaryLoops("elephant-with-holes.obj");
  ASSERT_EQ(loops.size(), 106u);
  // The closest approach of two loops: each point against each segment of the other loops.
  double sep = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < loops.size(); ++i)
    for (std::size_t j = 0; j < loops.size(); ++j) {
      if (i == j)
        continue;
      for (Point const& p : loops[i])
        for (std::size_t k = 0; k < loops[j].size(); ++k) {
          Point const& a = loops[j][k];
          Point const& b = loops[j][(k + 1) % loops[j].size()];
          zoLinear::Vector const ab = b - a;
          double t = ab.length2() > 0 ? zoLinear::dot(p - a, ab) / ab.length2() : 0.0;
          t = std::min(1.0, std::max(0.0, t));
          sep = std::min(sep, zoLinear::distance(p, a + ab * t));
        }
    }
  ASSERT_GT(sep, 0.0);
  CompactMesh m = lineMesh(loops);
  Topo::TopologyAlg alg(m);
  EXPECT_TRUE(alg.compute(0.9 * sep));
  EXPECT_EQ(alg.getNumEdges(), 0);
  EXPECT_EQ(alg.getOrientation().size(), 106);
  EXPECT_EQ(alg.getOrientation().count(), 0);
}

TEST(MeshLineTopology, VertexRunningMean) {
  Topo::Vertex v(nullptr);
  v.addEdgePoint(Point(1, 0, 0));
  v.addEdgePoint(Point(3, 2, 0));
  v.addVertexPoint(Point(2, 4, 3));
  EXPECT_EQ(v.pointCount, 3);
  EXPECT_EQ(v.edgePointCount, 2);
  EXPECT_EQ(v.getDegree(), 1);
  EXPECT_NEAR(zoLinear::distance(v.getPosition(), Point(2, 2, 1)), 0.0, 1e-12);
}
