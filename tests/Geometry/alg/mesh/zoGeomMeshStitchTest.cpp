#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshReverseWinding.h"
#include "Geometry/alg/mesh/zoGeomMeshStitch.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshListener.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using namespace zoGeomTest;

namespace {

// Two meshes side by side in one: b's vertices after a's, shifted by (dx, dz); flipB reverses
// b's triangles.
CompactMesh pairOf(CompactMesh const& a, CompactMesh const& b, float dx, float dz, bool flipB) {
  std::vector<float> xyz;
  std::vector<int> tris;
  for (int i = 0; i < a.getNumVertices(); ++i)
    xyz.insert(xyz.end(), {a.getVertices()[i].x, a.getVertices()[i].y, a.getVertices()[i].z});
  for (int i = 0; i < b.getNumVertices(); ++i)
    xyz.insert(xyz.end(),
               {b.getVertices()[i].x + dx, b.getVertices()[i].y, b.getVertices()[i].z + dz});
  for (int t = 0; t < a.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c)
      tris.push_back(a.getTriangles()[t][c]);
  int const off = a.getNumVertices();
  for (int t = 0; t < b.getNumTriangles(); ++t) {
    MeshTriangle const& f = b.getTriangles()[t];
    if (flipB)
      tris.insert(tris.end(), {f[1] + off, f[0] + off, f[2] + off});
    else
      tris.insert(tris.end(), {f[0] + off, f[1] + off, f[2] + off});
  }
  return meshFromCorners(xyz, tris);
}

int boundaryCount(CompactMesh const& m) {
  SimpleMeshCache cache;
  return cache.getBoundaries(m)->size();
}

bool stitch(CompactMesh& m, double matchTol, double seamTol = 0.1) {
  SimpleMeshCache cache;
  return meshStitch(m, cache.getAdjTris(m), cache.getBoundaries(m), matchTol, seamTol);
}

// Two 8 x 8 grids of unit squares, b's left side 0.1 to the right of a's right side:
//   a: x in [0, 8]   | gap 0.1 |   b: x in [8.1, 16.1], both y in [0, 8]
// With matchTol 0.5 only the facing sides pair (the next boundary is 8 away). Stitched they form
// one 16.1 x 8 sheet: one boundary loop, every edge used by at most two triangles the right way.
CompactMesh facingGrids(bool flipB) {
  CompactMesh g;
  buildGrid(8, g);
  return pairOf(g, g, 8.1f, 0, flipB);
}

} // namespace

TEST(MeshStitch, FacingStripsBecomeOneSheet) {
  for (double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    CompactMesh m = facingGrids(false);
    for (int i = 0; i < m.getNumVertices(); ++i) {
      MeshVertex& v = m.getVertices()[i];
      v = MeshVertex(float(v.x * scale), float(v.y * scale), float(v.z * scale));
    }
    int const before = m.getNumTriangles();
    ASSERT_EQ(boundaryCount(m), 2);
    MeshListener listener;
    listener.listenTo(m);
    ASSERT_TRUE(stitch(m, 0.5 * scale));
    EXPECT_EQ(static_cast<int>(listener.types.size()), 1);
    SurfaceReport const r = surfaceReport(m, false);
    EXPECT_TRUE(r.oriented());
    EXPECT_EQ(boundaryCount(m), 1);
    // A sheet is a disk: V - E + F = 1.
    EXPECT_EQ(r.euler(), 1);
    EXPECT_GE(m.getNumTriangles(), before);
  }
}

// b re-wound: the first pass turns one grid, the second stitches. Triangles outside the band
// survive and the caller's selection of one far triangle stays (one triangle at its place).
TEST(MeshStitch, FlippedPieceIsReWoundThenStitched) {
  CompactMesh m = facingGrids(true);
  // Triangle 2 * (4 * 8 + 4) of a: in the square (4, 4)..(5, 5), four squares from any boundary.
  int const far = 2 * (4 * 8 + 4);
  m.getSelectedTriangles().set(far);
  ASSERT_TRUE(stitch(m, 0.5));
  SurfaceReport const r = surfaceReport(m, false);
  EXPECT_TRUE(r.oriented());
  EXPECT_EQ(boundaryCount(m), 1);
  EXPECT_EQ(r.euler(), 1);
  // Both grids' 128 triangles are there, plus what the zip made: none lost.
  EXPECT_GE(m.getNumTriangles(), 256);
  ASSERT_EQ(m.getSelectedTriangles().count(), 1);
  int const t = m.getSelectedTriangles().nextSet(0);
  double cx = 0, cy = 0;
  for (int c = 0; c < 3; ++c) {
    cx += m.getVertices()[m.getTriangles()[t][c]].x / 3;
    cy += m.getVertices()[m.getTriangles()[t][c]].y / 3;
  }
  EXPECT_GT(cx, 4);
  EXPECT_LT(cx, 5);
  EXPECT_GT(cy, 4);
  EXPECT_LT(cy, 5);
}

