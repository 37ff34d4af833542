#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeomTest::meshFromCorners;

using Rows = std::vector<std::vector<int>>;

Rows rowsOf(zoGeom::MeshAdjTris const& adj) {
  Rows rows(static_cast<std::size_t>(adj.getNumVertices()));
  for (int v = 0; v < adj.getNumVertices(); ++v) {
    int const* p;
    int const n = adj.getRow(v, p);
    rows[static_cast<std::size_t>(v)].assign(p, p + n);
  }
  return rows;
}

Rows rowsOf(zoGeom::MeshAdjVertices const& adj) {
  Rows rows(static_cast<std::size_t>(adj.getNumVertices()));
  for (int v = 0; v < adj.getNumVertices(); ++v) {
    int const* p = adj.getRow(v);
    rows[static_cast<std::size_t>(v)].assign(p, p + 1 + p[0]);
  }
  return rows;
}

Rows rowsOf(zoGeom::MeshTriAdjTris const& adj) {
  Rows rows(static_cast<std::size_t>(adj.getNumTriangles()));
  for (int t = 0; t < adj.getNumTriangles(); ++t) {
    int const* p;
    int const n = adj.getRow(t, p);
    rows[static_cast<std::size_t>(t)].assign(p, p + n);
  }
  return rows;
}

struct Tables {
  Rows adjTris, adjVertices, triAdjTris;
  int maxCount = -1;
  int adjTrisElements = -1;
  int triAdjElements = -1;
};

Tables build(zoGeom::CompactMesh const& mesh) {
  zoGeom::MeshAdjTris adjTris;
  zoGeom::MeshAdjVertices adjVertices;
  zoGeom::MeshTriAdjTris triAdjTris;
  zoGeom::meshAdjTris(mesh, adjTris);
  zoGeom::meshAdjVertices(mesh, adjTris, adjVertices);
  zoGeom::meshTriAdjTris(mesh, triAdjTris);
  Tables t;
  t.adjTris = rowsOf(adjTris);
  t.adjVertices = rowsOf(adjVertices);
  t.triAdjTris = rowsOf(triAdjTris);
  t.maxCount = adjVertices.getMaxCount();
  t.adjTrisElements = adjTris.getData().getNumElements();
  t.triAdjElements = triAdjTris.getData().getNumElements();
  return t;
}

// Reference tables computed the plain way: per-vertex vectors, a linear-search dedupe and an
// ordered multimap of edge keys whose equal keys stay in insertion order.
Tables bruteForce(zoGeom::CompactMesh const& mesh) {
  int const V = mesh.getNumVertices();
  int const T = mesh.getNumTriangles();
  zoGeom::MeshTriangle const* tris = mesh.getTriangles();
  auto ok = [V](int v) { return v >= 0 && v < V; };
  Tables r;
  r.adjTris.assign(static_cast<std::size_t>(V), {});
  r.adjTrisElements = 0;
  for (int t = 0; t < T; ++t)
    for (int j = 0; j < 3; ++j)
      if (ok(tris[t][j])) {
        r.adjTris[static_cast<std::size_t>(tris[t][j])].push_back(t);
        ++r.adjTrisElements;
      }
  r.maxCount = 0;
  for (int v = 0; v < V; ++v) {
    std::vector<int> n;
    for (int t : r.adjTris[static_cast<std::size_t>(v)])
      for (int j = 0; j < 3; ++j) {
        int const u = tris[t][j];
        if (ok(u) && u != v && std::find(n.begin(), n.end(), u) == n.end())
          n.push_back(u);
      }
    r.maxCount = std::max(r.maxCount, static_cast<int>(n.size()));
    n.insert(n.begin(), static_cast<int>(n.size()));
    r.adjVertices.push_back(n);
  }
  std::multimap<std::pair<int, int>, int> edges;
  auto key = [](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  for (int t = 0; t < T; ++t) {
    int const pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (auto const& p : pairs)
      if (ok(tris[t][p[0]]) && ok(tris[t][p[1]]))
        edges.emplace(key(tris[t][p[0]], tris[t][p[1]]), t);
  }
  r.triAdjElements = 0;
  for (int t = 0; t < T; ++t) {
    std::vector<int> row;
    for (int k = 0; k < 3; ++k) {
      int const a = tris[t][k], b = tris[t][(k + 1) % 3];
      if (!ok(a) || !ok(b))
        continue;
      auto range = edges.equal_range(key(a, b));
      for (auto it = range.first; it != range.second; ++it)
        if (it->second != t)
          row.push_back(it->second);
    }
    r.triAdjElements += static_cast<int>(row.size());
    r.triAdjTris.push_back(row);
  }
  return r;
}

void expectSameTables(Tables const& a, Tables const& b) {
  EXPECT_EQ(a.adjTris, b.adjTris);
  EXPECT_EQ(a.adjVertices, b.adjVertices);
  EXPECT_EQ(a.triAdjTris, b.triAdjTris);
  EXPECT_EQ(a.maxCount, b.maxCount);
  EXPECT_EQ(a.adjTrisElements, b.adjTrisElements);
  EXPECT_EQ(a.triAdjElements, b.triAdjElements);
}

// An n x n grid of quads, two triangles each, consistently oriented.
zoGeom::CompactMesh gridMesh(int n) {
  zoGeom::CompactMesh mesh;
  zoGeomTest::buildGrid(n, mesh);
  return mesh;
}

// Runs the builders on one thread and on every hardware thread; restores the default after.
class PoolSizes : public ::testing::Test {
protected:
  void TearDown() override { zoUtil::ThreadPool::setSharedThreadCount(0); }
};

} // namespace

