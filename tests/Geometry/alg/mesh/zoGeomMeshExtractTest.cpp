/*
 * Exercises copying a listed subset of vertices and triangles from one mesh into another, with the
 * new numbering given by the order of the list. The source grid carries values that tell which
 * vertex or triangle they came from, so the helpers can check that each entry landed in the right
 * place. Further tests start from a destination that already holds data and check what is
 * replaced, zeroed or dropped, including when source and destination are the same mesh. Recorders
 * attached before the call check that the change is announced in a single notice.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestRemapCheck.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshSubset;
using zoGeomTest::Rows;

//  3---4---5
//  | \ | \ |      t0 (0,1,3)  t1 (1,4,3)  t2 (1,2,4)  t3 (2,5,4)
//  0---1---2
// with every kind of per-vertex data (computed normals) and triangle normals.
CompactMesh gridMesh() {
  CompactMesh mesh(6);
  // Vertex k sits at column k % 3 and row k / 3, so vertex 4 is at (1, 1).
  for (int k = 0; k < 6; ++k)
    mesh.getVertices()[k].set(static_cast<float>(k % 3), static_cast<float>(k / 3), 0.5f);
  int const corners[] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
  mesh.copyTriangles(4, corners);
  zoGeomTest::addTaggedVertexData(mesh, /*normalsComputed=*/true);
  // Sets the storage flag of one attribute explicitly; the whole-mesh test compares this flag
  // between source and copy.
  mesh.getAttributes("weights")->setStorageRequired(false);
  float* tn = mesh.allocTriangleNormalArray();
  // Triangle t gets the normal (3t + 1, 3t + 2, 3t + 3), so the values name their source: 7, 8, 9
  // can come from t2 alone.
  for (int k = 0; k < 12; ++k)
    tn[k] = static_cast<float>(k + 1);
  return mesh;
}

// The subset is built from raw pointers into the two vectors. The tests call this inside the
// meshExtract expression, so temporary vectors live until that call has returned.
MeshSubset subset(std::vector<int> const& vertices, std::vector<int> const& triangles) {
  return MeshSubset(static_cast<int>(vertices.size()), vertices.data(),
                    static_cast<int>(triangles.size()), triangles.data());
}

// Three floats per triangle, or an empty vector when the mesh has no triangle normals.
std::vector<float> triangleNormals(CompactMesh const& mesh) {
  float const* tn = mesh.getTriangleNormals();
  return tn ? std::vector<float>(tn, tn + 3 * mesh.getNumTriangles()) : std::vector<float>();
}

// Every attribute of src is in dst with the same dimension, and dst's vertex i carries the
// values of src's vertex list[i] (zeros when list[i] names no vertex of src).
void expectGathered(CompactMesh const& src, CompactMesh const& dst, std::vector<int> const& list) {
  // A failed ASSERT leaves this helper but not the test that called it, which goes on with its own
  // checks.
  ASSERT_EQ(dst.getNumVertices(), static_cast<int>(list.size()));
  // The loop ends at the first index for which getAttributes gives null.
  for (int a = 0; zoGeom::MeshAttributes const* from = src.getAttributes(a); ++a) {
    zoGeom::MeshAttributes const* to = dst.getAttributes(from->getName());
    ASSERT_NE(to, nullptr) << from->getName().c_str();
    int const dim = from->getDimension();
    ASSERT_EQ(to->getDimension(), dim);
    std::vector<float> const zeros(static_cast<std::size_t>(dim), 0.0f);
    for (std::size_t i = 0; i < list.size(); ++i) {
      float const* expected = from->element(list[i]) ? from->element(list[i]) : zeros.data();
      // Compares bytes, so the values must arrive bit for bit; -0.0 in place of 0.0 would fail.
      EXPECT_EQ(0, std::memcmp(to->element(static_cast<int>(i)), expected, sizeof(float) * dim))
          << from->getName().c_str() << " of vertex " << i;
    }
  }
}

