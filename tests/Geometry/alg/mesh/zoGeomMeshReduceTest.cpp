#include "Geometry/alg/mesh/zoGeomMeshReduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::SurfaceReport;
using zoGeomTest::surfaceReport;
using zoLinear::Point;

namespace {

using Key = std::tuple<float, float, float>;
Key keyOf(MeshVertex const& v) { return Key(v.x, v.y, v.z); }

// Every vertex of after is a vertex of before (no vertex moves), each at most once, and the
// removed points are exactly the vertices of before that are gone.
void expectSubsetOfInput(CompactMesh const& before, CompactMesh const& after,
                         zo::vector<Point> const& removed) {
  std::map<Key, int> count;
  for (int i = 0; i < before.getNumVertices(); ++i)
    ++count[keyOf(before.getVertices()[i])];
  for (int i = 0; i < after.getNumVertices(); ++i)
    ASSERT_GT(count[keyOf(after.getVertices()[i])]--, 0)
        << "vertex " << i << " is not an input vertex";
  for (Point const& p : removed)
    ASSERT_GT(count[Key(float(p.x), float(p.y), float(p.z))]--, 0)
        << "removed point not an input vertex";
  for (auto const& [k, n] : count)
    ASSERT_EQ(n, 0);
  EXPECT_EQ(after.getNumVertices() + static_cast<int>(removed.size()), before.getNumVertices());
}

double pointTriangleDistance(Point const& p, MeshVertex const& a, MeshVertex const& b,
                             MeshVertex const& c) {
  Point const A(a.x, a.y, a.z), B(b.x, b.y, b.z), C(c.x, c.y, c.z);
  MeshCoordBase coord;
  if (!coord.projectBase(A, B, C, p)) // degenerate: its corners still bound the distance
    return std::min({(A - p).length(), (B - p).length(), (C - p).length()});
  return (coord.evaluateBase(A, B, C) - p).length();
}

// Distance from p to the mesh by trying every triangle.
double bruteDistance(CompactMesh const& mesh, Point const& p) {
  double best = HUGE_VAL;
  MeshVertex const* v = mesh.getVertices();
  for (int t = 0; t < mesh.getNumTriangles(); ++t) {
    MeshTriangle const& tri = mesh.getTriangles()[t];
    best = std::min(best, pointTriangleDistance(p, v[tri.v0], v[tri.v1], v[tri.v2]));
  }
  return best;
}

double diagonal(CompactMesh const& mesh) {
  float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  for (int i = 0; i < mesh.getNumVertices(); ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], (&mesh.getVertices()[i].x)[k]);
      hi[k] = std::max(hi[k], (&mesh.getVertices()[i].x)[k]);
    }
  return std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) +
                   double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// nx x ny vertices on a gentle wave over [0, nx - 1] x [0, ny - 1] (no two vertices equally
// flat by symmetry of a plane), quads split along one diagonal.
void buildWave(int nx, int ny, double scale, CompactMesh& mesh) {
  mesh = CompactMesh(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      mesh.getVertices()[j * nx + i].set(
          float(scale * i), float(scale * j),
          float(scale * 0.3 * std::sin(0.37 * i) * std::cos(0.23 * j + 0.1 * i)));
  std::vector<int> corners;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      int const a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
}

} // namespace

