#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "Geometry/defs/zoGeomSphere.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::Octree;
using zoGeom::OctreeItemSets;
using zoGeom::OctreeIterator;
using zoGeom::OctreeLines;
using zoGeom::OctreeTris;
using zoLinear::Point;
using zoUtil::ThreadPool;

class OctreeGaps : public ::testing::Test {
protected:
  void TearDown() override { ThreadPool::setSharedThreadCount(0); }
};

struct Built {
  zo::Reference<Octree> octree;
  OctreeTris tris;
  OctreeLines lines;
};

// The vertex octree in the mesh's box, as the cache builds it, with both tables (and so their
// gap lists).
Built build(CompactMesh const& mesh, int leafSize) {
  Built b;
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  b.octree = new Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
  zoGeom::computeOctreeTris(mesh, *b.octree, b.tris);
  if (mesh.getNumLines() > 0)
    zoGeom::meshOctreeLines(mesh, *b.octree, b.lines);
  return b;
}

// Every item a walk hands out: the rows of the leaves and, with gaps on, the gap lists.
template <class It> std::vector<int> candidates(It& it, OctreeItemSets const& table) {
  std::vector<int> out;
  for (; it.valid(); it.next()) {
    int const* items = nullptr;
    int const n = table.getNodeItems(it.get(), items);
    out.insert(out.end(), items, items + n);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool has(std::vector<int> const& sorted, int item) {
  return std::binary_search(sorted.begin(), sorted.end(), item);
}

float const* corner(CompactMesh const& m, int v) { return m.getVerticesRaw() + 3 * v; }
Point cornerD(CompactMesh const& m, int v) {
  float const* p = corner(m, v);
  return Point(p[0], p[1], p[2]);
}
int const* tri(CompactMesh const& m, int t) { return m.getTrianglesRaw() + 3 * t; }
int const* seg(CompactMesh const& m, int s) { return m.getLinesRaw() + 2 * s; }

bool triMeetsBox(CompactMesh const& m, int t, BoundingBox const& b) {
  int const* c = tri(m, t);
  return zoGeom::intersects(b, corner(m, c[0]), corner(m, c[1]), corner(m, c[2]));
}
bool segMeetsBox(CompactMesh const& m, int s, BoundingBox const& b) {
  int const* c = seg(m, s);
  return zoGeom::intersects(b, corner(m, c[0]), corner(m, c[1]));
}
// Forward hits only; the walk covers the half-line t >= 0.
bool rayHitsTri(CompactMesh const& m, zoGeom::Ray const& r, int t) {
  int const* c = tri(m, t);
  double d[3] = {r.dir.x, r.dir.y, r.dir.z}, tt = 0, u = 0, v = 0;
  float const o[3] = {r.origin.x, r.origin.y, r.origin.z};
  return zoGeom::intersectRayTriangle(d, o, corner(m, c[0]), corner(m, c[1]), corner(m, c[2]), tt,
                                      u, v) &&
         tt >= 0.0;
}

// The box and its diagonal length.
BoundingBox boxOf(CompactMesh const& mesh, double& diag) {
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  double d2 = 0;
  for (int k = 0; k < 3; ++k)
    d2 += double(box[k + 3] - box[k]) * (box[k + 3] - box[k]);
  diag = std::sqrt(d2);
  return box;
}

// For random boxes, spheres and rays over the mesh's box: every triangle that meets the query
// by brute force is a candidate of the walk in gap mode. Returns the misses of the leaf-only
// walk (added to leafMisses), to show where the gap lists matter.
void checkWalks(CompactMesh const& mesh, Built const& b, int queries, unsigned seed,
                std::string const& what, int& leafMisses) {
  double diag = 0;
  BoundingBox const mb = boxOf(mesh, diag);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  auto randomPoint = [&]() {
    return Point(mb[0] + u01(rng) * (mb[3] - mb[0]), mb[1] + u01(rng) * (mb[4] - mb[1]),
                 mb[2] + u01(rng) * (mb[5] - mb[2]));
  };
  int const T = mesh.getNumTriangles();
  zoGeom::OctreeBBoxIntersectIt boxIt(*b.octree), boxLeafIt(*b.octree);
  zoGeom::OctreeSphereIntersectIt sphIt(*b.octree);
  zoGeom::OctreeRayIntersectIt rayIt(*b.octree);
  zoGeom::OctreeClosestIt nearIt;
  boxIt.setGaps(&b.tris);
  sphIt.setGaps(&b.tris);
  rayIt.setGaps(&b.tris);
  nearIt.setGaps(&b.tris);
  for (int q = 0; q < queries; ++q) {
    Point const c = randomPoint();
    double const h = 0.1 * diag * u01(rng) * u01(rng);
    BoundingBox const qb(float(c.x - h), float(c.y - h), float(c.z - h), float(c.x + h),
                         float(c.y + h), float(c.z + h));
    boxIt.reset(qb);
    std::vector<int> const got = candidates(boxIt, b.tris);
    boxLeafIt.reset(qb);
    std::vector<int> const leafGot = candidates(boxLeafIt, b.tris);
    for (int t = 0; t < T; ++t) {
      if (!triMeetsBox(mesh, t, qb))
        continue;
      ASSERT_TRUE(has(got, t)) << what << " box " << q << " triangle " << t;
      leafMisses += !has(leafGot, t);
    }

    zoGeom::Sphere const s(c, h);
    sphIt.reset(s);
    std::vector<int> const sGot = candidates(sphIt, b.tris);
    for (int t = 0; t < T; ++t) {
      int const* k = tri(mesh, t);
      if (zoGeom::sphereTriIntersect(s, cornerD(mesh, k[0]), cornerD(mesh, k[1]),
                                     cornerD(mesh, k[2]))) {
        ASSERT_TRUE(has(sGot, t)) << what << " sphere " << q << " triangle " << t;
      }
    }

    // Nearest-first in gap mode, cut at the sphere's radius: the same guarantee.
    std::vector<int> nGot;
    for (nearIt.reset(*b.octree, c); nearIt.valid() && nearIt.getDistance2() <= h * h * 1.0001;
         nearIt.next()) {
      int const* items = nullptr;
      int const n = b.tris.getNodeItems(nearIt.get(), items);
      nGot.insert(nGot.end(), items, items + n);
    }
    std::sort(nGot.begin(), nGot.end());
    for (int t = 0; t < T; ++t) {
      int const* k = tri(mesh, t);
      if (zoGeom::sphereTriIntersect(zoGeom::Sphere(c, 0.999 * h), cornerD(mesh, k[0]),
                                     cornerD(mesh, k[1]), cornerD(mesh, k[2]))) {
        ASSERT_TRUE(has(nGot, t)) << what << " nearest " << q << " triangle " << t;
      }
    }

    Point const o = randomPoint();
    zoLinear::Vector dir(u01(rng) - 0.5, u01(rng) - 0.5, u01(rng) - 0.5);
    zoGeom::Ray const ray(zoLinear::PointFlt(float(o.x), float(o.y), float(o.z)), dir);
    rayIt.reset(ray);
    std::vector<int> const rGot = candidates(rayIt, b.tris);
    for (int t = 0; t < T; ++t) {
      if (rayHitsTri(mesh, ray, t)) {
        ASSERT_TRUE(has(rGot, t)) << what << " ray " << q << " triangle " << t;
      }
    }
  }
}

// Random triangles with corners anywhere in the unit cube: long, thin, crossing many gaps.
void randomSoup(int n, unsigned seed, CompactMesh& mesh) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  mesh.resizeVertexArray(3 * n);
  std::vector<int> corners(3 * static_cast<std::size_t>(n));
  for (int i = 0; i < 3 * n; ++i) {
    mesh.getVertices()[i].set(u01(rng), u01(rng), u01(rng));
    corners[i] = i;
  }
  mesh.copyTriangles(n, corners.data());
}

TEST_F(OctreeGaps, RealMeshesAndSoupsHideNoTriangleFromAnyWalk) {
  ZO_REQUIRE_MESHES();
  std::vector<std::pair<std::string, CompactMesh>> meshes;
  for (char const* name : {"bunny.obj", "elephant-with-holes.obj", "mannequin-devil.obj"}) {
    meshes.emplace_back(name, CompactMesh());
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), meshes.back().second)) << name;
  }
  meshes.emplace_back("soup", CompactMesh());
  randomSoup(300, 7u, meshes.back().second);
  int soupLeafMisses = 0;
  for (auto const& m : meshes)
    for (int leafSize : {1, 2, 4, 8, 16, 32, 64}) {
      Built const b = build(m.second, leafSize);
      ASSERT_TRUE(b.tris.hasGaps());
      int const queries = m.first == "bunny.obj" ? 20 : 60;
      int misses = 0;
      checkWalks(m.second, b, queries, 11u * leafSize,
                 m.first + " leaf " + std::to_string(leafSize), misses);
      if (m.first == "soup")
        soupLeafMisses += misses;
      if (HasFatalFailure())
        return;
    }
  // The soup's long triangles cross gaps, so the leaf rows alone miss some of them.
  EXPECT_GT(soupLeafMisses, 0);
}

