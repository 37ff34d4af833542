#pragma once

// Point sets and brute-force walks for the octree tests.

#include <gtest/gtest.h>

#include <vector>

#include "Geometry/defs/zoGeomOctree.h"

namespace zoTest {

// n points (x, y, z triples) uniform in [lo, hi] on each axis, the same for the same seed.
std::vector<float> randomPoints(int n, unsigned seed, float lo, float hi);

// The octree of xyz in the points' own bounding box.
zoGeom::Octree octreeOf(std::vector<float> const& xyz, int leafSize);

// Every leaf by recursion over children 0..7; its position is its voxel number.
std::vector<zoGeom::OctreeIterator> leavesOf(zoGeom::Octree const& tree);

// The deepest octree with the widest walk: at every level one cell holds a cluster of
// coincident points and each of its seven siblings one point, so every inner node has eight
// children and the cluster splits down to the depth cap (build it in the unit box, leaf size 1).
// clusterChild 0 puts the cluster at the lower corner, 7 at the upper one. A walk that enters the
// cluster's child first holds seven pending siblings per level: 7 * (MaxDepth - 1) + 1 entries
// at the bottom.
std::vector<float> deepestPoints(int clusterChild);

// The voxels a leaf walk (valid / get / next) reports, in order, each checked to be a leaf;
// stops (and fails) beyond any plausible length.
template <class It> std::vector<int> walkVoxels(It& it) {
  std::vector<int> voxels;
  while (it.valid()) {
    zoGeom::OctreeIterator const leaf = it.get();
    EXPECT_TRUE(leaf.isLeaf());
    voxels.push_back(leaf.getVoxel());
    if (voxels.size() > 1000000u) {
      ADD_FAILURE() << "walk does not end";
      break;
    }
    it.next();
  }
  return voxels;
}

} // namespace zoTest
