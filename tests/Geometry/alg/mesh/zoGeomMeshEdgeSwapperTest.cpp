#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

using Criterion = void (*)(TopoMeshEdge, bool&);
using EdgeSet = zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>>;

// Two triangles over the edge a->b: (a, b, c) and (b, a, d), paired. The flip gives c-d.
struct Quad {
  TopoMeshVertex a, b, c, d;
  TopoMeshEdge e; // a -> b
};

Quad buildQuad(TopoMesh& m, Point const& a, Point const& b, Point const& c, Point const& d) {
  Quad q;
  q.a = m.allocVertex(a);
  q.b = m.allocVertex(b);
  q.c = m.allocVertex(c);
  q.d = m.allocVertex(d);
  m.allocTriangle(q.a, q.b, q.c);
  m.allocTriangle(q.b, q.a, q.d);
  meshTwin(m);
  q.e = m.findEdge(q.a, q.b);
  return q;
}

bool joined(TopoMesh const& m, TopoMeshVertex x, TopoMeshVertex y) {
  return m.findEdge(x, y) || m.findEdge(y, x);
}

void connect(MeshEdgeSwapper& s, Criterion fn) {
  s.getVetoSignal().addCallback(new MeshEdgeSwapper::VetoGlobal(fn));
}

bool vetoes(Criterion fn, TopoMeshEdge e) {
  bool veto = false;
  fn(e, veto);
  return veto;
}

// A grid of cells x cells unit squares in the plane z = 0, each split by its diagonal
// (i, j)-(i+1, j+1); vertex (i, j) is number j * (cells + 1) + i. With noise > 0 every vertex is
// moved by up to noise in x and y (and noise / 4 in z) by a fixed pseudo-random sequence.
std::vector<TopoMeshVertex> buildGrid(TopoMesh& m, int cells, double noise) {
  std::uint64_t state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  };
  std::vector<TopoMeshVertex> v;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      double const dx = noise * next(), dy = noise * next(), dz = 0.25 * noise * next();
      v.push_back(m.allocVertex(Point(i + dx, j + dy, dz)));
    }
  auto at = [&](int i, int j) { return v[static_cast<std::size_t>(j * (cells + 1) + i)]; };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      m.allocTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      m.allocTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  meshTwin(m);
  return v;
}

bool allTriangles(TopoMesh const& m) {
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    if (f.numVertices() != 3)
      return false;
  return true;
}

// Records the order of the calls it gets; vetoes when told to.
struct Recorder {
  std::vector<int>* log;
  int id;
  bool veto;
  void call(TopoMeshEdge, bool& v) {
    log->push_back(id);
    if (veto)
      v = true;
  }
};

zoRTB::SignalBase::ConnectionId connectRecorder(MeshEdgeSwapper& s, Recorder& r) {
  return s.getVetoSignal().addCallback(
      new zoRTB::Function2ArgsMember<TopoMeshEdge, bool&, Recorder>(&r, &Recorder::call));
}

} // namespace

TEST(MeshEdgeSwapper, NoCriterionFlipsNothing) {
  // A rhombus on its long diagonal, which every criterion here would let flip.
  TopoMesh m;
  Quad const q = buildQuad(m, Point(-2, 0, 0), Point(2, 0, 0), Point(0, 1, 0), Point(0, -1, 0));
  std::string const before = zoTest::dumpTopoMesh(m);
  zoTest::TopoNoticeCounter notices(m);
  EdgeSet const both{q.e, q.e.twin()};

  MeshEdgeSwapper never; // the signal was never requested
  MeshEdgeSwapper empty;
  empty.getVetoSignal();
  MeshEdgeSwapper cleared;
  connect(cleared, &MeshEdgeSwapper::minimizeOppositeAngleSum);
  cleared.clearVetoSignal();
  zoRTB::SignalBase* const fresh = &cleared.getVetoSignal();
  EXPECT_EQ(&cleared.getVetoSignal(), fresh);
  EXPECT_FALSE(fresh->isConnected());

  for (MeshEdgeSwapper* s : {&never, &empty, &cleared}) {
    EXPECT_FALSE(s->shouldSwap(q.e));
    EXPECT_EQ(meshSwapEdgesOnce(m, *s), 0);
    EXPECT_EQ(meshSwapEdgesRepeatedly(m, *s), 0);
    EXPECT_EQ(meshSwapEdgesOnce(m, both, *s), 0);
    EXPECT_EQ(meshSwapEdgesRepeatedly(m, both, *s), 0);
  }
  EXPECT_EQ(notices.count(), 0);
  EXPECT_EQ(zoTest::dumpTopoMesh(m), before);
}

