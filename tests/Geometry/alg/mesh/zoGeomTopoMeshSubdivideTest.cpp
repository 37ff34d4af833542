#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshPrimitives.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshSubdivide.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;
using zoLinear::Point;

namespace {

using FaceMap = zo::map<TopoMeshFace, TopoMeshFace>;
using EdgeMap = zo::map<TopoMeshEdge, TopoMeshEdge>;
using VertexMap = zo::map<TopoMeshVertex, TopoMeshVertex>;

double dist(Point const& a, Point const& b) { return (a - b).length(); }

void expectNear(Point const& a, Point const& b, double tol) {
  EXPECT_LE(dist(a, b), tol) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                             << b.y << ", " << b.z << ")";
}

bool allQuads(TopoMesh const& m) {
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    if (f.numVertices() != 4)
      return false;
  return true;
}

// Undirected edge count: twin pairs once, boundary half-edges once.
int edgeCount(TopoMesh const& m) {
  int n = 0;
  for (TopoMeshEdge e = m.firstEdge(); e; e = e.nextInList())
    n += !e.twin() || e < e.twin();
  return n;
}

std::vector<Point> positions(TopoMesh const& m) {
  std::vector<Point> p;
  for (TopoMeshVertex v = m.firstVertex(); v; v = v.nextInList())
    p.push_back(v.point());
  return p;
}

double extent(TopoMesh const& m) {
  double e = 0;
  for (TopoMeshVertex v = m.firstVertex(); v; v = v.nextInList())
    e = std::max({e, std::fabs(v.point().x), std::fabs(v.point().y), std::fabs(v.point().z)});
  return e;
}

Point vertexPoint(FaceMap const&, VertexMap const& vm, TopoMeshVertex input) {
  for (auto const& kv : vm)
    if (kv.second == input)
      return kv.first.point();
  return Point(NAN, NAN, NAN);
}

std::unique_ptr<TopoMesh> quadCube(float lo, float hi) {
  auto m = std::make_unique<TopoMesh>();
  float const range[2] = {lo, hi};
  constructQuadCube(range, *m);
  return m;
}

// A triangle and a quad sharing an edge, and a pentagon beside the quad: mixed face sizes with a
// boundary.
Polygons mixedPatch() {
  Polygons p;
  p.points = {{0, 0, 0},    {1, 0, 0.2}, {1, 1, 0},       {0, 1, 0.1},
              {0.5, -1, 0}, {2, 0, 0},   {2.5, 0.5, 0.3}, {2, 1, 0}};
  p.faces = {{0, 1, 2, 3}, {0, 4, 1}, {1, 5, 6, 7, 2}};
  return p;
}

} // namespace

// One isolated quad (0,0)-(2,0)-(2,2)-(0,2): the four corners are boundary vertices of valence 1
// and stay; edge points are the side midpoints; the centre is the centroid (1,1).
TEST(TopoMeshSubdivide, OneQuadIntoNewMesh) {
  Polygons p;
  p.points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  p.faces = {{0, 1, 2, 3}};
  auto m = buildTopoMesh(p);
  FaceMap fm;
  EdgeMap em;
  VertexMap vm;
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 1, fm, em, vm));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->numVertices(), 9);
  EXPECT_EQ(r->numFaces(), 4);
  EXPECT_EQ(zoTest::checkTopoMesh(*r), "");
  EXPECT_EQ(vm.size(), 4u);
  for (int i = 0; i < 4; ++i)
    expectNear(vertexPoint(fm, vm, nthVertex(*m, i)), p.points[i], 0);
  // Creation order: face point, then the four edge points, then the vertex points.
  expectNear(nthVertex(*r, 0).point(), Point(1, 1, 0), 0);
  Point const mids[4] = {{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    expectNear(nthVertex(*r, 1 + i).point(), mids[i], 0);
  EXPECT_EQ(fm.size(), 4u);
  EXPECT_EQ(em.size(), 8u);
}

// Cube [-1, 1]^3, one level: corner (1,1,1) meets 3 faces with face points F = (1/3, 1/3, 1/3)
// on average and 3 edges with midpoints averaging R = (2/3, 2/3, 2/3): (F + 2R + 0 P) / 3 =
// (5/9, 5/9, 5/9). Edge (1,1,1)-(-1,1,1) between faces y = 1 and z = 1: ((1,1,1) + (-1,1,1) +
// (0,1,0) + (0,0,1)) / 4 = (0, 0.75, 0.75). Face points stay at the face centres.
TEST(TopoMeshSubdivide, CubeClosedForms) {
  auto m = quadCube(-1, 1);
  FaceMap fm;
  EdgeMap em;
  VertexMap vm;
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 1, fm, em, vm));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->numVertices(), 26);
  EXPECT_EQ(r->numFaces(), 24);
  bool corner = false, edge = false, face = false;
  for (TopoMeshVertex v = r->firstVertex(); v; v = v.nextInList()) {
    corner = corner || dist(v.point(), Point(5.0 / 9, 5.0 / 9, 5.0 / 9)) < 1e-15;
    edge = edge || dist(v.point(), Point(0, 0.75, 0.75)) < 1e-15;
    face = face || v.point() == Point(0, 0, 1);
  }
  EXPECT_TRUE(corner);
  EXPECT_TRUE(edge);
  EXPECT_TRUE(face);
  for (auto const& kv : vm)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(std::fabs(kv.first.point()[k]), 5.0 / 9, 1e-15);
}

