#include "Geometry/alg/mesh/zoGeomMeshCollar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshCurve.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshCollar;
using zoGeom::MeshCoord;
using zoLinear::Point;
using zoLinear::Vector;
using Frames = zo::vector<MeshCollar::Point>;

struct Scene {
  CompactMesh mesh;
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::MeshBoundaries loops;
  void build() {
    zoGeom::meshAdjTris(mesh, adj);
    zoGeom::meshAdjVertices(mesh, adj, adjV);
    zoGeom::meshComputeBoundary(mesh, adj, adjV, loops);
  }
  // The coordinate of vertex v on the first triangle that has it.
  MeshCoord at(int v) const {
    int const* t = mesh.getTrianglesRaw();
    for (int i = 0; i < mesh.getNumTriangles(); ++i)
      for (int k = 0; k < 3; ++k)
        if (t[3 * i + k] == v)
          return MeshCoord(k == 0, k == 1, k == 2, i);
    return MeshCoord();
  }
  // The coordinate of p on the first triangle holding it.
  MeshCoord at(Point const& p) const {
    for (int i = 0; i < mesh.getNumTriangles(); ++i) {
      MeshCoord c;
      if (c.project(i, mesh.getVerticesRaw(), mesh.getTrianglesRaw(), p) &&
          zoLinear::distance(c.evaluate(mesh.getVerticesRaw(), mesh.getTrianglesRaw()), p) < 1e-9)
        return c;
    }
    return MeshCoord();
  }
  // The loop holding vertex v.
  int loopOf(int v) const {
    for (int i = 0; i < loops.size(); ++i)
      for (int const* x = loops.getStart(i); x != loops.getEnd(i); ++x)
        if (*x == v)
          return i;
    return -1;
  }
};

Point pos(MeshCollar::Point const& f) { return Point(f.position[0], f.position[1], f.position[2]); }
Vector nrm(MeshCollar::Point const& f) { return Vector(f.normal[0], f.normal[1], f.normal[2]); }
Vector side(MeshCollar::Point const& f) { return Vector(f.side[0], f.side[1], f.side[2]); }

// Unit square  3---2   triangles (0 1 2), (0 2 3), counter-clockwise from +z, so the boundary
//              | / |   half-edges run 0->1->2->3->0 (forward).
//              0---1
Scene square() {
  Scene s;
  s.mesh = zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
  s.build();
  return s;
}

TEST(MeshCollar, SquareBoundaryDistances) {
  Scene const s = square();
  ASSERT_EQ(s.loops.size(), 1);
  MeshCollar collar(s.mesh, s.adj, s.loops);
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(1), 0, true), 1.0);
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(1), 0, false), 3.0);
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(2), s.at(2), 0, true), 0.0);
  // Opposite corners: two sides either way, never the interior diagonal 0-2.
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(2), 0, true), 2.0);
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(2), 0, false), 2.0);
  // From the middle of side 0-1 to corner 2: half a side and one side; backward 2.5.
  MeshCoord const mid(0.5, 0.5, 0.0, 0);
  EXPECT_NEAR(collar.getDistance(mid, s.at(2), 0, true), 1.5, 1e-12);
  EXPECT_NEAR(collar.getDistance(mid, s.at(2), 0, false), 2.5, 1e-12);
  // Two points on the same side, in and against walking order.
  MeshCoord const quarter(0.75, 0.25, 0.0, 0);
  EXPECT_NEAR(collar.getDistance(quarter, mid, 0, true), 0.25, 1e-12);
  EXPECT_NEAR(collar.getDistance(quarter, mid, 0, false), 3.75, 1e-12);
  // Unusable input gives nothing: a point inside a face, no triangle, a boundary out of range.
  MeshCoord const inside(0.4, 0.3, 0.3, 0);
  EXPECT_EQ(collar.getDistance(inside, s.at(2), 0, true), 0.0);
  EXPECT_EQ(collar.getDistance(MeshCoord(1, 0, 0, -1), s.at(2), 0, true), 0.0);
  EXPECT_EQ(collar.getDistance(s.at(0), MeshCoord(1, 0, 0, 7), 0, true), 0.0);
  EXPECT_EQ(collar.getDistance(s.at(0), s.at(1), 1, true), 0.0);
  EXPECT_EQ(collar.getDistance(s.at(0), s.at(1), -1, true), 0.0);
  Frames f(3);
  collar.getPoints(inside, s.at(2), MeshCollar::Params(), 0, true, f);
  EXPECT_TRUE(f.empty());
}