TEST(MeshEdgeSwapper, EveryActiveCallbackIsAskedInOrderAndAnyVetoWins) {
  TopoMesh m;
  Quad const q = buildQuad(m, Point(-2, 0, 0), Point(2, 0, 0), Point(0, 1, 0), Point(0, -1, 0));
  std::vector<int> log;
  Recorder first{&log, 1, true}, second{&log, 2, false}, third{&log, 3, false};
  MeshEdgeSwapper s;
  connectRecorder(s, first);
  zoRTB::SignalBase::ConnectionId const idSecond = connectRecorder(s, second);
  connectRecorder(s, third);

  // The first vetoes; the later ones are still asked.
  EXPECT_FALSE(s.shouldSwap(q.e));
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));

  // A blocked item is skipped; without the vetoing one the flip is allowed.
  for (auto const& item : *s.getVetoSignal().connections())
    if (item->id() == idSecond)
      item->block();
  first.veto = false;
  log.clear();
  EXPECT_TRUE(s.shouldSwap(q.e));
  EXPECT_EQ(log, (std::vector<int>{1, 3}));

  // A boundary half-edge is refused before any callback runs; so are null handles.
  log.clear();
  TopoMeshEdge const boundary = m.findEdge(q.b, q.c);
  ASSERT_TRUE(boundary);
  ASSERT_FALSE(boundary.twin());
  EXPECT_FALSE(s.shouldSwap(boundary));
  EXPECT_FALSE(s.shouldSwap(TopoMeshEdge()));
  EXPECT_TRUE(log.empty());

  // The veto signal is untyped: a callback of another kind is passed over, not miscalled.
  struct Other : zoRTB::FunctionArg<int> {
    void operator()(int) override { ++calls; }
    int calls = 0;
  };
  Other* other = new Other;
  s.getVetoSignal().addCallback(other);
  log.clear();
  EXPECT_TRUE(s.shouldSwap(q.e));
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  EXPECT_EQ(other->calls, 0);
}

// Each criterion on hand-made quads: e = A->B in (A, B, C), twin in (B, A, D).
struct QuadCase {
  char const* name;
  Criterion criterion;
  Point a, b, c, d;
  bool veto;
};

