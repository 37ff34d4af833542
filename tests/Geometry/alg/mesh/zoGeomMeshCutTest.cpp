#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCut.h"
#include "Geometry/alg/mesh/zoGeomMeshCutPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomMeshCurveFixtures.h"

using namespace zoGeom;
using zoLinear::Point;
using zoLinear::Vector;
using Topo = MeshCurveTopology;
using Ref = Topo::PointRef;

namespace {

Topo::Network sectionNetwork(TopoMesh const& m, Vector const& n, double c, double tol,
                             bool loopsOnly = false, std::size_t maxChains = 100) {
  std::vector<bool> closed;
  auto chains = zoGeomTest::planeSection(m, n, c, &closed);
  Topo::Network net;
  for (std::size_t i = 0; i < chains.size() && net.size() < maxChains; ++i)
    if (!loopsOnly || closed[i])
      Topo::convert(net, chains[i], tol);
  return net;
}

double meshArea(TopoMesh const& m) {
  double a = 0.0;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    TopoMeshEdge const h = f.firstEdge();
    a += 0.5 * zoLinear::cross(h.destination().point() - h.origin().point(),
                               h.prev().origin().point() - h.origin().point())
                   .length();
  }
  return a;
}

double boundaryLength(TopoMesh const& m) {
  double l = 0.0;
  for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList())
    if (!h.twin())
      l += h.length();
  return l;
}

int components(TopoMesh const& m) {
  std::map<std::uint32_t, std::uint32_t> parent;
  std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t x) {
    auto it = parent.find(x);
    if (it == parent.end() || it->second == x)
      return parent[x] = x;
    return it->second = find(it->second);
  };
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    find(f.id());
    TopoMeshEdge h = f.firstEdge();
    for (int k = 0; k < f.numVertices(); ++k, h = h.next())
      if (h.twin())
        parent[find(f.id())] = find(h.twin().face().id());
  }
  std::set<std::uint32_t> roots;
  for (auto& p : parent)
    roots.insert(find(p.first));
  return static_cast<int>(roots.size());
}

int boundaryLoops(TopoMesh const& m) {
  zo::vector<zo::vector<TopoMeshEdge>> loops;
  meshComputeBoundary(m, loops);
  return static_cast<int>(loops.size());
}

using Key = std::tuple<double, double, double, double, double, double>;
Key edgeKey(Point const& a, Point const& b) {
  Point const& lo = std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z) ? a : b;
  Point const& hi = &lo == &a ? b : a;
  return Key(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
}

// After a cut along net: a valid mesh of triangles; consecutive curve vertices still alive are
// joined by a twinless half-edge on each side of the cut; one vertex per curve place.
// removed: vertices the clean-up deleted; each may have taken one side's copy of two curve edges.
void expectCutAlong(TopoMesh const& mesh, Topo::Network const& net, std::size_t removed) {
  EXPECT_EQ(zoTest::checkTopoMesh(mesh), "");
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    ASSERT_EQ(f.numVertices(), 3);
  std::map<Key, int> twinless;
  for (TopoMeshEdge h = mesh.firstEdge(); h; h = h.nextInList())
    if (!h.twin())
      ++twinless[edgeKey(h.origin().point(), h.destination().point())];
  std::map<std::tuple<double, double, double>, std::set<std::uint32_t>> atPlace;
  int joined = 0;
  std::size_t oneSided = 0;
  for (Topo::Curve const& c : net) {
    TopoMeshVertex prev;
    for (Ref const& p : c) {
      ASSERT_EQ(p->kind(), TopoMeshPoint::VertexPoint);
      TopoMeshVertex const v = p->vertex();
      if (v.isDeleted())
        continue; // removed by the clean-up, which joins its neighbours instead
      atPlace[std::make_tuple(v.point().x, v.point().y, v.point().z)].insert(v.id());
      if (prev && prev != v) {
        // By position: at a crossing the curve's vertex is one of the copies the opening made.
        int const sides = twinless[edgeKey(prev.point(), v.point())];
        EXPECT_GE(sides, 1) << "consecutive curve vertices not joined by a boundary edge: ("
                            << prev.point().x << " " << prev.point().y << ") (" << v.point().x
                            << " " << v.point().y << ")";
        oneSided += sides == 2 ? 0 : 1;
        ++joined;
      }
      prev = v;
    }
  }
  EXPECT_GT(joined, 0);
  EXPECT_LE(oneSided, 2 * removed) << "the cut is not open on both sides";
  for (auto& place : atPlace)
    EXPECT_EQ(place.second.size(), 1u) << "two vertices for one curve place";
}

