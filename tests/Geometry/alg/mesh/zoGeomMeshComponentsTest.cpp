#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshComponents.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

using zoGeom::Array;
using zoGeom::CompactMesh;
using zoGeom::TopoMesh;
using zoGeom::TopoMeshVertex;

namespace {

CompactMesh meshOf(int numVertices, std::vector<int> const& corners) {
  CompactMesh mesh(numVertices);
  for (int v = 0; v < numVertices; ++v)
    mesh.getVertices()[v].set(static_cast<float>(v), static_cast<float>(v * v % 7), 0.0f);
  mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  return mesh;
}

int componentsOf(CompactMesh const& mesh, std::vector<int>& labels) {
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  Array<int> out;
  int const n = zoGeom::meshComponents(mesh, adj, &out);
  labels.assign(out.data(), out.data() + out.size());
  return n;
}

// The same triangles as faces of a half-edge mesh, one vertex per mesh vertex, paired by
// meshTwin. Triangles with a repeated corner are left out.
void toTopoMesh(CompactMesh const& mesh, TopoMesh& topo) {
  std::vector<TopoMeshVertex> vs;
  for (int v = 0; v < mesh.getNumVertices(); ++v) {
    zoGeom::MeshVertex const& p = mesh.getVertices()[v];
    vs.push_back(topo.allocVertex(zoLinear::Point(p.x, p.y, p.z)));
  }
  for (int t = 0; t < mesh.getNumTriangles(); ++t) {
    zoGeom::MeshTriangle const& tri = mesh.getTriangles()[t];
    topo.allocTriangle(vs[tri[0]], vs[tri[1]], vs[tri[2]]);
  }
  zoGeom::meshTwin(topo);
}

} // namespace

TEST(MeshComponents, CompactMeshCasesWithLabels) {
  struct Case {
    char const* name;
    int vertices;
    std::vector<int> corners;
    int count;
    std::vector<int> labels;
  };
  std::vector<Case> const cases = {
      {"no triangles", 3, {}, 0, {-1, -1, -1}},
      // 0-1-2 and 2-3-4 meet only at vertex 2: one component.
      {"shared corner", 5, {0, 1, 2, 2, 3, 4}, 1, {0, 0, 0, 0, 0}},
      // Vertex 3 is used by nothing and keeps -1 between the two triangles' vertices.
      {"unused vertex", 7, {0, 1, 2, 4, 5, 6}, 2, {0, 0, 0, -1, 1, 1, 1}},
      // Triangle 0 uses the highest vertices and triangle 2 the lowest: numbers follow the
      // lowest triangle of each component, not the vertices.
      {"numbered by triangle", 9, {6, 7, 8, 3, 4, 5, 0, 1, 2}, 3, {2, 2, 2, 1, 1, 1, 0, 0, 0}},
      // A chain through corners: t0 and t2 share nothing, t1 joins them.
      {"chain", 7, {0, 1, 2, 4, 5, 6, 2, 3, 4}, 1, {0, 0, 0, 0, 0, 0, 0}},
      // A corner naming no vertex joins nothing and is not labelled.
      {"corner out of range", 4, {0, 1, 9, 2, 3, -5}, 2, {0, 0, 1, 1}},
  };
  for (Case const& c : cases) {
    CompactMesh const mesh = meshOf(c.vertices, c.corners);
    std::vector<int> labels;
    EXPECT_EQ(componentsOf(mesh, labels), c.count) << c.name;
    EXPECT_EQ(labels, c.labels) << c.name;
  }
}

TEST(MeshComponents, TenSeparateTrianglesAndTheTimingLines) {
  std::vector<int> corners;
  for (int t = 0; t < 10; ++t)
    corners.insert(corners.end(), {27 - 3 * t, 28 - 3 * t, 29 - 3 * t});
  CompactMesh const mesh = meshOf(30, corners);
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  EXPECT_EQ(zoGeom::meshComponents(mesh, adj, nullptr), 10);
  EXPECT_TRUE(
      zoTest::matchesFormat(log.text(), "meshComponents(): 10 triangles\n   10 components: %f s\n"))
      << log.text();
  Array<int> labels;
  EXPECT_EQ(zoGeom::meshComponents(mesh, adj, &labels), 10);
  for (int v = 0; v < 30; ++v)
    EXPECT_EQ(labels[v], 9 - v / 3) << "vertex " << v;
}

