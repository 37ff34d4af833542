#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

using zoGeom::CompactMesh;
using zoGeom::MeshCurvature;
using zoLinear::AffineMatrixFlt;

namespace {

double const kSqrt3 = std::sqrt(3.0);

// Both adjacencies of a mesh.
struct Adjacency {
  explicit Adjacency(CompactMesh const& mesh) {
    zoGeom::meshAdjTris(mesh, tris);
    zoGeom::meshAdjVertices(mesh, tris, vertices);
  }
  zoGeom::MeshAdjTris tris;
  zoGeom::MeshAdjVertices vertices;
};

std::vector<float> curvatureOf(CompactMesh const& mesh, Adjacency const& adj, MeshCurvature kind,
                               AffineMatrixFlt const& matrix = AffineMatrixFlt::Identity) {
  // Prefilled so that a value the call fails to write shows.
  std::vector<float> values(static_cast<std::size_t>(mesh.getNumVertices()), -123.0f);
  zoGeom::meshCurvature(mesh, adj.tris, adj.vertices, matrix, kind, values.data());
  return values;
}

std::vector<float> curvatureOf(CompactMesh const& mesh, MeshCurvature kind,
                               AffineMatrixFlt const& matrix = AffineMatrixFlt::Identity) {
  return curvatureOf(mesh, Adjacency(mesh), kind, matrix);
}

// Centred off the origin by a few radii, so float positions keep their precision at any scale.
CompactMesh sphere(double r, int b) {
  CompactMesh mesh;
  zoGeom::constructSphere(zoLinear::Point(0.5 * r, -1.0 * r, 2.0 * r), static_cast<float>(r), b,
                          mesh);
  return mesh;
}

// Runs body with the shared pool at one thread and at one per hardware thread.
template <class F> void onOneThreadAndAll(F body) {
  for (int threads : {1, 0}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    body();
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

} // namespace

TEST(MeshCotangents, KnownTriangles) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    char const* name;
    std::vector<float> xyz;
    std::vector<int> corners;
    std::vector<double> cot; // three per triangle; NaN stands for "not finite"
    double tol;
  };
  std::vector<Case> const cases = {
      {"equilateral",
       {0, 0, 0, 1, 0, 0, 0.5f, static_cast<float>(kSqrt3 / 2), 0},
       {0, 1, 2},
       {1 / kSqrt3, 1 / kSqrt3, 1 / kSqrt3},
       1e-6},
      // Right angle at corner 0 and two 45 degree corners: dot products 0 and 1 over square
      // roots of 1, all exact.
      {"right isosceles", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 1, 1}, 0.0},
      // 90, 30 and 60 degrees, upright and in space.
      {"30-60-90",
       {0, 0, 0, static_cast<float>(kSqrt3), 0, 0, 0, 1, 0},
       {0, 1, 2},
       {0, kSqrt3, 1 / kSqrt3},
       1e-6},
      {"obtuse", {0, 0, 0, 2, 0, 0, 1, 0.5f, 0}, {0, 1, 2}, {2, 2, -0.75}, 1e-12},
      // Collinear corners and a corner naming no vertex give no finite value.
      {"collinear", {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 2}, {nan, nan, nan}, 0.0},
      {"corner out of range", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}, {nan, nan, nan}, 0.0},
  };
  for (Case const& c : cases) {
    // The mesh's own positions are all 0: the given positions are the ones measured.
    CompactMesh mesh(static_cast<int>(c.xyz.size() / 3));
    mesh.copyTriangles(static_cast<int>(c.corners.size() / 3), c.corners.data());
    zoGeom::Array<zoGeom::Cotangents> cot(7);
    zoGeom::computeCotangents(mesh, reinterpret_cast<zoGeom::MeshVertex const*>(c.xyz.data()), cot);
    ASSERT_EQ(cot.size(), 1) << c.name;
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(c.cot[k])) {
        EXPECT_FALSE(std::isfinite(cot[0][k])) << c.name << " corner " << k;
      } else {
        EXPECT_NEAR(cot[0][k], c.cot[k], c.tol) << c.name << " corner " << k;
      }
    }
  }
  // Null positions: nothing to measure.
  CompactMesh mesh(3);
  int const tri[] = {0, 1, 2};
  mesh.copyTriangles(1, tri);
  zoGeom::Array<zoGeom::Cotangents> cot(5);
  zoGeom::computeCotangents(mesh, nullptr, cot);
  EXPECT_EQ(cot.size(), 0);
}

