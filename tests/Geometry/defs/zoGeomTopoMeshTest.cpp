#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

// Pairs every twinless half-edge with the twinless half-edge running back between its ends.
void pairTwins(TopoMesh& m) {
  for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList()) {
    if (h.twin())
      continue;
    TopoMeshEdge t = m.findEdge(h.destination(), h.origin());
    if (t && !t.twin())
      m.setTwins(h, t);
  }
}

// 3 x 3 vertices v[x + 3y] at (x, y, 0); each unit square (a, b / c, d with a lower left) is
// split along a-d into (a, b, d) and (a, d, c), counter-clockwise seen from +z:
//
//   6---7---8
//   | / | / |
//   3---4---5      4 is interior (valence 6), the other eight lie on the boundary.
//   | / | / |
//   0---1---2
struct Grid {
  TopoMesh m;
  zo::vector<TopoMeshVertex> v;
  Grid() {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        v.push_back(m.allocVertex(Point(x, y, 0)));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        int const a = x + 3 * y, b = a + 1, c = a + 3, d = a + 4;
        m.allocTriangle(v[a], v[b], v[d]);
        m.allocTriangle(v[a], v[d], v[c]);
      }
    pairTwins(m);
  }
};

// Two triangles over the unit square sharing the diagonal 0-2:  3---2
//   (0, 1, 2) and (0, 2, 3).                                     | / |
//                                                                0---1
struct TwoTriangles {
  TopoMesh m;
  zo::vector<TopoMeshVertex> v;
  TopoMeshFace f0, f1;
  TwoTriangles() {
    v = {m.allocVertex(Point(0, 0, 0)), m.allocVertex(Point(1, 0, 0)),
         m.allocVertex(Point(1, 1, 0)), m.allocVertex(Point(0, 1, 0))};
    f0 = m.allocTriangle(v[0], v[1], v[2]);
    f1 = m.allocTriangle(v[0], v[2], v[3]);
    pairTwins(m);
  }
};

// A closed fan: centre c at the origin, n rim vertices on the unit circle, triangles
// (c, r_i, r_i+1), plus nothing else, so c is interior with valence n and the rim is boundary.
struct Fan {
  TopoMesh m;
  TopoMeshVertex c;
  zo::vector<TopoMeshVertex> rim;
  explicit Fan(int n) {
    c = m.allocVertex(Point(0, 0, 0));
    for (int i = 0; i < n; ++i) {
      double const a = 2.0 * 3.141592653589793 * i / n;
      rim.push_back(m.allocVertex(Point(std::cos(a), std::sin(a), 0)));
    }
    for (int i = 0; i < n; ++i)
      m.allocTriangle(c, rim[i], rim[(i + 1) % n]);
    pairTwins(m);
  }
};

// The corners of f from its first half-edge.
zo::vector<TopoMeshVertex> corners(TopoMeshFace f) {
  zo::vector<TopoMeshVertex> out;
  TopoMeshEdge h = f.firstEdge();
  for (int i = 0; i < f.numVertices(); ++i, h = h.next())
    out.push_back(h.origin());
  return out;
}

// The corners of f as a cycle starting at its smallest handle, to compare faces up to rotation.
zo::vector<std::uint32_t> cycle(TopoMeshFace f) {
  zo::vector<std::uint32_t> ids;
  for (TopoMeshVertex v : corners(f))
    ids.push_back(v.id());
  std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::multiset<zo::vector<std::uint32_t>> faceCycles(TopoMesh const& m) {
  std::multiset<zo::vector<std::uint32_t>> out;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    out.insert(cycle(f));
  return out;
}

using Ids = zo::vector<std::uint32_t>;

} // namespace

// ---- allocation, handles and lists ----

TEST(TopoMesh, FaceAllocationKeepsCornerOrderAndLeavesTwinsUnset) {
  TopoMesh m;
  zo::vector<TopoMeshVertex> v;
  for (int i = 0; i < 5; ++i)
    v.push_back(m.allocVertex(Point(i, i * i, 0)));
  TopoMeshFace const t = m.allocTriangle(v[2], v[0], v[1]);
  TopoMeshFace const q = m.allocQuad(v[0], v[1], v[3], v[4]);
  TopoMeshFace const p = m.allocFace({v[4], v[3], v[2], v[1], v[0]});
  ASSERT_TRUE(t && q && p);
  EXPECT_EQ(corners(t), (zo::vector<TopoMeshVertex>{v[2], v[0], v[1]}));
  EXPECT_EQ(corners(q), (zo::vector<TopoMeshVertex>{v[0], v[1], v[3], v[4]}));
  EXPECT_EQ(corners(p), (zo::vector<TopoMeshVertex>{v[4], v[3], v[2], v[1], v[0]}));
  EXPECT_EQ(m.numEdges(), 12);
  for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList())
    EXPECT_FALSE(h.twin());
  // A corner gets its first edge from the first face that uses it and keeps it.
  EXPECT_EQ(v[2].firstEdge(), t.firstEdge());
  EXPECT_EQ(v[0].firstEdge(), t.firstEdge().next());
  EXPECT_EQ(v[4].valence(), 2);
  // findEdge is directed.
  EXPECT_EQ(m.findEdge(v[2], v[0]), t.firstEdge());
  EXPECT_EQ(m.findEdge(v[0], v[2]), TopoMeshEdge());
  EXPECT_EQ(m.findEdge(v[4], v[3]), p.firstEdge());
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}

