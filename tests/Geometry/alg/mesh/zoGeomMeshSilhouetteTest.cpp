#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/alg/mesh/zoGeomMeshSilhouette.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshSilhouette;
using zoLinear::VectorFlt;

// Triangles over the given positions whose normals' z give the orthographic values along +z.
void build(CompactMesh& mesh, std::vector<float> const& xy, std::vector<float> const& nz,
           std::vector<int> const& tris) {
  int const n = static_cast<int>(nz.size());
  mesh.resizeVertexArray(n);
  mesh.allocNormalArray();
  for (int i = 0; i < n; ++i) {
    mesh.getVertices()[i] = zoGeom::MeshVertex(xy[2 * i], xy[2 * i + 1], 0);
    mesh.getNormals()[i] = zoGeom::MeshNormal(nz[i] == 0 ? 1.0f : 0.0f, 0, nz[i]);
  }
  mesh.copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
}

std::vector<float> points(zo::Reference<CompactMesh> const& m) {
  std::vector<float> p;
  for (int i = 0; i < m->getNumVertices(); ++i) {
    zoGeom::MeshVertex const& v = m->getVertices()[i];
    p.insert(p.end(), {v.x, v.y});
  }
  return p;
}

TEST(MeshSilhouette, SignCasesOfOneTriangle) {
  // Corners (0,0) (1,0) (0,1); values along +z are the normals' z.
  struct Case {
    char const* name;
    std::vector<float> nz;
    std::vector<float> expected; // x, y of the segment points in order
  } const cases[] = {
      // L = 2 with sign -: (crossing 1->2, crossing 2->0) = midpoints of V1V2 and V2V0.
      {"+ + -", {1, 1, -1}, {0.5f, 0.5f, 0, 0.5f}},
      // L = 2 with sign +: (crossing 0->2, crossing 2->1).
      {"- - +", {-1, -1, 1}, {0, 0.5f, 0.5f, 0.5f}},
      // One crossing on edge 0-1 (w = 0.5) and the zero corner 2, from the + side.
      {"+ - 0", {1, -1, 0}, {0.5f, 0, 0, 1}},
      {"- + 0", {-1, 1, 0}, {0, 1, 0.5f, 0}},
      {"+ + 0", {1, 1, 0}, {}},
      {"+ + +", {1, 1, 1}, {}},
      // Edge V0V1 on the silhouette: (V0, V1) when the third is +, reversed when -.
      {"0 0 +", {0, 0, 1}, {0, 0, 1, 0}},
      {"0 0 -", {0, 0, -1}, {1, 0, 0, 0}},
      {"0 0 0", {0, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0}},
  };
  for (Case const& c : cases) {
    CompactMesh mesh;
    build(mesh, {0, 0, 1, 0, 0, 1}, c.nz, {0, 1, 2});
    MeshSilhouette sil(mesh, 1e-6f);
    std::vector<float> const got = points(sil.computeOrtho(VectorFlt(0, 0, 1)));
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.expected[k], 1e-6f) << c.name;
  }
}

TEST(MeshSilhouette, EdgesOnTheSilhouetteWithAndWithoutAdjacency) {
  // Square (0,0) (1,0) (1,1) (0,1) as (0,1,2) and (0,2,3): the diagonal 0-2 has values 0.
  for (float third : {-1.0f, 1.0f}) {
    CompactMesh mesh;
    build(mesh, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 0, third}, {0, 1, 2, 0, 2, 3});
    MeshSilhouette plain(mesh, 1e-6f);
    EXPECT_EQ(plain.computeOrtho(VectorFlt(0, 0, 1))->getNumLineStrips(), 2);
    zoGeom::MeshAdjTris adj;
    zoGeom::meshAdjTris(mesh, adj);
    MeshSilhouette once(mesh, 1e-6f);
    once.setAdjacentTrianglesForDuplicateEdgeDetection(adj);
    // Emitted once, only when the two third vertices lie on opposite sides.
    EXPECT_EQ(once.computeOrtho(VectorFlt(0, 0, 1))->getNumLineStrips(), third < 0 ? 1 : 0);
  }
  // A border edge on the silhouette is never emitted with the adjacency.
  CompactMesh one;
  build(one, {0, 0, 1, 0, 0, 1}, {0, 0, 1}, {0, 1, 2});
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(one, adj);
  MeshSilhouette sil(one, 1e-6f);
  sil.setAdjacentTrianglesForDuplicateEdgeDetection(adj);
  EXPECT_EQ(sil.computeOrtho(VectorFlt(0, 0, 1))->getNumVertices(), 0);
}

TEST(MeshSilhouette, FlatRegionsGoToTheZeroListWhichKeepsItsEntries) {
  CompactMesh mesh;
  build(mesh, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 0, 0}, {0, 1, 2, 0, 2, 3});
  MeshSilhouette sil(mesh, 1e-6f);
  EXPECT_EQ(sil.computeOrtho(VectorFlt(0, 0, 1))->getNumLineStrips(), 6);
  zo::list<int> zeros = {7};
  sil.setZeroCrossingTriangleList(&zeros);
  EXPECT_EQ(sil.computeOrtho(VectorFlt(0, 0, 1))->getNumLineStrips(), 0);
  EXPECT_EQ(zeros, (zo::list<int>{7, 0, 1}));
}

