#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomPolyline.h"
#include "support/zoTestMeshCheck.h"

using namespace zoGeom;
using zoGeomTest::expectVertex;
using zoGeomTest::NoticeLog;
using zoGeomTest::surfaceReport;

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectTriangle(CompactMesh const& m, int t, int a, int b, int c) {
  MeshTriangle const& tri = m.getTriangles()[t];
  EXPECT_EQ(tri[0], a) << "triangle " << t;
  EXPECT_EQ(tri[1], b) << "triangle " << t;
  EXPECT_EQ(tri[2], c) << "triangle " << t;
}

// Unnormalised geometric normal of triangle t, in double.
void triangleNormal(CompactMesh const& m, int t, double* n) {
  MeshVertex const* v = m.getVertices();
  MeshTriangle const& tri = m.getTriangles()[t];
  double u[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = double(v[tri[1]][k]) - v[tri[0]][k];
    w[k] = double(v[tri[2]][k]) - v[tri[0]][k];
  }
  n[0] = u[1] * w[2] - u[2] * w[1];
  n[1] = u[2] * w[0] - u[0] * w[2];
  n[2] = u[0] * w[1] - u[1] * w[0];
}

// Every triangle's geometric normal points along the stored normals of its corners.
void expectTrianglesAlongVertexNormals(CompactMesh const& m) {
  ASSERT_NE(m.getNormals(), nullptr);
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    double n[3];
    triangleNormal(m, t, n);
    for (int c = 0; c < 3; ++c) {
      MeshNormal const& vn = m.getNormals()[m.getTriangles()[t][c]];
      EXPECT_GT(n[0] * vn.x + n[1] * vn.y + n[2] * vn.z, 0.0) << "triangle " << t;
    }
  }
}

// Every number the mesh holds: each attribute's name length, dimension and data, then the
// triangles and lines; two meshes with equal contents give equal vectors.
std::vector<double> contents(CompactMesh const& m) {
  std::vector<double> out;
  for (int a = 0; MeshAttributes const* attr = m.getAttributes(a); ++a) {
    out.push_back(static_cast<double>(std::strlen(attr->getName().c_str())));
    out.push_back(attr->getDimension());
    float const* d = attr->getData();
    std::size_t const n = std::size_t(attr->getDimension()) * attr->getNumElements();
    out.push_back(static_cast<double>(n));
    if (d)
      out.insert(out.end(), d, d + n);
  }
  out.push_back(m.getNumTriangles());
  for (int t = 0; t < m.getNumTriangles(); ++t)
    out.insert(out.end(), {double(m.getTriangles()[t][0]), double(m.getTriangles()[t][1]),
                           double(m.getTriangles()[t][2])});
  out.push_back(m.getNumLines());
  return out;
}

} // namespace

TEST(MeshPrimitives, RectangleLayoutPerAxis) {
  // Ranges (0, 2) and (0, 1) at constant 5: the first range goes to axis (a + 1) mod 3, the
  // second to (a + 2) mod 3.
  struct Case {
    int axis;
    float v1[3]; // vertex 1 = (high, low)
    float v2[3]; // vertex 2 = (low, high)
  };
  Case const cases[] = {
      {2, {2, 0, 5}, {0, 1, 5}}, {0, {5, 2, 0}, {5, 0, 1}}, {1, {0, 5, 2}, {1, 5, 0}}};
  float const r1[2] = {0, 2}, r2[2] = {0, 1};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.axis);
    CompactMesh m;
    constructRectangle(r1, r2, 5.0f, c.axis, m, false);
    ASSERT_EQ(m.getNumVertices(), 4);
    ASSERT_EQ(m.getNumTriangles(), 2);
    float p0[3] = {0, 0, 0}, p3[3] = {0, 0, 0};
    p0[c.axis] = p3[c.axis] = 5;
    p3[(c.axis + 1) % 3] = 2;
    p3[(c.axis + 2) % 3] = 1;
    expectVertex(m, 0, p0[0], p0[1], p0[2]);
    expectVertex(m, 1, c.v1[0], c.v1[1], c.v1[2]);
    expectVertex(m, 2, c.v2[0], c.v2[1], c.v2[2]);
    expectVertex(m, 3, p3[0], p3[1], p3[2]);
    expectTriangle(m, 0, 0, 1, 2);
    expectTriangle(m, 1, 3, 2, 1);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m.getNormals()[i][k], k == c.axis ? 1.0f : 0.0f);
    // Increasing ranges face the +axis side.
    expectTrianglesAlongVertexNormals(m);
    EXPECT_EQ(m.getUVs(), nullptr);
  }
}

