/*
 * Checks the box predicates of zoGeom (projection onto a direction, point, sphere, plane, frustum,
 * segment and triangle) and the add/remove bookkeeping of SceneBoundingBox. Hand-worked tables pin
 * down the boundary rules: touching counts as meeting, while an empty box or a NaN coordinate
 * meets nothing. Random inputs from fixed seeds then compare the frustum, segment and triangle
 * tests with slower references built here in double precision. The random tests also put limits on
 * how often each answer occurs, so a sample that drifts to one side fails instead of passing
 * without testing much.
 */
#include "Geometry/alg/spatial/zoGeomBoxTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using zoGeom::BoundingBox;
using zoLinear::Point;
using zoLinear::PointFlt;

BoundingBox const kUnit(0, 0, 0, 1, 1, 1);
// Ordered comparisons with NaN are false. A containment test phrased as "reject if below the
// minimum or above the maximum" would therefore let NaN through, and the tables using this value
// expect false.
float const kNaN = std::numeric_limits<float>::quiet_NaN();

// A negative component swaps the bounds: for d = (0, -1, 0) the low end -3 comes from the box's
// maximum y and the high end 0 from its minimum y.
TEST(BoxProject, RangeOverTheBox) {
  BoundingBox const b(-1, 0, 2, 1, 3, 4);
  struct Case {
    zoLinear::VectorFlt d;
    float lo, hi;
  } const cases[] = {
      {{1, 0, 0}, -1, 1},     {{0, -1, 0}, -3, 0}, {{1, 1, 1}, 1, 8}, // -1 + 0 + 2 .. 1 + 3 + 4
      {{2, -1, 0.5f}, -4, 4},                                         // -2 - 3 + 1 .. 2 + 0 + 2
      {{0, 0, 0}, 0, 0},
  };
  for (auto const& c : cases) {
    // No case expects 99 or -99, so an output that project leaves unwritten shows up as a failure.
    float lo = 99, hi = -99;
    zoGeom::project(b, c.d, lo, hi);
    // Exact equality works here because the bounds and directions are small integers and halves,
    // whose products and sums float represents without rounding.
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

TEST(BoxContains, BoundsIncluded) {
  struct Case {
    PointFlt p;
    bool in;
  } const cases[] = {
      {{0.5f, 0.5f, 0.5f}, true}, {{1, 0.5f, 0.5f}, true},        {{0, 0, 0}, true},
      {{1, 1, 1}, true},          {{1.0001f, 0.5f, 0.5f}, false}, {{0.5f, -1e-7f, 0.5f}, false},
      {{0.5f, 0.5f, 2}, false},   {{kNaN, 0.5f, 0.5f}, false},    {{0.5f, 0.5f, kNaN}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
    EXPECT_EQ(zoGeom::contains(kUnit, c.p), c.in);
  }
  // A default-constructed box is empty, not a point at the origin, so it must not contain the
  // origin either.
  EXPECT_FALSE(zoGeom::contains(BoundingBox(), PointFlt(0, 0, 0)));
}

TEST(BoxSphere, TouchingCounts) {
  struct Case {
    Point c;
    // The corner case separates true distance from per-axis gaps: from (2, 2, 0.5) the nearest box
    // point is (1, 1, 0.5), about 1.414 away, so 1.5 meets and 1.4 does not, although each axis
    // gap is at most 1. The negative radius inside the box guards against squaring: distance 0
    // against (-1)^2 = 1 would wrongly report a hit.
    double r;
    bool meets;
  } const cases[] = {
      {{2, 0.5, 0.5}, 1.0, true},                                   // touches the face x = 1
      {{2, 0.5, 0.5}, 0.999, false},  {{0.5, 0.5, 0.5}, 0.0, true}, // centre inside
      {{2, 2, 0.5}, 1.5, true}, // corner region: distance sqrt(2)
      {{2, 2, 0.5}, 1.4, false},      {{-3, 0.5, 0.5}, -1.0, false}, // negative radius
      {{0.5, 0.5, 0.5}, -1.0, false},                                // negative radius, even inside
  };
  for (auto const& c : cases)
    EXPECT_EQ(zoGeom::intersects(kUnit, zoGeom::Sphere(c.c, c.r)), c.meets);
  EXPECT_FALSE(zoGeom::intersects(BoundingBox(), zoGeom::Sphere(Point(0, 0, 0), 10.0)));
}

TEST(BoxPlane, Sides) {
  using zoLinear::Normal;
  using zoLinear::Plane;
  struct Case {
    char const* name;
    Plane pl;
    // Expected sign: -1 when the whole box lies behind the plane, 1 when it lies on the side the
    // normal points to, 0 when the plane cuts or touches it. Over the unit box x + y runs from 0
    // to 2, so x + y = 3 gives -1 and x + y = 1.5 gives 0. Turning the normal round turns the sign
    // round, as the two z = 2 cases show.
    int side;
  } const cases[] = {
      {"z = 2", Plane(Point(0, 0, 2), Normal(0, 0, 1)), -1},
      {"z = -1", Plane(Point(0, 0, -1), Normal(0, 0, 1)), 1},
      {"z = 0.5", Plane(Point(0, 0, 0.5), Normal(0, 0, 1)), 0},
      {"z = 1 touches", Plane(Point(0, 0, 1), Normal(0, 0, 1)), 0},
      {"z = 0 touches", Plane(Point(7, 7, 0), Normal(0, 0, 1)), 0},
      {"z = 2 facing down", Plane(Point(0, 0, 2), Normal(0, 0, -1)), 1},
      {"x + y = 3", Plane(Point(3, 0, 0), Normal(1, 1, 0)), -1},
      {"x + y = 1.5", Plane(Point(1.5, 0, 0), Normal(1, 1, 0)), 0},
      {"x + y + z = -0.1", Plane(Point(-0.1, 0, 0), Normal(1, 1, 1)), 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zoGeom::intersects(kUnit, c.pl), c.side);
  }
  // An empty box holds no point: it lies on the positive side.
  EXPECT_EQ(zoGeom::intersects(BoundingBox(), Plane(Point(0, 0, 0), Normal(0, 0, 1))), 1);
}

// A frustum looking along +z: near cap [-1, 1]^2 at z = 1, far cap [-3, 3]^2 at z = 5.
zoGeom::Frustum pyramid() {
  // The near cap comes first, then the far cap in the same order, so corner i + 4 is the far end
  // of the side edge that starts at corner i. The half-width grows by 0.5 per unit of z, from 1 at
  // z = 1 to 3 at z = 5.
  Point const c[8] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                      {-3, -3, 5}, {3, -3, 5}, {3, 3, 5}, {-3, 3, 5}};
  return zoGeom::Frustum(c);
}

TEST(BoxFrustum, Cases) {
  zoGeom::Frustum const f = pyramid();
  struct Case {
    char const* name;
    // The slab case has no frustum corner in the box and no box corner in the frustum, so corner
    // checks alone would miss it. The side plane case lies within the frustum's overall x range
    // [-3, 3], but at z up to 1.5 the half-width is only 1.25 and the box starts at x = 2.5, so a
    // side plane has to reject it.
    BoundingBox b;
    bool meets;
  } const cases[] = {
      {"inside", {-0.5f, -0.5f, 2, 0.5f, 0.5f, 3}, true},
      {"holds the frustum", {-10, -10, -10, 10, 10, 10}, true},
      {"slab through the middle", {-10, -10, 2.9f, 10, 10, 3.1f}, true},
      {"holds one far corner only", {2.5f, 2.5f, 4.5f, 4, 4, 6}, true},
      {"touches the near cap", {-0.5f, -0.5f, 0, 0.5f, 0.5f, 1}, true},
      {"in front of the near cap", {-0.5f, -0.5f, 0, 0.5f, 0.5f, 0.9f}, false},
      {"beyond the far cap", {-1, -1, 5.5f, 1, 1, 6}, false},
      {"beside a side plane", {2.5f, -0.5f, 1, 3, 0.5f, 1.5f}, false},
      {"far away", {100, 100, 100, 101, 101, 101}, false},
      {"empty", BoundingBox(), false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zoGeom::intersects(c.b, f), c.meets);
  }
}

// Conservative in one direction only: every box holding a point of the frustum is accepted, and
// every box that one frustum plane leaves wholly outside, or that lies beyond the frustum's box,
// is rejected.
TEST(BoxFrustum, NeverRejectsAMeetingBox) {
  zoGeom::Frustum const f = pyramid();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Point> inside;
  for (int i = 0; i < 2000; ++i) {
    // A point of the frustum: the cap points at one height, blended.
    double const h = u(rng), s = u(rng) * 2 - 1, t = u(rng) * 2 - 1, w = 1 + 2 * h;
    // With h = 0.5 the half-width w is 2 and the height is 3, which matches the slope of the side
    // planes, so s and t in [-1, 1] keep the point within the frustum.
    inside.push_back(Point(s * w, t * w, 1 + 4 * h));
  }
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 3000; ++i) {
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      // Minimum corners spread over [-6, 8) reach well past the frustum's own box on each axis,
      // which yields both hits and misses. The size e is not negative, so the box is never
      // inverted.
      float const a = float(u(rng) * 14 - 6), e = float(u(rng) * 2);
      lo[k] = a;
      hi[k] = a + e;
    }
    BoundingBox const b(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    bool holdsPoint = false;
    for (Point const& p : inside)
      if (p.x >= lo[0] && p.x <= hi[0] && p.y >= lo[1] && p.y <= hi[1] && p.z >= lo[2] &&
          p.z <= hi[2]) {
        holdsPoint = true;
        break;
      }
    bool planeSeparates = false;
    for (int j = 0; j < 6 && !planeSeparates; ++j) {
      bool all = true;
      // The bits of h choose the corner: h = 5 takes the high x, low y and high z. A plane's
      // positive side is outside the frustum, so a plane separates only if all eight corners
      // evaluate above zero; a corner exactly on the plane counts as touching.
      for (int h = 0; h < 8 && all; ++h)
        all = f.getPlane(j).eval(
                  Point(h & 1 ? hi[0] : lo[0], h & 2 ? hi[1] : lo[1], h & 4 ? hi[2] : lo[2])) > 0;
      planeSeparates = all;
    }
    bool const got = zoGeom::intersects(b, f);
    // Only these two situations have a required answer. A box that holds no sample and is cut off
    // by no single plane may go either way, so it is merely counted.
    if (holdsPoint) {
      EXPECT_TRUE(got);
    }
    if (planeSeparates) {
      EXPECT_FALSE(got);
    }
    accepted += got;
    rejected += !got;
  }
  EXPECT_GT(accepted, 100);
  EXPECT_GT(rejected, 300);
}

// Exact references for the segment and triangle tests: clip against the box grown (or shrunk) by
// delta in double; a non-empty remainder means overlap. Segments by their parameter interval,
// triangles by Sutherland-Hodgman on the six slabs.
bool clipOverlaps(Point const& a, Point const& c, BoundingBox const& b, double delta) {
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    // Indices 0 to 2 of the box are its minimum and 3 to 5 its maximum. A negative delta moves
    // both bounds inwards.
    double const lo = b[k] - delta, hi = b[k + 3] + delta, d = c[k] - a[k];
    // A segment parallel to this slab would divide by zero below. It is either outside the slab
    // for its whole length or puts no limit on the parameter.
    if (d == 0) {
      if (a[k] < lo || a[k] > hi)
        return false;
      continue;
    }
    // Parameters where the line meets the two bounds. Going from x = 2 to x = -1 through [0, 1]
    // gives s0 = 2/3 and s1 = 1/3, hence the swap, and the segment is inside the slab for t in
    // [1/3, 2/3].
    double s0 = (lo - a[k]) / d, s1 = (hi - a[k]) / d;
    if (s0 > s1)
      std::swap(s0, s1);
    t0 = std::max(t0, s0);
    t1 = std::min(t1, s1);
  }
  // Equality keeps a segment that touches the box at a single parameter.
  return t0 <= t1;
}