// A triangle gives 3 quads, a pentagon 5. On the open 2 x 2 grid the boundary vertex (1, 0),
// lifted to z = 1, moves to (0 + 2)/8 + 3/4 * 1 = 1 in x and 3/4 in z; the corner (0,0) stays.
TEST(TopoMeshSubdivide, PolygonsAndOpenGridBoundary) {
  for (int n : {3, 5}) {
    Polygons p;
    std::vector<int> f;
    for (int i = 0; i < n; ++i) {
      p.points.emplace_back(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0);
      f.push_back(i);
    }
    p.faces = {f};
    auto m = buildTopoMesh(p);
    std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->numFaces(), n);
    EXPECT_EQ(r->numVertices(), 2 * n + 1);
    EXPECT_TRUE(allQuads(*r));
  }
  Polygons g = quadGrid(2, 2);
  g.points[1].z = 1;
  auto m = buildTopoMesh(g);
  FaceMap fm;
  EdgeMap em;
  VertexMap vm;
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 1, fm, em, vm));
  ASSERT_TRUE(r);
  expectNear(vertexPoint(fm, vm, nthVertex(*m, 1)), Point(1, 0, 0.75), 1e-15);
  expectNear(vertexPoint(fm, vm, nthVertex(*m, 0)), Point(0, 0, 0), 0);
}

// Per level: V + E + F vertices, one quad per face side, the Euler characteristic kept, valid
// structure; with maps, every result face maps to the input face it lies in, every input
// half-edge is the value of 2^L result half-edges and the vertex map has one entry per vertex.
TEST(TopoMeshSubdivide, CountsAndMapsOnRealMeshes) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* file;
    int levels;
  };
  for (Case c : {Case{"cube_quad.obj", 2}, Case{"torus_quad.obj", 2}, Case{"bunny.obj", 1}}) {
    SCOPED_TRACE(c.file);
    Polygons p;
    ASSERT_TRUE(readObjPolygons(zoTest::meshPath(c.file), p));
    auto m = buildTopoMesh(p);
    int const chi = zoTest::eulerCharacteristic(*m);
    std::string const before = zoTest::dumpTopoMesh(*m);
    zoTest::TopoNoticeCounter notices(*m);
    FaceMap fm;
    EdgeMap em;
    VertexMap vm;
    std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, c.levels, fm, em, vm));
    ASSERT_TRUE(r);
    EXPECT_EQ(zoTest::checkTopoMesh(*r), "");
    EXPECT_TRUE(allQuads(*r));
    EXPECT_EQ(zoTest::eulerCharacteristic(*r), chi);
    // Expected counts level by level.
    long v = m->numVertices(), e = edgeCount(*m), f = m->numFaces(), he = m->numEdges();
    for (int l = 0; l < c.levels; ++l) {
      long const v2 = v + e + f, f2 = he, e2 = 2 * e + he, he2 = 4 * he;
      v = v2, f = f2, e = e2, he = he2;
    }
    EXPECT_EQ(r->numVertices(), v);
    EXPECT_EQ(r->numFaces(), f);
    EXPECT_EQ(r->numEdges(), he);
    EXPECT_EQ(static_cast<long>(fm.size()), f);
    EXPECT_EQ(static_cast<int>(vm.size()), m->numVertices());
    zo::unordered_map<TopoMeshEdge, int> hits;
    for (auto const& kv : em) {
      ++hits[kv.second];
      EXPECT_EQ(fm.at(kv.first.face()), kv.second.face());
    }
    EXPECT_EQ(static_cast<int>(hits.size()), m->numEdges());
    for (auto const& kv : hits)
      EXPECT_EQ(kv.second, 1 << c.levels);
    for (auto const& kv : fm)
      EXPECT_EQ(kv.second.mesh(), m.get());
    EXPECT_EQ(zoTest::dumpTopoMesh(*m), before);
    EXPECT_EQ(notices.count(), 0);
  }
}

