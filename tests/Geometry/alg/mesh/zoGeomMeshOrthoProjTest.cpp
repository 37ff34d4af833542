/*
 * Checks meshOrthoProj, which maps each mesh vertex through an affine matrix and keeps only x and
 * y. The tests compare hand-computed points, the debug line logged per call, the empty mesh, and
 * results across thread counts. Each returned array goes straight into a Projection, which frees
 * it and gives indexed access to the points. The thread count belongs to a shared pool, so the
 * fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshOrthoProj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

// Owns the array meshOrthoProj returns and reads it as points.
struct Projection {
  struct XY {
    float x, y;
  };
  // Frees with delete[], so the pointer handed in must come from new[]; points aliases the same
  // memory and is valid only as long as this object.
  std::unique_ptr<float[]> data;
  XY const* points;
  explicit Projection(float* p) : data(p), points(reinterpret_cast<XY const*>(p)) {}
};

class MeshOrthoProjTest : public ::testing::Test {
protected:
  void TearDown() override { zoUtil::ThreadPool::setSharedThreadCount(0); }
};

} // namespace

TEST_F(MeshOrthoProjTest, ProjectsThroughTheMatrixRows) {
  CompactMesh mesh =
      zoGeomTest::meshFromCorners(std::vector<MeshVertex>{{1, 2, 3}, {0, 0, 5}, {-4, 0.5f, 2}}, {});
  zoTest::DebugCapture log(debugChannel());

  Projection identity(meshOrthoProj(mesh, zoLinear::AffineMatrixFlt::identity));
  EXPECT_EQ(identity.points[0].x, 1.0f);
  EXPECT_EQ(identity.points[0].y, 2.0f);
  EXPECT_EQ(identity.points[2].x, -4.0f);
  EXPECT_EQ(identity.points[2].y, 0.5f);

  zoLinear::AffineMatrixFlt shift;
  // Elements 9 to 11 are the translation row. The rest keep their default values, and the expected
  // (1, 2) needs elements 6 and 7 to be 0, since z is 5.
  shift[9] = 1, shift[10] = 2, shift[11] = 3;
  Projection moved(meshOrthoProj(mesh, shift));
  EXPECT_EQ(moved.points[1].x, 1.0f); // (0, 0, 5) -> (1, 2): z and the z translation dropped
  EXPECT_EQ(moved.points[1].y, 2.0f);

  // Rows r0 = (1, 2, 9), r1 = (3, 4, 9), r2 = (5, 6, 9), r3 = (7, 8, 9); (1, 2, 3) gives
  //   x' = 1*1 + 2*3 + 3*5 + 7 = 29,  y' = 1*2 + 2*4 + 3*6 + 8 = 36.
  zoLinear::AffineMatrixFlt m;
  // The third column is 9 throughout, so reading it by mistake would change the expected 29 and
  // 36.
  float const rows[12] = {1, 2, 9, 3, 4, 9, 5, 6, 9, 7, 8, 9};
  std::copy(rows, rows + 12, m.m);
  Projection general(meshOrthoProj(mesh, m));
  EXPECT_EQ(general.points[0].x, 29.0f);
  EXPECT_EQ(general.points[0].y, 36.0f);

  EXPECT_TRUE(zoTest::matchesFormat(log.text(), "meshOrthoProj: vertices %d: %f s\n"
                                                "meshOrthoProj: vertices %d: %f s\n"
                                                "meshOrthoProj: vertices %d: %f s\n"));
  // The pattern leaves the count open, so the number is checked separately.
  EXPECT_NE(log.text().find("vertices 3:"), std::string::npos);
}

TEST_F(MeshOrthoProjTest, EmptyMeshGivesEmptyArrayAndTheLine) {
  CompactMesh mesh;
  zoTest::DebugCapture log(debugChannel());
  Projection none(meshOrthoProj(mesh, zoLinear::AffineMatrixFlt::identity));
  EXPECT_NE(none.data, nullptr);
  EXPECT_TRUE(zoTest::matchesFormat(log.text(), "meshOrthoProj: vertices %d: %f s\n"));
  // Searching backwards from position 0 can match only at the start, making this a prefix test.
  EXPECT_EQ(log.text().rfind("meshOrthoProj: vertices 0: ", 0), 0u);
}

TEST_F(MeshOrthoProjTest, SameArrayOnOneThreadAndMany) {
  // 101 x 101 vertices (not a multiple of the thread counts) under an oblique matrix.
  CompactMesh mesh;
  // 101 * 101 = 10201 vertices, which leaves a remainder of 1 for both 3 and 8 threads.
  zoGeomTest::buildGrid(100, mesh);
  for (int k = 0; k < mesh.getNumVertices(); ++k)
    mesh.getVertices()[k].z = 0.01f * static_cast<float>(k % 17);
  zoLinear::AffineMatrixFlt m;
  float const rows[12] = {0.3f, -1.2f, 0, 0.7f, 0.25f, 0, 1.5f, -0.125f, 0, 2, -3, 0};
  std::copy(rows, rows + 12, m.m);
  int const V = mesh.getNumVertices();
  ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(1));
  Projection one(meshOrthoProj(mesh, m));
  for (int threads : {3, 8}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
    Projection many(meshOrthoProj(mesh, m));
    for (int k = 0; k < V; ++k) {
      // Exact equality holds only if a vertex's arithmetic does not depend on how the work is
      // divided.
      ASSERT_EQ(many.points[k].x, one.points[k].x) << k;
      ASSERT_EQ(many.points[k].y, one.points[k].y) << k;
    }
  }
  // Spot check of the last vertex against the formula, evaluated in the same order.
  MeshVertex const& p = mesh.getVertices()[V - 1];
  EXPECT_EQ(one.points[V - 1].x, p.x * 0.3f + p.y * 0.7f + p.z * 1.5f + 2.0f);
  EXPECT_EQ(one.points[V - 1].y, p.x * -1.2f + p.y * 0.25f + p.z * -0.125f + -3.0f);
}