TEST(MeshExtract, TheWholeMeshInOrderGivesAnEqualMesh) {
  CompactMesh const src = gridMesh();
  CompactMesh dst;
  zoGeomTest::NoticeRecorder notices(dst);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  zoGeom::meshExtract(dst, src, subset({0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}));

  expectGathered(src, dst, {0, 1, 2, 3, 4, 5});
  for (int a = 0; zoGeom::MeshAttributes const* attr = src.getAttributes(a); ++a) {
    zoGeom::MeshAttributes const* copy = dst.getAttributes(attr->getName());
    EXPECT_EQ(copy->isComputed(), attr->isComputed()) << attr->getName().c_str();
    EXPECT_EQ(copy->needsStorage(), attr->needsStorage()) << attr->getName().c_str();
  }
  EXPECT_TRUE(dst.getNormalsComputed());
  EXPECT_EQ(zoGeomTest::trianglesOf(dst), zoGeomTest::trianglesOf(src));
  EXPECT_EQ(triangleNormals(dst), triangleNormals(src));

  EXPECT_EQ(zoGeomTest::logLabels(log.text()),
            (std::vector<std::string>{"MeshExtract:  extracting 6(6) vertices, 4(4) triangles",
                                      "  copied triangles:"}));
  // The whole extraction gives one notice without a remap, even here where every vertex keeps its
  // number. The attribute names are compared as a set, so their order does not matter.
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].type, 1);
  EXPECT_FALSE(notices.notices[0].hasRemap);
  // Every attribute but the positions was created anew.
  EXPECT_EQ(
      std::set<std::string>(notices.notices[0].attribs.begin(), notices.notices[0].attribs.end()),
      (std::set<std::string>{"normals", "uvs", "sts", "colours", "temperature", "weights", "tag"}));
}

TEST(MeshExtract, VerticesFollowTheListAndMissingCornersBecomeMinusOne) {
  CompactMesh const src = gridMesh();
  CompactMesh dst;
  // Vertex 4 is listed twice: its last entry (2) counts. 0 is not listed. 77 names no vertex,
  // and triangle 9 no triangle.
  std::vector<int> const vertices = {5, 4, 4, 2, 1, 3, 77};
  zoGeom::meshExtract(dst, src, subset(vertices, {3, 0, 9}));

  expectGathered(src, dst, vertices);

  // t3 (2,5,4) -> (3,0,2); t0 (0,1,3) -> (-1,4,5); triangle 9 -> all -1.
  EXPECT_EQ(zoGeomTest::trianglesOf(dst), (Rows{{3, 0, 2}, {-1, 4, 5}, {-1, -1, -1}}));
  // t3 brings 3 * 3 + 1 = 10 onwards and t0 brings 1 onwards; the entry for the unknown triangle 9
  // is zero.
  EXPECT_EQ(triangleNormals(dst), (std::vector<float>{10, 11, 12, 1, 2, 3, 0, 0, 0}));
}