// Two cylinders of radius 1 on the z axis, 12 and 16 segments, b's bottom ring 0.1 above a's top
// ring: the two rings pair as a whole (circular). Stitched, one tube with two loops is left
// (a's bottom, b's top): an annulus, V - E + F = 0.
TEST(MeshStitch, CoaxialLoopsStitchCircularly) {
  CompactMesh a, b;
  buildCylinder(1.0, 1.0, 12, 2, a);
  buildCylinder(1.0, 1.0, 16, 2, b);
  CompactMesh m = pairOf(a, b, 0, 1.1f, false);
  ASSERT_EQ(boundaryCount(m), 4);
  ASSERT_TRUE(stitch(m, 0.3));
  SurfaceReport const r = surfaceReport(m, false);
  EXPECT_TRUE(r.oriented());
  EXPECT_EQ(boundaryCount(m), 2);
  EXPECT_EQ(r.euler(), 0);
}

TEST(MeshStitch, RefusalsLeaveTheMeshAsItWas) {
  double const inf = std::numeric_limits<double>::infinity();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // 1e-12 asks for about 5e12 samples per unit edge, past an int.
  for (double tol : {0.0, -1.0, nan, inf, 1e-12}) {
    SCOPED_TRACE(tol);
    CompactMesh m = facingGrids(false);
    CompactMesh const before = m;
    MeshListener listener;
    listener.listenTo(m);
    EXPECT_FALSE(stitch(m, tol));
    EXPECT_EQ(static_cast<int>(listener.types.size()), 0);
    EXPECT_EQ(m.getNumTriangles(), before.getNumTriangles());
    EXPECT_EQ(m.getNumVertices(), before.getNumVertices());
  }
  CompactMesh m = facingGrids(false);
  SimpleMeshCache cache;
  // Null references.
  EXPECT_FALSE(meshStitch(m, nullptr, cache.getBoundaries(m), 0.5, 0.1));
  EXPECT_FALSE(meshStitch(m, cache.getAdjTris(m), nullptr, 0.5, 0.1));
  // Only one boundary listed: nothing to pair with.
  MeshListener listener;
  listener.listenTo(m);
  EXPECT_FALSE(meshStitch(m, cache.getAdjTris(m), cache.getBoundaries(m), {0}, 0.5, 0.1));
  EXPECT_EQ(static_cast<int>(listener.types.size()), 0);
  EXPECT_EQ(m.getNumTriangles(), 256);

  // Two 2 x 2 grids: 8 unit edges per boundary; at matchTol 4 (spacing 0.8) every edge gives
  // only its start sample, 8 <= 9, so neither boundary takes part.
  CompactMesh g;
  buildGrid(2, g);
  CompactMesh small = pairOf(g, g, 2.1f, 0, false);
  EXPECT_FALSE(stitch(small, 4.0));
  EXPECT_EQ(small.getNumTriangles(), 16);
}

