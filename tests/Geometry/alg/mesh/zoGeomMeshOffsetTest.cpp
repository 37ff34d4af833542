#include "Geometry/alg/mesh/zoGeomMeshOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "support/zoTestMeshCheck.h"

using namespace zoGeom;

namespace {

// The source's derived data, kept alive for the offset object.
struct Derived {
  explicit Derived(CompactMesh const& m)
      : tris(cache.getAdjTris(m)), boundaries(cache.getBoundaries(m)),
        octree(cache.getOctree(m, 16)) {}
  SimpleMeshCache cache;
  zo::Reference<MeshAdjTris> tris;
  zo::Reference<MeshBoundaries> boundaries;
  zo::Reference<Octree> octree;
};

// A unit square in z = 0 of two triangles facing +z, scaled by s, with UVs (i, 10 + i).
void buildSquare(float s, CompactMesh& m) {
  float const xyz[] = {0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0};
  int const tri[] = {0, 1, 2, 0, 2, 3};
  m.copyVertices(4, xyz);
  m.copyTriangles(2, tri);
  MeshUV* uv = m.allocUVArray();
  for (int i = 0; i < 4; ++i)
    uv[i].set(static_cast<float>(i), 10.0f + i);
}

double triangleNormalZ(CompactMesh const& m, int t) {
  MeshVertex const* v = m.getVertices();
  MeshTriangle const& tr = m.getTriangles()[t];
  return (double(v[tr[1]].x) - v[tr[0]].x) * (double(v[tr[2]].y) - v[tr[0]].y) -
         (double(v[tr[1]].y) - v[tr[0]].y) * (double(v[tr[2]].x) - v[tr[0]].x);
}

// An open grid of n x n unit squares at height z, facing +z or (flip) -z.
void appendGrid(int n, float z, bool flip, CompactMesh& m) {
  int const base = m.getNumVertices(), nt = m.getNumTriangles();
  m.resizeVertexArray(base + (n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      m.getVertices()[base + j * (n + 1) + i].set(float(i), float(j), z);
  m.resizeTriangleArray(nt + 2 * n * n);
  int t = nt;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = base + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      if (flip) {
        m.getTriangles()[t++].set(a, d, b);
        m.getTriangles()[t++].set(a, c, d);
      } else {
        m.getTriangles()[t++].set(a, b, d);
        m.getTriangles()[t++].set(a, d, c);
      }
    }
}

} // namespace

TEST(MeshOffset, SquareShellSurfaceAndMapsAtAnyScale) {
  // The flat square has no crease: every normal falls back to the first face normal (0, 0, 1),
  // so each offset vertex lies d = s below its source vertex. The shell has 4 + 4 vertices and
  // 2 + 2 + 8 triangles, closed and consistently oriented; the surface alone is the 4 offset
  // vertices and 2 triangles facing -z. Offset vertex i carries source vertex i's UVs.
  for (float s : {1e-3f, 1.0f, 1e3f}) {
    CompactMesh square;
    buildSquare(s, square);
    Derived derived(square);
    MeshOffset offset(square, *derived.octree, *derived.boundaries, *derived.tris, s);

    std::unique_ptr<CompactMesh> shell(offset.calculate(true));
    ASSERT_EQ(shell->getNumVertices(), 8);
    ASSERT_EQ(shell->getNumTriangles(), 12);
    zoGeomTest::SurfaceReport const r = zoGeomTest::surfaceReport(*shell, false);
    EXPECT_TRUE(r.closed()) << s;
    EXPECT_EQ(r.euler(), 2);
    double const centre[3] = {0.5 * s, 0.5 * s, -0.5 * s};
    // The unit cube's volume, positive: the shell faces outward.
    EXPECT_NEAR(zoGeomTest::enclosedVolume(*shell, centre), double(s) * s * s,
                1e-4 * double(s) * s * s);
    ASSERT_NE(shell->getNormals(), nullptr);

    Array<int> vertexMap, offsetMap;
    std::unique_ptr<CompactMesh> mapped(offset.calculate(vertexMap, offsetMap));
    ASSERT_EQ(vertexMap.size(), 4);
    ASSERT_EQ(offsetMap.size(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(vertexMap[i], i);
      EXPECT_EQ(offsetMap[i], 4 + i);
      MeshVertex const& p = mapped->getVertices()[offsetMap[i]];
      MeshVertex const& q = square.getVertices()[i];
      EXPECT_NEAR(p.x, q.x, 1e-6 * s);
      EXPECT_NEAR(p.z, -s, 1e-6 * s);
      ASSERT_NE(mapped->getUVs(), nullptr);
      EXPECT_EQ(mapped->getUVs()[offsetMap[i]].u, float(i));
      EXPECT_EQ(mapped->getUVs()[offsetMap[i]].v, 10.0f + i);
    }

    std::unique_ptr<CompactMesh> surface(offset.calculate(false));
    ASSERT_EQ(surface->getNumVertices(), 4);
    ASSERT_EQ(surface->getNumTriangles(), 2);
    for (int t = 0; t < 2; ++t)
      EXPECT_LT(triangleNormalZ(*surface, t), 0.0);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(surface->getVertices()[i].z, -s, 1e-6 * s);
  }
}

TEST(MeshOffset, SphereGivesClosedOrientedShellInside) {
  // A closed sphere of radius 1 (no walls), d = 0.1: twice the triangles, two closed oriented
  // shells, every offset vertex about 0.9 from the centre (the crease-weighted normal of a
  // latitude-longitude sphere is close to radial), and the shell's volume is the difference of
  // the two balls.
  CompactMesh sphere;
  constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 8, sphere);
  Derived derived(sphere);
  ASSERT_EQ(derived.boundaries->size(), 0);
  MeshOffset offset(sphere, *derived.octree, *derived.boundaries, *derived.tris, 0.1);
  Array<int> vertexMap, offsetMap;
  std::unique_ptr<CompactMesh> shell(offset.calculate(vertexMap, offsetMap));
  ASSERT_EQ(shell->getNumTriangles(), 2 * sphere.getNumTriangles());
  ASSERT_EQ(shell->getNumVertices(), 2 * sphere.getNumVertices());
  zoGeomTest::SurfaceReport const r = zoGeomTest::surfaceReport(*shell, false);
  EXPECT_TRUE(r.closed());
  EXPECT_EQ(r.euler(), 4);
  for (int i = 0; i < sphere.getNumVertices(); ++i) {
    ASSERT_GE(offsetMap[i], 0);
    MeshVertex const& q = shell->getVertices()[offsetMap[i]];
    double const len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    EXPECT_NEAR(len, 0.9, 0.01) << i;
  }
  double const centre[3] = {0, 0, 0};
  double const outer = zoGeomTest::enclosedVolume(sphere, centre);
  double const volume = zoGeomTest::enclosedVolume(*shell, centre);
  EXPECT_GT(volume, 0.2 * outer);
  EXPECT_LT(volume, 0.3 * outer); // 1 - 0.9^3 = 0.271
}

TEST(MeshOffset, SlabThinnerThanDistanceLosesOffsetVertices) {
  // Two parallel open 6 x 6 grids 0.2 apart, the lower facing down, the upper up; d = 0.5.
  // Each sheet's offset lands 0.3 from the other sheet's vertices, nearer than d: its interior
  // offset vertices are removed, and the result stays consistently oriented.
  CompactMesh slab;
  appendGrid(6, 0.0f, true, slab);
  appendGrid(6, 0.2f, false, slab);
  Derived derived(slab);
  MeshOffset offset(slab, *derived.octree, *derived.boundaries, *derived.tris, 0.5);
  Array<int> vertexMap, offsetMap;
  std::unique_ptr<CompactMesh> shell(offset.calculate(vertexMap, offsetMap));
  int removed = 0;
  for (int i = 0; i < offsetMap.size(); ++i)
    removed += offsetMap[i] < 0 ? 1 : 0;
  EXPECT_GE(removed, 2 * 25 / 2); // at least half the interior offset vertices of both sheets
  EXPECT_EQ(shell->getNumVertices(), 2 * slab.getNumVertices() - removed);
  zoGeomTest::SurfaceReport const r = zoGeomTest::surfaceReport(*shell, false);
  EXPECT_TRUE(r.oriented());
}