TEST(MeshExtract, ReplacesSameNamedAttributesAndZeroesTheRest) {
  CompactMesh const src = gridMesh();
  CompactMesh dst(2);
  // The name matches one in the source but the dimension does not: the source's dimension 1 must
  // win over this 3.
  dst.allocAttributes("temperature", 3)->getData()[0] = 42.0f; // replaced: 1 float again
  float* own = dst.allocAttributes("pressure", 2)->getData();  // dst's own: kept, zeroed
  // With two floats per vertex, own[0] belongs to vertex 0 and own[3] to vertex 1, so both old
  // vertices hold something that has to vanish.
  own[0] = 7.0f;
  own[3] = 8.0f;
  dst.allocTriangleNormalArray();
  zoGeomTest::NoticeRecorder notices(dst);
  zoGeom::meshExtract(dst, src, subset({1, 2, 4}, {2}));

  ASSERT_EQ(dst.getNumVertices(), 3);
  zoGeom::MeshAttributes const* temperature = dst.getAttributes("temperature");
  ASSERT_EQ(temperature->getDimension(), 1);
  // The source's temperature is ten times the vertex index, so the listed vertices 1, 2, 4 give
  // 10, 20, 40.
  EXPECT_EQ(std::vector<float>(temperature->getData(), temperature->getData() + 3),
            (std::vector<float>{10, 20, 40}));
  // The values of the old vertices 0 and 1 must not pass for those of new vertices 0 and 1.
  zoGeom::MeshAttributes const* pressure = dst.getAttributes("pressure");
  ASSERT_NE(pressure, nullptr);
  ASSERT_EQ(pressure->getDimension(), 2);
  ASSERT_EQ(pressure->getNumElements(), 3);
  EXPECT_EQ(std::vector<float>(pressure->getData(), pressure->getData() + 6),
            std::vector<float>(6, 0.0f));
  EXPECT_EQ(zoGeomTest::trianglesOf(dst), (Rows{{0, 1, 2}}));
  EXPECT_EQ(triangleNormals(dst), (std::vector<float>{7, 8, 9}));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_TRUE(notices.notices[0].triangleNormalsModified);
  std::set<std::string> const marked(notices.notices[0].attribs.begin(),
                                     notices.notices[0].attribs.end());
  EXPECT_EQ(marked.count("temperature"), 1u);
  // The source has no pressure, but the destination's values were zeroed, so that attribute must
  // be announced as changed too.
  EXPECT_EQ(marked.count("pressure"), 1u);
}

TEST(MeshExtract, NothingOfTheDestinationsOldNumberingSurvives) {
  // dst's index lists name its old vertices (up to 5, past the 3 new ones), and its UVs and
  // selections belong to its old vertices and triangles. The source has no UVs, unless it is
  // dst itself, whose UVs of the listed vertices 3, 2, 1 are zero as well.
  CompactMesh src(4);
  for (int k = 0; k < 4; ++k)
    src.getVertices()[k].set(static_cast<float>(k), 0.0f, 0.0f);
  int const corners[] = {0, 1, 2, 1, 3, 2};
  src.copyTriangles(2, corners);
  int const otherCorners[] = {0, 4, 5};

  for (bool const alias : {false, true}) {
    SCOPED_TRACE(alias ? "into the source itself" : "into another mesh");
    // A fresh copy for each pass, because the aliased pass overwrites its source.
    CompactMesh source = src;
    CompactMesh other(6);
    other.copyTriangles(1, otherCorners);
    CompactMesh& dst = alias ? source : other;
    // Raises the aliased mesh from 4 to 6 vertices, so that the index lists below, which go up to
    // 5, are in range in both passes.
    dst.resizeVertexArray(6);
    // Vertex 5 is not in the extracted list, so its UV must not show up in the result.
    dst.allocUVArray()[5].set(0.25f, 0.75f);
    dst.resizeLineArray(1);
    dst.getLines()[0].set(4, 5);
    zoGeomTest::setRows(dst.getLineStrips(), {{5, 4, 3}});
    zoGeomTest::setRows(dst.getTriStrips(), {{3, 4, 5, 0}});
    zoGeomTest::setRows(dst.getTriFans(), {{5, 0, 1, 2}});
    zoGeomTest::setRows(dst.getPolys(), {{0, 1, 5, 4}});
    for (int v : {1, 4, 5})
      dst.getSelectedVertices().set(v);
    dst.getSelectedTriangles().set(0);
    zoGeomTest::NoticeRecorder notices(dst);
    zoGeom::meshExtract(dst, source, subset({3, 2, 1}, {1, 0}));

    // (1,3,2) -> (2,0,1); (0,1,2) -> (-1,2,1).
    EXPECT_EQ(zoGeomTest::trianglesOf(dst), (Rows{{2, 0, 1}, {-1, 2, 1}}));
    // The UV array stays allocated at the new size and holds zeros; it is not removed as the line
    // and polygon lists are.
    ASSERT_NE(dst.getUVs(), nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dst.getUVs()[i].u, 0.0f) << i;
      EXPECT_EQ(dst.getUVs()[i].v, 0.0f) << i;
    }
    EXPECT_EQ(dst.getNumLines(), 0);
    EXPECT_FALSE(dst.hasLineStrips());
    EXPECT_FALSE(dst.hasTriStrips());
    EXPECT_FALSE(dst.hasTriFans());
    EXPECT_FALSE(dst.hasPolys());
    // The selections are sized to the new counts, 3 vertices and 2 triangles, with nothing
    // selected.
    EXPECT_EQ(dst.getSelectedVertices().size(), 3);
    EXPECT_EQ(dst.getSelectedVertices().count(), 0);
    EXPECT_EQ(dst.getSelectedTriangles().size(), 2);
    EXPECT_EQ(dst.getSelectedTriangles().count(), 0);

    ASSERT_EQ(notices.notices.size(), 1u);
    zoGeomTest::Notice const& n = notices.notices[0];
    EXPECT_EQ(n.type, 1);
    EXPECT_FALSE(n.hasRemap);
    EXPECT_TRUE(n.linesModified);
    EXPECT_TRUE(n.lineStripsModified);
    EXPECT_TRUE(n.stripsAndFansModified);
    EXPECT_TRUE(n.polysModified);
    // The UVs are the one attribute listed; index lists are reported through the flags above.
    EXPECT_EQ(n.attribs, (std::vector<std::string>{"uvs"}));
  }
}