// Records the vertices sent on a removal signal, checking each is alive when it comes.
struct RemovalRecorder {
  explicit RemovalRecorder(zoRTB::SignalArg<TopoMeshVertex>& s) {
    s.addCallback(
        new zoRTB::FunctionArgMember<TopoMeshVertex, RemovalRecorder>(this, &RemovalRecorder::got),
        client);
  }
  void got(TopoMeshVertex v) {
    EXPECT_FALSE(v.isDeleted()) << "a vertex came after its deletion";
    removed.push_back(v);
  }
  std::vector<TopoMeshVertex> removed;
  zoRTB::SignalClient client;
};

void selectAll(CompactMesh& m) {
  m.getSelectedTriangles() = BitVector(m.getNumTriangles(), true);
  m.getSelectedVertices() = BitVector(m.getNumVertices(), true);
}

// The section of a compact mesh as compact coordinates, through a read-only half-edge view.
std::deque<std::deque<MeshCoord>> compactSection(CompactMesh const& m, Vector const& n, double c,
                                                 bool loopsOnly = false,
                                                 std::size_t maxChains = 100) {
  CompactMesh copy = m;
  selectAll(copy);
  MeshAdjTris adj;
  meshAdjTris(copy, adj);
  MeshConvertRep rep(copy, adj);
  TopoMesh* topo = rep.extract();
  std::vector<bool> closed;
  auto chains = zoGeomTest::planeSection(*topo, n, c, &closed);
  std::deque<std::deque<MeshCoord>> out;
  for (std::size_t i = 0; i < chains.size() && out.size() < maxChains; ++i) {
    if (loopsOnly && !closed[i])
      continue;
    out.emplace_back();
    for (TopoMeshCoord const& tc : chains[i])
      out.back().emplace_back(tc.w[0], tc.w[1], tc.w[2], rep.getCompactMeshIndex(tc.face));
  }
  return out;
}

// Everything of a compact mesh a cut may change.
std::string compactDump(CompactMesh const& m) {
  std::string s;
  auto add = [&s](void const* p, std::size_t n) { s.append(static_cast<char const*>(p), n); };
  int const nv = m.getNumVertices(), nt = m.getNumTriangles();
  add(&nv, sizeof nv);
  add(&nt, sizeof nt);
  add(m.getVerticesRaw(), sizeof(float) * 3 * nv);
  add(m.getTrianglesRaw(), sizeof(int) * 3 * nt);
  for (BitVector const* b : {&m.getSelectedTriangles(), &m.getSelectedVertices()}) {
    int const size = b->size();
    add(&size, sizeof size);
    for (int i = 0; i < size; ++i)
      s += b->test(i) ? '1' : '0';
  }
  return s;
}

// The faces as corner cycles (started at their lowest vertex id) with the vertex positions:
// the mesh up to which half-edge and face records hold which piece.
std::string canonicalFaces(TopoMesh const& m) {
  std::vector<std::vector<std::uint32_t>> faces;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    std::vector<std::uint32_t> c;
    TopoMeshEdge h = f.firstEdge();
    for (int k = 0; k < f.numVertices(); ++k, h = h.next())
      c.push_back(h.origin().id());
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    faces.push_back(c);
  }
  std::sort(faces.begin(), faces.end());
  std::string s;
  for (TopoMeshVertex v = m.firstVertex(); v; v = v.nextInList())
    s += std::to_string(v.id()) + " " + std::to_string(v.point().x) + " " +
         std::to_string(v.point().y) + "\n";
  for (auto const& f : faces) {
    for (std::uint32_t id : f)
      s += std::to_string(id) + " ";
    s += "\n";
  }
  return s;
}

bool hasLine(std::string const& text, std::string const& start) {
  return text.find("\n" + start) != std::string::npos || text.rfind(start, 0) == 0;
}

} // namespace

// ---- cuts that succeed ----

