#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoUtil/zoUtilColor.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "support/zoTestFiles.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

using namespace zoGeom;
using zoGeomTest::NoticeLog;

namespace {

namespace fs = std::filesystem;

constexpr float kInf = std::numeric_limits<float>::infinity();

using zoTest::readFile;
using zoTest::writeFile;

class ObjFiles : public zoTest::TempDirTest {
protected:
  // Reads text through a file into mesh.
  bool readText(std::string const& text, CompactMesh& mesh) {
    std::string const p = path("in.obj");
    writeFile(p, text);
    return meshReadObj(mesh, zoOS::Filename(p.c_str()));
  }
};

// A triangle mesh of 3 vertices and the triangle (0, 1, 2), with optional normals and UVs.
CompactMesh oneTriangle(bool normals, bool uvs) {
  MeshVertex const v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, -2}};
  MeshNormal const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  MeshUV const uv[3] = {{0, 0}, {1, 0}, {0, 1}};
  CompactMesh m(3, v, normals ? n : nullptr, uvs ? uv : nullptr, nullptr);
  int const t[3] = {0, 1, 2};
  m.copyTriangles(1, t);
  return m;
}

// The faces of a mesh as read: its triangles, or else its polygons, as lists of corners.
zo::vector<zo::vector<int>> facesOf(CompactMesh const& m) {
  zo::vector<zo::vector<int>> faces;
  for (int t = 0; t < m.getNumTriangles(); ++t)
    faces.push_back({m.getTriangles()[t][0], m.getTriangles()[t][1], m.getTriangles()[t][2]});
  MeshSequence const& polys = m.getPolys();
  for (int p = 0; p < polys.getNumRows(); ++p) {
    int const* row = polys.getRow(p);
    faces.emplace_back(row, row + polys.getRowLength(p));
  }
  return faces;
}

zo::vector<float> positionsOf(CompactMesh const& m) {
  float const* p = m.getVerticesRaw();
  return p ? zo::vector<float>(p, p + 3 * m.getNumVertices()) : zo::vector<float>();
}

} // namespace

