#include "Geometry/alg/mesh/zoGeomMeshConcatenate.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestRemapCheck.h"

using namespace zoGeom;

namespace {

using Tri = std::array<int, 3>;

// A triangle rotated so that its smallest corner comes first (same winding).
Tri canonical(int a, int b, int c) {
  if (b < a && b < c)
    return {b, c, a};
  if (c < a && c < b)
    return {c, a, b};
  return {a, b, c};
}

// The triangles a strip stands for (j-2, j-1, j) for even j, (j-1, j-2, j) for odd j.
std::multiset<Tri> stripTriangles(MeshSequence const& seq) {
  std::multiset<Tri> out;
  int start = 0;
  for (int r = 0; r < seq.getNumRows(); ++r) {
    int const* p = seq.getPoints() + start;
    int const len = seq.getLengths()[r];
    for (int j = 2; j < len; ++j)
      out.insert(j % 2 == 0 ? canonical(p[j - 2], p[j - 1], p[j])
                            : canonical(p[j - 1], p[j - 2], p[j]));
    start += len;
  }
  return out;
}

// Six vertices in z = 0, two triangles, one strip 0 1 .. (l-1) per given length l, one fan
// 0 1 2 3, normals +z, UVs (i, 0.5).
void buildPiece(CompactMesh& m, std::vector<int> const& stripLengths) {
  float const xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 2, 0, 1.5f, 2, 0};
  int const tri[] = {0, 1, 2, 0, 2, 3};
  m.copyVertices(6, xyz);
  m.copyTriangles(2, tri);
  MeshNormal* n = m.allocNormalArray();
  for (int i = 0; i < 6; ++i)
    n[i].set(0, 0, 1);
  MeshUV* uv = m.allocUVArray();
  for (int i = 0; i < 6; ++i)
    uv[i].set(static_cast<float>(i), 0.5f);
  int total = 0;
  for (int l : stripLengths)
    total += l;
  m.resizeTriStripArrays(total, static_cast<int>(stripLengths.size()));
  int at = 0;
  for (std::size_t r = 0; r < stripLengths.size(); ++r) {
    m.getTriStripLengths()[r] = stripLengths[r];
    for (int i = 0; i < stripLengths[r]; ++i)
      m.getTriStripPoints()[at++] = i;
  }
  m.getTriStrips().clearRowStarts();
  m.resizeTriFanArrays(4, 1);
  m.getTriFanLengths()[0] = 4;
  for (int i = 0; i < 4; ++i)
    m.getTriFanPoints()[i] = i;
  m.getTriFans().clearRowStarts();
}

// Every triangle's geometric normal points the way of its corners' vertex normals.
void expectNormalsAgreeWithWinding(CompactMesh const& m) {
  MeshVertex const* v = m.getVertices();
  MeshNormal const* n = m.getNormals();
  ASSERT_NE(n, nullptr);
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    MeshTriangle const& tr = m.getTriangles()[t];
    zoLinear::Vector const e1(v[tr[1]].x - v[tr[0]].x, v[tr[1]].y - v[tr[0]].y,
                              v[tr[1]].z - v[tr[0]].z);
    zoLinear::Vector const e2(v[tr[2]].x - v[tr[0]].x, v[tr[2]].y - v[tr[0]].y,
                              v[tr[2]].z - v[tr[0]].z);
    zoLinear::Vector const g = zoLinear::cross(e1, e2);
    for (int c = 0; c < 3; ++c) {
      MeshNormal const& nc = n[tr[c]];
      ASSERT_GT(g.x * nc.x + g.y * nc.y + g.z * nc.z, 0.0) << "triangle " << t;
    }
  }
}

} // namespace

