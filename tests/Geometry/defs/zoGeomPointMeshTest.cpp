/*
 * Exercises a point mesh as a set of named per-vertex float arrays plus a vertex selection, then
 * the index rule and overflow limit of a grid mesh. The resize and copy tests start from
 * makeFilledMesh, whose values identify their own slot, so kept data can be told from shifted or
 * zeroed data. The signal tests connect a listener, then send a modification or destroy one side,
 * and read what the listener recorded.
 */
#include <gtest/gtest.h>

#include "Geometry/defs/zoGeomGridMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomPointMesh.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestMeshListener.h"

using namespace zoGeom;

namespace {

// A mesh whose every per-vertex array holds a value that names its array, vertex and component:
// 1000 * array + 10 * vertex + component.
PointMesh makeFilledMesh(int n) {
  PointMesh mesh(n);
  mesh.allocNormalArray();
  mesh.allocUVArray();
  mesh.allocSTArray();
  mesh.allocColourArray();
  mesh.allocAttributes("weight", 1);
  mesh.allocAttributes("tangent", 4);
  // Array 6, vertex 2, component 3 gets 6023. Values stay distinct only while there are at most
  // 100 vertices and 10 components, and such small integers are exact in a float, so tests may
  // compare with equality.
  for (int a = 0; a < mesh.getNumAttributes(); ++a) {
    MeshAttributes* attr = mesh.getAttributes(a);
    for (int v = 0; v < n; ++v)
      for (int c = 0; c < attr->getDimension(); ++c)
        attr->element(v)[c] = static_cast<float>(1000 * a + 10 * v + c);
  }
  // Only even vertices are selected, so a resize that shifted or cleared the bits would show.
  for (int v = 0; v < n; v += 2)
    mesh.getSelectedVertices().set(v);
  return mesh;
}

} // namespace

TEST(PointMesh, ResizeVertexArrayKeepsEveryPerVertexArrayInStep) {
  struct Case {
    int from, to;
  } const cases[] = {{3, 7}, {7, 3}, {4, 0}, {0, 5}, {5, 5}, {4, -2}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    PointMesh mesh = makeFilledMesh(c.from);
    int const numAttributes = mesh.getNumAttributes();
    ASSERT_EQ(numAttributes, 7); // positions, normals, uvs, sts, colours, weight, tangent
    mesh.resizeVertexArray(c.to);
    // A negative size is expected to act as zero: 4 -> -2 keeps all seven arrays, each without
    // elements.
    int const n = c.to < 0 ? 0 : c.to;
    ASSERT_EQ(mesh.getNumVertices(), n);
    ASSERT_EQ(mesh.getNumAttributes(), numAttributes);
    for (int a = 0; a < numAttributes; ++a) {
      MeshAttributes const* attr = mesh.getAttributes(a);
      // The length is asserted before the loops below, which would otherwise index past the end of
      // an array that was left behind.
      ASSERT_EQ(attr->getNumElements(), n) << attr->getName().c_str();
      for (int v = 0; v < n; ++v)
        for (int k = 0; k < attr->getDimension(); ++k) {
          // In the case 3 -> 7, vertex 2 keeps 1000 * a + 20 + k, while vertices 3 to 6 must read
          // zero.
          float const expected = v < c.from ? static_cast<float>(1000 * a + 10 * v + k) : 0.0f;
          ASSERT_EQ(attr->element(v)[k], expected) << attr->getName().c_str() << " v" << v;
        }
    }
    // The typed views read the same storage as the named arrays.
    if (n > 0) {
      // Taking the address of element 0 needs at least one vertex, hence the guard around these
      // checks.
      EXPECT_EQ(mesh.getNormalsRaw(), mesh.getAttributes(PointMesh::NormalsName)->getData());
      EXPECT_EQ(&mesh.getColours()[0].r, mesh.getAttributes(PointMesh::ColoursName)->getData());
      EXPECT_EQ(&mesh.getSTs()[0].u, mesh.getAttributes("sts")->getData());
    }
    ASSERT_EQ(mesh.getSelectedVertices().size(), n);
    // Vertices added by growing must arrive unselected: 3 -> 7 leaves just 0 and 2 set.
    for (int v = 0; v < n; ++v)
      EXPECT_EQ(mesh.getSelectedVertices().test(v), v < c.from && v % 2 == 0) << v;
  }
}