TEST_F(ObjFiles, FaceLineFormFollowsNormalsAndUVs) {
  struct Case {
    bool normals, uvs;
    char const* extra; // lines between the positions and the face
    char const* face;
  };
  Case const cases[] = {
      {true, true, "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n",
       "f 1/1/1 2/2/2 3/3/3\n"},
      {true, false, "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\n", "f 1//1 2//2 3//3\n"},
      {false, true, "vt 0 0\nvt 1 0\nvt 0 1\n", "f 1/1 2/2 3/3\n"},
      {false, false, "", "f 1  2  3 \n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.face);
    std::string const p = path("t.obj");
    ASSERT_TRUE(meshWriteObj(oneTriangle(c.normals, c.uvs), zoOS::Filename(p.c_str())));
    EXPECT_EQ(readFile(p), std::string("v 0 0 0\nv 1 0 0\nv 0 0.5 -2\n") + c.extra + c.face);
    // No MTL file for the plain overload.
    EXPECT_FALSE(fs::exists(path("t.mtl")));
  }
}

TEST_F(ObjFiles, FloatsAreWrittenWithNineSignificantDigits) {
  // 0.1f is 0.100000001490116...; nine digits are the fewest that always read back as the same
  // float, and %.9g drops trailing zeros (1e-5f prints as 9.99999975e-06).
  MeshVertex const v[1] = {{0.1f, 1e-5f, -123456.789f}};
  CompactMesh m(1, v, nullptr, nullptr, nullptr);
  std::string const p = path("f.obj");
  ASSERT_TRUE(meshWriteObj(m, zoOS::Filename(p.c_str())));
  EXPECT_EQ(readFile(p), "v 0.100000001 9.99999975e-06 -123456.789\n");
}

TEST_F(ObjFiles, SubsetsWriteMaterialsAndTheMtlBesideTheObj) {
  CompactMesh m;
  float const r[2] = {0, 1};
  constructSquare(r, 0.0f, 2, m, false);
  m.deleteNormals();
  int const first[2] = {1, 0}, second[2] = {1, 1};
  zo::list<zo::Reference<MeshSubset>> subsets;
  subsets.push_back(new MeshSubset(0, nullptr, 2, first));
  subsets.push_back(new MeshSubset(0, nullptr, 2, second)); // named twice: written twice
  zo::list<zoUtil::Color> colours = {zoUtil::Color(1, 0.5f, 0.25f), zoUtil::Color(0, 0.1f, 1)};
  fs::create_directory(m_dir / "sub");
  std::string const p = path("sub/model.v2.obj");
  ASSERT_TRUE(meshWriteObj(m, subsets, colours, zoOS::Filename(p.c_str())));
  EXPECT_EQ(readFile(p), "mtllib model.v2.mtl\n"
                         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                         "usemtl mat0\nf 4  3  2 \nf 1  2  3 \n"
                         "usemtl mat1\nf 4  3  2 \nf 4  3  2 \n");
  char const* block = "Ns 100.0\nd 1.0\nillum 2\n";
  char const* tail = "Ka 1.0 1.0 1.0\nKs 1.0 1.0 1.0\nKe 0.0 0.0 0.0\n\n";
  EXPECT_EQ(readFile(path("sub/model.v2.mtl")), std::string("newmtl mat0\n") + block +
                                                    "Kd 1 0.5 0.25\n" + tail + "newmtl mat1\n" +
                                                    block + "Kd 0 0.100000001 1\n" + tail);

  // More subsets than colours: subset i still uses "mat<i>"; no colours leave an empty MTL.
  subsets.push_back(new MeshSubset(0, nullptr, 0, nullptr));
  ASSERT_TRUE(meshWriteObj(m, subsets, {}, zoOS::Filename(p.c_str())));
  EXPECT_NE(readFile(p).find("usemtl mat2\n"), std::string::npos);
  EXPECT_EQ(readFile(path("sub/model.v2.mtl")), "");
}

TEST_F(ObjFiles, MtlNameOfAPathWithoutDirectory) {
  // The MTL name is the directory part joined to the trunk with nothing between them: without a
  // directory it lands in the current folder, beside the OBJ.
  std::string const cwd = fs::current_path().string();
  ASSERT_EQ(chdir(m_dir.c_str()), 0);
  CompactMesh m = oneTriangle(false, false);
  zo::list<zo::Reference<MeshSubset>> subsets;
  int const t = 0;
  subsets.push_back(new MeshSubset(0, nullptr, 1, &t));
  bool const ok = meshWriteObj(m, subsets, {zoUtil::Color()}, zoOS::Filename("plain.obj"));
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fs::exists(path("plain.mtl")));
  EXPECT_EQ(readFile(path("plain.obj")).substr(0, 17), "mtllib plain.mtl\n");
}

TEST_F(ObjFiles, WriteFailuresAreReported) {
  CompactMesh m = oneTriangle(true, false);
  zo::list<zo::Reference<MeshSubset>> subsets;
  int const good = 0, bad = 1;
  subsets.push_back(new MeshSubset(0, nullptr, 1, &good));
  zo::list<zoUtil::Color> colours = {zoUtil::Color()};

  // The OBJ cannot be opened.
  EXPECT_FALSE(meshWriteObj(m, zoOS::Filename(path("missing/x.obj").c_str())));
  EXPECT_FALSE(meshWriteObj(m, subsets, colours, zoOS::Filename(path("missing/x.obj").c_str())));
  // The device accepts the open but no write.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(meshWriteObj(m, zoOS::Filename("/dev/full")));
  }
  // The MTL cannot be opened (a folder holds its name): the OBJ is written, the call fails.
  fs::create_directory(m_dir / "busy.mtl");
  EXPECT_FALSE(meshWriteObj(m, subsets, colours, zoOS::Filename(path("busy.obj").c_str())));
  EXPECT_TRUE(fs::exists(path("busy.obj")));

  // A subset naming a triangle the mesh lacks, or a null subset, writes nothing.
  zo::list<zo::Reference<MeshSubset>> beyond = {new MeshSubset(0, nullptr, 1, &bad)};
  EXPECT_FALSE(meshWriteObj(m, beyond, colours, zoOS::Filename(path("beyond.obj").c_str())));
  zo::list<zo::Reference<MeshSubset>> null = {zo::Reference<MeshSubset>()};
  EXPECT_FALSE(meshWriteObj(m, null, colours, zoOS::Filename(path("beyond.obj").c_str())));
  EXPECT_FALSE(fs::exists(path("beyond.obj")));
  EXPECT_FALSE(fs::exists(path("beyond.mtl")));
}

