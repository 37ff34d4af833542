/*
 * Renumbers the vertices of small hand-built meshes and compares the outcome with worked-out
 * values. A Remap gives each old vertex its new index, or -1 when it goes, and is applied to the
 * mesh in place. meshApplyVertexRemap is used where the whole mesh should follow, while
 * meshRemapVertexData and meshRemapVertexIndices are called separately where a drop set matters.
 * Whatever refers to a lost vertex goes with it, and per-triangle data must stay aligned with the
 * triangles that remain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestRemapCheck.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::Remap;
using zoGeomTest::Rows;

// The new count is passed separately rather than derived from the entries, so a test can pair six
// valid entries with a count of 7.
Remap makeRemap(std::vector<int> const& entries, int numNew) {
  Remap r(static_cast<int>(entries.size()), numNew);
  for (std::size_t i = 0; i < entries.size(); ++i)
    r.set(static_cast<int>(i), entries[i]);
  return r;
}

// Six vertices on a line, five triangles fanned around vertex 0, tagged data throughout.
CompactMesh fanMesh() {
  CompactMesh mesh(6);
  for (int k = 0; k < 6; ++k)
    mesh.getVertices()[k].set(static_cast<float>(k), 0, 0);
  // The last triangle, (5, 4, 3), does not touch vertex 0, so losing vertex 5 takes triangles 3
  // and 4.
  int const corners[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 5, 4, 3};
  mesh.copyTriangles(5, corners);
  zoGeomTest::addTaggedVertexData(mesh, false);
  float* tn = mesh.allocTriangleNormalArray();
  // Triangle t holds the values 3t to 3t + 2, so a normal found after compaction tells which
  // triangle it came from.
  for (int k = 0; k < 15; ++k)
    tn[k] = static_cast<float>(k);
  return mesh;
}

TEST(MeshRemapVertices, ARemapThatDoesNotFitChangesNothing) {
  struct Case {
    char const* name;
    Remap remap;
  };
  // The mesh has six vertices: the first two remaps cover 5 and 7 old ones, and the third covers
  // six but announces 7 new ones.
  std::vector<Case> const cases = {
      {"too short", makeRemap({0, 1, 2, 3, 4}, 5)},
      {"too long", makeRemap({0, 1, 2, 3, 4, 5, 6}, 7)},
      {"more new than old", makeRemap({0, 1, 2, 3, 4, 5}, 7)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh mesh = fanMesh();
    EXPECT_FALSE(zoGeom::meshApplyVertexRemap(mesh, c.remap));
    EXPECT_FALSE(zoGeom::meshRemapVertexData(mesh, c.remap));
    Remap sequential = makeRemap({0, 1, 2, 3, 4, 5}, 6);
    zoGeomTest::expectVertexDataFollows(fanMesh(), mesh, sequential);
    EXPECT_EQ(zoGeomTest::trianglesOf(mesh), zoGeomTest::trianglesOf(fanMesh()));
  }
}

TEST(MeshRemapVertices, DroppedTrianglesTakeTheirNormalsAndSelectionBits) {
  CompactMesh mesh = fanMesh();
  // Triangle 1 is dropped and triangle 2 becomes triangle 1, so the one bit left must be the old
  // bit 2, moved down.
  mesh.getSelectedTriangles().set(1);
  mesh.getSelectedTriangles().set(2);
  zoGeom::BitVector drop(5);
  drop.set(1);
  // Vertex 5 goes: triangles 3 and 4 use it. Triangle 1 goes by the drop set.
  Remap const remap = makeRemap({0, 1, 2, 3, 4, -1}, 5);
  CompactMesh const before = mesh;
  ASSERT_TRUE(zoGeom::meshRemapVertexData(mesh, remap));
  Remap triangles;
  EXPECT_EQ(zoGeom::meshRemapVertexIndices(mesh, remap, &drop, &triangles), 3);
  zoGeomTest::expectVertexDataFollows(before, mesh, remap);
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 1, 2}, {0, 3, 4}}));
  EXPECT_EQ(zoGeomTest::entriesOf(triangles), (std::vector<int>{0, -1, 1, -1, -1}));
  EXPECT_EQ(triangles.getNumNew(), 2);
  EXPECT_EQ(std::vector<float>(mesh.getTriangleNormals(), mesh.getTriangleNormals() + 6),
            (std::vector<float>{0, 1, 2, 6, 7, 8}));
  ASSERT_EQ(mesh.getSelectedTriangles().size(), 2);
  EXPECT_FALSE(mesh.getSelectedTriangles().test(0));
  EXPECT_TRUE(mesh.getSelectedTriangles().test(1));
}

TEST(MeshRemapVertices, TheSelectionItselfMayBeTheDropSet) {
  CompactMesh mesh = fanMesh();
  for (int t : {0, 2, 3})
    mesh.getSelectedTriangles().set(t);
  Remap const identity = makeRemap({0, 1, 2, 3, 4, 5}, 6);
  // The call reads its drop set from the same bits it compacts. The identity remap loses no
  // vertex, so all 3 removals come from the selection, and survivors 1 and 4 were unselected.
  EXPECT_EQ(zoGeom::meshRemapVertexIndices(mesh, identity, &mesh.getSelectedTriangles()), 3);
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 2, 3}, {5, 4, 3}}));
  EXPECT_EQ(mesh.getSelectedTriangles().size(), 2);
  EXPECT_EQ(mesh.getSelectedTriangles().count(), 0);
}

TEST(MeshRemapVertices, RowsAreReadAsTheRowTableReadsThem) {
  // Vertex 1 goes, 2..5 move down by one. Lengths may be negative (read as 0) or run past the
  // points (cut short); a point that names no vertex drops its row like a dropped vertex.
  Remap const remap = makeRemap({0, -1, 1, 2, 3, 4}, 5);
  struct Case {
    char const* name;
    std::vector<int> lengths;
    std::vector<int> points;
    std::vector<int> expectedLengths;
    std::vector<int> expectedPoints;
  };
  // In the third case row 0 holds vertex 1 and goes, -3 leaves an empty row that stays, and 10 is
  // cut to the four points left, 2 to 5, which become 1 to 4. Points beyond the last row are
  // renumbered if no row goes, but disappear once one does.
  std::vector<Case> const cases = {
      {"nothing lost", {2, 2}, {0, 2, 3, 4}, {2, 2}, {0, 1, 2, 3}},
      {"a row loses a point", {3, 2}, {0, 1, 2, 4, 5}, {2}, {3, 4}},
      {"negative and overlong lengths", {2, -3, 10}, {0, 1, 2, 3, 4, 5}, {0, 4}, {1, 2, 3, 4}},
      {"an index outside the vertices", {2, 2}, {0, 99, 2, 3}, {2}, {1, 2}},
      {"points past the rows, kept", {1}, {0, 2, 3}, {1}, {0, 1, 2}},
      {"points past the rows, dropped with a row", {1, 1}, {1, 2, 3}, {1}, {1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh mesh(6);
    // All four lists get the same input, since they must follow the same rules.
    zoGeom::MeshSequence* lists[] = {&mesh.getLineStrips(), &mesh.getTriStrips(),
                                     &mesh.getTriFans(), &mesh.getPolys()};
    for (zoGeom::MeshSequence* seq : lists) {
      seq->resize(static_cast<int>(c.points.size()), static_cast<int>(c.lengths.size()));
      std::copy(c.lengths.begin(), c.lengths.end(), seq->getLengths());
      std::copy(c.points.begin(), c.points.end(), seq->getPoints());
      seq->clearRowStarts();
    }
    ASSERT_TRUE(zoGeom::meshApplyVertexRemap(mesh, remap));
    for (zoGeom::MeshSequence* seq : lists) {
      std::vector<int> lengths, points;
      if (seq->getNumRows())
        lengths.assign(seq->getLengths(), seq->getLengths() + seq->getNumRows());
      if (seq->getNumPoints())
        points.assign(seq->getPoints(), seq->getPoints() + seq->getNumPoints());
      EXPECT_EQ(lengths, c.expectedLengths);
      EXPECT_EQ(points, c.expectedPoints);
    }
  }
}

TEST(MeshRemapVertices, LinesThatLoseAnEndGo) {
  CompactMesh mesh(4);
  mesh.resizeLineArray(4);
  mesh.getLines()[0].set(0, 1);
  mesh.getLines()[1].set(1, 2);
  mesh.getLines()[2].set(3, 3);
  mesh.getLines()[3].set(3, -4);
  // Vertices 0 and 1 merge, so line (0, 1) becomes (0, 0) and is kept though its ends coincide.
  // Line (1, 2) loses vertex 2, and -4 names no vertex, so both of those lines go.
  ASSERT_TRUE(zoGeom::meshApplyVertexRemap(mesh, makeRemap({0, 0, -1, 1}, 2)));
  EXPECT_EQ(zoGeomTest::linesOf(mesh), (Rows{{0, 0}, {1, 1}}));
  EXPECT_EQ(mesh.getNumVertices(), 2);
}

} // namespace