TEST(MeshConcatenate, OffsetsAttributesAndStaleData) {
  // a: 6 vertices with normals, UVs and "weight"; b: the same without "weight". The result has
  // a's vertices then b's, b's indices shifted by 6; "weight" (only in a) is not created, UVs
  // and normals are. The destination's old lines, polygons, triangle normals and its own
  // attribute "old" spoke of its replaced content and are removed.
  CompactMesh a, b, dst;
  buildPiece(a, {3});
  buildPiece(b, {4});
  a.allocAttributes("weight", 1)->setComputed(true);
  a.getUVs()[0].set(7.0f, 8.0f);
  a.getAttributes(PointMesh::UVsName)->setStorageRequired(true);
  buildPiece(dst, {3});
  dst.resizeLineArray(2);
  dst.resizePolyArrays(3, 1);
  dst.allocTriangleNormalArray();
  dst.allocAttributes("old", 2);
  zoGeomTest::NoticeRecorder recorder(dst);

  zo::list<MeshPlacement> list{MeshPlacement(zoLinear::AffineMatrixFlt(), &a),
                               MeshPlacement(zoLinear::AffineMatrixFlt(), &b)};
  meshConcatenate(dst, list, nullptr, nullptr);
  ASSERT_EQ(dst.getNumVertices(), 12);
  ASSERT_EQ(dst.getNumTriangles(), 4);
  EXPECT_EQ(dst.getTriangles()[2][0], 6);
  EXPECT_EQ(dst.getTriangles()[3][2], 9);
  EXPECT_FLOAT_EQ(dst.getVertices()[7].x, 1.0f);
  EXPECT_EQ(dst.getAttributes("weight"), nullptr);
  EXPECT_EQ(dst.getAttributes("old"), nullptr);
  ASSERT_NE(dst.getUVs(), nullptr);
  EXPECT_FLOAT_EQ(dst.getUVs()[0].u, 7.0f);
  EXPECT_FLOAT_EQ(dst.getUVs()[8].u, 2.0f);
  EXPECT_TRUE(dst.getAttributes(PointMesh::UVsName)->needsStorage());
  EXPECT_FALSE(dst.hasLines());
  EXPECT_FALSE(dst.hasPolys());
  EXPECT_FALSE(dst.hasTriangleNormals());
  // Strips 0 1 2 and 0 1 2 3 shifted: 0 1 2 | 6 7 8 9; fans 0 1 2 3 | 6 7 8 9.
  EXPECT_EQ(zoGeomTest::rowsOf(dst.getTriStrips()), (zoGeomTest::Rows{{0, 1, 2}, {6, 7, 8, 9}}));
  EXPECT_EQ(zoGeomTest::rowsOf(dst.getTriFans()), (zoGeomTest::Rows{{0, 1, 2, 3}, {6, 7, 8, 9}}));
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].type, MeshModification::Topology);
  EXPECT_TRUE(recorder.notices[0].stripsAndFansModified);

  // A given name that b lacks is left out; the given set without positions writes none.
  zo::set<zoString::CString, zoString::less> names{PointMesh::VerticesName, "weight"};
  meshConcatenate(dst, list, &names, nullptr);
  EXPECT_EQ(dst.getAttributes("weight"), nullptr);
  EXPECT_EQ(dst.getNormals(), nullptr);
  EXPECT_FLOAT_EQ(dst.getVertices()[7].x, 1.0f);

  // A source without strips and fans: none are copied, and the old ones are removed.
  CompactMesh plain;
  plain.copyVertices(3, a.getVerticesRaw());
  int const one[] = {0, 1, 2};
  plain.copyTriangles(1, one);
  zo::list<MeshPlacement> mixed{MeshPlacement(zoLinear::AffineMatrixFlt(), &a),
                                MeshPlacement(zoLinear::AffineMatrixFlt(), &plain)};
  meshConcatenate(dst, mixed, nullptr, nullptr);
  EXPECT_EQ(dst.getNumTriangles(), 3);
  EXPECT_FALSE(dst.hasTriStrips());
  EXPECT_FALSE(dst.hasTriFans());
}

TEST(MeshConcatenate, ReversedSourceKeepsStripWindingByRewindingRule) {
  // Strips of lengths 3, 4, 5 and 6 over points 0..5. Reversed, they become 2 1 0; 0 2 1 3;
  // 4 3 2 1 0; and the length 6 splits into 2 1 0 plus 1 2 3 4 5. Every triangle of the
  // reversed strips is the reverse of one of the original strips' triangles. Fans keep the hub.
  CompactMesh src, dst;
  buildPiece(src, {3, 4, 5, 6});
  zo::list<MeshPlacement> list{MeshPlacement(zoLinear::AffineMatrixFlt(), &src)};
  zo::vector<bool> flags{true};
  meshConcatenate(dst, list, nullptr, &flags);
  EXPECT_EQ(
      zoGeomTest::rowsOf(dst.getTriStrips()),
      (zoGeomTest::Rows{{2, 1, 0}, {0, 2, 1, 3}, {4, 3, 2, 1, 0}, {2, 1, 0}, {1, 2, 3, 4, 5}}));
  std::multiset<Tri> expected;
  for (Tri const& t : stripTriangles(src.getTriStrips()))
    expected.insert(canonical(t[2], t[1], t[0]));
  EXPECT_EQ(stripTriangles(dst.getTriStrips()), expected);
  EXPECT_EQ(zoGeomTest::rowsOf(dst.getTriFans()), (zoGeomTest::Rows{{0, 3, 2, 1}}));
  EXPECT_EQ(dst.getTriangles()[0][0], 2);
  EXPECT_EQ(dst.getTriangles()[0][2], 0);
  EXPECT_FLOAT_EQ(dst.getNormals()[0].z, -1.0f);

  // A flags vector shorter than the list counts the missing entries as false; the destination
  // as a source is read as it was.
  zo::list<MeshPlacement> twice{MeshPlacement(zoLinear::AffineMatrixFlt(), &dst),
                                MeshPlacement(zoLinear::AffineMatrixFlt(), &src)};
  zo::vector<bool> shortFlags;
  meshConcatenate(dst, twice, nullptr, &shortFlags);
  ASSERT_EQ(dst.getNumVertices(), 12);
  EXPECT_EQ(dst.getTriangles()[0][0], 2);
  EXPECT_EQ(dst.getTriangles()[2][0], 6);
  EXPECT_FLOAT_EQ(dst.getNormals()[0].z, -1.0f);
  EXPECT_FLOAT_EQ(dst.getNormals()[6].z, 1.0f);
}

