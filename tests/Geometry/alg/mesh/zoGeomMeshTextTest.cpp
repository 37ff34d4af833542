#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshText.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestFiles.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"

using namespace zoGeom;
using zoGeomTest::NoticeLog;

namespace {

using zoTest::readFile;
using zoTest::writeFile;

class TextFiles : public zoTest::TempDirTest {
protected:
  zoOS::Filename file(std::string const& name) const { return zoOS::Filename(path(name).c_str()); }
};

// Two triangles over a square: 3 --- 2
//                                | \ 1 |
//                                | 0 \ |
//                                0 --- 1
CompactMesh square() {
  MeshVertex const v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.1f}};
  CompactMesh m(4, v, nullptr, nullptr, nullptr);
  int const t[6] = {0, 1, 3, 1, 2, 3};
  m.copyTriangles(2, t);
  return m;
}

zo::vector<float> positionsOf(CompactMesh const& m) {
  float const* p = m.getVerticesRaw();
  return p ? zo::vector<float>(p, p + 3 * m.getNumVertices()) : zo::vector<float>();
}

zo::vector<int> trianglesOf(CompactMesh const& m) {
  int const* t = m.getTrianglesRaw();
  return t ? zo::vector<int>(t, t + 3 * m.getNumTriangles()) : zo::vector<int>();
}

// The faces of a half-edge mesh in list order, each as its corners' positions from its first
// half-edge.
zo::vector<zo::vector<double>> facesOf(TopoMesh const& m) {
  zo::vector<zo::vector<double>> faces;
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    zo::vector<double> corners;
    TopoMeshEdge e = f.firstEdge();
    do {
      zoLinear::Point const& p = e.origin().point();
      corners.insert(corners.end(), {p.x, p.y, p.z});
      e = e.next();
    } while (e != f.firstEdge());
    faces.push_back(corners);
  }
  return faces;
}

int twinnedHalfEdges(TopoMesh const& m) {
  int n = 0;
  for (TopoMeshEdge e = m.firstEdge(); e; e = e.nextInList())
    n += e.twin() ? 1 : 0;
  return n;
}

// A 2 x 1 strip of quads, 0-1-2 on y = 0 and 3-4-5 on y = 1, vertex i at height i / 4.
void buildQuads(TopoMesh& m) {
  TopoMeshVertex v[6];
  for (int i = 0; i < 6; ++i)
    v[i] = m.allocVertex(zoLinear::Point(i % 3, i / 3, 0.25 * i));
  m.allocQuad(v[0], v[1], v[4], v[3]);
  m.allocQuad(v[1], v[2], v[5], v[4]);
}

} // namespace

TEST_F(TextFiles, CompactWriterLayout) {
  meshWrite(square(), file("s.txt"));
  EXPECT_EQ(readFile(path("s.txt")),
            "4 2\n0 0 0\n1 0 0\n1 1 0\n0 1 0.1000000015\n3 0 1 3\n3 1 2 3\n");
}

TEST_F(TextFiles, RealMeshesRoundTripWithTheSameFloatsAndTriangles) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"bunny.obj", "elephant.obj", "ChineseDragon-10kv.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh source;
    ASSERT_TRUE(meshReadObj(source, zoOS::Filename(zoTest::meshPath(name).c_str())));
    meshWrite(source, file("m.txt"));

    // The target holds other data, all of which reading replaces.
    CompactMesh back = square();
    back.allocNormalArray();
    back.allocUVArray();
    back.allocAttributes("weight", 1);
    back.getSelectedVertices().set(0);
    NoticeLog log(back);
    meshRead(back, file("m.txt"));
    EXPECT_EQ(positionsOf(back), positionsOf(source));
    EXPECT_EQ(trianglesOf(back), trianglesOf(source));
    EXPECT_EQ(back.getNormals(), nullptr);
    EXPECT_EQ(back.getUVs(), nullptr);
    EXPECT_EQ(back.getAttributes("weight"), nullptr);
    EXPECT_EQ(back.getSelectedVertices().count(), 0);
    ASSERT_EQ(log.types.size(), 1u);
    EXPECT_EQ(log.types[0], MeshModification::Topology);
  }
}

TEST_F(TextFiles, EmptyFiles) {
  writeFile(path("e.txt"), "0 0");
  CompactMesh m = square();
  meshRead(m, file("e.txt"));
  EXPECT_EQ(m.getNumVertices(), 0);
  EXPECT_EQ(m.getNumTriangles(), 0);

  // The half-edge reader adds nothing but still pairs and announces.
  TopoMesh t;
  TopoMeshVertex a = t.allocVertex({0, 0, 0}), b = t.allocVertex({1, 0, 0}),
                 c = t.allocVertex({0, 1, 0});
  t.allocTriangle(a, b, c);
  NoticeLog log(t);
  meshRead(t, file("e.txt"));
  EXPECT_EQ(t.numVertices(), 3);
  EXPECT_EQ(t.numFaces(), 1);
  EXPECT_EQ(log.types.size(), 1u);
}

