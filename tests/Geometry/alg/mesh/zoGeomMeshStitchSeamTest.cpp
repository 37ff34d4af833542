#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshStitchSeam.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;
using namespace zoTest;
using zoLinear::Point;

namespace {

// A strip of n triangulated quads between rows y = y0 and y = y0 + 1 along x in [0, len],
// counter-clockwise from +z, appended to p. Returns the index of its first vertex; the bottom row
// is first + i, the top row first + n + 1 + i.
int addStrip(Polygons& p, int n, double len, double y0) {
  int const first = static_cast<int>(p.points.size());
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i <= n; ++i)
      p.points.emplace_back(len * i / n, y0 + row, 0.0);
  for (int i = 0; i < n; ++i) {
    int const a = first + i, b = a + 1, c = a + n + 2, d = a + n + 1;
    p.faces.push_back({a, b, c});
    p.faces.push_back({a, c, d});
  }
  return first;
}

std::vector<TopoMeshVertex> vertices(TopoMesh const& m) {
  std::vector<TopoMeshVertex> v;
  for (TopoMeshVertex x = m.firstVertex(); x; x = x.nextInList())
    v.push_back(x);
  return v;
}

int edgesBetween(TopoMeshVertex from, TopoMeshVertex to, bool forward) {
  int n = 0;
  for (TopoMeshBoundaryIterator it(from, forward); it.vertex() != to; ++n)
    if (!it.next())
      return -1;
  return n;
}

// Records each reported vertex and whether it was alive when reported.
struct RemovalLog {
  void on(TopoMeshVertex v) {
    reported.push_back(v);
    aliveWhenReported = aliveWhenReported && !v.isDeleted();
  }
  std::vector<TopoMeshVertex> reported;
  bool aliveWhenReported = true;
  zoRTB::SignalClient client;
};

// Every vertex of before that is gone was reported.
void expectDeletedReported(std::vector<TopoMeshVertex> const& before, RemovalLog const& log) {
  for (TopoMeshVertex v : before)
    if (v.isDeleted()) {
      EXPECT_NE(std::find(log.reported.begin(), log.reported.end(), v), log.reported.end())
          << "vertex " << v.id() << " went unreported";
    }
}

void connect(MeshStitchSeam& s, RemovalLog& log) {
  s.vertexRemovedSignal.addCallback(
      new zoRTB::FunctionArgMember<TopoMeshVertex, RemovalLog>(&log, &RemovalLog::on), log.client);
}

// The types of the TopoMesh notices a mesh sends.
struct NoticeLog {
  void listenTo(TopoMesh const& m) {
    m.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<EntityModification&, NoticeLog>(this, &NoticeLog::on), client);
  }
  void on(EntityModification& mod) {
    auto* t = dynamic_cast<TopoMeshModification*>(&mod);
    types.push_back(t ? t->getType() : -1);
  }
  std::vector<int> types;
  zoRTB::SignalClient client;
};

// A seam on m with its removal log and the mesh's notices recorded.
struct Rig {
  explicit Rig(TopoMesh& m) : seam(m) {
    notices.listenTo(m);
    connect(seam, log);
  }
  NoticeLog notices;
  MeshStitchSeam seam;
  RemovalLog log;
};

int boundaryLoops(TopoMesh const& m) {
  zo::vector<zo::vector<TopoMeshEdge>> loops;
  meshComputeBoundary(m, loops);
  return static_cast<int>(loops.size());
}

} // namespace

