/*
 * Runs a mesh-deleting functor over small hand-built meshes and checks what is left. A test fills
 * the mesh's triangle and vertex selections, builds the deleter on that mesh and calls it, then
 * reads the edited mesh together with the remap the deleter keeps. Where notices or log text
 * matter, the recorder and the capture are set up before the call, since they have to be in place
 * while it runs. The rule exercised throughout is that selected triangles drive the deletion, and
 * a selected vertex goes only if no remaining triangle uses it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestRemapCheck.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshDeleteSelected;
using zoGeomTest::Rows;

//  3---4---5
//  | \ | \ |      t0 (0,1,3)  t1 (1,4,3)  t2 (1,2,4)  t3 (2,5,4)
//  0---1---2      plus vertex 6 (used by nothing) and vertex 7 (used by nothing)
// with every kind of per-vertex data, triangle normals and every index list.
CompactMesh stripMesh() {
  CompactMesh mesh(8);
  // Column is k % 3 and row is k / 3, so vertex 5 lands at (2, 1).
  for (int k = 0; k < 6; ++k)
    mesh.getVertices()[k].set(static_cast<float>(k % 3), static_cast<float>(k / 3), 0.0f);
  mesh.getVertices()[6].set(9, 9, 9);
  mesh.getVertices()[7].set(8, 8, 8);
  int const corners[] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
  mesh.copyTriangles(4, corners);
  zoGeomTest::addTaggedVertexData(mesh, /*normalsComputed=*/false);
  float* tn = mesh.allocTriangleNormalArray();
  // Triangle t owns the values 3t+1 to 3t+3, so a normal that moved with the wrong triangle shows
  // up by value: t1 holds 4, 5, 6.
  for (int k = 0; k < 12; ++k)
    tn[k] = static_cast<float>(k + 1);
  mesh.resizeLineArray(3);
  mesh.getLines()[0].set(0, 2);
  mesh.getLines()[1].set(3, 6);
  // A line with both ends on one vertex: it must survive when that vertex stays.
  mesh.getLines()[2].set(4, 4);
  // In each index list from here to the polygons, except the single fan, one row uses vertex 2 and
  // one does not, so deleting the right half drops one row and renumbers the other.
  zoGeomTest::setRows(mesh.getLineStrips(), {{0, 1, 2}, {3, 4, 6}});
  zoGeomTest::setRows(mesh.getTriStrips(), {{0, 1, 3, 4}, {1, 2, 4, 5}});
  zoGeomTest::setRows(mesh.getTriFans(), {{1, 0, 3, 4}});
  zoGeomTest::setRows(mesh.getPolys(), {{0, 1, 4, 3}, {1, 2, 5, 4}});
  return mesh;
}

// Adds to the selections, first sizing them to the mesh if they are shorter (a run leaves them
// empty).
void select(CompactMesh& mesh, std::vector<int> const& tris, std::vector<int> const& verts) {
  // Grows only, never shrinks: a selection already made longer than the triangle count keeps its
  // extra bits, which the test of bits past the triangles relies on.
  if (mesh.getSelectedTriangles().size() < mesh.getNumTriangles())
    mesh.getSelectedTriangles().resize(mesh.getNumTriangles());
  if (mesh.getSelectedVertices().size() < mesh.getNumVertices())
    mesh.getSelectedVertices().resize(mesh.getNumVertices());
  for (int t : tris)
    mesh.getSelectedTriangles().set(t);
  for (int v : verts)
    mesh.getSelectedVertices().set(v);
}