TEST(MeshCurvature, FineSphere) {
  // On a latitude-longitude sphere of resolution b, H and K converge as h^2: at b = 16 every
  // vertex, the poles included, lies within 0.2% for H and 0.4% for K (measured 0.1% and
  // 0.23%), at every scale. The principal curvatures are
  // H -+ sqrt(|H^2 - K|), and the square root turns the O(h^2) error into O(h): within 8%.
  for (double r : {2.5, 1e3, 1e-3}) {
    CompactMesh const mesh = sphere(r, 16);
    std::vector<float> const h = curvatureOf(mesh, zoGeom::MeshCurvatureMean);
    std::vector<float> const k = curvatureOf(mesh, zoGeom::MeshCurvatureGaussian);
    std::vector<float> const kMin = curvatureOf(mesh, zoGeom::MeshCurvatureMinPrincipal);
    std::vector<float> const kMax = curvatureOf(mesh, zoGeom::MeshCurvatureMaxPrincipal);
    for (int v = 0; v < mesh.getNumVertices(); ++v) {
      ASSERT_NEAR(h[v] * r, 1.0, 2e-3) << "r " << r << " vertex " << v;
      ASSERT_NEAR(k[v] * r * r, 1.0, 4e-3) << "r " << r << " vertex " << v;
      ASSERT_NEAR(kMin[v] * r, 1.0, 0.08) << "r " << r << " vertex " << v;
      ASSERT_NEAR(kMax[v] * r, 1.0, 0.08) << "r " << r << " vertex " << v;
      ASSERT_LE(std::fabs(kMin[v]), std::fabs(kMax[v])) << "r " << r << " vertex " << v;
      // H is the mean of the two.
      ASSERT_NEAR(kMin[v] + kMax[v], 2.0f * h[v], 1e-5 / r) << "r " << r << " vertex " << v;
    }
  }
}

TEST(MeshCurvature, OpenCylinderWithItsRims) {
  // A prism of regular polygons: every star is developable, so the angle sum is 2 pi and K = 0
  // to rounding; H = 1/(2r), k1 = 1/r, k2 = 0. Rim vertices (three or four neighbours) are
  // boundary vertices and take the mean of their interior neighbours, which here carry the
  // same value.
  double const r = 2.0;
  CompactMesh mesh;
  zoGeomTest::buildCylinder(r, 6.0, 48, 12, mesh);
  zoGeom::meshComputeNormals(mesh);
  struct Case {
    MeshCurvature kind;
    double expected;
  };
  for (Case const& c :
       {Case{zoGeom::MeshCurvatureMean, 1 / (2 * r)}, Case{zoGeom::MeshCurvatureGaussian, 0.0},
        Case{zoGeom::MeshCurvatureMinPrincipal, 0.0},
        Case{zoGeom::MeshCurvatureMaxPrincipal, 1 / r}}) {
    std::vector<float> const values = curvatureOf(mesh, c.kind);
    for (int v = 0; v < mesh.getNumVertices(); ++v)
      ASSERT_NEAR(values[v], c.expected, 1e-4 / r) << "kind " << c.kind << " vertex " << v;
  }
}

TEST(MeshCurvature, CapBoundaryTakesItsNeighboursValues) {
  // The cap z = -(x^2 + y^2) / (2R) over a 16 x 16 grid of side 0.4 R, normals up: at distance
  // rho from the axis, with q = rho^2 / R^2, K = 1 / (R^2 (1 + q)^2) and
  // H = (2 + q) / (2R (1 + q)^(3/2)). Interior vertices come within 0.1%. Edge vertices
  // (three or four neighbours) take the mean of their interior neighbours and two of the
  // corners (two neighbours) the mean of their edge neighbours, so they lag by the change of
  // curvature over about one edge: within 6% here (measured 3.6%).
  int const n = 16;
  double const R = 5.0, side = 0.4 * R;
  CompactMesh mesh;
  zoGeomTest::buildGrid(n, mesh);
  for (int v = 0; v < mesh.getNumVertices(); ++v) {
    zoGeom::MeshVertex& p = mesh.getVertices()[v];
    double const x = (p.x / n - 0.5) * side, y = (p.y / n - 0.5) * side;
    p.set(static_cast<float>(x), static_cast<float>(y),
          static_cast<float>(-(x * x + y * y) / (2 * R)));
  }
  zoGeom::meshComputeNormals(mesh);
  std::vector<float> const h = curvatureOf(mesh, zoGeom::MeshCurvatureMean);
  std::vector<float> const k = curvatureOf(mesh, zoGeom::MeshCurvatureGaussian);
  int corners = 0;
  for (int v = 0; v < mesh.getNumVertices(); ++v) {
    zoGeom::MeshVertex const& p = mesh.getVertices()[v];
    double const q = (p.x * p.x + p.y * p.y) / (R * R);
    double const hExact = (2 + q) / (2 * R * std::pow(1 + q, 1.5));
    double const kExact = 1 / (R * R * (1 + q) * (1 + q));
    int const i = v % (n + 1), j = v / (n + 1);
    bool const boundary = i == 0 || j == 0 || i == n || j == n;
    double const tol = boundary ? 0.06 : 1e-3;
    EXPECT_NEAR(h[v] / hExact, 1.0, tol) << "vertex " << i << ", " << j;
    EXPECT_NEAR(k[v] / kExact, 1.0, tol) << "vertex " << i << ", " << j;
    corners += (i == n && j == 0) || (i == 0 && j == n);
  }
  EXPECT_EQ(corners, 2);
}

