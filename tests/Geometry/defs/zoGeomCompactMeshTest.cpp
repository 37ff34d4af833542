/*
 * Checks how a mesh with many optional arrays copies, swaps, resizes and signals. makeRichMesh
 * fills it with recognisable values, expectRichContent reads them back and scribble changes them,
 * so altering one mesh and reading the other reveals shared storage. Listeners belong to the mesh
 * object and not to its content, so copies and swaps leave them where they were. Triangle
 * selection and triangle normals have to follow the triangle count.
 */
#include <gtest/gtest.h>

#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestMeshListener.h"

using namespace zoGeom;

namespace {

// Two triangles of a unit square, 0-1-2 and 0-2-3, with every kind of extra data.
CompactMesh makeRichMesh() {
  MeshVertex const v[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  MeshNormal const n[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  MeshUV const uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  MeshColour const col[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  CompactMesh mesh(4, v, n, uv, col);
  int const tris[] = {0, 1, 2, 0, 2, 3};
  mesh.copyTriangles(2, tris);
  float* tn = mesh.allocTriangleNormalArray();
  // The six normal components hold 1 to 6, so component k of triangle t must later read 3 * t + k
  // + 1.
  for (int i = 0; i < 6; ++i)
    tn[i] = static_cast<float>(i + 1);
  mesh.allocSTArray()[3].set(0.5f, 0.25f);
  mesh.allocAttributes("weight", 1)->element(2)[0] = 7.0f;
  mesh.resizeLineArray(1);
  mesh.getLines()[0].set(1, 3);
  // The first argument is the number of indices and the second the number of strips; the one strip
  // uses the 3 indices. The strip, fan and polygon calls below follow the same order.
  mesh.resizeLineStripArrays(3, 1);
  mesh.getLineStripLengths()[0] = 3;
  mesh.resizeTriStripArrays(4, 1);
  mesh.getTriStripLengths()[0] = 4;
  mesh.resizeTriFanArrays(4, 1);
  mesh.getTriFanLengths()[0] = 4;
  mesh.resizePolyArrays(4, 1);
  mesh.getPolySizes()[0] = 4;
  for (int i = 0; i < 4; ++i)
    mesh.getPolyIndices()[i] = 3 - i;
  // Set by hand, as the normals came from the caller, so that a copy which loses the flag is
  // noticed.
  mesh.setNormalsComputed(true);
  mesh.getSelectedVertices().set(1);
  mesh.getSelectedTriangles().set(1);
  return mesh;
}

void expectRichContent(CompactMesh const& m) {
  // Fatal checks guard counts and pointers before they are used, so a missing array ends the
  // helper instead of being read through.
  ASSERT_EQ(m.getNumVertices(), 4);
  EXPECT_EQ(m.getVertices()[2].y, 1.0f);
  ASSERT_NE(m.getNormals(), nullptr);
  EXPECT_EQ(m.getNormals()[3].z, 1.0f);
  EXPECT_TRUE(m.getNormalsComputed());
  ASSERT_NE(m.getUVs(), nullptr);
  EXPECT_EQ(m.getUVs()[1].u, 1.0f);
  ASSERT_NE(m.getSTs(), nullptr);
  EXPECT_EQ(m.getSTs()[3].v, 0.25f);
  ASSERT_NE(m.getColours(), nullptr);
  EXPECT_EQ(m.getColours()[1].g, 1.0f);
  ASSERT_NE(m.getAttributes("weight"), nullptr);
  EXPECT_EQ(m.getAttributes("weight")->element(2)[0], 7.0f);
  ASSERT_EQ(m.getNumTriangles(), 2);
  EXPECT_EQ(m.getTriangles()[1][2], 3);
  ASSERT_TRUE(m.hasTriangleNormals());
  EXPECT_EQ(m.getTriangleNormals()[5], 6.0f);
  ASSERT_EQ(m.getNumLines(), 1);
  EXPECT_EQ(m.getLines()[0][1], 3);
  EXPECT_EQ(m.getNumLineStrips(), 1);
  EXPECT_EQ(m.getTriStripLengths()[0], 4);
  EXPECT_EQ(m.getTriFanLengths()[0], 4);
  ASSERT_EQ(m.getNumPolys(), 1);
  // The indices were stored as 3, 2, 1, 0, so a first entry of 3 tells copied data from a
  // zero-filled array.
  EXPECT_EQ(m.getPolys().getRow(0)[0], 3);
  EXPECT_TRUE(m.getSelectedVertices().test(1));
  EXPECT_EQ(m.getSelectedVertices().count(), 1);
  EXPECT_TRUE(m.getSelectedTriangles().test(1));
  EXPECT_EQ(m.getSelectedTriangles().count(), 1);
}

// Changes one entry of every array the copy should not share.
void scribble(CompactMesh& m) {
  m.getVertices()[2].y = -1.0f;
  m.getNormals()[3].z = -1.0f;
  m.setNormalsComputed(false);
  m.getUVs()[1].u = -1.0f;
  m.getSTs()[3].v = -1.0f;
  m.getColours()[1].g = -1.0f;
  m.getAttributes("weight")->element(2)[0] = -1.0f;
  m.getTriangles()[1][2] = 1;
  m.getTriangleNormals()[5] = -1.0f;
  m.getLines()[0][1] = 0;
  // Removes the strip altogether, so a later assignment has to create these arrays again and not
  // just overwrite them.
  m.resizeLineStripArrays(0, 0);
  m.getTriStripLengths()[0] = 3;
  m.getTriFanLengths()[0] = 3;
  m.getPolyIndices()[0] = 0;
  m.getPolys().clearRowStarts();
  m.getSelectedVertices().clear(1);
  m.getSelectedTriangles().clear(1);
}

} // namespace

TEST(CompactMesh, CopiesAreDeepAndIndependent) {
  enum How { Construct, Assign, AssignOverRich };
  for (How how : {Construct, Assign, AssignOverRich}) {
    SCOPED_TRACE(how);
    CompactMesh source = makeRichMesh();
    // The target starts either with 9 bare vertices, so sizes must change, or with a full set of
    // arrays that the assignment has to replace.
    CompactMesh target = how == AssignOverRich ? makeRichMesh() : CompactMesh(9);
    if (how == Construct) {
      CompactMesh constructed(source);
      // Moves the constructed content into target, so the same checks serve construction and
      // assignment.
      target.swap(constructed);
    } else {
      // Spoils the target first; otherwise an array that the assignment skipped would still hold
      // the expected values.
      if (how == AssignOverRich)
        scribble(target);
      target = source;
    }
    expectRichContent(target);
    // Independence is tested by changing the source and then reading the target again.
    scribble(source);
    expectRichContent(target);
    scribble(target);
    CompactMesh fresh = makeRichMesh();
    // Assigning over a scribbled mesh must restore the changed values, the cleared selection and
    // the removed line strip.
    source = fresh;
    expectRichContent(source);
  }
}

TEST(CompactMesh, CopyAndSwapNeverMoveSignals) {
  zoGeomTest::MeshListener listener;
  CompactMesh a = makeRichMesh();
  CompactMesh b(1);
  // Only a gets the listener, so anything it records must have been sent by that object.
  listener.listenTo(a);

  CompactMesh copy(a);
  copy = a;
  // The copies were made while a was being listened to; a signal from one of them must still reach
  // nobody.
  MeshModification onCopy(&copy, MeshModification::Topology);
  copy.modified(onCopy);
  EXPECT_TRUE(listener.entities.empty());

  // Content changes sides but the listener stays: b now holds the rich mesh and is silent, while
  // the one-vertex a is still heard.
  a.swap(b);
  EXPECT_EQ(a.getNumVertices(), 1);
  expectRichContent(b);
  MeshModification onB(&b, MeshModification::Topology);
  b.modified(onB);
  EXPECT_TRUE(listener.entities.empty());
  MeshModification onA(&a, MeshModification::Topology);
  // Marks the triangles as changed before the signal goes out, so that the listener can pass the
  // mark on to the final check.
  onA.trianglesModified();
  a.modified(onA);
  ASSERT_EQ(listener.entities.size(), 1u);
  EXPECT_EQ(listener.entities[0], static_cast<Entity*>(&a));
  EXPECT_EQ(listener.types[0], 1);
  EXPECT_TRUE(listener.trianglesModified);
}

TEST(CompactMesh, ResizeTriangleArrayKeepsSelectionAndNormalsInStep) {
  struct Case {
    int to;
  } const cases[] = {{5}, {1}, {0}, {2}, {-3}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.to);
    CompactMesh mesh = makeRichMesh();
    // Triangle 1 is already selected, so both are now, and a new triangle that is selected can
    // only be a resizing error.
    mesh.getSelectedTriangles().set(0);
    mesh.resizeTriangleArray(c.to);
    // A negative request acts as 0.
    int const n = c.to < 0 ? 0 : c.to;
    ASSERT_EQ(mesh.getNumTriangles(), n);
    ASSERT_EQ(mesh.getSelectedTriangles().size(), n);
    EXPECT_TRUE(mesh.hasTriangleNormals());
    // The raw array is null exactly when there are no triangles, while the normals above still
    // count as present at size 0.
    EXPECT_EQ(mesh.getTrianglesRaw() == nullptr, n == 0);
    for (int t = 0; t < n; ++t) {
      MeshTriangle const& tri = mesh.getTriangles()[t];
      // Triangles 0 and 1 survive if they fit, and added ones are zero-filled; going to 5 gives
      // three triangles (0, 0, 0), unselected and with zero normals.
      MeshTriangle const expected = t == 0   ? MeshTriangle(0, 1, 2)
                                    : t == 1 ? MeshTriangle(0, 2, 3)
                                             : MeshTriangle(0, 0, 0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tri[k], expected[k]) << "t" << t;
        EXPECT_EQ(mesh.getTriangleNormals()[3 * t + k], t < 2 ? float(3 * t + k + 1) : 0.0f);
      }
      EXPECT_EQ(mesh.getSelectedTriangles().test(t), t < 2) << "t" << t;
    }
  }
}

TEST(CompactMesh, ConstructionFromArraysAndPresence) {
  MeshVertex const v[] = {{1, 2, 3}, {4, 5, 6}};
  // Null marks an optional array as absent, and its getter then returns null; the selection is
  // still sized to the vertices.
  CompactMesh positionsOnly(2, v, nullptr, nullptr, nullptr);
  EXPECT_EQ(positionsOnly.getVertices()[1].y, 5.0f);
  EXPECT_EQ(positionsOnly.getNormals(), nullptr);
  EXPECT_EQ(positionsOnly.getUVs(), nullptr);
  EXPECT_EQ(positionsOnly.getColours(), nullptr);
  EXPECT_EQ(positionsOnly.getTriangles(), nullptr);
  EXPECT_EQ(positionsOnly.getSelectedVertices().size(), 2);

  // Null positions do not reduce the vertex count: three vertices are made at the origin.
  CompactMesh zeros(3, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(zeros.getNumVertices(), 3);
  EXPECT_EQ(zeros.getVertices()[2].z, 0.0f);

  CompactMesh none(-4);
  EXPECT_EQ(none.getNumVertices(), 0);
  EXPECT_EQ(none.getVerticesRaw(), nullptr);
  EXPECT_FALSE(none.hasLines() || none.hasLineStrips() || none.hasTriStrips() ||
               none.hasTriFans() || none.hasPolys() || none.hasTriangleNormals());

  none.resizeLineArray(-1);
  none.resizeLineStripArrays(-1, -1);
  // The two counts are clamped separately, so 3 indices remain with 0 polygons, and hasPolys is
  // already true because of the indices.
  none.resizePolyArrays(3, -2);
  EXPECT_EQ(none.getNumLines(), 0);
  EXPECT_EQ(none.getNumLineStrips(), 0);
  EXPECT_EQ(none.getNumPolys(), 0);
  EXPECT_EQ(none.getNumPolyIndices(), 3);
  EXPECT_TRUE(none.hasPolys());
  // Allocated triangle normals count as present even with no triangles yet.
  none.allocTriangleNormalArray();
  EXPECT_TRUE(none.hasTriangleNormals());
  // The normals allocated at zero triangles must gain real storage now that there are two.
  none.resizeTriangleArray(2);
  EXPECT_NE(none.getTriangleNormals(), nullptr);
  none.deleteTriangleNormals();
  EXPECT_EQ(none.getTriangleNormals(), nullptr);
}

TEST(CompactMesh, ClearSelectionKeepsSizes) {
  CompactMesh mesh = makeRichMesh();
  // Clears the bits without resizing, because the selections must stay as long as the vertex and
  // triangle lists.
  mesh.clearSelection();
  EXPECT_EQ(mesh.getSelectedVertices().size(), 4);
  EXPECT_EQ(mesh.getSelectedVertices().count(), 0);
  EXPECT_EQ(mesh.getSelectedTriangles().size(), 2);
  EXPECT_EQ(mesh.getSelectedTriangles().count(), 0);
}

TEST(CompactMesh, ReferenceCountedMeshSignalsItsDeath) {
  // Declared outside the block so that it outlives the mesh and can still record the deletion.
  zoGeomTest::MeshListener listener;
  // Kept only for comparison; after the block the pointer must not be followed.
  Entity* address = nullptr;
  {
    zo::Reference<CompactMesh> ref(new CompactMesh(3));
    address = ref.get();
    listener.listenTo(*ref);
    zo::Reference<CompactMesh> second = ref;
    CompactMesh copy(*ref); // copying never copies the count
    EXPECT_EQ(copy.referenceCount(), 0);
    EXPECT_EQ(ref->referenceCount(), 2);
    // One of two references goes, so second keeps the mesh alive and no deletion may be signalled
    // yet.
    ref = nullptr;
    EXPECT_TRUE(listener.deletions.empty());
  }
  // Locals die in reverse order: copy goes first, unheard because it has no listener, then second
  // releases the mesh and causes the single signal.
  ASSERT_EQ(listener.deletions.size(), 1u);
  EXPECT_EQ(listener.deletions[0], address);
}