TEST(MeshDeleteSelected, DeletesTheRightHalfWithEveryArrayInStep) {
  CompactMesh mesh = stripMesh();
  // Vertex 4 is selected but t1 keeps it; 7 is selected and used by nothing; 6 is neither.
  select(mesh, {2, 3}, {2, 4, 5, 7});
  // Copied after selecting and before the run, as the reference for following each surviving
  // vertex's data through the remap.
  CompactMesh const before = mesh;
  zoGeomTest::NoticeRecorder notices(mesh);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  MeshDeleteSelected deleter(mesh);
  EXPECT_TRUE(deleter.getRemap().isNull());
  deleter();

  // Survivors are numbered in their old order: 0, 1, 3, 4, 6 become 0 to 4. Vertex 6 stays
  // although no triangle uses it, because it was not selected.
  std::vector<int> const vertexMap = {0, 1, -1, 2, 3, -1, 4, -1};
  ASSERT_FALSE(deleter.getRemap().isNull());
  EXPECT_EQ(zoGeomTest::entriesOf(*deleter.getRemap()), vertexMap);
  EXPECT_EQ(deleter.getRemap()->getNumNew(), 5);
  zoGeomTest::expectVertexDataFollows(before, mesh, *deleter.getRemap());

  // t0 (0,1,3) and t1 (1,4,3) stay; with 3 now 2 and 4 now 3 they read (0,1,2) and (1,3,2).
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 1, 2}, {1, 3, 2}}));
  ASSERT_NE(mesh.getTriangleNormals(), nullptr);
  EXPECT_EQ(std::vector<float>(mesh.getTriangleNormals(), mesh.getTriangleNormals() + 6),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Elements that lose a vertex go whole; the rest are renumbered.
  EXPECT_EQ(zoGeomTest::linesOf(mesh), (Rows{{2, 4}, {3, 3}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getLineStrips()), (Rows{{2, 3, 4}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getTriStrips()), (Rows{{0, 1, 2, 3}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getTriFans()), (Rows{{1, 0, 2, 3}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getPolys()), (Rows{{0, 1, 3, 2}}));
  // Both selections end clear but sized to the new counts, so a later set() selects.
  EXPECT_EQ(mesh.getSelectedTriangles().size(), mesh.getNumTriangles());
  EXPECT_EQ(mesh.getSelectedTriangles().count(), 0);
  EXPECT_EQ(mesh.getSelectedVertices().size(), mesh.getNumVertices());
  EXPECT_EQ(mesh.getSelectedVertices().count(), 0);
  mesh.getSelectedTriangles().set(0);
  EXPECT_TRUE(mesh.getSelectedTriangles().test(0));

  // The vertex figure counts those selected (2, 4, 5, 7), not the three actually deleted, because
  // vertex 4 is kept by t1.
  EXPECT_EQ(zoGeomTest::logLabels(log.text()),
            (std::vector<std::string>{"meshDeleteSelected:  vertices 4(8)  triangles 2(4)",
                                      "  delete vertices:", "  delete triangles:"}));
  ASSERT_EQ(notices.notices.size(), 1u);
  zoGeomTest::Notice const& n = notices.notices[0];
  EXPECT_EQ(n.type, 1);
  ASSERT_TRUE(n.hasRemap);
  EXPECT_EQ(n.vertexMap, vertexMap);
  EXPECT_EQ(n.vertexNew, 5);
  ASSERT_TRUE(n.hasTriangleRemap);
  EXPECT_EQ(n.triangleMap, (std::vector<int>{0, 1, -1, -1}));
  EXPECT_EQ(n.triangleNew, 2);
  EXPECT_TRUE(n.uvsValid);
  EXPECT_TRUE(n.normalsValid);
  EXPECT_TRUE(n.stsValid);
  EXPECT_TRUE(n.coloursValid);
  EXPECT_TRUE(n.triangleNormalsValid);
  EXPECT_TRUE(n.linesModified);
  EXPECT_TRUE(n.lineStripsModified);
  EXPECT_TRUE(n.stripsAndFansModified);
  EXPECT_TRUE(n.polysModified);
}

// With no optional arrays and no lines, the single notice must not flag data the mesh lacks.
TEST(MeshDeleteSelected, PositionsOnlyMeshMarksNoUVs) {
  CompactMesh mesh(4);
  int const corners[] = {0, 1, 2, 1, 3, 2};
  mesh.copyTriangles(2, corners);
  select(mesh, {0}, {0, 1});
  zoGeomTest::NoticeRecorder notices(mesh);
  MeshDeleteSelected deleter(mesh);
  deleter();
  // Vertex 1 stays: t1 uses it.
  EXPECT_EQ(zoGeomTest::entriesOf(*deleter.getRemap()), (std::vector<int>{-1, 0, 1, 2}));
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 2, 1}}));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_FALSE(notices.notices[0].uvsValid);
  EXPECT_FALSE(notices.notices[0].normalsValid);
  EXPECT_FALSE(notices.notices[0].linesModified);
}