// Subdivision commutes with affine maps: subdividing the moved mesh gives the moved result.
TEST(TopoMeshSubdivide, AffineInvariance) {
  Polygons p = mixedPatch();
  auto m = buildTopoMesh(p);
  zoLinear::AffineMatrix a(1.0);
  double const rows[12] = {2, 0.5, 0, -0.3, 1, 0.2, 0.1, 0, 3, 5, -7, 11};
  for (int i = 0; i < 12; ++i)
    a.m[i] = rows[i];
  Polygons q = p;
  for (auto& pt : q.points)
    pt = pt * a;
  auto mq = buildTopoMesh(q);
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 2)), rq(computeSubdivMesh(*mq, 2));
  ASSERT_TRUE(r && rq);
  ASSERT_EQ(r->numVertices(), rq->numVertices());
  double const tol = 1e-12 * extent(*rq);
  for (TopoMeshVertex v = r->firstVertex(), w = rq->firstVertex(); v;
       v = v.nextInList(), w = w.nextInList())
    expectNear(v.point() * a, w.point(), tol);
}

// levels below 1 and levels past the id space give null and leave pre-filled maps alone.
TEST(TopoMeshSubdivide, RefusedLevelsLeaveMapsAlone) {
  auto m = quadCube(0, 1);
  auto other = quadCube(0, 1);
  FaceMap fm{{other->firstFace(), other->firstFace()}};
  EdgeMap em{{other->firstEdge(), other->firstEdge()}};
  VertexMap vm{{other->firstVertex(), other->firstVertex()}};
  for (int levels : {0, -3, 16}) {
    EXPECT_EQ(computeSubdivMesh(*m, levels, fm, em, vm), nullptr);
    EXPECT_EQ(computeSubdivMesh(*m, levels), nullptr);
    EXPECT_EQ(fm.size(), 1u);
    EXPECT_EQ(em.size(), 1u);
    EXPECT_EQ(vm.size(), 1u);
    zo::unordered_set<TopoMeshEntity> sel{TopoMeshEntity(m->firstFace())};
    EXPECT_EQ(computePartialSubdivMesh(sel, levels, fm, em, vm), nullptr);
    EXPECT_EQ(fm.size(), 1u);
    EXPECT_EQ(vm.size(), 1u);
  }
  std::string const before = zoTest::dumpTopoMesh(*m);
  computeSubdivMeshInPlace(*m, 16);
  EXPECT_EQ(zoTest::dumpTopoMesh(*m), before);
}

// A mesh of vertices only: every level would give the same vertices again, so even the largest
// level count returns at once, with the vertices where they were.
TEST(TopoMeshSubdivide, VerticesOnlyStopAfterOneLevel) {
  Polygons p;
  p.points = {{1, 2, 3}, {4, 5, 6}};
  auto m = buildTopoMesh(p);
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, INT_MAX));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->numVertices(), 2);
  expectNear(nthVertex(*r, 1).point(), Point(4, 5, 6), 0);
  computeSubdivMeshInPlace(*m, INT_MAX);
  EXPECT_EQ(m->numVertices(), 2);
}