TEST(MeshConcatenate, MirroredAndRotatedSpheresFaceOutward) {
  // A sphere placed by a mirror in x (with a shift) and by a quarter turn about z, flagged by
  // testDeterminants (true, false): both copies keep outward triangles and normals that agree
  // with them, so the result is two closed, oriented shells of positive volume.
  CompactMesh sphere, dst;
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 6, sphere);
  zoLinear::AffineMatrixFlt mirror, turn;
  mirror.m[0] = -1.0f;
  mirror.m[9] = 5.0f;
  turn.m[0] = 0.0f;
  turn.m[1] = 1.0f;
  turn.m[3] = -1.0f;
  turn.m[4] = 0.0f;
  zo::list<MeshPlacement> list{MeshPlacement(mirror, &sphere), MeshPlacement(turn, &sphere)};
  zo::vector<bool> flags;
  testDeterminants(list, flags);
  ASSERT_EQ(flags, (zo::vector<bool>{true, false}));
  meshConcatenate(dst, list, nullptr, &flags);
  ASSERT_EQ(dst.getNumTriangles(), 2 * sphere.getNumTriangles());
  expectNormalsAgreeWithWinding(dst);
  zoGeomTest::SurfaceReport const r = zoGeomTest::surfaceReport(dst, true);
  EXPECT_TRUE(r.closed());
  double const centre[3] = {0, 0, 0};
  EXPECT_GT(zoGeomTest::enclosedVolume(dst, centre), 0.0);
  EXPECT_NEAR(dst.getVertices()[0].x, 5.0f, 1e-6f);

  zo::list<MeshPlacement> none;
  testDeterminants(none, flags);
  EXPECT_TRUE(flags.empty());
}

TEST(MeshConcatenate, SingularPlacementLeavesNormalsAsCopiedAndEmptyListDoesNothing) {
  // A flattening onto z = 0 has no normal matrix: positions are flattened, normals stay copied.
  CompactMesh src, dst;
  buildPiece(src, {3});
  src.getVertices()[0].z = 3.0f;
  src.getNormals()[0].set(0.6f, 0.0f, 0.8f);
  zoLinear::AffineMatrixFlt flat;
  flat.m[8] = 0.0f;
  zo::list<MeshPlacement> list{MeshPlacement(flat, &src)};
  meshConcatenate(dst, list, nullptr, nullptr);
  EXPECT_FLOAT_EQ(dst.getVertices()[0].z, 0.0f);
  EXPECT_FLOAT_EQ(dst.getNormals()[0].x, 0.6f);
  EXPECT_FLOAT_EQ(dst.getNormals()[0].z, 0.8f);

  // Corner 7 lies outside its 6-vertex source; shifted by 6 it would name a vertex of the
  // second copy, so it becomes -1.
  src.getTriangles()[1][2] = 7;
  zo::list<MeshPlacement> two{MeshPlacement(zoLinear::AffineMatrixFlt(), &src),
                              MeshPlacement(zoLinear::AffineMatrixFlt(), &src)};
  meshConcatenate(dst, two, nullptr, nullptr);
  EXPECT_EQ(dst.getTriangles()[1][2], -1);
  EXPECT_EQ(dst.getTriangles()[3][2], -1);
  EXPECT_EQ(dst.getTriangles()[2][1], 7);

  zoGeomTest::NoticeRecorder recorder(dst);
  zo::list<MeshPlacement> none;
  meshConcatenate(dst, none, nullptr, nullptr);
  EXPECT_EQ(dst.getNumVertices(), 12);
  EXPECT_TRUE(recorder.notices.empty());
}
