#include "Geometry/alg/mesh/zoGeomMeshInterpolate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshAttributes;
using zoGeom::MeshCoord;
using zoGeom::MeshUV;
using zoLinear::Point;

// Sketch: 3 (0,1) --- 2 (1,1)
//         |  T0  /  T1 |        T0 = (0, 1, 3), T1 = (1, 2, 3), sharing the edge 1-3;
//         0 (0,0) --- 1 (1,0)   UV of vertex i = (i, 10 i).
// Scaled by s, so the same case runs at 1e-3 and 1e3.
CompactMesh square(float s) {
  CompactMesh m;
  m.resizeVertexArray(4);
  float const xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    m.getVertices()[i].set(s * xy[i][0], s * xy[i][1], 0.0f);
  int const t[] = {0, 1, 3, 1, 2, 3};
  m.copyTriangles(2, t);
  MeshUV* uv = m.allocUVArray();
  for (int i = 0; i < 4; ++i)
    uv[i].set(static_cast<float>(i), 10.0f * i);
  return m;
}

TEST(MeshInterpolate, UVsBlendTheCornersAndBadTrianglesWriteNothing) {
  CompactMesh const m = square(1.0f);
  MeshUV uv;
  zoGeom::meshInterpolate(m, 1, 0.0f, 0.0f, uv); // corner 0 of T1: vertex 1
  EXPECT_EQ(uv.u, 1.0f);
  EXPECT_EQ(uv.v, 10.0f);
  zoGeom::meshInterpolate(m, 1, 1.0f, 0.0f, uv); // corner 1: vertex 2
  EXPECT_EQ(uv.u, 2.0f);
  EXPECT_EQ(uv.v, 20.0f);
  // (0.25 * 1 + 0.25 * 2) + 0.5 * 3 = 2.25, all exact in float.
  zoGeom::meshInterpolate(m, 1, 0.25f, 0.5f, uv);
  EXPECT_EQ(uv.u, 2.25f);
  EXPECT_EQ(uv.v, 22.5f);

  CompactMesh bad = square(1.0f);
  bad.getTrianglesRaw()[4] = 7; // a corner outside the vertices
  for (int tri : {-1, 2, 1}) {
    MeshUV keep(-3.0f, -4.0f);
    zoGeom::meshInterpolate(bad, tri, 0.5f, 0.25f, keep);
    EXPECT_EQ(keep.u, -3.0f) << tri;
    EXPECT_EQ(keep.v, -4.0f) << tri;
  }
  CompactMesh plain = square(1.0f);
  plain.deleteUVs();
  zoGeom::meshInterpolate(plain, 0, 0.5f, 0.25f, uv);
  EXPECT_EQ(uv.u, 0.0f);
  EXPECT_EQ(uv.v, 0.0f);
}

TEST(MeshInterpolate, AttributesWriteOneElementOrNothing) {
  MeshAttributes src("a", 3, 3), dst("b", 3, 3);
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 3; ++k)
      src.element(e)[k] = static_cast<float>(4 * e + k);
  for (int i = 0; i < 9; ++i)
    dst.getData()[i] = -1.0f;
  // Element 1 = 0.5 src[0] + 0.25 src[1] + 0.25 src[2] = (0.5 * 0 + 0.25 * 4) + 0.25 * 8 = 3 on
  // component 0, plus k on component k.
  zoGeom::meshInterpolate(src, 0, 1, 2, 0.25f, 0.25f, dst, 1);
  std::vector<float> const got(dst.getData(), dst.getData() + 9);
  EXPECT_EQ(got, (std::vector<float>{-1, -1, -1, 3, 4, 5, -1, -1, -1}));

  MeshAttributes flat("c", 2, 3);
  struct Case {
    char const* what;
    int a, b, c, e;
    MeshAttributes* dst;
  } const cases[] = {
      {"a outside", -1, 1, 2, 0, &dst},
      {"c outside", 0, 1, 3, 0, &dst},
      {"e past dst", 0, 1, 2, 3, &dst},
      {"other dimension", 0, 1, 2, 0, &flat},
  };
  for (Case const& c : cases) {
    std::vector<float> const before(c.dst->getData(), c.dst->getData() + 3 * c.dst->getDimension());
    zoGeom::meshInterpolate(src, c.a, c.b, c.c, 0.25f, 0.25f, *c.dst, c.e);
    std::vector<float> const after(c.dst->getData(), c.dst->getData() + 3 * c.dst->getDimension());
    EXPECT_EQ(before, after) << c.what;
  }
}

TEST(MeshCoordInterpolate, MeetsOnASharedFaceAtAnyScale) {
  for (float s : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    CompactMesh const m = square(s);
    zoGeom::MeshAdjTris adj;
    zoGeom::meshAdjTris(m, adj);
    float const* v = m.getVerticesRaw();
    int const* t = m.getTrianglesRaw();
    double const tol = 1e-6 * s;
    MeshCoord const inT0(0.6, 0.2, 0.2, 0), inT0b(0.2, 0.6, 0.2, 0);
    MeshCoord const inT1(0.2, 0.2, 0.6, 1);
    MeshCoord const onEdge(0.0, 0.5, 0.5, 0); // midpoint of 1-3, named on T0
    MeshCoord const atVertex1(0.0, 1.0, 0.0, 0);

    // Same triangle: the midpoint's coordinate on it.
    MeshCoord r = zoGeom::meshCoordInterpolate(m, adj, 0.5, inT0, 0.5, inT0b, tol);
    ASSERT_EQ(r.getTriangle(), 0);
    Point const mid = zoLinear::combine(0.5, inT0.evaluate(v, t), 0.5, inT0b.evaluate(v, t));
    EXPECT_NEAR(zoLinear::distance(r.evaluate(v, t), mid), 0.0, 1e-12 * s);
    EXPECT_NEAR(r.weights[0], 0.4, 1e-6);
    EXPECT_NEAR(r.weights[1], 0.4, 1e-6);

    // Inside two different triangles: no shared face.
    EXPECT_EQ(zoGeom::meshCoordInterpolate(m, adj, 0.5, inT0, 0.5, inT1, tol).getTriangle(), -1);

    // An edge point named on T0 and a point inside T1 meet on T1; a vertex of both likewise.
    for (MeshCoord const& c1 : {onEdge, atVertex1}) {
      r = zoGeom::meshCoordInterpolate(m, adj, 0.25, c1, 0.75, inT1, tol);
      ASSERT_EQ(r.getTriangle(), 1);
      Point const want = zoLinear::combine(0.25, c1.evaluate(v, t), 0.75, inT1.evaluate(v, t));
      EXPECT_NEAR(zoLinear::distance(r.evaluate(v, t), want), 0.0, 1e-12 * s);
    }

    // Invalid coordinates or triangles outside the mesh: the invalid coordinate.
    for (MeshCoord const& bad : {MeshCoord(), MeshCoord(1, 0, 0, 2), MeshCoord(1, 0, 0, -7)}) {
      EXPECT_EQ(zoGeom::meshCoordInterpolate(m, adj, 0.5, bad, 0.5, inT0, tol).getTriangle(), -1);
      EXPECT_EQ(zoGeom::meshCoordInterpolate(m, adj, 0.5, inT0, 0.5, bad, tol).getTriangle(), -1);
    }
  }
}

} // namespace