TEST_F(TextFiles, HalfEdgeQuadsRoundTripFromEachFirstHalfEdge) {
  TopoMesh source;
  buildQuads(source);
  meshWrite(source, file("q.txt"));
  EXPECT_EQ(readFile(path("q.txt")), "6 2\n0 0 0\n1 0 0.25\n2 0 0.5\n0 1 0.75\n1 1 1\n2 1 1.25\n"
                                     "4 0 1 4 3\n4 1 2 5 4\n");
  TopoMesh back;
  NoticeLog log(back);
  meshRead(back, file("q.txt"));
  EXPECT_EQ(back.numVertices(), 6);
  EXPECT_EQ(facesOf(back), facesOf(source));
  // The shared edge 1-4 is paired.
  EXPECT_EQ(twinnedHalfEdges(back), 2);
  EXPECT_FALSE(log.types.empty());
}

TEST_F(TextFiles, HalfEdgeReaderAddsToWhatTheMeshHolds) {
  // Old face (0, 1, 2); the file's face (1, 0, 3) holds the edge 0-1 the other way.
  TopoMesh m;
  TopoMeshVertex a = m.allocVertex({0, 0, 0}), b = m.allocVertex({1, 0, 0}),
                 c = m.allocVertex({0, 1, 0});
  TopoMeshFace old = m.allocTriangle(a, b, c);
  writeFile(path("f.txt"), "4 1\n0 0 0\n1 0 0\n0 1 0\n1 -1 0\n3 1 0 3\n");
  meshRead(m, file("f.txt"));
  EXPECT_EQ(m.numVertices(), 7);
  EXPECT_EQ(m.numFaces(), 2);
  EXPECT_EQ(m.firstFace(), old);
  // The file's vertices are new ones, even where they lie on old ones, so its edge 1-0 joins
  // nothing of the old face: pairing goes by vertex, not by position.
  EXPECT_EQ(twinnedHalfEdges(m), 0);

  // Within one file the faces share vertices and pair across 0-1.
  TopoMesh fresh;
  writeFile(path("h.txt"), "4 2\n0 0 0\n1 0 0\n0 1 0\n1 -1 0\n3 0 1 2\n3 1 0 3\n");
  meshRead(fresh, file("h.txt"));
  EXPECT_EQ(twinnedHalfEdges(fresh), 2);
}

TEST_F(TextFiles, MissingFileDoesNothing) {
  CompactMesh m = square();
  NoticeLog log(m);
  meshRead(m, file("absent.txt"));
  EXPECT_EQ(m.getNumTriangles(), 2);
  EXPECT_TRUE(log.types.empty());
  TopoMesh t;
  meshRead(t, file("absent.txt"));
  EXPECT_EQ(t.numVertices(), 0);
  // Writing into a missing folder fails quietly.
  meshWrite(square(), file("no/such/dir.txt"));
  meshWrite(t, file("no/such/dir.txt"));
}

// Every prefix of a file that cuts off a needed token leaves the mesh as it was; the prefixes
// that hold the last token whole read the full mesh.
TEST_F(TextFiles, EveryTruncationLeavesTheMeshUnchanged) {
  std::string compact = "4 2\n0 0 0\n1 0 0\n1 1 0\n0 1 0.1\n3 0 1 3\n3 1 2 3\n";
  std::string topo = "6 2\n0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 0\n4 0 1 4 3\n4 1 2 5 4\n";
  // Both end in a one-digit index followed by the newline: the last prefix that reads whole
  // leaves out only the newline.
  for (std::size_t len = 0; len < compact.size(); ++len) {
    SCOPED_TRACE(len);
    writeFile(path("c.txt"), compact.substr(0, len));
    CompactMesh m = square();
    m.getSelectedTriangles().set(1);
    NoticeLog log(m);
    meshRead(m, file("c.txt"));
    bool const whole = len + 1 == compact.size();
    EXPECT_EQ(log.types.size(), whole ? 1u : 0u);
    EXPECT_EQ(m.getSelectedTriangles().test(1), !whole);
    EXPECT_EQ(m.getNumTriangles(), 2);
  }
  for (std::size_t len = 0; len < topo.size(); ++len) {
    SCOPED_TRACE(len);
    writeFile(path("t.txt"), topo.substr(0, len));
    TopoMesh t;
    NoticeLog log(t);
    meshRead(t, file("t.txt"));
    bool const whole = len + 1 == topo.size();
    EXPECT_EQ(t.numVertices(), whole ? 6 : 0);
    EXPECT_EQ(t.numFaces(), whole ? 2 : 0);
    EXPECT_EQ(log.types.empty(), !whole);
  }
}

