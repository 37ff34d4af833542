#include "Geometry/alg/mesh/zoGeomMeshPartition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshFaceMapMeshPartition.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshSubset;
using zoGeom::Remap;
using zoGeom::TopoMeshFace;
using SubsetList = zo::list<zo::Reference<MeshSubset>>;

std::vector<int> trianglesOf(MeshSubset const& s) {
  return std::vector<int>(s.getTriangles(), s.getTriangles() + s.getNumTriangles());
}
std::vector<int> verticesOf(MeshSubset const& s) {
  return std::vector<int>(s.getVertices(), s.getVertices() + s.getNumVertices());
}

// The distinct corners of a subset's triangles, ascending.
std::vector<int> cornersOf(CompactMesh const& m, MeshSubset const& s) {
  std::set<int> c;
  for (int t : trianglesOf(s))
    for (int k = 0; k < 3; ++k)
      c.insert(m.getTrianglesRaw()[3 * t + k]);
  return std::vector<int>(c.begin(), c.end());
}

// Every triangle in exactly one subset, each subset listing exactly its triangles' corners once.
void checkCover(CompactMesh const& m, SubsetList const& list) {
  std::vector<int> count(static_cast<size_t>(m.getNumTriangles()), 0);
  for (auto const& s : list) {
    ASSERT_TRUE(s);
    for (int t : trianglesOf(*s))
      ++count[static_cast<size_t>(t)];
    std::vector<int> v = verticesOf(*s);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, cornersOf(m, *s));
  }
  for (int t = 0; t < m.getNumTriangles(); ++t)
    ASSERT_EQ(count[static_cast<size_t>(t)], 1) << t;
}

SubsetList partitionOf(CompactMesh const& m, int size) {
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(m, adj);
  zoGeom::MeshPartition p(m, adj, size);
  return p.partition();
}

TEST(MeshPartition, CoversEveryTriangleOnceWithFewerThanSizeVertices) {
  std::vector<std::pair<std::string, CompactMesh>> meshes(1);
  meshes[0].first = "grid 30";
  zoGeomTest::buildGrid(30, meshes[0].second);
  if (!zoTest::meshPath("bunny.obj").empty()) {
    meshes.emplace_back("bunny.obj", CompactMesh());
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), meshes.back().second));
  }
  for (auto const& named : meshes) {
    for (int size : {4, 5, 17, 200, 1000000}) {
      SCOPED_TRACE(named.first + " size " + std::to_string(size));
      SubsetList const list = partitionOf(named.second, size);
      checkCover(named.second, list);
      for (auto const& s : list)
        EXPECT_LT(s->getNumVertices(), size);
      if (size == 4) { // one triangle per subset
        EXPECT_EQ(static_cast<int>(list.size()), named.second.getNumTriangles());
      }
      if (size == 1000000) {
        EXPECT_EQ(list.size(), 1u);
      }
    }
  }
}

// Two 2 x 2 grids side by side: vertices 0-8 and triangles 0-7, then vertices 9-17 and
// triangles 8-15. With size 13 (limit 10) the first subset grows over all of patch A (9
// vertices, still below 10), takes the lowest untaken triangle, 8, of patch B (12 vertices) and
// stops; the second subset holds triangles 9-15.
TEST(MeshPartition, ASubsetGoesOnAtTheLowestUntakenTriangle) {
  CompactMesh a, m;
  zoGeomTest::buildGrid(2, a);
  m.resizeVertexArray(18);
  std::vector<int> corners;
  for (int patch = 0; patch < 2; ++patch) {
    for (int i = 0; i < 9; ++i) {
      zoGeom::MeshVertex const& p = a.getVertices()[i];
      m.getVertices()[9 * patch + i].set(p.x + 10.0f * patch, p.y, 0.0f);
    }
    for (int k = 0; k < 24; ++k)
      corners.push_back(a.getTrianglesRaw()[k] + 9 * patch);
  }
  m.copyTriangles(16, corners.data());

  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(m, adj);
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  SubsetList const list = zoGeom::MeshPartition(m, adj, 13).partition();
  ASSERT_EQ(list.size(), 2u);
  std::vector<int> first = trianglesOf(*list.front());
  EXPECT_EQ(first.back(), 8);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(list.front()->getNumVertices(), 12);
  std::vector<int> second = trianglesOf(*list.back());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<int>{9, 10, 11, 12, 13, 14, 15}));
  EXPECT_TRUE(zoTest::matchesFormat(capture.text(),
                                    "MeshPartition: computed %d subsets of size %d in %f s\n"))
      << capture.text();
  EXPECT_NE(capture.text().find("computed 2 subsets of size 13"), std::string::npos)
      << capture.text();
}

