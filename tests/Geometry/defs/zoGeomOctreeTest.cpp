#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/zoTestOctree.h"

using zoGeom::BoundingBox;
using zoGeom::Octree;
using zoGeom::OctreeIterator;
using zoTest::randomPoints;

namespace {

bool boxInside(BoundingBox const& inner, BoundingBox const& outer) {
  for (int k = 0; k < 3; ++k)
    if (inner[k] < outer[k] || inner[k + 3] > outer[k + 3])
      return false;
  return true;
}

// Walks the whole tree depth-first over children 0..7 and checks its structure:
// child boxes nest, a node's run is the union of its children's runs in child order, leaves get
// consecutive voxel numbers in walk order, leaves respect the leaf size unless at the depth cap,
// and points lie inside their leaf box when `pointsInside`.
struct Walk {
  Octree const& tree;
  float const* xyz;
  bool pointsInside;
  int nextVoxel = 0;
  int maxLevel = 0;
  std::vector<int> leafOfPoint;

  void visit(OctreeIterator const& it, int level) {
    maxLevel = std::max(maxLevel, level);
    if (it.isLeaf()) {
      EXPECT_EQ(it.getVoxel(), nextVoxel++);
      EXPECT_EQ(it.getChildMask(), 0);
      EXPECT_GT(it.getNumPoints(), 0);
      if (level < Octree::MaxDepth) {
        EXPECT_LE(it.getNumPoints(), tree.getLeafSize());
      }
      for (int k = it.getPointBegin(); k < it.getPointEnd(); ++k) {
        int v = tree.getPointIndices()[k];
        ASSERT_GE(v, 0);
        ASSERT_LT(v, (int)leafOfPoint.size());
        EXPECT_EQ(leafOfPoint[v], -1) << "point " << v << " in two leaves";
        leafOfPoint[v] = it.getVoxel();
        if (pointsInside) {
          EXPECT_TRUE(it.getBox().contains(xyz + 3 * v)) << "point " << v;
        }
      }
      EXPECT_EQ(it.getPoints(), tree.getPointIndices() + it.getPointBegin());
      return;
    }
    EXPECT_EQ(it.getVoxel(), -1);
    EXPECT_GT(it.getNumPoints(), tree.getLeafSize());
    int run = it.getPointBegin();
    for (int c = 0; c < 8; ++c) {
      OctreeIterator child = it;
      bool has = child.descend(c);
      EXPECT_EQ(has, it.hasChild(c));
      if (!has) {
        EXPECT_TRUE(zoGeom::equivalent(child.getBox(), it.getBox(), 0.0f))
            << "a failed descend moved";
        continue;
      }
      EXPECT_TRUE(boxInside(child.getBox(), it.getBox()));
      EXPECT_EQ(child.getPointBegin(), run);
      run = child.getPointEnd();
      visit(child, level + 1);
    }
    EXPECT_EQ(run, it.getPointEnd());
  }
};

void checkTree(Octree const& tree, int count, float const* xyz, bool pointsInside) {
  Walk w{tree, xyz, pointsInside, 0, 0, {}};
  w.leafOfPoint.assign((size_t)count, -1);
  w.visit(tree.getRoot(), 1);
  EXPECT_EQ(w.nextVoxel, tree.getNumVoxels());
  EXPECT_EQ(w.maxLevel, tree.getDepth());
  EXPECT_LE(tree.getDepth(), Octree::MaxDepth);
  for (int v = 0; v < count; ++v)
    EXPECT_NE(w.leafOfPoint[v], -1) << "point " << v << " in no leaf";
}

} // namespace