TEST(TopoMesh, BadFacesAreRefusedWithNothingAllocated) {
  TopoMesh m, other;
  TopoMeshVertex a = m.allocVertex(Point(0, 0, 0)), b = m.allocVertex(Point(1, 0, 0)),
                 c = m.allocVertex(Point(0, 1, 0));
  TopoMeshVertex foreign = other.allocVertex(Point(0, 0, 0));
  TopoMeshVertex dead = m.allocVertex(Point(5, 5, 5));
  m.deleteVertex(dead);
  std::string const before = zoTest::dumpTopoMesh(m);
  struct Case {
    char const* name;
    zo::vector<TopoMeshVertex> corners;
  } const cases[] = {
      {"empty", {}},
      {"two corners", {a, b}},
      {"equal neighbours", {a, a, b}},
      {"last equals first", {a, b, c, a}},
      {"null corner", {a, b, TopoMeshVertex()}},
      {"foreign corner", {a, b, foreign}},
      {"deleted corner", {a, b, dead}},
  };
  for (Case const& k : cases) {
    EXPECT_FALSE(m.allocFace(k.corners)) << k.name;
    EXPECT_EQ(zoTest::dumpTopoMesh(m), before) << k.name;
  }
  EXPECT_FALSE(m.allocTriangle(a, b, b));
  EXPECT_FALSE(m.allocQuad(a, b, c, a));
  EXPECT_EQ(m.numFaces(), 0);
  EXPECT_EQ(m.numEdges(), 0);
}

TEST(TopoMesh, HandlesAreOrderedByCreationAndSurviveDeletionAsKeys) {
  Grid g;
  TopoMesh& m = g.m;
  zo::vector<TopoMeshFace> faces;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    faces.push_back(f);
  ASSERT_EQ(faces.size(), 8u);
  for (size_t i = 1; i < faces.size(); ++i)
    EXPECT_TRUE(zo::less<TopoMeshFace>()(faces[i - 1], faces[i]));
  for (size_t i = 1; i < g.v.size(); ++i)
    EXPECT_TRUE(zo::less<TopoMeshVertex>()(g.v[i - 1], g.v[i]));

  zo::unordered_set<TopoMeshFace> hashed(faces.begin(), faces.end());
  zo::set<TopoMeshVertex> ordered(g.v.begin(), g.v.end());
  Point const p8 = g.v[8].point();
  TopoMeshEdge const e78 = m.findEdge(g.v[8], g.v[7]);
  ASSERT_TRUE(e78);

  // Delete a face and a vertex, then create more: nothing unrelated moves.
  m.deleteFace(faces[0]);
  m.deleteVertex(g.v[0]);
  TopoMeshVertex const fresh = m.allocVertex(Point(9, 9, 9));
  EXPECT_TRUE(faces[0].isDeleted());
  EXPECT_TRUE(g.v[0].isDeleted());
  EXPECT_GT(fresh.id(), g.v[8].id()); // ids are never reused
  EXPECT_TRUE(zo::less<TopoMeshVertex>()(g.v[8], fresh));
  EXPECT_EQ(hashed.count(faces[0]), 1u); // a dead handle still hashes and compares
  EXPECT_EQ(ordered.count(g.v[0]), 1u);
  EXPECT_FALSE(ordered.count(fresh));
  EXPECT_EQ(g.v[8].point().x, p8.x);
  EXPECT_EQ(m.findEdge(g.v[8], g.v[7]), e78);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");

  // A list walk goes on from an element deleted under it.
  TopoMeshFace f = faces[1];
  m.deleteFace(f);
  EXPECT_EQ(f.nextInList(), faces[2]);

  // Entities order by kind, then handle.
  zo::set<TopoMeshEntity> mixed{TopoMeshEntity(faces[3]), TopoMeshEntity(g.v[4]),
                                TopoMeshEntity(e78)};
  EXPECT_EQ(mixed.begin()->asVertex(), g.v[4]);
  EXPECT_EQ(mixed.rbegin()->asFace(), faces[3]);
  EXPECT_FALSE(mixed.begin()->asFace());
}

TEST(TopoMesh, CopyKeepsStructureAndOrderButNotListeners) {
  Grid g;
  g.m.deleteFace(g.m.firstFace());
  zoTest::TopoNoticeCounter notices(g.m);
  TopoMesh copy(g.m);
  EXPECT_EQ(zoTest::checkTopoMesh(copy), "");
  EXPECT_EQ(copy.numVertices(), g.m.numVertices());
  EXPECT_EQ(copy.numEdges(), g.m.numEdges());
  EXPECT_EQ(copy.numFaces(), g.m.numFaces());
  // Face by face, the same corner positions in the same order, and the same rings.
  TopoMeshFace a = g.m.firstFace(), b = copy.firstFace();
  for (; a && b; a = a.nextInList(), b = b.nextInList()) {
    zo::vector<TopoMeshVertex> ca = corners(a), cb = corners(b);
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i)
      EXPECT_EQ(ca[i].point().x + 10 * ca[i].point().y, cb[i].point().x + 10 * cb[i].point().y);
  }
  EXPECT_FALSE(a || b);
  TopoMeshModification mod(copy, 1);
  copy.modified(mod);
  EXPECT_EQ(notices.count(), 0);
}

TEST(TopoMesh, ModifiedBroadcastsAndEditsSendNothing) {
  TwoTriangles t;
  zoTest::TopoNoticeCounter notices(t.m);
  t.m.swapEdge(t.m.findEdge(t.v[0], t.v[2]));
  t.m.subdivideEdge(t.m.findEdge(t.v[0], t.v[1]), Point(0.5, 0, 0));
  t.m.deleteFace(t.f1);
  EXPECT_EQ(notices.count(), 0);
  TopoMeshModification mod(t.m, TopoMeshModification::Topology);
  t.m.modified(mod);
  TopoMeshModification pos(&t.m, TopoMeshModification::Positions);
  t.m.modified(pos);
  EXPECT_EQ(notices.types, (std::vector<int>{1, 0}));
  EXPECT_EQ(notices.meshes[0], &t.m);
}

// ---- navigation ----