// The polygon is taken by value because each of the six cuts replaces it with what remains on the
// inner side of one bound.
bool clipOverlaps(std::vector<Point> poly, BoundingBox const& b, double delta) {
  for (int k = 0; k < 3; ++k) {
    for (int side = 0; side < 2; ++side) {
      double const bound = side == 0 ? b[k] - delta : b[k + 3] + delta;
      auto inside = [&](Point const& p) { return side == 0 ? p[k] >= bound : p[k] <= bound; };
      std::vector<Point> out;
      size_t const n = poly.size();
      for (size_t i = 0; i < n; ++i) {
        Point const& a = poly[i];
        // The modulo closes the outline by joining the last corner to the first.
        Point const& c = poly[(i + 1) % n];
        if (inside(a))
          out.push_back(a);
        // The ends lie on different sides of the bound, so their coordinates on axis k differ and
        // the division has a non-zero denominator. An edge from x = 0.5 to x = 2 cut at 1 gives s
        // = 1/3.
        if (inside(a) != inside(c)) {
          double const s = (bound - a[k]) / (c[k] - a[k]);
          out.push_back(Point(a.x + s * (c.x - a.x), a.y + s * (c.y - a.y), a.z + s * (c.z - a.z)));
        }
      }
      poly = out;
      if (poly.empty())
        return false;
    }
  }
  return true;
}

