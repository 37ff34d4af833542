#include "Geometry/alg/mesh/zoGeomMeshSmooth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshMerge.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

void adjacencyOf(CompactMesh const& m, MeshAdjVertices& adj) {
  MeshAdjTris tris;
  meshAdjTris(m, tris);
  meshAdjVertices(m, tris, adj);
}

void setNormalsUp(CompactMesh& m) {
  MeshNormal* n = m.allocNormalArray();
  for (int i = 0; i < m.getNumVertices(); ++i)
    n[i].set(0, 0, 1);
}

void selectAll(CompactMesh& m) {
  m.getSelectedVertices().resize(m.getNumVertices());
  m.getSelectedVertices().setAll();
}

// The cube [0, n]^3 with every face an n x n grid, welded into one closed surface, with normals.
void buildWeldedCube(int n, CompactMesh& cube) {
  CompactMesh face;
  zoGeomTest::buildGrid(n, face); // z = 0, facing +z
  float const s = static_cast<float>(n);
  // Rows of the 4 x 3 matrices (x axis image, y axis image, z axis image, translation) taking
  // the grid onto each face, facing outward.
  float const faces[6][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, s},   // top, +z
                              {0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0},  // bottom, -z
                              {0, 1, 0, 0, 0, 1, 1, 0, 0, s, 0, 0},   // +x
                              {0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0, 0},  // -x
                              {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, s, 0},   // +y
                              {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}}; // -y
  zo::list<MeshPlacement> list;
  for (auto const& f : faces) {
    zoLinear::AffineMatrixFlt m;
    for (int i = 0; i < 12; ++i)
      m.m[i] = f[i];
    list.emplace_back(m, &face);
  }
  zoUtil::Progress progress;
  MeshMerge(cube, list, 1e-3f).merge(progress);
  meshComputeNormals(cube);
}

} // namespace

TEST(MeshSmooth, LaplacianMovesToNeighbourMeanAndKeepsIsolatedVertex) {
  // Vertex 3 at (1, 1, 1) over the triangle fan of (0,0,0), (2,0,0), (0,2,0): it moves to their
  // mean (2/3, 2/3, 0). Vertex 4 has no triangles: selected, it stays (no 0/0).
  float const xyz[] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 1, 1, 5, 5, 5};
  int const tri[] = {0, 1, 3, 1, 2, 3, 2, 0, 3};
  CompactMesh m;
  m.copyVertices(5, xyz);
  m.copyTriangles(3, tri);
  MeshAdjVertices adj;
  adjacencyOf(m, adj);
  m.getSelectedVertices().set(3);
  m.getSelectedVertices().set(4);
  zoGeomTest::NoticeRecorder recorder(m);
  zoUtil::Progress progress;
  meshSmoothLaplacian(m, adj, progress);
  EXPECT_FLOAT_EQ(m.getVertices()[3].x, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[3].y, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[3].z, 0.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[4].x, 5.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[0].x, 0.0f);
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].type, MeshModification::Positions);

  // Nothing selected: unchanged, one notice. Cancelled: unchanged, no notice.
  m.getSelectedVertices().clearAll();
  meshSmoothLaplacian(m, adj, progress);
  EXPECT_EQ(recorder.notices.size(), 2u);
  m.getSelectedVertices().set(0);
  zoUtil::Progress cancelled;
  cancelled.cancel();
  meshSmoothLaplacian(m, adj, cancelled);
  meshSmoothBilateral(m, adj, 1.0, cancelled);
  EXPECT_EQ(recorder.notices.size(), 2u);
  EXPECT_FLOAT_EQ(m.getVertices()[0].x, 0.0f);
}