TEST(TopoMesh, VertexAndFaceQueries) {
  Grid g;
  struct Case {
    int vertex;
    bool boundary;
    int valence;
  } const cases[] = {{4, false, 6}, {0, true, 2}, {2, true, 1},
                     {8, true, 2},  {1, true, 3}, {6, true, 1}};
  for (Case const& k : cases) {
    EXPECT_EQ(g.v[k.vertex].onBoundary(), k.boundary) << k.vertex;
    EXPECT_EQ(g.v[k.vertex].valence(), k.valence) << k.vertex;
  }
  TopoMeshFace const f = g.m.firstFace(); // (0, 1, 4)
  EXPECT_EQ(f.adjacent(g.v[1]).origin(), g.v[1]);
  EXPECT_EQ(f.adjacent(g.v[1]).face(), f);
  EXPECT_FALSE(f.adjacent(g.v[8]));
  EXPECT_TRUE(f.hasBoundaryEdge());
  // (0 + 1 + 1) / 3 and (0 + 0 + 1) / 3.
  EXPECT_DOUBLE_EQ(f.centroid().x, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(f.centroid().y, 1.0 / 3.0);
  EXPECT_EQ(TopoMeshVertex::adjacent(g.v[0], g.v[4]), f);
  EXPECT_FALSE(TopoMeshVertex::adjacent(g.v[0], g.v[8]));
  // A deleted face keeps its corner count but has no half-edges left to walk.
  g.m.deleteFace(f);
  EXPECT_FALSE(f.hasBoundaryEdge());
  EXPECT_EQ(f.centroid().x, 0.0);
  EXPECT_EQ(f.centroid().y, 0.0);
}

TEST(TopoMesh, RingIteratorTurnsBothWaysAndSweepsBoundaryFans) {
  Fan fan(5);
  // Interior: starts at the first edge; true runs the false ring backwards.
  zo::vector<TopoMeshEdge> cw, ccw;
  for (TopoMeshEdgeVertexIterator it(fan.c, false); TopoMeshEdge h = it.next();)
    cw.push_back(h);
  for (TopoMeshEdgeVertexIterator it(fan.c, true); TopoMeshEdge h = it.next();)
    ccw.push_back(h);
  ASSERT_EQ(cw.size(), 5u);
  ASSERT_EQ(ccw.size(), 5u);
  EXPECT_EQ(cw[0], fan.c.firstEdge());
  EXPECT_EQ(ccw[0], fan.c.firstEdge());
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(cw[i], ccw[5 - i]);
  for (int i = 0; i + 1 < 5; ++i)
    EXPECT_EQ(cw[i + 1], cw[i].twin().next());

  // Boundary rim vertex r1 (faces (c, r0, r1) and (c, r1, r2)): false starts at the half-edge whose
  // predecessor is twinless, true at the twinless half-edge leaving it.
  TopoMeshVertex const r1 = fan.rim[1];
  TopoMeshEdgeVertexIterator it(r1, false);
  TopoMeshEdge const f0 = it.next();
  EXPECT_FALSE(f0.prev().twin());
  EXPECT_EQ(it.current(), f0);
  TopoMeshEdge const f1 = it.next();
  EXPECT_FALSE(f1.twin());
  EXPECT_FALSE(it.next());
  EXPECT_FALSE(it.current());
  EXPECT_FALSE(it.next());
  it.reset();
  EXPECT_EQ(it.next(), f0);
  TopoMeshEdgeVertexIterator back(r1, true);
  EXPECT_EQ(back.next(), f1);
  EXPECT_EQ(back.next(), f0);
  EXPECT_FALSE(back.next());
}

TEST(TopoMesh, RingIteratorCoversEveryFanOfAPinchedVertexAndStaysBounded) {
  // Two triangles touching at vertex 0 only, then a third sharing an edge with the first but
  // running the same way, paired as same-direction twins.
  TopoMesh m;
  zo::vector<TopoMeshVertex> v;
  for (int i = 0; i < 6; ++i)
    v.push_back(m.allocVertex(Point(i, i % 2, 0)));
  m.allocTriangle(v[0], v[1], v[2]);
  m.allocTriangle(v[0], v[3], v[4]);
  TopoMeshFace const odd = m.allocTriangle(v[0], v[1], v[5]);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  ASSERT_TRUE(m.setTwins(m.firstFace().firstEdge(), odd.firstEdge()));
  EXPECT_EQ(zoTest::checkTopoMesh(m, true), "");
  EXPECT_NE(zoTest::checkTopoMesh(m, false), "");
  EXPECT_TRUE(v[0].onBoundary());
  TopoMeshEdge prev, next;
  TopoMeshBoundaryIterator::getPrevNextEdges(v[0], prev, next);
  EXPECT_TRUE(prev && !prev.twin() && prev.destination() == v[0]);
  EXPECT_FALSE(m.swapEdge(odd.firstEdge())); // a same-direction twin cannot flip
}

TEST(TopoMesh, BoundaryIteratorWalksTheLoopBothWays) {
  Grid g;
  zo::vector<int> forward, backward;
  auto index = [&](TopoMeshVertex x) {
    return int(std::find(g.v.begin(), g.v.end(), x) - g.v.begin());
  };
  TopoMeshBoundaryIterator it(g.v[0], true);
  do
    forward.push_back(index(it.vertex()));
  while (it.next());
  EXPECT_FALSE(it.vertex());
  for (it.reset(g.v[0], false); it.vertex(); it.next())
    backward.push_back(index(it.vertex()));
  EXPECT_EQ(forward, (zo::vector<int>{0, 1, 2, 5, 8, 7, 6, 3}));
  EXPECT_EQ(backward, (zo::vector<int>{0, 3, 6, 7, 8, 5, 2, 1}));
  TopoMeshEdge prev, next;
  TopoMeshBoundaryIterator::getPrevNextEdges(g.v[1], prev, next);
  EXPECT_EQ(prev, g.m.findEdge(g.v[0], g.v[1]));
  EXPECT_EQ(next, g.m.findEdge(g.v[1], g.v[2]));
  TopoMeshBoundaryIterator::getPrevNextEdges(g.v[4], prev, next);
  EXPECT_FALSE(prev || next);
  it.reset(g.v[4], true);
  EXPECT_FALSE(it.vertex());
}

// ---- subdivision ----

TEST(TopoMesh, SubdivideEdgeKeepsHandlesOnTheStatedPieces) {
  TwoTriangles t;
  TopoMeshEdge const e = t.m.findEdge(t.v[0], t.v[2]);
  TopoMeshEdge const tw = e.twin();
  int const chi = zoTest::eulerCharacteristic(t.m);
  TopoMeshVertex const mid = t.m.subdivideEdge(e, Point(0.5, 0.5, 0));
  ASSERT_TRUE(mid);
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(t.m), chi);
  EXPECT_EQ(e.origin(), t.v[0]);
  EXPECT_EQ(e.destination(), mid);
  EXPECT_EQ(e.next().origin(), mid);
  EXPECT_EQ(e.next().destination(), t.v[2]);
  EXPECT_EQ(tw.origin(), t.v[2]);
  EXPECT_EQ(tw.destination(), mid);
  EXPECT_EQ(e.twin(), tw.next());
  EXPECT_EQ(e.twin().destination(), t.v[0]);
  EXPECT_EQ(tw.twin(), e.next());
  EXPECT_EQ(e.face().numVertices(), 4);
  EXPECT_EQ(tw.face().numVertices(), 4);
  EXPECT_EQ(mid.valence(), 2);
  EXPECT_EQ(mid.point().x, 0.5);

  // On the boundary only e's face grows, and the new vertex's first edge is twinless.
  TopoMeshEdge const b = t.m.findEdge(t.v[0], t.v[1]);
  TopoMeshVertex const m2 = t.m.subdivideEdge(b, Point(0.5, 0, 0));
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(t.m), chi);
  EXPECT_FALSE(b.twin());
  EXPECT_FALSE(b.next().twin());
  EXPECT_EQ(m2.valence(), 1);
  EXPECT_EQ(b.face().numVertices(), 5);
  EXPECT_FALSE(t.m.subdivideEdge(TopoMeshEdge(), Point()));
}