TEST(MeshPartition, SmallSizesEmptyMeshesAndOnePass) {
  CompactMesh grid, empty;
  zoGeomTest::buildGrid(4, grid);
  for (int size : {-5, 0, 3})
    EXPECT_TRUE(partitionOf(grid, size).empty()) << size;
  EXPECT_TRUE(partitionOf(empty, 100).empty());

  // Subsets handed out by nextSubMesh are not repeated by partition.
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(grid, adj);
  zoGeom::MeshPartition p(grid, adj, 8);
  zo::Reference<MeshSubset> const first = p.nextSubMesh();
  ASSERT_TRUE(first);
  SubsetList rest = p.partition();
  rest.push_front(first);
  checkCover(grid, rest);
  EXPECT_FALSE(p.nextSubMesh());
  EXPECT_TRUE(p.partition().empty());

  // Corners outside the vertices join no subset; their triangles are still covered.
  CompactMesh bad = grid;
  bad.getTrianglesRaw()[4] = -3;
  bad.getTrianglesRaw()[9] = 1000;
  zoGeom::MeshAdjTris badAdj;
  zoGeom::meshAdjTris(bad, badAdj);
  zoGeom::MeshPartition q(bad, badAdj, 6);
  SubsetList const got = q.partition();
  std::vector<int> count(static_cast<size_t>(bad.getNumTriangles()), 0);
  for (auto const& s : got) {
    for (int t : trianglesOf(*s))
      ++count[static_cast<size_t>(t)];
    for (int v : verticesOf(*s))
      EXPECT_TRUE(v >= 0 && v < bad.getNumVertices());
  }
  for (int c : count)
    EXPECT_EQ(c, 1);
}

// Sketch: a 3 x 3 grid of unit squares, square q = (i, j) (q = 3 j + i) holding triangles 2q and
// 2q + 1, one polygon per square: triangle t lies in polygon t / 2.
struct PolygonGrid {
  PolygonGrid() {
    zoGeomTest::buildGrid(3, mesh);
    mesh.resizePolyArrays(36, 9);
    toPolygon.resize(18, 9);
    for (int t = 0; t < 18; ++t)
      toPolygon.set(t, t / 2);
    zoGeom::meshTriAdjTris(mesh, triAdj);
  }
  static zo::Reference<MeshSubset> subset(std::vector<int> const& tris) {
    return zo::Reference<MeshSubset>(
        new MeshSubset(0, nullptr, static_cast<int>(tris.size()), tris.data()));
  }
  CompactMesh mesh;
  Remap toPolygon;
  zoGeom::MeshTriAdjTris triAdj;
};

TEST(PolygonalPartition, UnsplitPolygonsGiveTheInputBack) {
  PolygonGrid g;
  // Squares 0 and 2 (not connected), then the rest.
  SubsetList in = {PolygonGrid::subset({0, 1, 4, 5}),
                   PolygonGrid::subset({2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})};
  SubsetList const out = zoGeom::polygonalPartition(g.mesh, g.toPolygon, g.triAdj, in);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.front().get(), in.front().get());
  EXPECT_EQ(out.back().get(), in.back().get());
}

// X = triangles 0-8, Y = 9, 10, 11, 14, 15, Z = 12, 13, 16, 17 (squares 6 and 8, apart): only
// polygon 4 (triangles 8 and 9) is split. Moved into X: X = 0-9 is one piece, Y = {10, 11} and
// {14, 15} (squares 5 and 7 meet only at a corner), Z two pieces: 5 subsets. Moved into Y: X =
// 0-7, Y = 8-11, 14, 15 joined through triangle 8, Z two pieces: 4 subsets. Z is split although
// the move did not touch it.
TEST(PolygonalPartition, ASplitPolygonMovesAndEverySubsetSplitsIntoPieces) {
  PolygonGrid g;
  SubsetList const in = {PolygonGrid::subset({0, 1, 2, 3, 4, 5, 6, 7, 8}),
                         PolygonGrid::subset({9, 10, 11, 14, 15}),
                         PolygonGrid::subset({12, 13, 16, 17})};
  zo::unordered_set<int> positions; // the positions of polygon 4's triangles, in their order
  positions.insert(0);
  positions.insert(1);
  bool const intoX = *positions.begin() == 0;
  SubsetList const out = zoGeom::polygonalPartition(g.mesh, g.toPolygon, g.triAdj, in);
  checkCover(g.mesh, out);
  std::vector<std::vector<int>> pieces;
  for (auto const& s : out) {
    std::vector<int> t = trianglesOf(*s);
    std::sort(t.begin(), t.end());
    pieces.push_back(t);
    std::vector<int> const v = verticesOf(*s);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  }
  std::vector<std::vector<int>> const want =
      intoX ? std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                            {10, 11},
                                            {14, 15},
                                            {12, 13},
                                            {16, 17}}
            : std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5, 6, 7},
                                            {8, 9, 10, 11, 14, 15},
                                            {12, 13},
                                            {16, 17}};
  EXPECT_EQ(pieces, want);
}

