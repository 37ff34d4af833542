#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshCurveTopology.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "zoGeomMeshCurveFixtures.h"

using namespace zoGeom;
using zoLinear::Point;
using Topo = MeshCurveTopology;
using Ref = Topo::PointRef;

namespace {

Ref facePoint(TopoMeshFace f, double w0, double w1, double w2, double tol = 1e-9) {
  return Ref(new TopoMeshPoint(TopoMeshCoord(f, w0, w1, w2), tol));
}

bool inCurve(Topo::Curve* c, Topo::CurvePos pos) {
  for (auto p = c->begin(); p != c->end(); ++p)
    if (p == pos)
      return true;
  return false;
}

// The invariants after construction: ends are IPoints; every entry names a position of its
// curve holding the IPoint's point; ends at one place are one object.
void expectInvariants(Topo& topo) {
  for (Topo::Curve& c : topo.curves) {
    if (c.empty())
      continue;
    EXPECT_NE(topo.getIPoint(c.front()), nullptr);
    EXPECT_NE(topo.getIPoint(c.back()), nullptr);
    if (c.size() > 1 && Topo::equivalent(*c.front(), *c.back(), topo.tol)) {
      EXPECT_EQ(c.front(), c.back()) << "a closed curve holds two end objects";
    }
  }
  for (auto& ip : topo.ipoints) {
    EXPECT_EQ(ip.first, ip.second.point);
    for (auto const& e : ip.second.entries) {
      ASSERT_TRUE(inCurve(e.first, e.second));
      EXPECT_EQ(*e.second, ip.first);
    }
  }
}

// Every pair of segments of one face that the geometric test finds crossing shares its crossing
// as one point object, which both curves hold.
void expectNoUnsharedCrossing(Topo& topo) {
  std::map<TopoMeshFace, std::vector<Topo::Segment>> byFace;
  for (Topo::Curve& c : topo.curves)
    for (auto p = c.begin(); p != c.end() && std::next(p) != c.end(); ++p) {
      Topo::Segment const s{&c, p};
      if (topo.isBoundarySegment(s))
        continue;
      if (TopoMeshFace f = TopoMeshPoint::adjacent(**p, **std::next(p)))
        byFace[f].push_back(s);
    }
  int crossings = 0;
  for (auto& fs : byFace)
    for (std::size_t i = 0; i < fs.second.size(); ++i)
      for (std::size_t j = i + 1; j < fs.second.size(); ++j) {
        Topo::Segment const &s = fs.second[i], &t = fs.second[j];
        Ref const a = *s.first, b = *std::next(s.first), c = *t.first, d = *std::next(t.first);
        bool const shared = a == c || a == d || b == c || b == d;
        Point x;
        if (shared) {
          if (s.curve == t.curve)
            continue; // neighbours along one curve
          ++crossings;
          Ref const common = (a == c || a == d) ? a : b;
          Topo::IPoint const* ip = topo.getIPoint(common);
          ASSERT_NE(ip, nullptr);
          EXPECT_GE(ip->getDegree(), 2);
          continue;
        }
        EXPECT_FALSE(Topo::intersect(a->position(), b->position(), c->position(), d->position(), x))
            << "an unshared crossing at " << x.x << " " << x.y << " " << x.z;
      }
  EXPECT_GT(crossings, 0);
}

void checkRandomNetworks(TopoMesh& mesh, double tol, unsigned seed) {
  std::vector<TopoMeshFace> const faces = zoGeomTest::faceList(mesh);
  std::mt19937 rng(seed);
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    Topo::Network net;
    // Half of the walks leave one face, so that they cross near it whatever the mesh's size.
    TopoMeshFace const hub = faces[rng() % faces.size()];
    for (int k = 0; k < 12; ++k)
      Topo::convert(net, zoGeomTest::randomWalk(faces, rng, 30, k % 2 ? hub : TopoMeshFace()), tol);
    Topo topo(mesh, net, tol);
    expectInvariants(topo);
    expectNoUnsharedCrossing(topo);
    topo.trimInteriorEndPoints();
    expectInvariants(topo);
    for (Topo::Curve& c : topo.curves)
      for (Ref const& end : {c.front(), c.back()}) {
        Topo::IPoint const* ip = topo.getIPoint(end);
        ASSERT_NE(ip, nullptr);
        EXPECT_TRUE(ip->getDegree() >= 2 || end->onBoundary());
      }
  }
}

} // namespace