TEST(Octree, LeavesHoldEveryPointOnceAndBoxesNest) {
  struct Case {
    int count;
    int leafSize;
  };
  Case const cases[] = {{1, 16}, {16, 16}, {17, 16}, {1000, 1}, {5000, 16}, {20000, 64}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " points, leaf size " << c.leafSize);
    std::vector<float> xyz = randomPoints(c.count, 7u + (unsigned)c.count, -3.0f, 5.0f);
    BoundingBox box = BoundingBox::fromPoints(c.count, xyz.data());
    Octree tree(c.count, xyz.data(), box, true, c.leafSize);
    EXPECT_EQ(tree.getNumPoints(), c.count);
    EXPECT_TRUE(zoGeom::equivalent(tree.getRoot().getBox(), box, 0.0f));
    checkTree(tree, c.count, xyz.data(), true);
    if (c.count <= c.leafSize) {
      EXPECT_EQ(tree.getDepth(), 1);
      EXPECT_TRUE(tree.getRoot().isLeaf());
      EXPECT_EQ(tree.getNumVoxels(), 1);
    } else {
      EXPECT_GT(tree.getDepth(), 1);
    }
  }
}

TEST(Octree, ClusteredAndCoincidentPointsStopAtTheDepthCap) {
  // 100 copies of one point plus a spread of others: the copies cannot be separated, so the
  // split stops at the cap and the copies share one oversized leaf.
  int const copies = 100, spread = 300;
  std::vector<float> xyz = randomPoints(spread, 3u, 0.0f, 1.0f);
  for (int i = 0; i < copies; ++i) {
    xyz.push_back(0.3f);
    xyz.push_back(0.6f);
    xyz.push_back(0.9f);
  }
  int const n = copies + spread;
  BoundingBox box(0, 0, 0, 1, 1, 1);
  Octree tree(n, xyz.data(), box, true, 8);
  EXPECT_EQ(tree.getDepth(), Octree::MaxDepth);
  checkTree(tree, n, xyz.data(), true);

  // All points in one spot, box degenerate at that spot.
  std::vector<float> same(3 * 50, 2.5f);
  Octree point(50, same.data(), BoundingBox(2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f), true, 4);
  EXPECT_EQ(point.getDepth(), Octree::MaxDepth);
  EXPECT_EQ(point.getNumVoxels(), 1);
  checkTree(point, 50, same.data(), true);
}

TEST(Octree, EmptyInputGivesARootWithoutChildren) {
  std::vector<float> xyz = randomPoints(10, 1u, 0.0f, 1.0f);
  float const nan = std::nanf("");
  struct Case {
    int count;
    float const* xyz;
    BoundingBox box;
    char const* what;
  };
  Case const cases[] = {
      {0, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), "no points"},
      {-3, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), "negative count"},
      {10, nullptr, BoundingBox(0, 0, 0, 1, 1, 1), "null array"},
      {10, xyz.data(), BoundingBox(), "empty box"},
      {10, xyz.data(), BoundingBox(0, 0, 0, 1, -1, 1), "inverted box"},
      {10, xyz.data(), BoundingBox(0, 0, nan, 1, 1, 1), "NaN box"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Octree tree(c.count, c.xyz, c.box, true, 4);
    EXPECT_EQ(tree.getDepth(), 1);
    EXPECT_EQ(tree.getNumVoxels(), 0);
    EXPECT_EQ(tree.getNumPoints(), 0);
    OctreeIterator root = tree.getRoot();
    EXPECT_FALSE(root.isLeaf());
    EXPECT_EQ(root.getChildMask(), 0);
    EXPECT_EQ(root.getNumPoints(), 0);
    for (int ch = 0; ch < 8; ++ch)
      EXPECT_FALSE(root.descend(ch));
  }
  Octree none;
  EXPECT_EQ(none.getDepth(), 1);
  EXPECT_EQ(none.getNumVoxels(), 0);
  EXPECT_FALSE(none.getRoot().isLeaf());
  EXPECT_EQ(none.getRoot().getChildMask(), 0);
}