TEST(TopoMesh, SubdivideFaceByEdgeAndByChain) {
  // Quad (a, w, b, x) = (0, 1, 2, 3).
  TopoMesh m;
  zo::vector<TopoMeshVertex> v = {m.allocVertex(Point(0, 0, 0)), m.allocVertex(Point(1, 0, 0)),
                                  m.allocVertex(Point(1, 1, 0)), m.allocVertex(Point(0, 1, 0))};
  TopoMeshFace const f = m.allocQuad(v[0], v[1], v[2], v[3]);
  std::string const before = zoTest::dumpTopoMesh(m);
  EXPECT_FALSE(m.subdivideFace(f, v[0], v[1])); // neighbours
  EXPECT_FALSE(m.subdivideFace(f, v[3], v[0])); // neighbours across the first corner
  EXPECT_FALSE(m.subdivideFace(f, v[2], v[2]));
  EXPECT_FALSE(m.subdivideFace(f, v[0], TopoMeshVertex()));
  EXPECT_EQ(zoTest::dumpTopoMesh(m), before);

  TopoMeshEdge const first = f.firstEdge();
  TopoMeshEdge const ab = m.subdivideFace(f, v[0], v[2]);
  ASSERT_TRUE(ab);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  EXPECT_EQ(ab.origin(), v[0]);
  EXPECT_EQ(ab.destination(), v[2]);
  EXPECT_EQ(ab.face(), f);
  EXPECT_EQ(cycle(f), (Ids{v[0].id(), v[2].id(), v[3].id()}));
  TopoMeshFace const g = ab.twin().face();
  EXPECT_EQ(g.firstEdge(), ab.twin());
  EXPECT_EQ(corners(g), (zo::vector<TopoMeshVertex>{v[2], v[0], v[1]}));
  EXPECT_EQ(first.face(), g);
  EXPECT_EQ(f.firstEdge(), ab); // f's first half-edge went to g
  EXPECT_EQ(m.numFaces(), 2);

  // The chain form on a fresh quad, cut along a -> c -> b with one new vertex c.
  TopoMesh q;
  zo::vector<TopoMeshVertex> u = {q.allocVertex(Point(0, 0, 0)), q.allocVertex(Point(2, 0, 0)),
                                  q.allocVertex(Point(2, 2, 0)), q.allocVertex(Point(0, 2, 0))};
  TopoMeshFace const fq = q.allocQuad(u[0], u[1], u[2], u[3]);
  zo::vector<TopoMeshVertex> chain;
  TopoMeshFace const r = q.subdivideFace(fq, u[0], u[2], {Point(1, 1, 0)}, &chain);
  ASSERT_TRUE(r);
  ASSERT_EQ(chain.size(), 1u);
  TopoMeshVertex const c = chain[0];
  EXPECT_EQ(zoTest::checkTopoMesh(q), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(q), 1);
  EXPECT_EQ(corners(r), (zo::vector<TopoMeshVertex>{u[2], c, u[0], u[1]}));
  EXPECT_EQ(r.firstEdge().destination(), c);
  EXPECT_EQ(cycle(fq), (Ids{u[0].id(), c.id(), u[2].id(), u[3].id()}));
  EXPECT_EQ(c.point().x, 1.0);
  // Neighbouring corners are fine with a chain: it bulges out of the side 2-3.
  TopoMeshFace const s = q.subdivideFace(fq, u[2], u[3], {Point(1, 1.8, 0), Point(0.5, 1.8, 0)});
  ASSERT_TRUE(s);
  EXPECT_EQ(s.numVertices(), 4);
  EXPECT_EQ(fq.numVertices(), 6);
  EXPECT_EQ(zoTest::checkTopoMesh(q), "");
}

TEST(TopoMesh, SubdivideFaceByPointBuildsAFanKeepingTheFaceHalfEdges) {
  TopoMesh m;
  zo::vector<TopoMeshVertex> v = {m.allocVertex(Point(0, 0, 0)), m.allocVertex(Point(1, 0, 0)),
                                  m.allocVertex(Point(1, 1, 0)), m.allocVertex(Point(0, 1, 0))};
  TopoMeshFace const f = m.allocQuad(v[0], v[1], v[2], v[3]);
  zo::vector<TopoMeshEdge> sides;
  for (TopoMeshEdge h = f.firstEdge(); sides.size() < 4; h = h.next())
    sides.push_back(h);
  TopoMeshVertex const c = m.subdivideFace(f, Point(0.5, 0.5, 0));
  ASSERT_TRUE(c);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(m), 1);
  EXPECT_EQ(c.valence(), 4);
  EXPECT_FALSE(c.onBoundary());
  EXPECT_EQ(m.numFaces(), 4);
  EXPECT_EQ(sides[0].face(), f);
  EXPECT_EQ(f.numVertices(), 3);
  EXPECT_EQ(c.firstEdge().face(), f);
  TopoMeshFace expected = f;
  for (int i = 0; i < 4; ++i, expected = expected.nextInList()) {
    EXPECT_EQ(sides[i].face(), expected) << i; // appended in face order
    EXPECT_EQ(sides[i].next().destination(), c);
    EXPECT_EQ(sides[i].origin(), v[i]);
  }
}

