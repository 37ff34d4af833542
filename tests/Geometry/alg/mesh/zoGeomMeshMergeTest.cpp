#include "Geometry/alg/mesh/zoGeomMeshMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestRemapCheck.h"

using namespace zoGeom;

namespace {

// Triangle corners of mesh as positions, for comparing welded results with their inputs.
std::vector<float> cornerPositions(CompactMesh const& m) {
  std::vector<float> out;
  MeshVertex const* v = m.getVertices();
  for (int t = 0; t < m.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c) {
      MeshVertex const& p = v[m.getTriangles()[t][c]];
      out.insert(out.end(), {p.x, p.y, p.z});
    }
  return out;
}

// Every vertex its own copy per triangle corner.
void unweld(CompactMesh const& in, CompactMesh& out) {
  std::vector<float> xyz = cornerPositions(in);
  int const n = static_cast<int>(xyz.size() / 3);
  out.copyVertices(n, xyz.data());
  std::vector<int> idx(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    idx[i] = i;
  out.copyTriangles(n / 3, idx.data());
}

bool inBox(float const* p, float const* q, float tol) {
  for (int d = 0; d < 3; ++d)
    if (!(std::fabs(p[d] - q[d]) <= tol))
      return false;
  return true;
}

// The weld's two promises, checked by brute force: each input corner lies in its
// representative's box, and no two representatives lie in each other's box.
void expectSoundWeld(std::vector<float> const& before, CompactMesh const& after, float tol) {
  std::vector<float> const corners = cornerPositions(after);
  ASSERT_EQ(before.size(), corners.size());
  for (std::size_t i = 0; i < before.size(); i += 3)
    ASSERT_TRUE(inBox(&before[i], &corners[i], tol)) << "corner " << i / 3;
  float const* r = after.getVerticesRaw();
  int const n = after.getNumVertices();
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      ASSERT_FALSE(inBox(r + 3 * a, r + 3 * b, tol)) << a << " " << b;
}

} // namespace

TEST(MeshMerge, ClusteredPointsAgainstBruteForce) {
  // 600 triangles whose corners are drawn from 60 cluster centres, jittered by up to 0.3 tol:
  // every corner welds to one representative near its centre; a translated copy of the mesh by
  // less than the tolerance welds onto the same representatives.
  float const tol = 1e-3f;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> centre(0.0f, 1.0f), jitter(-0.3f * tol, 0.3f * tol);
  std::vector<float> centres;
  for (int i = 0; i < 60 * 3; ++i)
    centres.push_back(centre(rng));
  std::vector<float> xyz;
  for (int i = 0; i < 1800; ++i) {
    int const c = static_cast<int>(rng() % 60);
    for (int d = 0; d < 3; ++d)
      xyz.push_back(centres[3 * c + d] + jitter(rng));
  }
  std::vector<int> idx(1800);
  for (int i = 0; i < 1800; ++i)
    idx[i] = i;
  CompactMesh mesh, source;
  mesh.copyVertices(1800, xyz.data());
  mesh.copyTriangles(600, idx.data());
  source = mesh;
  zoLinear::AffineMatrixFlt shift;
  shift.m[9] = 0.1f * tol;
  zo::list<MeshPlacement> sources{MeshPlacement(shift, &source)};

  std::vector<float> before = cornerPositions(mesh);
  // The source's corners in triangle order are its vertices in order, placed.
  for (std::size_t i = 0; i < xyz.size(); i += 3)
    before.insert(before.end(), {xyz[i] + 0.1f * tol, xyz[i + 1], xyz[i + 2]});
  zoUtil::Progress progress;
  MeshMerge(mesh, sources, tol).merge(progress);
  EXPECT_EQ(mesh.getNumTriangles(), 1200);
  EXPECT_LE(mesh.getNumVertices(), 60);
  expectSoundWeld(before, mesh, tol);
  EXPECT_DOUBLE_EQ(progress.value(), 1.0);
}

TEST(MeshMerge, BoxMetricAndEmptyDestination) {
  // Vertices 0 and 1 differ by 0.9 tol on every axis (1.56 tol apart): welded. Vertex 2 differs
  // from 0 by 1.1 tol on x only: kept. With an empty destination and one source under the
  // identity, the representatives come in insertion order (passes 0, 1, 2: vertices 0 and 2).
  float const tol = 0.01f;
  float const xyz[] = {0, 0, 0, 0.009f, 0.009f, 0.009f, 0.011f, 0, 0};
  int const tri[] = {0, 1, 2};
  CompactMesh src, mesh;
  src.copyVertices(3, xyz);
  src.copyTriangles(1, tri);
  zo::list<MeshPlacement> sources{MeshPlacement(zoLinear::AffineMatrixFlt(), &src),
                                  MeshPlacement(zoLinear::AffineMatrixFlt(), &src)};
  zoUtil::Progress progress;
  MeshMerge(mesh, sources, tol).merge(progress);
  ASSERT_EQ(mesh.getNumVertices(), 2);
  EXPECT_FLOAT_EQ(mesh.getVertices()[1].x, 0.011f);
  ASSERT_EQ(mesh.getNumTriangles(), 2);
  for (int t = 0; t < 2; ++t) {
    // The welded triangle stays, degenerate.
    EXPECT_EQ(mesh.getTriangles()[t][0], 0);
    EXPECT_EQ(mesh.getTriangles()[t][1], 0);
    EXPECT_EQ(mesh.getTriangles()[t][2], 1);
  }
}

TEST(MeshMerge, UnweldedBunnyWeldsBack) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny, mesh;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  unweld(bunny, mesh);
  ASSERT_EQ(mesh.getNumVertices(), 208998);
  zoTest::DebugCapture capture(debugChannel());
  zoUtil::Progress progress;
  zo::list<MeshPlacement> none;
  MeshMerge(mesh, none, 1e-6f).merge(progress);
  EXPECT_EQ(mesh.getNumVertices(), 34835);
  ASSERT_EQ(mesh.getNumTriangles(), bunny.getNumTriangles());
  EXPECT_EQ(cornerPositions(mesh), cornerPositions(bunny));
  std::string const& log = capture.text();
  EXPECT_EQ(log.rfind("MeshMerge:  0 source meshes\n", 0), 0u) << log;
  EXPECT_NE(log.find("    mergeVertices: inserted dest: "), std::string::npos);
  EXPECT_NE(log.find("    mergeVertices:  remapped dest: "), std::string::npos);
  EXPECT_NE(log.find("  mergeVertices: "), std::string::npos);
  EXPECT_NE(log.find("  mergeTriangles: "), std::string::npos);
}

