#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

using zoGeom::CompactMesh;
using zoGeomTest::NoticeRecorder;

namespace {

using zoGeomTest::meshFromCorners;

// Angle in radians between a stored normal and a reference direction.
double angleTo(zoGeom::MeshNormal const& n, zoLinear::Vector const& ref) {
  return zoLinear::angle(zoLinear::Vector(n.x, n.y, n.z), ref);
}

double lengthOf(zoGeom::MeshNormal const& n) { return zoLinear::Vector(n.x, n.y, n.z).length(); }

std::vector<float> normalsOf(CompactMesh const& mesh) {
  float const* n = mesh.getNormalsRaw();
  return n ? std::vector<float>(n, n + 3 * mesh.getNumVertices()) : std::vector<float>();
}

} // namespace

TEST(MeshNormals, PrimitivesMatchTheirAnalyticNormals) {
  double const pi = 3.14159265358979323846;
  // Sphere: the normal is the direction from the centre. A vertex normal averages the facets
  // around it, each tilted from the radius by at most about the angular step (pi / (2b)); the
  // average of a symmetric ring cancels that to first order.
  {
    CompactMesh sphere;
    int const b = 12;
    zoLinear::Point const centre(1.0, -2.0, 0.5);
    zoGeom::constructSphere(centre, 3.0f, b, sphere);
    sphere.deleteNormals();
    zoGeom::meshComputeNormals(sphere);
    ASSERT_NE(sphere.getNormals(), nullptr);
    EXPECT_TRUE(sphere.getNormalsComputed());
    double const step = pi / (2 * b);
    for (int v = 0; v < sphere.getNumVertices(); ++v) {
      zoGeom::MeshVertex const& p = sphere.getVertices()[v];
      zoLinear::Vector const radial = zoLinear::Point(p.x, p.y, p.z) - centre;
      ASSERT_NEAR(lengthOf(sphere.getNormals()[v]), 1.0, 1e-6) << "vertex " << v;
      ASSERT_LT(angleTo(sphere.getNormals()[v], radial), 0.15 * step) << "vertex " << v;
    }
  }
  // Cylinder: every facet is a rectangle's half and lies along the axis, so the normals are
  // horizontal; inside, the two sides of a vertex contribute alike and the normal is radial.
  // A rim vertex has one triangle on one side and two on the other, tilting it by less than a
  // segment's angle.
  {
    CompactMesh cylinder;
    int const segments = 48, rings = 6;
    zoGeomTest::buildCylinder(2.0, 5.0, segments, rings, cylinder);
    zoGeom::meshComputeNormals(cylinder);
    double const step = 2.0 * pi / segments;
    for (int v = 0; v < cylinder.getNumVertices(); ++v) {
      zoGeom::MeshVertex const& p = cylinder.getVertices()[v];
      zoGeom::MeshNormal const& n = cylinder.getNormals()[v];
      zoLinear::Vector const radial(p.x, p.y, 0.0);
      bool const rim = v < segments || v >= rings * segments;
      EXPECT_NEAR(n.z, 0.0, 1e-6) << "vertex " << v;
      EXPECT_LT(angleTo(n, radial), rim ? step : 1e-5) << "vertex " << v;
    }
  }
  // Cube with its own vertices per face: every vertex normal is its face's axis, and every
  // triangle normal too.
  {
    CompactMesh cube;
    float const range[2] = {-1.0f, 2.0f};
    zoGeom::constructCube(range, cube);
    std::vector<float> const given = normalsOf(cube);
    cube.deleteNormals();
    zoGeom::meshComputeNormals(cube);
    std::vector<float> const computed = normalsOf(cube);
    ASSERT_EQ(computed.size(), given.size());
    for (std::size_t k = 0; k < given.size(); ++k)
      EXPECT_NEAR(computed[k], given[k], 1e-6) << "component " << k;
    zoGeom::meshComputeTriangleNormals(cube);
    ASSERT_NE(cube.getTriangleNormals(), nullptr);
    for (int t = 0; t < cube.getNumTriangles(); ++t) {
      int const v = cube.getTriangles()[t][0];
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(cube.getTriangleNormals()[3 * t + k], given[3 * v + k], 1e-6)
            << "triangle " << t;
    }
  }
}