// Strip A (4 edges on its top row y = 0) below strip B (2 edges on its bottom row y = g):
//
//   B:  b1=(0,g) ------ (2,g) ------ b0=(4,g)
//   A:  a1=(0,0) -(1,0)- (2,0) -(3,0)- a0=(4,0)
//
// A's top boundary runs -x, B's bottom +x, so A forward from a0 and B backward from b0 both run
// -x. Zipping keeps A, moves b0, b1 onto a0, a1 and derives, pass by pass: t = 2 for (2,g) on
// (4,0)->(3,0), so B gains a vertex at (3,0); then t = 1 snaps (2,g) to (2,0); then B is
// exhausted and gains a vertex at (1,0). B ends with 4 edges over 5 vertices, 2 of them new: 16
// + 2 = 18 vertices; merging removes the 5 B vertices into A's: 13.
TEST(MeshStitchSeam, FacingStripsSampledDifferently) {
  for (bool merge : {false, true})
    for (bool longFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << "merge " << merge << " longFirst " << longFirst);
      double const g = 0.1;
      Polygons p;
      int const fa = addStrip(p, 4, 4.0, -1.0);
      int const fb = addStrip(p, 2, 4.0, g);
      auto m = buildTopoMesh(p);
      std::vector<TopoMeshVertex> v = vertices(*m);
      TopoMeshVertex const a0 = v[fa + 5 + 4], a1 = v[fa + 5], b0 = v[fb + 2], b1 = v[fb];
      Rig rig(*m);
      MeshStitchSeam& seam = rig.seam;
      RemovalLog& log = rig.log;
      NoticeLog& listener = rig.notices;
      if (longFirst)
        seam.stitch(a0, a1, b0, b1, 0.01, merge);
      else
        seam.stitch(b1, b0, a1, a0, 0.01, merge);
      EXPECT_EQ(seam.preservedA(), longFirst);
      EXPECT_EQ(checkTopoMesh(*m), "");
      EXPECT_EQ(listener.types, std::vector<int>{TopoMeshModification::Topology});
      EXPECT_TRUE(log.aliveWhenReported);
      for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(v[fa + 5 + i].point(), Point(i, 0, 0)) << "A keeps its geometry";
      if (!merge) {
        EXPECT_EQ(m->numVertices(), 18);
        EXPECT_EQ(edgesBetween(a0, a1, true), 4);
        EXPECT_EQ(edgesBetween(b0, b1, false), 4);
        std::vector<Point> sa, sb;
        for (TopoMeshBoundaryIterator it(a0, true); it.vertex() != a1 && it.next();)
          sa.push_back(it.vertex().point());
        for (TopoMeshBoundaryIterator it(b0, false); it.vertex() != b1 && it.next();)
          sb.push_back(it.vertex().point());
        EXPECT_EQ(sa, sb) << "the chains coincide vertex for vertex";
        EXPECT_TRUE(log.reported.empty());
        EXPECT_EQ(boundaryLoops(*m), 2);
      } else {
        EXPECT_EQ(m->numVertices(), 13);
        EXPECT_EQ(log.reported.size(), 5u);
        for (TopoMeshVertex r : log.reported)
          EXPECT_TRUE(r.isDeleted());
        expectDeletedReported(v, log);
        EXPECT_EQ(boundaryLoops(*m), 1);
        EXPECT_EQ(eulerCharacteristic(*m), 1);
      }
    }
}

