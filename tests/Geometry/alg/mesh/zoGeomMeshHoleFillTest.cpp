#include "Geometry/alg/mesh/zoGeomMeshHoleFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

using namespace zoGeom;
using zoGeomTest::SurfaceReport;
using zoGeomTest::surfaceReport;

namespace {

// The mesh's derived data as meshHoleFill wants it.
struct Derived {
  explicit Derived(CompactMesh const& mesh) {
    meshAdjTris(mesh, adj);
    meshAdjVertices(mesh, adj, adjVertices);
    meshComputeBoundary(mesh, adj, adjVertices, boundaries);
  }
  MeshAdjTris adj;
  MeshAdjVertices adjVertices;
  MeshBoundaries boundaries;
};

zo::list<int> allHoles(MeshBoundaries const& b) {
  zo::list<int> holes;
  for (int i = 0; i < b.size(); ++i)
    holes.push_back(i);
  return holes;
}

int fill(CompactMesh& mesh, zo::list<int> const& holes, HoleQuality quality,
         zoUtil::Progress& progress) {
  Derived d(mesh);
  return meshHoleFill(mesh, d.adj, d.adjVertices, d.boundaries, holes, quality, progress);
}

int fillAll(CompactMesh& mesh, HoleQuality quality) {
  Derived d(mesh);
  zoUtil::Progress progress;
  return meshHoleFill(mesh, d.adj, d.adjVertices, d.boundaries, allHoles(d.boundaries), quality,
                      progress);
}

void buildMesh(CompactMesh& mesh, std::vector<float> const& xyz, std::vector<int> const& tris) {
  int const nv = static_cast<int>(xyz.size() / 3);
  mesh = CompactMesh(nv);
  for (int i = 0; i < nv; ++i)
    mesh.getVertices()[i].set(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  mesh.copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
}

// A unit sphere (latitude-longitude, b = 24) with every triangle whose corners all lie above
// z = 0.6 cut away: one round hole of radius 0.8 around the north pole.
void sphereWithHole(CompactMesh& mesh) {
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 24, mesh);
  std::vector<int> kept;
  for (int t = 0; t < mesh.getNumTriangles(); ++t) {
    MeshTriangle const& tri = mesh.getTriangles()[t];
    bool above = true;
    for (int c = 0; c < 3; ++c)
      above = above && mesh.getVertices()[tri[c]].z > 0.6f;
    if (!above)
      kept.insert(kept.end(), {tri.v0, tri.v1, tri.v2});
  }
  mesh.copyTriangles(static_cast<int>(kept.size() / 3), kept.data());
}

} // namespace

// Every hole of the real meshes with holes, at each quality: the result is closed, manifold,
// oriented one way, with the Euler characteristic of the closed surface of its genus.
TEST(MeshHoleFill, RealMeshesCloseToTheirGenus) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* file;
    int holes;
    int euler;
  } const cases[] = {{"elephant-with-holes.obj", 106, -4},
                     {"mech-holes-shark.obj", 4, 2},
                     {"ChineseDragon-10kv.obj", 2, 2},
                     {"open_cube.obj", 1, 2}};
  for (Case const& c : cases)
    for (HoleQuality q : {HoleTriangulate, HoleRefine, HoleFair}) {
      SCOPED_TRACE(testing::Message() << c.file << ", quality " << q);
      CompactMesh mesh;
      ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(c.file), mesh));
      Derived before(mesh);
      ASSERT_EQ(before.boundaries.size(), c.holes);
      EXPECT_EQ(fillAll(mesh, q), c.holes);
      SurfaceReport const r = surfaceReport(mesh, false);
      EXPECT_EQ(r.boundaryEdges, 0);
      EXPECT_EQ(r.badEdges, 0);
      EXPECT_EQ(r.euler(), c.euler);
      for (int i = 0; i < mesh.getNumVertices(); ++i)
        ASSERT_TRUE(std::isfinite(mesh.getVertices()[i].x) &&
                    std::isfinite(mesh.getVertices()[i].y) &&
                    std::isfinite(mesh.getVertices()[i].z));
    }
}

