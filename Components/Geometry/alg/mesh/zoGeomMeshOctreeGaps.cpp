// Gap lists of the octree tables: per inner node, the items that meet its box outside its present
// children's boxes.
//
// Nothing is missed. Let an item meet a query region Q at a point x, with x in the root box
// (vertices lie in the root box, so every item does). Follow x down from the root: while x lies
// in a present child's box, go there. The descent ends either at a leaf whose box holds x, so the
// item meets that leaf and is in its row, or at an inner node N whose box holds x while no present
// child's box does. Then x lies in an absent child's box: the item meets that box and is in N's gap
// list (built below). Every node on the path has a box holding x, a point of Q, so a walk whose
// node test never rejects a box that meets Q enters all of them and stops at the last one. The
// children's boxes are Octree::childBox of their parent's, as OctreeIterator::descend makes them,
// and the absent ones are made the same way, so the eight children tile their parent exactly.
//
// Method: an item whose box lies in the union of its corners' leaf boxes meets no gap. Any other
// item goes down from the root to the deepest node whose box holds the item's box (above it the
// item lies in one present child), then walks the inner children it meets (box test, then the exact
// triangle/box or segment/box test the rows use) and joins the gap list of every node where it
// meets an absent child's box. Leaf children need no test: the rows hold what lies in them. Meeting
// an absent child's box only on a face shared with a present sibling adds the item to a list it
// need not be in; that costs a test, never an answer. Chunks of items run on the shared pool; their
// (node, item) pairs are joined in chunk order, so every list is ascending on any thread count.
// O(items * depth) comparisons, plus box tests for the inner nodes below its lowest holder that an
// item meets.

#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

// Items per chunk: large enough that a chunk's setup (its pair vector) is negligible.
constexpr int kGrain = 8192;

bool meets(BoundingBox const& a, BoundingBox const& b) {
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[k + 3] || b[k] > a[k + 3])
      return false;
  return true;
}

bool inside(BoundingBox const& item, BoundingBox const& box) {
  return item[0] >= box[0] && item[1] >= box[1] && item[2] >= box[2] && item[3] <= box[3] &&
         item[4] <= box[4] && item[5] <= box[5];
}

// Moves node down to the deepest node whose box holds the box b (given one that does); above it
// every point of the item lies in a present child, so no gap there holds a point of the item.
// False when b lies in an absent child of node: the item lies wholly in node's gap.
bool lowestHolder(BoundingBox const& b, OctreeIterator& node) {
  while (!node.isLeaf()) {
    int c = 0;
    BoundingBox const& nb = node.getBox();
    for (int k = 0; k < 3; ++k) {
      float const mid = Octree::splitValue(nb[k], nb[k + 3]);
      if (b[k] >= mid)
        c |= 1 << k;
      else if (b[k + 3] > mid)
        return true; // b straddles the split: node is the deepest holder
    }
    if (!node.descend(c))
      return false;
  }
  return true;
}

// An item of K corners (3: triangle, 2: segment) with its box.
template <int K> struct Item {
  float const* c[K];
  BoundingBox box;
  // K == 3: the exact test of the loaded triangle, set up when first needed.
  mutable TriangleBoxTest tri;
  mutable bool triReady = false;

  // False for a corner out of range or a non-finite coordinate.
  bool load(float const* xyz, int numVertices, int const* corners) {
    float lo[3], hi[3];
    for (int j = 0; j < K; ++j) {
      if (static_cast<unsigned>(corners[j]) >= static_cast<unsigned>(numVertices))
        return false;
      c[j] = xyz + 3 * static_cast<std::size_t>(corners[j]);
      for (int k = 0; k < 3; ++k) {
        float const v = c[j][k];
        if (!std::isfinite(v))
          return false;
        lo[k] = j == 0 ? v : std::fmin(lo[k], v);
        hi[k] = j == 0 ? v : std::fmax(hi[k], v);
      }
    }
    box = BoundingBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    triReady = false;
    return true;
  }

  bool overlaps(BoundingBox const& b) const {
    if (!meets(box, b))
      return false;
    if constexpr (K == 3) {
      if (!triReady) {
        tri = TriangleBoxTest(c[0], c[1], c[K - 1]);
        triReady = true;
      }
      return tri.meets(b);
    }
    return intersects(b, c[0], c[K - 1]);
  }

  // Whether the item's part in the closed box b lies in the union of the n closed boxes
  // (conservative: false may be wrong, true never is). The part of b outside boxes[0] is cut into
  // at most six slabs, axis by axis, and each is handed to the other boxes; only a piece that no
  // box holds gets the exact test, which the item must fail. A slab of no thickness lies on
  // boxes[0]'s face or in a later slab, so it is dropped.
  bool covered(BoundingBox const& b, BoundingBox const* boxes, int n) const {
    if (n == 0)
      return !overlaps(b);
    BoundingBox const& a = boxes[0];
    if (inside(b, a))
      return true;
    if (!meets(b, a))
      return covered(b, boxes + 1, n - 1);
    BoundingBox rest = b;
    for (int k = 0; k < 3; ++k) {
      if (rest[k] < a[k]) {
        BoundingBox slab = rest;
        slab[k + 3] = a[k];
        if (!covered(slab, boxes + 1, n - 1))
          return false;
        rest[k] = a[k];
      }
      if (rest[k + 3] > a[k + 3]) {
        BoundingBox slab = rest;
        slab[k] = a[k + 3];
        if (!covered(slab, boxes + 1, n - 1))
          return false;
        rest[k + 3] = a[k + 3];
      }
    }
    return true;
  }
};