TEST(MeshCurveTopology, RandomNetworksOnAGrid) {
  for (double scale : {1.0, 1e-3, 1e3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    TopoMesh mesh;
    zoGeomTest::buildTopoGrid(mesh, 8, scale);
    checkRandomNetworks(mesh, 1e-7 * scale, 7);
  }
}

TEST(MeshCurveTopology, RandomNetworksOnARealMesh) {
  ZO_REQUIRE_MESHES();
  CompactMesh compact;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("mannequin-devil.obj"), compact));
  compact.getSelectedTriangles() = BitVector(compact.getNumTriangles());
  compact.getSelectedTriangles().setAll();
  compact.getSelectedVertices() = BitVector(compact.getNumVertices());
  compact.getSelectedVertices().setAll();
  MeshAdjTris adj;
  meshAdjTris(compact, adj);
  MeshConvertRep rep(compact, adj);
  TopoMesh* mesh = rep.extract();
  checkRandomNetworks(*mesh, 1e-6, 11);
}

// One triangle (0,0) (1,0) (0,1) and its mirror (1,0) (1,1) (0,1): a unit square of two faces.
class CurveTopologySquare : public testing::Test {
protected:
  void SetUp() override {
    a = m.allocVertex(Point(0, 0, 0));
    b = m.allocVertex(Point(1, 0, 0));
    c = m.allocVertex(Point(0, 1, 0));
    d = m.allocVertex(Point(1, 1, 0));
    f = m.allocTriangle(a, b, c);
    g = m.allocTriangle(b, d, c);
    meshTwin(m);
  }
  TopoMesh m;
  TopoMeshVertex a, b, c, d;
  TopoMeshFace f, g;
  double const tol = 1e-9;
};

TEST_F(CurveTopologySquare, ClosingKeepsLongLoopsAndDropsShortOnes) {
  Topo::Network net;
  // A triangle loop inside f whose last point repeats the first: closed, one end object.
  Ref const p0 = facePoint(f, 0.6, 0.2, 0.2), p1 = facePoint(f, 0.2, 0.6, 0.2),
            p2 = facePoint(f, 0.2, 0.2, 0.6);
  net.push_back({p0, p1, p2, facePoint(f, 0.6, 0.2, 0.2)});
  // Two points at one place, and a single point: both go.
  Ref const q = facePoint(g, 0.5, 0.25, 0.25);
  net.push_back({q, facePoint(g, 0.5, 0.25, 0.25)});
  Ref const r = facePoint(g, 0.2, 0.4, 0.4);
  net.push_back({r});
  Topo topo(m, net, tol);
  ASSERT_EQ(net.size(), 1u);
  EXPECT_EQ(net.front().front(), net.front().back());
  EXPECT_EQ(net.front().front(), p0);
  ASSERT_NE(topo.getIPoint(p0), nullptr);
  EXPECT_EQ(topo.getIPoint(p0)->getDegree(), 2);
  EXPECT_EQ(topo.getIPoint(q), nullptr);
  EXPECT_EQ(topo.getIPoint(r), nullptr);
  EXPECT_EQ(topo.ipoints.size(), 1u);
}

TEST_F(CurveTopologySquare, CrossingInAFaceIsOneSharedPoint) {
  // In f: (0.1,0.2)-(0.5,0.2) and (0.3,0.1)-(0.3,0.4) cross at (0.3, 0.2); weights of f are
  // (1 - x - y, x, y) at a, b, c.
  Topo::Network net;
  net.push_back({facePoint(f, 0.7, 0.1, 0.2), facePoint(f, 0.3, 0.5, 0.2)});
  net.push_back({facePoint(f, 0.6, 0.3, 0.1), facePoint(f, 0.3, 0.3, 0.4)});
  Topo topo(m, net, tol);
  ASSERT_EQ(net.size(), 2u);
  auto c1 = net.begin(), c2 = std::next(net.begin());
  ASSERT_EQ(c1->size(), 3u);
  ASSERT_EQ(c2->size(), 3u);
  Ref const x = *std::next(c1->begin());
  EXPECT_EQ(x, *std::next(c2->begin()));
  EXPECT_NEAR(x->position().x, 0.3, 1e-12);
  EXPECT_NEAR(x->position().y, 0.2, 1e-12);
  ASSERT_NE(topo.getIPoint(x), nullptr);
  EXPECT_EQ(topo.getIPoint(x)->getDegree(), 2);
  expectInvariants(topo);
}

