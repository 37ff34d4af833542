/*
 * Checks that affine and two-dimensional transforms move mesh data correctly, give the same result
 * on one thread and on many, and announce what they changed. Most tests follow one pattern: build
 * a mesh, attach a notice recorder, run the call, then compare data and notices; the recorder
 * comes after the building so that the setup is not counted. Raw float arrays, point meshes,
 * compact meshes and half-edge meshes are covered in turn. The last part swaps two meshes and
 * checks content, notice order and change marks on both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestTopoMeshCheck.h"

using zoGeom::CompactMesh;
using zoGeom::PointMesh;
using zoGeomTest::NoticeRecorder;
using zoLinear::AffineMatrixFlt;
using zoUtil::Transform2d;

namespace {

// Takes at least 12 floats, unchecked: nine for the linear part, row by row, then the translation.
// Points are row vectors, so x' = x * m[0] + y * m[3] + z * m[6] + m[9].
AffineMatrixFlt matrixOf(std::vector<float> const& a) {
  AffineMatrixFlt m;
  for (int i = 0; i < 12; ++i)
    m[i] = a[i];
  return m;
}

// A rotation about (1, 2, 2) / 3 by 0.7 rad, a non-uniform scale and a translation.
AffineMatrixFlt generalMatrix() {
  zoLinear::AffineMatrix r;
  r.rotate(zoLinear::Normal(0, 0, 1), zoLinear::Normal(1, 2, 2));
  zoLinear::AffineMatrix s(1.0);
  s[0] = 2.0;
  s[4] = 0.5;
  s[8] = 1.5;
  s[9] = -3.0;
  s[10] = 4.0;
  s[11] = 0.25;
  // The product is formed in double and rounded to float once. With row vectors the rotation acts
  // first, then the scale and the translation of s, so the translation row stays (-3, 4, 0.25).
  return AffineMatrixFlt(r * s);
}

// Gives n points of dim coordinates in one flat array, the same on each run and within -10 to 10.
// The cast comes before the multiplication so that the size is computed in std::size_t rather than
// int.
std::vector<float> wavyPoints(int n, int dim) {
  std::vector<float> p(static_cast<std::size_t>(dim) * n);
  for (std::size_t k = 0; k < p.size(); ++k)
    p[k] = static_cast<float>(10.0 * std::sin(0.731 * static_cast<double>(k) + 0.2));
  return p;
}

// Runs body with the shared pool at one thread and at one per hardware thread.
template <class F> void onOneThreadAndAll(F body) {
  // A count of 0 asks for one thread per hardware thread. It comes last, so the pool is back at
  // that setting after the loop; body receives the number the pool really has.
  for (int threads : {1, 0}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    body(zoUtil::ThreadPool::get().getNumThreads());
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

std::vector<float> positionsOf(PointMesh const& mesh) {
  return std::vector<float>(mesh.getVerticesRaw(),
                            mesh.getVerticesRaw() + 3 * mesh.getNumVertices());
}

} // namespace

TEST(MeshTransform, KnownMatrixAndTheIdentity) {
  // x' = ((1*2 + 2*0) + 3*1) + 10 = 15, y' = ((0 + 2*0.5) + 0) + 20 = 21,
  // z' = ((0 + 0) + 3*-1) + 30 = 27: every product and sum is exact in float.
  AffineMatrixFlt const m = matrixOf({2, 0, 0, 0, 0.5f, 0, 1, 0, -1, 10, 20, 30});
  std::vector<float> p = {1, 2, 3};
  zoGeom::meshTransform(p.data(), 1, m);
  EXPECT_EQ(p, (std::vector<float>{15, 21, 27}));

  // Within epsilonTolFlt of the identity: nothing moves and the mesh forms stay silent.
  AffineMatrixFlt nearIdentity;
  // Both offsets are small enough to count as identity but large enough to show if applied: 1 *
  // m[0] would give about 1.0000005, and 2 + 5e-7 also rounds to another float. The exact
  // comparison below therefore proves that the points were skipped.
  nearIdentity[0] = 1.0f + 5e-7f;
  nearIdentity[10] = 5e-7f;
  std::vector<float> q = {1, 2, 3};
  zoGeom::meshTransform(q.data(), 1, nearIdentity);
  EXPECT_EQ(q, (std::vector<float>{1, 2, 3}));
  CompactMesh mesh;
  zoGeom::constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 2, mesh);
  zoGeom::meshComputeTriangleNormals(mesh);
  // Taken after the normals are computed and before the transforms, as the reference for positions
  // and vertex normals.
  CompactMesh const before = mesh;
  PointMesh points(3);
  NoticeRecorder meshNotices(mesh), pointNotices(points);
  zoGeom::meshTransform(mesh, nearIdentity);
  zoGeom::meshTransform(points, nearIdentity);
  zoGeom::meshTransform(mesh, AffineMatrixFlt::Identity);
  EXPECT_EQ(positionsOf(mesh), positionsOf(before));
  // Comparing bytes also catches normals that were merely normalised again and changed in their
  // last digit.
  EXPECT_EQ(0, std::memcmp(mesh.getNormalsRaw(), before.getNormalsRaw(),
                           sizeof(float) * 3 * mesh.getNumVertices()));
  EXPECT_TRUE(meshNotices.notices.empty());
  EXPECT_TRUE(pointNotices.notices.empty());

  // Null arrays and counts below 1 do nothing.
  zoGeom::meshTransform(nullptr, 4, m);
  // p holds (15, 21, 27) by now, and m would move it again, so the check below would notice a call
  // that ran.
  zoGeom::meshTransform(p.data(), 0, m);
  zoGeom::meshTransform(p.data(), -3, m);
  zoGeom::meshTransformNormals(nullptr, 4, m);
  EXPECT_EQ(p, (std::vector<float>{15, 21, 27}));
}

TEST(MeshTransform, BothSidesOfTheSerialLimitOnOneThreadAndAll) {
  // Each point mapped on its own (a one-point call stays on the caller) is the reference; the
  // split into blocks must cover every point once and change no bit.
  AffineMatrixFlt const m = generalMatrix();
  Transform2d t;
  t.sx = 1.5f;
  t.sy = -0.25f;
  t.tx = 3.0f;
  t.ty = 0.125f;
  // The kind matters to the 2D map alone; the 3D map is simply run again with the same matrix.
  for (int kind : {0, 1}) {
    t.kind = kind;
    // The sizes 9999 and 10000 differ by one point around the limit. 30001 is odd, so an even
    // number of equal blocks leaves a remainder (30001 = 8 * 3750 + 1) that must not be lost.
    for (int n : {9999, 10000, 30001}) {
      std::vector<float> const base3 = wavyPoints(n, 3), base2 = wavyPoints(n, 2);
      std::vector<float> ref3 = base3, ref2 = base2;
      for (int i = 0; i < n; ++i) {
        zoGeom::meshTransform(&ref3[3 * i], 1, m);
        zoGeom::meshTransform2d(&ref2[2 * i], 1, t);
      }
      onOneThreadAndAll([&](int threads) {
        // The transforms work in place, so each thread count needs fresh copies of the input.
        std::vector<float> p3 = base3, p2 = base2;
        zoGeom::meshTransform(p3.data(), n, m);
        zoGeom::meshTransform2d(p2.data(), n, t);
        EXPECT_EQ(p3, ref3) << n << " points, " << threads << " threads";
        EXPECT_EQ(p2, ref2) << n << " points, kind " << kind << ", " << threads << " threads";
      });
    }
  }
  // The float map agrees with the double product to float precision.
  std::vector<float> p = {1.5f, -2.0f, 0.75f};
  zoGeom::meshTransform(p.data(), 1, m);
  // Widening the float matrix to double gives the reference the same entries, so the difference is
  // rounding in the float arithmetic alone.
  zoLinear::Point const d = zoLinear::Point(1.5, -2.0, 0.75) * zoLinear::AffineMatrix(m);
  EXPECT_NEAR(p[0], d.x, 1e-5);
  EXPECT_NEAR(p[1], d.y, 1e-5);
  EXPECT_NEAR(p[2], d.z, 1e-5);
}

TEST(MeshTransform, MeshNormalsFollowTheInverseTranspose) {
  // A sphere of radius 1 at the origin carries its exact normals n = p. Under the scale
  // diag(a, b, c) and a translation it becomes an ellipsoid whose normal at the image of p is
  // (p.x / a, p.y / b, p.z / c) normalised; a mirror (a < 0) turns the triangles' winding and
  // the normals with it, so normals and winding still agree. b = 40 gives 12,642 vertices and
  // 25,280 triangles, above the serial limit.
  struct Case {
    char const* name;
    float a, b, c;
  };
  std::vector<Case> const cases = {{"scale", 2.0f, 0.5f, 1.5f}, {"mirror", -1.0f, 3.0f, 1.0f}};
  for (Case const& k : cases) {
    CompactMesh source;
    zoGeom::constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 40, source);
    zoGeom::meshComputeTriangleNormals(source);
    // The linear part is diagonal, so its inverse transpose is diag(1/a, 1/b, 1/c) and the
    // expected normals can be written down directly. The translation (5, -6, 7) must move
    // positions and leave normals alone.
    AffineMatrixFlt const m = matrixOf({k.a, 0, 0, 0, k.b, 0, 0, 0, k.c, 5, -6, 7});
    std::vector<CompactMesh> results;
    onOneThreadAndAll([&](int) {
      // The recorder is attached to this copy, which the transform changes in place; source stays
      // as the reference for the checks below.
      CompactMesh mesh = source;
      NoticeRecorder notices(mesh);
      zoGeom::meshTransform(mesh, m);
      // A failed ASSERT inside the lambda leaves only the lambda, and the test goes on. The size
      // check on results after the two runs is what stops it before a missing entry is read.
      ASSERT_EQ(notices.notices.size(), 1u) << k.name;
      EXPECT_EQ(notices.notices[0].type, 0) << k.name;
      EXPECT_TRUE(notices.notices[0].normalsModified) << k.name;
      EXPECT_TRUE(notices.notices[0].triangleNormalsModified) << k.name;
      results.push_back(mesh);
    });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(positionsOf(results[0]), positionsOf(results[1])) << k.name;
    CompactMesh const& mesh = results[0];
    int const nv = mesh.getNumVertices();
    EXPECT_EQ(0,
              std::memcmp(mesh.getNormalsRaw(), results[1].getNormalsRaw(), sizeof(float) * 3 * nv))
        << k.name;
    for (int v = 0; v < nv; ++v) {
      zoGeom::MeshVertex const& p = source.getVertices()[v];
      zoGeom::MeshVertex const& q = mesh.getVertices()[v];
      ASSERT_NEAR(q.x, k.a * p.x + 5, 1e-5) << k.name;
      ASSERT_NEAR(q.y, k.b * p.y - 6, 1e-5) << k.name;
      ASSERT_NEAR(q.z, k.c * p.z + 7, 1e-5) << k.name;
      zoGeom::MeshNormal const& n = mesh.getNormals()[v];
      zoGeom::MeshNormal const& n0 = source.getNormals()[v];
      // This needs no normalising, since the angle below does not depend on length. For the scale
      // case, n0 = (0.6, 0.8, 0) gives (0.3, 1.6, 0): the normal leans towards the axis that was
      // squeezed.
      zoLinear::Vector const expected(n0.x / k.a, n0.y / k.b, n0.z / k.c);
      // A mirror keeps the normals on the side the turned triangles face: the inside.
      double const side = k.a * k.b * k.c < 0 ? -1.0 : 1.0;
      // For the mirror case a * b * c = -3, so side is -1 and the expected normal is reversed.
      ASSERT_LT(zoLinear::angle(zoLinear::Vector(n.x, n.y, n.z), side * expected), 1e-5)
          << k.name << " vertex " << v;
    }
    for (int t = 0; t < mesh.getNumTriangles(); ++t) {
      zoGeom::MeshTriangle const& tri = mesh.getTriangles()[t];
      zoGeom::MeshVertex const* v = mesh.getVertices();
      // The edges start at the first corner and follow the triangle's order, so their cross
      // product points to the side the winding defines, also after a mirror.
      zoLinear::Vector const e1(v[tri[1]].x - v[tri[0]].x, v[tri[1]].y - v[tri[0]].y,
                                v[tri[1]].z - v[tri[0]].z);
      zoLinear::Vector const e2(v[tri[2]].x - v[tri[0]].x, v[tri[2]].y - v[tri[0]].y,
                                v[tri[2]].z - v[tri[0]].z);
      // Triangle normals lie in a flat array, three floats for each triangle.
      float const* tn = mesh.getTriangleNormals() + 3 * t;
      zoLinear::Vector const n(tn[0], tn[1], tn[2]);
      ASSERT_NEAR(n.length(), 1.0, 1e-6) << k.name;
      // The tolerance is wider than for the vertex normals because the edges are differences of
      // nearby float positions that were shifted by up to 7, which loses digits. A normal on the
      // wrong side would give an angle near pi and still fail.
      ASSERT_LT(zoLinear::angle(n, zoLinear::cross(e1, e2)), 1e-3) << k.name << " triangle " << t;
    }
  }
}

TEST(MeshTransform, NoticesOfTheMeshForms) {
  AffineMatrixFlt const m = generalMatrix();
  // A point mesh without normals: positions only, no normals mark.
  PointMesh points(2);
  // Vertex 0 is left at the origin, so that its image is the matrix's translation alone.
  points.getVertices()[1].set(1, 2, 3);
  NoticeRecorder pointNotices(points);
  zoGeom::meshTransform(points, m);
  ASSERT_EQ(pointNotices.notices.size(), 1u);
  EXPECT_EQ(pointNotices.notices[0].type, 0);
  EXPECT_FALSE(pointNotices.notices[0].normalsModified);
  // m[9] is -3, the x translation; the rotation and the scale have no effect on the origin.
  EXPECT_NEAR(points.getVertices()[0].x, m[9], 1e-6);
  EXPECT_EQ(points.getNormals(), nullptr);

  // A compact mesh with neither vertex nor triangle normals marks neither.
  CompactMesh bare;
  zoGeom::constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 2, bare);
  // The sphere comes with vertex normals, so they are removed to get a mesh without either kind.
  // The transform must then neither mark normals nor create them.
  bare.deleteNormals();
  NoticeRecorder bareNotices(bare);
  zoGeom::meshTransform(bare, m);
  ASSERT_EQ(bareNotices.notices.size(), 1u);
  EXPECT_EQ(bareNotices.notices[0].type, 0);
  EXPECT_FALSE(bareNotices.notices[0].normalsModified);
  EXPECT_FALSE(bareNotices.notices[0].triangleNormalsModified);
  EXPECT_EQ(bare.getNormals(), nullptr);
  EXPECT_EQ(bare.getTriangleNormals(), nullptr);
}

TEST(MeshTransform, TwoDimensionalKindsAndAttributes) {
  // Kind 0: x*s + t; kind 1: (x + t)*s. With s = 2, t = 3 and x = 5: 13 and 16; y with
  // s = 0.5, t = -1 and y = 4: 1 and 1.5.
  Transform2d t;
  t.sx = 2;
  t.sy = 0.5f;
  t.tx = 3;
  t.ty = -1;
  t.kind = 0;
  std::vector<float> p = {5, 4};
  zoGeom::meshTransform2d(p.data(), 1, t);
  EXPECT_EQ(p, (std::vector<float>{13, 1}));
  t.kind = 1;
  p = {5, 4};
  zoGeom::meshTransform2d(p.data(), 1, t);
  EXPECT_EQ(p, (std::vector<float>{16, 1.5f}));

  // The mesh form, attribute by attribute. "plain" means the identity of kind 1, which is
  // skipped; the identity of kind 0 still runs and announces.
  Transform2d identity0;
  identity0.kind = 0;
  // The default values are scale 1, translation 0 and kind 1.
  Transform2d const identity1;
  Transform2d shift;
  shift.kind = 0;
  shift.tx = 1;
  struct Case {
    char const* name;
    int dim;
    char const* lookup;
    Transform2d transform;
    bool changed;
    int notice; // -1 none, 0 UVs, 1 STs, 2 named attribute
  };
  std::vector<Case> const cases = {
      {"uvs", 2, "uvs", shift, true, 0},
      {"sts", 2, "sts", shift, true, 1},
      // Any other two-dimensional attribute is announced by name.
      {"offsets", 2, "offsets", shift, true, 2},
      {"uvs", 2, "uvs", identity0, false, 0},
      {"uvs", 2, "uvs", identity1, false, -1},
      {"position3", 3, "position3", shift, false, -1},
      {"uvs", 2, "missing", shift, false, -1},
  };
  for (Case const& c : cases) {
    PointMesh mesh(4);
    float* data = mesh.allocAttributes(c.name, c.dim)->getData();
    // Values count up from 0, so the first point has x = 0 and y = 1. The shift adds 1 to x alone,
    // which makes both 1; the checks below read exactly these two numbers.
    for (int k = 0; k < 4 * c.dim; ++k)
      data[k] = static_cast<float>(k);
    NoticeRecorder notices(mesh);
    zoGeom::meshTransform2d(mesh, c.lookup, c.transform);
    std::string const label = std::string(c.name) + " via " + c.lookup;
    // Read back under the stored name and not the lookup name, because in the "missing" case the
    // lookup names no attribute and the stored one must be untouched.
    EXPECT_EQ(mesh.getAttributes(c.name)->getData()[0], c.changed ? 1.0f : 0.0f) << label;
    EXPECT_EQ(mesh.getAttributes(c.name)->getData()[1], 1.0f) << label;
    if (c.notice < 0) {
      EXPECT_TRUE(notices.notices.empty()) << label;
      // Without a notice there is no entry to inspect, and notices[0] below would read past the
      // end.
      continue;
    }
    ASSERT_EQ(notices.notices.size(), 1u) << label;
    zoGeomTest::Notice const& n = notices.notices[0];
    // Attribute changes carry type 2, where the position changes in the tests above carry type 0.
    EXPECT_EQ(n.type, 2) << label;
    EXPECT_EQ(n.uvsModified, c.notice == 0) << label;
    EXPECT_EQ(n.stsModified, c.notice == 1) << label;
    EXPECT_EQ(n.attribs,
              c.notice == 2 ? std::vector<std::string>{c.name} : std::vector<std::string>{})
        << label;
  }
}

TEST(MeshTransform, ChangeOfBasisMapsOneRangeOntoTheOther) {
  using zoLinear::Point2;
  using zoLinear::Range2d;
  struct Case {
    char const* name;
    Range2d from, to;
    std::vector<float> in, out; // xy pairs
  };
  std::vector<Case> const cases = {
      {"corners and centre",
       Range2d(Point2(1, -1), Point2(3, 1)),
       Range2d(Point2(0, 10), Point2(1, 20)),
       {1, -1, 3, 1, 2, 0},
       {0, 10, 1, 20, 0.5f, 15}},
      {"onto the unit square",
       Range2d(Point2(-4, 100), Point2(4, 300)),
       Range2d::unitSquare,
       {-4, 100, 4, 300, 0, 200},
       {0, 0, 1, 1, 0.5f, 0.5f}},
      // A flat source axis keeps scale 1 and carries its minimum onto the target's.
      {"flat source axis",
       Range2d(Point2(2, 5), Point2(4, 5)),
       Range2d(Point2(0, 1), Point2(1, 3)),
       {2, 5, 4, 6},
       {0, 1, 1, 2}},
      // An empty range on either side gives the identity.
      {"empty source", Range2d(), Range2d::unitSquare, {7, -8}, {7, -8}},
  };
  for (Case const& c : cases) {
    // In kind 0 form the scale is the ratio of the sizes and the shift is to.min - from.min *
    // scale. In the first case x has scale 1/2 and shift -0.5, so 2 goes to 0.5; y has scale 5 and
    // shift 15, so 0 goes to 15. The flat y axis keeps scale 1 and gets shift 1 - 5 = -4, so 6
    // goes to 2.
    Transform2d const t = zoGeom::changeOfBasis2d(c.from, c.to);
    EXPECT_EQ(t.kind, 0) << c.name;
    std::vector<float> p = c.in;
    zoGeom::meshTransform2d(p.data(), static_cast<int>(p.size() / 2), t);
    // The tolerance grows with the expected value and never falls below 1e-5; for 20 it is 2.1e-4.
    for (std::size_t k = 0; k < p.size(); ++k)
      EXPECT_NEAR(p[k], c.out[k], 1e-5f * (1.0f + std::fabs(c.out[k]))) << c.name << " " << k;
  }
}

TEST(MeshTransform, HalfEdgeMeshWholeAndByEntity) {
  using zoGeom::TopoMesh;
  using zoGeom::TopoMeshEntity;
  using zoLinear::Point;
  //   c---d    Two triangles (a, b, c) and (c, b, d) sharing the edge b-c, and an isolated
  //  / \ /     vertex e that no face holds.
  // a---b
  TopoMesh mesh;
  auto a = mesh.allocVertex(Point(0, 0, 0)), b = mesh.allocVertex(Point(2, 0, 0));
  auto c = mesh.allocVertex(Point(1, 1, 0)), d = mesh.allocVertex(Point(3, 1, 0));
  auto e = mesh.allocVertex(Point(9, 9, 9));
  auto f0 = mesh.allocTriangle(a, b, c);
  auto f1 = mesh.allocTriangle(c, b, d);
  // Pairing must come before the edge is fetched, since the first case needs bc.twin() to exist;
  // the ASSERT guards that.
  zoGeom::meshTwin(mesh);
  zoGeom::TopoMeshEdge const bc = f0.adjacent(b);
  ASSERT_TRUE(bc.twin());
  zoLinear::AffineMatrix shift;
  shift[9] = 1.0;

  std::vector<zoGeom::TopoMeshVertex> const all = {a, b, c, d, e};
  // Positions are copied by value here, so they can be put back before each case.
  std::vector<Point> const start = {a.point(), b.point(), c.point(), d.point(), e.point()};
  struct Case {
    char const* name;
    std::vector<TopoMeshEntity> entities;
    std::vector<int> moved; // 1 when the vertex must be moved once
  };
  std::vector<Case> const cases = {
      {"edge and its twin", {bc, bc.twin()}, {0, 1, 1, 0, 0}},
      {"two faces sharing two vertices", {f0, f1}, {1, 1, 1, 1, 0}},
      {"vertex twice, then its face", {c, c, f0}, {1, 1, 1, 0, 0}},
      {"null entity and a vertex", {TopoMeshEntity(), d}, {0, 0, 0, 1, 0}},
      {"nothing", {}, {0, 0, 0, 0, 0}},
  };
  for (Case const& k : cases) {
    // The cases share one mesh, so earlier moves are undone first. The counter is attached
    // afterwards so that it cannot count the resets.
    for (std::size_t i = 0; i < all.size(); ++i)
      mesh.setPoint(all[i], start[i]);
    zoTest::TopoNoticeCounter notices(mesh);
    zoGeom::meshTransform(mesh, k.entities, shift);
    // A vertex reached through several entities must move once: b and c belong to both faces, and
    // a second move would put them at start + 2. Small whole numbers are exact in double, so
    // equality is fine.
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(all[i].point().x, start[i].x + k.moved[i]) << k.name << " vertex " << i;
    // One notice comes per call, however many entities are listed, and also for an empty list.
    EXPECT_EQ(notices.types, std::vector<int>{0}) << k.name;
  }

  // The whole mesh, isolated vertex included; the identity still announces.
  for (std::size_t i = 0; i < all.size(); ++i)
    mesh.setPoint(all[i], start[i]);
  zoTest::TopoNoticeCounter notices(mesh);
  zoGeom::meshTransform(mesh, shift);
  // The half-edge form gives a notice for the identity too, unlike the compact form above, so two
  // notices are expected while the points have moved by 1 in total.
  zoGeom::meshTransform(mesh, zoLinear::AffineMatrix::Identity);
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i].point().x, start[i].x + 1) << "vertex " << i;
  EXPECT_EQ(notices.types, (std::vector<int>{0, 0}));
}

namespace {

// The order in which meshes announce changes, across several meshes.
class NoticeOrder {
public:
  void listen(zoGeom::Entity const& entity) {
    // Clients are held by pointer because the signal is given a reference to the client, which
    // must stay valid when the vector grows and moves its elements.
    m_clients.emplace_back(new zoRTB::SignalClient);
    // The callback keeps this, so a NoticeOrder must not be copied, moved or destroyed while it is
    // still connected.
    entity.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::EntityModification&, NoticeOrder>(this,
                                                                               &NoticeOrder::note),
        *m_clients.back());
  }
  void note(zoGeom::EntityModification& mod) {
    // The cast gives null for a modification that is not a mesh modification; a null entry is
    // still added, so an unexpected notice would show in the order.
    auto* m = dynamic_cast<zoGeom::MeshModification*>(&mod);
    meshes.push_back(m ? m->getMesh() : nullptr);
  }
  // Pointers to the announcing meshes in the order of their notices; they are not owned.
  std::vector<zoGeom::PointMesh*> meshes;

private:
  std::vector<std::unique_ptr<zoRTB::SignalClient>> m_clients;
};

// Fills each kind of array the swap has to carry. The vertices form a 3 x 2 grid at z = 0.5, so
// vertex 4 is at (1, 1, 0.5). Triangle normals are computed after the triangles are set, since
// they depend on them, and the selection is sized before a bit is set.
CompactMesh richMesh() {
  CompactMesh mesh(6);
  for (int k = 0; k < 6; ++k)
    mesh.getVertices()[k].set(static_cast<float>(k % 3), static_cast<float>(k / 3), 0.5f);
  int const corners[] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
  mesh.copyTriangles(4, corners);
  zoGeomTest::addTaggedVertexData(mesh, true);
  zoGeom::meshComputeTriangleNormals(mesh);
  mesh.resizeLineArray(2);
  mesh.getLines()[0].set(0, 2);
  mesh.getLines()[1].set(3, 5);
  zoGeomTest::setRows(mesh.getLineStrips(), {{0, 1, 2}});
  zoGeomTest::setRows(mesh.getTriStrips(), {{0, 1, 3, 4}});
  zoGeomTest::setRows(mesh.getTriFans(), {{1, 0, 3, 4}});
  zoGeomTest::setRows(mesh.getPolys(), {{0, 1, 4, 3}});
  mesh.getSelectedTriangles().resize(4);
  mesh.getSelectedTriangles().set(2);
  return mesh;
}

// One triangle without lines, strips, fans, polygons or triangle normals, so that a swap between
// two such meshes must leave those marks unset.
CompactMesh plainMesh() {
  CompactMesh mesh(3);
  mesh.getVertices()[1].set(1, 0, 0);
  mesh.getVertices()[2].set(0, 1, 0);
  int const corners[] = {0, 1, 2};
  mesh.copyTriangles(1, corners);
  return mesh;
}

// Every array and attribute of x equals the one of y, bit for bit.
void expectSameContent(CompactMesh const& x, CompactMesh const& y, char const* label) {
  // The counts and names are asserted before data is read, because the memcmp calls take their
  // lengths from x alone. A failed ASSERT returns from this helper only, and the calling test
  // continues.
  ASSERT_EQ(x.getNumVertices(), y.getNumVertices()) << label;
  ASSERT_EQ(x.getAttributeNames(), y.getAttributeNames()) << label;
  for (zoString::CString const& name : x.getAttributeNames()) {
    zoGeom::MeshAttributes const* ax = x.getAttributes(name);
    zoGeom::MeshAttributes const* ay = y.getAttributes(name);
    ASSERT_EQ(ax->getDimension(), ay->getDimension()) << label << " " << name.c_str();
    EXPECT_EQ(0, std::memcmp(ax->getData(), ay->getData(),
                             sizeof(float) * ax->getDimension() * x.getNumVertices()))
        << label << " " << name.c_str();
  }
  EXPECT_EQ(x.getNormalsComputed(), y.getNormalsComputed()) << label;
  EXPECT_EQ(zoGeomTest::trianglesOf(x), zoGeomTest::trianglesOf(y)) << label;
  ASSERT_EQ(x.hasTriangleNormals(), y.hasTriangleNormals()) << label;
  // Triangle normals are optional. Both meshes agree on having them at this point, so the arrays
  // are read only when both exist.
  if (x.hasTriangleNormals()) {
    EXPECT_EQ(0, std::memcmp(x.getTriangleNormals(), y.getTriangleNormals(),
                             sizeof(float) * 3 * x.getNumTriangles()))
        << label;
  }
  EXPECT_EQ(zoGeomTest::linesOf(x), zoGeomTest::linesOf(y)) << label;
  EXPECT_EQ(zoGeomTest::rowsOf(x.getLineStrips()), zoGeomTest::rowsOf(y.getLineStrips())) << label;
  EXPECT_EQ(zoGeomTest::rowsOf(x.getTriStrips()), zoGeomTest::rowsOf(y.getTriStrips())) << label;
  EXPECT_EQ(zoGeomTest::rowsOf(x.getTriFans()), zoGeomTest::rowsOf(y.getTriFans())) << label;
  EXPECT_EQ(zoGeomTest::rowsOf(x.getPolys()), zoGeomTest::rowsOf(y.getPolys())) << label;
  EXPECT_EQ(x.getSelectedTriangles().size(), y.getSelectedTriangles().size()) << label;
  EXPECT_EQ(x.getSelectedTriangles().count(), y.getSelectedTriangles().count()) << label;
}

} // namespace

TEST(MeshSwap, SwapsEveryArrayAndNotifiesBoth) {
  struct Case {
    char const* name;
    bool aRich;
    bool bRich;
  };
  for (Case const& c :
       {Case{"rich with plain", true, false}, Case{"plain with plain", false, false}}) {
    CompactMesh a = c.aRich ? richMesh() : plainMesh();
    CompactMesh b = c.bRich ? richMesh() : plainMesh();
    // Copies are taken before the swap and before the recorders are attached; afterwards a is
    // compared with the old b, and b with the old a.
    CompactMesh const aBefore = a, bBefore = b;
    NoticeRecorder aNotices(a), bNotices(b);
    NoticeOrder order;
    order.listen(a);
    order.listen(b);
    zoGeom::meshSwap(a, b);
    expectSameContent(a, bBefore, c.name);
    expectSameContent(b, aBefore, c.name);
    // The mesh objects stay where they are and exchange content, so the addresses still tell them
    // apart: a must announce first, then b.
    EXPECT_EQ(order.meshes, (std::vector<zoGeom::PointMesh*>{&a, &b})) << c.name;
    ASSERT_EQ(aNotices.notices.size(), 1u) << c.name;
    ASSERT_EQ(bNotices.notices.size(), 1u) << c.name;
    // Names of either mesh, as sets: the rich one has all per-vertex kinds plus three named.
    std::vector<std::string> names;
    // Collects the union of both meshes' attribute names without repeats. After the swap the union
    // is the same as before it.
    for (CompactMesh const* m : {&a, &b})
      for (zoString::CString const& n : m->getAttributeNames())
        if (std::find(names.begin(), names.end(), n.c_str()) == names.end())
          names.push_back(n.c_str());
    std::sort(names.begin(), names.end());
    bool const rich = c.aRich || c.bRich;
    // Both notices must carry the same marks. The mesh that gave up its lines or attributes has
    // changed just as much as the one that received them, so one rich side is enough to set the
    // marks on both.
    for (zoGeomTest::Notice const* n : {&aNotices.notices[0], &bNotices.notices[0]}) {
      EXPECT_EQ(n->type, 1) << c.name;
      std::vector<std::string> marked = n->attribs;
      // Sorting makes the order of marking irrelevant, but repeats stay, so a name marked twice
      // would fail the comparison.
      std::sort(marked.begin(), marked.end());
      EXPECT_EQ(marked, names) << c.name;
      EXPECT_EQ(n->linesModified, rich) << c.name;
      EXPECT_EQ(n->lineStripsModified, rich) << c.name;
      EXPECT_EQ(n->stripsAndFansModified, rich) << c.name;
      EXPECT_EQ(n->polysModified, rich) << c.name;
      EXPECT_EQ(n->triangleNormalsModified, rich) << c.name;
      EXPECT_FALSE(n->hasRemap) << c.name;
    }
  }
}
