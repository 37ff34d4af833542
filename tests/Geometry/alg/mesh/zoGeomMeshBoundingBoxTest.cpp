#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::MeshVertex;
using zoUtil::ThreadPool;

// Restores the shared pool's default size after tests that change it.
class MeshBox : public ::testing::Test {
protected:
  void TearDown() override { ThreadPool::setSharedThreadCount(0); }
};

void expectBox(BoundingBox const& b, float x0, float y0, float z0, float x1, float y1, float z1) {
  float const want[6] = {x0, y0, z0, x1, y1, z1};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(b[i], want[i]) << "component " << i;
}

void expectEmpty(BoundingBox const& b) {
  expectBox(b, FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
}

std::vector<MeshVertex> randomVertices(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-100.0f, 100.0f);
  std::vector<MeshVertex> v(n);
  for (auto& p : v)
    p.set(u(rng), u(rng), u(rng));
  return v;
}

BoundingBox bruteBox(std::vector<MeshVertex> const& v, zoGeom::BitVector const* mask) {
  BoundingBox b;
  for (int i = 0; i < int(v.size()); ++i)
    if (!mask || mask->test(i))
      b.include(v[i].x, v[i].y, v[i].z);
  return b;
}

// The box must not depend on how many blocks the vertices are split into, including more
// threads than vertices.
TEST_F(MeshBox, EqualOnEveryThreadCount) {
  for (int n : {0, 1, 3, 7, 1000, 10007}) {
    std::vector<MeshVertex> v = randomVertices(n, 5 + n);
    CompactMesh mesh(n, v.data(), nullptr, nullptr, nullptr);
    zoGeom::BitVector mask(n);
    for (int i = 0; i < n; i += 3)
      mask.set(i);
    BoundingBox const want = bruteBox(v, nullptr), wantMasked = bruteBox(v, &mask);
    for (int threads : {1, 2, 8, 0}) {
      SCOPED_TRACE(testing::Message() << n << " vertices, " << threads << " threads");
      ASSERT_TRUE(ThreadPool::setSharedThreadCount(threads));
      BoundingBox all, masked, nullMask;
      zoGeom::meshBoundingBox(mesh, all);
      zoGeom::meshBoundingBox(mesh, &mask, masked);
      zoGeom::meshBoundingBox(mesh, nullptr, nullMask);
      EXPECT_TRUE(zoGeom::equivalent(all, want, 0));
      EXPECT_TRUE(zoGeom::equivalent(masked, wantMasked, 0));
      EXPECT_TRUE(zoGeom::equivalent(nullMask, want, 0));
    }
  }
}

TEST_F(MeshBox, EmptyAndSingle) {
  CompactMesh empty;
  BoundingBox b(1, 2, 3, 4, 5, 6);
  zoGeom::meshBoundingBox(empty, b);
  expectEmpty(b);
  double mn[3], mx[3];
  zoGeom::meshBoundingBox(empty, mn, mx);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(mn[k], 3.4028234663852886e38);
    EXPECT_EQ(mx[k], -3.4028234663852886e38);
  }

  MeshVertex const one(1.5f, -2, 3);
  CompactMesh single(1, &one, nullptr, nullptr, nullptr);
  zoGeom::meshBoundingBox(single, b);
  expectBox(b, 1.5f, -2, 3, 1.5f, -2, 3);
  zoGeom::meshBoundingBox(single, mn, mx);
  EXPECT_EQ(mn[0], 1.5);
  EXPECT_EQ(mx[1], -2.0);

  // A mask with no bit set, and a mask shorter than the vertex array (bits past it are clear).
  MeshVertex const three[3] = {{0, 0, 0}, {1, 1, 1}, {5, 5, 5}};
  CompactMesh mesh(3, three, nullptr, nullptr, nullptr);
  zoGeom::BitVector none(3);
  zoGeom::meshBoundingBox(mesh, &none, b);
  expectEmpty(b);
  zoGeom::BitVector shortMask(2);
  shortMask.set(1);
  zoGeom::meshBoundingBox(mesh, &shortMask, b);
  expectBox(b, 1, 1, 1, 1, 1, 1);
}

TEST_F(MeshBox, NaNCoordinatesChangeNothing) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  // Each coordinate counts on its own: x from vertices 1, 2; y from 0, 2; z from 0, 1. With four
  // threads every block holds one vertex and has an empty axis; the merge must still be per axis.
  MeshVertex const v[4] = {{nan, 0, 0}, {1, nan, 2}, {-1, 3, nan}, {nan, nan, nan}};
  CompactMesh mesh(4, v, nullptr, nullptr, nullptr);
  for (int threads : {1, 2, 4, 0}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(ThreadPool::setSharedThreadCount(threads));
    BoundingBox b;
    zoGeom::meshBoundingBox(mesh, b);
    expectBox(b, -1, 0, 0, 1, 3, 2);
  }
}

TEST_F(MeshBox, TimingLines) {
  MeshVertex const v[2] = {{0, 0, 0}, {1, 1, 1}};
  CompactMesh mesh(2, v, nullptr, nullptr, nullptr);
  zoGeom::BitVector mask(2);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  BoundingBox b;
  zoGeom::meshBoundingBox(mesh, &mask, b);
  EXPECT_EQ(capture.text().rfind("meshBoundingBox: 2 vertices  ", 0), 0u) << capture.text();
  EXPECT_EQ(capture.text().substr(capture.text().size() - 3), " s\n");

  capture.clear();
  zo::list<zoGeom::MeshPlacement> none;
  zoGeom::arrangementBoundingBox(none, b);
  expectEmpty(b);
  EXPECT_EQ(capture.text().rfind("arrangementBoundingBox: 0 meshes  ", 0), 0u) << capture.text();

  capture.clear();
  zoGeom::MeshTriangle const t(0, 1, 0);
  BoundingBox boxes[1];
  zoGeom::meshTriBoundingBoxes(v, &t, 1, boxes);
  EXPECT_EQ(capture.text().rfind("meshTriBoundingBoxes: 1 triangles, ", 0), 0u) << capture.text();
  capture.clear();
  zoGeom::meshTriBoundingBox(v, t, boxes[0]);
  EXPECT_EQ(capture.text(), "");
}