TEST(MeshCut, GridFromBoundaryToBoundaryAtEveryScale) {
  for (double scale : {1.0, 1e-3, 1e3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    TopoMesh mesh;
    zoGeomTest::buildTopoGrid(mesh, 10, scale);
    double const tol = 1e-6 * scale;
    // Two straight curves across the grid, crossing once inside a face: four pieces.
    Topo::Network net = sectionNetwork(mesh, Vector(1, 0, 0), 3.37 * scale, tol);
    Topo::Network more = sectionNetwork(mesh, Vector(0.2, 1, 0), 5.61 * scale, tol);
    net.splice(net.end(), more);
    ASSERT_EQ(net.size(), 2u);
    double const area = meshArea(mesh), boundary = boundaryLength(mesh);
    Topo topo(mesh, net, tol);
    EXPECT_EQ(topo.ipoints.size(), 5u); // four ends on the boundary and the crossing
    zoTest::TopoNoticeCounter notices(mesh);
    zoRTB::SignalArg<TopoMeshVertex> removedSignal;
    RemovalRecorder recorder(removedSignal);
    TopoMeshCutResult const r = meshCut(mesh, topo, &removedSignal);
    ASSERT_TRUE(r) << r.getStatus();
    expectCutAlong(mesh, net, recorder.removed.size());
    EXPECT_EQ(components(mesh), 4);
    EXPECT_GE(notices.count(), 1);
    EXPECT_EQ(notices.types.back(), 1);
    double const added = boundaryLength(mesh) - boundary;
    EXPECT_NEAR(added, 2.0 * (10.0 + std::sqrt(1.04) / 1.0 * 10.0) * scale, 1e-6 * scale);
    EXPECT_LE(std::fabs(meshArea(mesh) - area), tol * added);
  }
}

TEST(MeshCut, CurvesNearVerticesAreCleanedUpAndEveryRemovalIsSentAlive) {
  // Straight cuts passing 2 % of a cell from vertex columns leave slivers on both sides.
  TopoMesh mesh;
  zoGeomTest::buildTopoGrid(mesh, 12);
  double const tol = 1e-3;
  Topo::Network net = sectionNetwork(mesh, Vector(1, 0, 0), 4.02, tol);
  Topo::Network more = sectionNetwork(mesh, Vector(1, 0.05, 0), 7.98, tol);
  net.splice(net.end(), more);
  Topo topo(mesh, net, tol);
  zoRTB::SignalArg<TopoMeshVertex> removedSignal;
  RemovalRecorder recorder(removedSignal);
  ASSERT_TRUE(meshCut(mesh, topo, &removedSignal));
  EXPECT_FALSE(recorder.removed.empty());
  for (TopoMeshVertex v : recorder.removed)
    EXPECT_TRUE(v.isDeleted());
  expectCutAlong(mesh, net, recorder.removed.size());
  EXPECT_EQ(components(mesh), 3);
}

namespace {

// A real mesh's half-edge view with its size-relative tolerance and the centre of its box.
struct RealTopoMesh {
  explicit RealTopoMesh(char const* file) {
    if (!zoTest::readObj(zoTest::meshPath(file), compact))
      return;
    selectAll(compact);
    meshAdjTris(compact, adj);
    rep = std::make_unique<MeshModifyRep>(compact, adj);
    mesh = rep->extract();
    zoLinear::Range3d box;
    for (TopoMeshVertex v = mesh->firstVertex(); v; v = v.nextInList())
      box.include(v.point());
    tol = 1e-6 * zoLinear::distance(box.lo, box.hi);
    centre = box.centre();
  }
  CompactMesh compact;
  MeshAdjTris adj;
  std::unique_ptr<MeshModifyRep> rep;
  TopoMesh* mesh = nullptr;
  double tol = 0.0;
  Point centre;
};

} // namespace

TEST(MeshCut, RealDiskSplitsInTwo) {
  ZO_REQUIRE_MESHES();
  RealTopoMesh real("mannequin-devil.obj");
  ASSERT_TRUE(real.mesh);
  TopoMesh& mesh = *real.mesh;
  ASSERT_EQ(zoTest::eulerCharacteristic(mesh), 1);
  // One open chain of a section through the middle.
  Vector const n(1, 0.1, 0.05);
  Topo::Network net =
      sectionNetwork(mesh, n, zoLinear::dot(n, real.centre - Point()) + 1e-4, real.tol, false, 1);
  ASSERT_EQ(net.size(), 1u);
  Topo topo(mesh, net, real.tol);
  zoRTB::SignalArg<TopoMeshVertex> removedSignal;
  RemovalRecorder recorder(removedSignal);
  ASSERT_TRUE(meshCut(mesh, topo, &removedSignal));
  expectCutAlong(mesh, net, recorder.removed.size());
  EXPECT_EQ(zoTest::eulerCharacteristic(mesh), 2);
  EXPECT_EQ(components(mesh), 2);
}

TEST(MeshCut, ClosedCurveRoundTheBunnyCutsItInTwo) {
  ZO_REQUIRE_MESHES();
  RealTopoMesh real("bunny.obj");
  ASSERT_TRUE(real.mesh);
  TopoMesh& mesh = *real.mesh;
  Vector const up(0.05, 1, 0.02);
  Topo::Network net = sectionNetwork(mesh, up, zoLinear::dot(up, real.centre - Point()) + 1.234e-4,
                                     real.tol, true, 1);
  ASSERT_EQ(net.size(), 1u);
  int const pieces = components(mesh), loops = boundaryLoops(mesh);
  Topo topo(mesh, net, real.tol);
  EXPECT_EQ(net.front().front(), net.front().back());
  zoRTB::SignalArg<TopoMeshVertex> removedSignal;
  RemovalRecorder recorder(removedSignal);
  ASSERT_TRUE(meshCut(mesh, topo, &removedSignal));
  expectCutAlong(mesh, net, recorder.removed.size());
  EXPECT_EQ(components(mesh), pieces + 1);
  EXPECT_EQ(boundaryLoops(mesh), loops + 2);
}

TEST(MeshCut, CompactGridMatchesTheHalfEdgeCutAndDropsRemovedVertices) {
  CompactMesh grid;
  zoGeomTest::buildGrid(12, grid);
  selectAll(grid);
  double const tol = 1e-3;
  auto curves = compactSection(grid, Vector(1, 0, 0), 4.02);
  auto more = compactSection(grid, Vector(0, 1, 0), 6.5);
  curves.insert(curves.end(), more.begin(), more.end());
  ASSERT_EQ(curves.size(), 2u);

  // The same cut on a half-edge view of the same mesh.
  CompactMesh twin = grid;
  MeshAdjTris twinAdj;
  meshAdjTris(twin, twinAdj);
  MeshModifyRep twinRep(twin, twinAdj);
  TopoMesh& topoMesh = *twinRep.extract();
  Topo::Network net;
  for (auto const& c : curves) {
    std::deque<TopoMeshCoord> tc;
    for (MeshCoord const& mc : c)
      tc.push_back(twinRep.copy(mc));
    Topo::convert(net, tc, tol);
  }
  Topo topo(topoMesh, net, tol);
  zoRTB::SignalArg<TopoMeshVertex> removedSignal;
  RemovalRecorder recorder(removedSignal);
  ASSERT_TRUE(meshCut(topoMesh, topo, &removedSignal));
  EXPECT_FALSE(recorder.removed.empty());

  MeshAdjTris adj;
  meshAdjTris(grid, adj);
  CompactMeshCutResult const r = meshCut(grid, adj, curves, tol);
  ASSERT_TRUE(r) << r.getStatus();
  EXPECT_EQ(grid.getNumTriangles(), topoMesh.numFaces());
  EXPECT_EQ(grid.getNumVertices(), topoMesh.numVertices()) << "a removed vertex was written back";
  EXPECT_EQ(grid.getSelectedTriangles().size(), grid.getNumTriangles());
}

// ---- failures leave everything as it was ----

TEST(MeshCut, HalfEdgeStatusesLeaveTheMeshAndPrintTheLines) {
  TopoMesh mesh;
  zoGeomTest::buildTopoGrid(mesh, 4);
  std::vector<TopoMeshFace> const faces = zoGeomTest::faceList(mesh);
  TopoMeshFace const f = faces[9];
  std::string const before = zoTest::dumpTopoMesh(mesh);
  double const tol = 1e-9;
  struct Case {
    char const* name;
    Topo::Network net;
    TopoMeshCutResult::Status status;
    TopoMeshCoord problem;
  };
  std::vector<Case> cases;
  cases.push_back({"no curves", {}, TopoMeshCutResult::BadCurves, TopoMeshCoord()});
  {
    // From a boundary vertex into f... a curve that stops inside face 9 without meeting another.
    Topo::Network net;
    std::deque<TopoMeshCoord> coords = {TopoMeshCoord(f, 0.6, 0.2, 0.2),
                                        TopoMeshCoord(f, 0.2, 0.6, 0.2)};
    TopoMeshEdge const e = f.firstEdge().next();
    coords.push_back(TopoMeshCoord::setFromPoint(
        f, e.origin().point() + 0.5 * (e.destination().point() - e.origin().point())));
    coords.push_front(TopoMeshCoord(f, 0.2, 0.2, 0.6));
    Topo::convert(net, coords, tol);
    cases.push_back(
        {"dangling end", net, TopoMeshCutResult::CurveEndInFace, TopoMeshCoord(f, 0.2, 0.2, 0.6)});
  }
  {
    Topo::Network net;
    Topo::convert(net,
                  {TopoMeshCoord(f, 0.6, 0.2, 0.2), TopoMeshCoord(f, 0.2, 0.6, 0.2),
                   TopoMeshCoord(f, 0.2, 0.2, 0.6), TopoMeshCoord(f, 0.6, 0.2, 0.2)},
                  tol);
    cases.push_back({"loop in a face", net, TopoMeshCutResult::CurveInsideFace,
                     TopoMeshCoord(f, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0)});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    Topo topo(mesh, c.net, tol);
    TopoMeshCutResult const r = meshCut(mesh, topo, nullptr);
    EXPECT_EQ(r.getStatus(), c.status);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.getProblemPoint().face, c.problem.face);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.getProblemPoint().w[k], c.problem.w[k], 1e-12);
    EXPECT_EQ(zoTest::dumpTopoMesh(mesh), before);
    std::string const& text = capture.text();
    EXPECT_TRUE(hasLine(text, "meshCut:  curves(" + std::to_string(c.net.size()) + ") IPoints(" +
                                  std::to_string(topo.ipoints.size()) + ") faces(32)\n"))
        << text;
    EXPECT_EQ(hasLine(text, "  after: faces(32)  "), c.status != TopoMeshCutResult::BadCurves)
        << text;
  }
}