// Fairing rebuilds a spherical cap: refined only, the patch is flat and its middle lies about
// 0.4 below the sphere (1 - 0.6); faired, every new vertex lies within 0.1 of it (the uniform
// bi-Laplacian does not make a sphere exactly: 0.093 at b = 24). The faired result is the same
// on one thread and on several.
TEST(MeshHoleFill, FairingOnASphereStaysNearTheSphere) {
  auto worstRadialError = [](CompactMesh const& mesh, int from) {
    double worst = 0.0;
    for (int i = from; i < mesh.getNumVertices(); ++i) {
      MeshVertex const& p = mesh.getVertices()[i];
      double const r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      worst = std::max(worst, std::fabs(r - 1.0));
    }
    return worst;
  };
  {
    CompactMesh flat;
    sphereWithHole(flat);
    int const V = flat.getNumVertices();
    ASSERT_EQ(fillAll(flat, HoleRefine), 1);
    EXPECT_GT(worstRadialError(flat, V), 0.3);
  }
  std::vector<float> results[2];
  for (int pass = 0; pass < 2; ++pass) {
    zoUtil::ThreadPool::setSharedThreadCount(pass == 0 ? 1 : 4);
    CompactMesh mesh;
    sphereWithHole(mesh);
    int const V = mesh.getNumVertices();
    ASSERT_EQ(fillAll(mesh, HoleFair), 1);
    ASSERT_GT(mesh.getNumVertices(), V + 20);
    EXPECT_LT(worstRadialError(mesh, V), 0.1);
    SurfaceReport const r = surfaceReport(mesh, false);
    EXPECT_TRUE(r.closed());
    EXPECT_EQ(r.euler(), 2);
    results[pass].assign(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * mesh.getNumVertices());
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
  EXPECT_EQ(results[0], results[1]);
}

// An infinite position one ring outside the rim reaches the fairing system (the rim vertex's
// umbrella reads it): the solve cannot use it, and the new vertices keep finite positions.
TEST(MeshHoleFill, NonFiniteNeighbourNeverReachesNewVertices) {
  CompactMesh mesh;
  sphereWithHole(mesh);
  Derived d(mesh);
  ASSERT_EQ(d.boundaries.size(), 1);
  std::vector<int> const rim(d.boundaries.getStart(0), d.boundaries.getEnd(0));
  int const* row = nullptr;
  int const k = d.adjVertices.getNeighbours(rim[0], row);
  int outside = -1;
  for (int j = 0; j < k && outside < 0; ++j)
    if (std::find(rim.begin(), rim.end(), row[j]) == rim.end())
      outside = row[j];
  ASSERT_GE(outside, 0);
  mesh.getVertices()[outside].x = HUGE_VALF;
  int const V = mesh.getNumVertices();
  zoUtil::Progress progress;
  EXPECT_EQ(meshHoleFill(mesh, d.adj, d.adjVertices, d.boundaries, {0}, HoleFair, progress), 1);
  ASSERT_GT(mesh.getNumVertices(), V);
  for (int i = V; i < mesh.getNumVertices(); ++i) {
    MeshVertex const& p = mesh.getVertices()[i];
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
  }
}

// Cancelling while the second of two holes is worked on (here as its patch is paired, which
// prints meshTwin's line) leaves both holes open and returns 0.
TEST(MeshHoleFill, CancelDuringTheSecondHoleChangesNothing) {
  ZO_REQUIRE_MESHES();
  for (HoleQuality q : {HoleRefine, HoleFair}) {
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("mech-holes-shark.obj"), mesh));
    CompactMesh const original = mesh;
    zoUtil::Progress progress;
    int twins = 0;
    debugChannel().setSink([&](std::string const& line) {
      if (line.rfind("meshTwin:", 0) == 0 && ++twins == 3) // extract, hole 1, hole 2
        progress.cancel();
    });
    int const filled = fill(mesh, {0, 1}, q, progress);
    debugChannel().setSink(nullptr);
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(twins, 3);
    ASSERT_EQ(mesh.getNumVertices(), original.getNumVertices());
    ASSERT_EQ(mesh.getNumTriangles(), original.getNumTriangles());
    EXPECT_TRUE(std::equal(mesh.getTrianglesRaw(),
                           mesh.getTrianglesRaw() + 3 * mesh.getNumTriangles(),
                           original.getTrianglesRaw()));
    EXPECT_TRUE(std::equal(mesh.getVerticesRaw(), mesh.getVerticesRaw() + 3 * mesh.getNumVertices(),
                           original.getVerticesRaw()));
  }
}

