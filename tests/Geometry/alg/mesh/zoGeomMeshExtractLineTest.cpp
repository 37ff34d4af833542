/*
 * Exercises turning vertex sequences and barycentric curves on a small grid mesh into line meshes,
 * and a vertex sequence into a curve. The helpers build the grid and the input rows, then flatten
 * a result's segments, strip points and strip lengths into vectors that compare in one step. Line
 * results carry the same path twice, as strips and as segment pairs, so the tests check both. The
 * last test feeds malformed rows, curves and coordinates and expects a null reference.
 */
#include <gtest/gtest.h>

#include <string>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshExtractLine.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshCurve.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

// 3 x 3 grid of unit squares (16 vertices, vertex j * 4 + i at (i, j, 0)); triangles
// (a, b, d), (a, d, c) per square, a at its lower left.
CompactMesh grid() {
  CompactMesh m;
  zoGeomTest::buildGrid(3, m);
  return m;
}

// The points of all rows lie end to end in one list, and lengths cuts it into rows. The lengths
// are not checked against the number of points, which lets the failure test build rows that
// overrun them.
MeshSequence sequence(zo::vector<int> const& lengths, zo::vector<int> const& points) {
  MeshSequence s;
  s.resize(static_cast<int>(points.size()), static_cast<int>(lengths.size()));
  std::copy(lengths.begin(), lengths.end(), s.getLengths());
  std::copy(points.begin(), points.end(), s.getPoints());
  // Row starts depend on the lengths, which were written through a raw pointer just above, so they
  // are cleared after that write.
  s.clearRowStarts();
  return s;
}

// Two vertex indices per segment, flattened; a mesh without a line array gives an empty vector.
zo::vector<int> segments(CompactMesh const& m) {
  int const* p = m.getLinesRaw();
  return p ? zo::vector<int>(p, p + 2 * m.getNumLines()) : zo::vector<int>();
}

// The rows are joined without separators, so a check of the row borders needs stripLengths as
// well.
zo::vector<int> stripPoints(CompactMesh const& m) {
  MeshSequence const& s = m.getLineStrips();
  return s.getPoints() ? zo::vector<int>(s.getPoints(), s.getPoints() + s.getNumPoints())
                       : zo::vector<int>();
}

zo::vector<int> stripLengths(CompactMesh const& m) {
  MeshSequence const& s = m.getLineStrips();
  return s.getLengths() ? zo::vector<int>(s.getLengths(), s.getLengths() + s.getNumRows())
                        : zo::vector<int>();
}

} // namespace

TEST(MeshExtractLine, CurveOfFourCoordinates) {
  CompactMesh const m = grid();
  // Triangle 0 is (0, 1, 5): corners (0,0), (1,0), (1,1). Four points on it and its neighbour.
  zo::vector<MeshCoord> coords = {MeshCoord(1, 0, 0, 0), MeshCoord(0, 1, 0, 0),
                                  MeshCoord(0, 0, 1, 0), MeshCoord(0.5, 0.25, 0.25, 1)};
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    zo::Reference<CompactMesh> line = meshExtractLine(m, MeshCurve(coords, closed));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->getNumVertices(), 4);
    // Triangle 1 is (0, 5, 4): 0.5 (0,0) + 0.25 (1,1) + 0.25 (0,1) = (0.25, 0.5).
    EXPECT_EQ(line->getVertices()[3].x, 0.25f);
    EXPECT_EQ(line->getVertices()[3].y, 0.5f);
    // All weight on the third corner of triangle 0 gives vertex 5 at (1, 1).
    EXPECT_EQ(line->getVertices()[2].x, 1.0f);
    EXPECT_EQ(stripLengths(*line), (zo::vector<int>{4}));
    // The strip is the same for both values of closed: the first point is not repeated, and
    // closing shows up just as the extra segment 3-0.
    EXPECT_EQ(stripPoints(*line), (zo::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(segments(*line), closed ? (zo::vector<int>{0, 1, 1, 2, 2, 3, 3, 0})
                                      : (zo::vector<int>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(line->getNormals(), nullptr);
    EXPECT_EQ(line->getNumTriangles(), 0);
  }
}

TEST(MeshExtractLine, RowsAreRenumberedAtFirstVisit) {
  CompactMesh const m = grid();
  // Row 0: 5, 9, 5, 6 visits 5 twice; row 1: 6, 15 shares 6 with row 0; row 2: the one point 3.
  MeshSequence const s = sequence({4, 2, 1}, {5, 9, 5, 6, 6, 15, 3});

  zo::Reference<CompactMesh> one = meshExtractLine(m, s, 0, false);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->getNumVertices(), 3);
  // Vertex 5 becomes 0, 9 becomes 1, the second 5 reuses 0, and 6 becomes 2: four strip points
  // over three vertices.
  EXPECT_EQ(stripPoints(*one), (zo::vector<int>{0, 1, 0, 2}));
  EXPECT_EQ(segments(*one), (zo::vector<int>{0, 1, 1, 0, 0, 2}));
  EXPECT_EQ(one->getVertices()[1].x, 1.0f); // vertex 9 at (1, 2)
  EXPECT_EQ(one->getVertices()[1].y, 2.0f);

  // A closed row of one point: one segment from the point to itself.
  zo::Reference<CompactMesh> single = meshExtractLine(m, s, 2, true);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->getNumVertices(), 1);
  EXPECT_EQ(segments(*single), (zo::vector<int>{0, 0}));

  // One numbering spans all rows, so vertex 6 keeps its number 2 when row 1 starts with it.
  zo::Reference<CompactMesh> all = meshExtractLines(m, s, true);
  ASSERT_TRUE(all);
  // 5, 9, 6 from row 0, then 15, then 3.
  EXPECT_EQ(all->getNumVertices(), 5);
  EXPECT_EQ(stripLengths(*all), (zo::vector<int>{4, 2, 1}));
  EXPECT_EQ(stripPoints(*all), (zo::vector<int>{0, 1, 0, 2, 2, 3, 4}));
  // Each closed row of n points gives n segments: 4 + 2 + 1 = 7. The two-point row runs there and
  // back, 2-3 and 3-2.
  EXPECT_EQ(segments(*all), (zo::vector<int>{0, 1, 1, 0, 0, 2, 2, 0, 2, 3, 3, 2, 4, 4}));
  zo::Reference<CompactMesh> open = meshExtractLines(m, s, false);
  ASSERT_TRUE(open);
  // An open row of n points gives n - 1 segments, 3 + 1 + 0, so the single-point row adds a vertex
  // but no segment.
  EXPECT_EQ(segments(*open), (zo::vector<int>{0, 1, 1, 0, 0, 2, 2, 3}));
}