TEST(Octree, DefaultIteratorNamesNoNode) {
  OctreeIterator it;
  EXPECT_FALSE(it.isLeaf());
  EXPECT_FALSE(it.descend(0));
  EXPECT_EQ(it.getVoxel(), -1);
  EXPECT_TRUE(it.getBox().isEmpty());
  EXPECT_EQ(it.getNumPoints(), 0);
  // No item box lies strictly inside the empty box, in any axis.
  BoundingBox item(0, 0, 0, 1, 1, 1);
  EXPECT_FALSE(item[0] > it.getBox()[0] && item[3] < it.getBox()[3]);
}

TEST(Octree, ChildNumberingAndSparseShape) {
  // One point in each of the children 0 (low x, y, z), 3 (high x, y) and 7 (high x, y, z) of the
  // box [0, 2]^3, with leaf size 1: a root with exactly those three leaf children.
  float const xyz[] = {0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 0.5f, 1.5f, 1.5f, 1.5f};
  Octree tree(3, xyz, BoundingBox(0, 0, 0, 2, 2, 2), true, 1);
  EXPECT_EQ(tree.getDepth(), 2);
  EXPECT_EQ(tree.getNumVoxels(), 3);
  OctreeIterator root = tree.getRoot();
  EXPECT_EQ(root.getChildMask(), (1 << 0) | (1 << 3) | (1 << 7));
  struct Expect {
    int child;
    BoundingBox box;
    int point;
    int voxel;
  };
  Expect const ex[] = {{0, BoundingBox(0, 0, 0, 1, 1, 1), 0, 0},
                       {3, BoundingBox(1, 1, 0, 2, 2, 1), 1, 1},
                       {7, BoundingBox(1, 1, 1, 2, 2, 2), 2, 2}};
  for (Expect const& e : ex) {
    OctreeIterator it = root;
    ASSERT_TRUE(it.descend(e.child));
    EXPECT_TRUE(it.isLeaf());
    EXPECT_EQ(it.getVoxel(), e.voxel);
    EXPECT_TRUE(zoGeom::equivalent(it.getBox(), e.box, 0.0f)) << "child " << e.child;
    ASSERT_EQ(it.getNumPoints(), 1);
    EXPECT_EQ(it.getPoints()[0], e.point);
  }
  OctreeIterator it = root;
  EXPECT_FALSE(it.descend(1));
  EXPECT_FALSE(it.descend(8));
  EXPECT_FALSE(it.descend(-1));
}

TEST(Octree, LeafSizeBelowOneMeansOne) {
  std::vector<float> xyz = randomPoints(200, 11u, 0.0f, 1.0f);
  BoundingBox box(0, 0, 0, 1, 1, 1);
  Octree one(200, xyz.data(), box, true, 1);
  for (int leafSize : {0, -1, -100}) {
    Octree t(200, xyz.data(), box, true, leafSize);
    EXPECT_EQ(t.getLeafSize(), 1);
    EXPECT_EQ(t.getNumVoxels(), one.getNumVoxels());
    EXPECT_EQ(t.getNumVoxels(), 200); // distinct random points end one per leaf
  }
}

TEST(Octree, PointsOutsideTheBoxOrNaNAreKeptOnce) {
  float const nan = std::nanf("");
  float const inf = INFINITY;
  std::vector<float> xyz = randomPoints(100, 5u, 0.0f, 1.0f);
  float const odd[] = {5, 5, 5, -5, 0.5f, 0.5f, nan, nan, nan, nan, 0.2f, 0.7f, inf, -inf, 0.5f};
  xyz.insert(xyz.end(), odd, odd + 15);
  int const n = (int)xyz.size() / 3;
  Octree tree(n, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 2);
  checkTree(tree, n, xyz.data(), false);
  // The in-box points still lie in their leaf boxes.
  Octree clean(100, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 2);
  checkTree(clean, 100, xyz.data(), true);
}