TEST(MeshCut, CompactStatusesLeaveTheMeshAndItsSelection) {
  CompactMesh grid;
  zoGeomTest::buildGrid(4, grid);
  // The left half selected: triangles of columns 0 and 1.
  grid.getSelectedTriangles() = BitVector(grid.getNumTriangles());
  grid.getSelectedVertices() = BitVector(grid.getNumVertices());
  for (int t = 0; t < grid.getNumTriangles(); ++t)
    if ((t / 2) % 4 < 2) {
      grid.getSelectedTriangles().set(t);
      for (int k = 0; k < 3; ++k)
        grid.getSelectedVertices().set(grid.getTriangles()[t][k]);
    }
  MeshAdjTris adj;
  meshAdjTris(grid, adj);
  std::string const before = compactDump(grid);
  // Triangle 0 is (0, 1, 6) at (0,0) (1,0) (1,1); triangle 6 lies in column 3, outside.
  std::deque<MeshCoord> loop = {MeshCoord(0.6, 0.2, 0.2, 0), MeshCoord(0.2, 0.6, 0.2, 0),
                                MeshCoord(0.2, 0.2, 0.6, 0), MeshCoord(0.6, 0.2, 0.2, 0)};
  std::deque<MeshCoord> outside = {MeshCoord(0.6, 0.2, 0.2, 6), MeshCoord(0.2, 0.2, 0.6, 6)};
  double const nan = std::numeric_limits<double>::quiet_NaN();
  std::deque<MeshCoord> nowhere = {MeshCoord(nan, 0.5, 0.5, 0), MeshCoord(0.2, nan, 0.2, 1)};
  auto across = compactSection(grid, Vector(0, 1, 0), 2.5);
  // Clipped to the selection: from the left boundary to the selection's edge at x = 2.
  struct Case {
    char const* name;
    std::deque<std::deque<MeshCoord>> curves;
    CompactMeshCutResult::Status status;
  };
  std::vector<Case> cases = {
      {"no curves", {}, CompactMeshCutResult::NoIPoints},
      {"only outside the selection", {outside}, CompactMeshCutResult::NoIPoints},
      {"weights that name no point", {nowhere}, CompactMeshCutResult::NoIPoints},
      {"loop in a triangle", {loop}, CompactMeshCutResult::CurveInsideFace},
      {"a good curve and one wholly outside",
       {across[0], outside},
       CompactMeshCutResult::BadCurves},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMeshCutResult const r = meshCut(grid, adj, c.curves, 1e-6);
    EXPECT_EQ(r.getStatus(), c.status);
    EXPECT_EQ(compactDump(grid), before);
    if (c.status == CompactMeshCutResult::CurveInsideFace) {
      // The centre of triangle 0: (2/3, 1/3, 0).
      EXPECT_NEAR(r.getProblemPoint().x, 2.0 / 3.0, 1e-6);
      EXPECT_NEAR(r.getProblemPoint().y, 1.0 / 3.0, 1e-6);
    }
  }
  // The good curve alone cuts the selected half: its points in the unselected half are dropped.
  CompactMeshCutResult const r = meshCut(grid, adj, {across[0]}, 1e-6);
  EXPECT_TRUE(r) << r.getStatus();
  EXPECT_GT(grid.getNumVertices(), 25);
}

