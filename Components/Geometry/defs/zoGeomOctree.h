#pragma once

#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

class Octree;

// Set bits of a node's child mask (below 256), without a library call where the target has no
// population-count instruction: a child's place among its siblings is the count of the bits
// below its own.
inline int countChildBits(std::uint32_t mask) {
  mask = mask - ((mask >> 1) & 0x55u);
  mask = (mask & 0x33u) + ((mask >> 2) & 0x33u);
  return static_cast<int>((mask + (mask >> 4)) & 0x0Fu);
}

// A node of an Octree together with its box; a small copyable value for explicit-stack walks.
// The box comes first. Default-constructed, it names no node: not a leaf, no children, and its
// box is the empty box, so no item box lies strictly inside it.
class ZO_GEOMDEFS_API OctreeIterator {
public:
  OctreeIterator() = default;

  BoundingBox const& getBox() const { return m_box; }
  bool isValid() const { return m_tree != nullptr; }
  inline bool isLeaf() const;
  // The leaf's voxel number in 0 .. Octree::getNumVoxels() - 1; -1 for an inner node or no node.
  inline int getVoxel() const;
  // Bit c is set when child c exists.
  inline int getChildMask() const;
  bool hasChild(int child) const { return (unsigned)child < 8u && (getChildMask() >> child & 1); }

  // Moves to child 0-7 (bit 0 upper x half, bit 1 upper y, bit 2 upper z) and narrows the box
  // to that child's half on each axis, split at Octree::splitValue.
  // Returns false, leaving the iterator unchanged, when that child is absent or out of range.
  inline bool descend(int child);

  // The node's run [getPointBegin(), getPointEnd()) of Octree::getPointIndices(): the numbers of
  // the points assigned to the node. Empty for no node.
  inline int getPointBegin() const;
  inline int getPointEnd() const;
  int getNumPoints() const { return getPointEnd() - getPointBegin(); }
  // The run itself, getNumPoints() point numbers. Null for no node.
  inline int const* getPoints() const;
  // The node's number in 0 .. Octree::getNumNodes() - 1, the row of per-node tables; -1 for no
  // node.
  int getNode() const { return m_tree ? m_node : -1; }

private:
  friend class Octree;
  BoundingBox m_box;
  Octree const* m_tree = nullptr;
  int m_node = -1;
};

// Spatial subdivision of a point set for nearest-item and overlap queries.
// A node holding more than leafSize points splits at its box centre into up to eight children;
// empty children are absent. Leaves (voxels) are numbered 0..N-1 depth-first over children 0..7.
// Each node owns a contiguous run of the permuted point-index array.
// Build cost O(n * depth), depth <= MaxDepth; no allocation per point.
class ZO_GEOMDEFS_API Octree : public zo::ReferenceCount {
public:
  // Levels, the root included, beyond which no node splits, so coincident points end in one
  // leaf. Walk stacks sized from getDepth() never exceed 8 * MaxDepth entries.
  static constexpr int MaxDepth = 20;

  // The empty octree: depth 1, a root that is neither a leaf nor has children, 0 voxels.
  Octree();
  // Builds the octree of count points (x, y, z triples in xyz) in the root box `box`.
  // count <= 0, a null xyz or an empty box give the empty octree (above).
  // The bool has no effect (callers pass true).
  // leafSize: the most points a leaf holds unless MaxDepth stops the split; below 1 means 1.
  // A point outside the box, or with a NaN coordinate, is kept: at each split it goes to the
  // child nearest to it (NaN counts as the lower half), so it belongs to exactly one leaf whose
  // box need not contain it. A point on a split plane goes to the upper child.
  Octree(int count, float const* xyz, BoundingBox const& box, bool unused, int leafSize);

  void swap(Octree& other);

  OctreeIterator getRoot() const;
  // The number of levels including the root: 1 for a leaf root or the empty octree.
  int getDepth() const { return m_depth; }
  int getNumVoxels() const { return m_numVoxels; }
  // Inner nodes and leaves; the empty octree has its root only.
  int getNumNodes() const { return (int)m_nodes.size(); }
  int getLeafSize() const { return m_leafSize; }
  BoundingBox const& getBoundingBox() const { return m_box; }
  // The number of points in the tree (the count given, or 0 for the empty octree).
  int getNumPoints() const { return (int)m_points.size(); }
  // The permuted point numbers; a node's run indexes this array.
  int const* getPointIndices() const { return m_points.data(); }

  // The eight child numbers nearest first along dir: order[i] = i XOR m, where bit k of m is set
  // when component k of dir is negative. No child comes before one that can hide it.
  void getNodeOrdering(zoLinear::Vector const& dir, int order[8]) const;

  // The split point of a node box on one axis; children take [lo, mid] and [mid, hi].
  static float splitValue(float lo, float hi) { return 0.5f * lo + 0.5f * hi; }
  // Child c's box (bit 0 upper x half, bit 1 upper y, bit 2 upper z) of a node box, present or
  // not: the eight tile the node box.
  static inline BoundingBox childBox(BoundingBox box, int child);

private:
  friend class OctreeIterator;
  struct Node {
    int firstChild; // index of the first present child in m_nodes, -1 when none
    int voxel;      // leaf number, -1 for an inner node
    int begin;      // run in m_points
    int end;
    std::uint32_t childMask;
  };

  zo::vector<Node> m_nodes;
  zo::vector<int> m_points;
  BoundingBox m_box;
  int m_depth = 1;
  int m_numVoxels = 0;
  int m_leafSize = 1;
};

inline bool OctreeIterator::isLeaf() const { return m_tree && m_tree->m_nodes[m_node].voxel >= 0; }
inline int OctreeIterator::getVoxel() const { return m_tree ? m_tree->m_nodes[m_node].voxel : -1; }
inline int OctreeIterator::getChildMask() const {
  return m_tree ? (int)m_tree->m_nodes[m_node].childMask : 0;
}
inline int OctreeIterator::getPointBegin() const {
  return m_tree ? m_tree->m_nodes[m_node].begin : 0;
}
inline int OctreeIterator::getPointEnd() const { return m_tree ? m_tree->m_nodes[m_node].end : 0; }
inline int const* OctreeIterator::getPoints() const {
  return m_tree ? m_tree->m_points.data() + m_tree->m_nodes[m_node].begin : nullptr;
}
inline BoundingBox Octree::childBox(BoundingBox box, int child) {
  for (int k = 0; k < 3; ++k) {
    float mid = splitValue(box[k], box[k + 3]);
    if (child >> k & 1)
      box[k] = mid;
    else
      box[k + 3] = mid;
  }
  return box;
}
inline bool OctreeIterator::descend(int child) {
  if (!m_tree || (unsigned)child >= 8u)
    return false;
  Octree::Node const& n = m_tree->m_nodes[m_node];
  if (!(n.childMask >> child & 1u))
    return false;
  m_node = n.firstChild + countChildBits(n.childMask & ((1u << child) - 1u));
  // childBox's values, narrowed in place: a copied box read back whole right after its floats
  // were written stalls the walks.
  for (int k = 0; k < 3; ++k) {
    float const mid = Octree::splitValue(m_box[k], m_box[k + 3]);
    m_box[(child >> k & 1) ? k : k + 3] = mid;
  }
  return true;
}

} // namespace zoGeom
