#include "Geometry/alg/mesh/zoGeomMeshClosestPtOnLine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshShortestPath.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshClosestPtOnLine;
using zoGeom::MeshCoord;
using zoGeom::MeshSequence;
using zoLinear::Point;
using Rows = std::vector<std::vector<int>>;

MeshSequence sequenceOf(Rows const& rows) {
  MeshSequence s;
  int n = 0;
  for (auto const& r : rows)
    n += static_cast<int>(r.size());
  s.resize(n, static_cast<int>(rows.size()));
  int at = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    s.getLengths()[i] = static_cast<int>(rows[i].size());
    for (int v : rows[i])
      s.getPoints()[at++] = v;
  }
  s.clearRowStarts();
  return s;
}

Point position(CompactMesh const& m, int v) {
  zoGeom::MeshVertex const& p = m.getVertices()[v];
  return Point(p.x, p.y, p.z);
}

// The segments of the rows: consecutive pairs that are a triangle edge.
std::vector<std::pair<int, int>> segmentsOf(CompactMesh const& m, Rows const& rows) {
  std::vector<std::pair<int, int>> out;
  int const* t = m.getTrianglesRaw();
  for (auto const& r : rows)
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      bool edge = false;
      for (int k = 0; k < m.getNumTriangles() && !edge; ++k) {
        int const* c = t + 3 * k;
        bool const hasA = c[0] == r[i] || c[1] == r[i] || c[2] == r[i];
        bool const hasB = c[0] == r[i + 1] || c[1] == r[i + 1] || c[2] == r[i + 1];
        edge = hasA && hasB && r[i] != r[i + 1];
      }
      if (edge)
        out.emplace_back(r[i], r[i + 1]);
    }
  return out;
}

// The distance to the nearest segment point, by brute force.
double bruteDistance(CompactMesh const& m, std::vector<std::pair<int, int>> const& segs,
                     Point const& p) {
  double best = DBL_MAX;
  for (auto const& sg : segs) {
    Point const a = position(m, sg.first), b = position(m, sg.second);
    best = std::min(best,
                    zoLinear::distance(p, zoLinear::ParamLine(a, b - a).projectBounded(p, 0, 1)));
  }
  return best;
}

// The coordinate names a point of a segment on a source triangle holding it: two corners carry
// 1 - t and t, the third 0.
void checkOnSegment(CompactMesh const& m, MeshCoord const& c) {
  ASSERT_TRUE(c.valid());
  ASSERT_LT(c.getTriangle(), m.getNumTriangles());
  int zeros = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(c.weights[k], 0.0);
    EXPECT_LE(c.weights[k], 1.0);
    zeros += c.weights[k] == 0.0;
  }
  EXPECT_GE(zeros, 1);
  EXPECT_NEAR(c.weights[0] + c.weights[1] + c.weights[2], 1.0, 1e-12);
}

struct Scene {
  explicit Scene(CompactMesh&& mesh) : m(std::move(mesh)) { zoGeom::meshAdjTris(m, adj); }
  CompactMesh m;
  zoGeom::MeshAdjTris adj;
};