// ---- flips ----

TEST(TopoMesh, SwapEdgeFlipsAndFlipsBack) {
  TwoTriangles t;
  TopoMeshEdge const e = t.m.findEdge(t.v[0], t.v[2]); // in f1 = (0, 2, 3)
  TopoMeshEdge const tw = e.twin();
  auto const before = faceCycles(t.m);
  ASSERT_TRUE(t.m.swapEdge(e));
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  // A = 0, B = 2, C = 3 (third corner of e's face), D = 1: e becomes 3 -> 1 in (C, D, B) and
  // its twin 1 -> 3 in (A, D, C).
  EXPECT_EQ(e.origin(), t.v[3]);
  EXPECT_EQ(e.destination(), t.v[1]);
  EXPECT_EQ(tw.origin(), t.v[1]);
  EXPECT_EQ(e.twin(), tw);
  EXPECT_EQ(cycle(e.face()), (Ids{1, 2, 3}));
  EXPECT_EQ(cycle(tw.face()), (Ids{0, 1, 3}));
  EXPECT_EQ(e.face(), t.f1);
  EXPECT_EQ(tw.face(), t.f0);
  EXPECT_EQ(t.v[0].valence(), 1);
  EXPECT_EQ(t.v[3].valence(), 2);
  ASSERT_TRUE(t.m.swapEdge(e));
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  EXPECT_EQ(faceCycles(t.m), before);
}

TEST(TopoMesh, SwapEdgeRefusalsChangeNothing) {
  TwoTriangles t;
  TopoMesh& m = t.m;
  // A tetrahedron has every diagonal already.
  TopoMesh tet;
  zo::vector<TopoMeshVertex> w = {tet.allocVertex(Point(0, 0, 0)), tet.allocVertex(Point(1, 0, 0)),
                                  tet.allocVertex(Point(0, 1, 0)), tet.allocVertex(Point(0, 0, 1))};
  tet.allocTriangle(w[0], w[2], w[1]);
  tet.allocTriangle(w[0], w[1], w[3]);
  tet.allocTriangle(w[1], w[2], w[3]);
  tet.allocTriangle(w[2], w[0], w[3]);
  pairTwins(tet);
  ASSERT_EQ(zoTest::checkTopoMesh(tet), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(tet), 2);
  // A quad next to a triangle.
  TopoMesh mixed;
  zo::vector<TopoMeshVertex> u;
  for (int i = 0; i < 5; ++i)
    u.push_back(mixed.allocVertex(Point(i % 3, i / 3, 0)));
  mixed.allocTriangle(u[0], u[1], u[3]);
  mixed.allocQuad(u[1], u[2], u[4], u[3]);
  pairTwins(mixed);

  struct Case {
    char const* name;
    TopoMesh* mesh;
    TopoMeshEdge edge;
  } const cases[] = {
      {"boundary", &m, m.findEdge(t.v[0], t.v[1])},
      {"null", &m, TopoMeshEdge()},
      {"diagonal exists", &tet, tet.findEdge(w[0], w[1])},
      {"quad side", &mixed, mixed.findEdge(u[1], u[3])},
  };
  for (Case const& k : cases) {
    std::string const before = zoTest::dumpTopoMesh(*k.mesh);
    EXPECT_FALSE(k.mesh->swapEdge(k.edge)) << k.name;
    EXPECT_EQ(zoTest::dumpTopoMesh(*k.mesh), before) << k.name;
  }
}

// ---- contraction and merging ----

TEST(TopoMesh, ContractEdgeRemovesTheOriginAndItsTriangles) {
  Grid g;
  int const chi = zoTest::eulerCharacteristic(g.m);
  // Interior edge 4 -> 5: both triangles on it vanish.
  TopoMeshEdge const e = g.m.findEdge(g.v[4], g.v[5]);
  int const v0 = g.m.numVertices(), f0 = g.m.numFaces();
  int const valence5 = g.v[5].valence();
  TopoMeshVertex const kept = g.m.contractEdge(e);
  EXPECT_EQ(kept, g.v[5]);
  EXPECT_TRUE(g.v[4].isDeleted());
  EXPECT_EQ(g.v[5].point().x, 2.0);
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(g.m), chi);
  EXPECT_EQ(g.m.numVertices(), v0 - 1);
  EXPECT_EQ(g.m.numFaces(), f0 - 2);
  // The triangles (4, 5, 8) and (1, 5, 4) vanish: 5 loses 5->8 and 5->4, and gains the four
  // spokes of 4 that survive (to 0, 3, 7, 8).
  EXPECT_EQ(valence5, 3);
  EXPECT_EQ(g.v[5].valence(), 5);
  EXPECT_TRUE(g.m.findEdge(g.v[5], g.v[3]));

  // A boundary edge 0 -> 1 of the strip below: one triangle goes.
  Grid h;
  TopoMeshVertex const k = h.m.contractEdge(h.m.findEdge(h.v[0], h.v[1]));
  EXPECT_EQ(k, h.v[1]);
  EXPECT_EQ(zoTest::checkTopoMesh(h.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(h.m), 1);
  EXPECT_EQ(h.m.numFaces(), 7);
  EXPECT_TRUE(h.m.findEdge(h.v[1], h.v[4]).twin());
  EXPECT_FALSE(h.m.contractEdge(TopoMeshEdge()));
}