// Selecting every triangle takes a separate path that clears the whole mesh, so the lone selected
// vertex 7 makes no difference to the result.
TEST(MeshDeleteSelected, DeletingAllLeavesAValidEmptyMesh) {
  CompactMesh mesh = stripMesh();
  select(mesh, {0, 1, 2, 3}, {7});
  int const numAttributes = mesh.getNumAttributes();
  zoGeomTest::NoticeRecorder notices(mesh);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  MeshDeleteSelected deleter(mesh);
  deleter();

  // Every vertex goes, selected or not, used or not, with every index list.
  EXPECT_EQ(mesh.getNumVertices(), 0);
  EXPECT_EQ(mesh.getNumTriangles(), 0);
  EXPECT_EQ(mesh.getNumLines(), 0);
  EXPECT_TRUE(mesh.getLineStrips().empty());
  EXPECT_TRUE(mesh.getTriStrips().empty());
  EXPECT_TRUE(mesh.getTriFans().empty());
  EXPECT_TRUE(mesh.getPolys().empty());
  EXPECT_EQ(mesh.getTriangleNormals(), nullptr);
  EXPECT_EQ(mesh.getNormals(), nullptr);
  // The attribute sets themselves remain, each with zero elements; the loop below ends at the
  // first null set.
  EXPECT_EQ(mesh.getNumAttributes(), numAttributes);
  for (int a = 0; zoGeom::MeshAttributes const* attr = mesh.getAttributes(a); ++a)
    EXPECT_EQ(attr->getNumElements(), 0) << attr->getName().c_str();
  EXPECT_EQ(mesh.getSelectedTriangles().size(), 0);
  EXPECT_EQ(mesh.getSelectedVertices().size(), 0);

  EXPECT_EQ(
      zoGeomTest::logLabels(log.text()),
      (std::vector<std::string>{"meshDeleteSelected:  deleting all vertices(8) and triangles(4)"}));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].type, 1);
  // The notice carries no remap in this case, although the deleter itself keeps one.
  EXPECT_FALSE(notices.notices[0].hasRemap);
  // The kept remap sends every old vertex to -1 rather than describing an older run.
  ASSERT_FALSE(deleter.getRemap().isNull());
  EXPECT_EQ(zoGeomTest::entriesOf(*deleter.getRemap()), std::vector<int>(8, -1));
  EXPECT_EQ(deleter.getRemap()->getNumNew(), 0);

  // The empty mesh takes further edits.
  log.clear();
  // The selections are empty now, so a second run does nothing and logs nothing.
  deleter();
  EXPECT_EQ(log.text(), "");
  mesh.resizeVertexArray(3);
  int const corners[] = {0, 1, 2};
  mesh.copyTriangles(1, corners);
  EXPECT_EQ(mesh.getNormals()[2].x, 0.0f);
  // The triangle selection grew along with the triangle array, without a call to select().
  EXPECT_EQ(mesh.getSelectedTriangles().size(), 1);
}