TEST(MeshCurvature, SmallCases) {
  // A flat grid: the angle sum at an interior vertex is 2 pi and the cotangent weights cancel
  // the neighbours of a plane exactly (the right isosceles triangles have cotangents 0 and 1),
  // so K = 0 and H = +0 everywhere, boundary included.
  CompactMesh grid;
  zoGeomTest::buildGrid(4, grid);
  zoGeom::meshComputeNormals(grid);
  for (MeshCurvature kind : {zoGeom::MeshCurvatureMean, zoGeom::MeshCurvatureGaussian}) {
    std::vector<float> const values = curvatureOf(grid, kind);
    for (std::size_t v = 0; v < values.size(); ++v) {
      EXPECT_NEAR(values[v], 0.0f, 1e-12f) << "kind " << kind << " vertex " << v;
      EXPECT_FALSE(std::signbit(values[v])) << "kind " << kind << " vertex " << v;
    }
  }
  // A kind outside 0..3 gives 0 everywhere.
  std::vector<float> const other = curvatureOf(sphere(1.0, 4), static_cast<MeshCurvature>(7));
  EXPECT_EQ(other, std::vector<float>(other.size(), 0.0f));

  // A single triangle: three boundary vertices of two neighbours, none with more: all 0.
  CompactMesh single(3);
  single.getVertices()[1].set(1, 0, 0);
  single.getVertices()[2].set(0, 1, 1);
  int const tri[] = {0, 1, 2};
  single.copyTriangles(1, tri);
  zoGeom::meshComputeNormals(single);
  EXPECT_EQ(curvatureOf(single, zoGeom::MeshCurvatureMean), std::vector<float>(3, 0.0f));

  // A vertex without triangles gets 0 beside a closed sphere.
  CompactMesh withLoose = sphere(1.0, 4);
  int const nv = withLoose.getNumVertices();
  withLoose.resizeVertexArray(nv + 1);
  withLoose.getVertices()[nv].set(5, 5, 5);
  withLoose.getNormals()[nv].set(0, 0, 1);
  std::vector<float> const loose = curvatureOf(withLoose, zoGeom::MeshCurvatureMean);
  EXPECT_EQ(loose[nv], 0.0f);
  EXPECT_NEAR(loose[0], 1.0f, 0.05f);
}

// A zero-area triangle with finite corners adds nothing to its corners' cotangent and area sums.
//  4 x 4 grid (buildGrid, vertices 0-24), its square (1, 1) with a = 6, b = 7, c = 11, d = 12
//  split along a-d into (a, b, d) and (a, d, c). Vertex m = 25 at the midpoint of a-d splits
//  (a, b, d) into (a, b, m) and (m, b, d), and the sliver (a, m, d) closes the crack so that m is
//  an interior vertex:      c ---- d
//                           |    / |
//                           |  m   |
//                           | /    |
//                           a ---- b
// Expected: every value finite. K = 0 everywhere, since the sliver's angles (pi at m, 0 at a and
// d) still close the fans; H = 0 at the interior vertices off the sliver (7, 8, 11, 13, 16, 17,
// 18), whose fans are unchanged or flat (boundary vertices take their interior neighbours').
TEST(MeshCurvature, ZeroAreaTrianglesAddNothing) {
  CompactMesh mesh;
  zoGeomTest::buildGrid(4, mesh);
  int const a = 6, b = 7, d = 12, m = 25;
  int const split = 2 * (1 + 4 * 1); // triangle (a, b, d) of square (1, 1)
  ASSERT_EQ(mesh.getTriangles()[split][0], a);
  ASSERT_EQ(mesh.getTriangles()[split][2], d);
  mesh.resizeVertexArray(26);
  mesh.getVertices()[m].set(1.5f, 1.5f, 0.0f);
  mesh.getTriangles()[split].set(a, b, m);
  int const extra[] = {m, b, d, a, m, d};
  int const t0 = mesh.getNumTriangles();
  mesh.resizeTriangleArray(t0 + 2);
  mesh.getTriangles()[t0].set(extra[0], extra[1], extra[2]);
  mesh.getTriangles()[t0 + 1].set(extra[3], extra[4], extra[5]);
  zoGeom::meshComputeNormals(mesh);
  onOneThreadAndAll([&] {
    std::vector<float> const k = curvatureOf(mesh, zoGeom::MeshCurvatureGaussian);
    std::vector<float> const h = curvatureOf(mesh, zoGeom::MeshCurvatureMean);
    for (int v = 0; v < 26; ++v) {
      SCOPED_TRACE(v);
      ASSERT_TRUE(std::isfinite(k[v]) && std::isfinite(h[v]));
      EXPECT_NEAR(k[v], 0.0f, 1e-5f);
    }
    for (int v : {7, 8, 11, 13, 16, 17, 18})
      EXPECT_NEAR(h[v], 0.0f, 1e-5f) << v;
  });
}