TEST(TopoMesh, MergeVerticesJoinsTwoBoundaryEdges) {
  // Triangles (0, 1, 2) and (3, 4, 5) with 3 at 1's place and 4 at 0's: the boundary half-edges
  // 0 -> 1 and 3 -> 4 run opposite ways over the same segment.
  TopoMesh m;
  zo::vector<TopoMeshVertex> v = {
      m.allocVertex(Point(0, 0, 0)),   m.allocVertex(Point(1, 0, 0)),
      m.allocVertex(Point(0.5, 1, 0)), m.allocVertex(Point(1, 0, 0)),
      m.allocVertex(Point(0, 0, 0)),   m.allocVertex(Point(0.5, -1, 0))};
  m.allocTriangle(v[0], v[1], v[2]);
  m.allocTriangle(v[3], v[4], v[5]);
  TopoMeshEdge const a = m.findEdge(v[0], v[1]);
  TopoMeshEdge const b = m.findEdge(v[3], v[4]);
  std::string const before = zoTest::dumpTopoMesh(m);
  EXPECT_FALSE(m.mergeVertices(a, a));
  EXPECT_FALSE(m.mergeVertices(a, m.findEdge(v[1], v[2]))); // b in a's own face
  EXPECT_EQ(zoTest::dumpTopoMesh(m), before);
  ASSERT_TRUE(m.mergeVertices(a, b));
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  EXPECT_EQ(a.twin(), b);
  EXPECT_TRUE(v[3].isDeleted() && v[4].isDeleted());
  EXPECT_EQ(b.origin(), v[1]);
  EXPECT_EQ(b.destination(), v[0]);
  EXPECT_EQ(m.numVertices(), 4);
  EXPECT_EQ(zoTest::eulerCharacteristic(m), 1);
  EXPECT_EQ(v[0].valence(), 2);
  EXPECT_FALSE(m.mergeVertices(a, b)); // twinned now
}

// ---- deletions ----

TEST(TopoMesh, DeleteFaceLeavesVerticesAndTwinlessNeighbours) {
  Grid g;
  TopoMeshFace const f = g.m.firstFace(); // (0, 1, 4)
  TopoMeshEdge const inner = g.m.findEdge(g.v[4], g.v[1]);
  g.m.deleteFace(f);
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(g.m), 1);
  EXPECT_FALSE(inner.twin());
  EXPECT_FALSE(g.v[0].isDeleted());
  EXPECT_TRUE(g.v[4].onBoundary());
  EXPECT_EQ(g.v[4].valence(), 5);
  g.m.deleteFace(f); // again: nothing
  // All faces gone: vertices stay without half-edges.
  for (TopoMeshFace x = g.m.firstFace(); x; x = x.nextInList())
    g.m.deleteFace(x);
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
  EXPECT_EQ(g.m.numVertices(), 9);
  EXPECT_EQ(g.m.numEdges(), 0);
  for (TopoMeshVertex x : g.v)
    EXPECT_FALSE(x.firstEdge());
}

TEST(TopoMesh, DeleteEdgeMergesTwoFaces) {
  TwoTriangles t;
  TopoMeshEdge const e = t.m.findEdge(t.v[2], t.v[0]); // in f0
  std::string const boundaryBefore = zoTest::dumpTopoMesh(t.m);
  EXPECT_FALSE(t.m.deleteEdge(t.m.findEdge(t.v[0], t.v[1])));
  EXPECT_EQ(zoTest::dumpTopoMesh(t.m), boundaryBefore);
  TopoMeshFace const f = t.m.deleteEdge(e);
  EXPECT_EQ(f, t.f0);
  EXPECT_TRUE(t.f1.isDeleted());
  EXPECT_TRUE(e.isDeleted());
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  EXPECT_EQ(cycle(f), (Ids{0, 1, 2, 3}));
  EXPECT_EQ(t.m.numEdges(), 4);
}

TEST(TopoMesh, DeleteVertexCases) {
  struct Case {
    char const* name;
    int fanSize;   // 0: isolated vertex; >0: fan centre; <0: rim vertex of a fan of -n
    bool faceBack; // a face is returned
    int corners;   // of the returned face
    int facesAfter;
  } const cases[] = {
      {"isolated", 0, false, 0, 0},
      {"interior valence 3", 3, true, 3, 1},
      {"interior valence 6", 6, true, 6, 1},
      {"boundary valence 2", -5, false, 0, 3},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    Fan fan(k.fanSize == 0 ? 3 : std::abs(k.fanSize));
    TopoMeshVertex v = fan.c;
    if (k.fanSize == 0) {
      v = fan.m.allocVertex(Point(5, 5, 5));
      for (TopoMeshFace f = fan.m.firstFace(); f; f = f.nextInList())
        fan.m.deleteFace(f);
    } else if (k.fanSize < 0) {
      v = fan.rim[0];
    }
    // Outer half-edges of the star stay with their handles and twins.
    zo::vector<TopoMeshEdge> outer;
    for (TopoMeshEdgeVertexIterator it(v, false); TopoMeshEdge h = it.next();)
      outer.push_back(h.next());
    int const vertsBefore = fan.m.numVertices();
    TopoMeshFace const f = fan.m.deleteVertex(v);
    EXPECT_TRUE(v.isDeleted());
    EXPECT_EQ(fan.m.numVertices(), vertsBefore - 1);
    EXPECT_EQ(bool(f), k.faceBack);
    EXPECT_EQ(fan.m.numFaces(), k.facesAfter);
    EXPECT_EQ(zoTest::checkTopoMesh(fan.m), "");
    if (f) {
      EXPECT_EQ(f.numVertices(), k.corners);
      EXPECT_EQ(f.firstEdge(), outer[0]);
      for (TopoMeshEdge h : outer)
        EXPECT_EQ(h.face(), f);
      EXPECT_EQ(zoTest::eulerCharacteristic(fan.m), 1);
    }
  }
  // A boundary vertex of valence 1 takes its single triangle with it; the other corners stay.
  Grid g;
  TopoMeshEdge const side = g.m.findEdge(g.v[1], g.v[5]);
  EXPECT_FALSE(g.m.deleteVertex(g.v[2]));
  EXPECT_EQ(g.m.numFaces(), 7);
  EXPECT_FALSE(side.twin());
  EXPECT_FALSE(g.v[1].isDeleted() || g.v[5].isDeleted());
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
}

// ---- openings ----

