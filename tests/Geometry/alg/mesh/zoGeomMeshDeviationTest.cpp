#include "Geometry/alg/mesh/zoGeomMeshDeviation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoLinear::AffineMatrix;

namespace {

// Deviations of source against target, both placed by their matrices.
std::vector<float> deviations(CompactMesh const& target, AffineMatrix const& targetMatrix,
                              CompactMesh const& source, AffineMatrix sourceMatrix,
                              bool selectedOnly = false, bool flipSign = false) {
  SimpleMeshCache cache;
  zo::Reference<Octree> octree = cache.getOctree(target, -1);
  zo::Reference<OctreeTris> tris = cache.getOctreeTris(target);
  MeshDeviation dev(target, targetMatrix, *octree, *tris, nullptr);
  std::vector<float> out(static_cast<std::size_t>(source.getNumVertices()), -7.0f);
  dev.calculate(&source, sourceMatrix, out.data(), selectedOnly, flipSign);
  return out;
}

// A 10 x 10 grid in z = 0 and a copy of its interior points lifted by dz, normals +z.
void liftedInterior(CompactMesh const& grid, float dz, CompactMesh& source) {
  std::vector<float> xyz;
  for (int i = 0; i < grid.getNumVertices(); ++i) {
    MeshVertex const& p = grid.getVertices()[i];
    if (p.x > 0 && p.x < 10 && p.y > 0 && p.y < 10)
      xyz.insert(xyz.end(), {p.x, p.y, dz});
  }
  source.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  source.allocNormalArray();
  for (int i = 0; i < source.getNumVertices(); ++i)
    source.getNormals()[i].set(0.0f, 0.0f, 1.0f);
}

} // namespace

// Offsets of +0.5 and -0.5 along the normals read +0.5 and -0.5, negated by flipSign; a scale 2
// in both matrices doubles them; without normals the values are unsigned.
TEST(MeshDeviation, PlaneOffsets) {
  CompactMesh grid;
  zoGeomTest::buildGrid(10, grid);
  AffineMatrix const id = AffineMatrix::identity, twice(2.0);
  struct Case {
    float dz;
    bool flip;
    AffineMatrix matrix;
    float expected;
  };
  Case const cases[] = {{0.5f, false, id, 0.5f},    {-0.5f, false, id, -0.5f},
                        {0.5f, true, id, -0.5f},    {-0.5f, true, id, 0.5f},
                        {0.5f, false, twice, 1.0f}, {-0.5f, false, twice, -1.0f},
                        {0.0f, false, id, 0.0f}};
  for (Case const& c : cases) {
    CompactMesh source;
    liftedInterior(grid, c.dz, source);
    for (float v : deviations(grid, c.matrix, source, c.matrix, false, c.flip))
      EXPECT_NEAR(v, c.expected, 1e-6f) << c.dz << " " << c.flip;
  }
  CompactMesh bare;
  liftedInterior(grid, -0.5f, bare);
  bare.deleteNormals();
  for (float v : deviations(grid, id, bare, id))
    EXPECT_NEAR(v, 0.5f, 1e-6f);
}

// Two of four vertices selected: the other two get the largest float; with no vertex selected
// (the selection is kept sized to the vertices, so "none" has no set bit) every vertex is measured.
TEST(MeshDeviation, SelectedOnly) {
  CompactMesh grid;
  zoGeomTest::buildGrid(10, grid);
  CompactMesh source;
  std::vector<float> const xyz{1, 1, 1, 2, 2, 1, 3, 3, 1, 4, 4, 1};
  source.copyVertices(4, xyz.data());
  source.allocNormalArray();
  auto all = deviations(grid, AffineMatrix::identity, source, AffineMatrix::identity, true);
  for (float v : all)
    EXPECT_NEAR(v, 1.0f, 1e-6f);
  source.getSelectedVertices().set(1);
  source.getSelectedVertices().set(3);
  auto some = deviations(grid, AffineMatrix::identity, source, AffineMatrix::identity, true);
  EXPECT_EQ(some[0], FLT_MAX);
  EXPECT_NEAR(some[1], 1.0f, 1e-6f);
  EXPECT_EQ(some[2], FLT_MAX);
  EXPECT_NEAR(some[3], 1.0f, 1e-6f);
}