TEST(MeshEdgeSwapper, CriteriaOnHandMadeQuads) {
  Criterion const delaunay = &MeshEdgeSwapper::minimizeOppositeAngleSum;
  Criterion const foldover = &MeshEdgeSwapper::preventFoldover;
  Criterion const features = &MeshEdgeSwapper::preserveFeatures;
  // The roof A = (-1, 0, 0), B = (1, 0, 0), C = (0, 1, h), D = (0, -1, h): across AB the normals
  // (0, -h, 1) and (0, h, 1) meet at 2 atan(h), a valley (D lies above the plane of ABC), so the
  // signed angle is -2 atan(h); across CD they are (-h, 0, 1) and (h, 0, 1), a ridge of
  // +2 atan(h). The flip changes the signed angle by 4 atan(h): 2.5 degrees at
  // h = tan(2.5 degrees / 4).
  double const hLimit = std::tan(0.04363323129985824 / 4.0);
  std::vector<QuadCase> const cases = {
      // Rhombus split along its long diagonal: the angles at C and D are obtuse, so it flips.
      {"rhombus on its long diagonal", delaunay, Point(-2, 0, 0), Point(2, 0, 0), Point(0, 1, 0),
       Point(0, -1, 0), false},
      {"rhombus on its short diagonal", delaunay, Point(0, -1, 0), Point(0, 1, 0), Point(-2, 0, 0),
       Point(2, 0, 0), true},
      // All four angles of a square are exactly pi/2, so the sums are equal, and equal vetoes.
      {"square", delaunay, Point(0, 0, 0), Point(1, 1, 0), Point(0, 1, 0), Point(1, 0, 0), true},
      {"convex quad", foldover, Point(0, 0, 0), Point(2, 0, 0), Point(1, 1, 0), Point(1, -1, 0),
       false},
      // Reflex at A: the new triangle (A, D, C) turns over.
      {"non-convex quad", foldover, Point(0, 0, 0), Point(4, 0, 0), Point(-1, 1, 0),
       Point(-1, -1, 0), true},
      // B lies on CD: the new triangle (C, D, B) is degenerate.
      {"degenerate new triangle", foldover, Point(-1, 0, 0), Point(1, 0, 0), Point(1, 1, 0),
       Point(1, -1, 0), true},
      {"flat quad", features, Point(-1, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, -1, 0),
       false},
      {"roof just below 2.5 degrees", features, Point(-1, 0, 0), Point(1, 0, 0),
       Point(0, 1, 0.99 * hLimit), Point(0, -1, 0.99 * hLimit), false},
      {"roof just above 2.5 degrees", features, Point(-1, 0, 0), Point(1, 0, 0),
       Point(0, 1, 1.01 * hLimit), Point(0, -1, 1.01 * hLimit), true},
      {"steep roof", features, Point(-1, 0, 0), Point(1, 0, 0), Point(0, 1, 1), Point(0, -1, 1),
       true},
      // C on the line AB: the triangle before the flip has no normal.
      {"degenerate old triangle", features, Point(-1, 0, 0), Point(1, 0, 0), Point(3, 0, 0),
       Point(0, -1, 0), true},
      // Both ends of the interior diagonal lie on the boundary of a lone quad.
      {"lone quad", &MeshEdgeSwapper::preserveBoundary, Point(-2, 0, 0), Point(2, 0, 0),
       Point(0, 1, 0), Point(0, -1, 0), true},
  };
  for (QuadCase const& c : cases) {
    SCOPED_TRACE(c.name);
    TopoMesh m;
    Quad const q = buildQuad(m, c.a, c.b, c.c, c.d);
    ASSERT_TRUE(q.e.twin());
    EXPECT_EQ(vetoes(c.criterion, q.e), c.veto);
    // The same through the signal, and a pass flips exactly when allowed.
    MeshEdgeSwapper s;
    connect(s, c.criterion);
    EXPECT_EQ(s.shouldSwap(q.e), !c.veto);
    zoTest::TopoNoticeCounter notices(m);
    EXPECT_EQ(meshSwapEdgesOnce(m, s), c.veto ? 0 : 1);
    EXPECT_EQ(joined(m, q.c, q.d), !c.veto);
    EXPECT_EQ(joined(m, q.a, q.b), c.veto);
    EXPECT_EQ(notices.count(), c.veto ? 0 : 1);
    EXPECT_EQ(zoTest::checkTopoMesh(m), "");
    // A half-edge without a twin is vetoed by every criterion.
    TopoMeshEdge const open = m.findEdge(q.b, q.c);
    ASSERT_TRUE(open && !open.twin());
    EXPECT_TRUE(vetoes(c.criterion, open));
  }
}

TEST(MeshEdgeSwapper, PreserveBoundaryLooksAtTheEndsAndTheOppositeCorners) {
  // 3 x 3 cells, vertex (i, j) = v[4 j + i]; the inner vertices are (1..2, 1..2).
  TopoMesh m;
  std::vector<TopoMeshVertex> const v = buildGrid(m, 3, 0.0);
  auto at = [&](int i, int j) { return v[static_cast<std::size_t>(4 * j + i)]; };
  struct Case {
    char const* name;
    TopoMeshEdge e;
    bool veto;
  };
  std::vector<Case> const cases = {
      // Both ends inside, opposite corners (2, 1) and (1, 2) inside.
      {"inner diagonal", m.findEdge(at(1, 1), at(2, 2)), false},
      // One end on the boundary, but both opposite corners (1, 0) and (0, 1) are.
      {"corner diagonal", m.findEdge(at(0, 0), at(1, 1)), true},
      // Both ends inside; the opposite corners (2, 2) inside and (1, 0) on the boundary.
      {"inner row edge", m.findEdge(at(1, 1), at(2, 1)), false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.e);
    ASSERT_TRUE(c.e.twin());
    EXPECT_EQ(vetoes(&MeshEdgeSwapper::preserveBoundary, c.e), c.veto);
  }
}

TEST(MeshEdgeSwapper, RepeatedSweepsEqualPassesUntilNoneFlips) {
  // Delaunay flipping on a noisy grid ends by itself; the bound must not change the result, so
  // it is compared with single passes run until one flips nothing.
  for (int const cells : {6, 20}) {
    SCOPED_TRACE(cells);
    TopoMesh reference;
    buildGrid(reference, cells, 0.45);
    MeshEdgeSwapper s;
    connect(s, &MeshEdgeSwapper::minimizeOppositeAngleSum);
    connect(s, &MeshEdgeSwapper::preventFoldover);
    int expected = 0, passes = 0;
    for (int flips = 1; flips > 0 && passes < 1000; ++passes) {
      flips = meshSwapEdgesOnce(reference, s);
      expected += flips;
    }
    ASSERT_LT(passes, 1000);
    ASSERT_GT(passes, 2);

    TopoMesh m;
    buildGrid(m, cells, 0.45);
    zoTest::TopoNoticeCounter notices(m);
    zoTest::DebugCapture capture(debugChannel());
    EXPECT_EQ(meshSwapEdgesRepeatedly(m, s), expected);
    // A sweep that ends by itself prints nothing.
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(notices.types, (std::vector<int>{1}));
    EXPECT_EQ(zoTest::dumpTopoMesh(m), zoTest::dumpTopoMesh(reference));
    EXPECT_EQ(zoTest::checkTopoMesh(m), "");
    EXPECT_EQ(meshSwapEdgesOnce(m, s), 0);
  }
}

