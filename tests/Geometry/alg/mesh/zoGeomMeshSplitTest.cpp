#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshSplit.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

using Corners = std::array<float, 9>;

// The positions of every triangle's corners, sorted: two meshes with the same multiset hold
// the same triangles, each as often, whatever the vertex numbering.
std::vector<Corners> triangleCorners(CompactMesh const& m, std::vector<Corners> out = {}) {
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    Corners c;
    for (int k = 0; k < 3; ++k) {
      MeshVertex const& p = m.getVertices()[m.getTriangles()[t][k]];
      c[3 * k] = p.x, c[3 * k + 1] = p.y, c[3 * k + 2] = p.z;
    }
    out.push_back(c);
  }
  return out;
}

struct Pieces {
  zo::vector<CompactMesh*> list;
  ~Pieces() {
    for (CompactMesh* m : list)
      delete m;
  }
};

} // namespace

TEST(MeshSplit, BunnyPiecesCoverEveryTriangleOnce) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(meshReadObj(bunny, zoOS::Filename(zoTest::meshPath("bunny.obj").c_str())));
  std::vector<Corners> whole = triangleCorners(bunny);
  std::sort(whole.begin(), whole.end());
  for (int size : {64, 1000, 20000}) {
    SCOPED_TRACE(size);
    Pieces pieces;
    meshSplit(bunny, size, pieces.list);
    ASSERT_GT(pieces.list.size(), 1u);
    std::vector<Corners> together;
    for (CompactMesh const* piece : pieces.list) {
      ASSERT_NE(piece, nullptr);
      EXPECT_LT(piece->getNumVertices(), size);
      EXPECT_GT(piece->getNumTriangles(), 0);
      // Its own triangles over its own vertices, every vertex used.
      std::vector<char> used(piece->getNumVertices(), 0);
      for (int t = 0; t < piece->getNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
          int const v = piece->getTriangles()[t][k];
          ASSERT_TRUE(v >= 0 && v < piece->getNumVertices());
          used[v] = 1;
        }
      EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
      together = triangleCorners(*piece, std::move(together));
    }
    std::sort(together.begin(), together.end());
    EXPECT_TRUE(together == whole);
  }
}

TEST(MeshSplit, SinglePieceAndNoPieceGiveAnEmptyList) {
  // A 4 x 4 grid (25 vertices) fits one piece of 64: empty, and no line of meshSplit's own
  // (the partition prints its count line).
  CompactMesh grid;
  zoGeomTest::buildGrid(4, grid);
  zoTest::DebugCapture log(debugChannel());
  CompactMesh stale;
  Pieces pieces;
  zo::vector<CompactMesh*> list{&stale}; // emptied, not freed
  meshSplit(grid, 64, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(log.text().find("meshSplit"), std::string::npos);
  // Splitting it into pieces below 10 vertices makes several, and prints the line.
  meshSplit(grid, 10, pieces.list);
  EXPECT_GT(pieces.list.size(), 1u);
  EXPECT_TRUE(
      zoTest::matchesFormat(log.text().substr(log.text().rfind("meshSplit")), "meshSplit: %f s\n"));
  // A size of 3 or less, or a mesh without triangles: no piece, but the line.
  for (int size : {3, 0, -5}) {
    log.clear();
    meshSplit(grid, size, list);
    EXPECT_TRUE(list.empty());
    EXPECT_NE(log.text().find("meshSplit: "), std::string::npos);
  }
  CompactMesh points(12);
  meshSplit(points, 64, list);
  EXPECT_TRUE(list.empty());
}
