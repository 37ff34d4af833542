// Buckets triangles (or line segments) into the leaves of a vertex octree. Each pool chunk takes
// a contiguous block of items in index order, bounds each item, and walks the leaves its box
// meets from the deepest node below which they all lie, keeping a leaf when the exact
// triangle/box (segment/box) test passes. Neighbouring items usually lie in one leaf: an item whose
// box is strictly inside the leaf visited last goes there without a walk, and the share of such
// items is the "coherence" of the timing line. The (voxel, item) pairs of all blocks are joined in
// block order, so each set lists its items ascending, and grouped into sets by a counting sort.
// O(items * leaves each).
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

// An item with a non-finite corner meets no leaf's finite part, as a query on it finds nothing.
bool isFinite(MeshVertex const& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The pairs one chunk found: voxel, item, voxel, item ...; and how many items it placed by
// coherence.
struct ChunkPairs {
  zo::vector<int> pairs;
  int coherent = 0;
};

// item strictly inside voxel on all three axes; never true for the empty voxel box.
bool strictlyInside(BoundingBox const& item, BoundingBox const& voxel) {
  return item[0] > voxel[0] && item[1] > voxel[1] && item[2] > voxel[2] && item[3] < voxel[3] &&
         item[4] < voxel[4] && item[5] < voxel[5];
}

// Triangles: three corners per item.
struct TriangleItems {
  static constexpr int kCorners = 3;
  static void bound(MeshVertex const* v, int const* c, BoundingBox& box) {
    meshTriBoundingBox(v, *reinterpret_cast<MeshTriangle const*>(c), box);
  }
  // The exact test against one leaf after another.
  // The exact test against one leaf after another, set up at the first leaf that needs it.
  struct Test {
    float const* v;
    int const* c;
    mutable TriangleBoxTest test;
    mutable bool ready = false;
    Test(float const* v_, int const* c_) : v(v_), c(c_) {}
    bool overlaps(BoundingBox const& leaf) const {
      float const* c0 = v + 3 * static_cast<std::size_t>(c[0]);
      if (leaf.isValid() && TriangleBoxTest::holds(leaf, c0))
        return true;
      if (!ready) {
        test = TriangleBoxTest(c0, v + 3 * static_cast<std::size_t>(c[1]),
                               v + 3 * static_cast<std::size_t>(c[2]));
        ready = true;
      }
      return test.meets(leaf);
    }
  };
};

// Segments: two ends per item.
struct SegmentItems {
  static constexpr int kCorners = 2;
  static void bound(MeshVertex const* v, int const* c, BoundingBox& box) {
    MeshVertex const& a = v[c[0]];
    MeshVertex const& b = v[c[1]];
    box = BoundingBox(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z),
                      std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  }
  struct Test {
    float const* a;
    float const* b;
    Test(float const* v, int const* c)
        : a(v + 3 * static_cast<std::size_t>(c[0])), b(v + 3 * static_cast<std::size_t>(c[1])) {}
    bool overlaps(BoundingBox const& leaf) const { return intersects(leaf, a, b); }
  };
};

// Items per chunk at the least.
constexpr int kGrain = 2048;

// Whether two boxes meet, touching included: the box walk's test.
inline bool meets(BoundingBox const& a, BoundingBox const& b) {
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[k + 3] || b[k] > a[k + 3])
      return false;
  return true;
}

// Moves node down while box meets one present child only: the walk from node would push that
// child alone, so the leaves a box walk from the root would meet all lie below it. A box on a
// split plane next to an absent half (flat input) goes on down. False when box meets no
// present child: it meets no leaf.
inline bool descendStrictly(BoundingBox const& box, OctreeIterator& node) {
  while (!node.isLeaf()) {
    unsigned const meeting =
        childBoxesMeeting(node.getBox(), box) & static_cast<unsigned>(node.getChildMask());
    if (meeting == 0)
      return false;
    if (meeting & (meeting - 1))
      return true;
    int child = 0;
    while (!(meeting >> child & 1u))
      ++child;
    node.descend(child);
  }
  return true;
}

// Pairs of items [begin, end) into out, in item order. An item's leaves are those of a box walk
// from the root, found by one descent to the node below which they all lie and a walk of that
// node's subtree in the walk's order (children 0 to 7, depth first).
template <class Items>
void partitionRange(Octree const& octree, MeshVertex const* vertices, int numVertices,
                    int const* items, int begin, int end, ChunkPairs& out) {
  // Two leaves per item on average covers most meshes without regrowth.
  out.pairs.reserve(4 * static_cast<std::size_t>(end - begin));
  OctreeIterator const root = octree.getRoot();
  if (!root.isLeaf() && root.getChildMask() == 0)
    return;
  // The root's path plus seven pending siblings per level, as the walks size theirs.
  OctreeIterator stack[7 * (Octree::MaxDepth - 1) + 1];
  OctreeIterator current;
  float const* xyz = reinterpret_cast<float const*>(vertices);
  BoundingBox box;
  for (int i = begin; i < end; ++i) {
    int const* c = items + Items::kCorners * static_cast<std::size_t>(i);
    bool valid = true;
    for (int k = 0; k < Items::kCorners; ++k)
      valid = valid && inRange(c[k], numVertices) && isFinite(vertices[c[k]]);
    if (!valid)
      continue;
    Items::bound(vertices, c, box);
    if (strictlyInside(box, current.getBox())) {
      out.pairs.push_back(current.getVoxel());
      out.pairs.push_back(i);
      ++out.coherent;
      continue;
    }
    OctreeIterator start = root;
    if (!box.isValid() || !descendStrictly(box, start) || !meets(start.getBox(), box))
      continue;
    typename Items::Test const test(xyz, c);
    int top = 0;
    stack[top++] = start;
    while (top > 0) {
      OctreeIterator const node = stack[--top];
      if (node.isLeaf()) {
        current = node;
        if (test.overlaps(current.getBox())) {
          out.pairs.push_back(current.getVoxel());
          out.pairs.push_back(i);
        }
        continue;
      }
      unsigned const meeting =
          childBoxesMeeting(node.getBox(), box) & static_cast<unsigned>(node.getChildMask());
      for (int k = 7; k >= 0; --k) {
        if (!(meeting >> k & 1u))
          continue;
        stack[top] = node;
        stack[top++].descend(k);
      }
    }
  }
}

