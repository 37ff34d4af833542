#include "Geometry/alg/spatial/zoGeomQuadtreeIntersect.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using zoGeom::BoundingBox;
using zoGeom::Quadtree;
using zoGeom::QuadtreeIntersectIt;
using zoGeom::QuadtreeIterator;

// Every leaf meeting the box in x and y, depth-first over children 0..3 (the brute force).
void leavesMeeting(QuadtreeIterator const& node, BoundingBox const& box, std::vector<int>& out) {
  if (node.isLeaf()) {
    if (box.intersects2D(node.getBox()))
      out.push_back(node.getLeaf());
    return;
  }
  for (int c = 0; c < 4; ++c) {
    QuadtreeIterator child = node;
    if (child.descend(c))
      leavesMeeting(child, box, out);
  }
}

std::vector<int> walk(QuadtreeIntersectIt& it, Quadtree const& q, BoundingBox const& box) {
  std::vector<int> out;
  for (it.reset(q, box); it.valid(); it.next())
    out.push_back(it.get().getLeaf());
  return out;
}

TEST(QuadtreeIntersectIt, InvalidIteratorIsInert) {
  QuadtreeIntersectIt it;
  EXPECT_FALSE(it.valid());
  EXPECT_FALSE(it.get().isValid());
  it.next();
  EXPECT_FALSE(it.valid());

  // A miss, and the empty quadtree, are invalid at once; so is the iterator after a miss that
  // follows a walk in progress.
  float const xy[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  Quadtree const q(4, xy, BoundingBox(0, 0, 0, 1, 1, 0), 1);
  it.reset(q, BoundingBox(0, 0, 0, 1, 1, 0));
  ASSERT_TRUE(it.valid());
  it.reset(q, BoundingBox(2, 2, 0, 3, 3, 0));
  EXPECT_FALSE(it.valid());
  EXPECT_FALSE(it.get().isValid());
  it.next();
  Quadtree const empty;
  it.reset(empty, BoundingBox(-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f));
  EXPECT_FALSE(it.valid());
  it.reset(q, BoundingBox()); // the empty box meets nothing
  EXPECT_FALSE(it.valid());
}

TEST(QuadtreeIntersectIt, LeafRootGivesOneLeaf) {
  float const xy[4] = {0, 0, 1, 1};
  Quadtree const q(2, xy, BoundingBox(0, 0, 0, 1, 1, 0), 8);
  ASSERT_TRUE(q.getRoot().isLeaf());
  QuadtreeIntersectIt it(q, BoundingBox(0.5f, 0.5f, 7, 0.6f, 0.6f, 8)); // z is ignored
  ASSERT_TRUE(it.valid());
  EXPECT_EQ(it.get().getLeaf(), 0);
  it.next();
  EXPECT_FALSE(it.valid());
}

// Random point sets and boxes, each walk against the brute force; a box covering the quadtree
// gives every leaf in leaf order (leaves are numbered depth-first over children 0..3).
TEST(QuadtreeIntersectIt, MatchesBruteForce) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> u(0, 1);
  QuadtreeIntersectIt it;
  for (int trial = 0; trial < 40; ++trial) {
    int const n = 1 + (int)(rng() % 2000);
    std::vector<float> xy(2 * n);
    for (int i = 0; i < n; ++i) {
      // Clustered in one corner half the time, so depths vary.
      float const s = (trial % 2) ? 1.0f : 0.01f;
      xy[2 * i] = s * u(rng);
      xy[2 * i + 1] = s * u(rng);
    }
    BoundingBox const root = BoundingBox(0, 0, 0, 1, 1, 0);
    Quadtree const q(n, xy.data(), root, 1 + (int)(rng() % 8));
    std::vector<int> all;
    for (int i = 0; i < q.getNumLeaves(); ++i)
      all.push_back(i);
    EXPECT_EQ(walk(it, q, BoundingBox(-1, -1, 0, 2, 2, 0)), all);
    for (int k = 0; k < 50; ++k) {
      float const x = u(rng) * 1.2f - 0.1f, y = u(rng) * 1.2f - 0.1f;
      float const w = u(rng) * 0.3f * u(rng), h = u(rng) * 0.3f;
      BoundingBox const box(x, y, 0, x + w, y + h, 0);
      std::vector<int> expect;
      leavesMeeting(q.getRoot(), box, expect);
      EXPECT_EQ(walk(it, q, box), expect) << "trial " << trial << " box " << k;
    }
  }
}

// Two points 2^-30 apart keep splitting to the depth limit: the stack must hold every level,
// the root's included.
TEST(QuadtreeIntersectIt, DeepestQuadtree) {
  float const xy[4] = {0.25f, 0.25f, 0.25f + 0x1p-30f, 0.25f};
  Quadtree const q(2, xy, BoundingBox(0, 0, 0, 1, 1, 0), 1);
  ASSERT_EQ(q.getDepth(), Quadtree::MaxDepth);
  std::vector<int> expect;
  BoundingBox const box(0.2f, 0.2f, 0, 0.3f, 0.3f, 0);
  leavesMeeting(q.getRoot(), box, expect);
  ASSERT_FALSE(expect.empty());
  QuadtreeIntersectIt it;
  EXPECT_EQ(walk(it, q, box), expect);
  EXPECT_EQ(walk(it, q, BoundingBox(0, 0, 0, 1, 1, 0)).size(), (size_t)q.getNumLeaves());
}

} // namespace
