#pragma once

#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

class Quadtree;

// A node of a Quadtree together with its box (box first), as OctreeIterator is for Octree.
// Default-constructed it names no node: not a leaf, no children, the empty box.
class ZO_GEOMDEFS_API QuadtreeIterator {
public:
  QuadtreeIterator() = default;

  BoundingBox const& getBox() const { return m_box; }
  bool isValid() const { return m_tree != nullptr; }
  inline bool isLeaf() const;
  // The leaf number in 0 .. Quadtree::getNumLeaves() - 1; -1 for an inner node or no node.
  inline int getLeaf() const;
  // Bit c is set when child c exists.
  inline int getChildMask() const;

  // Moves to child 0-3 (bit 0 upper x half, bit 1 upper y) and narrows the box in x and y.
  // Returns false, leaving the iterator unchanged, when that child is absent or out of range.
  inline bool descend(int child);

  // The node's run [getPointBegin(), getPointEnd()) of Quadtree::getPointIndices().
  inline int getPointBegin() const;
  inline int getPointEnd() const;
  int getNumPoints() const { return getPointEnd() - getPointBegin(); }

private:
  friend class Quadtree;
  BoundingBox m_box;
  Quadtree const* m_tree = nullptr;
  int m_node = -1;
};

// Planar subdivision of a 2D point set, built like Octree: a node holding more than leafSize
// points splits at the centre of its box in x and y into up to four children; empty children are
// absent; leaves are numbered depth-first over children 0..3. Node boxes keep the root box's z.
class ZO_GEOMDEFS_API Quadtree : public zo::ReferenceCount {
public:
  // Levels, the root included, beyond which no node splits.
  static constexpr int MaxDepth = 20;

  // The empty quadtree: depth 1, a root that is neither a leaf nor has children, no leaves.
  Quadtree();
  // Builds the quadtree of count points (x, y pairs in xy) in the root box `box` (its x and y).
  // count <= 0, a null xy or a box empty in x or y give the empty quadtree.
  // leafSize: below 1 means 1. Points outside the box or with NaN coordinates join the child
  // nearest to them (NaN counts as the lower half).
  Quadtree(int count, float const* xy, BoundingBox const& box, int leafSize);

  void swap(Quadtree& other);

  QuadtreeIterator getRoot() const;
  // The number of levels including the root.
  int getDepth() const { return m_depth; }
  int getNumLeaves() const { return m_numLeaves; }
  int getNumPoints() const { return (int)m_points.size(); }
  int const* getPointIndices() const { return m_points.data(); }

  static float splitValue(float lo, float hi) { return 0.5f * lo + 0.5f * hi; }

private:
  friend class QuadtreeIterator;
  struct Node {
    int firstChild;
    int leaf;
    int begin;
    int end;
    std::uint32_t childMask;
  };

  zo::vector<Node> m_nodes;
  zo::vector<int> m_points;
  BoundingBox m_box;
  int m_depth = 1;
  int m_numLeaves = 0;
};

inline bool QuadtreeIterator::isLeaf() const { return m_tree && m_tree->m_nodes[m_node].leaf >= 0; }
inline int QuadtreeIterator::getLeaf() const { return m_tree ? m_tree->m_nodes[m_node].leaf : -1; }
inline int QuadtreeIterator::getChildMask() const {
  return m_tree ? (int)m_tree->m_nodes[m_node].childMask : 0;
}
inline int QuadtreeIterator::getPointBegin() const {
  return m_tree ? m_tree->m_nodes[m_node].begin : 0;
}
inline int QuadtreeIterator::getPointEnd() const {
  return m_tree ? m_tree->m_nodes[m_node].end : 0;
}
inline bool QuadtreeIterator::descend(int child) {
  if (!m_tree || (unsigned)child >= 4u)
    return false;
  Quadtree::Node const& n = m_tree->m_nodes[m_node];
  if (!(n.childMask >> child & 1u))
    return false;
  m_node = n.firstChild + __builtin_popcount(n.childMask & ((1u << child) - 1u));
  for (int k = 0; k < 2; ++k) {
    float mid = Quadtree::splitValue(m_box[k], m_box[k + 3]);
    if (child >> k & 1)
      m_box[k] = mid;
    else
      m_box[k + 3] = mid;
  }
  return true;
}

} // namespace zoGeom
