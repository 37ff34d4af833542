#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestOctree.h"

using zoGeom::BoundingBox;
using zoGeom::Octree;
using zoGeom::OctreeClosestIt;
using zoGeom::OctreeIterator;
using zoGeom::OctreeLeafIterator;
using zoLinear::Point;
using zoLinear::PointFlt;
using zoTest::deepestPoints;
using zoTest::leavesOf;
using zoTest::octreeOf;
using zoTest::randomPoints;
using zoTest::walkVoxels;

namespace {

using Voxels = std::vector<int>;

// The full nearest-first walk: voxels and their distances.
struct ClosestWalk {
  Voxels voxels;
  std::vector<double> d2;
};
ClosestWalk walkClosest(OctreeClosestIt& it) {
  ClosestWalk w;
  while (it.valid()) {
    OctreeIterator const leaf = it.get();
    EXPECT_TRUE(leaf.isLeaf());
    w.voxels.push_back(leaf.getVoxel());
    w.d2.push_back(it.getDistance2());
    if (w.voxels.size() > 1000000u) {
      ADD_FAILURE() << "walk does not end";
      break;
    }
    it.next();
  }
  return w;
}

// Checks both walks on one point set: the nearest-first walk against the box distances of all
// leaves, and a nearest-point search stopped early against brute force.
void checkWalks(std::vector<float> const& xyz, int leafSize, unsigned seed,
                std::string const& what) {
  SCOPED_TRACE(what);
  Octree const tree = octreeOf(xyz, leafSize);
  int const n = tree.getNumPoints();
  int const nv = tree.getNumVoxels();
  std::vector<OctreeIterator> const leaves = leavesOf(tree);
  ASSERT_EQ((int)leaves.size(), nv);

  // All leaves: each once, in decreasing voxel number (depth-first from child 7).
  OctreeLeafIterator all(tree);
  Voxels got = walkVoxels(all);
  ASSERT_EQ((int)got.size(), nv);
  for (int i = 0; i < nv; ++i)
    EXPECT_EQ(got[i], nv - 1 - i);

  BoundingBox const root = tree.getBoundingBox();
  double const diag = root.diagonalLength();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-0.2, 1.2);
  OctreeClosestIt it;
  for (int q = 0; q < 30; ++q) {
    Point p;
    for (int k = 0; k < 3; ++k)
      p[k] = root[k] + unit(rng) * (root[k + 3] - root[k]);
    PointFlt const pf(p);

    // The full walk: every leaf once, at its own box distance, in non-decreasing distance.
    it.reset(tree, p);
    ClosestWalk const w = walkClosest(it);
    ASSERT_EQ((int)w.voxels.size(), nv);
    std::vector<int> seen(nv, 0);
    for (size_t i = 0; i < w.voxels.size(); ++i) {
      int const v = w.voxels[i];
      ASSERT_GE(v, 0);
      ASSERT_LT(v, nv);
      EXPECT_EQ(++seen[v], 1) << "voxel " << v << " twice";
      EXPECT_EQ(w.d2[i], (double)leaves[v].getBox().distance2(pf));
      if (i > 0) {
        EXPECT_LE(w.d2[i - 1], w.d2[i]) << "query " << q << " at " << i;
      }
    }
    // Empty children are absent, so the point may lie in the root but in no leaf.
    bool inLeaf = false;
    for (OctreeIterator const& l : leaves)
      inLeaf = inLeaf || l.getBox().contains(pf);
    EXPECT_EQ(w.d2[0] == 0.0, inLeaf) << "query " << q;

    // The use it is made for: stop once the next leaf cannot beat the best point so far.
    it.reset(tree, p);
    double best = DBL_MAX;
    int bestPoint = -1;
    for (; it.valid() && it.getDistance2() < best; it.next()) {
      OctreeIterator const leaf = it.get();
      for (int k = leaf.getPointBegin(); k < leaf.getPointEnd(); ++k) {
        int const i = tree.getPointIndices()[k];
        double const d2 = zoLinear::distance2(
            Point(PointFlt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2])), Point(pf));
        if (d2 < best) {
          best = d2;
          bestPoint = i;
        }
      }
    }
    double bruteBest = DBL_MAX;
    for (int i = 0; i < n; ++i)
      bruteBest = std::min(
          bruteBest, zoLinear::distance2(
                         Point(PointFlt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2])), Point(pf)));
    ASSERT_GE(bestPoint, 0);
    // The leaf distances are float, the point distances double: equal up to float rounding.
    EXPECT_NEAR(best, bruteBest, 1e-6 * diag * diag) << "query " << q;
  }
}

} // namespace