TEST(BoxSegment, Cases) {
  struct Case {
    char const* name;
    float a[3], c[3];
    // Two misses cannot be settled by comparing ranges. "Passes a corner outside" follows x + y =
    // 2.5 while the box reaches only 2. "Passes a corner in 3D" needs t = 0.5 to satisfy x and y,
    // but z is already 1.25 there.
    bool meets;
  } const cases[] = {
      {"along a box edge", {-1, 0, 0}, {2, 0, 0}, true},
      {"ends on a face", {0.5f, 0.5f, 2}, {0.5f, 0.5f, 1}, true},
      {"crosses", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
      {"inside", {0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.6f}, true},
      {"point inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"point outside", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, false},
      {"both beyond max x", {2, 0, 0}, {3, 1, 1}, false},
      {"passes a corner outside", {0.5f, 2, 0.5f}, {2, 0.5f, 0.5f}, false},
      {"grazes a corner edge", {0, 2, 0.5f}, {2, 0, 0.5f}, true},
      {"passes a corner in 3D", {2, 0, 0}, {0, 2, 2.5f}, false},
      {"NaN endpoint", {kNaN, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zoGeom::intersects(kUnit, c.a, c.c), c.meets);
    // Swapping the ends must not change the answer.
    EXPECT_EQ(zoGeom::intersects(kUnit, c.c, c.a), c.meets);
  }
  float const a[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(zoGeom::intersects(BoundingBox(), a, a));
}

TEST(BoxTriangle, Cases) {
  struct Case {
    char const* name;
    float c0[3], c1[3], c2[3];
    // In "plane beside the box" the triangle's ranges [0, 4] cover the box on each axis, yet its
    // plane is x + y + z = 4 and the box reaches only 3, so the plane itself must separate them.
    // The degenerate triangles have no usable normal and must still be decided correctly.
    bool meets;
  } const cases[] = {
      {"inside", {0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.5f}, true},
      {"covers the box's section", {-10, -10, 0.5f}, {10, -10, 0.5f}, {0, 10, 0.5f}, true},
      {"one corner on a face", {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {2, 1, 0.5f}, true},
      {"one corner on the box corner", {1, 1, 1}, {2, 1, 1}, {2, 2, 2}, true},
      {"beside in x", {1.1f, 0, 0}, {2, 0, 0}, {2, 1, 1}, false},
      {"plane beside the box though ranges cover it", {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, false},
      {"plane touching the box corner", {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, true},
      {"edge passes a box edge", {0.5f, 2, -1}, {2, 0.5f, -1}, {2, 0.5f, 2}, false},
      {"edge grazes a box edge", {0, 2, -1}, {2, 0, -1}, {2, 0, 2}, true},
      {"degenerate, a point inside",
       {0.5f, 0.5f, 0.5f},
       {0.5f, 0.5f, 0.5f},
       {0.5f, 0.5f, 0.5f},
       true},
      {"degenerate, a segment crossing",
       {-1, 0.5f, 0.5f},
       {2, 0.5f, 0.5f},
       {0.5f, 0.5f, 0.5f},
       true},
      {"degenerate, a segment passing",
       {0.5f, 2, 0.5f},
       {2, 0.5f, 0.5f},
       {1.25f, 1.25f, 0.5f},
       false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Every corner order gives the same answer.
    EXPECT_EQ(zoGeom::intersects(kUnit, c.c0, c.c1, c.c2), c.meets);
    EXPECT_EQ(zoGeom::intersects(kUnit, c.c1, c.c2, c.c0), c.meets);
    // This order reverses the winding, which flips the triangle's normal; the order before it is
    // only a rotation.
    EXPECT_EQ(zoGeom::intersects(kUnit, c.c2, c.c1, c.c0), c.meets);
  }
  float const p[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(zoGeom::intersects(BoundingBox(), p, p, p));
}

// Random segments and triangles against the exact clipping reference; cases within a small
// margin of touching are left out because single precision may decide them either way.
TEST(BoxSegmentTriangle, RandomAgainstClipping) {
  std::mt19937 rng(11);
  // The range is centred on the cube's middle, 0.5, and is four times as wide as the cube.
  std::uniform_real_distribution<float> u(-1.5f, 2.5f);
  double const margin = 1e-4;
  int checked = 0, hits = 0;
  for (int i = 0; i < 20000; ++i) {
    float c[3][3];
    for (auto& p : c)
      for (float& x : p)
        x = u(rng);
    std::vector<Point> tri = {Point(c[0][0], c[0][1], c[0][2]), Point(c[1][0], c[1][1], c[1][2]),
                              Point(c[2][0], c[2][1], c[2][2])};
    // triIn means the triangle still meets the box shrunk to [0.0001, 0.9999], triOut that it
    // misses even the box grown by the margin. When both are false the case is too close to
    // touching and is skipped.
    bool const triIn = clipOverlaps(tri, kUnit, -margin),
               triOut = !clipOverlaps(tri, kUnit, margin);
    // The segment is the triangle's first edge, so it needs no further random numbers.
    bool const segIn = clipOverlaps(tri[0], tri[1], kUnit, -margin);
    bool const segOut = !clipOverlaps(tri[0], tri[1], kUnit, margin);
    if (triIn || triOut) {
      ++checked;
      hits += triIn;
      EXPECT_EQ(zoGeom::intersects(kUnit, c[0], c[1], c[2]), triIn) << i;
    }
    if (segIn || segOut) {
      EXPECT_EQ(zoGeom::intersects(kUnit, c[0], c[1]), segIn) << i;
    }
  }
  // At most about 1000 of the 20000 triangles may fall within the margin, and both answers must
  // occur at least about 3000 times.
  EXPECT_GT(checked, 19000);
  EXPECT_GT(hits, 3000);
  EXPECT_LT(hits, checked - 3000);
}

TEST(SceneBoundingBox, TracksRemovals) {
  zoGeom::SceneBoundingBox s;
  EXPECT_FALSE(s.getSceneBox().isValid());
  EXPECT_TRUE(s.known()); // two empty boxes match

  BoundingBox const a(0, 0, 0, 1, 1, 1), b(2, 2, 2, 3, 3, 3), mid(1, 1, 1, 2, 2, 2);
  s.addItemBox(a);
  s.addItemBox(b);
  EXPECT_TRUE(zoGeom::equivalent(s.getSceneBox(), BoundingBox(0, 0, 0, 3, 3, 3), 0));
  EXPECT_TRUE(s.known());

  s.removeItemBox(mid); // attains no bound: still tight
  EXPECT_TRUE(s.known());

  s.removeItemBox(a); // attains every minimum: the tracked box collapses onto the maxima
  EXPECT_FALSE(s.known());
  EXPECT_TRUE(zoGeom::equivalent(s.getSceneBox(), BoundingBox(0, 0, 0, 3, 3, 3), 0));

  // Adding the box again stretches the tracked minima from 3 back to 0, so the tracked box matches
  // the scene box once more.
  s.addItemBox(a);
  EXPECT_TRUE(s.known());

  s.addItemBox(BoundingBox()); // an empty item changes nothing
  EXPECT_TRUE(s.known());
  EXPECT_TRUE(zoGeom::equivalent(s.getSceneBox(), BoundingBox(0, 0, 0, 3, 3, 3), 0));

  s.reset();
  EXPECT_FALSE(s.getSceneBox().isValid());
}

TEST(SceneBoundingBox, RemovalsPerAxis) {
  zoGeom::SceneBoundingBox s;
  s.addItemBox(BoundingBox(0, 0, 0, 1, 1, 1));
  s.addItemBox(BoundingBox(0.5f, -1, 0.25f, 0.75f, 2, 0.5f)); // scene [0,1] x [-1,2] x [0,1]
  // Attains the maximum of x only: x collapses onto its minimum; y and z are untouched.
  s.removeItemBox(BoundingBox(0.5f, 0, 0.25f, 1, 0.5f, 0.5f));
  // One collapsed axis is enough to lose the match: x has shrunk to [0, 0] while the scene box
  // still reaches 1.
  EXPECT_FALSE(s.known());
  // Only x needs extending, to 1; the zero y and z already lie within the tracked ranges [-1, 2]
  // and [0, 1].
  s.addItemBox(BoundingBox(0, 0, 0, 1, 0, 0)); // restores x
  EXPECT_TRUE(s.known());
}

TEST(SceneBoundingBox, DuplicateAddThenRemove) {
  zoGeom::SceneBoundingBox s;
  BoundingBox const a(0, 0, 0, 1, 1, 1);
  s.addItemBox(a);
  s.addItemBox(a);
  s.removeItemBox(a);
  // Every axis matched both bounds: all empty, so the box is no longer known although the other
  // copy still spans the scene.
  EXPECT_FALSE(s.known());
  EXPECT_TRUE(zoGeom::equivalent(s.getSceneBox(), a, 0));
  // A second removal finds only empty axes and changes nothing.
  s.removeItemBox(a);
  EXPECT_FALSE(s.known());
}

} // namespace