TEST(MeshComponents, AdjacencyOfAnotherMeshIsHarmless) {
  // The adjacency lists triangles 0..3 of a larger mesh; the two-triangle mesh ignores 2 and 3.
  // Row 3 of the stale table names triangle 1, so (3, 4, 5) is reached from vertex 0's row
  // {0, 1} and the two triangles count as one piece.
  CompactMesh const big = meshOf(6, {0, 1, 2, 0, 2, 3, 3, 4, 5, 1, 4, 5});
  CompactMesh const small = meshOf(6, {0, 1, 2, 3, 4, 5});
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(big, adj);
  Array<int> labels;
  int const n = zoGeom::meshComponents(small, adj, &labels);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(std::vector<int>(labels.data(), labels.data() + labels.size()), std::vector<int>(6, 0));
}

TEST(MeshComponents, HalfEdgeMeshJoinsThroughTwinsOnly) {
  struct Case {
    char const* name;
    int vertices;
    std::vector<int> corners;
    int count;
  };
  std::vector<Case> const cases = {
      {"empty", 0, {}, 0},
      {"shared edge", 4, {0, 1, 2, 2, 1, 3}, 1},
      // Unlike the compact form, a shared corner alone does not join two faces.
      {"shared corner", 5, {0, 1, 2, 2, 3, 4}, 2},
      {"strip of three", 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}, 1},
      {"two strips", 8, {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}, 2},
  };
  for (Case const& c : cases) {
    TopoMesh topo;
    toTopoMesh(meshOf(c.vertices, c.corners), topo);
    EXPECT_EQ(zoGeom::meshComponents(topo), c.count) << c.name;
  }
}

TEST(MeshComponents, RealMeshesSideBySide) {
  ZO_REQUIRE_MESHES();
  // Each mesh with its own count: the pierced tetrahedron file holds two pieces.
  struct Part {
    char const* file;
    int components;
  };
  std::vector<Part> const parts = {{"bunny.obj", 1},
                                   {"tetra_intersected_by_triangle.obj", 2},
                                   {"elephant.obj", 1},
                                   {"knot1.obj", 1},
                                   {"open_cube.obj", 1}};
  std::vector<float> xyz;
  std::vector<int> corners;
  std::vector<int> firstVertex, firstComponent;
  int expected = 0;
  for (Part const& p : parts) {
    CompactMesh piece;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(p.file), piece)) << p.file;
    std::vector<int> labels;
    ASSERT_EQ(componentsOf(piece, labels), p.components) << p.file;
    int const base = static_cast<int>(xyz.size() / 3);
    firstVertex.push_back(base);
    firstComponent.push_back(expected);
    float const* v = piece.getVerticesRaw();
    xyz.insert(xyz.end(), v, v + 3 * piece.getNumVertices());
    int const* t = piece.getTrianglesRaw();
    for (int k = 0; k < 3 * piece.getNumTriangles(); ++k)
      corners.push_back(t[k] + base);
    expected += p.components;
  }
  firstVertex.push_back(static_cast<int>(xyz.size() / 3));
  CompactMesh all;
  all.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  all.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());

  std::vector<int> labels;
  ASSERT_EQ(componentsOf(all, labels), expected);
  // The pieces come in triangle order, so piece k owns the numbers from its first component on.
  for (std::size_t k = 0; k < parts.size(); ++k)
    for (int v = firstVertex[k]; v < firstVertex[k + 1]; ++v) {
      if (labels[v] < 0)
        continue;
      ASSERT_GE(labels[v], firstComponent[k]) << parts[k].file << " vertex " << v;
      ASSERT_LT(labels[v], firstComponent[k] + parts[k].components)
          << parts[k].file << " vertex " << v;
    }

  TopoMesh topo;
  toTopoMesh(all, topo);
  EXPECT_EQ(zoGeom::meshComponents(topo), expected);
}