TEST_F(ObjFiles, ReadsTheLineFormsAsDefined) {
  // v: positions after the keyword; f: corners v, v/t, v//n, v/t/n. Faces come out 0-based.
  struct Case {
    char const* name;
    std::string text;
    zo::vector<float> positions;
    zo::vector<zo::vector<int>> faces;
    bool polygons;
  };
  std::string const tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  std::string const nine = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nv 6 0 0\nv 7 0 0\n"
                           "v 8 0 0\nv 9 0 0\n";
  zo::vector<float> const triPos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  zo::vector<float> ninePos;
  for (int i = 1; i <= 9; ++i)
    ninePos.insert(ninePos.end(), {float(i), 0, 0});
  Case const cases[] = {
      {"short and long v lines", "v 1 2\nv 1 2 3 4\n", {1, 2, 0, 1, 2, 3}, {}, false},
      {"all corner forms",
       tri + "vt 0 0\nvn 0 0 1\nf 1/1 2//1 3/1/1\n",
       triPos,
       {{0, 1, 2}},
       false},
      {"bad texture and normal refs are only dropped",
       nine + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
              "vn 0 0 1\nvt 0 0\nvt 1 1\nf 1/2/3 4/5/6 7/8/9\n",
       ninePos,
       {{0, 3, 6}},
       false},
      {"comment after the corners drops the face", tri + "f 1 2 3 # note\n", triPos, {}, false},
      {"relative references count back", tri + "f -3 -2 -1\n", triPos, {{0, 1, 2}}, false},
      {"relative references count back from the positions so far",
       tri + "f -1 -2 -3\n" + "v 5 5 5\nf -1 -2 -3\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5},
       {{2, 1, 0}, {3, 2, 1}},
       false},
      {"relative reference before the first position", tri + "f -4 1 2\n", triPos, {}, false},
      {"forward reference within the file", "f 1 2 3\n" + tri, triPos, {{0, 1, 2}}, false},
      {"zero, out-of-range and huge references",
       tri + "f 0 1 2\nf 1 2 4\nf 1 2 2147483647\nf 1 2 99999999999\nf 1 2 -2147483648\n",
       triPos,
       {},
       false},
      {"two corners are no face", tri + "f 1 2\n", triPos, {}, false},
      {"unreadable texture ref ends the face",
       tri + "f 1/x 2 3\nf 1 2 3/x\n",
       triPos,
       {{0, 1, 2}},
       false},
      // A blank right after a slash is an empty reference, never the next corner.
      {"blank after a slash",
       tri + "f 1/ 2 3\nf 3 1/1/ 2\nf 2// 3 1/\n",
       triPos,
       {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}},
       false},
      {"empty texture refs with normals",
       tri + "vn 0 0 1\nvn 0 0 1\nf 1//2 2//2 3//2\n",
       triPos,
       {{0, 1, 2}},
       false},
      {"unreadable normal ref ends the face",
       tri + "f 1 2 3//x 1\nf 1/1//2 2 3\n",
       triPos,
       {{0, 1, 2}},
       false},
      {"a quad sends every face to the polygons",
       tri + "v 1 1 0\nf 1 2 3\nf 1 2 4 3\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
       {{0, 1, 2}, {0, 1, 3, 2}},
       true},
      {"repeated corners are kept", tri + "f 1 2 2 3\n", triPos, {{0, 1, 1, 2}}, true},
      {"CRLF, blanks, tabs and comments",
       "# c\r\n$ d\r\n\r\n  v\t0 0 0 \r\nv 1 0 0\r\nv\t0 1 0\r\nvn 1 0 0\r\nf\t1 2 3\r\n",
       triPos,
       {{0, 1, 2}},
       false},
      {"other keywords are ignored",
       "mtllib a.mtl\no x\ng y\ns 1\nusemtl m\nvp 1 2\nl 1 2\n" + tri + "f 1 2 3\n",
       triPos,
       {{0, 1, 2}},
       false},
      {"number syntax",
       "v +1 2. -3.5e1\nv 1e+2 .5 3.1+e2\nv 1e-50 x 7\nv 1e50 2 3\nv inf 1 1\n",
       {1, 2, -35, 100, 0.5f, 3.1f, 0, 0, 0, 0, 0, 0, kInf, 1, 1},
       {},
       false},
      {"infinities in any case", "v -inf +Inf INFINITY\n", {-kInf, kInf, kInf}, {}, false},
      {"no final newline", tri + "f 1 2 3", triPos, {{0, 1, 2}}, false},
      {"empty file", "", {}, {}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m;
    ASSERT_TRUE(readText(c.text, m));
    EXPECT_EQ(positionsOf(m), c.positions);
    EXPECT_EQ(facesOf(m), c.faces);
    EXPECT_EQ(m.hasPolys(), c.polygons);
    EXPECT_EQ(m.getNormals(), nullptr);
    EXPECT_EQ(m.getUVs(), nullptr);
  }
}