// Eight tight clusters of vertices at the corners of [-1, 1]^3, leaf size 4, so leaves exist
// only near the corners and the whole middle is gap. The faces of the two tetrahedra inscribed
// in the cube (corners of even and of odd coordinate sum) cross each other around the centre:
//
//      T1 = (-1,-1,-1) (1,1,-1) (1,-1,1) (-1,1,1)   T2 = the other four corners
//
// A crossing point of a T1 face and a T2 face lies far from every cluster, so no leaf row holds
// both faces; the gap list of the node around the crossing holds both.
TEST_F(OctreeGaps, CrossingTrianglesBetweenClustersMeetInAGapList) {
  CompactMesh mesh;
  zoGeomTest::buildCornerClusters(16, mesh);

  for (int threads : {1, 4}) {
    ThreadPool::setSharedThreadCount(threads);
    Built const b = build(mesh, 4);
    int crossing = 0, sharingNoRow = 0;
    for (int a = 0; a < 4; ++a)
      for (int c = 4; c < 8; ++c) {
        int const* ta = tri(mesh, a);
        int const* tc = tri(mesh, c);
        Point p, q;
        if (!zoGeom::intersect(cornerD(mesh, ta[0]), cornerD(mesh, ta[1]), cornerD(mesh, ta[2]),
                               cornerD(mesh, tc[0]), cornerD(mesh, tc[1]), cornerD(mesh, tc[2]), p,
                               q))
          continue;
        ++crossing;
        auto together = [&](bool gaps) {
          int const sets = gaps ? b.octree->getNumNodes() : b.tris.getNumVoxels();
          for (int v = 0; v < sets; ++v) {
            int const* items = nullptr;
            int const n = gaps ? b.tris.getGapItems(v, items) : b.tris.getItems(v, items);
            if (std::count(items, items + n, a) && std::count(items, items + n, c))
              return true;
          }
          return false;
        };
        bool const inRow = together(false);
        bool const inGap = together(true);
        sharingNoRow += !inRow;
        EXPECT_TRUE(inRow || inGap) << "faces " << a << " and " << c;
      }
    EXPECT_GT(crossing, 0);
    EXPECT_GT(sharingNoRow, 0);
  }
}

