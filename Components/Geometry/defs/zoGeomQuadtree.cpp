// Point quadtree, the planar twin of the octree build: each split is a counting sort of the
// node's run into four child runs, O(n * depth) time with flat arrays allocated once.
#include "Geometry/defs/zoGeomQuadtree.h"

#include <utility>

#include "Geometry/defs/zoGeomTreeBuildPrivate.h"

namespace zoGeom {

Quadtree::Quadtree() { m_nodes.push_back(Node{-1, -1, 0, 0, 0u}); }

Quadtree::Quadtree(int count, float const* xy, BoundingBox const& box, int leafSize) : m_box(box) {
  m_nodes.push_back(Node{-1, -1, 0, 0, 0u});
  if (leafSize < 1)
    leafSize = 1;
  if (count <= 0 || !xy || !(box[0] <= box[3] && box[1] <= box[4]))
    return;

  size_t const n = (size_t)count;
  m_points.resize(n);
  for (size_t i = 0; i < n; ++i)
    m_points[i] = (int)i;
  m_nodes[0].end = count;
  auto const split = [](float lo, float hi) { return splitValue(lo, hi); };
  detail::buildPointTree<2, Node, &Node::leaf>(count, xy, box, leafSize, MaxDepth, split, m_nodes,
                                               m_points, m_depth, m_numLeaves);
}

void Quadtree::swap(Quadtree& other) {
  m_nodes.swap(other.m_nodes);
  m_points.swap(other.m_points);
  std::swap(m_box, other.m_box);
  std::swap(m_depth, other.m_depth);
  std::swap(m_numLeaves, other.m_numLeaves);
}

QuadtreeIterator Quadtree::getRoot() const {
  QuadtreeIterator it;
  it.m_box = m_box;
  it.m_tree = this;
  it.m_node = 0;
  return it;
}

} // namespace zoGeom
