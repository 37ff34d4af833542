/*
 * Makes point sets and octrees for tests and lists a tree's leaves by recursion from its root.
 * deepestPoints halves its box with the octree's own splitValue, so its points match the cells of
 * a tree built in the unit box.
 */
#include "zoTestOctree.h"

#include <random>

namespace zoTest {

namespace {

void collectLeaves(zoGeom::OctreeIterator const& it, std::vector<zoGeom::OctreeIterator>& out) {
  if (it.isLeaf()) {
    out.push_back(it);
    return;
  }
  for (int c = 0; c < 8; ++c) {
    // Each child is entered from a fresh copy, so it keeps the parent's position for the next one.
    zoGeom::OctreeIterator child = it;
    if (child.descend(c))
      collectLeaves(child, out);
  }
}

} // namespace

std::vector<float> randomPoints(int n, unsigned seed, float lo, float hi) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(lo, hi);
  std::vector<float> xyz(3 * (size_t)n);
  for (float& v : xyz)
    v = u(rng);
  return xyz;
}

zoGeom::Octree octreeOf(std::vector<float> const& xyz, int leafSize) {
  int const n = (int)(xyz.size() / 3);
  return zoGeom::Octree(n, xyz.data(), zoGeom::BoundingBox::fromPoints(n, xyz.data()), true,
                        leafSize);
}

std::vector<zoGeom::OctreeIterator> leavesOf(zoGeom::Octree const& tree) {
  std::vector<zoGeom::OctreeIterator> out;
  collectLeaves(tree.getRoot(), out);
  return out;
}

std::vector<float> deepestPoints(int clusterChild) {
  using zoGeom::Octree;
  std::vector<float> xyz;
  float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  for (int level = 1; level < Octree::MaxDepth; ++level) {
    float mid[3];
    for (int k = 0; k < 3; ++k)
      mid[k] = Octree::splitValue(lo[k], hi[k]);
    for (int c = 0; c < 8; ++c) {
      if (c == clusterChild)
        continue;
      // Bit k of c picks the upper half on axis k: c = 5 is upper in x and z, lower in y.
      for (int k = 0; k < 3; ++k)
        xyz.push_back(c >> k & 1 ? Octree::splitValue(mid[k], hi[k])
                                 : Octree::splitValue(lo[k], mid[k]));
    }
    // Shrinks the box to the cluster's child for the next level.
    for (int k = 0; k < 3; ++k)
      (clusterChild >> k & 1 ? lo[k] : hi[k]) = mid[k];
  }
  // Three equal points at a corner that the shrinking box never leaves; no split can part them.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      xyz.push_back(clusterChild >> k & 1 ? 1.0f : 0.0f);
  return xyz;
}

} // namespace zoTest