// Four triangles and an isolated vertex 6. Edge 0-2 is non-manifold: t0, t1 and t2 all hold it
// (t2 is a wing folded out of the plane). t3 sits across edge 1-2 of t0; every other edge is a
// boundary edge.
//
//            3
//          /   `
//        / t1    `
//      0 ========= 2 ---- 4      t2 = (2, 0, 4) shares 0-2 as well
//        `  t0   /  `
//          `   / t3  `
//            1 ------ 5          6 (isolated)
TEST(MeshAdjacency, FixtureWithBoundaryAndNonManifoldEdge) {
  zoGeom::CompactMesh mesh = meshFromCorners(7, {0, 1, 2, 0, 2, 3, 2, 0, 4, 1, 5, 2});
  Tables const t = build(mesh);
  EXPECT_EQ(t.adjTris, (Rows{{0, 1, 2}, {0, 3}, {0, 1, 2, 3}, {1}, {2}, {3}, {}}));
  // First appearance over the vertex's triangles, ascending, and their corners 0, 1, 2.
  EXPECT_EQ(t.adjVertices, (Rows{{4, 1, 2, 3, 4},
                                 {3, 0, 2, 5},
                                 {5, 0, 1, 3, 4, 5},
                                 {2, 0, 2},
                                 {2, 2, 0},
                                 {2, 1, 2},
                                 {0}}));
  EXPECT_EQ(t.maxCount, 5);
  // Per edge k = 0, 1, 2 in turn: t0's edge 1-2 meets t3, its edge 2-0 meets t1 and t2.
  EXPECT_EQ(t.triAdjTris, (Rows{{3, 1, 2}, {0, 2}, {0, 1}, {0}}));
  expectSameTables(t, bruteForce(mesh));
}