TEST(OctreeClosestIt, WalksMatchBruteForceOnRandomPoints) {
  struct Case {
    int n;
    int leafSize;
    float lo, hi;
  } const cases[] = {{4000, 4, 0.0f, 1.0f}, {20000, 16, -1e6f, 1e6f}, {3000, 1, -1e-6f, 1e-6f}};
  unsigned seed = 3;
  for (Case const& c : cases) {
    checkWalks(randomPoints(c.n, seed, c.lo, c.hi), c.leafSize, seed + 1,
               "random n=" + std::to_string(c.n) + " scale=" + std::to_string(c.hi));
    seed += 5;
  }
}

TEST(OctreeClosestIt, WalksMatchBruteForceOnRealMeshes) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"bunny.obj", "elephant.obj", "knot1.obj"}) {
    std::vector<float> const xyz = zoTest::readObjVertices(zoTest::meshPath(name));
    ASSERT_FALSE(xyz.empty()) << name;
    checkWalks(xyz, 8, 9, name);
  }
}

namespace {

// One point in each octant of [-1, 1]^3 in the given children; leaf size 1, so each of those
// children is a leaf and the voxels are numbered in child order.
Octree octantLeaves(std::vector<int> const& children) {
  std::vector<float> xyz;
  for (int c : children) {
    xyz.push_back(c & 1 ? 0.5f : -0.5f);
    xyz.push_back(c & 2 ? 0.5f : -0.5f);
    xyz.push_back(c & 4 ? 0.5f : -0.5f);
  }
  return Octree((int)children.size(), xyz.data(), BoundingBox(-1, -1, -1, 1, 1, 1), true, 1);
}

} // namespace

// From the centre all eight octants are at distance 0. The heap yields them as its discipline
// dictates: pushes 0..7 never sift (no parent strictly farther); each pop walks the hole down to
// the right child on ties and refills it with the last entry, giving 0, 2, 6, 5, 7, 4, 1, 3.
// A different heap (a library priority queue, a left-first tie) gives another order.
TEST(OctreeClosestIt, EqualDistancesFollowTheHeapOrder) {
  Octree const tree = octantLeaves({0, 1, 2, 3, 4, 5, 6, 7});
  OctreeClosestIt it(tree, Point(0, 0, 0));
  ClosestWalk const w = walkClosest(it);
  EXPECT_EQ(w.voxels, (Voxels{0, 2, 6, 5, 7, 4, 1, 3}));
  EXPECT_EQ(w.d2, std::vector<double>(8, 0.0));
}

TEST(OctreeClosestIt, OrderFromAPointOutside) {
  // From (2, 0.5, 0.5): d2 = (x gap)^2 + (y gap)^2 + (z gap)^2 with an x gap of 1 to the
  // octants x > 0 and 2 to the others, and y and z gaps of 0 (upper half) or 0.5 (lower half).
  // All are exact in float. So 1 for octant 7 first, 1.5 at most for x > 0, then the x < 0 ones
  // with octant 0 last at 4 + 0.25 + 0.25.
  Octree const tree = octantLeaves({0, 1, 2, 3, 4, 5, 6, 7});
  OctreeClosestIt it(tree, Point(2, 0.5, 0.5));
  ClosestWalk const w = walkClosest(it);
  ASSERT_EQ(w.voxels.size(), 8u);
  EXPECT_EQ(w.voxels[0], 7);
  EXPECT_EQ(w.d2[0], 1.0);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(w.voxels[i] & 1, i < 4 ? 1 : 0) << i;
  EXPECT_EQ(w.voxels[7], 0);
  EXPECT_EQ(w.d2[7], 4.5);
}

TEST(OctreeClosestIt, ResetsRestartTheWalk) {
  std::vector<float> const xyz = randomPoints(2000, 17, 0, 1);
  Octree const tree = octreeOf(xyz, 4);
  Octree const other = octantLeaves({1, 2, 5});
  Point const p(0.3, 0.6, 0.2), r(1.4, -0.2, 0.5);
  OctreeClosestIt fresh(tree, r);
  ClosestWalk const expected = walkClosest(fresh);
  ASSERT_FALSE(fresh.valid());

  OctreeClosestIt it(tree, p);
  for (int i = 0; i < 17; ++i)
    it.next();
  ASSERT_TRUE(it.valid());
  it.reset(tree, r); // mid-walk
  ClosestWalk const again = walkClosest(it);
  EXPECT_EQ(again.voxels, expected.voxels);
  EXPECT_EQ(again.d2, expected.d2);
  it.reset(other, Point(0, 0, 0)); // after the end, another octree
  EXPECT_EQ(walkClosest(it).voxels.size(), 3u);
  it.reset(tree, r);
  EXPECT_EQ(walkClosest(it).voxels, expected.voxels);
}