TEST(MeshNormals, SmallCasesOfVertexNormals) {
  struct Case {
    char const* name;
    std::vector<float> xyz;
    std::vector<int> corners;
    std::vector<float> normals; // expected, three per vertex
  };
  float const s = static_cast<float>(1.0 / std::sqrt(2.0));
  std::vector<Case> const cases = {
      // Vertex 3 is used by no triangle.
      {"unused vertex",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5},
       {0, 1, 2},
       {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
      // The second triangle is the first wound the other way: the sums cancel.
      {"cancelling pair",
       {0, 0, 0, 1, 0, 0, 0, 1, 0},
       {0, 1, 2, 0, 2, 1},
       {0, 0, 1, 0, 0, 1, 0, 0, 1}},
      // Vertices without triangles still get normals.
      {"no triangles", {0, 0, 0, 3, 4, 5}, {}, {0, 0, 1, 0, 0, 1}},
      // A square tilted about the x axis so its plane normal is (0, -1, 1) / sqrt(2).
      {"tilted square",
       {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1},
       {0, 1, 2, 0, 2, 3},
       {0, -s, s, 0, -s, s, 0, -s, s, 0, -s, s}},
      // A square facing -z: the plain sum of two equal unit normals.
      {"downward square",
       {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0},
       {0, 1, 2, 0, 2, 3},
       {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}},
      // A collinear triangle is degenerate and contributes (0, 0, 1) to each corner, as does the
      // triangle whose third corner names no vertex (vertex 2 receives nothing from it).
      {"degenerate and out of range",
       {0, 0, 0, 1, 0, 0, 2, 0, 0},
       {0, 1, 2, 0, 1, 7},
       {0, 0, 1, 0, 0, 1, 0, 0, 1}},
  };
  for (Case const& c : cases) {
    CompactMesh mesh = meshFromCorners(c.xyz, c.corners);
    NoticeRecorder notices(mesh);
    zoGeom::meshComputeNormals(mesh);
    std::vector<float> const got = normalsOf(mesh);
    ASSERT_EQ(got.size(), c.normals.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.normals[k], 1e-6f) << c.name << " component " << k;
    EXPECT_TRUE(mesh.getNormalsComputed()) << c.name;
    ASSERT_EQ(notices.notices.size(), 1u) << c.name;
    EXPECT_EQ(notices.notices[0].type, 2) << c.name;
    EXPECT_TRUE(notices.notices[0].normalsModified) << c.name;
    EXPECT_FALSE(notices.notices[0].triangleNormalsModified) << c.name;
  }
}

TEST(MeshNormals, TriangleNormalsNoticesAndLines) {
  // Two triangles in the plane x = 0, the second degenerate (its corners lie on a line).
  // The first normal is cross((0,-2,2), (0,-2,0)) = (4, 0, 0), which normalises exactly.
  CompactMesh mesh = meshFromCorners({0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 1}, {0, 1, 2, 1, 3, 2});
  NoticeRecorder notices(mesh);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  zoGeom::meshComputeTriangleNormals(mesh);
  EXPECT_TRUE(zoTest::matchesFormat(
      log.text(), "meshComputeTriangleNormals:  vertices 4  triangles 2\n  normalized: %f s\n"))
      << log.text();
  ASSERT_NE(mesh.getTriangleNormals(), nullptr);
  std::vector<float> const tn(mesh.getTriangleNormals(), mesh.getTriangleNormals() + 6);
  EXPECT_EQ(tn, (std::vector<float>{1, 0, 0, 0, 0, 1}));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].type, 2);
  EXPECT_TRUE(notices.notices[0].triangleNormalsModified);
  EXPECT_FALSE(notices.notices[0].normalsModified);

  log.clear();
  zoGeom::meshComputeNormals(mesh);
  EXPECT_EQ(log.text(), "meshComputeNormals:  vertices 4  triangles 2\n");

  // Nothing to do: no line, no notice, nothing allocated.
  CompactMesh empty;
  CompactMesh pointsOnly = meshFromCorners({0, 0, 0, 1, 1, 1}, {});
  NoticeRecorder emptyNotices(empty), pointNotices(pointsOnly);
  log.clear();
  zoGeom::meshComputeNormals(empty);
  zoGeom::meshComputeTriangleNormals(empty);
  zoGeom::meshComputeTriangleNormals(pointsOnly);
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(emptyNotices.notices.empty());
  EXPECT_TRUE(pointNotices.notices.empty());
  EXPECT_EQ(empty.getNormals(), nullptr);
  EXPECT_EQ(pointsOnly.getTriangleNormals(), nullptr);
}