// A 3 x 3 grid without its middle square has an outer and an inner loop; a walk from one to the
// other ends with nothing.
TEST(MeshCollar, EndsOnDifferentLoopsGiveNothing) {
  Scene s;
  zoGeomTest::buildGrid(3, s.mesh);
  std::vector<int> t(s.mesh.getTrianglesRaw(),
                     s.mesh.getTrianglesRaw() + 3 * s.mesh.getNumTriangles());
  t.erase(t.begin() + 3 * 8, t.begin() + 3 * 10); // square (1, 1) holds triangles 8 and 9
  s.mesh.copyTriangles(static_cast<int>(t.size() / 3), t.data());
  s.build();
  ASSERT_EQ(s.loops.size(), 2);
  MeshCollar collar(s.mesh, s.adj, s.loops);
  int const outer = 0, inner = 5; // (0, 0) and (1, 1)
  int const b = s.loopOf(outer);
  ASSERT_NE(b, s.loopOf(inner));
  for (bool forward : {true, false}) {
    EXPECT_EQ(collar.getDistance(s.at(outer), s.at(inner), b, forward), 0.0);
    Frames f;
    collar.getPoints(s.at(outer), s.at(inner), MeshCollar::Params(), b, forward, f);
    EXPECT_TRUE(f.empty());
  }
  // Along the outer loop all the way round but one side: 11.
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(4), b, false) +
                       collar.getDistance(s.at(0), s.at(4), b, true),
                   12.0);
}

// A 12 x 1 strip in z = 0; its side y = 0 runs forward from (0, 0) to (12, 0).
Scene strip() {
  Scene s;
  s.mesh.resizeVertexArray(26);
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 12; ++i)
      s.mesh.getVertices()[j * 13 + i].set(float(i), float(j), 0.0f);
  std::vector<int> t;
  for (int i = 0; i < 12; ++i)
    t.insert(t.end(), {i, i + 1, i + 14, i, i + 14, i + 13});
  s.mesh.copyTriangles(24, t.data());
  s.build();
  return s;
}

// Four intervals of 12: five points 3 apart, the ends exact; flat, so every normal is -z (the
// back of the +z faces), every side +y (into the strip) and the curvature 0, printed per point.
TEST(MeshCollar, StretchOfTwelveInFourIntervals) {
  Scene const s = strip();
  MeshCollar collar(s.mesh, s.adj, s.loops);
  ASSERT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(12), 0, true), 12.0);
  MeshCollar::Params params;
  params.useAllPathPoints = false;
  params.count = 4;
  params.computeCurvature = true;
  Frames f(2);
  testing::internal::CaptureStdout();
  collar.getPoints(s.at(0), s.at(12), params, 0, true, f);
  std::string const out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(f.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(zoLinear::distance(pos(f[k]), Point(3.0 * k, 0, 0)), 0.0, 1e-12) << k;
    EXPECT_NEAR(zoLinear::distance(Point() + nrm(f[k]), Point(0, 0, -1)), 0.0, 1e-12) << k;
    EXPECT_NEAR(zoLinear::distance(Point() + side(f[k]), Point(0, 1, 0)), 0.0, 1e-12) << k;
    EXPECT_EQ(f[k].curvature, 0.0);
  }
  EXPECT_EQ(pos(f[0]), Point(0, 0, 0));
  EXPECT_EQ(pos(f[4]), Point(12, 0, 0));
  EXPECT_EQ(out, "curvature: 0.000000\ncurvature: 0.000000\ncurvature: 0.000000\n"
                 "curvature: 0.000000\ncurvature: 0.000000\n");
  // Backward from (12, 0) to (0, 0) is the long way round: 12 + 1 + 12 + 1 - 12 ... = 14.
  EXPECT_DOUBLE_EQ(collar.getDistance(s.at(12), s.at(0), 0, true), 14.0);
}