// A sphere of radius 1.1 against one of radius 1: about +0.1 everywhere (less the tessellation's
// sag, under 1 % of the radius at this resolution); inside out, about -0.1.
TEST(MeshDeviation, ConcentricSpheres) {
  CompactMesh inner, outer;
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 24, inner);
  constructSphere(zoLinear::Point(0, 0, 0), 1.1f, 24, outer);
  for (float v : deviations(inner, AffineMatrix::identity, outer, AffineMatrix::identity))
    EXPECT_NEAR(v, 0.1f, 0.01f);
  for (float v : deviations(outer, AffineMatrix::identity, inner, AffineMatrix::identity))
    EXPECT_NEAR(v, -0.1f, 0.01f);
}

// Random points with random normals against a brute-force closest point over every triangle,
// on one thread and on several; the target is placed by a rotation and translation.
TEST(MeshDeviation, RandomSourcesAgainstBruteForce) {
  CompactMesh target;
  constructSphere(zoLinear::Point(0.2, -0.1, 0.3), 1.0f, 10, target);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  CompactMesh source;
  std::vector<float> xyz;
  for (int i = 0; i < 500; ++i)
    xyz.insert(xyz.end(), {u(rng), u(rng), u(rng)});
  source.copyVertices(500, xyz.data());
  source.allocNormalArray();
  for (int i = 0; i < 500; ++i)
    source.getNormals()[i].set(u(rng), u(rng), u(rng));
  std::vector<float> expected(500);
  for (int i = 0; i < 500; ++i) {
    zoLinear::Point const p(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    double best = DBL_MAX;
    zoLinear::Point q;
    for (int t = 0; t < target.getNumTriangles(); ++t) {
      MeshCoord c = meshTriClosestPt(target.getVerticesRaw(), target.getTrianglesRaw(), t, p);
      if (!c.valid())
        continue;
      zoLinear::Point const e = c.evaluate(target.getVerticesRaw(), target.getTrianglesRaw());
      double const d = zoLinear::length(p - e);
      if (d < best)
        best = d, q = e;
    }
    MeshNormal const& n = source.getNormals()[i];
    double const s = (p.x - q.x) * n.x + (p.y - q.y) * n.y + (p.z - q.z) * n.z;
    expected[i] = float(s < 0 ? -best : best);
  }
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    auto const got = deviations(target, AffineMatrix::identity, source, AffineMatrix::identity);
    for (int i = 0; i < 500; ++i)
      EXPECT_NEAR(got[i], expected[i], 1e-5f) << "vertex " << i << " threads " << threads;
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

// A vertex with no closest point (a NaN position) after one with a closest point gets the
// unsigned empty-search distance, not a distance through the previous vertex's triangle.
TEST(MeshDeviation, VertexWithoutClosestPoint) {
  CompactMesh grid;
  zoGeomTest::buildGrid(4, grid);
  CompactMesh source;
  float const nan = std::nanf("");
  std::vector<float> const xyz{1, 1, -1, nan, 1, 1, 2, 2, 1};
  source.copyVertices(3, xyz.data());
  source.allocNormalArray();
  for (int i = 0; i < 3; ++i)
    source.getNormals()[i].set(0.0f, 0.0f, 1.0f);
  zoUtil::ThreadPool::setSharedThreadCount(1);
  auto const d = deviations(grid, AffineMatrix::identity, source, AffineMatrix::identity);
  zoUtil::ThreadPool::setSharedThreadCount(0);
  EXPECT_NEAR(d[0], -1.0f, 1e-6f);
  EXPECT_TRUE(std::isinf(d[1]) && d[1] > 0) << d[1];
  EXPECT_NEAR(d[2], 1.0f, 1e-6f);
}

// Cancelled before the run: every block stops at its first vertex, so nothing is written.
TEST(MeshDeviation, CancelledBeforeTheRun) {
  CompactMesh grid, source;
  zoGeomTest::buildGrid(10, grid);
  liftedInterior(grid, 0.5f, source);
  SimpleMeshCache cache;
  zo::Reference<Octree> octree = cache.getOctree(grid, -1);
  zo::Reference<OctreeTris> tris = cache.getOctreeTris(grid);
  zoUtil::Progress progress;
  progress.cancel();
  MeshDeviation dev(grid, AffineMatrix::identity, *octree, *tris, &progress);
  std::vector<float> out(static_cast<std::size_t>(source.getNumVertices()), -7.0f);
  AffineMatrix id = AffineMatrix::identity;
  dev.calculate(&source, id, out.data(), false, false);
  for (float v : out)
    EXPECT_EQ(v, -7.0f);
}