// A flat grid in z = 0 at three scales: the tolerance reduction removes interior vertices only,
// every removed point lies on the result (deviation 0 up to rounding), and the border stays.
TEST(MeshReduce, FlatGridLosesInteriorVerticesOnly) {
  for (double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    CompactMesh grid;
    zoGeomTest::buildGrid(12, grid);
    for (int i = 0; i < grid.getNumVertices(); ++i) {
      grid.getVertices()[i].x *= float(scale);
      grid.getVertices()[i].y *= float(scale);
    }
    CompactMesh mesh = grid;
    zoUtil::Progress progress;
    zo::vector<Point> removed;
    double const deviation = meshReduceWithTolerance(mesh, 1e-6 * scale, progress, removed);
    EXPECT_LE(deviation, 1e-9 * scale);
    // Of the 121 interior vertices the first iteration takes an independent set of 36 (equal
    // flatness goes by index); later ones stop at vertices left in the middle of a square of
    // neighbours, where every flip would make a degenerate triangle.
    EXPECT_GE(removed.size(), 36u);
    expectSubsetOfInput(grid, mesh, removed);
    // The 48 border vertices (x or y at 0 or 12) are all still there, and still the border.
    int border = 0;
    for (int i = 0; i < mesh.getNumVertices(); ++i) {
      MeshVertex const& v = mesh.getVertices()[i];
      border += (v.x == 0 || v.y == 0 || v.x == float(12 * scale) || v.y == float(12 * scale));
    }
    EXPECT_EQ(border, 48);
    SurfaceReport const r = surfaceReport(mesh, false);
    EXPECT_EQ(r.boundaryEdges, 48);
    EXPECT_EQ(r.badEdges, 0);
    EXPECT_EQ(r.euler(), 1);
    EXPECT_TRUE(mesh.getSelectedVertices().count() == 0 &&
                mesh.getSelectedTriangles().count() == 0);
  }
}

