#pragma once

// The top-down point-tree build shared by Octree (Dim 3) and Quadtree (Dim 2); private to their
// .cpp files. A node holding more than leafSize points splits at the centre of its box; each split
// is a counting sort of the node's run into its 2^Dim child runs, so a point is touched a constant
// number of times per level: O(n * depth) time, and the only allocations are a few flat arrays
// sized from the point count before the build starts. The per-point loops over the Dim axes carry
// an unroll pragma, so they compile to straight code as if written for one dimension.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomBoundingBox.h"

namespace zoGeom {
namespace detail {

// Builds the tree of count > 0 points (Dim floats each in coords) in the root box into nodes
// (holding just the root, whose run end is count) and points (the identity, count entries).
// Node is {firstChild, leaf number, begin, end, childMask} with the leaf number in Leaf; leaves
// are numbered depth-first over children 0 .. 2^Dim - 1 into numLeaves; depth counts the levels,
// up to maxDepth. split(lo, hi) is the split value of a box on one axis.
template <int Dim, class Node, int Node::*Leaf, class Split>
void buildPointTree(int count, float const* coords, BoundingBox const& box, int leafSize,
                    int maxDepth, Split split, zo::vector<Node>& nodes, zo::vector<int>& points,
                    int& depth, int& numLeaves) {
  constexpr int NumChildren = 1 << Dim;
  size_t const n = (size_t)count;

  // Two sets of (point number, coordinates) arrays used in turn: a node on an odd level keeps
  // its run in set 0, on an even level in set 1, and a split scatters from one into the other
  // at the same positions. The coordinates travel with the numbers so every pass is sequential.
  // The root reads the caller's coordinates; scratch is left uninitialised, as every entry is
  // written before it is read.
  std::unique_ptr<int[]> idx1(new int[n]);
  std::unique_ptr<float[]> xyz0(new float[Dim * n]), xyz1(new float[Dim * n]);
  std::unique_ptr<unsigned char[]> code(new unsigned char[n]);
  int* idxBuf[2] = {points.data(), idx1.get()};
  float* xyzBuf[2] = {xyz0.get(), xyz1.get()};
  // Leaves and inner nodes together number below 2 n / leafSize in the usual case; reserving
  // that avoids most regrowth.
  nodes.reserve(std::min<size_t>(n, 2 * n / (size_t)leafSize + 16));

  // Explicit depth-first recursion over (node, box, level); children are handled in order so
  // leaves get their numbers depth-first. The stack holds at most 2^Dim entries per level.
  struct Task {
    int node;
    int level;
    BoundingBox box;
  };
  zo::vector<Task> stack;
  stack.reserve((size_t)(NumChildren * maxDepth));
  stack.push_back(Task{0, 1, box});
  while (!stack.empty()) {
    Task t = stack.back();
    stack.pop_back();
    if (t.level > depth)
      depth = t.level;
    int const begin = nodes[t.node].begin;
    int const end = nodes[t.node].end;
    int const src = (t.level - 1) & 1;
    if (end - begin <= leafSize || t.level >= maxDepth) {
      nodes[t.node].*Leaf = numLeaves++;
      if (src == 1)
        std::memcpy(idxBuf[0] + begin, idxBuf[1] + begin, sizeof(int) * (size_t)(end - begin));
      continue;
    }

    float mid[Dim];
    for (int d = 0; d < Dim; ++d)
      mid[d] = split(t.box[d], t.box[d + 3]);
    // A NaN coordinate compares false and so joins the lower half; a coordinate outside the box
    // joins the half on its side.
    auto childOf = [mid](float const* q) {
      unsigned k = 0;
#pragma GCC unroll 3
      for (int d = 0; d < Dim; ++d)
        k |= (unsigned)(q[d] >= mid[d]) << d;
      return k;
    };
    // The run is sorted as two halves side by side, each with its own counters, so that
    // neighbouring points (which usually share a child) do not form one long chain of
    // dependent counter updates. Half a precedes half b within every child, keeping the sort
    // stable.
    int const m = end - begin, h = m / 2;
    float const* pa = (t.level == 1 ? coords : xyzBuf[src]) + Dim * (size_t)begin;
    float const* pb = pa + Dim * (size_t)h;
    unsigned char* c = code.get() + begin;
    int countA[NumChildren] = {}, countB[NumChildren] = {};
    for (int i = 0; i < h; ++i) {
      unsigned const ka = childOf(pa + Dim * (size_t)i), kb = childOf(pb + Dim * (size_t)i);
      c[i] = (unsigned char)ka;
      c[h + i] = (unsigned char)kb;
      ++countA[ka];
      ++countB[kb];
    }
    if (m - h > h) {
      unsigned const kb = childOf(pb + Dim * (size_t)h);
      c[2 * h] = (unsigned char)kb;
      ++countB[kb];
    }
    int offset[NumChildren], counts[NumChildren], nextA[NumChildren], nextB[NumChildren];
    int run = begin;
    for (int k = 0; k < NumChildren; ++k) {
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
      float const* q = pa + Dim * (size_t)i;
      float* r = toXyz + Dim * (size_t)dst;
#pragma GCC unroll 3
      for (int d = 0; d < Dim; ++d)
        r[d] = q[d];
    };
    for (int i = 0; i < h; ++i) {
      move(i, nextA[c[i]]++);
      move(h + i, nextB[c[h + i]]++);
    }
    if (m - h > h)
      move(2 * h, nextB[c[2 * h]]++);

    std::uint32_t mask = 0;
    int const first = (int)nodes.size();
    for (int k = 0; k < NumChildren; ++k) {
      if (counts[k] == 0)
        continue;
      mask |= 1u << k;
      nodes.push_back(Node{-1, -1, offset[k], offset[k] + counts[k], 0u});
    }
    nodes[t.node].firstChild = first;
    nodes[t.node].childMask = mask;

    // Pushed in reverse so child 0 is built (and numbered) first.
    int slot = first + __builtin_popcount(mask) - 1;
    for (int k = NumChildren - 1; k >= 0; --k) {
      if (!(mask >> k & 1u))
        continue;
      BoundingBox cb = t.box;
      for (int d = 0; d < Dim; ++d)
        cb[(k >> d & 1) ? d : d + 3] = mid[d];
      stack.push_back(Task{slot--, t.level + 1, cb});
    }
  }
}

} // namespace detail
} // namespace zoGeom
