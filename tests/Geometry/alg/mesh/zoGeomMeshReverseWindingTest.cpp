#include "Geometry/alg/mesh/zoGeomMeshReverseWinding.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshListener.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestStrips.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::adjacencyOf;

namespace {

void setStrips(CompactMesh& m, std::vector<std::vector<int>> const& strips) {
  int points = 0;
  for (auto const& s : strips)
    points += int(s.size());
  m.resizeTriStripArrays(points, int(strips.size()));
  int at = 0;
  for (std::size_t i = 0; i < strips.size(); ++i) {
    m.getTriStripLengths()[i] = int(strips[i].size());
    for (int p : strips[i])
      m.getTriStripPoints()[at++] = p;
  }
  m.getTriStrips().clearRowStarts();
}

std::vector<std::vector<int>> stripsOf(CompactMesh const& m) {
  std::vector<std::vector<int>> out;
  int at = 0;
  for (int i = 0; i < m.getNumTriStrips(); ++i) {
    int const n = m.getTriStripLengths()[i];
    out.emplace_back(m.getTriStripPoints() + at, m.getTriStripPoints() + at + n);
    at += n;
  }
  return out;
}

std::vector<int> fanPoints(CompactMesh const& m) {
  return std::vector<int>(m.getTriFanPoints(), m.getTriFanPoints() + m.getNumTriFanPoints());
}

// Reversed triangles of the strips: every one of before, each with two corners swapped.
zo::vector<zoGeomTest::Tri> reversed(zo::vector<zoGeomTest::Tri> tris) {
  for (auto& t : tris)
    t = zoGeomTest::canonical(t[1], t[0], t[2]);
  std::sort(tris.begin(), tris.end());
  return tris;
}

} // namespace

// The Part's strip examples. With a length-6 strip present the arrays are rebuilt: it becomes
// 2 1 0 and 1 2 3 4 5, standing for (2,1,0), (1,2,3), (3,2,4), (3,4,5), the reverses of (0,1,2),
// (2,1,3), (2,3,4), (4,3,5); a strip of two points is copied unchanged. Without it, lengths 3, 4
// and 5 are reversed in place.
TEST(ReverseWinding, StripExamples) {
  struct Case {
    std::vector<std::vector<int>> in, out;
  } const cases[] = {
      {{{0, 1, 2, 3, 4, 5}}, {{2, 1, 0}, {1, 2, 3, 4, 5}}},
      {{{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}}, {{2, 1, 0}, {0, 2, 1, 3}, {4, 3, 2, 1, 0}}},
      {{{7, 8}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}},
       {{7, 8}, {2, 1, 0}, {1, 2, 3, 4, 5}, {0, 2, 1, 3}}},
  };
  for (Case const& c : cases) {
    CompactMesh m(10);
    setStrips(m, c.in);
    auto const before = zoGeomTest::stripTriangles(m, false);
    meshReverseWinding(m, true);
    EXPECT_EQ(stripsOf(m), c.out);
    EXPECT_EQ(zoGeomTest::stripTriangles(m, false), reversed(before));
  }
}