// A 4 x 4 grid of unit squares with the squares at (0, 1) and (2, 2) cut out: the first opens
// the outer boundary, the second is a hole of four vertices. Listed as {7, inner, -1, inner}:
// 7 and -1 name no boundary and are skipped, the inner hole gets two triangles turning like the
// grid's (counter-clockwise from +z), and listed again it would repeat existing half-edges, so
// it is skipped: the count is 1.
TEST(MeshHoleFill, CountsOnlyHolesThatReceivedFaces) {
  CompactMesh grid;
  std::vector<float> xyz;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      xyz.insert(xyz.end(), {float(i), float(j), 0.0f});
  std::vector<int> tris;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      if ((i == 0 && j == 1) || (i == 2 && j == 2))
        continue;
      int const a = j * 5 + i, b = a + 1, c = a + 6, d = a + 5;
      tris.insert(tris.end(), {a, b, c, a, c, d});
    }
  buildMesh(grid, xyz, tris);
  Derived d(grid);
  // The outer loop holds the cut at (0, 1) since it touches the border; the other is a loop of
  // its own.
  ASSERT_EQ(d.boundaries.size(), 2);
  int inner = d.boundaries.getLength(0) == 4 ? 0 : 1;
  zoUtil::Progress progress;
  CompactMesh mesh = grid;
  // 7 and -1 are not boundaries; the repeated inner hole already has faces the second time.
  int const filled = meshHoleFill(mesh, d.adj, d.adjVertices, d.boundaries, {7, inner, -1, inner},
                                  HoleTriangulate, progress);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(mesh.getNumTriangles(), grid.getNumTriangles() + 2);
  for (int t = grid.getNumTriangles(); t < mesh.getNumTriangles(); ++t) {
    MeshVertex const* v = mesh.getVertices();
    MeshTriangle const& tri = mesh.getTriangles()[t];
    double const cross = (double(v[tri.v1].x) - v[tri.v0].x) * (double(v[tri.v2].y) - v[tri.v0].y) -
                         (double(v[tri.v1].y) - v[tri.v0].y) * (double(v[tri.v2].x) - v[tri.v0].x);
    EXPECT_GT(cross, 0.0); // counter-clockwise from +z, as the grid's own triangles
  }
  SurfaceReport const r = surfaceReport(mesh, false);
  EXPECT_EQ(r.badEdges, 0);
}

// A loop of two vertices (a sliver of two triangles sharing both rim vertices cannot occur on a
// manifold, so the boundary list is built by hand) gets nothing and counts nothing; a hole with
// a non-finite rim position is skipped too.
TEST(MeshHoleFill, DegenerateLoopsAreSkippedWithoutChange) {
  CompactMesh mesh;
  //  2---3
  //  | \ |     two triangles (0,1,2), (1,3,2); the boundary is one loop of four
  //  0---1
  buildMesh(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2});
  Derived d(mesh);
  MeshBoundaries twoLoop;
  int const lengths[] = {2};
  int const loopVertices[] = {0, 1};
  ASSERT_TRUE(twoLoop.assign(1, lengths, loopVertices));
  zoUtil::Progress progress;
  CompactMesh m = mesh;
  EXPECT_EQ(meshHoleFill(m, d.adj, d.adjVertices, twoLoop, {0}, HoleFair, progress), 0);
  EXPECT_EQ(m.getNumTriangles(), 2);
  m.getVertices()[3].x = NAN;
  Derived d2(m);
  EXPECT_EQ(meshHoleFill(m, d2.adj, d2.adjVertices, d2.boundaries, {0}, HoleFair, progress), 0);
  EXPECT_EQ(m.getNumTriangles(), 2);
}