TEST(PolygonalPartition, PolygonIndicesAndTrianglesOutsideThePartsArePassedOver) {
  PolygonGrid g;
  g.toPolygon.set(0, 40); // no such polygon
  g.toPolygon.set(6, 4);  // joins polygon 4 with triangles 8, 9; 6 and 9 share an edge
  SubsetList const in = {PolygonGrid::subset({0, 1, 2, 3, 4, 5, 6, 7, 8, 99, -1}),
                         PolygonGrid::subset({9, 10, 11, 12, 13, 14, 15, 16, 17}),
                         zo::Reference<MeshSubset>()};
  SubsetList const out = zoGeom::polygonalPartition(g.mesh, g.toPolygon, g.triAdj, in);
  checkCover(g.mesh, out);
  // Polygon 4 = {6, 8, 9} ends in one subset.
  for (auto const& s : out) {
    std::vector<int> const t = trianglesOf(*s);
    int const n =
        static_cast<int>(std::count(t.begin(), t.end(), 6) + std::count(t.begin(), t.end(), 8) +
                         std::count(t.begin(), t.end(), 9));
    EXPECT_TRUE(n == 0 || n == 3);
  }
}

// Faces F0, F1, F2 of a half-edge mesh; keys 0 and 2 name F0, 1 names F1, 3 a null face, 9 (no
// triangle has it) F2. On a 2 x 2 grid: triangles 0, 1 key 0; 2 key 1; 3, 4 key 2; 5 key 3;
// 6 no key; 7 key 5 (no face).
// F0: triangles 0, 1, 3, 4 (keys 0 and 2 in map order), vertices the corners of those; F1:
// triangle 2; F2: none.
TEST(FaceMapMeshPartition, OneSubsetPerFaceConsumingTheMap) {
  CompactMesh grid;
  zoGeomTest::buildGrid(2, grid);
  zoGeom::TopoMesh topo;
  zoGeom::TopoMeshVertex v[5];
  for (int i = 0; i < 5; ++i)
    v[i] = topo.allocVertex(zoLinear::Point(i, i * i, 0));
  TopoMeshFace const F0 = topo.allocTriangle(v[0], v[1], v[2]);
  TopoMeshFace const F1 = topo.allocTriangle(v[1], v[2], v[3]);
  TopoMeshFace const F2 = topo.allocTriangle(v[2], v[3], v[4]);
  zo::unordered_map<int, TopoMeshFace> faceMap = {
      {0, F0}, {1, F1}, {2, F0}, {3, TopoMeshFace()}, {9, F2}};
  Remap toKey(8, 6);
  int const keys[8] = {0, 0, 1, 2, 2, 3, -1, 5};
  for (int t = 0; t < 8; ++t)
    toKey.set(t, keys[t]);

  zo::unordered_map<TopoMeshFace, zo::Reference<MeshSubset>> subsetOfFace;
  subsetOfFace[F1] = zo::Reference<MeshSubset>(new MeshSubset); // replaced
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  zoGeom::FaceMapMeshPartition p(grid, faceMap, toKey);
  SubsetList const list = p.partition(subsetOfFace, 4);
  EXPECT_EQ(list.size(), 3u);
  ASSERT_EQ(subsetOfFace.size(), 3u);
  std::vector<int> t0 = trianglesOf(*subsetOfFace[F0]);
  std::sort(t0.begin(), t0.end());
  EXPECT_EQ(t0, (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(verticesOf(*subsetOfFace[F0]), cornersOf(grid, *subsetOfFace[F0]));
  EXPECT_EQ(trianglesOf(*subsetOfFace[F1]), std::vector<int>{2});
  EXPECT_EQ(verticesOf(*subsetOfFace[F1]), cornersOf(grid, *subsetOfFace[F1]));
  EXPECT_EQ(subsetOfFace[F2]->getNumTriangles(), 0);
  for (auto const& s : list)
    EXPECT_TRUE(s == subsetOfFace[F0] || s == subsetOfFace[F1] || s == subsetOfFace[F2]);
  for (auto const& entry : faceMap)
    EXPECT_FALSE(entry.second);
  EXPECT_TRUE(
      zoTest::matchesFormat(capture.text(), "FaceMapMeshPartition: computed %d subsets in %f s\n"))
      << capture.text();
  EXPECT_TRUE(p.partition(subsetOfFace, 0).empty());
  EXPECT_TRUE(subsetOfFace.empty());
}

} // namespace