TEST(MeshClosestPtOnLine, AShortestPathAcrossTheBunnyAgainstBruteForce) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  Scene s(std::move(bunny));
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjVertices(s.m, s.adj, adjV);
  zoGeom::Array<int> path;
  zoGeom::meshShortestPathBetweenVertices(s.m, adjV, 0, s.m.getNumVertices() / 2, path);
  ASSERT_GT(path.size(), 10);
  Rows const rows = {std::vector<int>(path.data(), path.data() + path.size())};
  MeshClosestPtOnLine const closest(s.m, s.adj, sequenceOf(rows));
  zoGeom::BoundingBox box;
  zoGeom::meshBoundingBox(s.m, box);
  double const scale = box.diagonalLength();
  float const* v = s.m.getVerticesRaw();
  int const* t = s.m.getTrianglesRaw();

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0), near(-0.02, 0.02);
  std::vector<Point> queries;
  for (int i = 0; i < 300; ++i) {
    int const k = static_cast<int>(rng() % (path.size() - 1));
    Point const a = position(s.m, path[k]), b = position(s.m, path[k + 1]);
    double const w = unit(rng);
    Point const on = zoLinear::combine(1.0 - w, a, w, b);
    queries.push_back(on); // on the line
    queries.push_back(Point(on.x + near(rng) * scale, on.y + near(rng) * scale,
                            on.z + near(rng) * scale));             // near it
    queries.push_back(Point(box[0] + unit(rng) * (box[3] - box[0]), // anywhere in the box
                            box[1] + unit(rng) * (box[4] - box[1]),
                            box[2] + unit(rng) * (box[5] - box[2])));
  }
  for (int k = 0; k < path.size(); ++k)
    queries.push_back(position(s.m, path[k]));
  auto const segs = segmentsOf(s.m, rows);
  std::vector<MeshCoord> results(queries.size());
  for (size_t i = 0; i < queries.size(); ++i) {
    results[i] = closest(queries[i]);
    checkOnSegment(s.m, results[i]);
    double const got = zoLinear::distance(results[i].evaluate(v, t), queries[i]);
    ASSERT_NEAR(got, bruteDistance(s.m, segs, queries[i]), 1e-6 * scale) << "query " << i;
  }
  // One object serves several threads at once.
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (size_t i = k; i < queries.size(); i += 4) {
        MeshCoord const c = closest(queries[i]);
        mismatches[k] +=
            c.getTriangle() != results[i].getTriangle() || c.weights[0] != results[i].weights[0];
      }
    });
  for (auto& th : threads)
    th.join();
  for (int n : mismatches)
    EXPECT_EQ(n, 0);
}

// Sketch: a 4 x 4 grid of unit squares (vertex j * 5 + i at (i, j)), scaled by s; the line runs
// along the bottom row 0-1-2-3-4, and a row of one vertex, 20, adds no segment. Square (i, 0)
// holds triangles 2i = (i, i + 1, i + 6) and 2i + 1 = (i, i + 6, i + 5).
// - (1.25, 0.3, 0.5): the foot (1.25, 0) on segment 1-2, t = 0.25; the first triangle around 1
//   holding 2 is triangle 2 = (1, 2, 7): weights (0.75, 0.25, 0).
// - (-1, 0, 0), beyond the open end 0: vertex 0, t = 0 on segment 0-1, triangle 0 = (0, 1, 6):
//   weights (1, 0, 0). (5.5, 0, 0) beyond 4: t = 1 on 3-4, triangle 6 = (3, 4, 9): (0, 1, 0).
// - (2.5, 0, 0) lies on the surface and on segment 2-3: the point itself, t = 0.5 on triangle 4 =
//   (2, 3, 8): (0.5, 0.5, 0) (not the vertex of the triangle under it).
// - (1.5, 0.25, 0), on the surface off the line: (1.5, 0) on triangle 2: (0.5, 0.5, 0).
// - (0, 4, 0), at the lone vertex 20: the nearest segment point is vertex 0: (1, 0, 0) on 0.
TEST(MeshClosestPtOnLine, HandCasesAtAnyScale) {
  for (float s : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    CompactMesh grid;
    zoGeomTest::buildGrid(4, grid);
    for (int i = 0; i < grid.getNumVertices(); ++i) {
      zoGeom::MeshVertex& p = grid.getVertices()[i];
      p.set(p.x * s, p.y * s, p.z * s);
    }
    Scene sc(std::move(grid));
    MeshClosestPtOnLine const closest(sc.m, sc.adj, sequenceOf({{0, 1, 2, 3, 4}, {20}}));
    struct Case {
      double x, y, z;
      int tri;
      double w[3];
    } const cases[] = {
        {1.25, 0.3, 0.5, 2, {0.75, 0.25, 0}},
        {-1, 0, 0, 0, {1, 0, 0}},
        {5.5, 0, 0, 6, {0, 1, 0}},
        {2.5, 0, 0, 4, {0.5, 0.5, 0}},
        {1.5, 0.25, 0, 2, {0.5, 0.5, 0}},
        {0, 4, 0, 0, {1, 0, 0}},
    };
    for (Case const& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z));
      MeshCoord const r = closest(Point(c.x * s, c.y * s, c.z * s));
      EXPECT_EQ(r.getTriangle(), c.tri);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r.weights[k], c.w[k], 1e-6);
    }
  }
}