// ---- the clean-up, on hand-built fixtures ----

// One triangle (v, b, c) with v at the origin: v's sliver test through the edges at v.
TEST(ConditionMesh, SliverTable) {
  struct Row {
    char const* name;
    Point b, c;
    bool sliver;
  };
  Row const rows[] = {
      {"v-b short", Point(0.1, 0, 0), Point(0.5, 2, 0), true},
      {"c-v short", Point(2, 0, 0), Point(0.1, 0.1, 0), true},
      {"v-b longest, c near it", Point(2, 0, 0), Point(1, 0.1, 0), true},
      {"c-v longest, b near it", Point(1, 0.1, 0), Point(2, 0, 0), true},
      {"fat", Point(1, 0, 0), Point(0.5, 0.9, 0), false},
      // |vb| = |vc| exactly: b-c short, but neither edge at v is longest.
      {"only b-c short", Point(2, -0.05, 0), Point(2, 0.05, 0), false},
      {"b-c longest, v near it", Point(-1, -0.05, 0), Point(1.2, -0.05, 0), false},
  };
  for (double scale : {1.0, 1e-3, 1e3})
    for (Row const& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << " at scale " << scale);
      TopoMesh m;
      TopoMeshVertex const v = m.allocVertex(Point(0, 0, 0));
      TopoMeshVertex const b = m.allocVertex(Point() + scale * (row.b - Point()));
      TopoMeshVertex const c = m.allocVertex(Point() + scale * (row.c - Point()));
      ASSERT_TRUE(m.allocTriangle(v, b, c));
      EXPECT_EQ(detail::conditionHasSliverTriangle(v), row.sliver);
    }
}

