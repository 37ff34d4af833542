/*
 * Compares the forms of the screen-space ray pick with a plain loop over the triangles, on a large
 * mesh and on small hand-made ones. The loop uses the same ray tests as the pick, so agreement
 * says more about the square filter, index handling, tie-breaking and splitting over threads than
 * about the intersection formula. The thread count is shared by the whole process, so the tests
 * that change it set it back to 0 at their end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/projective/zoGeomMeshRayIntersectScreen.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "support/zoTestMeshes.h"

namespace {

using zoGeom::MeshCoord;
using zoLinear::Line;
using zoLinear::ParamLine;
using zoLinear::Point;
using zoLinear::ProjMatrixFlt;
using zoLinear::Vector;

// Orthographic screen: sx = s (x - cx), sy = s (y - cy), w = 1.
ProjMatrixFlt screen(float s, float cx, float cy) {
  // Only scale and shift are changed. With s = 2 and cx = 3, the point x = 5 lands on 2 * 5 - 6 =
  // 4.
  ProjMatrixFlt m;
  m.m[0] = s;
  m.m[5] = s;
  m.m[12] = -s * cx;
  m.m[13] = -s * cy;
  return m;
}

// The defaults stand for a miss: index -1 at distance DBL_MAX, the same values the pick reports.
struct Hit {
  double t = DBL_MAX;
  int tri = -1;
};

// Every triangle with the same ray test, the square filter computed from the screen mapping,
// the lowest index winning ties.
Hit bruteForce(float const* v, int nv, int stride, std::vector<int> const& tris,
               ProjMatrixFlt const& m, double xmin, double xmax, double ymin, double ymax,
               ParamLine const* pl, Line const* l) {
  // One bit per side of the square: 1 left, 2 right, 4 below, 8 above. There is no divide by w, so
  // this is valid only for matrices that keep w = 1, as those used here do.
  auto code = [&](int i) {
    double const x = v[i * stride], y = v[i * stride + 1];
    double const sx = x * m.m[0] + m.m[12], sy = y * m.m[5] + m.m[13];
    return (sx < xmin ? 1 : sx > xmax ? 2 : 0) | (sy < ymin ? 4 : sy > ymax ? 8 : 0);
  };
  Hit best;
  for (std::size_t k = 0; k * 3 < tris.size(); ++k) {
    int const a = tris[3 * k], b = tris[3 * k + 1], c = tris[3 * k + 2];
    // This has to come before the side codes, which read the vertex array at these indices.
    if (b == a || b == c || a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv)
      continue;
    // A triangle is dropped only when its three corners lie beyond one common side. One that
    // passes the square diagonally is kept and left to the ray test.
    if (code(a) & code(b) & code(c))
      continue;
    float const *c0 = v + a * stride, *c1 = v + b * stride, *c2 = v + c * stride;
    double t, uu, vv;
    if (pl) {
      double const o[3] = {pl->origin.x, pl->origin.y, pl->origin.z};
      // The yes-or-no test takes a second point on the line, while the coordinates below use the
      // unit direction, so t is a distance whatever the direction's length.
      double const q[3] = {o[0] + pl->direction.x, o[1] + pl->direction.y, o[2] + pl->direction.z};
      if (!zoGeom::checkRayTriangle(o, q, c0, c1, c2))
        continue;
      zoLinear::Normal const n(pl->direction);
      double const d[3] = {n.x, n.y, n.z};
      zoGeom::rayTriangleCoord(o, d, c0, c1, c2, t, uu, vv);
    } else {
      double const d[3] = {l->direction.x, l->direction.y, l->direction.z};
      float const o[3] = {float(l->origin.x), float(l->origin.y), float(l->origin.z)};
      if (!zoGeom::intersectRayTriangle(d, o, c0, c1, c2, t, uu, vv))
        continue;
    }
    // The strict comparison keeps the earlier triangle on equal distances, and hits closer than
    // epsilonTol to the origin do not count.
    if (t < best.t && t >= zoLinear::epsilonTol) {
      best.t = t;
      best.tri = static_cast<int>(k);
    }
  }
  return best;
}

void expectHit(MeshCoord const& got, Hit const& want, char const* form) {
  EXPECT_EQ(got.triangle, want.tri) << form;
  // Weights are meaningful only for a hit, so a miss is compared by its index alone.
  if (want.tri >= 0) {
    EXPECT_NEAR(got.weights[0] + got.weights[1] + got.weights[2], 1.0, 1e-9) << form;
  }
}

TEST(MeshRayIntersectScreen, EveryFormMatchesBruteForceOnTheBunny) {
  ZO_REQUIRE_MESHES();
  zoGeom::CompactMesh mesh;
  ASSERT_TRUE(zoGeom::meshReadObj(mesh, zoTest::meshPath("bunny.obj").c_str()));
  int const nv = mesh.getNumVertices(), nt = mesh.getNumTriangles();
  ASSERT_GT(nt, 9999);
  // The strips below store 16-bit indices, so a larger vertex count would be cut off by the cast.
  ASSERT_LT(nv, 65536);
  float const* v = mesh.getVerticesRaw();
  std::vector<int> tris(mesh.getTrianglesRaw(), mesh.getTrianglesRaw() + 3 * nt);
  float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = 0; i < nv; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::fmin(lo[k], v[3 * i + k]);
      hi[k] = std::fmax(hi[k], v[3 * i + k]);
    }
  float const cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  float const s = 400.0f / (hi[0] - lo[0]); // the bunny is 400 pixels wide
  ProjMatrixFlt const m = screen(s, cx, cy);
  // Strips of one triangle each: triangle k of the strips is triangle k of the mesh.
  zoGeom::MeshSequenceShort strips;
  strips.resize(3 * nt, nt);
  for (int k = 0; k < 3 * nt; ++k)
    strips.getIndices()[k] = static_cast<std::uint16_t>(tris[k]);
  for (int k = 0; k < nt; ++k)
    strips.getLengths()[k] = 3;
  strips.clearStripStarts();

  std::mt19937 rng(11);
  // The bunny reaches 200 pixels to either side of the centre, so centres up to 220 also give
  // squares beside it.
  std::uniform_int_distribution<int> px(-220, 220), pr(1, 12);
  std::uniform_real_distribution<double> tilt(-0.01, 0.01);
  // Starting one full depth above the top puts the origins outside the mesh.
  double const above = hi[2] + (hi[2] - lo[2]);
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    std::vector<ParamLine> lines;
    int hits = 0;
    for (int trial = 0; trial < 40; ++trial) {
      int const x = px(rng), y = px(rng), r = pr(rng);
      // Undoes the screen mapping: s * (cx + x / s - cx) = x, so the line starts over the centre
      // of its square.
      Point const o(cx + x / s, cy + y / s, above);
      Line const line(o, Vector(tilt(rng), tilt(rng), -1.0));
      // The length of about 3 is deliberate: a pick that returned multiples of the direction would
      // differ from the expected distance.
      ParamLine const pline(o, Vector(tilt(rng), tilt(rng), -3.0));
      lines.push_back(pline);
      double const x0 = x - r, x1 = x + r, y0 = y - r, y1 = y + r;
      Hit const hl = bruteForce(v, nv, 3, tris, m, x0, x1, y0, y1, nullptr, &line);
      Hit const hp = bruteForce(v, nv, 3, tris, m, x0, x1, y0, y1, &pline, nullptr);
      hits += hl.tri >= 0;
      expectHit(zoGeom::meshRayIntersectScreen(v, nv, tris.data(), nt, m, x, y, r, line), hl, "1");
      expectHit(zoGeom::meshRayIntersectScreen(mesh, m, x, y, r, line), hl, "3");
      expectHit(zoGeom::meshRayIntersectScreen(v, nv, tris.data(), nt, m, x, y, r, pline), hp, "5");
      expectHit(zoGeom::meshRayIntersectScreen(mesh, m, x, y, r, pline), hp, "6");
      double t = 0;
      expectHit(zoGeom::meshRayIntersectScreen(v, nv, 3, strips, m, x, y, r, pline, t), hp, "7");
      // Compared exactly, as both sides are expected to go through the same arithmetic.
      EXPECT_EQ(t, hp.t);
      // The forms without a square use [-1, 1] on both axes, which under this pixel mapping is a
      // patch two pixels wide at the bunny's centre.
      Hit const hd = bruteForce(v, nv, 3, tris, m, -1, 1, -1, 1, nullptr, &line);
      expectHit(zoGeom::meshRayIntersectScreen(v, nv, tris.data(), nt, m, line), hd, "2");
      expectHit(zoGeom::meshRayIntersectScreen(mesh, m, line), hd, "4");
    }
    // Agreement on misses alone would prove little, so some of the 40 trials must hit.
    EXPECT_GT(hits, 10);
    // Form 8: every line through one square holding the whole bunny.
    zo::vector<double> ts;
    zo::vector<MeshCoord> coords;
    // A line without direction hits nothing, yet it must keep its place in the results, as the
    // last two checks confirm.
    lines.push_back(ParamLine(Point(cx, cy, above), Vector::zero));
    zoGeom::meshRayIntersectScreen(v, nv, 3, strips, zoLinear::ProjMatrix(m), -250, 250, -250, 250,
                                   lines, ts, coords);
    ASSERT_EQ(ts.size(), lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
      Hit const h = bruteForce(v, nv, 3, tris, m, -250, 250, -250, 250, &lines[j], nullptr);
      expectHit(coords[j], h, "8");
      EXPECT_EQ(ts[j], h.t);
    }
    EXPECT_EQ(coords.back().triangle, -1);
    EXPECT_EQ(ts.back(), DBL_MAX);
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

TEST(MeshRayIntersectScreen, TiesGoToTheLowestIndexAcrossChunks) {
  // 20,000 copies of one triangle in z = 0: every copy is hit at the same distance.
  std::vector<float> v = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
  std::vector<int> tris;
  for (int k = 0; k < 20000; ++k)
    tris.insert(tris.end(), {0, 1, 2});
  tris[0] = 0;
  tris[1] = 0; // triangle 0 is (a, a, b): skipped
  // With several threads the copies are shared out in chunks, and the answer must not depend on
  // which chunk finishes first.
  for (int threads : {1, 3, 8}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    MeshCoord const c =
        zoGeom::meshRayIntersectScreen(v.data(), 3, tris.data(), 20000, ProjMatrixFlt(), 0, 0, 1,
                                       ParamLine(Point(0, 0, 5), Vector(0, 0, -1)));
    EXPECT_EQ(c.triangle, 1) << threads;
    // The hit point (0, 0): weights (0.25, 0.25, 0.5) of (-1,-1), (1,-1), (0,1).
    EXPECT_NEAR(c.weights[0], 0.25, 1e-12);
    EXPECT_NEAR(c.weights[2], 0.5, 1e-12);
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

TEST(MeshRayIntersectScreen, MissesAndBadInput) {
  // The array holds a fourth vertex, but the calls pass a count of 3 or 0, so it lies outside the
  // valid range.
  std::vector<float> v = {-1, -1, 0, 1, -1, 0, 0, 1, 0, 7, 7, 7};
  int const tri[3] = {0, 1, 2};
  ProjMatrixFlt const id;
  ParamLine const down(Point(0, 0, 5), Vector(0, 0, -1));
  Line const lineDown(Point(0, 0, 5), Vector(0, 0, -1));
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, 0, 0, 1, down).triangle, 0);
  // Front face seen from above (counter-clockwise from +z): the Line form hits it; flipped, the
  // ParamLine form still does and the Line form does (t = 5 is beyond the cull distance).
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, lineDown).triangle, 0);
  int const flipped[3] = {0, 2, 1};
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, flipped, 1, id, 0, 0, 1, down).triangle, 0);
  // No vertices; the square wholly to the right of every vertex; a line starting on the
  // triangle (t < epsilonTol); a zero direction.
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 0, tri, 1, id, 0, 0, 1, down).triangle, -1);
  // The square spans x from 19 to 21, while the triangle's screen x is at most 1.
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, 20, 0, 1, down).triangle, -1);
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, 0, 0, 1,
                                           ParamLine(Point(0, 0, 0), Vector(0, 0, -1)))
                .triangle,
            -1);
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, 0, 0, 1,
                                           ParamLine(Point(0, 0, 5), Vector::zero))
                .triangle,
            -1);
  // Corners outside the vertex range and (a, b, a) are never hit; hostile squares do not
  // overflow.
  int const bad[9] = {0, 1, 9, -1, 1, 2, 0, 1, 0};
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, bad, 3, id, 0, 0, 1, down).triangle, -1);
  // In wide enough arithmetic x runs from 0 to 4294967294 and y from -4294967295 to -1. No side
  // has the three corners beyond it, so the triangle passes the filter and is hit.
  EXPECT_EQ(
      zoGeom::meshRayIntersectScreen(v.data(), 3, tri, 1, id, INT32_MAX, INT32_MIN, INT32_MAX, down)
          .triangle,
      0);
  // Strips: a stride below 3 hits nothing; 4 floats per vertex reads the right corners.
  zoGeom::MeshSequenceShort strip;
  strip.resize(3, 1);
  strip.getIndices()[0] = 0;
  strip.getIndices()[1] = 1;
  strip.getIndices()[2] = 2;
  strip.getLengths()[0] = 3;
  strip.clearStripStarts();
  double t = 0;
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v.data(), 3, 2, strip, id, 0, 0, 1, down, t).triangle,
            -1);
  EXPECT_EQ(t, DBL_MAX);
  // The fourth float of each vertex is padding. Reading it as a coordinate would move the corners
  // and lose the hit.
  std::vector<float> v4 = {-1, -1, 0, 9, 1, -1, 0, 9, 0, 1, 0, 9};
  EXPECT_EQ(zoGeom::meshRayIntersectScreen(v4.data(), 3, 4, strip, id, 0, 0, 1, down, t).triangle,
            0);
  EXPECT_DOUBLE_EQ(t, 5.0);
  // Both outputs start with three stale entries, so finding them empty shows that they are resized
  // to the number of lines, here none.
  zo::vector<double> ts(3, 1.0);
  zo::vector<MeshCoord> coords(3);
  zoGeom::meshRayIntersectScreen(v.data(), 3, 3, strip, zoLinear::ProjMatrix(), -1, 1, -1, 1, {},
                                 ts, coords);
  EXPECT_TRUE(ts.empty());
  EXPECT_TRUE(coords.empty());
}

} // namespace