TEST(MeshEdgeSwapper, SweepsEndWhereACriterionFlipsBackAndForth) {
  // On a flat grid every convex quad passes preventFoldover (or preserveFeatures), and so does
  // its flip: passes never run out of flips. The sweep must still end, in a valid mesh.
  for (Criterion const fn :
       {&MeshEdgeSwapper::preventFoldover, &MeshEdgeSwapper::preserveFeatures}) {
    TopoMesh m;
    buildGrid(m, 8, 0.0);
    int const euler = zoTest::eulerCharacteristic(m);
    MeshEdgeSwapper s;
    connect(s, fn);
    zoTest::TopoNoticeCounter notices(m);
    zoTest::DebugCapture capture(debugChannel());
    int const flips = meshSwapEdgesRepeatedly(m, s);
    EXPECT_GE(flips, 1000);
    EXPECT_EQ(capture.text(), "meshSwapEdgesRepeatedly: stopped at the limit of 1000 passes\n");
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(zoTest::checkTopoMesh(m), "");
    EXPECT_TRUE(allTriangles(m));
    EXPECT_EQ(zoTest::eulerCharacteristic(m), euler);
    // It stopped for the limit, not for want of flips.
    EXPECT_GT(meshSwapEdgesOnce(m, s), 0);
  }
}

TEST(MeshEdgeSwapper, SetPassesTryExactlyTheGivenHalfEdges) {
  // A flat 2 x 2 grid under preserveFeatures, which lets every quad flip.
  TopoMesh m;
  std::vector<TopoMeshVertex> const v = buildGrid(m, 2, 0.0);
  auto at = [&](int i, int j) { return v[static_cast<std::size_t>(3 * j + i)]; };
  MeshEdgeSwapper s;
  connect(s, &MeshEdgeSwapper::preserveFeatures);
  TopoMeshEdge const diag = m.findEdge(at(0, 0), at(1, 1));
  TopoMeshEdge const boundary = m.findEdge(at(0, 0), at(1, 0));
  TopoMesh other;
  Quad const foreign =
      buildQuad(other, Point(-2, 0, 0), Point(2, 0, 0), Point(0, 1, 0), Point(0, -1, 0));
  ASSERT_TRUE(diag && boundary && !boundary.twin());

  // One half-edge of the diagonal, a boundary half-edge, a null and a foreign handle: only the
  // diagonal flips, to (1, 0)-(0, 1).
  std::string const otherBefore = zoTest::dumpTopoMesh(other);
  EXPECT_EQ(meshSwapEdgesOnce(m, EdgeSet{diag, boundary, TopoMeshEdge(), foreign.e}, s), 1);
  EXPECT_TRUE(joined(m, at(1, 0), at(0, 1)));
  EXPECT_FALSE(joined(m, at(0, 0), at(1, 1)));
  EXPECT_EQ(zoTest::dumpTopoMesh(other), otherBefore);

  // Both halves of an edge are both tried: the second flip turns the new diagonal back.
  EdgeSet const both{diag, diag.twin()};
  EXPECT_EQ(meshSwapEdgesOnce(m, both, s), 2);
  EXPECT_TRUE(joined(m, at(1, 0), at(0, 1)));

  // So every pass over both halves flips twice and never runs out of flips: the sweep ends all
  // the same, at the pass limit, with one notice and the same diagonal.
  zoTest::TopoNoticeCounter notices(m);
  zoTest::DebugCapture capture(debugChannel());
  EXPECT_EQ(meshSwapEdgesRepeatedly(m, both, s), 2000);
  EXPECT_EQ(capture.text(), "meshSwapEdgesRepeatedly: stopped at the limit of 1000 passes\n");
  EXPECT_EQ(notices.count(), 1);
  EXPECT_TRUE(joined(m, at(1, 0), at(0, 1)));
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}