// Equal counts whose B vertices sit on the A vertices (|t - 1| < tol): nothing is inserted, and
// the pair whose ends are already one vertex (the shared corner c of a slit) is not reported.
TEST(MeshStitchSeam, EqualCountsAndSharedCornerNotReported) {
  // Two triangle strips sharing the corner vertex c = (0,0): A below, B above; B's bottom row
  // repeats A's top row positions 1e-3 higher. A: a0 = (3,0) .. a1 = c; B: b0 = (3,1e-3) .. b1 = c.
  Polygons p;
  for (int i = 0; i <= 3; ++i)
    p.points.emplace_back(i, 0.0, 0.0); // 0..3 A top (index 0 is c)
  for (int i = 0; i <= 3; ++i)
    p.points.emplace_back(i, -1.0, 0.0); // 4..7 A bottom
  for (int i = 1; i <= 3; ++i)
    p.points.emplace_back(i, 1e-3, 0.0); // 8..10 B bottom (c shared)
  for (int i = 0; i <= 3; ++i)
    p.points.emplace_back(i, 1.0, 0.0); // 11..14 B top
  auto bottomB = [](int i) { return i == 0 ? 0 : 7 + i; };
  for (int i = 0; i < 3; ++i) {
    p.faces.push_back({4 + i, 5 + i, 1 + i});
    p.faces.push_back({4 + i, 1 + i, i});
    p.faces.push_back({bottomB(i), bottomB(i + 1), 12 + i});
    p.faces.push_back({bottomB(i), 12 + i, 11 + i});
  }
  auto m = buildTopoMesh(p);
  std::vector<TopoMeshVertex> v = vertices(*m);
  Rig rig(*m);
  MeshStitchSeam& seam = rig.seam;
  RemovalLog& log = rig.log;
  seam.stitch(v[3], v[0], v[10], v[0], 0.01, true);
  EXPECT_TRUE(seam.preservedA());
  EXPECT_EQ(checkTopoMesh(*m), "");
  // 15 vertices less the three B bottom vertices merged away; c is shared and not reported.
  EXPECT_EQ(m->numVertices(), 12);
  ASSERT_EQ(log.reported.size(), 3u);
  EXPECT_EQ(log.reported[0], v[10]);
  EXPECT_EQ(log.reported[1], v[9]);
  EXPECT_EQ(log.reported[2], v[8]);
  EXPECT_TRUE(log.aliveWhenReported);
  EXPECT_EQ(boundaryLoops(*m), 1);
}

// Where the chains turn apart the shorter side is contracted, and each contraction reports its
// vertex before it goes. A: a straight top row of 3 unit edges; B: 3 edges whose middle vertex
// hangs back so that B's first edge turns by more than 85 degrees from A's.
TEST(MeshStitchSeam, ContractionsAreReportedWhileTheVertexLives) {
  Polygons p;
  int const fa = addStrip(p, 3, 3.0, -1.0);
  int const fb = addStrip(p, 3, 3.0, 0.05);
  // Pull B's bottom vertex at x = 2 far up and back, so the edge from b0 = (3, .05) to it points
  // against A's direction and is shorter than A's edge.
  p.points[fb + 2] = Point(3.2, 0.5, 0.0);
  auto m = buildTopoMesh(p);
  std::vector<TopoMeshVertex> v = vertices(*m);
  Rig rig(*m);
  MeshStitchSeam& seam = rig.seam;
  RemovalLog& log = rig.log;
  int const before = m->numVertices();
  seam.stitch(v[fa + 4 + 3], v[fa + 4], v[fb + 3], v[fb], 0.01, false);
  EXPECT_EQ(checkTopoMesh(*m), "");
  EXPECT_TRUE(log.aliveWhenReported);
  EXPECT_FALSE(log.reported.empty());
  int deleted = 0;
  for (TopoMeshVertex r : log.reported)
    deleted += r.isDeleted() ? 1 : 0;
  EXPECT_EQ(deleted, static_cast<int>(log.reported.size()));
  expectDeletedReported(v, log);
  int const nA = edgesBetween(v[fa + 4 + 3], v[fa + 4], true);
  EXPECT_EQ(nA, edgesBetween(v[fb + 3], v[fb], false));
  // Each insertion adds a vertex and an edge to its chain, each contraction takes one of both
  // away, and both chains go from 3 edges to nA: the vertex count grows by 2 (nA - 3).
  EXPECT_EQ(m->numVertices(), before + 2 * (nA - 3));
}

