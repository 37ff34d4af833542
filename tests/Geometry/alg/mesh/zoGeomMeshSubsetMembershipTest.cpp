/*
 * Checks how lists of mesh subsets become one subset number per triangle and a set of subset
 * numbers per vertex, and how triangles become a list of distinct edges. The tests build small
 * meshes from corner lists, run a function and copy its result into standard vectors, so one
 * comparison covers content, order and repeats. The edge tests use fixed cases first, then
 * pseudo-random meshes compared with a std::set.
 */
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeomTest::meshFromCorners;

using zoGeom::ArrayOfSets;
using zoGeom::CompactMesh;
using zoGeom::MeshSubset;
using Subsets = zo::list<zo::Reference<MeshSubset>>;

zo::Reference<MeshSubset> subset(std::vector<int> const& vertices, std::vector<int> const& tris) {
  return zo::Reference<MeshSubset>(new MeshSubset(static_cast<int>(vertices.size()),
                                                  vertices.data(), static_cast<int>(tris.size()),
                                                  tris.data()));
}

// Members are copied in stored order, with no sorting and no removal of repeats, so both show in
// the comparison.
std::vector<int> setOf(ArrayOfSets const& sets, int i) {
  int const* m;
  int const n = sets.getSet(i, m);
  return std::vector<int>(m, m + n);
}

std::vector<std::pair<int, int>> linesOf(CompactMesh const& mesh) {
  // Both outputs start at values no valid result has. The call must set them even for a mesh
  // without triangles, where the count is 0 and the pointer null.
  int n = -7;
  int* lines = reinterpret_cast<int*>(1);
  zoGeom::meshTrianglesAsLines(mesh, n, lines);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n; ++i)
    out.emplace_back(lines[2 * i], lines[2 * i + 1]);
  if (n == 0) {
    EXPECT_EQ(lines, nullptr);
  }
  // The caller owns the array; for an empty result this is delete[] on null, which does nothing.
  delete[] lines;
  return out;
}

// Three subsets over a strip of four triangles on six vertices:
//   3---4---5      subset 0: triangles 0, 1; vertices 0 1 3 4
//   | \ | \ |      subset 1: triangles 2, 3; vertices 1 2 4 5
//   0---1---2      subset 2: triangle 1 again (the last listing wins), vertex 4 twice
TEST(MeshSubsetMembership, TrianglesAndVerticesOfAPartition) {
  CompactMesh const mesh = meshFromCorners(6, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4});
  Subsets subsets{subset({0, 1, 3, 4}, {0, 1}), subset({1, 2, 4, 5}, {2, 3}), subset({4, 4}, {1})};
  zoGeom::Remap tri;
  zoGeom::meshTriSubsetMembership(mesh, subsets, tri);
  ASSERT_EQ(tri.size(), 4);
  EXPECT_EQ(tri.getNumNew(), 3);
  int const wantTri[4] = {0, 2, 1, 1};
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(tri[t], wantTri[t]) << "triangle " << t;

  ArrayOfSets vert;
  zoGeom::meshVertSubsetMembership(mesh, subsets, vert);
  ASSERT_EQ(vert.getNumSets(), 6);
  // Vertices keep all their listings, where a triangle keeps one: vertex 4 is in subsets 0 and 1
  // and twice in subset 2.
  std::vector<std::vector<int>> const want = {{0}, {0, 1}, {1}, {0}, {0, 1, 2, 2}, {1}};
  for (int v = 0; v < 6; ++v)
    EXPECT_EQ(setOf(vert, v), want[v]) << "vertex " << v;
}

// No subsets: every triangle unassigned and every vertex set empty. Indices outside the mesh and
// null subsets are skipped without touching memory they do not own, while the subsets' positions
// still count.
TEST(MeshSubsetMembership, EmptyListsAndBadIndices) {
  CompactMesh const mesh = meshFromCorners(3, {0, 1, 2});
  zoGeom::Remap tri;
  ArrayOfSets vert;
  zoGeom::meshTriSubsetMembership(mesh, Subsets(), tri);
  zoGeom::meshVertSubsetMembership(mesh, Subsets(), vert);
  ASSERT_EQ(tri.size(), 1);
  EXPECT_EQ(tri[0], -1);
  ASSERT_EQ(vert.getNumSets(), 3);
  EXPECT_EQ(vert.getNumElements(), 0);

  // The null at position 0 still takes a number, so the valid entries, vertex 2 and triangle 0,
  // get 1. The outputs are reused from the calls above and must be replaced, not added to.
  Subsets bad{zo::Reference<MeshSubset>(), subset({-1, 2, 3, 1 << 30}, {-5, 1, 0})};
  zoGeom::meshTriSubsetMembership(mesh, bad, tri);
  zoGeom::meshVertSubsetMembership(mesh, bad, vert);
  EXPECT_EQ(tri[0], 1);
  EXPECT_EQ(vert.getNumElements(), 1);
  EXPECT_EQ(setOf(vert, 2), std::vector<int>{1});
}

TEST(MeshTrianglesAsLines, DistinctSortedEdges) {
  struct Case {
    char const* name;
    int numVertices;
    std::vector<int> corners;
    std::vector<std::pair<int, int>> lines;
  };
  // Expected pairs have the smaller index first and are sorted. The degenerate triangle (1, 1, 0)
  // has sides 1-1, 1-0 and 0-1, which leave {0, 1} and the self-pair {1, 1}.
  std::vector<Case> const cases = {
      {"no triangles", 3, {}, {}},
      {"one triangle, listed backwards", 3, {2, 1, 0}, {{0, 1}, {0, 2}, {1, 2}}},
      {"two triangles on an edge", 4, {0, 1, 2, 0, 2, 3}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}}},
      {"tetrahedron",
       4,
       {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2},
       {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
      {"degenerate (a, a, b)", 2, {1, 1, 0}, {{0, 1}, {1, 1}}},
  };
  for (Case const& c : cases) {
    CompactMesh const mesh = meshFromCorners(c.numVertices, c.corners);
    EXPECT_EQ(linesOf(mesh), c.lines) << c.name;
  }
}

// Random meshes against a set of pairs.
TEST(MeshTrianglesAsLines, MatchesASetOfPairs) {
  unsigned seed = 12345;
  // Unsigned arithmetic wraps, so each run gives the same meshes. The shift drops the low bits,
  // which repeat quickly in such a generator; the result lies in 0 to n - 1.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 20; ++round) {
    int const V = 2 + next(50), T = 1 + next(300);
    std::vector<int> c(3 * T);
    for (int& x : c)
      x = next(V);
    std::set<std::pair<int, int>> want;
    for (int t = 0; t < T; ++t)
      for (int k = 0; k < 3; ++k) {
        int const a = c[3 * t + k], b = c[3 * t + (k + 1) % 3];
        want.insert({std::min(a, b), std::max(a, b)});
      }
    // A std::set iterates in ascending pair order, which is the order the function must return.
    std::vector<std::pair<int, int>> const wantList(want.begin(), want.end());
    EXPECT_EQ(linesOf(meshFromCorners(V, c)), wantList);
  }
}

} // namespace
