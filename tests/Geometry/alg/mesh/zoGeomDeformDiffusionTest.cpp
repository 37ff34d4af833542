#include "Geometry/alg/mesh/zoGeomDeformDiffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

using zoGeomTest::Adjacency;

Array<int> arrayOf(std::vector<int> const& v) {
  Array<int> a(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i)
    a[static_cast<int>(i)] = v[i];
  return a;
}

} // namespace

TEST(DeformDiffusion, BordersMovedGiveLinearBlendAtAnyScale) {
  // A 10 x 6 grid of unit squares (x = 0..10). The left border (x = 0) moves by u, the right
  // (x = 10) by v; the top and bottom borders are free. The harmonic blend linear in x,
  // u + (v - u) x / 10, satisfies every free row, boundary rows included, only with per-edge
  // weights; the open-fan wrap breaks it on the top and bottom rows.
  for (float scale : {1e-3f, 1.0f, 1e3f}) {
    CompactMesh m;
    zoGeomTest::buildGrid(10, m);
    for (int i = 0; i < m.getNumVertices(); ++i) {
      MeshVertex& p = m.getVertices()[i];
      p.set(p.x * scale, p.y * scale * 0.6f, 0.0f);
    }
    Adjacency adj(m);
    std::vector<int> handles;
    for (int j = 0; j <= 10; ++j) {
      handles.push_back(j * 11);
      handles.push_back(j * 11 + 10);
    }
    DeformDiffusion deform(m, adj.tris, adj.vertices);
    ASSERT_TRUE(deform.initialize(arrayOf(handles)));
    zoLinear::Vector const u(0.0, 2.0 * scale, 1.0 * scale), v(3.0 * scale, -1.0 * scale, 0.0);
    Array<zoLinear::Vector> d(static_cast<int>(handles.size()));
    for (int k = 0; k < d.size(); ++k)
      d[k] = k % 2 == 0 ? u : v;
    ASSERT_TRUE(deform.deform(d));
    double worst = 0.0;
    for (int j = 0; j <= 10; ++j)
      for (int i = 0; i <= 10; ++i) {
        double const t = i / 10.0;
        MeshVertex const& p = m.getVertices()[j * 11 + i];
        double const ex = i * scale + u.x + (v.x - u.x) * t;
        double const ey = j * scale * 0.6 + u.y + (v.y - u.y) * t;
        double const ez = u.z + (v.z - u.z) * t;
        worst = std::max({worst, std::fabs(p.x - ex), std::fabs(p.y - ey), std::fabs(p.z - ez)});
      }
    EXPECT_LT(worst, 1e-5 * scale) << "scale " << scale;
  }
}

TEST(DeformDiffusion, EquilateralFanCentreTakesMeanOfRim) {
  // Six equilateral triangles around vertex 0: every rim weight is 2 cot 60 deg, so with the rim
  // as handles the centre moves by the mean of their displacements: (1 + 2 + ... + 6) / 6 = 3.5
  // in z. A rim listed twice counts once.
  CompactMesh m;
  float xyz[21] = {0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    xyz[3 + 3 * k] = static_cast<float>(std::cos(k * M_PI / 3));
    xyz[4 + 3 * k] = static_cast<float>(std::sin(k * M_PI / 3));
  }
  int tri[18];
  for (int k = 0; k < 6; ++k) {
    tri[3 * k] = 0;
    tri[3 * k + 1] = 1 + k;
    tri[3 * k + 2] = 1 + (k + 1) % 6;
  }
  m.copyVertices(7, xyz);
  m.copyTriangles(6, tri);
  Adjacency adj(m);
  DeformDiffusion deform(m, adj.tris, adj.vertices);
  ASSERT_TRUE(deform.initialize(arrayOf({1, 2, 3, 4, 5, 6, 3})));
  Array<zoLinear::Vector> d(7);
  for (int k = 0; k < 6; ++k)
    d[k] = zoLinear::Vector(0, 0, k + 1);
  d[6] = zoLinear::Vector(0, 0, 100); // the repeat's entry is not read
  ASSERT_TRUE(deform.deform(d));
  EXPECT_NEAR(m.getVertices()[0].z, 3.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m.getVertices()[3].z, 3.0f);
}

TEST(DeformDiffusion, CallerErrorsLeaveMeshAndRestIsAbsolute) {
  // A 4 x 4 grid plus an isolated vertex 25 (free, no triangles).
  CompactMesh m;
  zoGeomTest::buildGrid(4, m);
  m.resizeVertexArray(26);
  m.getVertices()[25].set(9.0f, 9.0f, 9.0f);
  Adjacency adj(m);
  CompactMesh const rest = m;
  auto unchanged = [&] {
    for (int i = 0; i < m.getNumVertices(); ++i)
      for (int c = 0; c < 3; ++c)
        if (m.getVertices()[i][c] != rest.getVertices()[i][c])
          return false;
    return true;
  };
  DeformDiffusion deform(m, adj.tris, adj.vertices);
  Array<zoLinear::Vector> d(2);
  d[0] = zoLinear::Vector(0, 0, 1);
  d[1] = zoLinear::Vector(0, 0, -1);
  EXPECT_FALSE(deform.deform(d)); // before initialize
  EXPECT_FALSE(deform.initialize(arrayOf({0, 26})));
  EXPECT_FALSE(deform.initialize(arrayOf({-1})));
  EXPECT_FALSE(deform.deform(d));
  ASSERT_TRUE(deform.initialize(arrayOf({0, 24})));
  Array<zoLinear::Vector> shortD(1);
  EXPECT_FALSE(deform.deform(shortD));
  EXPECT_TRUE(unchanged());

  ASSERT_TRUE(deform.deform(d));
  EXPECT_FLOAT_EQ(m.getVertices()[0].z, 1.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[24].z, -1.0f);
  EXPECT_FLOAT_EQ(m.getVertices()[25].x, 9.0f); // isolated: stays, no NaN
  EXPECT_FLOAT_EQ(m.getVertices()[25].z, 9.0f);
  float const mid = m.getVertices()[12].z;
  EXPECT_NEAR(mid, 0.0f, 1e-5f); // symmetric about the centre
  ASSERT_TRUE(deform.deform(d));
  EXPECT_EQ(m.getVertices()[12].z, mid); // absolute, not cumulative
  Array<zoLinear::Vector> zero(2);
  ASSERT_TRUE(deform.deform(zero));
  EXPECT_TRUE(unchanged());
}