TEST_F(CurveTopologySquare, CrossingAtAnExistingPointReplacesIt) {
  // The second curve passes through the first curve's middle point (0.3, 0.2) exactly.
  Topo::Network net;
  Ref const mid = facePoint(f, 0.5, 0.3, 0.2);
  net.push_back({facePoint(f, 0.7, 0.1, 0.2), mid, facePoint(f, 0.3, 0.5, 0.2)});
  net.push_back({facePoint(f, 0.6, 0.3, 0.1), facePoint(f, 0.3, 0.3, 0.4)});
  Topo topo(m, net, tol);
  auto c1 = net.begin(), c2 = std::next(net.begin());
  ASSERT_EQ(c1->size(), 3u);
  ASSERT_EQ(c2->size(), 3u);
  Ref const x = *std::next(c1->begin());
  EXPECT_NE(x, mid) << "the crossing object replaces the existing point";
  EXPECT_EQ(x, *std::next(c2->begin()));
  EXPECT_EQ(topo.getIPoint(mid), nullptr);
  expectInvariants(topo);
}

TEST_F(CurveTopologySquare, EndSharedByTwoCurvesKeepsBothEntries) {
  // Curves built by hand ending on one object: its IPoint lists both curves.
  Topo::Network net;
  Ref const shared = facePoint(f, 0.4, 0.3, 0.3);
  net.push_back({facePoint(f, 0.8, 0.1, 0.1), shared});
  net.push_back({shared, facePoint(f, 0.1, 0.1, 0.8)});
  Topo topo(m, net, tol);
  ASSERT_EQ(net.size(), 2u);
  ASSERT_NE(topo.getIPoint(shared), nullptr);
  EXPECT_EQ(topo.getIPoint(shared)->getDegree(), 2);
  expectInvariants(topo);
}

TEST_F(CurveTopologySquare, EqualEndsOfTwoCurvesJoinOnTheEarlierObject) {
  Topo::Network net;
  Ref const first = facePoint(f, 0.4, 0.3, 0.3);
  Ref const second = facePoint(f, 0.4, 0.3, 0.3);
  net.push_back({facePoint(f, 0.8, 0.1, 0.1), first});
  net.push_back({facePoint(f, 0.1, 0.1, 0.8), second});
  Topo topo(m, net, tol);
  EXPECT_EQ(net.front().back(), first);
  EXPECT_EQ(net.back().back(), first);
  EXPECT_EQ(topo.getIPoint(second), nullptr);
  EXPECT_EQ(topo.getIPoint(first)->getDegree(), 2);
}

TEST_F(CurveTopologySquare, PointsOnOneVertexBecomeOneObject) {
  Topo::Network net;
  Ref const v1(new TopoMeshPoint(b, f)), v2(new TopoMeshPoint(b, g));
  net.push_back({facePoint(f, 0.6, 0.2, 0.2), v1, facePoint(f, 0.2, 0.2, 0.6)});
  net.push_back({facePoint(g, 0.2, 0.6, 0.2), v2, facePoint(g, 0.2, 0.2, 0.6)});
  Topo topo(m, net, tol);
  Ref const first = *std::next(net.front().begin()), second = *std::next(net.back().begin());
  EXPECT_EQ(first, second);
  EXPECT_EQ(topo.getIPoint(first)->getDegree(), 2);
  expectInvariants(topo);
}

TEST_F(CurveTopologySquare, SegmentsWhosePointsShareNoFaceAreNotSearched) {
  // Hand-built: a segment from inside f to inside g shares no face; a segment crossing its line
  // in f is not split by it, and nothing is filed under a null face.
  Topo::Network net;
  net.push_back({facePoint(f, 0.8, 0.1, 0.1), facePoint(g, 0.1, 0.45, 0.45)});
  net.push_back({facePoint(f, 0.2, 0.7, 0.1), facePoint(f, 0.2, 0.1, 0.7)});
  Topo topo(m, net, tol);
  EXPECT_EQ(net.front().size(), 2u);
  EXPECT_EQ(net.back().size(), 2u);
}

TEST_F(CurveTopologySquare, ConvertBreaksAtJumpsAndAtCoordinatesOffTheMesh) {
  Topo::Network net;
  std::deque<TopoMeshCoord> coords = {
      TopoMeshCoord(f, 0.6, 0.2, 0.2), TopoMeshCoord(f, 0.6, 0.2, 0.2),
      TopoMeshCoord(f, 0.2, 0.2, 0.6), TopoMeshCoord(),
      TopoMeshCoord(g, 0.2, 0.6, 0.2), TopoMeshCoord(g, 0.2, 0.2, 0.6),
      TopoMeshCoord(f, 0.6, 0.2, 0.2), TopoMeshCoord(f, 0.0, 0.0, 1.0),
      TopoMeshCoord(g, 0.0, 0.0, 1.0)};
  Topo::convert(net, coords, tol);
  // f f(dup) f | off | g g | jump to f f(vertex c) | g on vertex c (dup).
  ASSERT_EQ(net.size(), 3u);
  auto it = net.begin();
  EXPECT_EQ(it->size(), 2u);
  EXPECT_EQ((++it)->size(), 2u);
  EXPECT_EQ((++it)->size(), 2u);
  EXPECT_EQ(it->back()->vertex(), c);
  Topo::Network empty;
  Topo::convert(empty, {}, tol);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty.front().empty());
}