TEST(MeshPrimitives, RectangleUVsWrittenOnlyWhenAsked) {
  float const r[2] = {-1, 3};
  CompactMesh m;
  constructRectangle(r, r, 0.0f, 2, m, true);
  float const expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.getUVs()[i].u, expected[i][0]);
    EXPECT_EQ(m.getUVs()[i].v, expected[i][1]);
  }
  // Given ranges follow the same bit pattern as the positions.
  float const u[2] = {0.25f, 0.5f}, v[2] = {2, 4};
  constructRectangle(r, r, 0.0f, 2, m, true, u, v);
  EXPECT_EQ(m.getUVs()[1].u, 0.5f);
  EXPECT_EQ(m.getUVs()[1].v, 2.0f);
  EXPECT_EQ(m.getUVs()[2].u, 0.25f);
  EXPECT_EQ(m.getUVs()[2].v, 4.0f);
  // Without UVs an existing UV array keeps its values.
  constructRectangle(r, r, 1.0f, 0, m, false);
  EXPECT_EQ(m.getUVs()[1].u, 0.5f);
  EXPECT_EQ(m.getUVs()[2].v, 4.0f);
  // The square uses its range twice.
  CompactMesh s;
  constructSquare(r, 7.0f, 1, s, false);
  expectVertex(s, 3, 3, 7, 3);
  expectVertex(s, 1, -1, 7, 3);
}

TEST(MeshPrimitives, BadAxisOrNullRangeLeavesMeshUnchanged) {
  float const r[2] = {0, 1};
  CompactMesh m;
  constructCube(r, m);
  constructRectangle(r, r, 0.0f, 3, m, false);
  constructRectangle(r, nullptr, 0.0f, 2, m, false);
  constructSquare(r, 0.0f, -1, m, true);
  constructDisk(zoLinear::Point(0, 0, 0), 1.0f, 5, 8, m);
  constructRectangularCorner(r, r, nullptr, m, false);
  constructCuboid(nullptr, m);
  constructDisk(zoLinear::Point(0, 0, 0), 1.0f, 2, 0, m);
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 0, m);
  EXPECT_EQ(m.getNumVertices(), 24);
  EXPECT_EQ(m.getNumTriangles(), 12);
  EXPECT_EQ(m.getUVs(), nullptr);
}

TEST(MeshPrimitives, RectangularCornerIsTheLShapeWithLinearUVs) {
  //  3 +-------+ 2      y = 4
  //    |       |
  //  4 +---+ 5 |        y = Cy = 1
  //        |   |
  //      0 +---+ 1      y = -2
  //   x = -1  Cx = 0.5  x = 3
  float const xr[2] = {-1, 3}, yr[2] = {-2, 4}, corner[2] = {0.5f, 1};
  float const ur[2] = {0, 2}, vr[2] = {1, 4};
  CompactMesh m;
  constructRectangularCorner(xr, yr, corner, m, true, ur, vr);
  ASSERT_EQ(m.getNumVertices(), 6);
  ASSERT_EQ(m.getNumTriangles(), 4);
  expectVertex(m, 0, 0.5f, -2, 0);
  expectVertex(m, 1, 3, -2, 0);
  expectVertex(m, 2, 3, 4, 0);
  expectVertex(m, 3, -1, 4, 0);
  expectVertex(m, 4, -1, 1, 0);
  expectVertex(m, 5, 0.5f, 1, 0);
  for (int k = 0; k < 4; ++k)
    expectTriangle(m, k, 5, k, k + 1);
  expectTrianglesAlongVertexNormals(m);
  // The full 4 x 6 rectangle less the 1.5 x 3 notch.
  EXPECT_NEAR(zoGeomTest::surfaceArea(m), 24.0 - 4.5, 1e-12);
  zoGeomTest::SurfaceReport const r = surfaceReport(m, false);
  EXPECT_EQ(r.euler(), 1);
  EXPECT_EQ(r.boundaryEdges, 6);
  EXPECT_TRUE(r.oriented());
  // UVs are the linear map of the positions onto the UV ranges.
  for (int i = 0; i < 6; ++i) {
    MeshVertex const& p = m.getVertices()[i];
    EXPECT_NEAR(m.getUVs()[i].u, (p.x - xr[0]) / (xr[1] - xr[0]) * (ur[1] - ur[0]) + ur[0], 1e-6);
    EXPECT_NEAR(m.getUVs()[i].v, (p.y - yr[0]) / (yr[1] - yr[0]) * (vr[1] - vr[0]) + vr[0], 1e-6);
  }
  // A degenerate range still gives finite UVs.
  float const flat[2] = {2, 2};
  constructRectangularCorner(flat, yr, corner, m, true);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(std::isfinite(m.getUVs()[i].u) && std::isfinite(m.getUVs()[i].v));
}