TEST_F(TextFiles, HostileFilesLeaveTheMeshUnchangedAndSaySo) {
  struct Case {
    char const* what;
    std::string text;
    bool compact, topo; // whether each reader must refuse it
  };
  std::string const tri = "3 1\n0 0 0\n1 0 0\n0 1 0\n";
  Case const cases[] = {
      {"empty", "", true, true},
      {"words", "mesh\n", true, true},
      {"one count", "3", true, true},
      {"negative vertices", "-1 0\n", true, true},
      {"negative faces", "0 -1\n", true, true},
      {"int overflow", "99999999999 0\n", true, true},
      {"huge counts", "2000000000 2000000000\n0 0 0\n", true, true},
      {"missing coordinate", "3 1\n0 0 0\n1 0 0\n0 1\n3 0 1 2\n", true, true},
      {"letters in a coordinate", "3 1\n0 0 0\n1 0 0\n0 1 z\n3 0 1 2\n", true, true},
      {"coordinate beyond double", "3 1\n0 0 0\n1 0 0\n0 1 1e999\n3 0 1 2\n", true, true},
      {"glued token", "3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2x\n", true, true},
      {"NUL in a number", std::string("3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2") + '\0' + "7\n", true,
       true},
      {"index past the vertices", tri + "3 0 1 3\n", true, true},
      {"negative index", tri + "3 0 -1 2\n", true, true},
      {"quad in a compact file", "4 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n", true, false},
      {"two corners", tri + "2 0 1\n", true, true},
      {"repeated corner", tri + "3 0 0 1\n", false, true},
      {"first corner repeated last", "4 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 0\n", true, true},
      {"missing face", tri.substr(0, 2) + "2" + tri.substr(3) + "3 0 1 2\n", true, true},
  };
  zoTest::DebugCapture capture(debugChannel());
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path("h.txt"), c.text);
    CompactMesh m = square();
    NoticeLog log(m);
    capture.clear();
    meshRead(m, file("h.txt"));
    EXPECT_EQ(log.types.empty(), c.compact);
    if (c.compact) {
      EXPECT_EQ(trianglesOf(m), trianglesOf(square()));
      EXPECT_EQ(positionsOf(m), positionsOf(square()));
      EXPECT_EQ(capture.text().rfind("meshRead: ", 0), 0u) << capture.text();
    }
    TopoMesh t;
    t.allocVertex({5, 5, 5});
    capture.clear();
    meshRead(t, file("h.txt"));
    if (c.topo) {
      EXPECT_EQ(t.numVertices(), 1);
      EXPECT_EQ(t.numFaces(), 0);
      EXPECT_EQ(capture.text().rfind("meshRead: ", 0), 0u) << capture.text();
    } else {
      EXPECT_GT(t.numFaces(), 0);
    }
  }
}

TEST_F(TextFiles, BlanksAndNonFiniteCoordinatesReadAsTheScannerWould) {
  // Any white space separates fields; "inf" and "nan" are numbers; text after the faces is left.
  writeFile(path("w.txt"), "3\t1\r\n  0 0 0\n1e0 +0 -0\ninf nan 1\n\n3 0\n1 2 trailing words");
  CompactMesh m;
  meshRead(m, file("w.txt"));
  ASSERT_EQ(m.getNumVertices(), 3);
  EXPECT_EQ(m.getVertices()[1].x, 1.0f);
  EXPECT_TRUE(std::isinf(m.getVertices()[2].x));
  EXPECT_TRUE(std::isnan(m.getVertices()[2].y));
  EXPECT_EQ(trianglesOf(m), (zo::vector<int>{0, 1, 2}));
}

TEST_F(TextFiles, TokensLongerThanAReadBlock) {
  // 3 MB of zeros: a coordinate far below the float range reads as 0, one far above it is
  // unreadable; the block grows to hold either.
  std::string const zeros(3 << 20, '0');
  writeFile(path("l.txt"), "3 1\n0." + zeros + "1 0 0\n1 0 0\n0 1 " + zeros + "1\n3 0 1 2\n");
  CompactMesh m;
  meshRead(m, file("l.txt"));
  ASSERT_EQ(m.getNumVertices(), 3);
  EXPECT_EQ(m.getVertices()[0].x, 0.0f);
  EXPECT_EQ(m.getVertices()[2].z, 1.0f);
  writeFile(path("h.txt"), "3 1\n1" + zeros + " 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  meshRead(m, file("h.txt"));
  EXPECT_EQ(m.getVertices()[2].z, 1.0f) << "unchanged";
}