// A vertex without half-edges and the shared corner of two triangles that touch only there (two
// boundary fans, so no boundary neighbours can be chosen) keep their positions, in both forms.
TEST(TopoMeshSubdivide, IsolatedAndBowTieVerticesStay) {
  Polygons p;
  p.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {5, 5, 5}};
  p.faces = {{0, 1, 2}, {0, 3, 4}};
  auto m = buildTopoMesh(p);
  FaceMap fm;
  EdgeMap em;
  VertexMap vm;
  std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 2, fm, em, vm));
  ASSERT_TRUE(r);
  expectNear(vertexPoint(fm, vm, nthVertex(*m, 0)), Point(0, 0, 0), 0);
  expectNear(vertexPoint(fm, vm, nthVertex(*m, 5)), Point(5, 5, 5), 0);
  for (TopoMeshVertex v = r->firstVertex(); v; v = v.nextInList())
    EXPECT_TRUE(std::isfinite(v.point().x + v.point().y + v.point().z));
  computeSubdivMeshInPlace(*m, 2);
  expectNear(nthVertex(*m, 0).point(), Point(0, 0, 0), 0);
  expectNear(nthVertex(*m, 5).point(), Point(5, 5, 5), 0);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
}

// In place: one quad becomes 4 quads over 9 vertices; the face of the call is one of them and
// every quad maps to it; each half-edge of the call is the value of itself and of its second half.
TEST(TopoMeshSubdivideInPlace, OneQuad) {
  Polygons p;
  p.points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  p.faces = {{0, 1, 2, 3}};
  auto m = buildTopoMesh(p);
  TopoMeshFace const f0 = m->firstFace();
  std::vector<TopoMeshEdge> e0;
  for (TopoMeshEdge e = m->firstEdge(); e; e = e.nextInList())
    e0.push_back(e);
  FaceMap fm;
  EdgeMap em;
  zo::unordered_set<TopoMeshVertex> vs;
  computeSubdivMeshInPlace(*m, 1, fm, em, vs);
  EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
  EXPECT_EQ(m->numVertices(), 9);
  EXPECT_EQ(m->numFaces(), 4);
  EXPECT_FALSE(f0.isDeleted());
  EXPECT_EQ(fm.size(), 4u);
  for (auto const& kv : fm)
    EXPECT_EQ(kv.second, f0);
  EXPECT_EQ(vs.size(), 4u);
  for (int i = 0; i < 4; ++i)
    expectNear(nthVertex(*m, i).point(), p.points[i], 0);
  EXPECT_EQ(em.size(), 8u);
  zo::unordered_map<TopoMeshEdge, int> hits;
  for (auto const& kv : em)
    ++hits[kv.second];
  for (TopoMeshEdge e : e0) {
    EXPECT_EQ(em.at(e), e);
    EXPECT_EQ(hits[e], 2);
  }
  // levels 0: identities, the set holds every vertex, nothing changes.
  std::string const before = zoTest::dumpTopoMesh(*m);
  computeSubdivMeshInPlace(*m, 0, fm, em, vs);
  EXPECT_EQ(zoTest::dumpTopoMesh(*m), before);
  EXPECT_EQ(fm.size(), 4u);
  EXPECT_EQ(static_cast<int>(em.size()), m->numEdges());
  for (auto const& kv : em)
    EXPECT_EQ(kv.first, kv.second);
  EXPECT_EQ(vs.size(), 9u);
}