// Three far clusters of lines at (10, 0, 0), (0, 10, 0), (10, 10, 10) (40 vertices each, spread
// over a unit cube), a long segment from a vertex of the first to one of the second, and a small
// isolated cluster of 41 vertices within 0.005 of a vertex w placed within d / 2 per axis of the
// long segment's midpoint. At leaf size 32 the isolated cluster splits into tight leaves with gaps
// around them. The box around w grown by d meets the long segment; the walk in gap mode hands it
// out for every placement.
TEST_F(OctreeGaps, LongSegmentPassingAnIsolatedClusterIsACandidate) {
  std::mt19937 rng(5u);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  float const d = 0.02f;
  int leafMisses = 0, placements = 0;
  for (int placement = 0; placement < 200; ++placement) {
    CompactMesh mesh;
    std::vector<float> xyz;
    auto add = [&](float x, float y, float z) {
      xyz.insert(xyz.end(), {x, y, z});
      return static_cast<int>(xyz.size() / 3 - 1);
    };
    std::vector<int> ends;
    float const far[3][3] = {{10, 0, 0}, {0, 10, 0}, {10, 10, 10}};
    int farFirst[3];
    for (int f = 0; f < 3; ++f) {
      farFirst[f] = add(far[f][0] + u01(rng), far[f][1] + u01(rng), far[f][2] + u01(rng));
      for (int i = 1; i < 40; ++i) {
        int const a = add(far[f][0] + u01(rng), far[f][1] + u01(rng), far[f][2] + u01(rng));
        ends.insert(ends.end(), {a - 1, a});
      }
    }
    int const from = farFirst[0] + static_cast<int>(u01(rng) * 39.0f);
    int const to = farFirst[1] + static_cast<int>(u01(rng) * 39.0f);
    ends.insert(ends.end(), {from, to});
    int const longSeg = static_cast<int>(ends.size() / 2 - 1);
    float w[3];
    for (int k = 0; k < 3; ++k)
      w[k] = 0.5f * (xyz[3 * from + k] + xyz[3 * to + k]) + d * (u01(rng) - 0.5f);
    int prev = add(w[0], w[1], w[2]);
    for (int i = 0; i < 40; ++i) {
      int const a =
          add(w[0] + 0.005f * u01(rng), w[1] + 0.005f * u01(rng), w[2] + 0.005f * u01(rng));
      ends.insert(ends.end(), {prev, a});
      prev = a;
    }
    int const V = static_cast<int>(xyz.size() / 3);
    mesh.resizeVertexArray(V);
    for (int v = 0; v < V; ++v)
      mesh.getVertices()[v].set(xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]);
    mesh.resizeLineArray(static_cast<int>(ends.size() / 2));
    std::copy(ends.begin(), ends.end(), mesh.getLinesRaw());

    Built const b = build(mesh, 32);
    ASSERT_TRUE(b.lines.hasGaps());
    BoundingBox const q(w[0] - d, w[1] - d, w[2] - d, w[0] + d, w[1] + d, w[2] + d);
    if (!segMeetsBox(mesh, longSeg, q))
      continue;
    ++placements;
    zoGeom::OctreeBBoxIntersectIt it(*b.octree);
    it.setGaps(&b.lines);
    it.reset(q);
    EXPECT_TRUE(has(candidates(it, b.lines), longSeg)) << "placement " << placement;
    zoGeom::OctreeBBoxIntersectIt leafIt(*b.octree, q);
    leafMisses += !has(candidates(leafIt, b.lines), longSeg);
  }
  EXPECT_EQ(placements, 200);
  EXPECT_GT(leafMisses, 0);
}