TEST(MeshSilhouette, SphereSilhouetteIsTheGreatCircleAndOnMeshCoordsAgree) {
  CompactMesh sphere;
  zoGeom::constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 24, sphere);
  ASSERT_TRUE(sphere.getNormals());
  VectorFlt dir(0.3f, 0.2f, 1.0f);
  dir.normalize();
  MeshSilhouette sil(sphere, 1e-6f);
  zo::Reference<CompactMesh> out = sil.computeOrtho(dir);
  int const n = out->getNumVertices();
  ASSERT_GT(n, 100);
  // Rings and meridians are pi / 48 apart (2b - 1 rings, 4b = 96 segments per ring), so an
  // edge spans at most sqrt(2) pi / 48 (a quad's diagonal) and sags by at most
  // 1 - cos(sqrt(2) pi / 96), about 1.07e-3.
  double const sag = 1.0 - std::cos(std::sqrt(2.0) * 3.14159265358979 / 96) + 1e-5;
  std::vector<double> angles;
  // A frame in the plane perpendicular to dir.
  VectorFlt e1(dir.z, 0, -dir.x);
  e1.normalize();
  VectorFlt const e2(dir.y * e1.z - dir.z * e1.y, dir.z * e1.x - dir.x * e1.z,
                     dir.x * e1.y - dir.y * e1.x);
  for (int i = 0; i < n; ++i) {
    zoGeom::MeshVertex const& p = out->getVertices()[i];
    double const along = p.x * dir.x + p.y * dir.y + p.z * dir.z;
    double const r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    EXPECT_NEAR(along, 0.0, 1e-3);
    EXPECT_LE(r, 1.0 + 1e-5);
    EXPECT_GE(r, 1.0 - sag);
    angles.push_back(
        std::atan2(p.x * e2.x + p.y * e2.y + p.z * e2.z, p.x * e1.x + p.y * e1.y + p.z * e1.z));
  }
  std::sort(angles.begin(), angles.end());
  double gap = angles.front() + 2 * 3.14159265358979 - angles.back();
  for (std::size_t k = 1; k < angles.size(); ++k)
    gap = std::max(gap, angles[k] - angles[k - 1]);
  EXPECT_LT(gap, 0.1); // the whole circle is traced

  // On-mesh coordinates name the same points, as pairs per segment, for both views.
  zoLinear::PointFlt const eye(0.5f, 4.0f, 3.0f);
  for (int persp = 0; persp < 2; ++persp) {
    zo::Reference<CompactMesh> m = persp ? sil.computePersp(eye) : sil.computeOrtho(dir);
    std::deque<zoGeom::MeshCoord> coords(5);
    if (persp)
      sil.computePerspOnMesh(eye, coords);
    else
      sil.computeOrthoOnMesh(dir, coords);
    ASSERT_EQ(static_cast<int>(coords.size()), m->getNumVertices());
    for (std::size_t k = 0; k + 1 < coords.size(); k += 2) {
      zoLinear::Point const a =
          coords[k].evaluate(sphere.getVerticesRaw(), sphere.getTrianglesRaw());
      zoLinear::Point const b =
          coords[k + 1].evaluate(sphere.getVerticesRaw(), sphere.getTrianglesRaw());
      zoGeom::MeshVertex const& p = m->getVertices()[k];
      zoGeom::MeshVertex const& q = m->getVertices()[k + 1];
      auto d = [](zoLinear::Point const& x, zoGeom::MeshVertex const& y) {
        return std::sqrt((x.x - y.x) * (x.x - y.x) + (x.y - y.y) * (x.y - y.y) +
                         (x.z - y.z) * (x.z - y.z));
      };
      double const same = std::max(d(a, p), d(b, q)), swapped = std::max(d(a, q), d(b, p));
      EXPECT_LT(std::min(same, swapped), 1e-5) << k;
    }
  }
}

TEST(MeshSilhouette, MeshesWithoutNormalsOrWithBadIndicesGiveNothingWrong) {
  CompactMesh bare(3);
  int const tri[3] = {0, 1, 2};
  bare.copyTriangles(1, tri);
  MeshSilhouette sil(bare, 1e-6f);
  EXPECT_EQ(sil.computeOrtho(VectorFlt(0, 0, 1))->getNumVertices(), 0);
  std::deque<zoGeom::MeshCoord> coords(3);
  sil.computePerspOnMesh(zoLinear::PointFlt(0, 0, 5), coords);
  EXPECT_TRUE(coords.empty());

  CompactMesh mesh;
  build(mesh, {0, 0, 1, 0, 0, 1}, {1, 1, -1}, {0, 1, 2, 0, 1, 9, -4, 1, 2});
  MeshSilhouette bad(mesh, 1e-6f);
  EXPECT_EQ(bad.computeOrtho(VectorFlt(0, 0, 1))->getNumLineStrips(), 1);
}

} // namespace