TEST_F(ObjFiles, ReadingReplacesTheWholeGeometryAndNotifies) {
  // The mesh holds triangles, polygons, lines, strips and fans over 24 vertices; after a read
  // nothing may index the old vertices, and one type 1 notice goes out.
  CompactMesh m;
  float const r[2] = {0, 1};
  constructCube(r, m);
  m.resizePolyArrays(4, 1);
  m.getPolySizes()[0] = 4;
  m.resizeLineArray(2);
  m.resizeLineStripArrays(3, 1);
  m.resizeTriStripArrays(3, 1);
  m.resizeTriFanArrays(3, 1);
  m.allocTriangleNormalArray();
  m.getSelectedVertices().resize(24);
  NoticeLog log(m);

  std::string const tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
  ASSERT_TRUE(readText(tri + "f 1 2 3\nf 4 3 2\n", m));
  EXPECT_EQ(m.getNumVertices(), 4);
  EXPECT_EQ(m.getNumTriangles(), 2);
  EXPECT_FALSE(m.hasPolys());
  EXPECT_FALSE(m.hasLines());
  EXPECT_FALSE(m.hasLineStrips());
  EXPECT_FALSE(m.hasTriStrips());
  EXPECT_FALSE(m.hasTriFans());
  // Arrays the file does not hold are zero-filled at the new counts.
  ASSERT_NE(m.getNormals(), nullptr);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(m.getNormals()[i].x == 0 && m.getNormals()[i].y == 0 && m.getNormals()[i].z == 0);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(m.getTriangleNormals()[k], 0.0f);
  ASSERT_EQ(log.types.size(), 1u);
  EXPECT_EQ(log.types[0], 1);

  // Polygons replace the triangles.
  ASSERT_TRUE(readText(tri + "f 1 2 4 3\n", m));
  EXPECT_EQ(m.getNumTriangles(), 0);
  EXPECT_EQ(m.getNumPolys(), 1);
  ASSERT_EQ(log.types.size(), 2u);
  EXPECT_EQ(log.types[1], 1);
}

