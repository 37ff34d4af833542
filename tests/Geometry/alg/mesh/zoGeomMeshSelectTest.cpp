#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"

namespace {

using Ints = std::vector<int>;

Ints bitsOf(zoGeom::BitVector const& b) {
  Ints out;
  for (int i = b.nextSet(0); i >= 0; i = b.nextSet(i + 1))
    out.push_back(i);
  return out;
}

void setBits(zoGeom::BitVector& b, int size, Ints const& on) {
  b.resize(0);
  b.resize(size);
  for (int i : on)
    b.set(i);
}

// A 3 x 2 grid of quads, each split along its rising diagonal, and three pieces beside it:
//
//    8---9--10--11      16
//    | 7/|9 /|11/|      | \             19
//    | / | / | / |      |13 \           | \ .
//    |/ 6|/ 8|/10|     14----15         |14,15\      (t15 = 19,19,18: degenerate)
//    4---5---6---7      | \             17----18
//    | 1/|3 /|5 /|      |12 \ .
//    | / | / | / |     12----13
//    |/ 0|/ 2|/ 4|
//    0---1---2---3
//
// t12 and t13 touch only in vertex 14; t14 and t15 share vertices 18 and 19.
class MeshSelectGrid : public ::testing::Test {
protected:
  MeshSelectGrid() : mesh(20) {
    float* v = mesh.getVerticesRaw();
    auto put = [v](int i, float x, float y, float z) {
      v[3 * i] = x;
      v[3 * i + 1] = y;
      v[3 * i + 2] = z;
    };
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i)
        put(4 * j + i, float(i), float(j), 0);
    put(12, 5, 0, 0), put(13, 6, 0, 0), put(14, 5, 1, 0), put(15, 6, 1, 0), put(16, 5, 2, 0);
    put(17, 8, 0, 0), put(18, 9, 0, 0), put(19, 8, 1, 0);
    Ints corners;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        int const a = 4 * j + i, b = a + 1, d = a + 4, e = a + 5;
        corners.insert(corners.end(), {a, b, e, a, e, d});
      }
    corners.insert(corners.end(), {12, 13, 14, 14, 15, 16, 17, 18, 19, 19, 19, 18});
    mesh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
    zoGeom::meshAdjTris(mesh, adj);
  }

  zoGeom::CompactMesh mesh;
  zoGeom::MeshAdjTris adj;
  zoGeom::BitVector tris, verts;
};

// The triangles around each vertex of the grid used below.
Ints const kFan5 = {0, 1, 3, 6, 8, 9};

TEST_F(MeshSelectGrid, TrianglesFromVertices) {
  struct Case {
    char const* what;
    Ints vertices;
    int minCount;
    Ints triangles;
  } const cases[] = {
      {"one vertex, two corners needed", {5}, 2, {}},
      {"one vertex, one corner", {5}, 1, kFan5},
      {"interior edge 5-6", {5, 6}, 2, {3, 8}},
      {"boundary edge 0-1", {0, 1}, 2, {0}},
      {"all three corners", {0, 1, 5}, 3, {0}},
      {"a repeated corner counts twice", {19}, 2, {15}},
      {"nothing selected, zero needed",
       {},
       0,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"negative count", {}, -4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"nothing selected", {}, 1, {}},
  };
  for (Case const& c : cases) {
    setBits(verts, 20, c.vertices);
    // A stale triangle bit and a triangle vector of the wrong size: both are reset.
    setBits(tris, 3, {2});
    zoGeom::MeshSelect select(mesh, adj, tris, verts);
    select.selectTrianglesFromVertices(c.minCount);
    EXPECT_EQ(tris.size(), 16) << c.what;
    EXPECT_EQ(bitsOf(tris), c.triangles) << c.what;
    EXPECT_EQ(tris.count(), int(c.triangles.size())) << c.what;
    EXPECT_EQ(bitsOf(verts), c.vertices) << c.what;

    if (c.minCount == 1) {
      setBits(tris, 16, {14});
      select.selectAllTrianglesFromVertices();
      EXPECT_EQ(bitsOf(tris), c.triangles) << c.what;
    }
  }
}

TEST_F(MeshSelectGrid, VerticesFromTrianglesReplacesTheVertexSelection) {
  setBits(tris, 16, {3, 8, 15});
  setBits(verts, 5, {0, 4});
  zoGeom::MeshSelect select(mesh, adj, tris, verts);
  select.selectVerticesFromTriangles();
  EXPECT_EQ(bitsOf(verts), (Ints{1, 5, 6, 10, 18, 19}));
  EXPECT_EQ(verts.size(), 20);
  EXPECT_EQ(verts.count(), 6);
  EXPECT_EQ(bitsOf(tris), (Ints{3, 8, 15}));
}