// Both chains bulge towards each other at the same place, so zipping lays B's ear onto A's:
//
//   A:  q0=(0,1) ----------- q1=(2,1) ----------- q2=(4,1)      faces above the chain, the ear
//       p0=(0,0) - p1=(1,0) ------------- p3=(3,0) - p4=(4,0)   (p1, p2, p3) below chord p1-p3
//                           p2=(2,-.2)
//   B:  A mirrored about y = -0.025 (its ear tip r2 at (2, .15), its chord r1-r3), faces below.
//
// Every B vertex snaps onto its A vertex (t = 1, .93, .99 with tol 0.1). Merging pair 2 gives
// two edges p1-p3 with the ears between them folded onto each other: that pocket goes (2 faces,
// tip p2 reported and deleted) and the chords become one edge. Left: 16 - 5 merged - p2 = 10
// vertices, 12 - 2 = 10 faces, a disk (19 edges), 6 reports.
TEST(MeshStitchSeam, EarsFoldedOntoEachOtherAreCutAway) {
  Polygons p;
  std::vector<Point> const half = {{0, 0, 0}, {1, 0, 0}, {2, -0.2, 0}, {3, 0, 0},
                                   {4, 0, 0}, {0, 1, 0}, {2, 1, 0},    {4, 1, 0}};
  std::vector<std::vector<int>> const faces = {{0, 1, 5}, {1, 6, 5}, {1, 3, 6},
                                               {3, 7, 6}, {3, 4, 7}, {1, 2, 3}};
  for (Point const& q : half)
    p.points.push_back(q);
  for (Point const& q : half)
    p.points.emplace_back(q.x, -0.05 - q.y, 0.0);
  for (auto const& f : faces) {
    p.faces.push_back(f);
    p.faces.push_back({8 + f[0], 8 + f[2], 8 + f[1]}); // mirrored, so wound the other way
  }
  auto m = buildTopoMesh(p);
  std::vector<TopoMeshVertex> v = vertices(*m);
  Rig rig(*m);
  rig.seam.stitch(v[0], v[4], v[8], v[12], 0.1, true);
  EXPECT_EQ(checkTopoMesh(*m), "");
  EXPECT_EQ(m->numVertices(), 10);
  EXPECT_EQ(m->numFaces(), 10);
  EXPECT_EQ(eulerCharacteristic(*m), 1);
  EXPECT_EQ(boundaryLoops(*m), 1);
  EXPECT_TRUE(v[2].isDeleted());
  EXPECT_TRUE(rig.log.aliveWhenReported);
  EXPECT_EQ(rig.log.reported.size(), 6u);
  expectDeletedReported(v, rig.log);
  TopoMeshEdge const chord = m->findEdge(v[1], v[3]);
  ASSERT_TRUE(chord);
  EXPECT_EQ(chord.twin(), m->findEdge(v[3], v[1]));
  EXPECT_EQ(rig.notices.types, std::vector<int>{TopoMeshModification::Topology});
}

// A 7-edge loop (the rim of a fan disk, radius 1) inside a 12-edge one (the inner rim of an
// annulus, radius 1.05): the longer loop is A whichever is named first, and the merge leaves one
// boundary (the annulus's outer rim) on a disk.
TEST(MeshStitchSeam, CircularLoopsOfSevenAndTwelve) {
  for (bool twelveFirst : {true, false}) {
    SCOPED_TRACE(twelveFirst);
    Polygons p;
    p.points.emplace_back(0.0, 0.0, 0.0);
    for (int i = 0; i < 7; ++i)
      p.points.emplace_back(std::cos(2 * M_PI * i / 7), std::sin(2 * M_PI * i / 7), 0.0);
    for (int i = 0; i < 7; ++i)
      p.faces.push_back({0, 1 + i, 1 + (i + 1) % 7});
    for (int ring = 0; ring < 2; ++ring)
      for (int i = 0; i < 12; ++i) {
        double const r = ring == 0 ? 1.05 : 2.0;
        p.points.emplace_back(r * std::cos(2 * M_PI * i / 12), r * std::sin(2 * M_PI * i / 12),
                              0.0);
      }
    for (int i = 0; i < 12; ++i) {
      int const a = 8 + i, b = 8 + (i + 1) % 12, c = 20 + (i + 1) % 12, d = 20 + i;
      p.faces.push_back({a, b, c});
      p.faces.push_back({a, c, d});
    }
    auto m = buildTopoMesh(p);
    ASSERT_EQ(boundaryLoops(*m), 3);
    std::vector<TopoMeshVertex> v = vertices(*m);
    Rig rig(*m);
    MeshStitchSeam& seam = rig.seam;
    RemovalLog& log = rig.log;
    NoticeLog& listener = rig.notices;
    if (twelveFirst)
      seam.stitchCircular(v[8], v[1], 0.01, true);
    else
      seam.stitchCircular(v[1], v[8], 0.01, true);
    EXPECT_EQ(seam.preservedA(), twelveFirst);
    EXPECT_EQ(checkTopoMesh(*m), "");
    EXPECT_EQ(boundaryLoops(*m), 1);
    EXPECT_EQ(eulerCharacteristic(*m), 1);
    EXPECT_EQ(listener.types, std::vector<int>{TopoMeshModification::Topology});
    EXPECT_TRUE(log.aliveWhenReported);
    for (TopoMeshVertex r : log.reported)
      EXPECT_TRUE(r.isDeleted());
    expectDeletedReported(v, log);
    // The longer loop's vertices a = v[8] and m = v[14] (6 steps on) stay where they were.
    EXPECT_FALSE(v[8].isDeleted());
    EXPECT_FALSE(v[14].isDeleted());
    EXPECT_EQ(v[8].point(), p.points[8]);
  }
}

