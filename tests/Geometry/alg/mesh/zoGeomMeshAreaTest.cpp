/*
 * Checks meshArea on placed meshes, bare meshes and lists of placements, comparing it with
 * hand-worked areas, closed forms and a serial sum. Small triangles fix the exact values and the
 * inputs that must give 0, then built primitives test scale and a sphere tests threading. The list
 * test also follows one fractions vector through successive calls, so each result has to replace
 * what the previous call left. Thread counts are set on a shared pool, which is why the tests run
 * in a fixture that resets it.
 */
#include "Geometry/alg/mesh/zoGeomMeshArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshChannel;
using zoGeom::MeshPlacement;
using zoLinear::AffineMatrixFlt;
using zoUtil::ThreadPool;

// The thread count belongs to the shared pool rather than to a test, so it is put back to the
// default even when an ASSERT leaves the test early.
class MeshArea : public ::testing::Test {
protected:
  void TearDown() override { ThreadPool::setSharedThreadCount(0); }
};

constexpr double kPi = 3.14159265358979323846;

// (0,0,0), (1,0,0), (0,1,0) with UVs (0,0), (1,0), (0,1) (reversed, so clockwise, when
// clockwiseUVs) and STs twice as large.
CompactMesh unitTriangle(bool clockwiseUVs = false) {
  float const xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int const tri[] = {0, 1, 2};
  CompactMesh m(3);
  m.copyVertices(3, xyz);
  m.copyTriangles(1, tri);
  zoGeom::MeshUV* uv = m.allocUVArray();
  uv[0].set(0.0f, 0.0f);
  // Swapping corners 1 and 2 turns the doubled signed UV area from 1 into -1 and leaves its size
  // alone.
  uv[1].set(clockwiseUVs ? 0.0f : 1.0f, clockwiseUVs ? 1.0f : 0.0f);
  uv[2].set(clockwiseUVs ? 1.0f : 0.0f, clockwiseUVs ? 0.0f : 1.0f);
  zoGeom::MeshUV* st = m.allocSTArray();
  for (int i = 0; i < 3; ++i)
    st[i].set(2.0f * uv[i].u, 2.0f * uv[i].v);
  return m;
}

// Takes twelve entries, the last three being the translation. The loop does not check the length,
// so a shorter list would be read past its end.
AffineMatrixFlt matrix(std::vector<float> const& m) {
  AffineMatrixFlt a;
  for (int i = 0; i < 12; ++i)
    a.m[i] = m[i];
  return a;
}