// A 2 x 2 floor quad (two triangles, z = 0), tiny triangles just above corner (0, 0) and one far
// above it, so the octree's leaves hug those corners and most of the floor lies in gaps. Every
// one of 400 vertical rays over the floor hits it; the walk in gap mode hands out the floor
// triangle each ray hits.
//
//   z = 50   tiny triangle           rays on a 20 x 20 grid of (x, y) in (0, 2),
//   z = 0.01 tiny triangle           from z = 100 straight down
//   z = 0    floor (0,0)-(2,0)-(2,2)-(0,2)
TEST_F(OctreeGaps, VerticalRaysFindTheFloorUnderTinyTriangles) {
  CompactMesh mesh;
  zoGeomTest::buildFloorFixture(mesh);
  for (int leafSize : {1, 2}) {
    Built const b = build(mesh, leafSize);
    zoGeom::OctreeRayIntersectIt it(*b.octree), leafIt(*b.octree);
    it.setGaps(&b.tris);
    int leafMisses = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        zoGeom::Ray const ray(zoLinear::PointFlt(0.05f + 0.1f * i, 0.05f + 0.1f * j, 100.0f),
                              zoLinear::Vector(0, 0, -1));
        // Below the diagonal x = y the ray hits triangle 0, above it triangle 1.
        int const floorTri = i > j ? 0 : 1;
        ASSERT_TRUE(rayHitsTri(mesh, ray, floorTri));
        it.reset(ray);
        EXPECT_TRUE(has(candidates(it, b.tris), floorTri)) << i << " " << j;
        leafIt.reset(ray);
        leafMisses += !has(candidates(leafIt, b.tris), floorTri);
      }
    EXPECT_GT(leafMisses, 0) << "leaf size " << leafSize;
  }
}