TEST(Octree, NodeOrderingPutsNearerChildrenFirst) {
  // For each of the eight sign patterns, any two children that differ along one axis only must
  // come nearer first along the direction: the child on the side the direction comes from.
  double const dirs[8][3] = {{1, 0.5, 0.25},   {-1, 0.5, 0.25},  {1, -0.5, 0.25},
                             {-1, -0.5, 0.25}, {1, 0.5, -0.25},  {-1, 0.5, -0.25},
                             {1, -0.5, -0.25}, {-1, -0.5, -0.25}};
  Octree tree;
  for (auto const& d : dirs) {
    zoLinear::Vector dir(d[0], d[1], d[2]);
    int order[8];
    tree.getNodeOrdering(dir, order);
    int pos[8];
    for (int i = 0; i < 8; ++i)
      pos[i] = -1;
    for (int i = 0; i < 8; ++i) {
      ASSERT_GE(order[i], 0);
      ASSERT_LT(order[i], 8);
      pos[order[i]] = i;
    }
    for (int c = 0; c < 8; ++c)
      ASSERT_NE(pos[c], -1) << "order is not a permutation";
    for (int c = 0; c < 8; ++c) {
      for (int k = 0; k < 3; ++k) {
        int const other = c ^ (1 << k);
        // Child centre along axis k: -0.5 for the lower half, +0.5 for the upper.
        double const pc = ((c >> k & 1) ? 0.5 : -0.5) * d[k];
        double const po = ((other >> k & 1) ? 0.5 : -0.5) * d[k];
        if (pc < po) {
          EXPECT_LT(pos[c], pos[other]) << "dir " << d[0] << "," << d[1] << "," << d[2];
        }
      }
    }
    // The child in the corner the direction comes from is first, the opposite one last.
    int const m = (d[0] < 0 ? 1 : 0) | (d[1] < 0 ? 2 : 0) | (d[2] < 0 ? 4 : 0);
    EXPECT_EQ(order[0], m);
    EXPECT_EQ(order[7], 7 ^ m);
  }
  int order[8];
  tree.getNodeOrdering(zoLinear::Vector::unitX, order);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(order[i], i) << "+X keeps the plain child order";
}

TEST(Octree, SwapExchangesTrees) {
  std::vector<float> xyz = randomPoints(500, 9u, 0.0f, 1.0f);
  Octree a(500, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 8);
  int const voxels = a.getNumVoxels(), depth = a.getDepth();
  Octree b;
  b.swap(a);
  EXPECT_EQ(b.getNumVoxels(), voxels);
  EXPECT_EQ(b.getDepth(), depth);
  EXPECT_EQ(a.getNumVoxels(), 0);
  EXPECT_EQ(a.getDepth(), 1);
  checkTree(b, 500, xyz.data(), true);
}

TEST(OctreeTris, RowsComeFromTheSets) {
  // Voxel 0: triangles 4, 2; voxel 1: none; voxel 2: triangle 2.
  int const pairs[] = {0, 4, 2, 2, 0, 2};
  zoGeom::ArrayOfSets sets;
  sets.assignFromPairs(3, 3, pairs);
  zoGeom::OctreeTris tris(sets);
  EXPECT_EQ(tris.getNumVoxels(), 3);
  int const* row = nullptr;
  ASSERT_EQ(tris.getTriangles(0, row), 2);
  EXPECT_EQ(row[0], 4);
  EXPECT_EQ(row[1], 2);
  EXPECT_EQ(tris.getNumTriangles(1), 0);
  ASSERT_EQ(tris.getTriangles(2, row), 1);
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(tris.getNumTriangles(3), 0);
  EXPECT_EQ(tris.getNumTriangles(-1), 0);

  zoGeom::OctreeTris empty;
  EXPECT_FALSE(empty.hasVoxels());
  empty.swap(tris);
  EXPECT_EQ(empty.getNumVoxels(), 3);
  EXPECT_EQ(tris.getNumVoxels(), 0);
  EXPECT_EQ(empty.getData().getNumElements(), 3);

  zoGeom::OctreeLines lines(std::move(sets));
  ASSERT_EQ(lines.getLines(0, row), 2);
  EXPECT_EQ(row[0], 4);
}