TEST(MeshExtractLine, ConvertLineWeighsTheVertexCorner) {
  CompactMesh const m = grid();
  MeshAdjTris adj;
  meshAdjTris(m, adj);
  // Vertex 0's first triangle is 0 = (0, 1, 5): first corner. Vertex 4's is 1 = (0, 5, 4):
  // third corner. Vertex 1's is 0: second corner.
  MeshSequence const s = sequence({3}, {0, 4, 1});
  zo::Reference<MeshCurve> curve = meshConvertLine(m, adj, s, 0);
  ASSERT_TRUE(curve);
  EXPECT_TRUE(curve->isClosed());
  ASSERT_EQ(curve->size(), 3);
  MeshCoord const& a = (*curve)[0];
  MeshCoord const& b = (*curve)[1];
  MeshCoord const& c = (*curve)[2];
  EXPECT_EQ(a.getTriangle(), 0);
  EXPECT_EQ(a.getWeight(0), 1.0);
  EXPECT_EQ(b.getTriangle(), 1);
  EXPECT_EQ(b.getWeight(2), 1.0);
  EXPECT_EQ(b.getWeight(0), 0.0);
  EXPECT_EQ(c.getTriangle(), 0);
  EXPECT_EQ(c.getWeight(1), 1.0);
}

TEST(MeshExtractLine, BadRowsAndCoordinatesGiveNull) {
  CompactMesh m = grid();
  // Vertex 16 lies in no triangle.
  m.resizeVertexArray(17);
  // Built after the resize, so that the adjacency describes all 17 vertices, 0 to 16; index 17 is
  // then the first one past the mesh.
  MeshAdjTris adj;
  meshAdjTris(m, adj);
  struct Case {
    char const* what;
    MeshSequence s;
    int row;
  };
  Case const cases[] = {
      {"row past the rows", sequence({2}, {0, 1}), 1},
      {"negative row", sequence({2}, {0, 1}), -1},
      {"empty row", sequence({0, 2}, {0, 1}), 0},
      {"index past the mesh", sequence({2}, {0, 17}), 0},
      {"negative index", sequence({2}, {-1, 0}), 0},
      {"row past the points", sequence({5}, {0, 1}), 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(meshExtractLine(m, c.s, c.row, true));
    EXPECT_FALSE(meshConvertLine(m, adj, c.s, c.row));
    // meshExtractLines takes no row argument. The cases with row 1 or -1 hold a well-formed
    // sequence, so they would not fail here.
    if (c.row == 0) {
      EXPECT_FALSE(meshExtractLines(m, c.s, false));
    }
  }
  EXPECT_FALSE(meshConvertLine(m, adj, sequence({2}, {0, 16}), 0)) << "vertex in no triangle";
  EXPECT_TRUE(meshExtractLine(m, sequence({2}, {0, 16}), 0, false)) << "a line may use it";
  // Row 0 is usable, yet the negative length of row 1 makes the whole call fail instead of giving
  // a partial mesh.
  EXPECT_FALSE(meshExtractLines(m, sequence({1, -1}, {0, 1}), false));

  // An empty sequence gives an empty line mesh.
  zo::Reference<CompactMesh> none = meshExtractLines(m, MeshSequence(), true);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->getNumVertices(), 0);
  EXPECT_EQ(none->getNumLines(), 0);

  EXPECT_FALSE(meshExtractLine(m, MeshCurve({}, true))) << "empty curve";
  // The grid has 3 * 3 * 2 = 18 triangles, 0 to 17, so 18 is the first index out of range.
  EXPECT_FALSE(meshExtractLine(m, MeshCurve({MeshCoord(1, 0, 0, 18)}, false)))
      << "triangle past the mesh";
  EXPECT_FALSE(meshExtractLine(m, MeshCurve({MeshCoord()}, false))) << "invalid coordinate";
}