TEST(TopoMesh, SplitEdgeDuplicatesTheEndsWhoseFansFallApart) {
  TwoTriangles t;
  TopoMeshEdge const e = t.m.findEdge(t.v[0], t.v[2]); // in f1
  TopoMeshEdge const tw = e.twin();
  ASSERT_TRUE(t.m.splitEdge(e));
  EXPECT_EQ(zoTest::checkTopoMesh(t.m), "");
  EXPECT_FALSE(e.twin() || tw.twin());
  EXPECT_EQ(t.m.numVertices(), 6);
  EXPECT_EQ(zoTest::eulerCharacteristic(t.m), 2);
  // e's side keeps the vertices; the twin's side has copies at the same places.
  EXPECT_EQ(e.origin(), t.v[0]);
  EXPECT_EQ(e.destination(), t.v[2]);
  EXPECT_NE(tw.origin(), t.v[2]);
  EXPECT_NE(tw.destination(), t.v[0]);
  EXPECT_EQ(tw.origin().point().x, 1.0);
  EXPECT_EQ(tw.origin().point().y, 1.0);

  // Refusals: no twin, and an end inside the mesh.
  Grid g;
  std::string const before = zoTest::dumpTopoMesh(g.m);
  EXPECT_FALSE(g.m.splitEdge(g.m.findEdge(g.v[0], g.v[1])));
  EXPECT_FALSE(g.m.splitEdge(g.m.findEdge(g.v[1], g.v[4])));
  EXPECT_EQ(zoTest::dumpTopoMesh(g.m), before);
}

TEST(TopoMesh, SplitVertexFromTheBoundary) {
  Grid g;
  TopoMeshEdge const e = g.m.findEdge(g.v[1], g.v[4]);
  TopoMeshEdge const tw = e.twin();
  std::string const before = zoTest::dumpTopoMesh(g.m);
  EXPECT_FALSE(g.m.splitVertex(g.v[4], g.m.findEdge(g.v[4], g.v[5]))); // 4 is interior
  EXPECT_FALSE(g.m.splitVertex(g.v[0], e));                            // e does not leave 0
  EXPECT_EQ(zoTest::dumpTopoMesh(g.m), before);
  ASSERT_TRUE(g.m.splitVertex(g.v[1], e));
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
  EXPECT_EQ(zoTest::eulerCharacteristic(g.m), 1);
  EXPECT_FALSE(e.twin() || tw.twin());
  EXPECT_EQ(e.origin(), g.v[1]);
  EXPECT_NE(tw.destination(), g.v[1]);
  EXPECT_EQ(tw.destination().point().x, 1.0);
  EXPECT_EQ(tw.origin(), g.v[4]); // the inner end is not duplicated
  EXPECT_EQ(g.m.numVertices(), 10);
  EXPECT_TRUE(g.v[4].onBoundary());
}

TEST(TopoMesh, SplitVertexAlongAPathThroughAnInteriorVertex) {
  // The path 1 -> 4 -> 7 runs up x = 1; in and out have their faces on its west side, which keeps
  // vertex 4 (spokes to 0, 3, 7); the east side (spokes to 1, 5, 8) gets the copy.
  Grid g;
  TopoMeshEdge const in = g.m.findEdge(g.v[1], g.v[4]);
  TopoMeshEdge const out = g.m.findEdge(g.v[4], g.v[7]);
  TopoMeshEdge const inTwin = in.twin(), outTwin = out.twin();
  std::string const before = zoTest::dumpTopoMesh(g.m);
  EXPECT_FALSE(g.m.splitVertex(in, inTwin));
  EXPECT_FALSE(g.m.splitVertex(out, in)); // they do not meet head to tail
  EXPECT_EQ(zoTest::dumpTopoMesh(g.m), before);
  ASSERT_TRUE(g.m.splitVertex(in, out));
  // Vertices 1 and 7 are pinched now (two fans each); the checker walks both.
  EXPECT_EQ(zoTest::checkTopoMesh(g.m), "");
  EXPECT_EQ(g.m.numVertices(), 10);
  EXPECT_EQ(zoTest::eulerCharacteristic(g.m), 0);
  EXPECT_FALSE(in.twin() || out.twin() || inTwin.twin() || outTwin.twin());
  EXPECT_EQ(in.destination(), g.v[4]);
  EXPECT_EQ(out.origin(), g.v[4]);
  EXPECT_TRUE(g.m.findEdge(g.v[4], g.v[0]) && g.m.findEdge(g.v[4], g.v[3]));
  EXPECT_EQ(g.v[4].valence(), 3);
  TopoMeshVertex const copy = inTwin.origin();
  EXPECT_NE(copy, g.v[4]);
  EXPECT_EQ(outTwin.destination(), copy);
  EXPECT_EQ(copy.valence(), 3);
  EXPECT_TRUE(g.m.findEdge(copy, g.v[5]) && g.m.findEdge(copy, g.v[8]));
  EXPECT_EQ(copy.point().x, 1.0);
  EXPECT_EQ(g.v[1].valence(), 3);
}

// ---- points on the mesh ----

TEST(TopoMeshPoint, ClassifiesCoordinatesByDistance) {
  TwoTriangles t;
  TopoMeshFace const f = t.f0; // (0,0) (1,0) (1,1)
  double const tol = 1e-3;
  struct Case {
    char const* name;
    double w0, w1, w2;
    int kind;
  } const cases[] = {
      {"corner 1", 0.0, 1.0, 0.0, TopoMeshPoint::VertexPoint},
      {"near corner 2", 0.0002, 0.0, 0.9998, TopoMeshPoint::VertexPoint},
      {"side 0-1", 0.25, 0.75, 0.0, TopoMeshPoint::EdgePoint},
      {"near side 1-2", 0.0, 0.4, 0.6 - 1e-5, TopoMeshPoint::EdgePoint},
      {"inside", 0.5, 0.25, 0.25, TopoMeshPoint::FacePoint},
  };
  for (Case const& k : cases) {
    TopoMeshPoint const p(TopoMeshCoord(f, k.w0, k.w1, k.w2), tol);
    EXPECT_EQ(p.kind(), k.kind) << k.name;
    EXPECT_EQ(p.face(), f) << k.name;
  }
  TopoMeshPoint const onEdge(TopoMeshCoord(f, 0.25, 0.75, 0.0), tol);
  double wo = 0, wd = 0;
  onEdge.getEdgeWeights(wo, wd);
  EXPECT_EQ(onEdge.edge(), f.firstEdge());
  EXPECT_NEAR(wo, 0.25, 1e-12);
  EXPECT_NEAR(wd, 0.75, 1e-12);
  EXPECT_NEAR(onEdge.position().x, 0.75, 1e-12);
  EXPECT_TRUE(onEdge.onBoundary());
  TopoMeshPoint const corner(TopoMeshCoord(f, 0.0, 0.0, 0.9998), tol);
  EXPECT_EQ(corner.vertex(), t.v[2]);
  EXPECT_EQ(corner.position().y, 1.0); // snapped onto the vertex
  TopoMeshPoint const none(TopoMeshCoord(), tol);
  EXPECT_EQ(none.kind(), TopoMeshPoint::FacePoint);
  EXPECT_FALSE(none.face());
}

