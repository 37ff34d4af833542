// Point octree: a top-down build that splits every node holding more than leafSize points at the
// centre of its box. Each split is a counting sort of the node's run into its eight child runs,
// so a point is touched a constant number of times per level: O(n * depth) time, and the only
// allocations are a few flat arrays sized from the point count before the build starts.
#include "Geometry/defs/zoGeomOctree.h"

#include <utility>

#include "Geometry/defs/zoGeomTreeBuildPrivate.h"

namespace zoGeom {

Octree::Octree() { m_nodes.push_back(Node{-1, -1, 0, 0, 0u}); }

Octree::Octree(int count, float const* xyz, BoundingBox const& box, bool, int leafSize)
    : m_box(box), m_leafSize(leafSize < 1 ? 1 : leafSize) {
  m_nodes.push_back(Node{-1, -1, 0, 0, 0u});
  if (count <= 0 || !xyz || !box.isValid())
    return;

  size_t const n = (size_t)count;
  m_points.resize(n);
  for (size_t i = 0; i < n; ++i)
    m_points[i] = (int)i;
  m_nodes[0].end = count;
  if (count <= m_leafSize) {
    m_nodes[0].voxel = m_numVoxels++;
    return;
  }

  auto const split = [](float lo, float hi) { return splitValue(lo, hi); };
  detail::buildPointTree<3, Node, &Node::voxel>(count, xyz, box, m_leafSize, MaxDepth, split,
                                                m_nodes, m_points, m_depth, m_numVoxels);
}

void Octree::swap(Octree& other) {
  m_nodes.swap(other.m_nodes);
  m_points.swap(other.m_points);
  std::swap(m_box, other.m_box);
  std::swap(m_depth, other.m_depth);
  std::swap(m_numVoxels, other.m_numVoxels);
  std::swap(m_leafSize, other.m_leafSize);
}

OctreeIterator Octree::getRoot() const {
  OctreeIterator it;
  it.m_box = m_box;
  it.m_tree = this;
  it.m_node = 0;
  return it;
}

void Octree::getNodeOrdering(zoLinear::Vector const& dir, int order[8]) const {
  int m = (dir.x < 0.0 ? 1 : 0) | (dir.y < 0.0 ? 2 : 0) | (dir.z < 0.0 ? 4 : 0);
  for (int i = 0; i < 8; ++i)
    order[i] = i ^ m;
}

} // namespace zoGeom