TEST(MeshPrimitives, CubeLayoutAndClosedBox) {
  float const r[2] = {-1, 1};
  CompactMesh m;
  constructCube(r, m);
  ASSERT_EQ(m.getNumVertices(), 24);
  ASSERT_EQ(m.getNumTriangles(), 12);
  expectVertex(m, 0, 1, -1, -1);
  expectVertex(m, 4, -1, -1, 1);
  expectVertex(m, 20, -1, -1, -1);
  MeshNormal const* n = m.getNormals();
  EXPECT_TRUE(n[0].x == 1 && n[0].y == 0 && n[0].z == 0);
  EXPECT_TRUE(n[4].x == -1 && n[4].y == 0 && n[4].z == 0);
  EXPECT_TRUE(n[20].x == 0 && n[20].y == 0 && n[20].z == -1);
  expectTriangle(m, 0, 2, 1, 0);
  expectTrianglesAlongVertexNormals(m);

  // A cuboid of sides 3, 3, 4: welded by position it is a closed, consistently oriented genus-0
  // surface of 8 vertices, 18 edges and 12 triangles. Area 2 (9 + 12 + 12) and volume 36 are
  // exact: every coordinate is a small integer, so all products and sums are exact in double.
  float const ranges[3][2] = {{-1, 2}, {0, 3}, {1, 5}};
  constructCuboid(ranges, m);
  zoGeomTest::SurfaceReport const rep = surfaceReport(m, true);
  EXPECT_TRUE(rep.closed());
  EXPECT_EQ(rep.vertices, 8);
  EXPECT_EQ(rep.edges, 18);
  EXPECT_EQ(rep.euler(), 2);
  EXPECT_EQ(zoGeomTest::surfaceArea(m), 66.0);
  double const origin[3] = {0, 0, 0};
  EXPECT_EQ(zoGeomTest::enclosedVolume(m, origin), 36.0);
  expectTrianglesAlongVertexNormals(m);
}

TEST(MeshPrimitives, DiskFansARegularPolygon) {
  CompactMesh m;
  constructDisk(zoLinear::Point(0, 0, 0), 1.0f, 2, 4, m);
  ASSERT_EQ(m.getNumVertices(), 5);
  ASSERT_EQ(m.getNumTriangles(), 4);
  expectVertex(m, 1, 0, 1, 0, 1e-6f);
  expectVertex(m, 4, 1, 0, 0, 1e-6f);
  expectTriangle(m, 3, 0, 4, 1);
  EXPECT_EQ(m.getNormals()[0].z, 1.0f);

  struct Case {
    int axis, n;
    float radius;
    double cx, cy, cz;
  };
  Case const cases[] = {
      {2, 3, 1.0f, 0, 0, 0}, {0, 17, 2.5f, 1, -2, 3}, {1, 64, 1e-3f, 1e3, 0, -1e3}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.n);
    double const centre[3] = {c.cx, c.cy, c.cz};
    constructDisk(zoLinear::Point(c.cx, c.cy, c.cz), c.radius, c.axis, c.n, m);
    ASSERT_EQ(m.getNumVertices(), c.n + 1);
    zoGeomTest::SurfaceReport const r = surfaceReport(m, false);
    EXPECT_EQ(r.euler(), 1);
    EXPECT_EQ(r.boundaryEdges, c.n);
    EXPECT_TRUE(r.oriented());
    expectTrianglesAlongVertexNormals(m);
    // The inscribed regular n-gon: area n/2 r^2 sin(2 pi / n), to float rounding of positions
    // that lie |centre| + r from the origin.
    double const r2 = double(c.radius) * c.radius;
    double const scale = std::fabs(c.cx) + std::fabs(c.cy) + std::fabs(c.cz) + c.radius;
    EXPECT_NEAR(zoGeomTest::surfaceArea(m), 0.5 * c.n * r2 * std::sin(2 * kPi / c.n),
                c.n * c.radius * scale * 1e-6);
    int const a1 = (c.axis + 1) % 3, a2 = (c.axis + 2) % 3;
    for (int i = 0; i <= c.n; ++i) {
      MeshVertex const& p = m.getVertices()[i];
      EXPECT_EQ(p[c.axis], float(centre[c.axis]));
      // UVs map the disk onto the unit square.
      EXPECT_NEAR(m.getUVs()[i].u, (p[a1] - centre[a1]) / (2 * c.radius) + 0.5,
                  scale * 1e-6 / c.radius);
      EXPECT_NEAR(m.getUVs()[i].v, (p[a2] - centre[a2]) / (2 * c.radius) + 0.5,
                  scale * 1e-6 / c.radius);
    }
  }
}

