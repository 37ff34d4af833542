// Point quadtree, the planar twin of the octree build: each split is a counting sort of the
// node's run into four child runs, O(n * depth) time with flat arrays allocated once.
#include "Geometry/defs/zoGeomQuadtree.h"

#include <cstring>
#include <utility>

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
  zo::vector<int> scratch(n);
  zo::vector<unsigned char> code(n);

  struct Task {
    int node;
    int level;
    BoundingBox box;
  };
  zo::vector<Task> stack;
  stack.reserve(4 * MaxDepth);
  stack.push_back(Task{0, 1, box});
  while (!stack.empty()) {
    Task t = stack.back();
    stack.pop_back();
    if (t.level > m_depth)
      m_depth = t.level;
    int const begin = m_nodes[t.node].begin;
    int const end = m_nodes[t.node].end;
    if (end - begin <= leafSize || t.level >= MaxDepth) {
      m_nodes[t.node].leaf = m_numLeaves++;
      continue;
    }
    float const mx = splitValue(t.box[0], t.box[3]);
    float const my = splitValue(t.box[1], t.box[4]);
    int counts[4] = {0, 0, 0, 0};
    for (int i = begin; i < end; ++i) {
      float const* p = xy + 2 * (size_t)m_points[i];
      unsigned k = (unsigned)(p[0] >= mx) | (unsigned)(p[1] >= my) << 1;
      code[i] = (unsigned char)k;
      ++counts[k];
    }
    int offset[4], next[4];
    int run = begin;
    for (int k = 0; k < 4; ++k) {
      offset[k] = next[k] = run;
      run += counts[k];
    }
    for (int i = begin; i < end; ++i)
      scratch[next[code[i]]++] = m_points[i];
    std::memcpy(m_points.data() + begin, scratch.data() + begin, sizeof(int) * (size_t)(end - begin));

    std::uint32_t mask = 0;
    int const first = (int)m_nodes.size();
    for (int k = 0; k < 4; ++k) {
      if (counts[k] == 0)
        continue;
      mask |= 1u << k;
      m_nodes.push_back(Node{-1, -1, offset[k], offset[k] + counts[k], 0u});
    }
    m_nodes[t.node].firstChild = first;
    m_nodes[t.node].childMask = mask;
    int slot = first + __builtin_popcount(mask) - 1;
    for (int k = 3; k >= 0; --k) {
      if (!(mask >> k & 1u))
        continue;
      BoundingBox cb = t.box;
      cb[(k & 1) ? 0 : 3] = mx;
      cb[(k & 2) ? 1 : 4] = my;
      stack.push_back(Task{slot--, t.level + 1, cb});
    }
  }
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
