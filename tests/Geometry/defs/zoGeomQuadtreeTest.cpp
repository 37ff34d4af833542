/*
 * Builds quadtrees over 2D points and checks them by walking down from the root. Walk recurses
 * through the children and carries the next expected leaf number, the deepest level and a visit
 * count for each point across the whole descent, which the test then compares with the tree's own
 * totals. Further tests cover coincident points, empty input and the numbering of children.
 */
#include "Geometry/defs/zoGeomQuadtree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using zoGeom::BoundingBox;
using zoGeom::Quadtree;
using zoGeom::QuadtreeIterator;

namespace {

// The seen array is indexed by point number, so it must be sized to the point count before visit
// is called.
struct Walk {
  Quadtree const& tree;
  float const* xy;
  int leafSize;
  int nextLeaf = 0;
  int maxLevel = 0;
  std::vector<int> seen;

  // The root is level 1, which makes maxLevel comparable with getDepth.
  void visit(QuadtreeIterator const& it, int level) {
    maxLevel = std::max(maxLevel, level);
    if (it.isLeaf()) {
      // Leaves must be numbered in the order of this walk, children 0 to 3, depth first.
      EXPECT_EQ(it.getLeaf(), nextLeaf++);
      // A leaf at the depth cap cannot split further, so it may exceed leafSize.
      if (level < Quadtree::MaxDepth) {
        EXPECT_LE(it.getNumPoints(), leafSize);
      }
      for (int k = it.getPointBegin(); k < it.getPointEnd(); ++k) {
        int v = tree.getPointIndices()[k];
        EXPECT_EQ(seen[v]++, 0) << "point " << v << " twice";
        // Entries 0 and 1 are the lower x and y, 3 and 4 the upper. Both ends are inclusive, so a
        // point on a shared border passes.
        BoundingBox const& b = it.getBox();
        EXPECT_TRUE(b[0] <= xy[2 * v] && xy[2 * v] <= b[3] && b[1] <= xy[2 * v + 1] &&
                    xy[2 * v + 1] <= b[4]);
      }
      return;
    }
    // The children's point ranges must follow one another without gaps and together fill the
    // parent's range.
    int run = it.getPointBegin();
    for (int c = 0; c < 4; ++c) {
      // Descending moves the iterator, so a copy is used and the parent stays available for the
      // next sibling.
      QuadtreeIterator child = it;
      if (!child.descend(c))
        continue;
      BoundingBox const &cb = child.getBox(), &pb = it.getBox();
      EXPECT_TRUE(cb[0] >= pb[0] && cb[1] >= pb[1] && cb[3] <= pb[3] && cb[4] <= pb[4]);
      // Splitting happens in x and y only; the z bounds pass down unchanged.
      EXPECT_EQ(cb[2], pb[2]);
      EXPECT_EQ(cb[5], pb[5]);
      EXPECT_EQ(child.getPointBegin(), run);
      run = child.getPointEnd();
      visit(child, level + 1);
    }
    EXPECT_EQ(run, it.getPointEnd());
  }
};

} // namespace

TEST(Quadtree, LeavesHoldEveryPointOnceAndBoxesNest) {
  // Sizes 5 and 6 lie on either side of the leaf size: with 5 points the root is itself a leaf,
  // with 6 it must split.
  for (int n : {1, 5, 6, 3000}) {
    SCOPED_TRACE(n);
    std::mt19937 rng(42u + (unsigned)n);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> xy(2 * (size_t)n);
    for (float& v : xy)
      v = u(rng);
    Quadtree tree(n, xy.data(), BoundingBox(-1, -1, 0, 1, 1, 0), 5);
    Walk w{tree, xy.data(), 5, 0, 0, {}};
    w.seen.assign((size_t)n, 0);
    w.visit(tree.getRoot(), 1);
    EXPECT_EQ(w.nextLeaf, tree.getNumLeaves());
    EXPECT_EQ(w.maxLevel, tree.getDepth());
    for (int v = 0; v < n; ++v)
      EXPECT_EQ(w.seen[v], 1);
    EXPECT_EQ(tree.getRoot().isLeaf(), n <= 5);
  }
}

TEST(Quadtree, CoincidentPointsStopAtTheDepthCap) {
  std::vector<float> xy(2 * 40, 0.25f);
  // Identical points never separate, so each split yields a single child until the cap, leaving
  // one leaf with all 40.
  Quadtree tree(40, xy.data(), BoundingBox(0, 0, 0, 1, 1, 0), 3);
  EXPECT_EQ(tree.getDepth(), Quadtree::MaxDepth);
  EXPECT_EQ(tree.getNumLeaves(), 1);
}

TEST(Quadtree, EmptyInputGivesARootWithoutChildren) {
  float const xy[] = {0.5f, 0.5f};
  // No points, a null array, an empty box and a default tree must all look alike: depth 1, yet no
  // leaves, and a root that is not a leaf.
  Quadtree cases[] = {
      Quadtree(0, xy, BoundingBox(0, 0, 0, 1, 1, 0), 1),
      Quadtree(1, nullptr, BoundingBox(0, 0, 0, 1, 1, 0), 1),
      Quadtree(1, xy, BoundingBox(), 1),
      Quadtree(),
  };
  for (Quadtree const& t : cases) {
    EXPECT_EQ(t.getDepth(), 1);
    EXPECT_EQ(t.getNumLeaves(), 0);
    QuadtreeIterator root = t.getRoot();
    EXPECT_FALSE(root.isLeaf());
    for (int c = 0; c < 4; ++c)
      EXPECT_FALSE(root.descend(c));
  }
  QuadtreeIterator none;
  EXPECT_FALSE(none.isLeaf());
  EXPECT_FALSE(none.descend(0));
  EXPECT_TRUE(none.getBox().isEmpty());
}

TEST(Quadtree, ChildBitsAreUpperXThenUpperY) {
  // Points in the quadrants (low x, high y) and (high x, low y) of [0, 2]^2.
  float const xy[] = {0.5f, 1.5f, 1.5f, 0.5f};
  Quadtree tree(2, xy, BoundingBox(0, 0, 0, 2, 2, 0), 1);
  QuadtreeIterator root = tree.getRoot();
  // Bit 0 of a child number means upper x and bit 1 upper y. Point 0 at (0.5, 1.5) is in child 2
  // and point 1 at (1.5, 0.5) in child 1, so the mask is 6.
  EXPECT_EQ(root.getChildMask(), (1 << 2) | (1 << 1));
  QuadtreeIterator a = root, b = root;
  ASSERT_TRUE(a.descend(1));
  ASSERT_TRUE(b.descend(2));
  EXPECT_TRUE(zoGeom::equivalent(a.getBox(), BoundingBox(1, 0, 0, 2, 1, 0), 0.0f));
  EXPECT_TRUE(zoGeom::equivalent(b.getBox(), BoundingBox(0, 1, 0, 1, 2, 0), 0.0f));
  // The index array is ordered by child, so point 1 comes before point 0.
  EXPECT_EQ(tree.getPointIndices()[a.getPointBegin()], 1);
  EXPECT_EQ(tree.getPointIndices()[b.getPointBegin()], 0);
  EXPECT_EQ(a.getLeaf(), 0);
  EXPECT_EQ(b.getLeaf(), 1);
}