TEST(MeshMerge, DestinationDataFollowsItsNewNumbering) {
  // Two triangles sharing an edge, stored apart: (0 1 2) and (3 4 5) with 3 = 2 and 4 = 1 by
  // position. Welding gives 4 vertices; the line 2-3, the strip 0 1 2 5 and the normals follow
  // the map (0 1 2 5 -> 0 1 2 3), and a NaN vertex becomes its own representative, not 0.
  float const xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  int const tri[] = {0, 1, 2, 3, 4, 5};
  CompactMesh mesh;
  mesh.copyVertices(6, xyz);
  mesh.copyTriangles(2, tri);
  MeshNormal* n = mesh.allocNormalArray();
  for (int i = 0; i < 6; ++i)
    n[i].set(0.0f, 0.0f, static_cast<float>(i));
  mesh.resizeLineArray(1);
  mesh.getLines()[0].set(2, 3);
  mesh.resizeTriStripArrays(4, 1);
  int const strip[] = {0, 1, 2, 5};
  std::copy(strip, strip + 4, mesh.getTriStripPoints());
  mesh.getTriStripLengths()[0] = 4;
  mesh.getTriStrips().clearRowStarts();

  zo::list<MeshPlacement> none;
  zoUtil::Progress progress;
  MeshMerge(mesh, none, 1e-4f).merge(progress);
  ASSERT_EQ(mesh.getNumVertices(), 4);
  EXPECT_EQ(mesh.getLines()[0].v0, 2);
  EXPECT_EQ(mesh.getLines()[0].v1, 2);
  EXPECT_EQ(mesh.getTriStripPoints()[3], 3);
  ASSERT_NE(mesh.getNormals(), nullptr);
  EXPECT_EQ(mesh.getNormals()[3].z, 5.0f); // representative 3 is old vertex 5
  EXPECT_EQ(mesh.getTriangles()[1][0], 2);
  EXPECT_EQ(mesh.getTriangles()[1][1], 1);
  EXPECT_EQ(mesh.getTriangles()[1][2], 3);

  // A NaN position is in no box: it must not be mapped onto representative 0.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const bad[] = {0, 0, 0, nan, 0, 0, 1, 0, 0};
  int const one[] = {0, 1, 2};
  CompactMesh m2;
  m2.copyVertices(3, bad);
  m2.copyTriangles(1, one);
  MeshMerge(m2, none, 1e-4f).merge(progress);
  ASSERT_EQ(m2.getNumVertices(), 3);
  EXPECT_NE(m2.getTriangles()[0][1], 0);
  EXPECT_TRUE(std::isnan(m2.getVertices()[m2.getTriangles()[0][1]].x));
}

TEST(MeshMerge, SourcesDropPartialArraysAndReadDestinationCopy) {
  // The destination merged with itself translated by 5 on x: twice the vertices and triangles;
  // its normals cannot cover the source's vertices and are removed. A second merge welds the
  // result again with fresh counts (nothing more to weld).
  float const xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int const tri[] = {0, 1, 2};
  CompactMesh mesh;
  mesh.copyVertices(3, xyz);
  mesh.copyTriangles(1, tri);
  mesh.allocNormalArray();
  zoLinear::AffineMatrixFlt shift;
  shift.m[9] = 5.0f;
  zo::list<MeshPlacement> sources{MeshPlacement(shift, &mesh)};
  zoGeomTest::NoticeRecorder recorder(mesh);
  zoUtil::Progress progress;
  MeshMerge merge(mesh, sources, 1e-4f);
  merge.merge(progress);
  ASSERT_EQ(mesh.getNumVertices(), 6);
  ASSERT_EQ(mesh.getNumTriangles(), 2);
  EXPECT_EQ(mesh.getNormals(), nullptr);
  EXPECT_FLOAT_EQ(mesh.getVertices()[mesh.getTriangles()[1][1]].x, 6.0f);
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].type, MeshModification::Topology);
  EXPECT_FALSE(recorder.notices[0].hasRemap);

  zo::list<MeshPlacement> none;
  MeshMerge again(mesh, none, 1e-4f);
  again.merge(progress);
  again.merge(progress);
  EXPECT_EQ(mesh.getNumVertices(), 6);
  EXPECT_EQ(mesh.getNumTriangles(), 2);
}