TEST(MeshPrimitives, SphereOfResolutionOne) {
  CompactMesh m;
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 1, m);
  ASSERT_EQ(m.getNumVertices(), 6);
  ASSERT_EQ(m.getNumTriangles(), 8);
  expectTriangle(m, 0, 0, 2, 5);
  expectTriangle(m, 7, 5, 1, 4);
  expectVertex(m, 0, 0, 0, 1);
  expectVertex(m, 1, 0, 0, -1);
  // The ring lies on the equator, its first vertex on +y (x from sin, y from cos).
  for (int i = 2; i < 6; ++i)
    EXPECT_NEAR(m.getVertices()[i].z, 0.0f, 1e-7f);
  expectVertex(m, 2, 0, 1, 0, 1e-7f);
  EXPECT_EQ(m.getUVs(), nullptr);
}

TEST(MeshPrimitives, SphereIsClosedOutwardAndOnTheSphere) {
  struct Case {
    int b;
    float radius;
    double cx, cy, cz;
  };
  Case const cases[] = {
      {1, 1.0f, 0, 0, 0}, {2, 2.0f, 1, 2, 3}, {5, 1e-3f, 1e-2, 0, 0}, {8, 1e4f, -1e4, 5e3, 0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.b);
    CompactMesh m;
    constructSphere(zoLinear::Point(c.cx, c.cy, c.cz), c.radius, c.b, m);
    ASSERT_EQ(m.getNumVertices(), 8 * c.b * c.b - 4 * c.b + 2);
    ASSERT_EQ(m.getNumTriangles(), 16 * c.b * c.b - 8 * c.b);
    zoGeomTest::SurfaceReport const r = surfaceReport(m, false);
    EXPECT_TRUE(r.closed());
    EXPECT_EQ(r.euler(), 2);
    double const centre[3] = {c.cx, c.cy, c.cz};
    EXPECT_GT(zoGeomTest::enclosedVolume(m, centre), 0.0);
    double const scale = std::fabs(c.cx) + std::fabs(c.cy) + std::fabs(c.cz) + c.radius;
    for (int i = 0; i < m.getNumVertices(); ++i) {
      MeshVertex const& p = m.getVertices()[i];
      MeshNormal const& n = m.getNormals()[i];
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        d2 += (p[k] - centre[k]) * (p[k] - centre[k]);
        EXPECT_NEAR(p[k], centre[k] + double(c.radius) * n[k], scale * 1e-6);
      }
      EXPECT_NEAR(std::sqrt(d2), c.radius, scale * 1e-6);
      EXPECT_NEAR(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z, 1.0, 1e-6);
    }
  }
}