// In place gives the positions of the new-mesh form within 1e-12 of the size, every handle of
// the call stays alive, and the maps lead to elements of the call.
TEST(TopoMeshSubdivideInPlace, EqualsNewMeshForm) {
  std::vector<std::pair<std::string, Polygons>> cases;
  cases.emplace_back("grid", quadGrid(3, 2));
  cases.emplace_back("mixed", mixedPatch());
  cases.emplace_back("torus", quadTorus(6, 4));
  Polygons cube;
  cube.points = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  cube.faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  cases.emplace_back("cube", cube);
  for (auto const& c : cases) {
    for (int levels : {1, 2}) {
      SCOPED_TRACE(c.first + " levels " + std::to_string(levels));
      auto m = buildTopoMesh(c.second);
      std::unique_ptr<TopoMesh> full(computeSubdivMesh(*m, levels));
      std::vector<TopoMeshVertex> vs0;
      std::vector<TopoMeshEdge> es0;
      std::vector<TopoMeshFace> fs0;
      for (TopoMeshVertex v = m->firstVertex(); v; v = v.nextInList())
        vs0.push_back(v);
      for (TopoMeshEdge e = m->firstEdge(); e; e = e.nextInList())
        es0.push_back(e);
      for (TopoMeshFace f = m->firstFace(); f; f = f.nextInList())
        fs0.push_back(f);
      FaceMap fm;
      EdgeMap em;
      zo::unordered_set<TopoMeshVertex> vset;
      computeSubdivMeshInPlace(*m, levels, fm, em, vset);
      EXPECT_EQ(zoTest::checkTopoMesh(*m), "");
      ASSERT_EQ(m->numVertices(), full->numVertices());
      EXPECT_EQ(m->numFaces(), full->numFaces());
      // Creation orders differ: each point must have its partner in the other mesh.
      std::vector<Point> a = positions(*m), b = positions(*full);
      double const tol = 1e-12 * extent(*full);
      for (Point const& q : a) {
        double best = 1e300;
        for (Point const& w : b)
          best = std::min(best, dist(q, w));
        EXPECT_LE(best, tol);
      }
      for (auto v : vs0)
        EXPECT_FALSE(v.isDeleted());
      for (auto e : es0)
        EXPECT_FALSE(e.isDeleted());
      for (auto f : fs0)
        EXPECT_FALSE(f.isDeleted());
      EXPECT_EQ(static_cast<int>(fm.size()), m->numFaces());
      for (auto const& kv : fm)
        EXPECT_TRUE(std::binary_search(fs0.begin(), fs0.end(), kv.second));
      zo::unordered_map<TopoMeshEdge, int> hits;
      for (auto const& kv : em)
        ++hits[kv.second];
      EXPECT_EQ(hits.size(), es0.size());
      for (auto const& kv : hits)
        EXPECT_EQ(kv.second, 1 << levels);
      EXPECT_EQ(vset.size(), vs0.size());
    }
  }
}

// One interior vertex of a 4 x 4 grid: its four quads form the patch, the result holds the 4 face
// points, 4 edge points and 1 vertex point with the 4 quads around it, mapped to their faces.
TEST(TopoMeshPartialSubdivide, OneInteriorVertex) {
  auto m = buildTopoMesh(quadGrid(4, 4));
  TopoMeshVertex const v = nthVertex(*m, 2 * 5 + 2);
  zo::unordered_set<TopoMeshEntity> sel{TopoMeshEntity(v)};
  FaceMap fm;
  EdgeMap em;
  VertexMap vm;
  std::unique_ptr<TopoMesh> r(computePartialSubdivMesh(sel, 1, fm, em, vm));
  ASSERT_TRUE(r);
  EXPECT_EQ(zoTest::checkTopoMesh(*r), "");
  EXPECT_EQ(r->numVertices(), 9);
  EXPECT_EQ(r->numFaces(), 4);
  ASSERT_EQ(vm.size(), 1u);
  EXPECT_EQ(vm.begin()->second, v);
  expectNear(vm.begin()->first.point(), v.point(), 1e-15);
  for (auto const& kv : fm) {
    TopoMeshFace const g = kv.second;
    EXPECT_EQ(g.mesh(), m.get());
    EXPECT_TRUE(g.adjacent(v));
  }
  for (auto const& kv : em)
    EXPECT_EQ(kv.second.mesh(), m.get());
  EXPECT_EQ(em.size(), 8u);
}