// Calls whose chains do not close are refused with the mesh untouched and no notice: an end on
// another loop, two vertices of one loop given to stitchCircular, an interior vertex, a stretch
// without edges.
TEST(MeshStitchSeam, ChainsThatDoNotCloseLeaveTheMeshUntouched) {
  Polygons p;
  int const fa = addStrip(p, 2, 2.0, -1.0);
  int const fb = addStrip(p, 2, 2.0, 0.1);
  p.points.emplace_back(1.0, 5.0, 0.0); // an isolated vertex
  auto m = buildTopoMesh(p);
  std::vector<TopoMeshVertex> v = vertices(*m);
  std::string const before = dumpTopoMesh(*m);
  NoticeLog listener;
  listener.listenTo(*m);
  MeshStitchSeam seam(*m);
  TopoMeshVertex const a0 = v[fa + 5], a1 = v[fa + 3], b0 = v[fb + 2], b1 = v[fb];
  seam.stitch(a0, b1, b0, b1, 0.01, true);               // a1 on the other loop
  seam.stitch(a0, a1, b0, a1, 0.01, true);               // b1 on the other loop
  seam.stitch(a0, a0, b0, b1, 0.01, true);               // A without edges
  seam.stitch(a0, a1, b0, TopoMeshVertex(), 0.01, true); // null end
  seam.stitch(a0, a1, b0, v.back(), 0.01, true);         // isolated vertex
  seam.stitchCircular(a0, a1, 0.01, true);               // one loop
  seam.stitchCircular(a0, TopoMeshVertex(), 0.01, true);
  EXPECT_EQ(dumpTopoMesh(*m), before);
  EXPECT_TRUE(listener.types.empty());
}

// A pair the half-edge mesh refuses to merge is skipped without a report: in the single triangle
// (v0, v1, v2), A = v1 -> v2 and B = v1 <- v0 share the corner v1 and lie in one face. The zip
// moves v0 onto v2; the merge of v1->v2 with v0->v1 is refused, so v0, which lives on, is not
// reported.
TEST(MeshStitchSeam, RefusedMergeReportsNothing) {
  Polygons p;
  p.points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
  p.faces = {{0, 1, 2}};
  auto m = buildTopoMesh(p);
  std::vector<TopoMeshVertex> v = vertices(*m);
  Rig rig(*m);
  MeshStitchSeam& seam = rig.seam;
  RemovalLog& log = rig.log;
  seam.stitch(v[1], v[2], v[1], v[0], 0.01, true);
  EXPECT_EQ(checkTopoMesh(*m), "");
  EXPECT_EQ(m->numVertices(), 3);
  EXPECT_TRUE(log.reported.empty());
  EXPECT_EQ(v[0].point(), Point(0, 1, 0));
}