TEST(MeshSmooth, BilateralFixedPointsAndMissingNormals) {
  // Flat grid: all heights 0, variance 0, nothing moves. Lifting the centre vertex by 0.1 with
  // its normal +z: every neighbour within sigma = 1.5 lies 0.1 below it (variance 0), so it
  // stays too. Without normals the pass changes nothing and sends nothing.
  CompactMesh m;
  zoGeomTest::buildGrid(4, m);
  setNormalsUp(m);
  MeshAdjVertices adj;
  adjacencyOf(m, adj);
  selectAll(m);
  int const centre = 2 * 5 + 2;
  m.getVertices()[centre].z = 0.1f;
  m.getSelectedVertices().clearAll();
  m.getSelectedVertices().set(centre);
  zoUtil::Progress progress;
  meshSmoothBilateral(m, adj, 1.5, progress);
  EXPECT_FLOAT_EQ(m.getVertices()[centre].z, 0.1f);

  m.getVertices()[centre].z = 0.0f;
  selectAll(m);
  meshSmoothBilateral(m, adj, 1.5, progress);
  for (int i = 0; i < m.getNumVertices(); ++i)
    ASSERT_EQ(m.getVertices()[i].z, 0.0f);

  m.deleteNormals();
  m.getVertices()[centre].z = 0.3f;
  zoGeomTest::NoticeRecorder recorder(m);
  meshSmoothBilateral(m, adj, 1.5, progress);
  EXPECT_FLOAT_EQ(m.getVertices()[centre].z, 0.3f);
  EXPECT_TRUE(recorder.notices.empty());
}

TEST(MeshSmooth, BilateralShrinksNoiseOnPlaneAtAnyScale) {
  // A 30 x 30 grid with heights uniform in +-0.05 (spacing 1), normals +z, sigma 2: one pass
  // lowers the RMS height of the interior. The same at scale 1e-3 and 1e3 gives the same
  // relative result.
  for (float scale : {1e-3f, 1.0f, 1e3f}) {
    CompactMesh m;
    zoGeomTest::buildGrid(30, m);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (int i = 0; i < m.getNumVertices(); ++i) {
      MeshVertex& v = m.getVertices()[i];
      v.set(v.x * scale, v.y * scale, noise(rng) * scale);
    }
    setNormalsUp(m);
    MeshAdjVertices adj;
    adjacencyOf(m, adj);
    selectAll(m);
    auto rms = [&] {
      double s = 0.0;
      for (int i = 0; i < m.getNumVertices(); ++i)
        s += double(m.getVertices()[i].z) * m.getVertices()[i].z;
      return std::sqrt(s / m.getNumVertices()) / scale;
    };
    double const before = rms();
    zoUtil::Progress progress;
    meshSmoothBilateral(m, adj, 2.0 * scale, progress);
    EXPECT_LT(rms(), 0.7 * before) << "scale " << scale;
  }
}

TEST(MeshSmooth, BilateralKeepsCubeEdgesThatLaplacianRounds) {
  // A welded 8 x 8 x 8 cube (spacing 1), normals averaged at the creases. Laplacian pulls every
  // edge vertex inward by about 0.5; the bilateral pass with sigma = 1.5 moves them by about 0.1,
  // since the height weights discount the far face, and leaves face vertices nearly in place.
  CompactMesh cube;
  buildWeldedCube(8, cube);
  ASSERT_EQ(cube.getNumVertices(), 6 * 81 - 12 * 9 + 8);
  MeshAdjVertices adj;
  adjacencyOf(cube, adj);
  selectAll(cube);
  CompactMesh lap = cube, bil = cube;
  zoUtil::Progress progress;
  meshSmoothLaplacian(lap, adj, progress);
  meshSmoothBilateral(bil, adj, 1.5, progress);
  // Largest move per kind of vertex: 1 on a face, 2 on an edge, 3 a corner.
  double lapMove[4] = {0, 0, 0, 0}, bilMove[4] = {0, 0, 0, 0};
  for (int i = 0; i < cube.getNumVertices(); ++i) {
    MeshVertex const& a = cube.getVertices()[i];
    int kind = 0;
    for (int d = 0; d < 3; ++d)
      kind += (a[d] == 0.0f || a[d] == 8.0f) ? 1 : 0;
    auto move = [&](CompactMesh const& m) {
      MeshVertex const& q = m.getVertices()[i];
      double const dx = a.x - q.x, dy = a.y - q.y, dz = a.z - q.z;
      return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    lapMove[kind] = std::max(lapMove[kind], move(lap));
    bilMove[kind] = std::max(bilMove[kind], move(bil));
  }
  EXPECT_GT(lapMove[2], 0.4);
  EXPECT_LT(bilMove[2], 0.3 * lapMove[2]);
  EXPECT_LT(bilMove[3], lapMove[3]);
  EXPECT_LT(bilMove[1], 0.02);
}