TEST_F(MeshArea, PlacedUnitTriangle) {
  CompactMesh tri = unitTriangle();
  struct Case {
    char const* name;
    AffineMatrixFlt placement;
    float positions; // exact: the edge vectors and their cross products are exact in double
  };
  // Areas start from 0.5: scale 2 acts on both edges, 0.5 * 2 * 2 = 2, while scaling x by 3
  // stretches one edge only, giving 1.5. The mirror reverses the normal but not its length, so the
  // area stays positive.
  Case const cases[] = {
      {"identity", AffineMatrixFlt::Identity, 0.5f},
      {"uniform scale 2", AffineMatrixFlt(2.0f), 2.0f},
      {"translation", matrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, -20, 30}), 0.5f},
      {"scale x by 3", matrix({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 1.5f},
      {"quarter turn about x", matrix({1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}), 0.5f},
      {"mirror", matrix({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 0.5f},
  };
  for (Case const& c : cases) {
    MeshPlacement const p(c.placement, &tri);
    EXPECT_EQ(zoGeom::meshArea(p, zoGeom::MeshChannelPositions), c.positions) << c.name;
    // 2D channels ignore the placement; STs are the UVs doubled, so four times the area.
    EXPECT_EQ(zoGeom::meshArea(p, zoGeom::MeshChannelUVs), 0.5f) << c.name;
    EXPECT_EQ(zoGeom::meshArea(p, zoGeom::MeshChannelSTs), 2.0f) << c.name;
  }
  CompactMesh const clockwise = unitTriangle(true);
  EXPECT_EQ(zoGeom::meshArea(clockwise, zoGeom::MeshChannelUVs), 0.5f);
  EXPECT_EQ(zoGeom::meshArea(tri, zoGeom::MeshChannelPositions), 0.5f);
}

TEST_F(MeshArea, RejectedInputGivesZero) {
  CompactMesh tri = unitTriangle();
  // Same triangle as tri but with no UV or ST array, so a 0 from those channels can only come from
  // the missing array.
  CompactMesh bare(3);
  bare.copyVertices(3, tri.getVerticesRaw());
  bare.copyTriangles(1, tri.getTrianglesRaw());
  for (int channel : {1, 4, -1, 100})
    EXPECT_EQ(zoGeom::meshArea(tri, MeshChannel(channel)), 0.0f) << "channel " << channel;
  EXPECT_EQ(zoGeom::meshArea(bare, zoGeom::MeshChannelUVs), 0.0f);
  EXPECT_EQ(zoGeom::meshArea(bare, zoGeom::MeshChannelSTs), 0.0f);
  EXPECT_EQ(zoGeom::meshArea(MeshPlacement(), zoGeom::MeshChannelPositions), 0.0f);
  EXPECT_EQ(zoGeom::meshArea(CompactMesh(), zoGeom::MeshChannelPositions), 0.0f);
  // A triangle naming a vertex the mesh does not have adds nothing.
  CompactMesh bad = unitTriangle();
  bad.resizeTriangleArray(3);
  // Vertex 3 is one past the last index and -1 is below the first, so both ends of the range are
  // tried; triangle 0 still contributes its 0.5.
  bad.getTriangles()[1].set(0, 1, 3);
  bad.getTriangles()[2].set(-1, 1, 2);
  EXPECT_EQ(zoGeom::meshArea(bad, zoGeom::MeshChannelPositions), 0.5f);
  EXPECT_EQ(zoGeom::meshArea(bad, zoGeom::MeshChannelUVs), 0.5f);
}

// Closed forms at unit, tiny and huge scale.
TEST_F(MeshArea, PrimitivesAgainstClosedForms) {
  for (float s : {1.0f, 1e-4f, 1e4f}) {
    CompactMesh cuboid;
    float const ranges[3][2] = {{-1 * s, 2 * s}, {0, 0.5f * s}, {3 * s, 7 * s}};
    zoGeom::constructCuboid(ranges, cuboid);
    double const a = 3.0 * s, b = 0.5 * s, c = 4.0 * s;
    // The tolerance is relative because areas grow with s squared, about 1e-8 to 1e8 times the
    // unit case. At s = 1 the sides 3, 0.5 and 4 give 2 * (1.5 + 2 + 12) = 31.
    EXPECT_NEAR(zoGeom::meshArea(cuboid, zoGeom::MeshChannelPositions), 2 * (a * b + b * c + c * a),
                1e-6 * 2 * (a * b + b * c + c * a))
        << "cuboid at scale " << s;

    // A fan of n triangles of apex angle 2 pi / n on the radius.
    int const n = 97;
    CompactMesh disk;
    zoGeom::constructDisk(zoLinear::Point(s, -s, 2 * s), 3 * s, 1, n, disk);
    double const r = 3.0 * s;
    // The flat fan is smaller than the true circle: at s = 1 about 28.255 against 28.274, a gap
    // far wider than the 1e-6 tolerance, so pi r^2 would not serve as the reference.
    double const fan = 0.5 * n * r * r * std::sin(2 * kPi / n);
    EXPECT_NEAR(zoGeom::meshArea(disk, zoGeom::MeshChannelPositions), fan, 1e-6 * fan)
        << "disk at scale " << s;
  }
}

// The partial sums run over fixed blocks, so every thread count gives the same bits, and that
// is the area of a serial sum (to rounding).
TEST_F(MeshArea, OneThreadAgainstAll) {
  CompactMesh sphere;
  zoGeom::constructSphere(zoLinear::Point(1, 2, 3), 2.0f, 60, sphere);
  zoGeom::MeshUV* uv = sphere.allocUVArray();
  zoGeom::MeshVertex const* p = sphere.getVertices();
  for (int i = 0; i < sphere.getNumVertices(); ++i)
    uv[i].set(p[i].x * 0.25f, p[i].y * 0.5f + p[i].z * 0.1f);
  double serial = 0.0, serialUV = 0.0;
  zoGeom::MeshTriangle const* t = sphere.getTriangles();
  for (int i = 0; i < sphere.getNumTriangles(); ++i) {
    zoGeom::MeshVertex const &a = p[t[i][0]], &b = p[t[i][1]], &c = p[t[i][2]];
    // Widening to double before subtracting keeps float rounding out of the reference edges.
    zoLinear::Vector const e1(double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z);
    zoLinear::Vector const e2(double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z);
    serial += 0.5 * zoLinear::length(zoLinear::cross(e1, e2));
    zoGeom::MeshUV const &ua = uv[t[i][0]], &ub = uv[t[i][1]], &uc = uv[t[i][2]];
    // The absolute value is taken per triangle. These UVs are a linear map of a closed surface, so
    // signed areas would cancel to about zero over the whole sphere.
    serialUV += 0.5 * std::fabs((ub.u - ua.u) * (uc.v - ua.v) - (uc.u - ua.u) * (ub.v - ua.v));
  }
  ASSERT_GT(sphere.getNumTriangles(), 4096) << "more than one block";
  // Negative means not yet set, which no area can be; the one-thread pass fills both in.
  float first = -1.0f, firstUV = -1.0f;
  for (int threads : {1, 3, 0}) {
    ASSERT_TRUE(ThreadPool::setSharedThreadCount(threads));
    float const area = zoGeom::meshArea(sphere, zoGeom::MeshChannelPositions);
    float const areaUV = zoGeom::meshArea(sphere, zoGeom::MeshChannelUVs);
    EXPECT_NEAR(area, serial, 1e-6 * serial) << threads << " threads";
    EXPECT_NEAR(areaUV, serialUV, 1e-6 * serialUV) << threads << " threads";
    if (first < 0.0f) {
      first = area;
      firstUV = areaUV;
    }
    // Compared exactly, since floating-point addition depends on grouping and a split that varied
    // with the thread count could change the last bits.
    EXPECT_EQ(area, first) << threads << " threads";
    EXPECT_EQ(areaUV, firstUV) << threads << " threads";
  }
}

TEST_F(MeshArea, ListOfPlacements) {
  // Rectangles of areas 1 and 3.
  CompactMesh one, three, bare;
  float const r1[2] = {0, 1}, r3[2] = {0, 3};
  zoGeom::constructRectangle(r1, r1, 0.0f, 2, one, true);
  zoGeom::constructRectangle(r1, r3, 0.0f, 2, three, false);
  bare.copyVertices(3, unitTriangle().getVerticesRaw());
  // The stale 9 would show up if the call appended to the vector instead of replacing it.
  zo::vector<float> fractions{9.0f};
  zo::list<MeshPlacement> const list{MeshPlacement(AffineMatrixFlt::Identity, &one),
                                     MeshPlacement(AffineMatrixFlt::Identity, &three)};
  EXPECT_EQ(zoGeom::meshArea(list, zoGeom::MeshChannelPositions, fractions), 4.0f);
  // Each entry is that placement's share of the total, in list order: 1 / 4 and 3 / 4.
  EXPECT_EQ(fractions, (zo::vector<float>{0.25f, 0.75f}));

  // Only the first has UVs: it takes the whole of the UV area.
  EXPECT_EQ(zoGeom::meshArea(list, zoGeom::MeshChannelUVs, fractions), 1.0f);
  EXPECT_EQ(fractions, (zo::vector<float>{1.0f, 0.0f}));

  // An unsupported channel empties the vector, unlike a valid channel with zero total area, which
  // keeps one entry per placement.
  EXPECT_EQ(zoGeom::meshArea(list, MeshChannel(1), fractions), 0.0f);
  EXPECT_TRUE(fractions.empty());

  // Nothing to measure: 0, with the raw areas (all 0) kept.
  zo::list<MeshPlacement> const empty{MeshPlacement(AffineMatrixFlt::Identity, &bare),
                                      MeshPlacement()};
  EXPECT_EQ(zoGeom::meshArea(empty, zoGeom::MeshChannelPositions, fractions), 0.0f);
  // Dividing by the total of 0 would give NaN, so zeros here also show that no division took
  // place.
  EXPECT_EQ(fractions, (zo::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(zoGeom::meshArea(zo::list<MeshPlacement>(), zoGeom::MeshChannelPositions, fractions),
            0.0f);
  EXPECT_TRUE(fractions.empty());
}

} // namespace
