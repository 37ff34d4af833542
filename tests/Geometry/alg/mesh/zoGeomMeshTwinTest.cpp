/*
 * Runs meshTwin on small hand-built meshes and checks which half-edges it joins, how many notices
 * the mesh sends and which timing line reaches the debug channel. Where notices are counted, the
 * counter is attached after the last triangle is added, so that it records the pairing and not the
 * building. An empty string from checkTopoMesh means that the records agree, and dumpTopoMesh
 * turns a mesh into text by which two states can be compared.
 */
#include <gtest/gtest.h>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;
using zoLinear::Point;

namespace {

// Octahedron with vertices +-x, +-y, +-z, faces outward: closed, 12 edges, 24 half-edges.
void buildOctahedron(TopoMesh& m) {
  TopoMeshVertex const px = m.allocVertex(Point(1, 0, 0)), nx = m.allocVertex(Point(-1, 0, 0));
  TopoMeshVertex const py = m.allocVertex(Point(0, 1, 0)), ny = m.allocVertex(Point(0, -1, 0));
  TopoMeshVertex const pz = m.allocVertex(Point(0, 0, 1)), nz = m.allocVertex(Point(0, 0, -1));
  // Each edge is run once in each direction: px to py here comes back as py to px in the fifth
  // face. The 8 faces have 24 half-edges, which make 12 pairs.
  m.allocTriangle(px, py, pz);
  m.allocTriangle(py, nx, pz);
  m.allocTriangle(nx, ny, pz);
  m.allocTriangle(ny, px, pz);
  m.allocTriangle(py, px, nz);
  m.allocTriangle(nx, py, nz);
  m.allocTriangle(ny, nx, nz);
  m.allocTriangle(px, ny, nz);
}

// The elapsed time differs from run to run, so %f matches its form only, while the vertex count
// must be exact.
bool timingLine(std::string const& text, int vertices) {
  return zoTest::matchesFormat(text, "meshTwin: " + std::to_string(vertices) + " vertices: %f s\n");
}

} // namespace

TEST(MeshTwin, PairsAClosedMeshOnceAndOnlyOnce) {
  TopoMesh m;
  buildOctahedron(m);
  zoTest::TopoNoticeCounter notices(m);
  zoTest::DebugCapture capture(debugChannel());
  meshTwin(m);
  EXPECT_TRUE(timingLine(capture.text(), 6)) << capture.text();
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  // 6 vertices - 12 edges + 8 faces = 2.
  EXPECT_EQ(zoTest::eulerCharacteristic(m), 2);
  for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList())
    EXPECT_TRUE(h.twin());
  // One notice of type 1 covers all 12 pairs; a notice per pair would make the list longer.
  EXPECT_EQ(notices.types, (std::vector<int>{1}));
  EXPECT_EQ(notices.meshes[0], &m);
  std::string const after = zoTest::dumpTopoMesh(m);

  capture.clear();
  meshTwin(m);
  EXPECT_EQ(notices.count(), 1); // nothing left to pair: no notice
  EXPECT_TRUE(timingLine(capture.text(), 6)) << capture.text();
  EXPECT_EQ(zoTest::dumpTopoMesh(m), after);
}

TEST(MeshTwin, NewFacesPairWithTheOpenSidesOfOldOnesAndOldTwinsStay) {
  // Square 0-1-2-3 as (0, 1, 2) and (0, 2, 3), paired; then (1, 4, 2) is added beside 1-2.
  TopoMesh m;
  TopoMeshVertex v[5] = {m.allocVertex(Point(0, 0, 0)), m.allocVertex(Point(1, 0, 0)),
                         m.allocVertex(Point(1, 1, 0)), m.allocVertex(Point(0, 1, 0)),
                         m.allocVertex(Point(2, 0.5, 0))};
  m.allocTriangle(v[0], v[1], v[2]);
  m.allocTriangle(v[0], v[2], v[3]);
  meshTwin(m);
  // This handle is kept across the later allocTriangle and the second meshTwin, so the check at
  // the end sees whether the old pair was disturbed.
  TopoMeshEdge const diag = m.findEdge(v[0], v[2]);
  TopoMeshEdge const diagTwin = diag.twin();
  ASSERT_TRUE(diagTwin);
  EXPECT_FALSE(m.findEdge(v[1], v[2]).twin());
  m.allocTriangle(v[1], v[4], v[2]);
  zoTest::TopoNoticeCounter notices(m);
  meshTwin(m);
  EXPECT_EQ(notices.count(), 1);
  // The last side of (1, 4, 2) runs 2 -> 1, against the open 1 -> 2 of the first triangle.
  EXPECT_EQ(m.findEdge(v[1], v[2]).twin(), m.findEdge(v[2], v[1]));
  EXPECT_EQ(diag.twin(), diagTwin);
  EXPECT_EQ(zoTest::checkTopoMesh(m), "");
  // A single triangle alone stays open.
  TopoMesh single;
  single.allocTriangle(single.allocVertex(Point(0, 0, 0)), single.allocVertex(Point(1, 0, 0)),
                       single.allocVertex(Point(0, 1, 0)));
  zoTest::TopoNoticeCounter none(single);
  meshTwin(single);
  EXPECT_EQ(none.count(), 0);
  for (TopoMeshEdge h = single.firstEdge(); h; h = h.nextInList())
    EXPECT_FALSE(h.twin());
}

TEST(MeshTwin, DirectionsAreNotComparedAndOnlyNeighbouringKeysJoin) {
  struct Case {
    char const* name;
    int sameWay; // triangles (a, b, x_i) running a -> b
    int backWay; // triangles (b, a, y_i) running b -> a
    int pairs;   // pairs joined on a-b
  } const cases[] = {
      {"two running the same way", 2, 0, 1},
      {"three on one vertex pair", 2, 1, 1},
      {"four on one vertex pair", 2, 2, 2},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    TopoMesh m;
    TopoMeshVertex const a = m.allocVertex(Point(0, 0, 0)), b = m.allocVertex(Point(1, 0, 0));
    zo::vector<TopoMeshEdge> ab;
    for (int i = 0; i < k.sameWay + k.backWay; ++i) {
      // Each triangle has its own apex, so a-b is the only vertex pair that two half-edges can
      // share.
      TopoMeshVertex const x = m.allocVertex(Point(0.5, 1 + i, i));
      TopoMeshFace const f = i < k.sameWay ? m.allocTriangle(a, b, x) : m.allocTriangle(b, a, x);
      ab.push_back(f.firstEdge());
    }
    meshTwin(m);
    EXPECT_EQ(zoTest::checkTopoMesh(m, true), "");
    int twinned = 0, others = 0;
    for (TopoMeshEdge h : ab) {
      if (h.twin()) {
        ++twinned;
        EXPECT_EQ(h.twin().twin(), h);
      }
    }
    for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList())
      if (h.twin())
        ++others;
    // With three triangles there is one pair, so 2 of the 3 half-edges are twinned and the last
    // stays open.
    EXPECT_EQ(twinned, 2 * k.pairs);
    EXPECT_EQ(others, 2 * k.pairs); // no other half-edge shares its ends with another
  }
}

TEST(MeshTwin, EmptyMeshPrintsZeroVerticesAndSendsNothing) {
  TopoMesh m;
  zoTest::TopoNoticeCounter notices(m);
  zoTest::DebugCapture capture(debugChannel());
  meshTwin(m);
  EXPECT_EQ(notices.count(), 0);
  EXPECT_TRUE(timingLine(capture.text(), 0)) << capture.text();
}