TEST(MeshClosestPtOnLine, RegionsWithoutSegmentsAndOtherRows) {
  CompactMesh grid;
  zoGeomTest::buildGrid(4, grid);
  Scene sc(std::move(grid));
  Point const p(1.2, 0.7, 0.3);
  struct Case {
    char const* what;
    Rows rows;
  } const none[] = {
      {"empty", {}},
      {"single vertices apart", {{0}, {24}}},
      {"not an edge", {{0, 2}}},
      {"two line corners, no segment", {{0}, {1}}}, // triangle 0 joins the region
      {"outside the vertices", {{-1, 99, 1 << 30}}},
      {"repeated vertex", {{7, 7}}},
  };
  for (Case const& c : none) {
    MeshClosestPtOnLine const closest(sc.m, sc.adj, sequenceOf(c.rows));
    EXPECT_EQ(closest(p).getTriangle(), -1) << c.what;
  }
  // On an 8 x 8 grid (vertex j * 9 + i at (i, j)): the region triangle under (0.6, 0.2, 0.1) is
  // triangle 0 = (0, 1, 10), whose line corners 0 and 1 form no segment; the nearest segment,
  // 72-73 of the top row, lies 7.8 away, in another leaf of the region's octree: its point
  // (0.6, 8) is t = 0.6 on triangle 113 = (63, 73, 72), the first around 72 holding 73:
  // weights (0, 0.6, 0.4).
  {
    CompactMesh big;
    zoGeomTest::buildGrid(8, big);
    Scene sb(std::move(big));
    MeshClosestPtOnLine const far(sb.m, sb.adj,
                                  sequenceOf({{0}, {1}, {72, 73, 74, 75, 76, 77, 78, 79, 80}}));
    MeshCoord const r = far(Point(0.6, 0.2, 0.1));
    EXPECT_EQ(r.getTriangle(), 113);
    EXPECT_NEAR(r.weights[0], 0.0, 1e-12);
    EXPECT_NEAR(r.weights[1], 0.6, 1e-6);
    EXPECT_NEAR(r.weights[2], 0.4, 1e-6);
  }
  // Two rows whose corners meet in triangles without forming segments there (1-7, 2-7 are
  // edges of triangles holding line corners of both rows): random queries against brute force.
  Rows const rows = {{0, 1, 2, 3, 4}, {7, 12, 17}, {5, 5}};
  MeshClosestPtOnLine const closest(sc.m, sc.adj, sequenceOf(rows));
  auto const segs = segmentsOf(sc.m, rows);
  float const* v = sc.m.getVerticesRaw();
  int const* t = sc.m.getTrianglesRaw();
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1.0, 5.0);
  for (int i = 0; i < 500; ++i) {
    Point const q(u(rng), u(rng), 0.25 * u(rng));
    MeshCoord const r = closest(q);
    checkOnSegment(sc.m, r);
    ASSERT_NEAR(zoLinear::distance(r.evaluate(v, t), q), bruteDistance(sc.m, segs, q), 1e-9) << i;
  }
  EXPECT_EQ(closest(Point(std::nan(""), 0, 0)).getTriangle(), -1);
  EXPECT_EQ(closest(Point(INFINITY, 0, 0)).getTriangle(), -1);
}

} // namespace