// Joins the chunks' pairs in chunk order into one array; returns the pair count.
std::size_t gatherChunkPairs(zo::vector<zoUtil::PaddedSlot<ChunkPairs>> const& chunks,
                             std::unique_ptr<int[]>& pairs, int& coherent) {
  std::size_t total = 0;
  coherent = 0;
  for (zoUtil::PaddedSlot<ChunkPairs> const& k : chunks) {
    total += k.value.pairs.size();
    coherent += k.value.coherent;
  }
  pairs.reset(total > 0 ? new int[total] : nullptr);
  std::size_t at = 0;
  for (zoUtil::PaddedSlot<ChunkPairs> const& k : chunks) {
    zo::vector<int> const& p = k.value.pairs;
    if (!p.empty())
      std::memcpy(pairs.get() + at, p.data(), p.size() * sizeof(int));
    at += p.size();
  }
  return total / 2;
}

// Builds the table of all items in sets and returns the figures of the timing line; false,
// sets untouched, when there are more (voxel, item) pairs than a table of sets can index.
template <class Items>
bool partition(CompactMesh const& mesh, Octree const& octree, int const* items, int n,
               ArrayOfSets& sets, int& numPairs, int& coherent) {
  int const N = octree.getNumVoxels();
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  // Each chunk's vector grows on a line of its own, away from its neighbours' headers.
  zo::vector<zoUtil::PaddedSlot<ChunkPairs>> chunks(
      static_cast<std::size_t>(zoUtil::parallelChunkCount(pool, n, kGrain)));
  MeshVertex const* vertices = mesh.getVertices();
  int const V = mesh.getNumVertices();
  zoUtil::parallelFor(pool, n, kGrain, [&](int b, int e, int chunk) {
    partitionRange<Items>(octree, vertices, V, items, b, e,
                          chunks[static_cast<std::size_t>(chunk)].value);
  });
  std::unique_ptr<int[]> pairs;
  std::size_t const P = gatherChunkPairs(chunks, pairs, coherent);
  if (P > static_cast<std::size_t>(INT_MAX))
    return false;
  numPairs = static_cast<int>(P);
  sets.assignFromPairs(N, numPairs, pairs.get());
  return true;
}

} // namespace

void computeOctreeTris(CompactMesh const& mesh, Octree const& octree, OctreeTris& out) {
  zoOS::StopWatch watch;
  int const N = octree.getNumVoxels();
  if (N < 1)
    return;
  int const n = mesh.getNumTriangles();
  int P = 0, C = 0;
  ArrayOfSets sets;
  if (!partition<TriangleItems>(mesh, octree, mesh.getTrianglesRaw(), n, sets, P, C))
    return;
  OctreeTris table(std::move(sets));
  out.swap(table);
  double const s = watch.stop();
  float const fn = static_cast<float>(n);
  debugChannel().print("OctreeTris:  Partitioned %d triangles into %d voxels in %.3f seconds.\n"
                       "             (%.2f coherence, %.2f voxels/tri, %.0f tri/sec)\n",
                       n, N, s, static_cast<double>(static_cast<float>(C) / fn),
                       static_cast<double>(static_cast<float>(P) / fn), n / s);
  computeOctreeGaps(mesh, octree, out);
}

void meshOctreeLines(CompactMesh const& mesh, Octree const& octree, OctreeLines& out) {
  zoOS::StopWatch watch;
  int const N = octree.getNumVoxels();
  if (N < 1)
    return;
  int const n = mesh.getNumLines();
  int P = 0, C = 0;
  ArrayOfSets sets;
  if (!partition<SegmentItems>(mesh, octree, mesh.getLinesRaw(), n, sets, P, C))
    return;
  OctreeLines table(std::move(sets));
  out.swap(table);
  double const s = watch.stop();
  float const fn = static_cast<float>(n);
  debugChannel().print("OctreeLines:  Partitioned %d lines into %d voxels in %.3f seconds.\n"
                       "             (%.2f coherence, %.2f duplication, %.0f tri/sec)\n",
                       n, N, s, static_cast<double>(static_cast<float>(C) / fn),
                       static_cast<double>(static_cast<float>(P) / fn), n / s);
  computeOctreeGaps(mesh, octree, out);
}

} // namespace zoGeom