// A triangle p0 p1 p2 with v inside near p0, joined to the three corners.
TEST(ConditionMesh, InteriorVertexOfValenceThreeGoesWithoutAFlip) {
  TopoMesh m;
  TopoMeshVertex const p0 = m.allocVertex(Point(0, 0, 0)), p1 = m.allocVertex(Point(4, 0, 0)),
                       p2 = m.allocVertex(Point(2, 3, 0)), v = m.allocVertex(Point(0.2, 0.1, 0));
  m.allocTriangle(p0, p1, v);
  m.allocTriangle(p1, p2, v);
  m.allocTriangle(p2, p0, v);
  meshTwin(m);
  zo::set<TopoMeshVertex> region = {v, p0, p1, p2};
  zoRTB::SignalArg<TopoMeshVertex> removed;
  RemovalRecorder recorder(removed);
  zoTest::TopoNoticeCounter notices(m);
  EXPECT_EQ(detail::conditionCutRegion(m, region, 1e-6, &removed, false), 2);
  ASSERT_EQ(recorder.removed.size(), 1u);
  EXPECT_EQ(recorder.removed[0], v);
  EXPECT_TRUE(v.isDeleted());
  EXPECT_EQ(region.count(v), 0u);
  EXPECT_EQ(m.numFaces(), 1);
  EXPECT_EQ(notices.count(), 0) << "a flip was made";
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}

// A square p0 p1 p2 p3 with v inside near p0: one flip (v-p2 to p1-p3) brings v to valence 3.
TEST(ConditionMesh, InteriorVertexOfValenceFourNeedsOneFlip) {
  TopoMesh m;
  TopoMeshVertex const p0 = m.allocVertex(Point(0, 0, 0)), p1 = m.allocVertex(Point(4, 0, 0)),
                       p2 = m.allocVertex(Point(4, 4, 0)), p3 = m.allocVertex(Point(0, 4, 0)),
                       v = m.allocVertex(Point(0.3, 0.15, 0));
  m.allocTriangle(p0, p1, v);
  m.allocTriangle(p1, p2, v);
  m.allocTriangle(p2, p3, v);
  m.allocTriangle(p3, p0, v);
  meshTwin(m);
  zo::set<TopoMeshVertex> region = {v, p0, p1, p2, p3};
  ASSERT_TRUE(detail::conditionRemoveVertexBySwaps(m, region, v));
  EXPECT_TRUE(v.isDeleted());
  ASSERT_EQ(m.numFaces(), 2);
  // Either diagonal may be the one flipped in; v-p0 and v-p1 would fold over.
  bool const d13 = m.findEdge(p1, p3) || m.findEdge(p3, p1),
             d02 = m.findEdge(p0, p2) || m.findEdge(p2, p0);
  EXPECT_NE(d13, d02);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}

// A boundary fan v a b c d (faces (v,a,b) (v,b,c) (v,c,d)) with only c beside v in the region:
// the flip of v-b (diagonal a-c) passes, the flip from valence 2 to 1 (diagonal a-d) does not, and
// the first is undone.
TEST(ConditionMesh, RefusedFlipIsUndoneToAnIdenticalMesh) {
  TopoMesh m;
  TopoMeshVertex const v = m.allocVertex(Point(0, 0, 0)), a = m.allocVertex(Point(2, 0, 0)),
                       b = m.allocVertex(Point(1.4, 1.4, 0)),
                       c = m.allocVertex(Point(-1.4, 1.4, 0)), d = m.allocVertex(Point(-2, 0, 0));
  m.allocTriangle(v, a, b);
  m.allocTriangle(v, b, c);
  m.allocTriangle(v, c, d);
  meshTwin(m);
  // Flipping back restores the triangles; which records hold them may differ.
  std::string const before = canonicalFaces(m);
  zo::set<TopoMeshVertex> region = {v, c};
  EXPECT_FALSE(detail::conditionRemoveVertexBySwaps(m, region, v));
  EXPECT_FALSE(v.isDeleted());
  EXPECT_EQ(canonicalFaces(m), before);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  // With a in the region as well both flips pass and v goes.
  region.insert(a);
  EXPECT_TRUE(detail::conditionRemoveVertexBySwaps(m, region, v));
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}