TEST(PointMesh, AttributesAreNamedArraysWithPositionsFirst) {
  PointMesh mesh(2);
  mesh.allocUVArray();
  mesh.allocAttributes("weight", 1);
  EXPECT_EQ(mesh.getAttributes(0)->getName(), PointMesh::VerticesName);
  EXPECT_EQ(mesh.getAttributes(0)->getDimension(), 3);
  // Positions, uvs and weight occupy indices 0 to 2, so 3 is the first index past the end; both
  // bad indices give null.
  EXPECT_EQ(mesh.getAttributes(3), nullptr);
  EXPECT_EQ(mesh.getAttributes(-1), nullptr);
  EXPECT_EQ(mesh.getAttributes("uvs")->getDimension(), 2);
  EXPECT_EQ(mesh.getAttributeNames().size(), 3u);

  mesh.allocNormalArray();
  auto const names = mesh.getAttributeNames();
  EXPECT_TRUE(names.count(PointMesh::VerticesName));
  EXPECT_TRUE(names.count(PointMesh::NormalsName));

  // The typed arrays keep their record size, and the positions cannot go.
  EXPECT_EQ(mesh.allocAttributes("uvs", 3), nullptr);
  EXPECT_EQ(mesh.allocAttributes(PointMesh::VerticesName, 2), nullptr);
  mesh.deleteAttributes(PointMesh::VerticesName);
  EXPECT_EQ(mesh.getAttributes(0)->getName(), PointMesh::VerticesName);

  // Re-allocating a free attribute with a new dimension replaces it, zero-filled.
  mesh.getAttributes("weight")->element(1)[0] = 5.0f;
  // The earlier array is gone after this call, so the checks read through the returned pointer.
  MeshAttributes* w = mesh.allocAttributes("weight", 2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getDimension(), 2);
  EXPECT_EQ(w->element(1)[0], 0.0f);

  mesh.deleteUVs();
  EXPECT_EQ(mesh.getUVs(), nullptr);
  EXPECT_EQ(mesh.getAttributes("uvs"), nullptr);
  mesh.deleteAttributes("weight");
  EXPECT_EQ(mesh.getAttributes("weight"), nullptr);
  // Removing arrays by typed call and by name must leave the unrelated normals in place.
  EXPECT_NE(mesh.getNormals(), nullptr);
}

TEST(PointMesh, NormalsComputedFlagLivesWithTheNormals) {
  PointMesh mesh(3);
  EXPECT_FALSE(mesh.getNormalsComputed());
  // Set while there is no normal array: the mesh has to remember the flag itself and pass it to
  // the array when that is allocated.
  mesh.setNormalsComputed(true);
  mesh.allocNormalArray();
  EXPECT_TRUE(mesh.getAttributes(PointMesh::NormalsName)->isComputed());
  // Copiers of attribute flags write the attribute; the mesh reads it back.
  mesh.getAttributes(PointMesh::NormalsName)->setComputed(false);
  EXPECT_FALSE(mesh.getNormalsComputed());
  mesh.setNormalsComputed(true);
  // The flag must outlive the array, so deletion hands its value back to the mesh.
  mesh.deleteNormals();
  EXPECT_TRUE(mesh.getNormalsComputed());
  EXPECT_EQ(mesh.getNormals(), nullptr);
}

TEST(PointMesh, CopyVerticesResizesAndCopies) {
  float const xyz[] = {1, 2, 3, 4, 5, 6};
  PointMesh mesh = makeFilledMesh(4);
  // Shrinks the mesh from 4 vertices to 2, and the other arrays must follow the positions.
  mesh.copyVertices(2, xyz);
  ASSERT_EQ(mesh.getNumVertices(), 2);
  EXPECT_EQ(mesh.getVertices()[1].z, 6.0f);
  EXPECT_EQ(mesh.getAttributes("tangent")->getNumElements(), 2);
  // A null source with a positive count yields zeroed positions: x was 1 and becomes 0.
  mesh.copyVertices(1, nullptr);
  EXPECT_EQ(mesh.getVertices()[0].x, 0.0f);
  // With no vertices the raw pointer is null, even though a source was given.
  mesh.copyVertices(0, xyz);
  EXPECT_EQ(mesh.getVerticesRaw(), nullptr);
}