TEST(MeshNormals, NormalizeArrays) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    char const* name;
    std::vector<float> in, out;
  };
  std::vector<Case> const cases = {
      {"3-4-5", {3, 4, 0}, {0.6f, 0.8f, 0}},
      {"negative", {0, 0, -7}, {0, 0, -1}},
      // Squared length 3e-30 is below 1e-20.
      {"tiny", {1e-15f, 1e-15f, 1e-15f}, {0, 0, 1}},
      {"zero", {0, 0, 0}, {0, 0, 1}},
      {"NaN", {nan, 1, 0}, {0, 0, 1}},
      // Squared length 3e-18 is above 1e-20: kept as a direction.
      {"small but valid", {1e-9f, 1e-9f, 1e-9f}, {0.57735026f, 0.57735026f, 0.57735026f}},
  };
  for (Case const& c : cases) {
    std::vector<float> v = c.in;
    zoGeom::meshNormalize(v.data(), 1);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(v[k], c.out[k], 1e-6f) << c.name;
  }
  std::vector<float> v = {3, 4, 0};
  zoGeom::meshNormalize(v.data(), 0);
  zoGeom::meshNormalize(nullptr, 5);
  EXPECT_EQ(v, (std::vector<float>{3, 4, 0}));

  // A long array on one thread and on all gives the same bits, and every vector is unit.
  std::vector<float> base(3 * 30001);
  for (std::size_t k = 0; k < base.size(); ++k)
    base[k] = static_cast<float>(std::sin(0.37 * static_cast<double>(k)) * (1.0 + k % 11));
  std::vector<std::vector<float>> results;
  for (int threads : {1, 0}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    std::vector<float> a = base;
    zoGeom::meshNormalize(a.data(), 30001);
    results.push_back(a);
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
  EXPECT_EQ(results[0], results[1]);
  for (int i = 0; i < 30001; ++i) {
    float const* n = &results[0][3 * i];
    ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-6f) << i;
  }
}

TEST(MeshNormals, NormalizeMeshKeepsTheFlagAndNeedsNormals) {
  CompactMesh mesh = meshFromCorners({0, 0, 0, 1, 0, 0}, {});
  // Without normals nothing is touched and nothing announced.
  {
    NoticeRecorder notices(mesh);
    zoGeom::meshNormalize(mesh);
    EXPECT_EQ(mesh.getNormals(), nullptr);
    EXPECT_TRUE(notices.notices.empty());
  }
  mesh.allocNormalArray();
  mesh.getNormals()[0].set(0, 2, 0);
  mesh.getNormals()[1].set(0, 0, 0);
  mesh.setNormalsComputed(false);
  NoticeRecorder notices(mesh);
  zoGeom::meshNormalize(mesh);
  EXPECT_EQ(normalsOf(mesh), (std::vector<float>{0, 1, 0, 0, 0, 1}));
  EXPECT_FALSE(mesh.getNormalsComputed());
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].type, 2);
  EXPECT_TRUE(notices.notices[0].normalsModified);
}