namespace {

// A fan round t = (0.3, 1): bottom boundary p = (0, 0), v1 .. vn at x = k * step and height dy,
// q = (2, 0); triangles (v(k), v(k+1), t).
std::vector<TopoMeshVertex> buildFan(TopoMesh& m, int n, double step, double dy) {
  std::vector<TopoMeshVertex> bottom;
  bottom.push_back(m.allocVertex(Point(0, 0, 0)));
  for (int k = 1; k <= n; ++k)
    bottom.push_back(m.allocVertex(Point(k * step, dy, 0)));
  bottom.push_back(m.allocVertex(Point(2, 0, 0)));
  TopoMeshVertex const t = m.allocVertex(Point(0.3, 1, 0));
  for (std::size_t k = 0; k + 1 < bottom.size(); ++k)
    m.allocTriangle(bottom[k], bottom[k + 1], t);
  meshTwin(m);
  return bottom;
}

zo::set<TopoMeshVertex> allVertices(TopoMesh const& m) {
  zo::set<TopoMeshVertex> s;
  for (TopoMeshVertex v = m.firstVertex(); v; v = v.nextInList())
    s.insert(v);
  return s;
}

} // namespace

TEST(ConditionMesh, BoundaryVerticesGoOnlyWithinTheLineTolerance) {
  // One boundary vertex at a sliver, dy off the line through its boundary neighbours (0,0) and
  // (2,0): removed below 1.1 tol, kept from there on, at every scale.
  double const tol = 0.01;
  struct Row {
    double dy;
    bool removed;
  } const rows[] = {{0.0, true}, {1.05 * tol, true}, {1.15 * tol, false}, {3 * tol, false}};
  for (Row const& row : rows) {
    SCOPED_TRACE(testing::Message() << "dy " << row.dy);
    TopoMesh m;
    std::vector<TopoMeshVertex> const bottom = buildFan(m, 1, 0.05, row.dy);
    zo::set<TopoMeshVertex> region = allVertices(m);
    detail::conditionCutRegion(m, region, tol, nullptr, false);
    EXPECT_EQ(bottom[1].isDeleted(), row.removed);
    EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  }
}

TEST(ConditionMesh, TouchedBoundaryNeighboursWaitForTheNextPass) {
  // v1 and v2 both at slivers on a straight boundary: v1 goes in the first pass, v2, its
  // neighbour, in the second; a third pass finds nothing.
  TopoMesh m;
  std::vector<TopoMeshVertex> const bottom = buildFan(m, 2, 0.05, 0.0);
  zo::set<TopoMeshVertex> region = allVertices(m);
  zoRTB::SignalArg<TopoMeshVertex> removed;
  RemovalRecorder recorder(removed);
  EXPECT_EQ(detail::conditionCutRegion(m, region, 1e-3, &removed, false), 3);
  ASSERT_EQ(recorder.removed.size(), 2u);
  EXPECT_EQ(recorder.removed[0], bottom[1]);
  EXPECT_EQ(recorder.removed[1], bottom[2]);
}

TEST(ConditionMesh, StopsAfterTheFifthPass) {
  // 80 removable vertices in a row: each pass removes every other one still waiting, so five
  // passes leave some that a sixth would remove.
  TopoMesh m;
  // At 1e-3 apart they stay slivers against the edges to the top; tol keeps (0, 0) in place.
  buildFan(m, 80, 0.001, 0.0);
  zo::set<TopoMeshVertex> region = allVertices(m);
  zoRTB::SignalArg<TopoMeshVertex> removed;
  RemovalRecorder recorder(removed);
  EXPECT_EQ(detail::conditionCutRegion(m, region, 5e-4, &removed, false), 5);
  std::size_t const afterFive = recorder.removed.size();
  EXPECT_GT(afterFive, 0u);
  EXPECT_LT(afterFive, 80u);
  detail::conditionCutRegion(m, region, 5e-4, &removed, false);
  EXPECT_GT(recorder.removed.size(), afterFive) << "the fifth pass still removed vertices";
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}