TEST_F(MeshBox, Arrangement) {
  MeshVertex const v[2] = {{0, 0, 0}, {1, 2, 3}};
  CompactMesh a(2, v, nullptr, nullptr, nullptr);
  CompactMesh empty;
  zoLinear::AffineMatrixFlt shift;
  shift[9] = 10;  // translation x
  shift[11] = -1; // translation z
  zoLinear::AffineMatrixFlt scale(2.0f);

  zoTest::DebugCapture capture(zoGeom::debugChannel());
  zo::list<zoGeom::MeshPlacement> list;
  list.emplace_back(shift, &a);
  list.emplace_back(zoLinear::AffineMatrixFlt(), &empty); // an empty mesh stays out of the box
  list.emplace_back(scale, &a);
  list.emplace_back(shift, nullptr); // no mesh: skipped
  BoundingBox b;
  zoGeom::arrangementBoundingBox(list, b);
  // [10, 11] x [0, 2] x [-1, 2] joined with [0, 2] x [0, 4] x [0, 6].
  expectBox(b, 0, 0, -1, 11, 4, 6);
  // One line per mesh box, then the arrangement's own line.
  EXPECT_NE(capture.text().find("arrangementBoundingBox: 4 meshes  "), std::string::npos)
      << capture.text();
  size_t lines = 0;
  for (size_t at = 0; (at = capture.text().find("meshBoundingBox: ", at)) != std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(lines, 3u);
}

TEST(MeshTriangleOps, BoxesNormalAndClosestPoint) {
  MeshVertex const v[5] = {{0, 0, 0}, {2, 0, 1}, {0, 3, -1}, {1, 1, 1}, {0, 1, 0}};
  zoGeom::MeshTriangle const t[3] = {{0, 1, 2}, {3, 3, 3}, {2, 4, 1}};
  BoundingBox boxes[3];
  zoGeom::meshTriBoundingBoxes(v, t, 3, boxes);
  expectBox(boxes[0], 0, 0, -1, 2, 3, 1);
  expectBox(boxes[1], 1, 1, 1, 1, 1, 1); // degenerate: a point box
  expectBox(boxes[2], 0, 0, -1, 2, 3, 1);
  BoundingBox one;
  zoGeom::meshTriBoundingBox(v, t[2], one);
  EXPECT_TRUE(zoGeom::equivalent(one, boxes[2], 0));
  BoundingBox untouched(7, 7, 7, 7, 7, 7);
  zoGeom::meshTriBoundingBoxes(v, t, 0, &untouched);
  zoGeom::meshTriBoundingBoxes(v, t, -3, &untouched);
  expectBox(untouched, 7, 7, 7, 7, 7, 7);

  float const* raw = &v[0].x;
  int const* tris = &t[0].v0;
  // Triangle 0's normal: (c2 - c1) x (c0 - c1) = (-2, 3, -2) x (-2, 0, -1) = (-3, 2, 6), length 7.
  zoLinear::Normal const n = zoGeom::meshTriNormal(raw, tris);
  EXPECT_NEAR(n.x, -3.0 / 7, 1e-15);
  EXPECT_NEAR(n.y, 2.0 / 7, 1e-15);
  EXPECT_NEAR(n.z, 6.0 / 7, 1e-15);
  zoLinear::Normal const d = zoGeom::meshTriNormal(raw, tris + 3);
  EXPECT_EQ(d, zoLinear::Vector(0, 0, 1));

  // Triangle 0 of wt is the unit right triangle in z = 0, triangle 1 is degenerate.
  // A point above the interior projects straight down.
  MeshVertex const w[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  int const wt[6] = {0, 1, 2, 0, 0, 0};
  zoGeom::MeshCoord const c =
      zoGeom::meshTriClosestPt(&w[0].x, wt, 0, zoLinear::Point(0.25, 0.5, 3));
  EXPECT_EQ(c.getTriangle(), 0);
  EXPECT_NEAR(c.getWeight(0), 0.25, 1e-15);
  EXPECT_NEAR(c.getWeight(1), 0.25, 1e-15);
  EXPECT_NEAR(c.getWeight(2), 0.5, 1e-15);
  // Beyond a corner: clamped to it.
  zoGeom::MeshCoord const k = zoGeom::meshTriClosestPt(&w[0].x, wt, 0, zoLinear::Point(3, -1, 0));
  EXPECT_NEAR(k.getWeight(1), 1, 1e-15);
  // A degenerate triangle: no point, zero weights.
  zoGeom::MeshCoord const none = zoGeom::meshTriClosestPt(&w[0].x, wt, 1, zoLinear::Point(0, 0, 1));
  EXPECT_EQ(none.getTriangle(), -1);
  EXPECT_EQ(none.getWeight(0), 0.0);
  EXPECT_EQ(none.getWeight(1), 0.0);
  EXPECT_EQ(none.getWeight(2), 0.0);
}

} // namespace