// Each vertex's voxel (-1 for a vertex the octree does not hold) and each voxel's box: an int per
// vertex keeps the per-item look-ups in cache better than a box per vertex.
void vertexVoxels(Octree const& octree, int numVertices, zo::vector<int>& voxel,
                  zo::vector<BoundingBox>& voxelBox) {
  voxel.assign(static_cast<std::size_t>(numVertices), -1);
  voxelBox.assign(static_cast<std::size_t>(octree.getNumVoxels()), BoundingBox());
  for (OctreeLeafIterator it(octree); it.valid(); it.next()) {
    OctreeIterator const leaf = it.get();
    voxelBox[static_cast<std::size_t>(leaf.getVoxel())] = leaf.getBox();
    int const* p = leaf.getPoints();
    for (int i = 0, n = leaf.getNumPoints(); i < n; ++i)
      if (static_cast<unsigned>(p[i]) < static_cast<unsigned>(numVertices))
        voxel[static_cast<std::size_t>(p[i])] = leaf.getVoxel();
  }
}

template <int K>
void buildGaps(CompactMesh const& mesh, Octree const& octree, int const* corners, int n,
               OctreeItemSets& table) {
  if (octree.getNumVoxels() < 1)
    return;
  int const V = mesh.getNumVertices();
  float const* xyz = reinterpret_cast<float const*>(mesh.getVertices());
  zo::vector<int> voxelOf;
  zo::vector<BoundingBox> voxelBox;
  vertexVoxels(octree, V, voxelOf, voxelBox);
  OctreeIterator const root = octree.getRoot();

  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  int const chunks = zoUtil::parallelChunkCount(pool, n, kGrain);
  std::unique_ptr<zoUtil::PaddedSlot<zo::vector<int>>[]> slots(
      new zoUtil::PaddedSlot<zo::vector<int>>[static_cast<std::size_t>(chunks)]);
  zoUtil::parallelFor(pool, n, kGrain, [&](int begin, int end, int chunk) {
    zo::vector<int>& pairs = slots[chunk].value;
    // The root's path plus seven pending siblings per level, as the walks size theirs.
    OctreeIterator stack[7 * (Octree::MaxDepth - 1) + 1];
    Item<K> item;
    for (int i = begin; i < end; ++i) {
      if (!item.load(xyz, V, corners + K * static_cast<std::size_t>(i)))
        continue;
      // Inside the union of its corners' leaf boxes, the item lies where the rows see it.
      BoundingBox boxes[K];
      int distinct = 0, seen[K];
      for (int j = 0; j < K; ++j) {
        int const v =
            voxelOf[static_cast<std::size_t>(corners[K * static_cast<std::size_t>(i) + j])];
        if (v < 0 || std::find(seen, seen + distinct, v) != seen + distinct)
          continue;
        seen[distinct] = v;
        boxes[distinct++] = voxelBox[static_cast<std::size_t>(v)];
      }
      if (item.covered(item.box, boxes, distinct))
        continue;
      if (!item.overlaps(root.getBox()))
        continue;
      OctreeIterator start = root;
      if (!lowestHolder(item.box, start)) {
        pairs.push_back(start.getNode());
        pairs.push_back(i);
        continue;
      }
      int top = 0;
      stack[top++] = start;
      while (top > 0) {
        OctreeIterator const node = stack[--top];
        bool gap = false;
        for (int c = 0; c < 8; ++c) {
          OctreeIterator child = node;
          if (child.descend(c)) {
            // A leaf child adds nothing: what the item has there is in the leaf's row.
            if (!child.isLeaf() && item.overlaps(child.getBox()))
              stack[top++] = child;
          } else if (!gap) {
            gap = item.overlaps(Octree::childBox(node.getBox(), c));
          }
        }
        if (gap) {
          pairs.push_back(node.getNode());
          pairs.push_back(i);
        }
      }
    }
  });

  std::size_t total = 0;
  for (int k = 0; k < chunks; ++k)
    total += slots[k].value.size();
  if (total / 2 > static_cast<std::size_t>(INT_MAX))
    return;
  std::unique_ptr<int[]> pairs(total > 0 ? new int[total] : nullptr);
  std::size_t at = 0;
  for (int k = 0; k < chunks; ++k) {
    zo::vector<int> const& p = slots[k].value;
    if (!p.empty())
      std::memcpy(pairs.get() + at, p.data(), p.size() * sizeof(int));
    at += p.size();
  }
  table.getGapData().assignFromPairs(octree.getNumNodes(), static_cast<int>(total / 2),
                                     pairs.get());
}

} // namespace

void computeOctreeGaps(CompactMesh const& mesh, Octree const& octree, OctreeTris& tris) {
  buildGaps<3>(mesh, octree, mesh.getTrianglesRaw(), mesh.getNumTriangles(), tris);
}

void computeOctreeGaps(CompactMesh const& mesh, Octree const& octree, OctreeLines& lines) {
  buildGaps<2>(mesh, octree, mesh.getLinesRaw(), mesh.getNumLines(), lines);
}

} // namespace zoGeom