// The end snap: with any interval count the walk ends on the stretch's end point itself, after
// n + 1 points spaced length / n; the default resamples into as many intervals as path points.
TEST(MeshCollar, ResamplingEndsExactlyOnTheEnd) {
  Scene const s = strip();
  MeshCollar collar(s.mesh, s.adj, s.loops);
  for (int n = 1; n <= 13; ++n) {
    MeshCollar::Params params;
    params.useAllPathPoints = false;
    params.count = n;
    Frames f;
    collar.getPoints(s.at(0), s.at(12), params, 0, true, f);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(n + 1)) << n;
    EXPECT_EQ(pos(f.back()), Point(12, 0, 0)) << n;
    for (int k = 0; k + 1 < n; ++k)
      EXPECT_NEAR(f[k + 1].position[0] - f[k].position[0], 12.0 / n, 1e-9) << n;
  }
  Frames f;
  collar.getPoints(s.at(0), s.at(12), MeshCollar::Params(), 0, true, f);
  EXPECT_EQ(f.size(), 14u); // 13 path points, 13 intervals
  // count 0 with useAllPathPoints off keeps the walked path.
  MeshCollar::Params zero;
  zero.useAllPathPoints = false;
  collar.getPoints(s.at(0), s.at(12), zero, 0, true, f);
  EXPECT_EQ(f.size(), 13u);
  // A vertex at infinity on the stretch: no finite step, so the walked path stays as it is
  // (the walk used to emit the same NaN point without end).
  Scene far = strip();
  far.mesh.getVertices()[5].set(std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
  MeshCollar farCollar(far.mesh, far.adj, far.loops);
  MeshCollar::Params four;
  four.useAllPathPoints = false;
  four.count = 4;
  farCollar.getPoints(far.at(0), far.at(12), four, 0, true, f);
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(pos(f.back()), Point(12, 0, 0));
}

