#include "Geometry/alg/mesh/zoGeomMeshShortestPath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::Array;
using zoGeom::CompactMesh;
using zoGeom::MeshAdjVertices;

using Graph = zoGeomTest::Adjacency;

double edgeLength(CompactMesh const& m, int a, int b) {
  zoGeom::MeshVertex const& p = m.getVertices()[a];
  zoGeom::MeshVertex const& q = m.getVertices()[b];
  return zoLinear::distance(zoLinear::Point(p.x, p.y, p.z), zoLinear::Point(q.x, q.y, q.z));
}

// A plain Dijkstra with a lazy priority queue, as a reference for the distances.
std::vector<double> referenceDistances(CompactMesh const& m, MeshAdjVertices const& adj, int s) {
  std::vector<double> d(static_cast<size_t>(m.getNumVertices()), DBL_MAX);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  d[s] = 0.0;
  q.push({0.0, s});
  while (!q.empty()) {
    Item const it = q.top();
    q.pop();
    if (it.first > d[it.second])
      continue;
    int const* nb;
    int const k = adj.getNeighbours(it.second, nb);
    for (int j = 0; j < k; ++j) {
      double const nd = it.first + edgeLength(m, it.second, nb[j]);
      if (nd < d[nb[j]]) {
        d[nb[j]] = nd;
        q.push({nd, nb[j]});
      }
    }
  }
  return d;
}

// Distances equal the reference, and every predecessor link carries its vertex's distance.
void checkAgainstReference(CompactMesh const& m, int source, double scale) {
  Graph const g(m);
  Array<double> dist;
  Array<int> pred;
  zoGeom::meshSingleSourceShortestPath(m, g.vertices, source, dist, pred);
  std::vector<double> const ref = referenceDistances(m, g.vertices, source);
  ASSERT_EQ(dist.size(), m.getNumVertices());
  ASSERT_EQ(pred.size(), m.getNumVertices());
  EXPECT_EQ(dist[source], 0.0);
  EXPECT_EQ(pred[source], source);
  for (int v = 0; v < m.getNumVertices(); ++v) {
    if (ref[v] == DBL_MAX) {
      EXPECT_EQ(dist[v], DBL_MAX);
      EXPECT_EQ(pred[v], -1);
      continue;
    }
    ASSERT_NEAR(dist[v], ref[v], 1e-12 * scale) << "vertex " << v;
    if (v != source) {
      ASSERT_EQ(dist[v], dist[pred[v]] + edgeLength(m, pred[v], v));
    }
  }
}

TEST(MeshShortestPath, MatchesReferenceDijkstraOnGridsAndRealMeshes) {
  for (int n : {1, 7, 40}) {
    SCOPED_TRACE("grid " + std::to_string(n));
    CompactMesh grid;
    zoGeomTest::buildGrid(n, grid);
    checkAgainstReference(grid, 0, n);
    checkAgainstReference(grid, (n + 1) * (n + 1) / 2, n);
  }
  ZO_REQUIRE_MESHES();
  for (char const* file : {"bunny.obj", "elephant-with-holes.obj"}) {
    SCOPED_TRACE(file);
    CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(file), m));
    checkAgainstReference(m, 0, 1.0);
    checkAgainstReference(m, m.getNumVertices() / 3, 1.0);
  }
}

TEST(MeshShortestPath, PathsFollowThePredecessors) {
  CompactMesh grid;
  zoGeomTest::buildGrid(10, grid);
  Graph const g(grid);
  Array<double> dist;
  Array<int> pred;
  int const source = 3, target = 11 * 11 - 2;
  zoGeom::meshSingleSourceShortestPath(grid, g.vertices, source, dist, pred);
  Array<int> path;
  zoGeom::meshShortestPathBetweenVertices(grid, g.vertices, source, target, path);
  ASSERT_GE(path.size(), 2);
  EXPECT_EQ(path[0], source);
  EXPECT_EQ(path[path.size() - 1], target);
  double length = 0.0;
  for (int i = 1; i < path.size(); ++i) {
    EXPECT_EQ(pred[path[i]], path[i - 1]);
    length += edgeLength(grid, path[i - 1], path[i]);
  }
  EXPECT_NEAR(length, dist[target], 1e-12 * 10);
}

// Sketch: a square 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1) split along 1-3; triangles (0, 1, 3) and
// (1, 2, 3), plus a lone vertex 4 in no triangle.
// From 0 the two routes to 2 (through 1 and through 3) are both 2 long. Vertex 0's row is
// [1, 3]: 1 is relaxed first, and the heap's tie rules settle it before 3, so 2 is first reached
// through 1 (distance 2) and 3's equal route (1 + 1) never replaces the predecessor.
CompactMesh squareWithLoneVertex() {
  CompactMesh m;
  m.resizeVertexArray(5);
  float const xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 5}};
  for (int i = 0; i < 5; ++i)
    m.getVertices()[i].set(xy[i][0], xy[i][1], 0.0f);
  int const t[] = {0, 1, 3, 1, 2, 3};
  m.copyTriangles(2, t);
  return m;
}

TEST(MeshShortestPath, TiesEdgesAndUnreachableVertices) {
  CompactMesh const m = squareWithLoneVertex();
  Graph const g(m);
  Array<double> dist;
  Array<int> pred;
  zoGeom::meshSingleSourceShortestPath(m, g.vertices, 0, dist, pred);
  EXPECT_EQ(pred[2], 1);
  EXPECT_EQ(dist[2], 2.0);
  EXPECT_EQ(dist[1], 1.0); // one edge: its length
  EXPECT_EQ(dist[4], DBL_MAX);
  EXPECT_EQ(pred[4], -1);

  struct Case {
    int source, target;
    std::vector<int> path;
  } const cases[] = {
      {2, 2, {2, 2}},    // source = target
      {0, 1, {0, 1}},    // one edge
      {0, 2, {0, 1, 2}}, // the tie keeps the route relaxed first
      {0, 4, {}},        // unreachable target
      {4, 0, {}},        // unreachable from a lone source
      {-1, 0, {}},       // source outside
      {0, 5, {}},        // target outside
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
    Array<int> path(3);
    zoGeom::meshShortestPathBetweenVertices(m, g.vertices, c.source, c.target, path);
    std::vector<int> const got(path.data(), path.data() + path.size());
    EXPECT_EQ(got, c.path);
  }

  // A lone source: 0 for itself, nothing reachable; a source outside: empty outputs.
  zoGeom::meshSingleSourceShortestPath(m, g.vertices, 4, dist, pred);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(dist[v], DBL_MAX);
    EXPECT_EQ(pred[v], -1);
  }
  EXPECT_EQ(dist[4], 0.0);
  EXPECT_EQ(pred[4], 4);
  for (int bad : {-1, 5, 1 << 30}) {
    zoGeom::meshSingleSourceShortestPath(m, g.vertices, bad, dist, pred);
    EXPECT_EQ(dist.size(), 0);
    EXPECT_EQ(pred.size(), 0);
  }
}

} // namespace