TEST_F(ObjFiles, FailedReadLeavesTheMeshAsItWas) {
  CompactMesh m;
  float const r[2] = {0, 1};
  constructCube(r, m);
  CompactMesh const before(m);
  NoticeLog log(m);
  EXPECT_FALSE(meshReadObj(m, zoOS::Filename(path("absent.obj").c_str())));
  // A folder opens for reading on some systems but cannot be read.
  EXPECT_FALSE(meshReadObj(m, zoOS::Filename(m_dir.string().c_str())));
  EXPECT_EQ(positionsOf(m), positionsOf(before));
  EXPECT_EQ(facesOf(m), facesOf(before));
  EXPECT_TRUE(log.types.empty());
}

TEST_F(ObjFiles, NonFiniteValuesRoundTripBitwise) {
  // What the writer prints for infinities and NaN ("inf", "-inf", "nan", "-nan") reads back as
  // the same bits, and the face that uses those vertices survives.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  MeshVertex const v[3] = {{kInf, -kInf, nan}, {-nan, 1, 0}, {0, 1, 2}};
  CompactMesh m(3, v, nullptr, nullptr, nullptr);
  int const t[3] = {0, 1, 2};
  m.copyTriangles(1, t);
  std::string const p = path("nonfinite.obj");
  ASSERT_TRUE(meshWriteObj(m, zoOS::Filename(p.c_str())));
  CompactMesh back;
  ASSERT_TRUE(meshReadObj(back, zoOS::Filename(p.c_str())));
  ASSERT_EQ(back.getNumVertices(), 3);
  EXPECT_EQ(std::memcmp(back.getVerticesRaw(), m.getVerticesRaw(), 9 * sizeof(float)), 0)
      << readFile(p);
  EXPECT_EQ(facesOf(back), (zo::vector<zo::vector<int>>{{0, 1, 2}}));
}

TEST_F(ObjFiles, TrianglesNamingNoVertexWriteNothing) {
  // Corners of one triangle past the vertex range, at -1 and at INT_MIN: no reader could use
  // the face line, so neither form writes a file, and both say so.
  for (int bad : {3, -1, INT_MIN}) {
    SCOPED_TRACE(bad);
    CompactMesh m = oneTriangle(false, false);
    m.getTriangles()[0][1] = bad;
    std::string const p = path("bad.obj");
    EXPECT_FALSE(meshWriteObj(m, zoOS::Filename(p.c_str())));
    int const first = 0;
    zo::list<zo::Reference<MeshSubset>> subsets = {new MeshSubset(0, nullptr, 1, &first)};
    EXPECT_FALSE(meshWriteObj(m, subsets, {zoUtil::Color()}, zoOS::Filename(p.c_str())));
    EXPECT_FALSE(fs::exists(p));
    EXPECT_FALSE(fs::exists(path("bad.mtl")));
  }
}

TEST_F(ObjFiles, RoundTripsRealMeshesExactly) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"bunny.obj", "elephant.obj", "knot1.obj", "mannequin-devil.obj",
                           "degtri_sliding.obj", "cube-shuffled.obj"}) {
    SCOPED_TRACE(name);
    CompactMesh m;
    ASSERT_TRUE(meshReadObj(m, zoOS::Filename(zoTest::meshPath(name).c_str())));
    // An independent reader of the same file agrees on every float and index.
    CompactMesh reference;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(name), reference));
    ASSERT_EQ(positionsOf(m), positionsOf(reference));
    ASSERT_EQ(facesOf(m), facesOf(reference));

    // Written with normals and UVs, the file reads back to the same floats and triangles.
    addUniformNormals(m, zoLinear::Vector(1, 2, 3));
    MeshUV* uv = m.allocUVArray();
    for (int i = 0; i < m.getNumVertices(); ++i)
      uv[i].set(m.getVertices()[i].x, m.getVertices()[i].y);
    for (bool plain : {true, false}) {
      std::string const p = path("round.obj");
      if (plain) {
        ASSERT_TRUE(meshWriteObj(m, zoOS::Filename(p.c_str())));
      } else {
        zo::vector<int> all(static_cast<std::size_t>(m.getNumTriangles()));
        for (int t = 0; t < m.getNumTriangles(); ++t)
          all[t] = t;
        zo::list<zo::Reference<MeshSubset>> subsets = {
            new MeshSubset(0, nullptr, m.getNumTriangles(), all.data())};
        ASSERT_TRUE(meshWriteObj(m, subsets, {zoUtil::Color(1, 1, 1)}, zoOS::Filename(p.c_str())));
      }
      CompactMesh back;
      ASSERT_TRUE(meshReadObj(back, zoOS::Filename(p.c_str())));
      EXPECT_EQ(positionsOf(back), positionsOf(m));
      EXPECT_EQ(facesOf(back), facesOf(m));
      EXPECT_EQ(back.getNormals(), nullptr);
      EXPECT_EQ(back.getUVs(), nullptr);
    }
  }
}