TEST(MeshAdjacency, DegenerateAndCoincidentTriangles) {
  struct Case {
    char const* name;
    int numVertices;
    std::vector<int> corners;
    Rows adjTris, adjVertices, triAdjTris;
  };
  Case const cases[] = {
      {"no triangles", 3, {}, {{}, {}, {}}, {{0}, {0}, {0}}, {}},
      {"a repeated corner", 2, {0, 0, 1}, {{0, 0}, {0}}, {{1, 1}, {1, 0}}, {{}}},
      {"coincident",
       3,
       {0, 1, 2, 0, 1, 2},
       {{0, 1}, {0, 1}, {0, 1}},
       {{2, 1, 2}, {2, 0, 2}, {2, 0, 1}},
       {{1, 1, 1}, {0, 0, 0}}},
      {"coincident, opposite winding",
       3,
       {0, 1, 2, 2, 1, 0},
       {{0, 1}, {0, 1}, {0, 1}},
       {{2, 1, 2}, {2, 0, 2}, {2, 0, 1}},
       {{1, 1, 1}, {0, 0, 0}}},
      // Both hold edge 0-1 twice and 0-0 once: each lists the other once per own edge and per
      // other's entry, 1 + 2 + 2 = 5 times, fewer than the f(f-1) pair count of the keys (14).
      {"two degenerate triangles",
       2,
       {0, 0, 1, 0, 1, 0},
       {{0, 0, 1, 1}, {0, 1}},
       {{1, 1}, {1, 0}},
       {{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}}},
      {"three on one edge",
       5,
       {0, 1, 2, 1, 0, 3, 0, 1, 4},
       {{0, 1, 2}, {0, 1, 2}, {0}, {1}, {2}},
       {{4, 1, 2, 3, 4}, {4, 0, 2, 3, 4}, {2, 0, 1}, {2, 1, 0}, {2, 0, 1}},
       {{1, 2}, {0, 2}, {0, 1}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    zoGeom::CompactMesh mesh = meshFromCorners(c.numVertices, c.corners);
    Tables const t = build(mesh);
    EXPECT_EQ(t.adjTris, c.adjTris);
    EXPECT_EQ(t.adjVertices, c.adjVertices);
    EXPECT_EQ(t.triAdjTris, c.triAdjTris);
    expectSameTables(t, bruteForce(mesh));
  }
}

// Corners naming no vertex are skipped: not counted, not listed, and no edge runs through them.
TEST(MeshAdjacency, OutOfRangeCornersAreSkipped) {
  zoGeom::CompactMesh mesh = meshFromCorners(3, {0, 1, 2, 0, 9, 2, -1, 1, 2, 3, -7, 1 << 30});
  Tables const t = build(mesh);
  EXPECT_EQ(t.adjTris, (Rows{{0, 1}, {0, 2}, {0, 1, 2}}));
  EXPECT_EQ(t.adjTrisElements, 7);
  EXPECT_EQ(t.adjVertices, (Rows{{2, 1, 2}, {2, 0, 2}, {2, 0, 1}}));
  EXPECT_EQ(t.triAdjTris, (Rows{{2, 1}, {0}, {0}, {}}));
  expectSameTables(t, bruteForce(mesh));
}

TEST(MeshAdjacency, NeighboursFromAnAdjacencyOfAnotherSizeStayInBounds) {
  zoGeom::CompactMesh small = meshFromCorners(3, {0, 1, 2});
  zoGeom::CompactMesh large = meshFromCorners(6, {0, 1, 2, 3, 4, 5, 5, 4, 0});
  zoGeom::MeshAdjTris adjSmall, adjLarge;
  zoGeom::meshAdjTris(small, adjSmall);
  zoGeom::meshAdjTris(large, adjLarge);
  zoGeom::MeshAdjVertices out;
  // Rows past the adjacency's vertices are [0]; triangles past the mesh's count are skipped.
  zoGeom::meshAdjVertices(large, adjSmall, out);
  EXPECT_EQ(rowsOf(out), (Rows{{2, 1, 2}, {2, 0, 2}, {2, 0, 1}, {0}, {0}, {0}}));
  zoGeom::meshAdjVertices(small, adjLarge, out);
  EXPECT_EQ(rowsOf(out), (Rows{{2, 1, 2}, {2, 0, 2}, {2, 0, 1}}));
}

TEST(MeshAdjacency, OutIsReplacedAndTimingLinesPrinted) {
  zoGeom::CompactMesh mesh = meshFromCorners(7, {0, 1, 2, 0, 2, 3, 2, 0, 4, 1, 5, 2});
  zoGeom::CompactMesh empty;
  zoGeom::MeshAdjTris adjTris;
  zoGeom::MeshAdjVertices adjVertices;
  zoGeom::MeshTriAdjTris triAdjTris;
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  zoGeom::meshAdjTris(mesh, adjTris);
  zoGeom::meshAdjVertices(mesh, adjTris, adjVertices);
  zoGeom::meshTriAdjTris(mesh, triAdjTris);
  EXPECT_TRUE(zoTest::matchesFormat(capture.text(),
                                    "MeshAdjTris: 7 vertices 4 triangles %f\n"
                                    "MeshAdjVertices: 7 vertices, 4 triangles: %f s\n"
                                    "MeshTriAdjTris: 7 vertices 4 triangles %f\n"))
      << capture.text();
  // Building from an empty mesh leaves nothing of the old tables.
  zoGeom::meshAdjVertices(empty, adjTris, adjVertices);
  zoGeom::meshAdjTris(empty, adjTris);
  zoGeom::meshTriAdjTris(empty, triAdjTris);
  EXPECT_EQ(adjTris.getNumVertices(), 0);
  EXPECT_EQ(adjVertices.getNumVertices(), 0);
  EXPECT_EQ(adjVertices.getMaxCount(), 0);
  EXPECT_EQ(triAdjTris.getNumTriangles(), 0);
  EXPECT_FALSE(triAdjTris.getData().hasSets());
}

TEST(MeshAdjacency, SharedEdgeAdjacentTriangle) {
  zoGeom::CompactMesh mesh = meshFromCorners(7, {0, 1, 2, 0, 2, 3, 2, 0, 4, 1, 5, 2});
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  struct Case {
    int tri, edge;
    bool found;
    int adjacent, corner;
  };
  Case const cases[] = {
      {0, 1, true, 3, 2},    // 1-2: t3 = (1, 5, 2) holds 2 at corner 2
      {3, 2, true, 0, 1},    // 2-1 seen from t3: back to t0, where 1 is corner 1
      {1, 0, true, 0, 2},    // 0-2 is non-manifold: the first other triangle in 0's row wins
      {2, 0, true, 0, 0},    // 2-0 from t2: 2's row starts with t0, holding 0 at corner 0
      {0, 0, false, -5, -1}, // boundary 0-1
      {1, 2, false, -5, -1}, // boundary 3-0: 3's row holds t1 only
      {0, 3, false, -5, -1}, // no edge 3
      {-1, 0, false, -5, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tri " << c.tri << " edge " << c.edge);
    int adjacent = -5, corner = 7;
    EXPECT_EQ(zoGeom::getSharedEdgeAdjacentTriangle(c.tri, c.edge, mesh.getTriangles(), adj,
                                                    adjacent, corner),
              c.found);
    EXPECT_EQ(adjacent, c.adjacent);
    EXPECT_EQ(corner, c.corner);
  }
}

// A closed fan of six triangles around vertex 0 with rim 1..6, wound counter-clockwise: triangle
// i = (0, i, i+1). Each triangle's corner before 0 is its rim vertex i+1, and the triangle
// holding the directed edge 0 -> i+1 is triangle i+1, so the sort walks the fan forwards.
TEST(MeshAdjacency, SortAdjTrisFollowsTheFan) {
  std::vector<int> c;
  for (int i = 0; i < 6; ++i)
    c.insert(c.end(), {0, 1 + i, 1 + (i + 1) % 6});
  // An open fan: the last triangle of the closed one removed, and a stray triangle at 0.
  std::vector<int> open(c.begin(), c.end() - 3);
  open.insert(open.end(), {0, 8, 7});
  zoGeom::CompactMesh closed = meshFromCorners(7, c);
  zoGeom::CompactMesh partial = meshFromCorners(9, open);
  struct Case {
    zoGeom::CompactMesh const* mesh;
    std::vector<int> input, expected;
  };
  Case const cases[] = {
      {&closed, {3, 0, 5, 1, 4, 2}, {3, 4, 5, 0, 1, 2}},
      {&closed, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {&closed, {5, 4, 3, 2, 1, 0}, {5, 0, 1, 2, 3, 4}},
      {&closed, {2}, {2}},
      // Triangle 4 = (0, 5, 6) has no successor (0 -> 1 is gone); the order goes on as it stands.
      {&partial, {5, 2, 4, 0, 3, 1}, {5, 2, 3, 4, 0, 1}},
  };
  for (Case const& k : cases) {
    zo::vector<int> out = {99};
    zoGeom::sortAdjTris(0, static_cast<int>(k.input.size()), k.input.data(), k.mesh->getTriangles(),
                        out);
    EXPECT_EQ(out, k.expected);
  }
  zo::vector<int> out = {1, 2};
  zoGeom::sortAdjTris(0, 0, nullptr, closed.getTriangles(), out);
  EXPECT_TRUE(out.empty());
}

// A vertex of many triangles: closed fans around hub vertices, listed in a scrambled order and
// with the corners rotated, so first appearance differs from index order.
zoGeom::CompactMesh hubMesh(int hubs, int fan) {
  std::vector<int> c;
  int const perHub = fan + 1;
  for (int h = 0; h < hubs; ++h)
    for (int i = 0; i < fan; ++i) {
      int const j = static_cast<int>((static_cast<long long>(i) * 37) % fan);
      int const hub = h * perHub, a = hub + 1 + j, b = hub + 1 + (j + 1) % fan;
      if (i % 3 == 0)
        c.insert(c.end(), {hub, a, b});
      else if (i % 3 == 1)
        c.insert(c.end(), {a, b, hub});
      else
        c.insert(c.end(), {b, hub, a});
    }
  return meshFromCorners(hubs * perHub, c);
}

TEST(MeshAdjacency, VerticesOfManyTriangles) {
  // Vertex 0 has 40 triangles. Triangle 0 (j = 0) is (0, 1, 2); triangle 1 (j = 37) is
  // (38, 39, 0); triangle 2 (j = 34) is (36, 0, 35).
  zoGeom::CompactMesh mesh = hubMesh(1, 40);
  Tables const t = build(mesh);
  ASSERT_EQ(t.adjVertices[0].size(), 41u);
  EXPECT_EQ(t.adjVertices[0][0], 40);
  EXPECT_EQ(std::vector<int>(t.adjVertices[0].begin() + 1, t.adjVertices[0].begin() + 7),
            (std::vector<int>{1, 2, 38, 39, 36, 35}));
  EXPECT_EQ(t.maxCount, 40);
  expectSameTables(t, bruteForce(mesh));
}

TEST_F(PoolSizes, OneThreadAndAllThreadsGiveTheSameTables) {
  // 2 x 260 x 260 = 135,200 triangles: above the sizes where the builders go parallel.
  zoGeom::CompactMesh grid = gridMesh(260);
  // The same grid with every vertex listed at a shuffled index, so rows interleave across chunks.
  zoGeom::CompactMesh shuffled = grid;
  int const V = shuffled.getNumVertices();
  std::vector<int> perm(static_cast<std::size_t>(V));
  for (int i = 0; i < V; ++i)
    perm[static_cast<std::size_t>(i)] = static_cast<int>((static_cast<long long>(i) * 7919) % V);
  int* c = shuffled.getTrianglesRaw();
  for (int k = 0; k < 3 * shuffled.getNumTriangles(); ++k)
    c[k] = perm[static_cast<std::size_t>(c[k])];
  // 3 fans of 4,000 triangles: 12,000 triangles and three vertices of 4,000 neighbours.
  zoGeom::CompactMesh hubs = hubMesh(3, 4000);
  for (zoGeom::CompactMesh const* mesh : {&grid, &shuffled, &hubs}) {
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(1));
    Tables const one = build(*mesh);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(0));
    Tables const all = build(*mesh);
    expectSameTables(one, all);
    expectSameTables(all, bruteForce(*mesh));
  }
}

// Each real mesh against the reference tables, then against its known boundary-edge count:
// a boundary edge is one where getSharedEdgeAdjacentTriangle finds nothing, and for these
// edge-manifold meshes the triangle table holds two entries per interior edge, 3T - B in all.
TEST_F(PoolSizes, RealMeshesMatchReferenceAndBoundaryCounts) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* file;
    int vertices, triangles, boundaryEdges;
  };
  Case const cases[] = {
      {"bunny.obj", 34835, 69666, 0},
      {"elephant-with-holes.obj", 2798, 4463, 1353},
      {"mech-holes-shark.obj", 5246, 10192, 304},
      {"ChineseDragon-10kv.obj", 10000, 19994, 6},
      {"mannequin-devil.obj", 12977, 25888, 64},
      {"knot1.obj", 3200, 6400, 0},
      {"open_cube.obj", 8, 10, 4},
      {"cube_quad.obj", 8, 12, 0},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.file);
    zoGeom::CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(k.file), mesh));
    ASSERT_EQ(mesh.getNumVertices(), k.vertices);
    ASSERT_EQ(mesh.getNumTriangles(), k.triangles);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(1));
    Tables const one = build(mesh);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(0));
    Tables const all = build(mesh);
    expectSameTables(one, all);
    expectSameTables(all, bruteForce(mesh));

    zoGeom::MeshAdjTris adj;
    zoGeom::meshAdjTris(mesh, adj);
    int boundary = 0;
    for (int t = 0; t < mesh.getNumTriangles(); ++t)
      for (int e = 0; e < 3; ++e) {
        int adjacent = -1, corner = -1;
        if (!zoGeom::getSharedEdgeAdjacentTriangle(t, e, mesh.getTriangles(), adj, adjacent,
                                                   corner))
          ++boundary;
      }
    EXPECT_EQ(boundary, k.boundaryEdges);
    EXPECT_EQ(all.triAdjElements, 3 * k.triangles - k.boundaryEdges);
  }
}