TEST(MeshPrimitives, SphereAreaAndVolumeConvergeToTheClosedForms) {
  // The vertices lie on the sphere, so the polyhedron is inscribed: its area and volume fall
  // short of 4 pi r^2 and 4/3 pi r^3. Faces span an angle of at most d = pi / (2b), so each lies
  // within r (1 - cos d) <= r d^2 / 2 of the sphere: the relative deficits are O(d^2), and
  // halving d divides them by about 4.
  for (float radius : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE(radius);
    double const r = radius;
    double areaDeficit[2], volumeDeficit[2];
    int const resolutions[2] = {16, 32};
    for (int k = 0; k < 2; ++k) {
      int const b = resolutions[k];
      double const d = kPi / (2 * b);
      CompactMesh m;
      constructSphere(zoLinear::Point(3 * r, -r, 0.5 * r), radius, b, m);
      double const centre[3] = {3 * r, -r, 0.5 * r};
      areaDeficit[k] = 1.0 - zoGeomTest::surfaceArea(m) / (4 * kPi * r * r);
      volumeDeficit[k] =
          1.0 - zoGeomTest::enclosedVolume(m, centre) / (4.0 / 3.0 * kPi * r * r * r);
      EXPECT_GT(areaDeficit[k], 0.0);
      EXPECT_LT(areaDeficit[k], d * d);
      EXPECT_GT(volumeDeficit[k], 0.0);
      EXPECT_LT(volumeDeficit[k], 1.5 * d * d);
    }
    EXPECT_NEAR(areaDeficit[0] / areaDeficit[1], 4.0, 0.5);
    EXPECT_NEAR(volumeDeficit[0] / volumeDeficit[1], 4.0, 0.5);
  }
}

TEST(MeshPrimitives, AnnularArcLayoutAndNotice) {
  CompactMesh m;
  NoticeLog log(m);
  constructAnnularArc(1.0f, 2.0f, kPi / 2, 3, m);
  ASSERT_EQ(m.getNumVertices(), 6);
  ASSERT_EQ(m.getNumTriangles(), 4);
  expectVertex(m, 0, 1, 0, 0);
  expectVertex(m, 1, 2, 0, 0);
  expectVertex(m, 4, 0, 1, 0, 1e-6f);
  expectVertex(m, 5, 0, 2, 0, 1e-6f);
  float const u[3] = {0.0f, 0.5f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m.getUVs()[2 * k].u, u[k]);
    EXPECT_EQ(m.getUVs()[2 * k].v, 0.0f);
    EXPECT_EQ(m.getUVs()[2 * k + 1].u, u[k]);
    EXPECT_EQ(m.getUVs()[2 * k + 1].v, 1.0f);
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(m.getNormals()[i].z, -1.0f);
  expectTrianglesAlongVertexNormals(m);
  ASSERT_EQ(log.types.size(), 1u);
  EXPECT_EQ(log.types[0], 0);
  EXPECT_TRUE(log.normalsMarked[0]);
  EXPECT_FALSE(log.remapped[0]);
  // Area of a quarter ring: (2^2 - 1^2) pi / 4, approached from below by the chords.
  EXPECT_LT(zoGeomTest::surfaceArea(m), 3 * kPi / 4);

  // Re-bending to a negative half turn moves the pairs and flips the normals to +z, which
  // again agrees with the winding.
  updateAnnularArc(1.0f, 3.0f, -kPi, m);
  ASSERT_EQ(log.types.size(), 2u);
  expectVertex(m, 3, 0, -3, 0, 1e-6f);
  expectVertex(m, 4, -1, 0, 0, 1e-6f);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(m.getNormals()[i].z, 1.0f);
  expectTrianglesAlongVertexNormals(m);
}

TEST(MeshPrimitives, AnnularArcRefusesLayoutsItCannotHold) {
  CompactMesh m;
  float const r[2] = {0, 1};
  constructCube(r, m); // 24 vertices but 12 triangles, not 22: not an arc
  NoticeLog log(m);
  updateAnnularArc(1.0f, 2.0f, 1.0, m);
  constructAnnularArc(1.0f, 2.0f, 1.0, 1, m); // one pair: no step between pairs
  constructAnnularArc(1.0f, 2.0f, 1.0, 0, m);
  EXPECT_EQ(m.getNumVertices(), 24);
  EXPECT_EQ(m.getNumTriangles(), 12);
  expectVertex(m, 0, 1, 0, 0);
  CompactMesh five(5);
  five.resizeTriangleArray(3);
  NoticeLog log5(five);
  updateAnnularArc(1.0f, 2.0f, 1.0, five);
  EXPECT_TRUE(log.types.empty());
  EXPECT_TRUE(log5.types.empty());
}