TEST_F(MeshSelectGrid, RecursiveGrowth) {
  struct Case {
    char const* what;
    Ints seeds;
    bool oneRing;
    int calls;
    Ints triangles;
  } const cases[] = {
      // Ring of t4 (2,3,7): the fans of 2 {2,4,5}, 3 {4} and 7 {4,5,10}.
      {"one ring", {4}, true, 1, {2, 4, 5, 10}},
      // Then the fans of 1, 2, 3, 6, 7, 11 (the corners of t2, t4, t5, t10).
      {"two rings", {4}, true, 2, {0, 2, 3, 4, 5, 8, 10, 11}},
      {"whole grid", {4}, false, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"pieces touching in one vertex", {13}, false, 1, {12, 13}},
      {"piece with a degenerate triangle", {14}, false, 1, {14, 15}},
      {"two seeds", {0, 12}, false, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"no seed", {}, false, 1, {}},
  };
  for (Case const& c : cases) {
    setBits(tris, 16, c.seeds);
    setBits(verts, 20, {17});
    zoGeom::MeshSelect select(mesh, adj, tris, verts);
    for (int i = 0; i < c.calls; ++i)
      select.selectTrianglesRecursive(c.oneRing);
    EXPECT_EQ(bitsOf(tris), c.triangles) << c.what;
    EXPECT_EQ(tris.count(), int(c.triangles.size())) << c.what;
    EXPECT_EQ(bitsOf(verts), Ints{17}) << c.what;
  }
}

TEST_F(MeshSelectGrid, InvertTwiceRestores) {
  setBits(tris, 16, {0, 7, 15});
  zoGeom::MeshSelect select(mesh, adj, tris, verts);
  select.invertTriangleSelection();
  EXPECT_EQ(tris.count(), 13);
  EXPECT_FALSE(tris.test(7));
  EXPECT_TRUE(tris.test(8));
  select.invertTriangleSelection();
  EXPECT_EQ(bitsOf(tris), (Ints{0, 7, 15}));
  EXPECT_EQ(tris.count(), 3);
}

TEST_F(MeshSelectGrid, AffectedTrianglesOfSurfacePoints) {
  double const third = 1.0 / 3.0;
  struct Case {
    char const* what;
    zoGeom::MeshCoord coord;
    double tol;
    Ints triangles;
  } const cases[] = {
      {"on vertex 5 of t0", {0, 0, 1, 0}, 1e-6, kFan5},
      // Midpoint of t3's edge 0 (vertices 1 and 6): the fans of 1 {0,2,3} and 6.
      {"on edge 1-6 of t3", {0.5, 0.5, 0, 3}, 1e-6, {0, 2, 3, 5, 8, 10, 11}},
      // Inside t8 (5, 6, 10): the fans of 5, 6 and 10.
      {"inside t8", {third, third, third, 8}, 1e-6, {0, 1, 2, 3, 5, 6, 8, 9, 10, 11}},
      // 0.001 from vertex 5 along edge 1-5 of t0: on the vertex within 0.01 ...
      {"near vertex 5, wide tolerance", {0, 0.001, 0.999, 0}, 0.01, kFan5},
      // ... and only on edge 1 of t0 (corners 1 and 2: vertices 1 and 5) within 1e-4.
      {"near vertex 5, narrow tolerance", {0, 0.001, 0.999, 0}, 1e-4, {0, 1, 2, 3, 6, 8, 9}},
      {"invalid coordinate", {third, third, third, -1}, 1e-6, {}},
      {"triangle past the mesh", {third, third, third, 16}, 1e-6, {}},
  };
  for (Case const& c : cases) {
    setBits(tris, 16, {});
    zoGeom::MeshSelect select(mesh, adj, tris, verts);
    select.selectAffectedTriangles(std::deque<zoGeom::MeshCoord>{c.coord}, c.tol);
    EXPECT_EQ(bitsOf(tris), c.triangles) << c.what;
  }
  // Coordinates add to the selection in turn.
  setBits(tris, 16, {15});
  zoGeom::MeshSelect select(mesh, adj, tris, verts);
  select.selectAffectedTriangles({zoGeom::MeshCoord(1, 0, 0, 12), zoGeom::MeshCoord(0, 0, 1, 4)},
                                 1e-6);
  EXPECT_EQ(bitsOf(tris), (Ints{4, 5, 10, 12, 15}));
}

