// Point octree: a top-down build that splits every node holding more than leafSize points at the
// centre of its box. Each split is a counting sort of the node's run into its eight child runs,
// so a point is touched a constant number of times per level: O(n * depth) time, and the only
// allocations are a few flat arrays sized from the point count before the build starts.
#include "Geometry/defs/zoGeomOctree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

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

  // Two sets of (point number, coordinates) arrays used in turn: a node on an odd level keeps
  // its run in set 0, on an even level in set 1, and a split scatters from one into the other
  // at the same positions. The coordinates travel with the numbers so every pass is sequential.
  // The root reads the caller's coordinates; scratch is left uninitialised, as every entry is
  // written before it is read.
  std::unique_ptr<int[]> idx1(new int[n]);
  std::unique_ptr<float[]> xyz0(new float[3 * n]), xyz1(new float[3 * n]);
  std::unique_ptr<unsigned char[]> code(new unsigned char[n]);
  int* idxBuf[2] = {m_points.data(), idx1.get()};
  float* xyzBuf[2] = {xyz0.get(), xyz1.get()};
  // Leaves and inner nodes together number below 2 n / leafSize in the usual case; reserving
  // that avoids most regrowth.
  m_nodes.reserve(std::min<size_t>(n, 2 * n / (size_t)m_leafSize + 16));

  // Explicit depth-first recursion over (node, box, level); children are handled in order 0..7
  // so leaves get their numbers depth-first. The stack holds at most 8 entries per level.
  struct Task {
    int node;
    int level;
    BoundingBox box;
  };
  zo::vector<Task> stack;
  stack.reserve(8 * MaxDepth);
  stack.push_back(Task{0, 1, box});
  while (!stack.empty()) {
    Task t = stack.back();
    stack.pop_back();
    if (t.level > m_depth)
      m_depth = t.level;
    int const begin = m_nodes[t.node].begin;
    int const end = m_nodes[t.node].end;
    int const src = (t.level - 1) & 1;
    if (end - begin <= m_leafSize || t.level >= MaxDepth) {
      m_nodes[t.node].voxel = m_numVoxels++;
      if (src == 1)
        std::memcpy(idxBuf[0] + begin, idxBuf[1] + begin, sizeof(int) * (size_t)(end - begin));
      continue;
    }

    float const mx = splitValue(t.box[0], t.box[3]);
    float const my = splitValue(t.box[1], t.box[4]);
    float const mz = splitValue(t.box[2], t.box[5]);
    // A NaN coordinate compares false and so joins the lower half; a coordinate outside the box
    // joins the half on its side.
    auto childOf = [mx, my, mz](float const* q) {
      return (unsigned)(q[0] >= mx) | (unsigned)(q[1] >= my) << 1 | (unsigned)(q[2] >= mz) << 2;
    };
    // The run is sorted as two halves side by side, each with its own counters, so that
    // neighbouring points (which usually share a child) do not form one long chain of
    // dependent counter updates. Half a precedes half b within every child, keeping the sort
    // stable.
    int const m = end - begin, h = m / 2;
    float const* pa = (t.level == 1 ? xyz : xyzBuf[src]) + 3 * (size_t)begin;
    float const* pb = pa + 3 * (size_t)h;
    unsigned char* c = code.get() + begin;
    int countA[8] = {0, 0, 0, 0, 0, 0, 0, 0}, countB[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < h; ++i) {
      unsigned const ka = childOf(pa + 3 * i), kb = childOf(pb + 3 * i);
      c[i] = (unsigned char)ka;
      c[h + i] = (unsigned char)kb;
      ++countA[ka];
      ++countB[kb];
    }
    if (m - h > h) {
      unsigned const kb = childOf(pb + 3 * h);
      c[2 * h] = (unsigned char)kb;
      ++countB[kb];
    }
    int offset[8], counts[8], nextA[8], nextB[8];
    int run = begin;
    for (int k = 0; k < 8; ++k) {
      offset[k] = nextA[k] = run;
      run += countA[k];
      nextB[k] = run;
      run += countB[k];
      counts[k] = countA[k] + countB[k];
    }
    int const* from = idxBuf[src] + begin;
    int* toIdx = idxBuf[src ^ 1];
    float* toXyz = xyzBuf[src ^ 1];
    auto move = [&](int i, int dst) {
      toIdx[dst] = from[i];
      float const* q = pa + 3 * (size_t)i;
      float* r = toXyz + 3 * (size_t)dst;
      r[0] = q[0];
      r[1] = q[1];
      r[2] = q[2];
    };
    for (int i = 0; i < h; ++i) {
      move(i, nextA[c[i]]++);
      move(h + i, nextB[c[h + i]]++);
    }
    if (m - h > h)
      move(2 * h, nextB[c[2 * h]]++);

    std::uint32_t mask = 0;
    int const first = (int)m_nodes.size();
    for (int k = 0; k < 8; ++k) {
      if (counts[k] == 0)
        continue;
      mask |= 1u << k;
      m_nodes.push_back(Node{-1, -1, offset[k], offset[k] + counts[k], 0u});
    }
    m_nodes[t.node].firstChild = first;
    m_nodes[t.node].childMask = mask;

    // Pushed in reverse so child 0 is built (and numbered) first.
    int slot = first + __builtin_popcount(mask) - 1;
    for (int k = 7; k >= 0; --k) {
      if (!(mask >> k & 1u))
        continue;
      BoundingBox cb = t.box;
      cb[(k & 1) ? 0 : 3] = mx;
      cb[(k & 2) ? 1 : 4] = my;
      cb[(k & 4) ? 2 : 5] = mz;
      stack.push_back(Task{slot--, t.level + 1, cb});
    }
  }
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