// Never reset, or run to the end, the iterator is invalid and harmless to query.
TEST(OctreeClosestIt, InvalidIterator) {
  OctreeClosestIt unset;
  EXPECT_FALSE(unset.valid());
  EXPECT_FALSE(unset.get().isValid());
  EXPECT_EQ(unset.getDistance2(), DBL_MAX);
  unset.next();
  EXPECT_FALSE(unset.valid());

  Octree const tree = octantLeaves({3});
  OctreeClosestIt it(tree, Point(5, 5, 5));
  ASSERT_TRUE(it.valid());
  it.next();
  EXPECT_FALSE(it.valid());
  EXPECT_FALSE(it.get().isValid());
  EXPECT_EQ(it.getDistance2(), DBL_MAX);
  it.next();
  EXPECT_FALSE(it.valid());
}

TEST(OctreeClosestIt, LeafRootAndEmptyOctrees) {
  float const xyz[6] = {0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f};
  Octree const leafRoot(2, xyz, BoundingBox(0, 0, 0, 1, 1, 1), true, 8);
  ASSERT_TRUE(leafRoot.getRoot().isLeaf());
  // (3, 1, 1) to the box [0, 1]^3: a gap of 2 in x only.
  OctreeClosestIt it(leafRoot, Point(3, 1, 1));
  ClosestWalk const w = walkClosest(it);
  EXPECT_EQ(w.voxels, Voxels{0});
  EXPECT_EQ(w.d2, std::vector<double>{4.0});
  OctreeLeafIterator leaves(leafRoot);
  EXPECT_EQ(walkVoxels(leaves), Voxels{0});

  Octree const fromNothing;
  Octree const fromNoPoints(0, xyz, BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
  for (Octree const* tree : {&fromNothing, &fromNoPoints}) {
    EXPECT_FALSE(OctreeClosestIt(*tree, Point(0.5, 0.5, 0.5)).valid());
    EXPECT_FALSE(OctreeLeafIterator(*tree).valid());
    EXPECT_FALSE(OctreeLeafIterator(*tree).get().isValid());
  }
}

TEST(OctreeLeafIterator, VisitsChildrenFromSevenDown) {
  Octree const tree = octantLeaves({0, 3, 7});
  ASSERT_EQ(tree.getNumVoxels(), 3);
  OctreeLeafIterator it(tree);
  Voxels order;
  for (; it.valid(); it.next()) {
    OctreeIterator const leaf = it.get();
    // Which octant: the sign pattern of the leaf box's centre.
    PointFlt const c = leaf.getBox().centre();
    order.push_back((c.x > 0 ? 1 : 0) | (c.y > 0 ? 2 : 0) | (c.z > 0 ? 4 : 0));
  }
  EXPECT_EQ(order, (Voxels{7, 3, 0}));

  // A reset mid-walk starts over.
  it.reset(tree);
  it.next();
  it.reset(tree);
  EXPECT_EQ(walkVoxels(it), (Voxels{2, 1, 0}));
}

// The deepest octree (see zoTest::deepestPoints): the cluster sits at child 7 at every level,
// which the leaf walk enters first, so its stack holds seven pending siblings per level.
TEST(OctreeLeafIterator, DeepestOctreeFitsBothWalks) {
  int const numLeaves = 7 * (Octree::MaxDepth - 1) + 1;
  for (int cluster : {0, 7}) {
    std::vector<float> const xyz = deepestPoints(cluster);
    Octree const tree((int)(xyz.size() / 3), xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
    ASSERT_EQ(tree.getDepth(), Octree::MaxDepth);
    ASSERT_EQ(tree.getNumVoxels(), numLeaves);
    OctreeLeafIterator all(tree);
    Voxels const got = walkVoxels(all);
    ASSERT_EQ((int)got.size(), numLeaves);
    for (int i = 0; i < numLeaves; ++i)
      EXPECT_EQ(got[i], numLeaves - 1 - i);

    Point const corner(cluster == 0 ? 0 : 1, cluster == 0 ? 0 : 1, cluster == 0 ? 0 : 1);
    OctreeClosestIt near(tree, corner);
    ClosestWalk const w = walkClosest(near);
    ASSERT_EQ((int)w.voxels.size(), numLeaves);
    EXPECT_EQ(w.d2[0], 0.0);
    // The cluster's leaf holds the corner: distance 0, and it is the only leaf that does.
    EXPECT_GT(w.d2[1], 0.0);
  }

  // All points in one spot: one leaf at the bottom of a single chain.
  std::vector<float> const spot(3 * 50, 0.3f);
  Octree const chain(50, spot.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
  ASSERT_EQ(chain.getDepth(), Octree::MaxDepth);
  OctreeLeafIterator all(chain);
  EXPECT_EQ(walkVoxels(all), Voxels{0});
  OctreeClosestIt near(chain, Point(0.3, 0.3, 0.3));
  ClosestWalk const w = walkClosest(near);
  EXPECT_EQ(w.voxels, Voxels{0});
  EXPECT_EQ(w.d2, std::vector<double>{0.0});
}