// The profile case: rows of vertices at (0, 0, z), (1, 0, z), (2, 1, z) for z = 0, 1, 2, so the
// section across the boundary row (the plane z = const) meets the surface in (0, 0), (1, 0),
// (2, 1): d1 = 2 ((1, 0) - (0, 0)) = (2, 0), d2 = 2 ((2, 1) - (1, 0)) - d1 = (0, 2), curvature
// |d1 x d2| / |d1|^3 = 4 / 8 = 0.5 at each of the three points.
TEST(MeshCollar, ProfileCurvatureIsAHalf) {
  Scene s;
  float const rows[3][2] = {{0, 0}, {1, 0}, {2, 1}};
  s.mesh.resizeVertexArray(9);
  for (int z = 0; z <= 2; ++z)
    for (int r = 0; r < 3; ++r)
      s.mesh.getVertices()[z * 3 + r].set(rows[r][0], rows[r][1], float(z));
  std::vector<int> t;
  for (int z = 0; z < 2; ++z)
    for (int r = 0; r < 2; ++r) {
      int const a = z * 3 + r, b = a + 1, c = a + 3, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  s.mesh.copyTriangles(8, t.data());
  s.build();
  MeshCollar collar(s.mesh, s.adj, s.loops);
  bool const forward = collar.getDistance(s.at(0), s.at(6), 0, true) == 2.0;
  ASSERT_DOUBLE_EQ(collar.getDistance(s.at(0), s.at(6), 0, forward), 2.0);
  MeshCollar::Params params;
  params.useAllPathPoints = false;
  params.count = 2;
  params.computeCurvature = true;
  Frames f;
  testing::internal::CaptureStdout();
  collar.getPoints(s.at(0), s.at(6), params, 0, forward, f);
  std::string const out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(pos(f[1]), Point(0, 0, 1));
  for (auto const& fr : f)
    EXPECT_NEAR(fr.curvature, 0.5, 1e-12);
  EXPECT_EQ(out, "curvature: 0.500000\ncurvature: 0.500000\ncurvature: 0.500000\n");
}

// A spike: triangle A (0, 0), T (10, 0.5), B (0, 1), counter-clockwise, boundary A -> T -> B -> A.
// At the tip T the boundary turns back (cosine of the two edge directions about -0.995): a
// corner, so points on side A-T keep that side's own direction, z x (T - A) normalised, up to the
// tip. Averaging the two sides at T instead would give (-1, 0, 0), pointing back along the spike.
TEST(MeshCollar, BoundaryTurningBackIsACorner) {
  Scene s;
  s.mesh = zoGeomTest::meshFromCorners({0, 0, 0, 10, 0.5f, 0, 0, 1, 0}, {0, 1, 2});
  s.build();
  MeshCollar collar(s.mesh, s.adj, s.loops);
  MeshCollar::Params params;
  params.useAllPathPoints = false;
  params.count = 10;
  Frames f;
  collar.getPoints(s.at(0), s.at(1), params, 0, true, f);
  ASSERT_EQ(f.size(), 11u);
  Vector const own = zoLinear::Normal(Vector(-0.5, 10, 0));
  for (auto const& fr : f)
    EXPECT_NEAR(zoLinear::distance(Point() + side(fr), Point() + own), 0.0, 1e-6);
}

// The rim of an outward-facing open cylinder: every side direction runs up the wall (into the
// mesh) and every normal points into the cylinder, to the back of the wall.
TEST(MeshCollar, CylinderRimFrames) {
  Scene s;
  zoGeomTest::buildCylinder(1.0, 2.0, 16, 2, s.mesh);
  s.build();
  int const b = s.loopOf(0);
  ASSERT_GE(b, 0);
  MeshCollar collar(s.mesh, s.adj, s.loops);
  double const rimEdge = 2.0 * std::sin(3.14159265358979323846 / 16);
  bool const forward =
      std::fabs(collar.getDistance(s.at(0), s.at(4), b, true) - 4 * rimEdge) < 1e-5;
  Frames f;
  collar.getPoints(s.at(0), s.at(4), MeshCollar::Params(), b, forward, f);
  ASSERT_EQ(f.size(), 6u); // 5 path points, 5 intervals
  for (auto const& fr : f) {
    Point const p = pos(fr);
    EXPECT_NEAR(p.z, 0.0, 1e-7);
    EXPECT_NEAR(zoLinear::distance(Point() + side(fr), Point(0, 0, 1)), 0.0, 1e-6);
    Vector const inward = zoLinear::Normal(Vector(-p.x, -p.y, 0.0));
    EXPECT_NEAR(nrm(fr).z, 0.0, 1e-6);
    // A rim vertex has two triangles of one quad and one of the next, so its face-normal sum
    // leans towards the first by up to half a segment angle.
    EXPECT_GE(zoLinear::dot(nrm(fr), inward), std::cos(3.14159265358979323846 / 16));
  }
}

// Curves on a flat 4 x 4 grid along y = 1.5: normals -z (reversed area normals), sides
// direction x normal = (1, 0, 0) x (0, 0, -1) = (0, 1, 0); the first frame looks forward.
TEST(MeshCollar, CurveFramesAndStretchInEitherOrder) {
  Scene s;
  zoGeomTest::buildGrid(4, s.mesh);
  s.build();
  zo::vector<MeshCoord> coords;
  for (int i = 0; i <= 14; ++i)
    coords.push_back(s.at(Point(0.25 * (i + 1), 1.5, 0)));
  zoGeom::MeshCurve const curve(coords, false);
  MeshCollar collar(s.mesh, s.adj, s.loops);
  Frames all(1);
  collar.getPoints(MeshCollar::Params(), curve, all);
  ASSERT_EQ(all.size(), 16u); // appended behind the one already there
  for (std::size_t k = 1; k < all.size(); ++k) {
    EXPECT_NEAR(zoLinear::distance(pos(all[k]), Point(0.25 * k, 1.5, 0)), 0.0, 1e-9);
    EXPECT_NEAR(zoLinear::distance(Point() + nrm(all[k]), Point(0, 0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(zoLinear::distance(Point() + side(all[k]), Point(0, 1, 0)), 0.0, 1e-12);
  }
  // The stretch between x = 1.1 and x = 2.9: the ends put in front and behind the path points
  // 1.25 .. 2.75 between them; the same whichever end comes first.
  MeshCoord const a = s.at(Point(1.1, 1.5, 0)), b = s.at(Point(2.9, 1.5, 0));
  Frames ab, ba;
  collar.getPoints(a, b, MeshCollar::Params(), curve, ab);
  collar.getPoints(b, a, MeshCollar::Params(), curve, ba);
  ASSERT_EQ(ab.size(), 9u);
  EXPECT_NEAR(ab.front().position[0], 1.1, 1e-9);
  EXPECT_NEAR(ab.back().position[0], 2.9, 1e-9);
  ASSERT_EQ(ba.size(), ab.size());
  for (std::size_t k = 0; k < ab.size(); ++k)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(ab[k].position[c], ba[k].position[c]);
      EXPECT_EQ(ab[k].side[c], ba[k].side[c]);
    }
  // Equivalent ends give nothing; so does a coordinate off the mesh.
  Frames none;
  collar.getPoints(a, a, MeshCollar::Params(), curve, none);
  collar.getPoints(a, MeshCoord(1, 0, 0, -1), MeshCollar::Params(), curve, none);
  zo::vector<MeshCoord> bad = coords;
  bad[3] = MeshCoord(1, 0, 0, 99);
  collar.getPoints(MeshCollar::Params(), zoGeom::MeshCurve(bad, false), none);
  EXPECT_TRUE(none.empty());
  // One coordinate: one frame at it, its normal set, its side zero (no direction).
  Frames one;
  collar.getPoints(MeshCollar::Params(), zoGeom::MeshCurve({coords[2]}, false), one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].normal[2], -1.0, 1e-12);
  EXPECT_EQ(side(one[0]), Vector(0, 0, 0));
}

} // namespace