namespace {

// The x of the plane at cutAt of the mesh's box along x.
float planeAt(CompactMesh const& m, float cutAt) {
  float lo = m.getVertices()[0].x, hi = lo;
  for (int i = 0; i < m.getNumVertices(); ++i) {
    lo = std::min(lo, m.getVertices()[i].x);
    hi = std::max(hi, m.getVertices()[i].x);
  }
  return lo + cutAt * (hi - lo);
}

// Two halves in one mesh: the lower triangles on pts, the upper ones on a copy of pts moved by
// shift along x, reversed with flipUpper. Points a half does not use are left loose.
CompactMesh halvesMesh(std::vector<MeshVertex> const& pts, std::vector<int> const& lower,
                       std::vector<int> const& upper, float shift, bool flipUpper) {
  int const n = static_cast<int>(pts.size());
  std::vector<float> xyz;
  for (int i = 0; i < 2 * n; ++i)
    xyz.insert(xyz.end(), {pts[i % n].x + (i < n ? 0 : shift), pts[i % n].y, pts[i % n].z});
  std::vector<int> tris = lower;
  for (std::size_t i = 0; i < upper.size(); i += 3) {
    int const a = upper[i] + n, b = upper[i + 1] + n, c = upper[i + 2] + n;
    if (flipUpper)
      tris.insert(tris.end(), {b, a, c});
    else
      tris.insert(tris.end(), {a, b, c});
  }
  return meshFromCorners(xyz, tris);
}

// The mesh split into halves by the plane at cutAt of its box, each triangle going by its
// centroid, so that the cut lines are jagged.
CompactMesh splitInHalves(CompactMesh const& in, float shift, bool flipUpper, float cutAt = 0.5f) {
  float const plane = planeAt(in, cutAt);
  MeshVertex const* v = in.getVertices();
  std::vector<int> lower, upper;
  for (int t = 0; t < in.getNumTriangles(); ++t) {
    MeshTriangle const& f = in.getTriangles()[t];
    float const cx = (v[f[0]].x + v[f[1]].x + v[f[2]].x) / 3;
    std::vector<int>& half = cx < plane ? lower : upper;
    half.insert(half.end(), {f[0], f[1], f[2]});
  }
  return halvesMesh({v, v + in.getNumVertices()}, lower, upper, shift, flipUpper);
}

// The mesh cut by the plane at cutAt of its box, triangles across the plane split at the
// crossings, so that each half ends on the plane's section (the upper half is x >= the plane).
CompactMesh cutByPlane(CompactMesh const& in, float shift, bool flipUpper, float cutAt = 0.5f) {
  float const plane = planeAt(in, cutAt);
  std::vector<MeshVertex> pts(in.getVertices(), in.getVertices() + in.getNumVertices());
  std::map<std::pair<int, int>, int> crossing;
  auto cross = [&](int a, int b) {
    auto const key = std::make_pair(std::min(a, b), std::max(a, b));
    auto const it = crossing.find(key);
    if (it != crossing.end())
      return it->second;
    MeshVertex const p = pts[key.first], q = pts[key.second];
    float const t = (plane - p.x) / (q.x - p.x);
    pts.push_back(MeshVertex(plane, p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)));
    return crossing[key] = static_cast<int>(pts.size()) - 1;
  };
  std::vector<int> lower, upper;
  auto emit = [&](bool up, int a, int b, int c) {
    std::vector<int>& half = up ? upper : lower;
    half.insert(half.end(), {a, b, c});
  };
  for (int t = 0; t < in.getNumTriangles(); ++t) {
    MeshTriangle const& f = in.getTriangles()[t];
    bool const up[3] = {pts[f[0]].x >= plane, pts[f[1]].x >= plane, pts[f[2]].x >= plane};
    if (up[0] == up[1] && up[1] == up[2]) {
      emit(up[0], f[0], f[1], f[2]);
      continue;
    }
    // a is the corner alone on its side; b and c follow it in the triangle's order.
    int const k = up[0] != up[1] && up[0] != up[2] ? 0 : (up[1] != up[2] && up[1] != up[0] ? 1 : 2);
    int const a = f[k], b = f[(k + 1) % 3], c = f[(k + 2) % 3];
    int const p = cross(a, b), q = cross(a, c);
    emit(up[k], a, p, q);
    emit(!up[k], p, b, c);
    emit(!up[k], p, c, q);
  }
  return halvesMesh(pts, lower, upper, shift, flipUpper);
}

double meanEdge(CompactMesh const& m) {
  double sum = 0;
  for (int t = 0; t < m.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c) {
      MeshVertex const& a = m.getVertices()[m.getTriangles()[t][c]];
      MeshVertex const& b = m.getVertices()[m.getTriangles()[t][(c + 1) % 3]];
      sum += std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                       double(a.z - b.z) * (a.z - b.z));
    }
  return sum / (3.0 * m.getNumTriangles());
}

} // namespace