TEST(TopoMeshPoint, CoordinatesRoundTripAndPointsMeet) {
  TwoTriangles t;
  // Same point at two scales: the weights do not depend on the size of the triangle.
  for (double s : {1e-8, 1.0, 1e8}) {
    TopoMesh m;
    TopoMeshVertex a = m.allocVertex(Point(0, 0, 0)), b = m.allocVertex(Point(s, 0, 0)),
                   c = m.allocVertex(Point(0, s, 0));
    TopoMeshFace const f = m.allocTriangle(a, b, c);
    TopoMeshCoord const k = TopoMeshCoord::setFromPoint(f, Point(0.25 * s, 0.5 * s, 0.3 * s));
    EXPECT_NEAR(k.w[0], 0.25, 1e-12) << s;
    EXPECT_NEAR(k.w[1], 0.25, 1e-12) << s;
    EXPECT_NEAR(k.w[2], 0.5, 1e-12) << s;
    EXPECT_NEAR(k.evaluate().y, 0.5 * s, 1e-12 * s);
  }
  TopoMeshCoord const zero;
  EXPECT_EQ(zero.evaluate().x, 0.0);

  TopoMeshEdge const diag = t.m.findEdge(t.v[0], t.v[2]);
  TopoMeshPoint const onDiag(diag, diag.face(), 0.5, 0.5);
  TopoMeshPoint const onTwin(diag.twin(), diag.twin().face(), 0.5, 0.5);
  TopoMeshPoint const at1(t.v[1], TopoMeshFace());
  TopoMeshPoint const at3(t.v[3], t.f1);
  TopoMeshPoint const in0(TopoMeshCoord(t.f0, 0.4, 0.3, 0.3), 1e-6);
  EXPECT_TRUE(TopoMeshPoint::equivalent(onDiag, onTwin));
  EXPECT_FALSE(TopoMeshPoint::equivalent(onDiag, at1));
  EXPECT_FALSE(onDiag.onBoundary());
  EXPECT_EQ(TopoMeshPoint::adjacent(at1, at3), TopoMeshFace());
  EXPECT_EQ(TopoMeshPoint::adjacent(at1, onDiag), t.f0);
  EXPECT_EQ(TopoMeshPoint::adjacent(at3, onDiag), t.f1);
  EXPECT_EQ(TopoMeshPoint::adjacent(in0, at1), t.f0);
  EXPECT_EQ(at3.coord().w[2], 1.0);
  // Assignment copies the value, never the count.
  zo::Reference<TopoMeshPoint> shared(new TopoMeshPoint(t.v[0], t.f0));
  zo::Reference<TopoMeshPoint> again = shared;
  *shared = at1;
  EXPECT_EQ(shared->referenceCount(), 2);
  EXPECT_EQ(again->vertex(), t.v[1]);
}

TEST(TopoMeshRecordView, ReadsTheRecordsTheHandlesSee) {
  // Two triangles over the unit square sharing the diagonal 0-2, twinned; then a third face on
  // its own, deleted, which the face sweep must skip while its id still counts.
  //   3---2
  //   | / |
  //   0---1
  TopoMesh mesh;
  TopoMeshVertex const v0 = mesh.allocVertex(Point(0, 0, 0));
  TopoMeshVertex const v1 = mesh.allocVertex(Point(1, 0, 0));
  TopoMeshVertex const v2 = mesh.allocVertex(Point(1, 1, 0));
  TopoMeshVertex const v3 = mesh.allocVertex(Point(0, 1, 0));
  TopoMeshFace const a = mesh.allocTriangle(v0, v1, v2);
  TopoMeshFace const b = mesh.allocTriangle(v0, v2, v3);
  ASSERT_TRUE(mesh.setTwins(mesh.findEdge(v2, v0), mesh.findEdge(v0, v2)));
  TopoMeshVertex const w0 = mesh.allocVertex(Point(5, 0, 0));
  TopoMeshVertex const w1 = mesh.allocVertex(Point(6, 0, 0));
  TopoMeshVertex const w2 = mesh.allocVertex(Point(5, 1, 0));
  TopoMeshFace const gone = mesh.allocTriangle(w0, w1, w2);
  mesh.deleteFace(gone);

  TopoMeshRecordView const view(mesh);
  EXPECT_EQ(view.numVertexIds(), 7u);
  EXPECT_EQ(view.numFaceIds(), 3u);
  EXPECT_EQ(view.numEdgeIds(), 9u);
  std::vector<std::uint32_t> faces;
  view.forEachFace([&](std::uint32_t f, std::uint32_t first, std::uint32_t corners) {
    faces.push_back(f);
    EXPECT_EQ(first, (f == a.id() ? a : b).firstEdge().id());
    EXPECT_EQ(corners, 3u);
  });
  EXPECT_EQ(faces, (std::vector<std::uint32_t>{a.id(), b.id()}));
  for (TopoMeshFace f : {a, b}) {
    TopoMeshEdge e = f.firstEdge();
    for (int k = 0; k < 3; ++k, e = e.next()) {
      TopoMeshRecordView::HalfEdge const r = view.edge(e.id());
      EXPECT_EQ(r.origin, e.origin().id());
      EXPECT_EQ(r.next, e.next().id());
      EXPECT_EQ(r.face, f.id());
      EXPECT_EQ(r.twin, e.twin() ? e.twin().id() : TopoMeshRecordView::kNoId);
    }
  }
}