// 1000 vertices (40 x 25) to a fraction of 0.25: selection stops once the count would reach
// 250, so no iteration takes it below 250, and the run ends at 250 or when an iteration removes
// under 1 % (2 of about 250). Progress is set at multiples of 100 removals only, as q / 750.
// On one thread and on several.
TEST(MeshReduce, ThousandVerticesToAQuarter) {
  for (int threads : {1, 4}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    CompactMesh wave;
    buildWave(40, 25, 1.0, wave);
    CompactMesh mesh = wave;
    zoUtil::Progress progress;
    zo::vector<Point> removed = {Point(7, 7, 7)};
    meshReduceToFraction(mesh, 0.25, progress, removed);
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front().x, 7.0); // appended after what it held
    removed.erase(removed.begin());
    EXPECT_GE(mesh.getNumVertices(), 250);
    EXPECT_LE(mesh.getNumVertices(), 253);
    expectSubsetOfInput(wave, mesh, removed);
    SurfaceReport const r = surfaceReport(mesh, false);
    EXPECT_EQ(r.badEdges, 0);
    EXPECT_EQ(r.euler(), 1);
    EXPECT_EQ(r.boundaryEdges, 2 * (39 + 24));
    double const hundreds = progress.value() * 750 / 100;
    EXPECT_NEAR(hundreds, std::round(hundreds), 1e-9);
    EXPECT_EQ(std::round(hundreds), std::floor(removed.size() / 100.0));
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

// The bunny to a tenth stays closed, manifold, oriented with Euler characteristic 2, and keeps
// its UVs and colours with their vertices, on one thread and on all.
TEST(MeshReduce, BunnyToATenthStaysAClosedSurface) {
  ZO_REQUIRE_MESHES();
  for (int threads : {1, 0}) {
    zoUtil::ThreadPool::setSharedThreadCount(threads);
    CompactMesh bunny;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
    ASSERT_EQ(surfaceReport(bunny, false).euler(), 2);
    // Per-vertex data that names its vertex, to see it travel with it.
    bunny.allocUVArray();
    for (int i = 0; i < bunny.getNumVertices(); ++i) {
      bunny.getUVs()[i].u = float(i);
      bunny.getUVs()[i].v = bunny.getVertices()[i].x;
    }
    CompactMesh mesh = bunny;
    zoUtil::Progress progress;
    zo::vector<Point> removed;
    meshReduceToFraction(mesh, 0.1, progress, removed);
    int const target = bunny.getNumVertices() / 10;
    EXPECT_GE(mesh.getNumVertices(), target);
    EXPECT_LE(mesh.getNumVertices(), target + target / 100 + 1);
    expectSubsetOfInput(bunny, mesh, removed);
    SurfaceReport const r = surfaceReport(mesh, false);
    EXPECT_TRUE(r.closed());
    EXPECT_EQ(r.euler(), 2);
    for (int i = 0; i < mesh.getNumVertices(); ++i) {
      int const was = int(mesh.getUVs()[i].u);
      ASSERT_TRUE(was >= 0 && was < bunny.getNumVertices());
      ASSERT_EQ(keyOf(mesh.getVertices()[i]), keyOf(bunny.getVertices()[was]));
    }
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

// Tolerance mode on the elephant at 0.3 % of the diagonal: every removed point lies within the
// tolerance of the result and within the returned deviation (by brute force over all
// triangles). Refused retriangulations put vertices back; they keep their own UVs.
TEST(MeshReduce, ToleranceBoundsEveryRemovedPoint) {
  ZO_REQUIRE_MESHES();
  CompactMesh input;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("elephant.obj"), input));
  input.allocUVArray();
  for (int i = 0; i < input.getNumVertices(); ++i)
    input.getUVs()[i].u = float(i);
  double const tol = 0.003 * diagonal(input);
  CompactMesh mesh = input;
  zoUtil::Progress progress;
  zo::vector<Point> removed;
  double const deviation = meshReduceWithTolerance(mesh, tol, progress, removed);
  ASSERT_GT(removed.size(), 100u);
  EXPECT_LE(deviation, tol);
  expectSubsetOfInput(input, mesh, removed);
  double worst = 0.0;
  for (Point const& p : removed)
    worst = std::max(worst, bruteDistance(mesh, p));
  EXPECT_LE(worst, deviation * (1 + 1e-9) + 1e-12 * tol);
  for (int i = 0; i < mesh.getNumVertices(); ++i)
    ASSERT_EQ(keyOf(mesh.getVertices()[i]), keyOf(input.getVertices()[int(mesh.getUVs()[i].u)]));
  EXPECT_EQ(surfaceReport(mesh, false).euler(), surfaceReport(input, false).euler());
}

// What reduces nothing: a tolerance of 0 admits no candidate (one flatness pass, iterations(0),
// deviation 0); a fraction of 1 computes nothing; a strip of one row of quads has only
// boundary vertices, so no candidate, and the reduced-from line shows equal counts.
TEST(MeshReduce, NothingToRemove) {
  CompactMesh wave;
  buildWave(10, 10, 1.0, wave);
  zoUtil::Progress progress;
  zo::vector<Point> removed;
  {
    zoTest::DebugCapture capture(debugChannel());
    CompactMesh mesh = wave;
    EXPECT_EQ(meshReduceWithTolerance(mesh, 0.0, progress, removed), 0.0);
    EXPECT_EQ(mesh.getNumVertices(), 100);
    EXPECT_NE(capture.text().find("MeshReduce: flatness computed in"), std::string::npos);
    EXPECT_NE(capture.text().find("MeshReduce: reduced from 100 vertices to 100 vertices:"),
              std::string::npos);
    EXPECT_NE(capture.text().find("meshReduce: iterations(0):"), std::string::npos);
  }
  {
    zoTest::DebugCapture capture(debugChannel());
    CompactMesh mesh = wave;
    meshReduceToFraction(mesh, 1.0, progress, removed);
    meshReduceToFraction(mesh, NAN, progress, removed);
    EXPECT_EQ(mesh.getNumVertices(), 100);
    EXPECT_EQ(capture.text().find("flatness"), std::string::npos);
  }
  {
    zoTest::DebugCapture capture(debugChannel());
    CompactMesh strip;
    buildWave(10, 2, 1.0, strip);
    meshReduceToFraction(strip, 0.0, progress, removed);
    EXPECT_EQ(strip.getNumVertices(), 20);
    EXPECT_NE(capture.text().find("reduced from 20 vertices to 20 vertices"), std::string::npos);
  }
  EXPECT_TRUE(removed.empty());
}

// Cancelled before it starts, the fraction reduction stops its first pass at the 100th removal
// and commits it: exactly 100 vertices go and the bunny stays closed.
TEST(MeshReduce, CancelledPassIsCommittedOnce) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  CompactMesh mesh = bunny;
  zoUtil::Progress progress;
  progress.cancel();
  zo::vector<Point> removed;
  meshReduceToFraction(mesh, 0.1, progress, removed);
  EXPECT_EQ(removed.size(), 100u);
  expectSubsetOfInput(bunny, mesh, removed);
  SurfaceReport const r = surfaceReport(mesh, false);
  EXPECT_TRUE(r.closed());
  EXPECT_EQ(r.euler(), 2);
}