TEST_F(ObjFiles, ReaderEdgeCaseFilesGiveTheirCounts) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* name;
    int vertices, faces;
    bool polygons;
  };
  // Vertices and faces as the mesh folder's README counts them; malformed.obj loses its two
  // faces with references 12 and 0 and keeps the one with -1.
  Case const cases[] = {
      {"cornell_box.obj", 76, 17, true},
      {"spider.obj", 762, 1368, false},
      {"box_without_lineending.obj", 8, 6, true},
      {"concave_polygon.obj", 64, 1, true},
      {"number_formats.obj", 15, 1, false},
      {"empty.obj", 0, 0, false},
      {"malformed.obj", 8, 4, true},
      {"monkey.obj", 2012, 3936, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m;
    ASSERT_TRUE(meshReadObj(
        m, zoOS::Filename(zoTest::meshPath(std::string("obj-cases/") + c.name).c_str())));
    EXPECT_EQ(m.getNumVertices(), c.vertices);
    EXPECT_EQ(static_cast<int>(facesOf(m).size()), c.faces);
    EXPECT_EQ(m.hasPolys(), c.polygons);
  }
  // Spot checks: the resolved relative face of malformed.obj, the 66 corners of the concave
  // polygon, the Cornell box's last-four faces and the number forms.
  CompactMesh m;
  ASSERT_TRUE(meshReadObj(m, zoOS::Filename(zoTest::meshPath("obj-cases/malformed.obj").c_str())));
  EXPECT_EQ(facesOf(m)[1], (zo::vector<int>{7, 6, 5, 1}));
  ASSERT_TRUE(
      meshReadObj(m, zoOS::Filename(zoTest::meshPath("obj-cases/concave_polygon.obj").c_str())));
  EXPECT_EQ(m.getPolys().getRowLength(0), 66);
  ASSERT_TRUE(
      meshReadObj(m, zoOS::Filename(zoTest::meshPath("obj-cases/cornell_box.obj").c_str())));
  EXPECT_EQ(facesOf(m)[3], (zo::vector<int>{16, 17, 18, 19})); // "f -4 -3 -2 -1" of the ceiling
  ASSERT_TRUE(
      meshReadObj(m, zoOS::Filename(zoTest::meshPath("obj-cases/number_formats.obj").c_str())));
  zo::vector<float> const p = positionsOf(m);
  EXPECT_EQ(zo::vector<float>(p.begin() + 9, p.begin() + 12), (zo::vector<float>{-1, -2, -3}));
  EXPECT_EQ(zo::vector<float>(p.begin() + 12, p.begin() + 15), (zo::vector<float>{100, 20, 310}));
  ASSERT_EQ(p.size(), 45u);
  EXPECT_EQ(zo::vector<float>(p.begin() + 21, p.begin() + 24), (zo::vector<float>{100, 20, 3.1f}));
  EXPECT_EQ(zo::vector<float>(p.begin() + 36, p.begin() + 39),
            (zo::vector<float>{-0.01f, -0.2f, -3.1f}));
  EXPECT_EQ(zo::vector<float>(p.begin() + 39, p.begin() + 42),
            (zo::vector<float>{1e10f, 20, 3.1e10f}));
  EXPECT_EQ(zo::vector<float>(p.begin() + 42, p.begin() + 45), (zo::vector<float>{100, 20, 310}));
}