TEST(PointMesh, ModifiedReachesListenersWithEntityTypeAndMarkers) {
  zoGeomTest::MeshListener listener;
  PointMesh mesh(3);
  listener.listenTo(mesh);

  Remap vertexRemap(3, 3);
  vertexRemap.setSequential();
  MeshRemap remap(vertexRemap);
  MeshModification mod(&mesh, MeshModification::Data, &remap);
  mod.normalsModified();
  mod.uvsValid();
  mod.vertexAttribsModified("weight");
  // Named twice on purpose: the modification must record the attribute once, as the size check
  // below shows.
  mod.vertexAttribsModified("weight");
  mesh.modified(mod);

  ASSERT_EQ(listener.entities.size(), 1u);
  EXPECT_EQ(listener.entities[0], static_cast<Entity*>(&mesh));
  EXPECT_EQ(listener.types[0], 2);
  EXPECT_TRUE(listener.normalsModified);
  EXPECT_TRUE(listener.uvsValid);
  EXPECT_FALSE(listener.trianglesModified);
  EXPECT_TRUE(listener.attribModified);
  EXPECT_EQ(mod.getModifiedVertexAttribs().size(), 1u);
  // The listener sees the caller's own remap, not a copy, so the remaps have to outlive the call
  // to modified.
  ASSERT_EQ(listener.remap, &remap);
  EXPECT_EQ(&listener.remap->getVertexRemap(), &vertexRemap);
  EXPECT_EQ(listener.remap->getTriangleRemap(), nullptr);
  EXPECT_TRUE(listener.deletions.empty());
}

TEST(PointMesh, DeletionSignalFiresOnDestructionOnly) {
  zoGeomTest::MeshListener listener;
  Entity* address = nullptr;
  {
    auto* mesh = new PointMesh(2);
    // Saved before the delete because afterwards the address may only be compared, not followed.
    address = mesh;
    listener.listenTo(*mesh);
    PointMesh copy(*mesh); // the copy has no listeners: its death is silent
    copy = *mesh;
    // The copy is still alive here and dies at the closing brace, so exactly one deletion proves
    // that neither copying nor assigning carried the listener over.
    delete mesh;
  }
  ASSERT_EQ(listener.deletions.size(), 1u);
  EXPECT_EQ(listener.deletions[0], address);
}

TEST(PointMesh, ListenerDyingFirstIsSafe) {
  PointMesh mesh(1);
  {
    zoGeomTest::MeshListener listener;
    listener.listenTo(mesh);
  }
  MeshModification mod(&mesh, MeshModification::Positions);
  mesh.modified(mod); // must not reach the dead listener
  EXPECT_FALSE(mesh.modificationSignal().isConnected());
}

TEST(GridMesh, VertexIndexIsColumnPlusRowTimesColumns) {
  GridMesh grid(4, 3);
  EXPECT_EQ(grid.getNumVertices(), 12);
  EXPECT_EQ(grid.getIndex(0, 0), 0);
  // The row comes first: row 2, column 1 of a grid with 4 columns is 9. Rows run 0 to 2 and
  // columns 0 to 3; anything outside gives -1.
  EXPECT_EQ(grid.getIndex(2, 1), 1 + 2 * 4);
  EXPECT_EQ(grid.getIndex(3, 0), -1);
  EXPECT_EQ(grid.getIndex(0, 4), -1);
  MeshAttributes* uv = grid.allocAttributes("param", 2);
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->getNumElements(), 12);

  // The product is 2^40. The column count must drop to zero as well, so that the dimensions agree
  // with the empty vertex array.
  GridMesh huge(1 << 20, 1 << 20); // more vertices than an int counts: left empty
  EXPECT_EQ(huge.getNumVertices(), 0);
  EXPECT_EQ(huge.getNumColumns(), 0);
}