// A face of a closed cube: the patch is the face and its four neighbours, whose only interior
// vertices are the face's corners: 4 quads in the face, 2 in each neighbour. Where a vertex's
// ring lies inside the patch its point equals the full subdivision's.
TEST(TopoMeshPartialSubdivide, CubeFaceMatchesFull) {
  auto m = quadCube(-1, 1);
  TopoMeshFace const f = m->firstFace();
  zo::unordered_set<TopoMeshEntity> sel{TopoMeshEntity(f)};
  FaceMap fm, ffm;
  EdgeMap em, fem;
  VertexMap vm, fvm;
  std::unique_ptr<TopoMesh> r(computePartialSubdivMesh(sel, 1, fm, em, vm));
  std::unique_ptr<TopoMesh> full(computeSubdivMesh(*m, 1, ffm, fem, fvm));
  ASSERT_TRUE(r && full);
  EXPECT_EQ(r->numFaces(), 12);
  zo::map<TopoMeshFace, int> perFace;
  for (auto const& kv : fm)
    ++perFace[kv.second];
  EXPECT_EQ(perFace.size(), 5u);
  EXPECT_EQ(perFace[f], 4);
  ASSERT_EQ(vm.size(), 4u);
  for (auto const& kv : vm)
    expectNear(kv.first.point(), vertexPoint(ffm, fvm, kv.second), 1e-15);
  // Two levels shrink the region but keep the face's corners.
  FaceMap fm2;
  EdgeMap em2;
  VertexMap vm2;
  std::unique_ptr<TopoMesh> r2(computePartialSubdivMesh(sel, 2, fm2, em2, vm2));
  ASSERT_TRUE(r2);
  EXPECT_EQ(zoTest::checkTopoMesh(*r2), "");
  EXPECT_EQ(vm2.size(), 4u);
  for (auto const& kv : fm2)
    EXPECT_EQ(kv.second.mesh(), m.get());
}

// A single boundary vertex of an open sheet has no interior vertex in its patch: no faces.
TEST(TopoMeshPartialSubdivide, BoundaryVertexGivesNoFaces) {
  auto m = buildTopoMesh(quadGrid(3, 3));
  zo::unordered_set<TopoMeshEntity> sel{TopoMeshEntity(nthVertex(*m, 1))};
  std::unique_ptr<TopoMesh> r(computePartialSubdivMesh(sel, 1));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->numFaces(), 0);
}

// Flat grid: (0, 0, 1) at the interior vertices (rings counter-clockwise from +z) and at the
// boundary ones; a vertex without half-edges gets an invalid normal; old entries go.
TEST(TopoMeshSubdivNormals, FlatGrid) {
  Polygons g = quadGrid(3, 3);
  g.points.emplace_back(9, 9, 9);
  auto m = buildTopoMesh(g);
  zo::map<TopoMeshVertex, zoLinear::Normal> normals;
  auto other = quadCube(0, 1);
  normals[other->firstVertex()] = zoLinear::Normal(1, 0, 0);
  computeSubdivMeshNormals(*m, normals);
  ASSERT_EQ(static_cast<int>(normals.size()), m->numVertices());
  for (auto const& kv : normals) {
    if (kv.first.valence() == 0) {
      EXPECT_FALSE(kv.second.isValid());
      continue;
    }
    EXPECT_NEAR(kv.second.x, 0, 1e-12);
    EXPECT_NEAR(kv.second.y, 0, 1e-12);
    EXPECT_NEAR(std::fabs(kv.second.z), 1, 1e-12);
    if (!kv.first.onBoundary()) {
      EXPECT_NEAR(kv.second.z, 1, 1e-12);
    }
  }
}