TEST_F(ObjFiles, HostileInputIsReadSafely) {
  // Every prefix of a file holding every line form, so that reading ends inside each token.
  std::string const full = "# x\r\nv 1.5 -2e3 +3.25\r\nv 4 5 6\nv .5 1e-2 7.\nvt 0.5 1\nvn 0 0 1\n"
                           "f 1/1/1 2/1/1 3/1/1\nf -3//1 -2//1 -1//1\nf 1/1 2/1 3/1 1/1\nf 3 2 1\n";
  for (std::size_t n = 0; n <= full.size(); ++n) {
    CompactMesh m;
    ASSERT_TRUE(readText(full.substr(0, n), m)) << n;
    for (auto const& f : facesOf(m)) {
      EXPECT_GE(f.size(), 3u);
      for (int k : f) {
        EXPECT_GE(k, 0) << n;
        EXPECT_LT(k, m.getNumVertices()) << n;
      }
    }
  }
  struct Case {
    char const* name;
    std::string text;
    int vertices, faces, corners;
  };
  std::string const tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  std::string hugeFace = tri + "f";
  for (int i = 0; i < 150000; ++i)
    hugeFace += " 1 2 3";
  std::string longNumber = "v 1." + std::string(1 << 20, '5') + " 2 3\n";
  std::string withNul = tri;
  withNul += std::string("f 1 2 3\0 4\n\0v 1 1 1\nv 2\0 2 2\n", 29);
  Case const cases[] = {
      {"a megabyte face line", hugeFace + "\n", 3, 1, 450000},
      {"a megabyte number", longNumber + "\n", 1, 0, 0},
      {"a megabyte comment", "#" + std::string(1 << 20, 'x') + "\n" + tri + "f 1 2 3", 3, 1, 3},
      {"NUL bytes", withNul, 4, 0, 0},
      {"only newlines", std::string(100000, '\n'), 0, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh m;
    ASSERT_TRUE(readText(c.text, m));
    EXPECT_EQ(m.getNumVertices(), c.vertices);
    zo::vector<zo::vector<int>> const faces = facesOf(m);
    ASSERT_EQ(static_cast<int>(faces.size()), c.faces);
    if (c.faces) {
      EXPECT_EQ(static_cast<int>(faces[0].size()), c.corners);
    }
  }
  // The megabyte number reads as the float nearest 1.555...
  CompactMesh m;
  ASSERT_TRUE(readText(longNumber, m));
  EXPECT_EQ(m.getVertices()[0].x, 1.5555555555f);
}

TEST_F(ObjFiles, MeshFolderFromTheEnvironmentWinsOverTheBuiltInOne) {
  // A unit square of two triangles in a folder of its own, found only through the variable.
  writeFile(path("square.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n");
  char const* before = std::getenv("ZOGEOM_MESH_DIR");
  std::string const saved = before ? before : "";
  ASSERT_EQ(setenv("ZOGEOM_MESH_DIR", m_dir.c_str(), 1), 0);
  std::string const dir = zoTest::meshDir();
  std::string const found = zoTest::meshPath("square.obj");
  std::string const missing = zoTest::meshPath("bunny.obj");
  // Empty is taken as unset.
  ASSERT_EQ(setenv("ZOGEOM_MESH_DIR", "", 1), 0);
  std::string const builtIn = zoTest::meshDir();
  if (before)
    setenv("ZOGEOM_MESH_DIR", saved.c_str(), 1);
  else
    unsetenv("ZOGEOM_MESH_DIR");

  EXPECT_EQ(dir, m_dir.string());
  EXPECT_EQ(found, path("square.obj"));
  EXPECT_EQ(missing, "");
  EXPECT_EQ(builtIn, ZOGEOM_MESH_DIR);
  CompactMesh mesh;
  ASSERT_TRUE(meshReadObj(mesh, zoOS::Filename(found.c_str())));
  EXPECT_EQ(mesh.getNumVertices(), 4);
  EXPECT_EQ(mesh.getNumTriangles(), 2);
}