TEST(MeshDeleteSelected, WithoutSelectedTrianglesNothingHappens) {
  struct Case {
    char const* name;
    CompactMesh mesh;
    std::vector<int> vertices;
    int strayTriangleBit; // a set bit past the triangles, or -1
  };
  std::vector<Case> cases;
  cases.push_back({"nothing selected", stripMesh(), {}, -1});
  cases.push_back({"vertices alone", stripMesh(), {2, 5, 7}, -1});
  cases.push_back({"a bit past the triangles", stripMesh(), {2}, 6});
  // Zero selected out of zero triangles must count as nothing to do, not as everything selected.
  cases.push_back({"empty mesh", CompactMesh(), {}, -1});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.mesh, {}, c.vertices);
    if (c.strayTriangleBit >= 0) {
      // Bit 6 needs a size of 7, beyond the four triangles, so this resize follows select().
      c.mesh.getSelectedTriangles().resize(c.strayTriangleBit + 1);
      c.mesh.getSelectedTriangles().set(c.strayTriangleBit);
    }
    CompactMesh const before = c.mesh;
    zoGeomTest::NoticeRecorder notices(c.mesh);
    zoTest::DebugCapture log(zoGeom::debugChannel());
    MeshDeleteSelected deleter(c.mesh);
    deleter();
    EXPECT_TRUE(deleter.getRemap().isNull());
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(c.mesh.getNumVertices(), before.getNumVertices());
    EXPECT_EQ(zoGeomTest::trianglesOf(c.mesh), zoGeomTest::trianglesOf(before));
    EXPECT_EQ(zoGeomTest::linesOf(c.mesh), zoGeomTest::linesOf(before));
    // A run that deletes nothing also leaves the vertex selection as it was.
    EXPECT_EQ(c.mesh.getSelectedVertices().count(), static_cast<int>(c.vertices.size()));
  }
}

TEST(MeshDeleteSelected, BitsPastTheTrianglesDoNotMakeAllSelected) {
  // Four of five bits set, one of them past the four triangles: three are selected, not all.
  CompactMesh mesh = stripMesh();
  // Sized before select() so that bit 4 exists. The four set bits equal the triangle count, so a
  // plain count would wrongly take the clear-everything path.
  mesh.getSelectedTriangles().resize(5);
  select(mesh, {0, 1, 2, 4}, {});
  MeshDeleteSelected deleter(mesh);
  deleter();
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{2, 5, 4}}));
  // No vertex was selected, so 0, 1 and 3 stay even though the remaining triangle does not use
  // them.
  EXPECT_EQ(mesh.getNumVertices(), 8);
}

TEST(MeshDeleteSelected, ListedTrianglesReplaceTheVertexSelection) {
  CompactMesh mesh = stripMesh();
  select(mesh, {}, {6});
  zoGeom::MeshAdjTris adj;
  // Built from the mesh as it stands, so it must come before the deletion renumbers anything.
  zoGeom::meshAdjTris(mesh, adj);
  MeshDeleteSelected deleter(mesh);
  // 99 and -1 name no triangle and must be ignored.
  deleter(adj, {2, 3, 99, -1});
  // The corners of t2 and t3 are selected instead of 6; 1 and 4 stay for t0 and t1.
  EXPECT_EQ(zoGeomTest::entriesOf(*deleter.getRemap()),
            (std::vector<int>{0, 1, -1, 2, 3, -1, 4, 5}));
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 1, 2}, {1, 3, 2}}));
}

TEST(MeshDeleteSelected, EachRunThatDeletesReplacesTheRemap) {
  CompactMesh mesh = stripMesh();
  MeshDeleteSelected deleter(mesh);
  select(mesh, {3}, {5});
  deleter();
  zoGeom::Remap const* first = deleter.getRemap().get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(zoGeomTest::entriesOf(*first), (std::vector<int>{0, 1, 2, 3, 4, -1, 5, 6}));
  // A run with nothing to delete keeps the previous remap object, hence the same pointer below.
  deleter(); // nothing selected any more
  EXPECT_EQ(deleter.getRemap().get(), first);
  // These indices refer to the mesh after the first run, which has seven vertices; that is why the
  // next map has seven entries. Vertex 0 is used by t0 alone, so it goes too.
  select(mesh, {0}, {0});
  deleter();
  EXPECT_NE(deleter.getRemap().get(), first);
  EXPECT_EQ(zoGeomTest::entriesOf(*deleter.getRemap()), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 3, 2}, {0, 1, 3}}));
}

} // namespace