TEST(ConditionMesh, RegionSweepFlipsAsTheWholeMeshSweep) {
  // A bumpy, jittered grid with a band of region vertices: the sweep over the edges at the region
  // and the sweep over every edge make the same flips and removals, to the last record.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::string dumps[2];
    int passes[2] = {0, 0};
    for (int whole = 0; whole < 2; ++whole) {
      TopoMesh m;
      std::mt19937 rng(seed);
      std::uniform_real_distribution<double> jitter(-0.15, 0.15);
      std::vector<TopoMeshVertex> const v =
          zoGeomTest::buildTopoGrid(m, 14, 1.0, [&](int, int) { return 0.1 * jitter(rng); });
      for (TopoMeshVertex x : v)
        m.setPoint(x, x.point() + Vector(jitter(rng), jitter(rng), 0));
      zo::set<TopoMeshVertex> region;
      for (TopoMeshVertex x : v)
        if (x.point().x > 4 && x.point().x < 8)
          region.insert(x);
      passes[whole] = detail::conditionCutRegion(m, region, 0.05, nullptr, whole == 1);
      dumps[whole] = zoTest::dumpTopoMesh(m);
    }
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
  }
}

// ---- runs inside faces ----

// The square a (0,0), b (1,0), c (0,1), d (1,1) as f = (a, b, c) and g = (b, d, c); a curve from
// c through two points inside f to b runs beside the interior edge b-c, so both half-edges of it
// exist and the points' side picks f, where b -> c runs: the run goes in reversed. Each inner
// point must become the new vertex at its own place, in both directions.
TEST(MeshCut, RunBesideAnEdgeBindsEachPointToItsOwnVertex) {
  for (bool fromC : {true, false}) {
    SCOPED_TRACE(fromC ? "from c" : "from b");
    TopoMesh m;
    TopoMeshVertex const a = m.allocVertex(Point(0, 0, 0)), b = m.allocVertex(Point(1, 0, 0)),
                         c = m.allocVertex(Point(0, 1, 0)), d = m.allocVertex(Point(1, 1, 0));
    TopoMeshFace const f = m.allocTriangle(a, b, c);
    m.allocTriangle(b, d, c);
    meshTwin(m);
    Ref const p1(new TopoMeshPoint(TopoMeshCoord(f, 0.2, 0.3, 0.5), 1e-9));
    Ref const p2(new TopoMeshPoint(TopoMeshCoord(f, 0.2, 0.5, 0.3), 1e-9));
    Topo::Network net;
    if (fromC)
      net.push_back({Ref(new TopoMeshPoint(c, f)), p1, p2, Ref(new TopoMeshPoint(b, f))});
    else
      net.push_back({Ref(new TopoMeshPoint(b, f)), p2, p1, Ref(new TopoMeshPoint(c, f))});
    Point const at1 = p1->position(), at2 = p2->position();
    Topo topo(m, net, 1e-9);
    ASSERT_TRUE(meshCut(m, topo, nullptr));
    ASSERT_EQ(p1->kind(), TopoMeshPoint::VertexPoint);
    ASSERT_EQ(p2->kind(), TopoMeshPoint::VertexPoint);
    EXPECT_EQ(p1->vertex().point(), at1);
    EXPECT_EQ(p2->vertex().point(), at2);
    EXPECT_EQ(zoTest::checkTopoMesh(m), "");
    for (TopoMeshFace x = m.firstFace(); x; x = x.nextInList())
      EXPECT_EQ(x.numVertices(), 3);
  }
}

// A closed curve from c through f and back to c: its run has one vertex at both ends, which no
// face split can take; nothing is inserted and nothing breaks.
TEST(MeshCut, RunFromAVertexBackToItselfInsertsNothing) {
  TopoMesh m;
  TopoMeshVertex const a = m.allocVertex(Point(0, 0, 0)), b = m.allocVertex(Point(1, 0, 0)),
                       c = m.allocVertex(Point(0, 1, 0));
  TopoMeshFace const f = m.allocTriangle(a, b, c);
  Ref const end(new TopoMeshPoint(c, f));
  Topo::Network net;
  net.push_back({end, Ref(new TopoMeshPoint(TopoMeshCoord(f, 0.3, 0.3, 0.4), 1e-9)),
                 Ref(new TopoMeshPoint(TopoMeshCoord(f, 0.2, 0.4, 0.4), 1e-9)), end});
  Topo topo(m, net, 1e-9);
  EXPECT_TRUE(meshCut(m, topo, nullptr));
  EXPECT_EQ(m.numFaces(), 1);
  EXPECT_EQ(m.numVertices(), 3);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
}