TEST_F(MeshSelectGrid, LassoAddsVerticesInsideTheProjectedPolygon) {
  std::vector<zoLinear::Point> const box = {
      {0.5, 0.5, 7}, {2.5, 0.5, 7}, {2.5, 1.5, 7}, {0.5, 1.5, 7}};
  setBits(verts, 20, {0});
  {
    zoGeom::MeshSelect select(mesh, adj, tris, verts);
    select.selectVertices(zoLinear::ProjMatrix(), box);
  }
  EXPECT_EQ(bitsOf(verts), (Ints{0, 5, 6}));

  // Screen = 2 (x, y) + (1, -1): the box now takes in vertices with x in (-0.25, 0.75) and
  // y in (0.75, 1.25), that is vertex 4 (0, 1).
  zoLinear::ProjMatrix m;
  m[0] = 2, m[5] = 2, m[12] = 1, m[13] = -1;
  setBits(verts, 20, {});
  zoGeom::MeshSelect(mesh, adj, tris, verts).selectVertices(m, box);
  EXPECT_EQ(bitsOf(verts), (Ints{4}));

  // A homogeneous scale (w = 2) divides out.
  zoLinear::ProjMatrix h;
  for (int i : {0, 5, 10, 15})
    h[i] = 2;
  setBits(verts, 20, {});
  zoGeom::MeshSelect(mesh, adj, tris, verts).selectVertices(h, box);
  EXPECT_EQ(bitsOf(verts), (Ints{5, 6}));

  for (std::vector<zoLinear::Point> const& poly :
       {std::vector<zoLinear::Point>{}, std::vector<zoLinear::Point>{{0, 0, 0}, {9, 9, 0}}}) {
    setBits(verts, 3, {});
    zoGeom::MeshSelect(mesh, adj, tris, verts).selectVertices(zoLinear::ProjMatrix(), poly);
    EXPECT_EQ(verts.count(), 0) << poly.size();
    EXPECT_EQ(verts.size(), 20) << poly.size();
  }
}

TEST(MeshSelectLasso, VerticesAtOrBehindTheEyeAreNotSelected) {
  // Perspective with the eye at the origin looking down -z: w = -z. A point behind the eye
  // projects through a negative w and lands mirrored: (-1, -1, 1) goes to (1, 1), inside the
  // lasso around (1, 1) although the camera cannot see it.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const xyz[] = {1,   1,  -1,  // 0: in front, projects to (1, 1)
                       -1,  -1, 1,   // 1: behind, mirrored onto (1, 1)
                       2,   2,  -2,  // 2: in front, farther, projects to (1, 1)
                       1,   1,  0,   // 3: in the eye's plane, w = 0
                       -3,  -3, 3,   // 4: behind, mirrored onto (1, 1)
                       nan, 1,  -1}; // 5: NaN position
  zoGeom::CompactMesh mesh(6);
  mesh.copyVertices(6, xyz);
  zoGeom::MeshAdjTris adj;
  zoGeom::meshAdjTris(mesh, adj);
  zoLinear::ProjMatrix m;
  m[10] = 0, m[11] = -1, m[15] = 0;
  std::vector<zoLinear::Point> const lasso = {
      {0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}};
  zoGeom::MeshSelect select(mesh, adj);
  select.selectVertices(m, lasso);
  EXPECT_EQ(bitsOf(mesh.getSelectedVertices()), (Ints{0, 2}));
}

TEST_F(MeshSelectGrid, WorksOnTheMeshsOwnSelections) {
  setBits(mesh.getSelectedTriangles(), 16, {3, 8});
  setBits(verts, 20, {19});
  zoGeom::MeshSelect select(mesh, adj);
  select.selectVerticesFromTriangles();
  EXPECT_EQ(bitsOf(mesh.getSelectedVertices()), (Ints{1, 5, 6, 10}));
  EXPECT_EQ(&select.getSelectedVertices(), &mesh.getSelectedVertices());
  EXPECT_EQ(&select.getSelectedTriangles(), &mesh.getSelectedTriangles());
  // The caller's vectors were not touched.
  EXPECT_EQ(bitsOf(verts), Ints{19});
}

