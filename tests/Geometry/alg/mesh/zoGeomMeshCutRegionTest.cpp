#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshCutRegion.h"
#include "support/zoTestMeshes.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;
using zoLinear::Point;

namespace {

using Pieces = zo::vector<zo::unordered_set<TopoMeshFace>>;

// An n x n grid of unit cells at z = 0, each cell two triangles counter-clockwise from +z,
// without the cells for which hole(i, j) holds; offset shifts it along x.
Polygons triGrid(int n, std::function<bool(int, int)> const& hole, double offset = 0,
                 Polygons p = {}) {
  int const first = static_cast<int>(p.points.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      p.points.emplace_back(offset + i, j, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (hole(i, j))
        continue;
      int const a = first + j * (n + 1) + i;
      p.faces.push_back({a, a + 1, a + n + 2});
      p.faces.push_back({a, a + n + 2, a + n + 1});
    }
  return p;
}

// k sectors and rings + 1 circles from radius r0 to r1, spaced geometrically so that the cells
// stay close to square.
Polygons polarAnnulus(int k, int rings, double r0, double r1) {
  Polygons p;
  for (int j = 0; j <= rings; ++j) {
    double const r = r0 * std::pow(r1 / r0, double(j) / rings);
    for (int i = 0; i < k; ++i)
      p.points.emplace_back(r * std::cos(2 * M_PI * i / k), r * std::sin(2 * M_PI * i / k), 0.0);
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < k; ++i) {
      int const a = j * k + i, b = j * k + (i + 1) % k, c = b + k, d = a + k;
      p.faces.push_back({a, b, c});
      p.faces.push_back({a, c, d});
    }
  return p;
}

double radius(Point const& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Every face of the mesh in exactly one piece; returns the piece of each face by id.
std::vector<int> checkPartition(TopoMesh const& m, Pieces const& pieces) {
  std::vector<int> pieceOf;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    if (f.id() >= pieceOf.size())
      pieceOf.resize(f.id() + 1, -1);
  std::size_t total = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (TopoMeshFace f : pieces[i]) {
      EXPECT_EQ(pieceOf[f.id()], -1) << "face " << f.id() << " in two pieces";
      pieceOf[f.id()] = static_cast<int>(i);
      ++total;
    }
  EXPECT_EQ(total, static_cast<std::size_t>(m.numFaces()));
  return pieceOf;
}

} // namespace

// One loop (a disk) gives one piece of every face. Two disjoint disks have two loops that no
// cut can join (the field of one disk is flat): the chain stops, finishOff accepts two loops
// without cut ends, and the pieces are the two disks, in face order.
TEST(CutRegion, OneLoopPerComponentGivesTheComponents) {
  auto none = [](int, int) { return false; };
  auto one = buildTopoMesh(triGrid(3, none));
  Pieces pieces;
  CutRegion r1(*one);
  EXPECT_TRUE(r1.cutIt(pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), 18u);
  auto two = buildTopoMesh(triGrid(2, none, 5.0, triGrid(2, none)));
  CutRegion r2(*two);
  EXPECT_EQ(r2.id(two->firstVertex()), -1) << "no id before preprocess";
  EXPECT_TRUE(r2.cutIt(pieces));
  EXPECT_EQ(r2.id(two->firstVertex()), 0);
  EXPECT_EQ(r2.id(TopoMeshVertex()), -1);
  EXPECT_EQ(r2.id(one->firstVertex()), -1) << "a vertex of another mesh has no id";
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 8u);
  EXPECT_EQ(pieces[1].size(), 8u);
}

// An annulus: the first cut runs from loop 0 to loop 1, the closing cut from loop 1 back,
// starting opposite the first cut's end there; the two lines split it into 2 pieces, each face
// in one, and the faces on the two sides of every edge between pieces meet on cut vertices.
// Running cutIt again gives the same pieces.
TEST(CutRegion, AnnulusInTwoPieces) {
  int const k = 24;
  Polygons p = polarAnnulus(k, 6, 1.0, 2.0);
  auto m = buildTopoMesh(p);
  CutRegion region(*m);
  ASSERT_EQ(region.loops().size(), 2u);
  for (int run = 0; run < 2; ++run) {
    Pieces pieces;
    ASSERT_TRUE(region.cutIt(pieces));
    ASSERT_EQ(pieces.size(), 2u);
    std::vector<int> const pieceOf = checkPartition(*m, pieces);
    for (TopoMeshEdge e = m->firstEdge(); e; e = e.nextInList())
      if (e.twin() && pieceOf[e.face().id()] != pieceOf[e.twin().face().id()]) {
        EXPECT_TRUE(region.onCut(e.origin()));
        EXPECT_TRUE(region.onCut(e.destination()));
      }
    auto const& loops = region.loops();
    ASSERT_EQ(loops[0].cutEnds.size(), 2u);
    ASSERT_EQ(loops[1].cutEnds.size(), 2u);
    EXPECT_EQ(loops[0].cutEnds[0].otherLoop, 1);
    int const n1 = static_cast<int>(loops[1].vertices.size());
    EXPECT_EQ(loops[1].cutEnds[1].here, (n1 / 2 + loops[1].cutEnds[0].here) % n1);
    EXPECT_EQ(loops[1].cutEnds[1].otherLoop, 0);
    Pieces again;
    ASSERT_TRUE(region.cutIt(again));
    EXPECT_EQ(again, pieces);
    EXPECT_EQ(region.loops()[0].cutEnds.size(), 2u) << "a second run starts afresh";
  }
  // An isolated vertex (left by deleted faces) has no row in the system: the field and the
  // pieces are those of the annulus alone.
  Pieces plain;
  ASSERT_TRUE(region.cutIt(plain));
  p.points.emplace_back(0.0, 0.0, 0.0);
  auto withIsolated = buildTopoMesh(p);
  CutRegion r2(*withIsolated);
  Pieces pieces;
  ASSERT_TRUE(r2.cutIt(pieces));
  ASSERT_EQ(pieces.size(), plain.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    EXPECT_EQ(pieces[i].size(), plain[i].size());
}

// The harmonic field of an annulus with 0 on the circle of radius r0 and 1 on that of r1 is
// log(r / r0) / log(r1 / r0); the cotangent Laplacian on a fine polar grid follows it within
// the discretisation error (here a few thousandths).
TEST(CutRegion, FieldFollowsTheLogarithmOnAPolarAnnulus) {
  double const r0 = 1.0, r1 = 3.0;
  auto m = buildTopoMesh(polarAnnulus(96, 32, r0, r1));
  CutRegion region(*m);
  ASSERT_TRUE(region.preprocess());
  int const inner = radius(region.loops()[0].vertices[0].point()) < 2 ? 0 : 1;
  zoUtil::BitField targets(2);
  targets.setBit(1 - inner);
  region.setupScalarField(inner, targets);
  double worst = 0;
  for (TopoMeshVertex v = m->firstVertex(); v; v = v.nextInList()) {
    double const expected = std::log(radius(v.point()) / r0) / std::log(r1 / r0);
    worst = std::max(worst, std::fabs(region.value(v) - expected));
  }
  EXPECT_LT(worst, 5e-3);
  EXPECT_GT(worst, 0.0);
}

// A 12 x 12 grid with three square holes, of which loop 0 is the outer rim: the chain goes from
// loop 0 to the loop nearest to it, from there to the nearest unvisited one, and so on, as
// computed here by brute force; the cuts end with a partition of all faces.
TEST(CutRegion, DiskWithThreeHolesChainsByNearestLoop) {
  auto holes = [](int i, int j) {
    return (i == 2 && j == 2) || (i == 8 && j == 3) || (i == 5 && j == 9);
  };
  auto m = buildTopoMesh(triGrid(12, holes));
  CutRegion region(*m);
  auto const& loops = region.loops();
  ASSERT_EQ(loops.size(), 4u);
  Pieces pieces;
  ASSERT_TRUE(region.cutIt(pieces));
  checkPartition(*m, pieces);
  auto dist = [&](int a, int b) {
    double d = std::numeric_limits<double>::max();
    for (TopoMeshVertex v : loops[a].vertices)
      for (TopoMeshVertex w : loops[b].vertices)
        d = std::min(d, (v.point() - w.point()).length());
    return d;
  };
  std::vector<bool> visited(4, false);
  visited[0] = true;
  int a = 0;
  std::vector<int> chain;
  for (int step = 0; step < 3; ++step) {
    int best = -1;
    for (int i = 0; i < 4; ++i)
      if (!visited[i] && (best < 0 || dist(a, i) < dist(a, best)))
        best = i;
    chain.push_back(best);
    visited[best] = true;
    a = best;
  }
  // The first cut end of each loop in the chain leads back to its predecessor.
  int prev = 0;
  for (int l : chain) {
    ASSERT_FALSE(loops[l].cutEnds.empty());
    EXPECT_EQ(loops[l].cutEnds[0].otherLoop, prev);
    prev = l;
  }
  for (auto const& l : loops)
    EXPECT_GE(l.cutEnds.size(), 2u);
}

// A genus-3 surface with 106 holes: cutIt ends, and when it succeeds the pieces are a partition.
TEST(CutRegion, ElephantWithHolesEnds) {
  ZO_REQUIRE_MESHES();
  Polygons p;
  ASSERT_TRUE(readObjPolygons(zoTest::meshPath("elephant-with-holes.obj"), p));
  auto m = buildTopoMesh(p);
  CutRegion region(*m);
  ASSERT_EQ(region.loops().size(), 106u);
  Pieces pieces;
  bool const ok = region.cutIt(pieces);
  std::cout << "elephant-with-holes: cutIt " << ok << ", " << pieces.size() << " pieces\n";
  if (ok)
    checkPartition(*m, pieces);
  else
    EXPECT_TRUE(pieces.empty());
}

// Three disjoint disks: no walk can start (each field is flat on the source's disk), so no cut
// is recorded, finishOff finds loop 0 without cut ends and cutIt fails with no pieces; a field
// without targets is flat everywhere and its walk fails too.
TEST(CutRegion, LoopsThatCannotBeJoinedFail) {
  auto none = [](int, int) { return false; };
  auto m = buildTopoMesh(triGrid(2, none, 10.0, triGrid(2, none, 5.0, triGrid(2, none))));
  CutRegion region(*m);
  ASSERT_EQ(region.loops().size(), 3u);
  Pieces pieces(1);
  EXPECT_FALSE(region.cutIt(pieces));
  EXPECT_TRUE(pieces.empty());
  for (auto const& l : region.loops())
    EXPECT_TRUE(l.cutEnds.empty());
  int hit = -7;
  EXPECT_FALSE(region.buildCutAnyTarget(0, hit, false));
  EXPECT_EQ(hit, -7);
  EXPECT_FALSE(region.buildCutSpecificTarget(0, 0, -1)) << "a loop is no target of itself";
  EXPECT_FALSE(region.buildCutSpecificTarget(0, 3, -1)) << "no loop 3";

  auto annulus = buildTopoMesh(polarAnnulus(12, 3, 1.0, 2.0));
  CutRegion r2(*annulus);
  r2.preprocess();
  r2.setupScalarField(0, zoUtil::BitField(2));
  int h = -1, start = -1, end = -1;
  EXPECT_FALSE(r2.doGradientWalk(0, h, start, end));
  EXPECT_EQ(h, -1);
}