// Twice reversed with flipNormals: triangles, fans, normals and unsplit strips come back.
TEST(ReverseWinding, TwiceReversedIsTheStart) {
  CompactMesh m;
  zoGeomTest::buildWeldedCube(m);
  MeshNormal* n = m.allocNormalArray();
  for (int i = 0; i < 8; ++i)
    n[i] = MeshNormal(float(i), 1.0f, -2.0f);
  float* tn = m.allocTriangleNormalArray();
  for (int i = 0; i < 36; ++i)
    tn[i] = float(i);
  setStrips(m, {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}});
  m.resizeTriFanArrays(6, 2);
  int const fans[6] = {0, 1, 2, 3, 4, 5};
  std::copy(fans, fans + 6, m.getTriFanPoints());
  m.getTriFanLengths()[0] = 4;
  m.getTriFanLengths()[1] = 2;
  m.getTriFans().clearRowStarts();
  CompactMesh const start = m;

  zoGeomTest::MeshListener listener;
  listener.listenTo(m);
  meshReverseWinding(m, true);
  EXPECT_EQ(listener.types, (zo::vector<int>{1}));
  EXPECT_TRUE(listener.normalsModified);
  EXPECT_TRUE(listener.uvsValid);
  EXPECT_EQ(listener.remap, nullptr);
  EXPECT_EQ(m.getTriangles()[0][0], 2); // (0, 2, 1) became (2, 0, 1)
  EXPECT_EQ(m.getTriangles()[0][1], 0);
  EXPECT_EQ(fanPoints(m), (std::vector<int>{0, 3, 2, 1, 4, 5}));
  EXPECT_EQ(m.getNormals()[3].x, -3.0f);
  EXPECT_EQ(m.getTriangleNormals()[5], -5.0f);

  meshReverseWinding(m, true);
  for (int t = 0; t < 12; ++t)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(m.getTriangles()[t][c], start.getTriangles()[t][c]);
  EXPECT_EQ(stripsOf(m), stripsOf(start));
  EXPECT_EQ(fanPoints(m), fanPoints(start));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(m.getNormals()[i].x, start.getNormals()[i].x);
  for (int i = 0; i < 36; ++i)
    EXPECT_EQ(m.getTriangleNormals()[i], start.getTriangleNormals()[i]);
}

// flipNormals false negates triangle normals only and calls the vertex normals valid.
TEST(ReverseWinding, KeepsVertexNormalsWhenAsked) {
  CompactMesh m = zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  m.allocNormalArray()[0] = MeshNormal(0, 0, 1);
  m.allocTriangleNormalArray()[2] = 1.0f;
  zoGeomTest::MeshListener listener;
  listener.listenTo(m);
  meshReverseWinding(m, false);
  EXPECT_EQ(m.getNormals()[0].z, 1.0f);
  EXPECT_EQ(m.getTriangleNormals()[2], -1.0f);
  EXPECT_FALSE(listener.normalsModified);
}

// Two triangles share vertex 1; one is selected: its vertex normals are negated once each,
// the shared vertex's too, the other triangle keeps its corners.
TEST(ReverseWinding, SelectedTrianglesOnly) {
  CompactMesh m = zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                                              {0, 1, 2, 1, 3, 4});
  MeshNormal* n = m.allocNormalArray();
  for (int i = 0; i < 5; ++i)
    n[i] = MeshNormal(0, 0, 1);
  m.getSelectedTriangles().set(0);
  meshReverseSelectedWinding(m);
  EXPECT_EQ(m.getTriangles()[0][0], 1);
  EXPECT_EQ(m.getTriangles()[0][1], 0);
  EXPECT_EQ(m.getTriangles()[1][0], 1);
  for (int v : {0, 1, 2})
    EXPECT_EQ(m.getNormals()[v].z, -1.0f) << v;
  for (int v : {3, 4})
    EXPECT_EQ(m.getNormals()[v].z, 1.0f) << v;
}

// Two separate components (triangles 0-1 share an edge, triangle 2 stands apart): from triangle
// 0 with nothing selected only 0 and 1 turn; with triangle 2 selected before, all three do.
TEST(ReverseWinding, ComponentOfATriangle) {
  std::vector<float> const xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0};
  std::vector<int> const corners = {0, 1, 2, 1, 3, 2, 4, 5, 6};
  for (bool preselected : {false, true}) {
    SCOPED_TRACE(preselected);
    CompactMesh m = zoGeomTest::meshFromCorners(xyz, corners);
    MeshAdjTris const adj = adjacencyOf(m);
    m.getSelectedTriangles().resize(3);
    if (preselected)
      m.getSelectedTriangles().set(2);
    meshReverseWinding(m, adj, 0);
    EXPECT_EQ(m.getTriangles()[0][0], 1);
    EXPECT_EQ(m.getTriangles()[1][0], 3);
    EXPECT_EQ(m.getTriangles()[2][0], preselected ? 5 : 4);
    EXPECT_EQ(m.getSelectedTriangles().count(), preselected ? 3 : 2);
  }
}
