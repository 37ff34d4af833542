#include "Geometry/alg/spatial/zoGeomRayTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"

namespace {

using zoGeom::intersectRayTriangle;
using zoGeom::intersectRayTriangleCull;

// The unit triangle in z = 0, counter-clockwise seen from +z: c0 (0,0), c1 (1,0), c2 (0,1).
float const C0[3] = {0, 0, 0};
float const C1[3] = {1, 0, 0};
float const C2[3] = {0, 1, 0};

// Restores the default cull distance whatever a test sets.
class RayTriangle : public ::testing::Test {
protected:
  void TearDown() override { zoGeom::setBackfaceCullDistance(1e-6); }
};

struct HitCase {
  char const* name;
  float origin[3];
  double dir[3];
  bool twoSided;
  bool cull;
  double t, u, v; // checked where a test hits
};

// Every value below is exact in binary floating point except where t is noted; the Moeller-Trumbore
// quantities of the unit triangle are then exact too (det = -dir.z for a vertical ray).
HitCase const kHitCases[] = {
    {"front face", {0.25f, 0.25f, 1}, {0, 0, -1}, true, true, 1, 0.25, 0.25},
    {"front face behind the origin", {0.25f, 0.25f, -1}, {0, 0, -1}, true, true, -1, 0.25, 0.25},
    {"back face", {0.25f, 0.25f, -1}, {0, 0, 1}, true, false, 1, 0.25, 0.25},
    {"back face behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, false, false, 0, 0, 0},
    {"unnormalised direction scales t",
     {0.25f, 0.25f, 1},
     {0, 0, -4},
     true,
     true,
     0.25,
     0.25,
     0.25},
    {"through corner c0", {0, 0, 1}, {0, 0, -1}, true, true, 1, 0, 0},
    {"through corner c1", {1, 0, 1}, {0, 0, -1}, true, true, 1, 1, 0},
    {"through corner c2", {0, 1, 1}, {0, 0, -1}, true, true, 1, 0, 1},
    {"along edge u + v = 1", {0.5f, 0.5f, 1}, {0, 0, -1}, true, true, 1, 0.5, 0.5},
    {"on edge v = 0", {0.5f, 0, 1}, {0, 0, -1}, true, true, 1, 0.5, 0},
    {"on edge u = 0, back face", {0, 0.5f, -1}, {0, 0, 1}, true, false, 1, 0, 0.5},
    {"just outside u + v = 1", {0.5f, 0.5001f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
    {"just outside u = 0", {-0.0001f, 0.5f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
    {"beyond corner c1", {1.5f, 0, 1}, {0, 0, -1}, false, false, 0, 0, 0},
    {"oblique front face", {-1, 0.25f, 1}, {1.25, 0, -1}, true, true, 1, 0.25, 0.25},
    // Grazing at 1e-7 rad: det = 1e-7 |e1| |e2| |dir|, below the threshold, though the line
    // meets the triangle at t = 0.1, (0.3, 0.25).
    {"det 1e-7 below the threshold", {0.2f, 0.25f, 1e-8f}, {1, 0, -1e-7}, false, false, 0, 0, 0},
    // A short direction is no grazing one: det = 1e-7 with |dir| = 1e-7 clears the threshold.
    {"short direction", {0.25f, 0.25f, 1}, {0, 0, -1e-7}, true, true, 1e7, 0.25, 0.25},
    {"ray in the plane", {-1, 0.25f, 0}, {1, 0, 0}, false, false, 0, 0, 0},
    {"NaN direction",
     {0.25f, 0.25f, 1},
     {0, 0, std::numeric_limits<double>::quiet_NaN()},
     false,
     false,
     0,
     0,
     0},
};

TEST_F(RayTriangle, HitTable) {
  for (HitCase const& c : kHitCases) {
    SCOPED_TRACE(c.name);
    double t = -7, u = -7, v = -7;
    bool const hit = intersectRayTriangle(c.dir, c.origin, C0, C1, C2, t, u, v);
    EXPECT_EQ(hit, c.twoSided);
    if (hit && c.twoSided) {
      EXPECT_DOUBLE_EQ(t, c.t);
      EXPECT_DOUBLE_EQ(u, c.u);
      EXPECT_DOUBLE_EQ(v, c.v);
    }
    t = u = v = -7;
    bool const hitCull = intersectRayTriangleCull(c.dir, c.origin, C0, C1, C2, t, u, v);
    EXPECT_EQ(hitCull, c.cull);
    if (hitCull && c.cull) {
      EXPECT_DOUBLE_EQ(t, c.t);
      EXPECT_DOUBLE_EQ(u, c.u);
      EXPECT_DOUBLE_EQ(v, c.v);
    }
  }
}

// The determinant threshold is relative to |e1| |e2| |dir|: the same grazing ray hits or misses
// alike for a triangle of 1e-3, 1 or 1e3 and any direction length. The ray descends onto the
// right triangle (0,0) (s,0) (0,s) from height h above (0.2 s, 0.25 s) with slope g:
// dir = L (1, 0, -g), origin = (0.2 s - h / g, 0.25 s, h), so it crosses z = 0 at x = 0.2 s
// whatever g; det = e1 . (dir x e2) = s^2 L g against 1e-6 |e1| |e2| |dir| = 1e-6 s^2 L
// sqrt(1 + g^2): g = 2e-6 hits, g = 0.5e-6 misses, and a steep g = 1 hits.
TEST_F(RayTriangle, DeterminantThresholdIsScaleFree) {
  for (double s : {1e-3, 1.0, 1e3})
    for (double L : {1e-4, 1.0, 1e4})
      for (double g : {2e-6, 0.5e-6, 1.0}) {
        SCOPED_TRACE(testing::Message() << "size " << s << ", |dir| " << L << ", slope " << g);
        float const c0[3] = {0, 0, 0};
        float const c1[3] = {static_cast<float>(s), 0, 0};
        float const c2[3] = {0, static_cast<float>(s), 0};
        double const h = 1e-9 * s;
        float const o[3] = {static_cast<float>(0.2 * s - h / g), static_cast<float>(0.25 * s),
                            static_cast<float>(h)};
        double const dir[3] = {L, 0, -L * g};
        bool const expected = g > 1e-6;
        double t, u, v;
        EXPECT_EQ(intersectRayTriangle(dir, o, c0, c1, c2, t, u, v), expected);
        EXPECT_EQ(intersectRayTriangleCull(dir, o, c0, c1, c2, t, u, v), expected);
      }
}

TEST_F(RayTriangle, DegenerateTrianglesNeverHit) {
  float const o[3] = {0.25f, 0.25f, 1};
  double const d[3] = {0, 0, -1};
  float const farCorner[3] = {2, 0, 0};
  float const* const triangles[][3] = {{C0, C0, C2},
                                       {C0, C1, C1},
                                       {C2, C1, C2},
                                       {C0, C0, C0},
                                       {C0, C1, farCorner}}; // last: collinear
  for (auto const& tri : triangles) {
    double t, u, v;
    EXPECT_FALSE(intersectRayTriangle(d, o, tri[0], tri[1], tri[2], t, u, v));
    EXPECT_FALSE(intersectRayTriangleCull(d, o, tri[0], tri[1], tri[2], t, u, v));
  }
}

// Back faces count from the cull distance on (inclusive); front faces ignore it.
TEST_F(RayTriangle, CullDistanceGovernsBackFacesOnly) {
  double const up[3] = {0, 0, 1};
  double const down[3] = {0, 0, -1};
  float const near[3] = {0.25f, 0.25f, -1e-7f}; // back face at t = 1e-7 (as a float)
  float const behind[3] = {0.25f, 0.25f, 2};    // back face at t = -2
  float const ahead[3] = {0.25f, 0.25f, 0.5f};  // front face at t = 0.5
  double t, u, v;
  struct Step {
    double distance;
    bool nearHits, behindHits;
  } const steps[] = {{1e-6, false, false},
                     {0.0, true, false},
                     {-2.0, true, true},
                     {-1.0, true, false},
                     {double(-1e-7f) + 0.0, true, false},
                     {1.0, false, false}};
  for (Step const& s : steps) {
    SCOPED_TRACE(s.distance);
    zoGeom::setBackfaceCullDistance(s.distance);
    EXPECT_EQ(intersectRayTriangle(up, near, C0, C1, C2, t, u, v), s.nearHits);
    EXPECT_EQ(intersectRayTriangle(up, behind, C0, C1, C2, t, u, v), s.behindHits);
    EXPECT_TRUE(intersectRayTriangle(down, ahead, C0, C1, C2, t, u, v));
    EXPECT_FALSE(intersectRayTriangleCull(up, near, C0, C1, C2, t, u, v));
  }
  // t equal to the distance hits: origin z = -0.5 gives t = 0.5 exactly.
  float const half[3] = {0.25f, 0.25f, -0.5f};
  zoGeom::setBackfaceCullDistance(0.5);
  EXPECT_TRUE(intersectRayTriangle(up, half, C0, C1, C2, t, u, v));
  zoGeom::setBackfaceCullDistance(std::nextafter(0.5, 1.0));
  EXPECT_FALSE(intersectRayTriangle(up, half, C0, C1, C2, t, u, v));
}

// The distance set by the host is what every pool thread's test reads.
TEST_F(RayTriangle, CullDistanceSeenByPoolThreads) {
  struct Probe : zoUtil::ThreadedAlg {
    std::vector<int> hits;
    void initialize(int count) override { hits.assign(count, -1); }
    void execute(int chunk, int) override {
      double const up[3] = {0, 0, 1};
      float const near[3] = {0.25f, 0.25f, -1e-7f};
      double t, u, v;
      int n = 0;
      for (int i = 0; i < 1000; ++i)
        n += intersectRayTriangle(up, near, C0, C1, C2, t, u, v);
      hits[chunk] = n;
    }
  };
  zoUtil::ThreadPool pool(4);
  for (double distance : {0.0, 1e-6, 0.0}) {
    zoGeom::setBackfaceCullDistance(distance);
    Probe probe;
    pool.run(probe);
    for (int n : probe.hits)
      EXPECT_EQ(n, distance == 0.0 ? 1000 : 0);
  }
}

TEST_F(RayTriangle, ObjectFormWantsHitsStrictlyAhead) {
  using zoLinear::PointFlt;
  using zoLinear::Vector;
  PointFlt const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  struct Case {
    PointFlt origin;
    Vector dir;
    bool hit;
  } const cases[] = {
      {{0.25f, 0.25f, 1}, {0, 0, -1}, true},
      {{0.25f, 0.25f, -1}, {0, 0, -1}, false},     // front face behind: t = -1
      {{0.25f, 0.25f, -1}, {0, 0, 1}, true},       // back face ahead
      {{0.25f, 0.25f, 1e-11f}, {0, 0, -1}, false}, // t about 1e-11 <= epsilonTol
      {{0.25f, 0.25f, 1e-9f}, {0, 0, -1}, true},
      {{0.25f, 0.25f, 0}, {0, 0, -1}, false}, // t = 0
      {{2, 2, 1}, {0, 0, -1}, false},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.origin.z);
    EXPECT_EQ(zoGeom::intersectRayTriangle(k.dir, k.origin, a, b, c), k.hit);
  }
}

TEST(RayTriangleCoord, NoRejection) {
  double t, u, v;
  double const o1[3] = {0.25, 0.25, 1}, d1[3] = {0, 0, -1};
  zoGeom::rayTriangleCoord(o1, d1, C0, C1, C2, t, u, v);
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_DOUBLE_EQ(u, 0.25);
  EXPECT_DOUBLE_EQ(v, 0.25);
  // Outside the triangle and behind the origin, from the reverse side: still the plain values.
  double const o2[3] = {2, 3, -1}, d2[3] = {0, 0, -2};
  zoGeom::rayTriangleCoord(o2, d2, C0, C1, C2, t, u, v);
  EXPECT_DOUBLE_EQ(t, -0.5);
  EXPECT_DOUBLE_EQ(u, 2);
  EXPECT_DOUBLE_EQ(v, 3);
  // The origin stays in double: 0.1 is not a float, and u keeps it.
  double const o3[3] = {0.1, 0.2, 1};
  zoGeom::rayTriangleCoord(o3, d1, C0, C1, C2, t, u, v);
  EXPECT_EQ(u, 0.1);
  EXPECT_EQ(v, 0.2);
  // A direction along the plane: det = 0 gives non-finite values.
  double const d4[3] = {1, 0, 0};
  zoGeom::rayTriangleCoord(o1, d4, C0, C1, C2, t, u, v);
  EXPECT_FALSE(std::isfinite(t) && std::isfinite(u) && std::isfinite(v));
}

TEST(CheckRayTriangle, LinePiercing) {
  struct Case {
    char const* name;
    double p[3], q[3];
    bool pierces;
  } const cases[] = {
      {"p and q on either side", {0.25, 0.25, 1}, {0.25, 0.25, -1}, true},
      {"both above", {0.25, 0.25, 1}, {0.25, 0.25, 2}, true},
      {"both below, reversed", {0.25, 0.25, -2}, {0.25, 0.25, -1}, true},
      {"oblique", {-1, 0.25, 1}, {0.25, 0.25, 0}, true},
      {"through corner c0 (two signs zero)", {0, 0, 1}, {0, 0, -1}, true},
      {"through corner c2", {0, 1, 3}, {0, 1, 2}, true},
      {"through an edge (one sign zero)", {0.5, 0, 1}, {0.5, 0, -1}, true},
      {"misses beside the hypotenuse", {0.6, 0.6, 1}, {0.6, 0.6, -1}, false},
      {"misses beyond c1", {1.5, 0, 1}, {1.5, 0, -1}, false},
      {"in the plane, crossing the triangle", {-1, 0.25, 0}, {2, 0.25, 0}, false},
      {"parallel to the plane", {0, 0, 1}, {1, 0, 1}, false},
      {"p equal to q", {0.25, 0.25, 1}, {0.25, 0.25, 1}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zoGeom::checkRayTriangle(c.p, c.q, C0, C1, C2), c.pierces);
    // The line is the same whichever point comes first.
    EXPECT_EQ(zoGeom::checkRayTriangle(c.q, c.p, C0, C1, C2), c.pierces);
  }
}

// On random triangles and rays the three tests agree: the two-sided test (with back faces of
// every distance counting) hits exactly where the line pierces, and its t, u, v name one point.
TEST_F(RayTriangle, RandomAgreement) {
  zoGeom::setBackfaceCullDistance(-std::numeric_limits<double>::max());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  int hits = 0, checked = 0;
  for (int i = 0; i < 20000; ++i) {
    float c[3][3], o[3];
    for (auto& p : c)
      for (float& x : p)
        x = coord(rng);
    for (float& x : o)
      x = 3.0f * coord(rng);
    // Aim at a point of the triangle's plane with weights in [-0.5, 1.5]: about half hit.
    double w[3] = {0.5 + coord(rng), 0.5 + coord(rng), 0.5 + coord(rng)};
    double const ws = w[0] + w[1] + w[2];
    double d[3];
    for (int k = 0; k < 3; ++k)
      d[k] = (w[0] * c[0][k] + w[1] * c[1][k] + w[2] * c[2][k]) / ws - o[k];
    double const od[3] = {o[0], o[1], o[2]};
    double const q[3] = {od[0] + d[0], od[1] + d[1], od[2] + d[2]};
    double tc, uc, vc;
    zoGeom::rayTriangleCoord(od, d, c[0], c[1], c[2], tc, uc, vc);
    // Stay clear of edges and of grazing rays, where rounding may decide either way.
    double const margin =
        std::fmin(std::fmin(std::fabs(uc), std::fabs(vc)), std::fabs(1 - uc - vc));
    if (!(margin > 1e-4) || !(std::fabs(tc) < 1e3) || !(std::fabs(ws) > 0.1))
      continue;
    ++checked;
    double t, u, v;
    bool const hit = intersectRayTriangle(d, o, c[0], c[1], c[2], t, u, v);
    EXPECT_EQ(hit, zoGeom::checkRayTriangle(od, q, c[0], c[1], c[2]));
    if (!hit)
      continue;
    ++hits;
    for (int k = 0; k < 3; ++k) {
      double const onRay = o[k] + t * d[k];
      double const onTri = (1 - u - v) * c[0][k] + u * c[1][k] + v * c[2][k];
      // The offset and edges are rounded to float (coordinates up to 3): a few float ulps.
      EXPECT_NEAR(onRay, onTri, 1e-6 * (1 + std::fabs(t)));
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_GT(hits, 3000);
}

TEST(Ray, Record) {
  zoGeom::Ray const r(zoLinear::PointFlt(1, 2, 3), zoLinear::Vector(1, 0, -2));
  EXPECT_EQ(r.origin, zoLinear::PointFlt(1, 2, 3));
  EXPECT_EQ(r.dir, zoLinear::Vector(1, 0, -2));
  EXPECT_EQ(r.invDir[0], 1.0f);
  EXPECT_EQ(r.invDir[1], std::numeric_limits<float>::infinity());
  EXPECT_EQ(r.invDir[2], -0.5f);
  int const slabs[6] = {0, 3, 1, 4, 5, 2};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(r.slab[i], slabs[i]) << i;
  EXPECT_EQ(r.t, double(FLT_MAX));
  EXPECT_EQ(r.t, 3.4028234663852886e38);
  EXPECT_EQ(r.u, 0.0);
  EXPECT_EQ(r.v, 0.0);

  // -0 gives -inf (negative pair); NaN takes the non-negative pair; the inverse of 3 is the
  // double 1/3 rounded to float, 0.33333334f.
  zoGeom::Ray const s(zoLinear::PointFlt(), zoLinear::Vector(-0.0, std::nan(""), 3));
  EXPECT_EQ(s.invDir[0], -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(s.invDir[1]));
  EXPECT_EQ(s.invDir[2], 0.33333334f);
  int const slabs2[6] = {3, 0, 1, 4, 2, 5};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(s.slab[i], slabs2[i]) << i;
}

} // namespace
