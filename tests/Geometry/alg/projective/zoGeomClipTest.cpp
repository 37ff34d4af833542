/*
 * Tests cutting homogeneous polygons against the volume bounded by w, and the evaluators that
 * classify points, segments and mesh triangles against it. A ClipPolygon is clipped in place, with
 * result 2 for left as it was, 1 for cut and 0 for nothing left. The evaluators hand their output
 * to static callbacks, which cast a user pointer back to a recorder whose contents are then
 * checked. Evaluators keep their callback, selection and culling settings between calls, so the
 * order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/alg/projective/zoGeomClip.h"
#include "Geometry/alg/projective/zoGeomClipPolygon.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

using zoGeom::ClipBox;
using zoGeom::ClipPolygon;
using zoGeom::clipTriangle;
using zoLinear::HPoint;
using zoLinear::ProjMatrixFlt;

// Fills only slots 0 to 3, the homogeneous position; higher slots are left to the tests that carry
// attributes.
void setVertex(ClipPolygon& p, int k, double x, double y, double z, double w) {
  p.vertices[k][0] = x;
  p.vertices[k][1] = y;
  p.vertices[k][2] = z;
  p.vertices[k][3] = w;
}

ClipPolygon triangle(double const (*c)[4]) {
  ClipPolygon p;
  p.count = 3;
  for (int k = 0; k < 3; ++k)
    setVertex(p, k, c[k][0], c[k][1], c[k][2], c[k][3]);
  return p;
}

// Area of a planar polygon in z = const after the homogeneous divide (shoelace).
double projectedArea(ClipPolygon const& p) {
  // Each corner is divided by its own w first, so w must not be 0. The modulo closes the outline,
  // and the absolute value makes the result independent of the winding.
  double a = 0.0;
  for (int k = 0; k < p.count; ++k) {
    double const* u = p.vertices[k];
    double const* v = p.vertices[(k + 1) % p.count];
    a += (u[0] / u[3]) * (v[1] / v[3]) - (v[0] / v[3]) * (u[1] / u[3]);
  }
  return 0.5 * std::fabs(a);
}

TEST(ClipPolygon, ResultsOfTheBasicCases) {
  struct Case {
    char const* name;
    double c[3][4];
    int result;
    int count;
  } const cases[] = {
      {"inside", {{0, 0, 0, 1}, {0.5, 0, 0, 1}, {0, 0.5, 0.5, 1}}, 2, 3},
      {"all beyond x = w", {{2, 0, 0, 1}, {3, 0, 0, 1}, {2, 1, 0, 1}}, 0, 0},
      // A vertex on the plane counts as inside.
      {"touching x = w", {{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0.5, 0, 1}}, 2, 3},
      // w = 2 scales the volume: (1.5, 0) is inside.
      {"homogeneous inside", {{1.5, 0, 0, 2}, {0, 1.5, 0, 2}, {0, 0, 1.5, 2}}, 2, 3},
  };
  for (Case const& c : cases) {
    ClipPolygon p = triangle(c.c);
    // Clipping overwrites its argument, so the input is kept to show that a polygon wholly inside
    // comes back with identical coordinates.
    ClipPolygon const before = p;
    EXPECT_EQ(clipTriangle(p, ClipBox()), c.result) << c.name;
    EXPECT_EQ(p.count, c.count) << c.name;
    if (c.result == 2) {
      for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 4; ++s)
          EXPECT_EQ(p.vertices[k][s], before.vertices[k][s]) << c.name;
    }
  }
  // A polygon without vertices answers 2, unlike the vertex-set classification further down, which
  // answers 0 for no points.
  ClipPolygon empty;
  EXPECT_EQ(clipTriangle(empty, ClipBox()), 2);
}

TEST(ClipPolygon, StraddlingXInterpolatesTheMaskedSlotsOnly) {
  // (0,-1) (2,-1) (0,1) at w = 1, cut by x = 1: the part beyond is (1,-1) (2,-1) (1,0) of area
  // 0.5, so 2 - 0.5 = 1.5 remains. Slots 7 and 8 carry u = x / 2, v = y.
  double const c[3][4] = {{0, -1, 0, 1}, {2, -1, 0, 1}, {0, 1, 0, 1}};
  // Bit k of the mask stands for slot k: 15 covers the position alone, and 0x18F adds bits 7 and 8
  // for u and v.
  for (std::uint64_t mask : {std::uint64_t(15), std::uint64_t(0x18F)}) {
    ClipPolygon p = triangle(c);
    p.mask = mask;
    for (int k = 0; k < 3; ++k) {
      p.vertices[k][7] = p.vertices[k][0] / 2;
      p.vertices[k][8] = p.vertices[k][1];
    }
    ASSERT_EQ(clipTriangle(p, ClipBox()), 1);
    EXPECT_EQ(p.mask, mask);
    // What remains is (0,-1) (1,-1) (1,0) (0,1): one corner is lost and two crossings are gained.
    ASSERT_EQ(p.count, 4);
    EXPECT_NEAR(projectedArea(p), 1.5, 1e-12);
    int crossings = 0;
    for (int k = 0; k < p.count; ++k) {
      double const* v = p.vertices[k];
      EXPECT_LE(v[0], 1.0);
      // The comparison is exact, so a crossing has to land on x = w itself and not merely near it.
      // There u = 1 / 2 = 0.5 and v equals y.
      if (v[0] == 1.0) {
        ++crossings;
        if (mask & 0x80) {
          EXPECT_DOUBLE_EQ(v[7], 0.5);
          EXPECT_DOUBLE_EQ(v[8], v[1]);
        }
      }
    }
    EXPECT_EQ(crossings, 2);
  }
}

TEST(ClipPolygon, RandomTrianglesStayOnTheirPlaneAndInTheBox) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-2.5, 2.5), uw(0.5, 2.0);
  // Two faces are moved from their defaults so that a clipper ignoring the box's own limits would
  // fail.
  ClipBox box;
  box.xmin = -0.5;
  box.zmax = 0.75;
  int clipped = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    // One w serves the whole triangle and also multiplies its coordinates, so projected positions
    // stay within [-2.5, 2.5] for any w drawn.
    double const w = uw(rng);
    double c[3][4];
    for (auto& v : c) {
      for (int k = 0; k < 3; ++k)
        v[k] = u(rng) * w;
      v[3] = w;
    }
    // The triangle's plane in projected coordinates: n . (p - c0) = 0.
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = (c[1][k] - c[0][k]) / w;
      e2[k] = (c[2][k] - c[0][k]) / w;
    }
    double const n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    double const nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ClipPolygon p = triangle(c);
    int const r = clipTriangle(p, box);
    // Each of the six planes can add at most one vertex to a convex polygon, so a triangle ends
    // with no more than 3 + 6 = 9.
    ASSERT_LE(p.count, 9);
    if (r != 1)
      continue;
    ++clipped;
    for (int k = 0; k < p.count; ++k) {
      double const* v = p.vertices[k];
      double const x = v[0] / v[3], y = v[1] / v[3], z = v[2] / v[3];
      double const tol = 1e-9;
      EXPECT_TRUE(x >= box.xmin - tol && x <= box.xmax + tol && y >= box.ymin - tol &&
                  y <= box.ymax + tol && z >= box.zmin - tol && z <= box.zmax + tol);
      // Dividing by the normal's length turns the plane equation into a distance, so the tolerance
      // does not depend on the triangle's size.
      double const d =
          (n[0] * (x - c[0][0] / w) + n[1] * (y - c[0][1] / w) + n[2] * (z - c[0][2] / w)) / nl;
      EXPECT_NEAR(d, 0.0, 1e-9);
    }
  }
  // Guards against the loop passing without checking anything, since uncut triangles are skipped
  // above.
  EXPECT_GT(clipped, 100);
}

TEST(ClipPolygon, ALargeTriangleCuttingEveryFaceGivesAtMostNineVertices) {
  // The corners reach beyond both limits on each axis: x from -5 to 6, y from -5 to 6 and z from
  // -3 to 4.
  double const c[3][4] = {{-5, -5, -3, 1}, {6, -1, 4, 1}, {-1, 6, 0.5, 1}};
  ClipPolygon p = triangle(c);
  EXPECT_EQ(clipTriangle(p, ClipBox()), 1);
  EXPECT_GE(p.count, 3);
  EXPECT_LE(p.count, 9);
}

TEST(ClipPolygon, InputBeyondTheCapacityGivesNothingAndWritesNothingPastTen) {
  // A ten-point star, points at radius 2 and dents at 0.5: x = w alone cuts off the point at
  // angle 0, which adds one vertex: 11 would not fit.
  ClipPolygon star;
  star.count = 10;
  for (int k = 0; k < 10; ++k) {
    // Flattening y by 0.4 keeps it within about 0.76, so only the x faces cut the star. Being
    // concave, it can gain more vertices per plane than a triangle.
    double const a = k * 3.14159265358979 / 5, r = k % 2 ? 0.5 : 2.0;
    setVertex(star, k, r * std::cos(a), r * std::sin(a) * 0.4, 0, 1);
  }
  // Running out of room yields an empty polygon rather than a truncated one.
  EXPECT_EQ(clipTriangle(star, ClipBox()), 0);
  EXPECT_EQ(star.count, 0);
  // A negative count, one just over the capacity and a huge one must be refused before they serve
  // as an index bound.
  for (int bad : {-1, 11, 1 << 30}) {
    ClipPolygon p;
    p.count = bad;
    EXPECT_EQ(clipTriangle(p, ClipBox()), 0) << bad;
    EXPECT_EQ(p.count, 0) << bad;
  }
}

// ------------------------------------------------------------------------------------------------

TEST(Clip, ClassificationOfVertexSets) {
  ProjMatrixFlt const id;
  // Here 2 means that at least one point is inside, 0 that the points share an outside face or
  // that there are none, and 1 that neither holds. The pair x = 2 and x = -2 gives 1, because its
  // points lie beyond opposite faces.
  struct Case {
    std::vector<float> points;
    int expected;
  } const cases[] = {
      {{0, 0, 0}, 2}, {{2, 0, 0, 3, 0, 0}, 0},          {{2, 0, 0, -2, 0, 0}, 1},
      {{}, 0},        {{2, 2, 0, 0.5f, 0.5f, 0.5f}, 2},
  };
  for (Case const& c : cases) {
    int const n = static_cast<int>(c.points.size() / 3);
    EXPECT_EQ(zoGeom::Clip::clipVertices(c.points.data(), n, id), c.expected);
    zo::vector<zoGeom::Clip::Vertex> out;
    // The projecting form must agree with the plain one and still deliver one output vertex per
    // input point, even when the verdict is 0.
    EXPECT_EQ(zoGeom::Clip::projectVertices(c.points.data(), n, id, out, false), c.expected);
    EXPECT_EQ(static_cast<int>(out.size()), n);
  }
  float const onFace[3] = {1, 0, 0};
  EXPECT_TRUE(zoGeom::Clip::evaluatePoint(onFace, id));
  // A matrix that doubles w: (1.5, 0, 0) is inside.
  ProjMatrixFlt m;
  // With w = 2 the limit on x becomes 2, so 1.5 passes here and fails under the identity below.
  m.m[15] = 2;
  m.m[3] = 0;
  float const p[3] = {1.5f, 0, 0};
  EXPECT_TRUE(zoGeom::Clip::evaluatePoint(p, m));
  EXPECT_FALSE(zoGeom::Clip::evaluatePoint(p, id));
}

struct Reported {
  std::vector<std::pair<HPoint, HPoint>> segments;
  // The user pointer is the recorder itself, so a recorder has to outlive the evaluations it is
  // registered for.
  static bool cb(void* u, HPoint const& a, HPoint const& b) {
    static_cast<Reported*>(u)->segments.push_back({a, b});
    return true;
  }
};

TEST(Clip, SegmentVisibilityWithAndWithoutCallback) {
  ProjMatrixFlt const id;
  // The line x + y = 2 + d at z = 0 passes the corner (1, 1) by d / sqrt(2); the faces are
  // widened by a relative 1e-6, so d = 5e-7 is visible and d = 1e-5 is not.
  struct Case {
    char const* name;
    float p[6];
    bool visible;
  } const cases[] = {
      {"through x", {-2, 0, 0, 2, 0, 0}, true},
      {"beyond y = 1", {-2, 2, 0, 2, 2, 0}, false},
      {"corner by 5e-7", {2.0000005f, 0, 0, 0, 2.0000005f, 0}, true},
      {"corner by 1e-5", {2.00001f, 0, 0, 0, 2.00001f, 0}, false},
      {"x face to y face", {1.5f, 0, 0, 0, 1.5f, 0}, true},
      {"edge region", {1.5f, 1.5f, 0, -0.5f, 0, 0}, true},
      // Both ends inside, on a line that meets no positive face within the volume.
      {"inside, away from positive faces", {-0.9f, -0.9f, 0, -0.85f, -0.95f, 0}, true},
  };
  for (Case const& c : cases) {
    // The verdict must be the same with and without a callback, so each case runs through two
    // fresh evaluators.
    zoGeom::Clip::LineAlgorithm plain;
    EXPECT_EQ(plain.evaluateSegments(c.p, 2, id), c.visible) << c.name;
    Reported rep;
    zoGeom::Clip::LineAlgorithm reporting;
    reporting.setLineFunc(&Reported::cb, &rep);
    EXPECT_EQ(reporting.evaluateSegments(c.p, 2, id), c.visible) << c.name;
    ASSERT_EQ(rep.segments.size(), c.visible ? 1u : 0u) << c.name;
    if (c.visible) {
      // The reported ends are the projected input points, not cut to the volume: "through x"
      // reports x = -2.
      EXPECT_EQ(rep.segments[0].first.x, c.p[0]) << c.name;
      EXPECT_EQ(rep.segments[0].second.y, c.p[4]) << c.name;
      EXPECT_EQ(rep.segments[0].first.w, 1.0) << c.name;
    }
  }
}

TEST(Clip, StripsSegmentsAndMeshEdges) {
  ProjMatrixFlt const id;
  // Strip: inside, inside, far out (both y and x beyond), far out.
  float const strip[12] = {0, 0, 0, 0.5f, 0, 0, 3, 3, 0, 4, 3, 0};
  Reported rep;
  zoGeom::Clip::LineAlgorithm la;
  la.setLineFunc(&Reported::cb, &rep);
  EXPECT_TRUE(la.evaluateStrip(strip, 4, id));
  EXPECT_EQ(rep.segments.size(), 2u); // 0-1 inside, 1-2 leaves; 2-3 shares y > 1
  // Index 2 is the segment 2-3, the last one looked at, although it was not reported.
  EXPECT_EQ(la.getStripSegment(), 2);
  // An odd last point is not a segment: an inside point alone shows nothing.
  float const odd[9] = {3, 0, 0, 4, 0, 0, 0, 0, 0};
  zoGeom::Clip::LineAlgorithm plain;
  // Points 0 and 1 form the only pair, and both lie beyond x = 1. The third point has no partner.
  EXPECT_FALSE(plain.evaluateSegments(odd, 3, id));
  EXPECT_FALSE(plain.evaluateSegments(odd, 1, id));

  // Mesh: two triangles inside; every vertex is projected and one edge per triangle reported.
  zoGeom::CompactMesh mesh(4);
  float* v = mesh.getVerticesRaw();
  float const pts[12] = {0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 5, 5, 5};
  std::copy(pts, pts + 12, v);
  int const tris[6] = {0, 1, 2, 1, 3, 2};
  mesh.copyTriangles(2, tris);
  // The recorder still holds the two strip segments, which would spoil the count below.
  rep.segments.clear();
  EXPECT_TRUE(la.evaluateMesh(mesh, id));
  ASSERT_EQ(rep.segments.size(), 2u);
  EXPECT_EQ(rep.segments[0].second.x, 0.5); // (0, 1)
  EXPECT_EQ(rep.segments[1].first.x, 0.5);  // (1, 3)
  EXPECT_TRUE(plain.evaluateMesh(mesh, id));
  zoGeom::CompactMesh empty;
  EXPECT_FALSE(la.evaluateMesh(empty, id));
}

// UVs are not passed to the callback, so it asks the evaluator for those of the current triangle.
// That is why alg has to be set before evaluating.
struct Fans {
  std::vector<HPoint> corners;
  std::vector<zoGeom::MeshUV> uvs;
  zoGeom::Clip::TriangleAlgorithm* alg = nullptr;
  int stopAfter = 1 << 30;
  static bool cb(void* u, HPoint const& a, HPoint const& b, HPoint const& c) {
    Fans& f = *static_cast<Fans*>(u);
    f.corners.insert(f.corners.end(), {a, b, c});
    zoGeom::MeshUV x, y, z;
    f.alg->getUVs(x, y, z);
    f.uvs.insert(f.uvs.end(), {x, y, z});
    // Three corners make one triangle. With stopAfter = 1 the first call computes 1 < 1 and
    // returns false, which ends the evaluation.
    return static_cast<int>(f.corners.size() / 3) < f.stopAfter;
  }
};

TEST(Clip, TrianglesAreFannedWithTheirUVsAndCanBeStopped) {
  ProjMatrixFlt const id;
  // (0,-1) (2,-1) (0,1): clipped at x = 1 into a quad, fanned into 2 triangles; u = x / 2.
  zoGeom::CompactMesh mesh(6);
  float const pts[18] = {0, -1, 0, 2, -1, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0};
  std::copy(pts, pts + 18, mesh.getVerticesRaw());
  int const tris[6] = {0, 1, 2, 3, 4, 5};
  mesh.copyTriangles(2, tris);
  mesh.allocUVArray();
  for (int i = 0; i < 6; ++i)
    mesh.getUVs()[i] = zoGeom::MeshUV(pts[3 * i] / 2, pts[3 * i + 1]);

  zoGeom::Clip::TriangleAlgorithm ta;
  Fans fans;
  fans.alg = &ta;
  ta.setTriangleFunc(&Fans::cb, &fans);
  EXPECT_TRUE(ta.evaluateMesh(mesh, id));
  ASSERT_EQ(fans.corners.size(), 9u); // 2 fan triangles, then the inside one
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_LE(fans.corners[k].x, 1.0);
    EXPECT_NEAR(fans.uvs[k].u, fans.corners[k].x / 2, 1e-6);
    EXPECT_NEAR(fans.uvs[k].v, fans.corners[k].y, 1e-6);
  }

  Fans once;
  once.alg = &ta;
  once.stopAfter = 1;
  ta.setTriangleFunc(&Fans::cb, &once);
  // Stopping early does not change the verdict: one visible triangle was already reported, so the
  // result stays true.
  EXPECT_TRUE(ta.evaluateMesh(mesh, id));
  EXPECT_EQ(once.corners.size(), 3u);

  ta.setSelectedTrianglesOnly(true);
  // With the restriction on and nothing selected yet, no triangle qualifies.
  EXPECT_FALSE(ta.evaluateMesh(mesh, id));
  // The selection is sized to the two triangles before index 1 is set in it.
  mesh.getSelectedTriangles().resize(2);
  mesh.getSelectedTriangles().set(1);
  Fans selected;
  selected.alg = &ta;
  ta.setTriangleFunc(&Fans::cb, &selected);
  EXPECT_TRUE(ta.evaluateMesh(mesh, id));
  EXPECT_EQ(selected.corners.size(), 3u);
  // The index refers to the mesh, not to the position among the selected triangles.
  EXPECT_EQ(ta.getTriangle(), 1);
}

TEST(Clip, CullingDecidesTheResultUntilTheHostCullsAgain) {
  zoGeom::Clip::TriangleAlgorithm ta;
  zoLinear::PointFlt const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  // The first flag culls front faces, the second back faces.
  ta.setCullFaces(false, true);
  EXPECT_FALSE(ta.cullFace(a, b, c)); // counter-clockwise: front
  EXPECT_TRUE(ta.isLastFrontFacing());
  EXPECT_TRUE(ta.cullFace(a, c, b)); // clockwise: back, culled
  EXPECT_FALSE(ta.isLastFrontFacing());
  // Swapping the front winding turns the clockwise triangle from a culled back face into a kept
  // front face.
  ta.setClockwiseFront(true);
  EXPECT_FALSE(ta.cullFace(a, c, b));
  ta.setCullFaces(true, false);
  EXPECT_TRUE(ta.cullFace(a, c, b));

  // The culled flag persists: evaluations answer false until cullFace says otherwise.
  zoGeom::CompactMesh mesh(3);
  float const pts[9] = {0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0};
  std::copy(pts, pts + 9, mesh.getVerticesRaw());
  int const tri[3] = {2, 1, 0};
  mesh.copyTriangles(1, tri);
  Fans fans;
  fans.alg = &ta;
  ta.setTriangleFunc(&Fans::cb, &fans);
  EXPECT_FALSE(ta.evaluateMesh(mesh, ProjMatrixFlt()));
  // The flag affects only the verdict: the triangle still reaches the callback although the
  // evaluation answers false.
  EXPECT_EQ(fans.corners.size(), 3u);
  // With clockwise as front this triangle is a back face, and only fronts are culled now, so the
  // call clears the flag.
  ta.cullFace(a, b, c);
  EXPECT_TRUE(ta.evaluateMesh(mesh, ProjMatrixFlt()));
  // Corner 7 is beyond the mesh's three vertices, so the triangle is refused.
  EXPECT_FALSE(ta.evaluateTriangle(0, 1, 7));
}

} // namespace