// The worst case: two clusters at opposite corners of the unit cube and a triangle between
// them whose middle crosses empty space only. A box in the middle meets no leaf at all; the
// triangle still comes, from the root's gap list.
TEST_F(OctreeGaps, BoxInEmptySpaceBetweenLeavesGetsTheCrossingTriangle) {
  CompactMesh mesh;
  mesh.resizeVertexArray(6);
  float const v[][3] = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0},
                        {1, 1, 1}, {0.99f, 1, 1}, {1, 0.99f, 1}};
  for (int i = 0; i < 6; ++i)
    mesh.getVertices()[i].set(v[i][0], v[i][1], v[i][2]);
  int const corners[] = {0, 1, 2, 3, 4, 5, 0, 1, 3};
  mesh.copyTriangles(3, corners);
  Built const b = build(mesh, 1);
  // The root has children 0 and 7 only (each cluster in its own octant).
  EXPECT_EQ(b.octree->getRoot().getChildMask(), 0x81);
  int const* items = nullptr;
  ASSERT_EQ(b.tris.getGapItems(b.octree->getRoot().getNode(), items), 1);
  EXPECT_EQ(items[0], 2);
  // Triangle 2 passes through (0.5, 0.5, 0.5) (midpoint of its edge 0-3).
  BoundingBox const q(0.45f, 0.45f, 0.45f, 0.55f, 0.55f, 0.55f);
  ASSERT_TRUE(triMeetsBox(mesh, 2, q));
  zoGeom::OctreeBBoxIntersectIt leafIt(*b.octree, q);
  EXPECT_FALSE(leafIt.valid());
  zoGeom::OctreeBBoxIntersectIt it(*b.octree);
  it.setGaps(&b.tris);
  it.reset(q);
  ASSERT_TRUE(it.valid());
  EXPECT_FALSE(it.get().isLeaf());
  EXPECT_EQ(candidates(it, b.tris), std::vector<int>{2});
  // The frustum walk with the same box as its volume.
  Point fc[8];
  for (int i = 0; i < 8; ++i) {
    double const sx = (i & 3) == 1 || (i & 3) == 2 ? 0.55 : 0.45;
    double const sy = (i & 3) >= 2 ? 0.55 : 0.45;
    fc[i] = Point(sx, sy, i < 4 ? 0.45 : 0.55);
  }
  zoGeom::Frustum const f(fc);
  zoGeom::OctreeIntersectIt fLeafIt(*b.octree, f);
  EXPECT_FALSE(fLeafIt.valid());
  zoGeom::OctreeIntersectIt fIt(*b.octree);
  fIt.setGaps(&b.tris);
  fIt.reset(f);
  EXPECT_EQ(candidates(fIt, b.tris), std::vector<int>{2});
  // The nearest-first walk from the centre starts at the root with distance 0.
  zoGeom::OctreeClosestIt near;
  near.setGaps(&b.tris);
  near.reset(*b.octree, Point(0.5, 0.5, 0.5));
  ASSERT_TRUE(near.valid());
  EXPECT_EQ(near.getDistance2(), 0.0);
  EXPECT_EQ(near.get().getNode(), b.octree->getRoot().getNode());
}