// Both meshes have one triangle, so the old normal would still fit by size. The source has no
// triangle normals to replace it, and the array is dropped instead of being zeroed like a vertex
// attribute.
TEST(MeshExtract, StaleTriangleNormalsOfTheDestinationGo) {
  CompactMesh src(3);
  int const corners[] = {0, 1, 2};
  src.copyTriangles(1, corners);
  CompactMesh dst(3);
  dst.copyTriangles(1, corners);
  dst.allocTriangleNormalArray()[0] = 5.0f;
  zoGeom::meshExtract(dst, src, subset({0, 1, 2}, {0}));
  EXPECT_FALSE(dst.hasTriangleNormals());
}

TEST(MeshExtract, EmptySubsetsGiveAnEmptyMeshAndStillANotice) {
  struct Case {
    char const* name;
    CompactMesh src;
  };
  std::vector<Case> cases;
  cases.push_back({"from a mesh", gridMesh()});
  cases.push_back({"from an empty mesh", CompactMesh()});
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts full, so that the zero counts below show that old content was removed.
    CompactMesh dst = gridMesh();
    zoGeomTest::NoticeRecorder notices(dst);
    zoTest::DebugCapture log(zoGeom::debugChannel());
    zoGeom::meshExtract(dst, c.src, MeshSubset());
    EXPECT_EQ(dst.getNumVertices(), 0);
    EXPECT_EQ(dst.getNumTriangles(), 0);
    EXPECT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(zoGeomTest::logLabels(log.text()).size(), 2u);
  }
}

TEST(MeshExtract, FromItself) {
  CompactMesh mesh = gridMesh();
  // The extraction overwrites its own source, so the expected values come from a copy taken first.
  CompactMesh const before = mesh;
  zoGeom::meshExtract(mesh, mesh, subset({4, 1, 3}, {1}));
  expectGathered(before, mesh, {4, 1, 3});
  // The list {4, 1, 3} maps 4 to 0, 1 to 1 and 3 to 2, which turns t1 (1, 4, 3) into (1, 0, 2).
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{1, 0, 2}}));
}

TEST(MeshExtract, TheSelectionFormTakesTheSelectionInAscendingOrder) {
  CompactMesh src = gridMesh();
  // Set in descending order, so a result that followed the order of selection would differ from
  // the expected {1, 2, 4}.
  for (int v : {4, 2, 1})
    src.getSelectedVertices().set(v);
  src.getSelectedTriangles().set(2);
  CompactMesh dst;
  zoGeom::meshExtract(dst, src);
  expectGathered(src, dst, {1, 2, 4});
  // t2 (1, 2, 4) becomes (0, 1, 2) under that ascending numbering.
  EXPECT_EQ(zoGeomTest::trianglesOf(dst), (Rows{{0, 1, 2}}));
}

} // namespace
