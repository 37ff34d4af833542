/*
 * Builds small half-edge meshes by hand, converts them to compact meshes and compares the result
 * with the expected triangles, lines, polygons and normals. Results are mostly compared by corner
 * position instead of vertex number, because some forms number vertices in hash order. Coordinates
 * are small integers, which float holds exactly, so plain equality is enough. Each conversion
 * returns a mesh that the caller owns, hence the unique_ptr around the results.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshConvertTopo.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

using Corner = std::array<float, 3>;

Corner cornerOf(CompactMesh const& m, int v) {
  MeshVertex const& p = m.getVertices()[v];
  return {p.x, p.y, p.z};
}

// Keeps the triangle order and each triangle's first corner, so a comparison also fails on a
// rotated or reordered result.
std::vector<std::array<Corner, 3>> trianglesOf(CompactMesh const& m) {
  std::vector<std::array<Corner, 3>> out;
  for (int t = 0; t < m.getNumTriangles(); ++t)
    out.push_back({cornerOf(m, m.getTriangles()[t][0]), cornerOf(m, m.getTriangles()[t][1]),
                   cornerOf(m, m.getTriangles()[t][2])});
  return out;
}

// One convex face of n corners, corner k at (k, k * k, 0), so that a position names its corner.
TopoMeshFace polygon(TopoMesh& m, int n, zo::vector<TopoMeshVertex>& corners) {
  // Cleared first, so corners[k] is the face's corner k even when the caller reuses the vector. On
  // the parabola no three corners are collinear, so no fan triangle is degenerate.
  corners.clear();
  for (int k = 0; k < n; ++k)
    corners.push_back(m.allocVertex(Point(k, k * k, 0)));
  return m.allocFace(corners);
}

Corner at(int k) { return {float(k), float(k * k), 0.0f}; }

} // namespace

// Faces become fans from their first corner: n - 2 triangles in corner order.
TEST(MeshConvertTopo, FacesBecomeFansFromTheirFirstCorner) {
  for (int n : {3, 4, 5, 8}) {
    SCOPED_TRACE(n);
    TopoMesh m;
    zo::vector<TopoMeshVertex> c;
    ASSERT_TRUE(bool(polygon(m, n, c)));
    m.allocVertex(Point(-1, -1, -1)); // used by no face: still a vertex of the whole form
    std::unique_ptr<CompactMesh> out(meshConvertRep(m));
    ASSERT_EQ(out->getNumVertices(), n + 1);
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(cornerOf(*out, k), at(k)); // list order
    std::vector<std::array<Corner, 3>> want;
    // For n = 5, k runs from 1 to 3 and gives (0,1,2), (0,2,3), (0,3,4).
    for (int k = 1; k + 1 < n; ++k)
      want.push_back({at(0), at(k), at(k + 1)});
    EXPECT_EQ(trianglesOf(*out), want);
    EXPECT_EQ(out->getNormals(), nullptr);
  }
}

TEST(MeshConvertTopo, MeshesWithoutFacesKeepTheirVertices) {
  TopoMesh m;
  for (int k = 0; k < 3; ++k)
    m.allocVertex(Point(k, 0, 0));
  std::unique_ptr<CompactMesh> out(meshConvertRep(m));
  EXPECT_EQ(out->getNumVertices(), 3);
  EXPECT_EQ(out->getNumTriangles(), 0);
  zo::unordered_map<int, TopoMeshFace> polys;
  ArrayMap<TopoMeshVertex, int> index;
  std::unique_ptr<CompactMesh> quads(meshConvertRepQuad(m, polys, index));
  // A mesh without faces must give an empty result, not null, since null is how the quad form
  // reports a refusal.
  ASSERT_NE(quads, nullptr);
  EXPECT_EQ(quads->getNumVertices(), 3);
  EXPECT_EQ(quads->getNumPolys(), 0);
  EXPECT_EQ(index.size(), 3);
}

// The face-set form numbers only the vertices of the given faces, and carries their normals
// when the map holds any. Numbering follows a hash set, so vertices are compared by position.
TEST(MeshConvertTopo, FaceSetsTakeOnlyTheirOwnVertices) {
  TopoMesh m;
  zo::vector<TopoMeshVertex> c;
  TopoMeshFace const quad = polygon(m, 4, c);
  TopoMeshVertex const far = m.allocVertex(Point(5, 5, 5));
  // Shares c[0] and c[3] with the quad but stays out of the face set, so its third corner, far,
  // must not show up in the output.
  TopoMeshFace const tri = m.allocTriangle(c[0], c[3], far);
  ASSERT_TRUE(quad && tri);
  // The null face must add nothing: the counts below are those of the quad alone.
  zo::unordered_set<TopoMeshFace> faces = {quad, TopoMeshFace()};

  std::unique_ptr<CompactMesh> plain(meshConvertRep(m, faces));
  ASSERT_EQ(plain->getNumVertices(), 4);
  EXPECT_EQ(plain->getNormals(), nullptr);
  std::set<Corner> corners;
  for (int k = 0; k < 4; ++k)
    corners.insert(cornerOf(*plain, k));
  EXPECT_EQ(corners, (std::set<Corner>{at(0), at(1), at(2), at(3)}));
  // The vertex numbers may vary, but the fan still starts at the face's first corner, and with a
  // single face the triangle order is fixed too.
  std::vector<std::array<Corner, 3>> const want = {{at(0), at(1), at(2)}, {at(0), at(2), at(3)}};
  EXPECT_EQ(trianglesOf(*plain), want);

  zo::map<TopoMeshVertex, zoLinear::Normal> normals;
  // c[3] has none: it gets a zero normal.
  normals[c[0]] = zoLinear::Normal::unitX;
  normals[c[1]] = zoLinear::Normal::unitZ;
  normals[c[2]] = -zoLinear::Normal::unitX;
  std::unique_ptr<CompactMesh> withNormals(meshConvertRep(m, normals, faces));
  ASSERT_NE(withNormals->getNormals(), nullptr);
  EXPECT_FALSE(withNormals->getNormalsComputed());
  // Looking up c[3] must not insert an entry, as operator[] on the map would; the size would then
  // be 4.
  EXPECT_EQ(normals.size(), 3u);
  for (int k = 0; k < 4; ++k) {
    Corner const p = cornerOf(*withNormals, k);
    MeshNormal const& n = withNormals->getNormals()[k];
    Corner const want = p == at(0)   ? Corner{1, 0, 0}
                        : p == at(1) ? Corner{0, 0, 1}
                        : p == at(2) ? Corner{-1, 0, 0}
                                     : Corner{0, 0, 0};
    EXPECT_EQ((Corner{n.x, n.y, n.z}), want) << k;
  }
}

TEST(MeshConvertTopo, EdgeSetsBecomeOneLinePerHalfEdge) {
  TopoMesh m;
  zo::vector<TopoMeshVertex> c;
  polygon(m, 3, c);
  TopoMeshVertex const d = m.allocVertex(Point(9, 9, 9));
  // Runs from c[1] to c[0], against the first triangle, so the mesh holds a half-edge in each
  // direction between the two corners.
  m.allocTriangle(c[1], c[0], d);
  TopoMeshEdge const ab = m.findEdge(c[0], c[1]), ba = m.findEdge(c[1], c[0]);
  ASSERT_TRUE(ab && ba);
  zo::unordered_set<TopoMeshEdge> edges = {ab, ba};
  std::unique_ptr<CompactMesh> out(meshConvertRep(m, edges));
  EXPECT_EQ(out->getNumVertices(), 2);
  EXPECT_EQ(out->getNumTriangles(), 0);
  ASSERT_EQ(out->getNumLines(), 2);
  // The set drops the hash order of the lines, but the pairs are directed, so two lines in the
  // same direction would collapse to one entry and fail.
  std::set<std::pair<Corner, Corner>> lines;
  for (int l = 0; l < 2; ++l)
    lines.insert({cornerOf(*out, out->getLines()[l].v0), cornerOf(*out, out->getLines()[l].v1)});
  EXPECT_EQ(lines, (std::set<std::pair<Corner, Corner>>{{at(0), at(1)}, {at(1), at(0)}}));
}

// The quad form writes polygons in face order and refuses any face that is not a quad, leaving
// its outputs alone (and, checked by the leak sanitizer, nothing allocated behind).
TEST(MeshConvertTopo, QuadFormTakesOnlyQuadMeshes) {
  TopoMesh m;
  zo::vector<TopoMeshVertex> c;
  for (int k = 0; k < 6; ++k)
    c.push_back(m.allocVertex(Point(k % 3, k / 3, 0)));
  TopoMeshFace const q0 = m.allocQuad(c[0], c[1], c[4], c[3]);
  TopoMeshFace const q1 = m.allocQuad(c[1], c[2], c[5], c[4]);
  // Filled with a stale entry under key 7, to show that a successful conversion replaces the map's
  // content instead of adding to it.
  zo::unordered_map<int, TopoMeshFace> polys = {{7, TopoMeshFace()}};
  ArrayMap<TopoMeshVertex, int> index;
  std::unique_ptr<CompactMesh> out(meshConvertRepQuad(m, polys, index));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->getNumPolys(), 2);
  EXPECT_EQ(std::vector<int>(out->getPolySizes(), out->getPolySizes() + 2),
            (std::vector<int>{4, 4}));
  EXPECT_EQ(std::vector<int>(out->getPolyIndices(), out->getPolyIndices() + 8),
            (std::vector<int>{0, 1, 4, 3, 1, 2, 5, 4}));
  EXPECT_EQ(polys, (zo::unordered_map<int, TopoMeshFace>{{0, q0}, {1, q1}}));
  // Sortedness is asserted before the lookups below, which then check that each vertex maps to its
  // place in list order.
  ASSERT_TRUE(index.isSorted());
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(index.find(c[k]), k);

  // One triangle beside two good quads is enough for the whole mesh to be refused.
  m.allocTriangle(c[0], c[3], m.allocVertex(Point(-1, 0.5, 0)));
  auto const keptPolys = polys;
  // The mesh now has 7 vertices while the index holds 6, so an index rebuilt before the refusal
  // would show in its size.
  int const keptIndex = index.size();
  EXPECT_EQ(meshConvertRepQuad(m, polys, index), nullptr);
  EXPECT_EQ(polys, keptPolys);
  EXPECT_EQ(index.size(), keptIndex);
}