// Random segments anywhere in the unit cube, at several leaf sizes: every segment that meets a
// random box is a candidate of the box walk in gap mode over the line table.
TEST_F(OctreeGaps, LineSoupHidesNoSegmentFromTheBoxWalk) {
  std::mt19937 rng(13u);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  CompactMesh mesh;
  int const S = 400;
  mesh.resizeVertexArray(2 * S);
  mesh.resizeLineArray(S);
  for (int i = 0; i < 2 * S; ++i) {
    // Short segments in clusters and a few long ones: ends near one of four centres, except
    // every tenth segment's second end, which may lie anywhere.
    float const cx = (i / 2) % 4 < 2 ? 0.1f : 0.9f, cy = (i / 2) % 2 ? 0.1f : 0.9f;
    bool const anywhere = (i % 2 == 1) && (i / 2) % 10 == 0;
    mesh.getVertices()[i].set(anywhere ? u01(rng) : cx + 0.05f * u01(rng),
                              anywhere ? u01(rng) : cy + 0.05f * u01(rng), u01(rng));
    mesh.getLinesRaw()[i] = i;
  }
  int leafMisses = 0;
  for (int leafSize : {1, 4, 16, 64}) {
    Built const b = build(mesh, leafSize);
    zoGeom::OctreeBBoxIntersectIt it(*b.octree), leafIt(*b.octree);
    it.setGaps(&b.lines);
    for (int q = 0; q < 500; ++q) {
      float const x = u01(rng), y = u01(rng), z = u01(rng), h = 0.1f * u01(rng);
      BoundingBox const qb(x - h, y - h, z - h, x + h, y + h, z + h);
      it.reset(qb);
      leafIt.reset(qb);
      std::vector<int> const got = candidates(it, b.lines), leafGot = candidates(leafIt, b.lines);
      for (int sIdx = 0; sIdx < S; ++sIdx) {
        if (!segMeetsBox(mesh, sIdx, qb))
          continue;
        ASSERT_TRUE(has(got, sIdx)) << "leaf " << leafSize << " box " << q << " seg " << sIdx;
        leafMisses += !has(leafGot, sIdx);
      }
    }
  }
  EXPECT_GT(leafMisses, 0);
}

// Building the gap lists leaves the rows as they were, and gives the same lists on one thread
// and on several.
TEST_F(OctreeGaps, RowsUnchangedAndListsIndependentOfThreads) {
  CompactMesh mesh;
  randomSoup(3000, 9u, mesh);
  ThreadPool::setSharedThreadCount(1);
  Built const one = build(mesh, 8);
  ThreadPool::setSharedThreadCount(6);
  Built many = build(mesh, 8);
  auto sameSets = [](zoGeom::ArrayOfSets const& a, zoGeom::ArrayOfSets const& c) {
    if (a.getNumSets() != c.getNumSets() || a.getNumElements() != c.getNumElements())
      return false;
    for (int s = 0; s < a.getNumSets(); ++s) {
      int const *x = nullptr, *y = nullptr;
      int const n = a.getSet(s, x);
      if (c.getSet(s, y) != n || !std::equal(x, x + n, y))
        return false;
    }
    return true;
  };
  EXPECT_TRUE(sameSets(one.tris.getGapData(), many.tris.getGapData()));
  EXPECT_GT(one.tris.getGapData().getNumElements(), 0);
  zoGeom::ArrayOfSets const rows = many.tris.getData();
  zoGeom::computeOctreeGaps(mesh, *many.octree, many.tris);
  EXPECT_TRUE(sameSets(rows, many.tris.getData()));
  EXPECT_TRUE(sameSets(one.tris.getGapData(), many.tris.getGapData()));
  // Every gap list is ascending.
  zoGeom::ArrayOfSets const& g = one.tris.getGapData();
  for (int s = 0; s < g.getNumSets(); ++s) {
    int const* x = nullptr;
    int const n = g.getSet(s, x);
    EXPECT_TRUE(std::is_sorted(x, x + n));
  }
}

} // namespace