// Real meshes with zero-area triangles give a number at every vertex.
TEST(MeshCurvature, RealMeshesWithDegenerateTrianglesStayFinite) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"degtri_sliding.obj", "obj-cases/spider.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), mesh));
    zoGeom::meshComputeNormals(mesh);
    for (MeshCurvature kind : {zoGeom::MeshCurvatureMean, zoGeom::MeshCurvatureGaussian,
                               zoGeom::MeshCurvatureMinPrincipal}) {
      std::vector<float> const values = curvatureOf(mesh, kind);
      int bad = 0;
      for (float x : values)
        bad += !std::isfinite(x);
      EXPECT_EQ(bad, 0) << "kind " << kind;
    }
  }
}

TEST(MeshCurvature, WithoutNormalsEveryValueIsZero) {
  CompactMesh mesh = sphere(1.0, 6);
  mesh.deleteNormals();
  Adjacency const adj(mesh);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  for (MeshCurvature kind : {zoGeom::MeshCurvatureMean, zoGeom::MeshCurvatureGaussian}) {
    std::vector<float> const values = curvatureOf(mesh, adj, kind);
    EXPECT_EQ(values, std::vector<float>(values.size(), 0.0f));
    AffineMatrixFlt const scale(2.0f);
    std::vector<float> const moved = curvatureOf(mesh, adj, kind, scale);
    EXPECT_EQ(moved, std::vector<float>(moved.size(), 0.0f));
  }
  EXPECT_EQ(log.text(), "");
}

TEST(MeshCurvature, MatrixPlacesTheMeshForTheMeasurementOnly) {
  // A uniform scale by s divides H by s and K by s^2, up to the float rounding of the moved
  // positions, which curvature (a second difference) amplifies to about 1e-5; the mesh itself
  // is not touched. The results do not depend on the number of threads.
  CompactMesh const mesh = sphere(1.5, 10);
  CompactMesh const before = mesh;
  std::vector<std::vector<float>> runs;
  onOneThreadAndAll([&] {
    runs.push_back(curvatureOf(mesh, zoGeom::MeshCurvatureMean));
    runs.push_back(curvatureOf(mesh, zoGeom::MeshCurvatureGaussian));
  });
  EXPECT_EQ(runs[0], runs[2]);
  EXPECT_EQ(runs[1], runs[3]);
  AffineMatrixFlt scale(4.0f);
  scale[9] = 7.0f;
  std::vector<float> const h = curvatureOf(mesh, zoGeom::MeshCurvatureMean, scale);
  std::vector<float> const k = curvatureOf(mesh, zoGeom::MeshCurvatureGaussian, scale);
  for (int v = 0; v < mesh.getNumVertices(); ++v) {
    EXPECT_NEAR(h[v] * 4.0f, runs[0][v], 2e-4f * runs[0][v]) << "vertex " << v;
    EXPECT_NEAR(k[v] * 16.0f, runs[1][v], 2e-4f * runs[1][v]) << "vertex " << v;
  }
  int const nv = mesh.getNumVertices();
  EXPECT_EQ(0, std::memcmp(mesh.getVerticesRaw(), before.getVerticesRaw(), sizeof(float) * 3 * nv));
  EXPECT_EQ(0, std::memcmp(mesh.getNormalsRaw(), before.getNormalsRaw(), sizeof(float) * 3 * nv));
}

TEST(MeshCurvature, TimingLinesAndForeignAdjacency) {
  CompactMesh const mesh = sphere(1.0, 3);
  Adjacency const adj(mesh);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  std::vector<float> const values = curvatureOf(mesh, adj, zoGeom::MeshCurvatureMean);
  EXPECT_TRUE(zoTest::matchesFormat(log.text(), "meshCurvature:  vertices 62  triangles 120\n"
                                                " cotangents computed in: %f s\n"
                                                "  interior curvature computed: %f s\n"
                                                "  boundary curvature computed: %f s\n"))
      << log.text();

  // The adjacency of a larger mesh names triangles and vertices this mesh does not have:
  // every value is still written, and none is read out of range.
  std::vector<float> const out =
      curvatureOf(mesh, Adjacency(sphere(1.0, 6)), zoGeom::MeshCurvatureGaussian);
  for (float x : out)
    EXPECT_NE(x, -123.0f);
}