// A frame of eight triangles around a square hole, and a triangle hanging into the hole from
// the rim edge 4-5 whose tip 8 lies exactly on rim vertex 7:
//
//   3---------------2
//   |   7/8-----6   |      hole loop 4 -> 7 -> 6 -> 5 -> 8 -> 4 (8 at 7's position)
//   |    | \    |   |      dangling triangle (4, 5, 8)
//   |    |   \  |   |
//   |   4-------5   |
//   0---------------1
struct TipFixture {
  TipFixture() {
    std::vector<float> const xyz = {-3, -3, 0,  3, -3, 0, 3, 3,  0, -3, 3,  0, -1, -1,
                                    0,  1,  -1, 0, 1,  1, 0, -1, 1, 0,  -1, 1, 0};
    std::vector<int> const tris = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3,
                                   7, 2, 7, 6, 3, 0, 4, 3, 4, 7, 4, 5, 8};
    buildMesh(mesh, xyz, tris);
    Derived d(mesh);
    for (int i = 0; i < d.boundaries.size(); ++i)
      for (int j = 0; j < d.boundaries.getLength(i); ++j)
        (d.boundaries.get(i, j) == 0 ? outer : inner) = i;
  }
  CompactMesh mesh;
  int outer = -1, inner = -1;
};

// The tip is dropped from the loop and deleted, and the square closes with two triangles:
// 9 - 1 + 2 = 10 triangles over the 8 vertices left, only the outer square open.
TEST(MeshHoleFill, DanglingTipTouchingTheLoopIsRemoved) {
  TipFixture f;
  Derived d(f.mesh);
  ASSERT_EQ(d.boundaries.size(), 2);
  ASSERT_EQ(d.boundaries.getLength(f.inner), 5);
  zoUtil::Progress progress;
  EXPECT_EQ(meshHoleFill(f.mesh, d.adj, d.adjVertices, d.boundaries, {f.inner}, HoleFair, progress),
            1);
  EXPECT_EQ(f.mesh.getNumTriangles(), 10);
  EXPECT_EQ(f.mesh.getNumVertices(), 8);
  SurfaceReport const r = surfaceReport(f.mesh, false);
  EXPECT_EQ(r.boundaryEdges, 4);
  EXPECT_EQ(r.badEdges, 0);
}

// A hole that is skipped keeps its dangling tip even when another hole is filled and the region
// merged: the inner loop, listed against its own direction, would make half-edges that exist
// (5 -> 4 ...), so it is skipped; the outer square is filled (+2 triangles) and vertex 8 with
// its triangle stays: 11 triangles, 9 vertices.
TEST(MeshHoleFill, SkippedHoleKeepsItsTip) {
  TipFixture f;
  Derived d(f.mesh);
  std::vector<int> lengths, vertices;
  for (int i : {f.outer, f.inner}) {
    lengths.push_back(d.boundaries.getLength(i));
    std::vector<int> loop(d.boundaries.getStart(i), d.boundaries.getEnd(i));
    if (i == f.inner)
      std::reverse(loop.begin(), loop.end());
    vertices.insert(vertices.end(), loop.begin(), loop.end());
  }
  MeshBoundaries holes;
  ASSERT_TRUE(holes.assign(2, lengths.data(), vertices.data()));
  zoUtil::Progress progress;
  EXPECT_EQ(meshHoleFill(f.mesh, d.adj, d.adjVertices, holes, {1, 0}, HoleTriangulate, progress),
            1);
  EXPECT_EQ(f.mesh.getNumTriangles(), 11);
  EXPECT_EQ(f.mesh.getNumVertices(), 9);
  SurfaceReport const r = surfaceReport(f.mesh, false);
  EXPECT_EQ(r.badEdges, 0);
  EXPECT_EQ(r.boundaryEdges, 5);
}