TEST(MeshStitch, BunnyHalvesComeBackClosed) {
  CompactMesh bunny;
  if (!meshReadObj(bunny, zoOS::Filename(zoTest::meshPath("bunny.obj").c_str())))
    GTEST_SKIP() << "bunny.obj not found";
  double const matchTol = 2 * meanEdge(bunny);
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip);
    CompactMesh m = splitInHalves(bunny, float(matchTol / 3), flip);
    ASSERT_GE(boundaryCount(m), 2);
    // Triangles well away from the cut lie outside the band: all kept, and the caller's
    // selection of them stays (a re-winding must not leave its own selection behind).
    double const mid = planeAt(m, 0.5f);
    auto farFromCut = [&](CompactMesh const& mesh, int t) {
      for (int c = 0; c < 3; ++c)
        if (std::abs(mesh.getVertices()[mesh.getTriangles()[t][c]].x - mid) < 10 * matchTol)
          return false;
      return true;
    };
    int far = 0;
    for (int t = 0; t < m.getNumTriangles(); ++t)
      if (farFromCut(m, t)) {
        ++far;
        m.getSelectedTriangles().set(t);
      }
    ASSERT_GT(far, 1000);
    ASSERT_TRUE(stitch(m, matchTol));
    int farAfter = 0;
    for (int t = 0; t < m.getNumTriangles(); ++t)
      farAfter += farFromCut(m, t) ? 1 : 0;
    EXPECT_EQ(farAfter, far);
    EXPECT_EQ(m.getSelectedTriangles().count(), far);
    SurfaceReport const r = surfaceReport(m, false);
    EXPECT_TRUE(r.oriented());
    EXPECT_EQ(r.boundaryEdges, 0);
    EXPECT_EQ(r.euler(), 2);
  }
}

namespace {

// Vertices on more than two boundary edges: where a split pinches a boundary.
int pinchedVertices(CompactMesh const& m) {
  std::map<std::pair<int, int>, int> directed;
  for (int t = 0; t < m.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c)
      ++directed[{m.getTriangles()[t][c], m.getTriangles()[t][(c + 1) % 3]}];
  std::map<int, int> onBoundary;
  for (auto const& d : directed)
    if (!directed.count({d.first.second, d.first.first})) {
      ++onBoundary[d.first.first];
      ++onBoundary[d.first.second];
    }
  int pinched = 0;
  for (auto const& v : onBoundary)
    pinched += v.second > 2 ? 1 : 0;
  return pinched;
}

} // namespace

// The disk cut into halves by a plane (each half ends on the plane's section, one loop each);
// stitched, the two loops make one again. Splits by triangle centroid leave both cut lines
// jagged: where both bulge alike the zip folds faces of the two halves onto each other, which the
// merge has to cut away. (The centroid split at the middle plane pinches a half, a bowtie no
// stitch can undo; 0.40, 0.47 and 0.55 pinch neither.)
TEST(MeshStitch, DiskHalvesComeBackADisk) {
  CompactMesh devil;
  if (!meshReadObj(devil, zoOS::Filename(zoTest::meshPath("mannequin-devil.obj").c_str())))
    GTEST_SKIP() << "mannequin-devil.obj not found";
  double const edge = meanEdge(devil);
  struct Split {
    bool byPlane;
    float cutAt;
  };
  for (Split split :
       {Split{true, 0.5f}, Split{false, 0.40f}, Split{false, 0.47f}, Split{false, 0.55f}})
    for (bool flip : {false, true})
      for (double matchTol : {edge, 2 * edge}) {
        SCOPED_TRACE(testing::Message() << (split.byPlane ? "plane " : "centroids ") << split.cutAt
                                        << " flip " << flip << " matchTol " << matchTol / edge);
        float const shift = float(matchTol / 3);
        CompactMesh m = split.byPlane ? cutByPlane(devil, shift, flip, split.cutAt)
                                      : splitInHalves(devil, shift, flip, split.cutAt);
        ASSERT_EQ(pinchedVertices(m), 0);
        ASSERT_EQ(boundaryCount(m), 2);
        ASSERT_TRUE(stitch(m, matchTol));
        SurfaceReport const r = surfaceReport(m, false);
        EXPECT_TRUE(r.oriented());
        EXPECT_EQ(r.euler(), 1);
        EXPECT_EQ(boundaryCount(m), 1);
      }
}