TEST(MeshPrimitives, SizesBeyondTwoToThe24ElementsLeaveMeshUnchanged) {
  // Each call asks for more than 2^24 vertices or triangles; none may write anything or notify.
  zoLinear::Point const o(0, 0, 0);
  struct Case {
    char const* name;
    std::function<void(CompactMesh&)> build;
  };
  Case const cases[] = {
      {"disk of 2^24 segments (2^24 + 1 vertices)",
       [&](CompactMesh& m) { constructDisk(o, 1.0f, 2, 1 << 24, m); }},
      {"disk of INT_MAX segments", [&](CompactMesh& m) { constructDisk(o, 1.0f, 0, INT_MAX, m); }},
      {"sphere b = 1025 (16 801 800 triangles)",
       [&](CompactMesh& m) { constructSphere(o, 1.0f, 1025, m); }},
      {"sphere b = INT_MAX", [&](CompactMesh& m) { constructSphere(o, 1.0f, INT_MAX, m); }},
      {"arc of 2^23 + 1 pairs",
       [](CompactMesh& m) { constructAnnularArc(1, 2, 1.0, (1 << 23) + 1, m); }},
      {"arc of INT_MAX pairs", [](CompactMesh& m) { constructAnnularArc(1, 2, 1.0, INT_MAX, m); }},
  };
  CompactMesh m;
  constructAnnularArc(1.0f, 2.0f, 1.0, 3, m); // vertices, normals, UVs and triangles
  m.resizeLineArray(2);
  std::vector<double> const before = contents(m);
  NoticeLog log(m);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(m);
    EXPECT_EQ(contents(m), before);
  }
  EXPECT_TRUE(log.types.empty());
}

TEST(MeshPrimitives, ParamPlaneSquare) {
  zoLinear::ParamPlane const plane(zoLinear::Point(1, 2, 3), zoLinear::Vector(2, 0, 0),
                                   zoLinear::Vector(0, 0, 3), false);
  CompactMesh m;
  constructRectangle(plane, m);
  ASSERT_EQ(m.getNumVertices(), 4);
  expectVertex(m, 0, 1, 2, 3);
  expectVertex(m, 1, 3, 2, 3);
  expectVertex(m, 2, 3, 2, 6);
  expectVertex(m, 3, 1, 2, 6);
  float const uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.getUVs()[i].u, uv[i][0]);
    EXPECT_EQ(m.getUVs()[i].v, uv[i][1]);
    // x cross z = -y.
    EXPECT_EQ(m.getNormals()[i].y, -1.0f);
  }
  expectTriangle(m, 0, 0, 1, 2);
  expectTriangle(m, 1, 2, 3, 0);
  expectTrianglesAlongVertexNormals(m);
}

TEST(MeshPrimitives, PolygonFromConvexBoundary) {
  zo::vector<zoLinear::Point2> pts = {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}};
  zo::Reference<CompactMesh> m = constructPolygonFromConvexBoundary(Polyline2d(pts, {}));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->getNumVertices(), 5);
  ASSERT_EQ(m->getNumTriangles(), 3);
  expectTriangle(*m, 0, 0, 1, 2);
  expectTriangle(*m, 1, 0, 2, 3);
  expectTriangle(*m, 2, 0, 3, 4);
  expectVertex(*m, 2, 3, 1, 0);
  EXPECT_EQ(zoGeomTest::surfaceArea(*m), 5.0); // 2 x 2 square plus a triangle of area 1
  EXPECT_EQ(m->getNormals(), nullptr);
  for (int n = 0; n < 3; ++n) {
    zo::vector<zoLinear::Point2> few(pts.begin(), pts.begin() + n);
    zo::Reference<CompactMesh> small = constructPolygonFromConvexBoundary(Polyline2d(few, {}));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->getNumVertices(), n);
    EXPECT_EQ(small->getNumTriangles(), 0);
  }
}

TEST(MeshPrimitives, UniformNormalsAreNormalised) {
  CompactMesh m(3);
  addUniformNormals(m, zoLinear::Vector(0, 3, 4));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.getNormals()[i].x, 0.0f);
    EXPECT_EQ(m.getNormals()[i].y, 0.6f);
    EXPECT_EQ(m.getNormals()[i].z, 0.8f);
  }
}
