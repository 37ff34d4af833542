/*
 * Checks index containers built around a mesh: neighbour rows, triangle sets, boundary loops and
 * subsets. Hand-written integer arrays go in, and two helpers turn pointer ranges back into
 * vectors so that a whole row or loop can be compared at once. Several tests destroy, change or
 * empty the source before reading the copy, so a copy that shared its storage would show up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace {

std::vector<int> neighbours(zoGeom::MeshAdjVertices const& a, int v) {
  int const* p;
  // The call has to come first because it sets p; a count of 0 makes the range p to p, which gives
  // an empty vector.
  int const k = a.getNeighbours(v, p);
  return std::vector<int>(p, p + k);
}

std::vector<int> loop(zoGeom::MeshBoundaries const& b, int i) {
  return std::vector<int>(b.getStart(i), b.getEnd(i));
}

} // namespace

TEST(MeshAdjVertices, RowsOwnedCopiedAndSwapped) {
  // Rows [2, 1, 2], [0], [1, 0] for three vertices.
  int* offsets = new int[3]{0, 3, 4};
  // A row starts with its count, so [2, 1, 2] means two neighbours, 1 and 2, and vertex 1's [0]
  // still takes one slot.
  int* rows = new int[6]{2, 1, 2, 0, 1, 0};
  zo::Reference<zoGeom::MeshAdjVertices> a(new zoGeom::MeshAdjVertices(3, 2, offsets, rows));
  EXPECT_EQ(a->getNumVertices(), 3);
  EXPECT_EQ(a->getMaxCount(), 2);
  // Pointer equality shows that the arrays were taken over and not copied, which is why the test
  // never deletes them.
  EXPECT_EQ(a->getRow(1), rows + 3);
  EXPECT_EQ(neighbours(*a, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(neighbours(*a, 1), std::vector<int>{});
  EXPECT_EQ(neighbours(*a, 2), std::vector<int>{0});
  // An index on either side of the range still yields a readable row, one whose count is 0.
  for (int v : {-1, 3})
    EXPECT_EQ(a->getRow(v)[0], 0) << v;
  zoGeom::MeshAdjVertices copy = *a;
  // Drops the only reference to the source, so the reads below can succeed only from the copy's
  // own arrays.
  a = nullptr;
  EXPECT_EQ(neighbours(copy, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(neighbours(copy, 2), std::vector<int>{0});
  zoGeom::MeshAdjVertices empty;
  EXPECT_EQ(empty.getRow(0)[0], 0);
  empty.swap(copy);
  EXPECT_EQ(copy.getNumVertices(), 0);
  EXPECT_EQ(empty.getNumVertices(), 3);
  EXPECT_EQ(neighbours(empty, 0), (std::vector<int>{1, 2}));
}

TEST(MeshAdjVertices, CopyKeepsRowsLaidOutOfVertexOrder) {
  // Rows stored back to front: vertex 2's [1, 0] at 0, vertex 1's [1, 0] at 2, vertex 0's
  // [2, 1, 2] at 4. The last vertex's row ends first, so the copy must size by the row that
  // ends last (ASan reports a read past the copy otherwise).
  int* offsets = new int[3]{4, 2, 0};
  int* rows = new int[7]{1, 0, 1, 0, 2, 1, 2};
  // Offset plus count plus one gives the row ends: 4 + 2 + 1 = 7, 2 + 1 + 1 = 4 and 0 + 1 + 1 = 2.
  // Sizing by the last vertex would copy 2 integers of 7.
  auto source = std::make_unique<zoGeom::MeshAdjVertices>(3, 2, offsets, rows);
  zoGeom::MeshAdjVertices copy(*source);
  zoGeom::MeshAdjVertices assigned;
  assigned = *source;
  source.reset();
  for (zoGeom::MeshAdjVertices const* a : {&copy, &assigned}) {
    EXPECT_EQ(neighbours(*a, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(neighbours(*a, 1), std::vector<int>{0});
    EXPECT_EQ(neighbours(*a, 2), std::vector<int>{0});
    EXPECT_EQ(a->getMaxCount(), 2);
  }
}

TEST(MeshAdjTris, TakesTheSetsAndSwaps) {
  zoGeom::ArrayOfSets sets;
  // Read as (set, element): (1, 0), (0, 0), (1, 1) give set 0 = {0} and set 1 = {0, 1}, so set 1
  // starts at element 1.
  int const pairs[] = {1, 0, 0, 0, 1, 1};
  sets.assignFromPairs(2, 3, pairs);
  zoGeom::MeshAdjTris a(std::move(sets));
  int const* p;
  ASSERT_EQ(a.getRow(1, p), 2);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(a.getRowSize(0), 1);
  EXPECT_EQ(a.getRow(2, p), 0);
  EXPECT_EQ(a.getStarts()[1], 1);
  zoGeom::MeshAdjTris b;
  b.swap(a);
  EXPECT_EQ(a.getNumVertices(), 0);
  EXPECT_EQ(b.getNumVertices(), 2);
  zoGeom::MeshTriAdjTris t(zoGeom::ArrayOfSets(3, 0));
  EXPECT_EQ(t.getNumTriangles(), 3);
  EXPECT_EQ(t.getRowSize(2), 0);
}

TEST(MeshBoundaries, LoopsAsRuns) {
  zoGeom::MeshBoundaries b;
  EXPECT_EQ(b.size(), 0);
  // The loops begin at vertices 0, 3 and 3; the empty middle loop shares its start with the loop
  // after it.
  int const lengths[] = {3, 0, 2};
  int const vertices[] = {5, 6, 7, 1, 2};
  ASSERT_TRUE(b.assign(3, lengths, vertices));
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(loop(b, 0), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(loop(b, 1), std::vector<int>{});
  EXPECT_EQ(loop(b, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.getStart(2)[0], 1);
  EXPECT_EQ(b.getLength(2), 2);
  EXPECT_EQ(b.get(0, 2), 7);
  // Position 3 is past loop 0 even though the shared vertex array goes on with loop 2's first
  // vertex there.
  EXPECT_EQ(b.get(0, 3), -1);
  EXPECT_EQ(b.get(3, 0), -1);
  EXPECT_EQ(b.getStart(3), nullptr);
  EXPECT_EQ(b.getLength(-1), 0);
  zoGeom::MeshBoundaries copy = b;
  // Bad input empties the content and reports it.
  int const negative[] = {2, -1};
  EXPECT_FALSE(b.assign(2, negative, vertices));
  EXPECT_EQ(b.size(), 0);
  EXPECT_FALSE(b.assign(-1, lengths, vertices));
  // A null vertex array is refused here because the loop needs 3 vertices, while zero loops accept
  // null for both arrays.
  EXPECT_FALSE(b.assign(1, lengths, nullptr));
  EXPECT_TRUE(b.assign(0, nullptr, nullptr));
  EXPECT_EQ(loop(copy, 0), (std::vector<int>{5, 6, 7}));
  b.swap(copy);
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(copy.size(), 0);
}

TEST(MeshSubset, CopiesBothLists) {
  std::vector<int> v = {4, 2, 9}, t = {1, 0};
  zo::Reference<zoGeom::MeshSubset> s(new zoGeom::MeshSubset(3, v.data(), 2, t.data()));
  // Changing the caller's vector after construction must not reach the subset.
  v[0] = 100;
  ASSERT_EQ(s->getNumVertices(), 3);
  ASSERT_EQ(s->getNumTriangles(), 2);
  EXPECT_EQ(std::vector<int>(s->getVertices(), s->getVertices() + 3), (std::vector<int>{4, 2, 9}));
  EXPECT_EQ(std::vector<int>(s->getTriangles(), s->getTriangles() + 2), (std::vector<int>{1, 0}));
  zoGeom::MeshSubset bad(-1, v.data(), 4, nullptr);
  EXPECT_EQ(bad.getNumVertices(), 0);
  EXPECT_EQ(bad.getNumTriangles(), 0);
}