TEST_F(MeshSelectGrid, PrintsNamesCountsAndTimes) {
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  setBits(verts, 20, {5});
  zoGeom::MeshSelect select(mesh, adj, tris, verts);
  struct Case {
    char const* head;
    char const* tail;
    void (*run)(zoGeom::MeshSelect&);
  } const cases[] = {
      {"MeshSelect::selectedTrianglesFromVertices()\n", "  selected triangles(6): ",
       [](zoGeom::MeshSelect& s) { s.selectTrianglesFromVertices(1); }},
      {"MeshSelect::selectAllTrianglesFromVertices()\n", "  selected triangles(6): ",
       [](zoGeom::MeshSelect& s) { s.selectAllTrianglesFromVertices(); }},
      {"MeshSelect::selectVerticesFromTriangles()\n",
       "  selected vertices(7): ", [](zoGeom::MeshSelect& s) { s.selectVerticesFromTriangles(); }},
      {"MeshSelect::selectTrianglesRecursive()\n", "   ",
       [](zoGeom::MeshSelect& s) { s.selectTrianglesRecursive(true); }},
      {"MeshSelect::selectVertices: vertices(20) triangles(16)\n", "  selected vertices(7): ",
       [](zoGeom::MeshSelect& s) { s.selectVertices(zoLinear::ProjMatrix(), {}); }},
  };
  for (Case const& c : cases) {
    capture.clear();
    c.run(select);
    std::string const& text = capture.text();
    std::string const head(c.head);
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    std::string const rest = text.substr(head.size());
    EXPECT_EQ(rest.compare(0, std::string(c.tail).size(), c.tail), 0) << text;
    EXPECT_EQ(rest.substr(rest.size() - 3), " s\n") << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
  // The silent ones.
  capture.clear();
  select.invertTriangleSelection();
  select.selectAffectedTriangles({zoGeom::MeshCoord(1, 0, 0, 0)}, 1e-6);
  select.selectTrisAdjacentToVert(5, tris);
  EXPECT_EQ(capture.text(), "");
}

TEST_F(MeshSelectGrid, ForeignIndicesAreSkipped) {
  // Adjacency of the full mesh used with a copy cut down to its first four triangles, and a
  // triangle whose corners lie outside the vertex array.
  zoGeom::CompactMesh small(mesh);
  small.resizeTriangleArray(5);
  small.getTriangles()[4].set(3, 99, -7);
  setBits(tris, 5, {0, 4});
  zoGeom::MeshSelect select(small, adj, tris, verts);
  select.selectTrianglesRecursive(false);
  EXPECT_EQ(bitsOf(tris), (Ints{0, 1, 2, 3, 4}));
  select.selectVerticesFromTriangles();
  EXPECT_EQ(bitsOf(verts), (Ints{0, 1, 2, 3, 4, 5, 6}));
  select.selectTrianglesFromVertices(3);
  EXPECT_EQ(bitsOf(tris), (Ints{0, 1, 2, 3}));
  select.selectAffectedTriangles({zoGeom::MeshCoord(1, 0, 0, 4)}, 1e-6);
  EXPECT_EQ(bitsOf(tris), (Ints{0, 1, 2, 3}));
  // A bit vector shorter than the fan: the triangles past its end are left out.
  zoGeom::BitVector shortBits(4);
  select.selectTrisAdjacentToVert(5, shortBits);
  EXPECT_EQ(bitsOf(shortBits), (Ints{0, 1, 3}));
}

TEST_F(MeshSelectGrid, SubsetsFromBits) {
  zoGeom::BitVector none;
  zo::Reference<zoGeom::MeshSubset> empty = zoGeom::meshSubsetFromBits(mesh, none, none);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getNumVertices(), 0);
  EXPECT_EQ(empty->getNumTriangles(), 0);

  // Bits past the mesh's counts are not listed.
  setBits(tris, 40, {1, 15, 16, 39});
  setBits(verts, 64, {0, 7, 19, 20, 63});
  zo::Reference<zoGeom::MeshSubset> sub = zoGeom::meshSubsetFromBits(mesh, tris, verts);
  EXPECT_EQ(Ints(sub->getVertices(), sub->getVertices() + sub->getNumVertices()), (Ints{0, 7, 19}));
  EXPECT_EQ(Ints(sub->getTriangles(), sub->getTriangles() + sub->getNumTriangles()), (Ints{1, 15}));

  setBits(mesh.getSelectedTriangles(), 16, {2});
  setBits(mesh.getSelectedVertices(), 20, {3, 4});
  zo::Reference<zoGeom::MeshSubset> own = zoGeom::meshSubsetFromSelection(mesh);
  EXPECT_EQ(Ints(own->getVertices(), own->getVertices() + own->getNumVertices()), (Ints{3, 4}));
  EXPECT_EQ(Ints(own->getTriangles(), own->getTriangles() + own->getNumTriangles()), (Ints{2}));
}

} // namespace