TEST_F(CurveTopologySquare, ExtendMovesDanglingFaceEndsToTheBoundary) {
  // In f from (0.1, 0.1) to (0.2, 0.2): continued, the line leaves f on b-c at (0.5, 0.5).
  Ref const from = facePoint(f, 0.8, 0.1, 0.1), end = facePoint(f, 0.6, 0.2, 0.2);
  Topo::Network net;
  net.push_back({from, end});
  Topo::extend(net, tol);
  EXPECT_EQ(net.front().back(), end);
  EXPECT_NEAR(end->position().x, 0.5, 1e-12);
  EXPECT_NEAR(end->position().y, 0.5, 1e-12);
  EXPECT_EQ(end->kind(), TopoMeshPoint::EdgePoint);
  // An end equivalent to another curve's end stays.
  Ref const e1 = facePoint(f, 0.6, 0.2, 0.2), e2 = facePoint(f, 0.6, 0.2, 0.2);
  Topo::Network two;
  two.push_back({facePoint(f, 0.8, 0.1, 0.1), e1});
  two.push_back({facePoint(f, 0.2, 0.1, 0.7), e2});
  Topo::extend(two, tol);
  EXPECT_NEAR(e1->position().x, 0.2, 1e-12);
  EXPECT_NEAR(e2->position().x, 0.2, 1e-12);
}

TEST_F(CurveTopologySquare, ExtendSegmentWithoutASideBeyondLeavesTheEnd) {
  // from and end at one place: no side is met beyond the end, which must not move to infinity.
  Ref const from = facePoint(f, 0.6, 0.2, 0.2), end = facePoint(f, 0.6, 0.2, 0.2);
  Topo::extendSegment(from, end, tol);
  EXPECT_EQ(end->kind(), TopoMeshPoint::FacePoint);
  EXPECT_NEAR(end->position().x, 0.2, 1e-12);
  EXPECT_NEAR(end->position().y, 0.2, 1e-12);
}

TEST_F(CurveTopologySquare, TrimmingCutsDanglingEndsBackAndKeepsBoundaryEnds) {
  // Curve 1 from a (boundary vertex) to inside g; curve 2 inside f only, crossing nothing: curve
  // 2 goes; curve 1 keeps its boundary end but loses its dangling end and thus everything.
  Topo::Network net;
  net.push_back(
      {facePoint(f, 1.0, 0.0, 0.0), facePoint(f, 0.4, 0.3, 0.3), facePoint(g, 0.4, 0.3, 0.3)});
  net.push_back({facePoint(f, 0.7, 0.2, 0.1), facePoint(f, 0.7, 0.1, 0.2)});
  Topo topo(m, net, tol);
  topo.trimInteriorEndPoints();
  EXPECT_TRUE(net.empty());
  EXPECT_TRUE(topo.ipoints.empty());
  // Two curves crossing, each from boundary to boundary (edge a-b to edge a-c and so on): kept.
  Topo::Network kept;
  kept.push_back({facePoint(f, 0.7, 0.3, 0.0), facePoint(f, 0.7, 0.0, 0.3)});
  kept.push_back({facePoint(f, 0.9, 0.1, 0.0), facePoint(f, 0.5, 0.0, 0.5)});
  Topo topo2(m, kept, tol);
  topo2.trimInteriorEndPoints();
  EXPECT_EQ(kept.size(), 2u);
  expectInvariants(topo2);
}

TEST(MeshCurveTopologyIterator, VisitsEveryPointAndSkipsEmptyCurves) {
  TopoMesh m;
  zoGeomTest::buildTopoGrid(m, 1);
  TopoMeshFace const f = m.firstFace();
  Topo::Network net;
  net.emplace_back();
  net.push_back({facePoint(f, 0.6, 0.2, 0.2), facePoint(f, 0.2, 0.6, 0.2)});
  net.emplace_back();
  net.push_back({facePoint(f, 0.2, 0.2, 0.6)});
  net.emplace_back();
  int n = 0;
  for (MeshCurveTopologyIterator it(net); it.valid(); ++it.point, it.nextIfInvalid())
    ++n;
  EXPECT_EQ(n, 3);
  Topo::Network none;
  EXPECT_FALSE(MeshCurveTopologyIterator(none).valid());
  Topo::Network empties(3);
  EXPECT_FALSE(MeshCurveTopologyIterator(empties).valid());
}