// The limit normal at a vertex is within a degree of the surface normal around its vertex point
// four levels on, at vertices of valence 3, 4 and 5 (sign by orientation ignored).
TEST(TopoMeshSubdivNormals, MatchFourLevelsOn) {
  ZO_REQUIRE_MESHES();
  for (char const* file : {"cube_quad.obj", "torus_quad.obj"}) {
    SCOPED_TRACE(file);
    Polygons p;
    ASSERT_TRUE(readObjPolygons(zoTest::meshPath(file), p));
    auto m = buildTopoMesh(p);
    zo::map<TopoMeshVertex, zoLinear::Normal> normals;
    computeSubdivMeshNormals(*m, normals);
    FaceMap fm;
    EdgeMap em;
    VertexMap vm;
    std::unique_ptr<TopoMesh> r(computeSubdivMesh(*m, 4, fm, em, vm));
    ASSERT_TRUE(r);
    for (auto const& kv : vm) {
      zoLinear::Vector s;
      for (TopoMeshEdgeVertexIterator it(kv.first); TopoMeshEdge h = it.next();) {
        // Area-weighted normal of the ring face.
        TopoMeshFace const f = h.face();
        TopoMeshEdge e = f.firstEdge();
        for (int i = 0; i < f.numVertices(); ++i, e = e.next())
          s += zoLinear::cross(e.origin().point().asVector(), e.destination().point().asVector());
      }
      zoLinear::Normal const surface(s), limit = normals.at(kv.second);
      ASSERT_TRUE(limit.isValid());
      double const c = std::fabs(zoLinear::dot(surface, limit));
      EXPECT_GT(c, std::cos(M_PI / 180.0)) << "valence " << kv.second.valence();
    }
  }
}

// The new mesh pairs its quads by construction where the input's twins are opposite and lie in
// two faces (no meshTwin line), and falls back to meshTwin otherwise (same-direction twins, a
// face holding both halves of an edge). Either way every half-edge has the twin meshTwin gives
// the same faces without twins. Fixtures: boundaries and mixed sizes, a bow-tie vertex, an edge
// of three triangles (one left twinless), a torus, and the two fallback cases.
TEST(TopoMeshSubdivide, PairingMatchesMeshTwin) {
  struct Case {
    char const* name;
    Polygons p;
    bool constructed;
  };
  Polygons bow;
  bow.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  bow.faces = {{0, 1, 2}, {0, 3, 4}};
  Polygons fin; // three triangles on the edge 0-1
  fin.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}};
  fin.faces = {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}};
  Polygons same; // two triangles both running 0 -> 1
  same.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}};
  same.faces = {{0, 1, 2}, {0, 1, 3}};
  Polygons folded; // a face running 1 -> 2 and 2 -> 1
  folded.points = {{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}, {1, 1, 0}};
  folded.faces = {{0, 1, 2, 1, 3}};
  std::vector<Case> cases = {
      {"mixed", mixedPatch(), true},    {"bow-tie", bow, true},          {"fin", fin, true},
      {"torus", quadTorus(5, 4), true}, {"same direction", same, false}, {"folded", folded, false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = buildTopoMesh(c.p);
    std::unique_ptr<TopoMesh> r;
    {
      zoTest::DebugCapture capture(debugChannel());
      r.reset(computeSubdivMesh(*m, 1));
      EXPECT_EQ(capture.text().find("meshTwin") == std::string::npos, c.constructed)
          << capture.text();
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(zoTest::checkTopoMesh(*r, true), "");
    // The same faces over the same corners, paired by meshTwin: ids correspond one to one.
    TopoMesh plain;
    zo::vector<TopoMeshVertex> vs;
    for (TopoMeshVertex v = r->firstVertex(); v; v = v.nextInList())
      vs.push_back(plain.allocVertex(v.point()));
    for (TopoMeshFace f = r->firstFace(); f; f = f.nextInList()) {
      zo::vector<TopoMeshVertex> corners;
      TopoMeshEdge e = f.firstEdge();
      for (int i = 0; i < f.numVertices(); ++i, e = e.next())
        corners.push_back(vs[e.origin().id()]);
      plain.allocFace(corners);
    }
    meshTwin(plain);
    for (TopoMeshEdge e = r->firstEdge(); e; e = e.nextInList()) {
      TopoMeshEdge const p = plain.edgeFromId(e.id());
      ASSERT_EQ(static_cast<bool>(e.twin()), static_cast<bool>(p.twin())) << "half-edge " << e.id();
      if (e.twin()) {
        EXPECT_EQ(e.twin().id(), p.twin().id()) << "half-edge " << e.id();
      }
    }
  }
}
