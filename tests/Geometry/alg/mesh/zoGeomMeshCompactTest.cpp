#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeomTest::meshFromCorners;

using zoGeom::CompactMesh;
using zoGeom::MeshVertex;
using zoGeom::Remap;
using zoGeomTest::Rows;

float const NaN = std::numeric_limits<float>::quiet_NaN();

std::vector<MeshVertex> positionsOf(CompactMesh const& mesh) {
  return std::vector<MeshVertex>(mesh.getVertices(), mesh.getVertices() + mesh.getNumVertices());
}

bool sameBits(MeshVertex const& a, MeshVertex const& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void compact(CompactMesh& mesh, Remap& remap) {
  zoUtil::Progress progress;
  zoGeom::meshCompact(mesh, progress, remap);
}

// Restores the shared pool's own thread count when a test changed it.
class CompactTest : public ::testing::Test {
protected:
  void TearDown() override { zoUtil::ThreadPool::setSharedThreadCount(0); }
};

// Six vertices, two pairs of duplicates, with every kind of per-vertex data and index list.
// Sorted by (x, y, z): (0,0,0) {1, 4} -> 0, (0,1,0) {3} -> 1, (1,0,0) {0, 2} -> 2,
// (2,2,2) {5} -> 3, so the remap is [2, 0, 2, 1, 0, 3].
CompactMesh everythingMesh() {
  CompactMesh mesh = meshFromCorners(
      {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 2, 2}}, {0, 1, 3, 2, 4, 5});
  zoGeomTest::addTaggedVertexData(mesh, /*normalsComputed=*/true);
  float* tn = mesh.allocTriangleNormalArray();
  for (int k = 0; k < 6; ++k)
    tn[k] = static_cast<float>(k + 1);
  mesh.resizeLineArray(2);
  mesh.getLines()[0].set(0, 5);
  mesh.getLines()[1].set(3, 4);
  zoGeomTest::setRows(mesh.getLineStrips(), {{0, 1, 2, 3}, {4, 5}});
  zoGeomTest::setRows(mesh.getTriStrips(), {{0, 1, 3, 5}});
  zoGeomTest::setRows(mesh.getTriFans(), {{5, 0, 1, 3}});
  zoGeomTest::setRows(mesh.getPolys(), {{0, 1, 3}, {2, 3, 4, 5}});
  mesh.getSelectedVertices().set(4);
  mesh.getSelectedTriangles().set(1);
  return mesh;
}

TEST_F(CompactTest, EveryArrayAndIndexListFollowsTheMerge) {
  CompactMesh mesh = everythingMesh();
  CompactMesh const before = mesh;
  zoGeomTest::NoticeRecorder notices(mesh);
  Remap remap;
  compact(mesh, remap);

  EXPECT_EQ(zoGeomTest::entriesOf(remap), (std::vector<int>{2, 0, 2, 1, 0, 3}));
  EXPECT_EQ(remap.getNumNew(), 4);
  zoGeomTest::expectVertexDataFollows(before, mesh, remap);
  EXPECT_TRUE(mesh.getNormalsComputed());

  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{2, 0, 1}, {2, 0, 3}}));
  ASSERT_NE(mesh.getTriangleNormals(), nullptr);
  EXPECT_EQ(std::vector<float>(mesh.getTriangleNormals(), mesh.getTriangleNormals() + 6),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(zoGeomTest::linesOf(mesh), (Rows{{2, 3}, {1, 0}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getLineStrips()), (Rows{{2, 0, 2, 1}, {0, 3}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getTriStrips()), (Rows{{2, 0, 1, 3}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getTriFans()), (Rows{{3, 2, 0, 1}}));
  EXPECT_EQ(zoGeomTest::rowsOf(mesh.getPolys()), (Rows{{2, 0, 1}, {2, 1, 0, 3}}));
  // Old vertex 4 was selected: its new vertex 0 is; triangles keep their selection.
  EXPECT_EQ(mesh.getSelectedVertices().size(), 4);
  EXPECT_EQ(mesh.getSelectedVertices().count(), 1);
  EXPECT_TRUE(mesh.getSelectedVertices().test(0));
  EXPECT_TRUE(mesh.getSelectedTriangles().test(1));
  EXPECT_EQ(mesh.getSelectedTriangles().count(), 1);

  ASSERT_EQ(notices.notices.size(), 1u);
  zoGeomTest::Notice const& n = notices.notices[0];
  EXPECT_EQ(n.type, 1);
  ASSERT_TRUE(n.hasRemap);
  EXPECT_EQ(n.vertexMap, zoGeomTest::entriesOf(remap));
  EXPECT_EQ(n.vertexNew, 4);
  EXPECT_FALSE(n.hasTriangleRemap);
  EXPECT_TRUE(n.normalsModified);
  EXPECT_TRUE(n.uvsModified);
  EXPECT_TRUE(n.stsModified);
  EXPECT_TRUE(n.coloursValid);
  EXPECT_TRUE(n.triangleNormalsValid);
  EXPECT_TRUE(n.stripsAndFansModified);
  EXPECT_TRUE(n.linesModified);
  EXPECT_TRUE(n.lineStripsModified);
  EXPECT_TRUE(n.polysModified);
  EXPECT_EQ(std::set<std::string>(n.attribs.begin(), n.attribs.end()),
            (std::set<std::string>{"temperature", "weights", "tag"}));
}

TEST_F(CompactTest, NoDuplicatesLeavesTheMeshAloneAndSendsNothing) {
  struct Case {
    char const* name;
    std::vector<MeshVertex> vertices;
  };
  // Unsorted on purpose, so that any renumbering would show; -0 and +0 in different
  // coordinates keep the vertices distinct.
  std::vector<Case> const cases = {
      {"empty", {}},
      {"one", {{1, 2, 3}}},
      {"unsorted", {{3, 0, 0}, {1, 0, 0}, {2, 5, 0}, {2, 0, 5}, {-1, 9, 9}}},
      {"signed zeros apart", {{0.0f, -0.0f, 1}, {1, 0.0f, -0.0f}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int const n = static_cast<int>(c.vertices.size());
    std::vector<int> corners;
    for (int i = 0; i + 2 < n; ++i)
      corners.insert(corners.end(), {i, i + 1, i + 2});
    CompactMesh mesh = meshFromCorners(c.vertices, corners);
    zoGeomTest::addTaggedVertexData(mesh, false);
    CompactMesh const before = mesh;
    zoGeomTest::NoticeRecorder notices(mesh);
    zoTest::DebugCapture log(zoGeom::debugChannel());
    Remap remap;
    remap.resize(7, 7);
    compact(mesh, remap);

    EXPECT_EQ(remap.size(), n);
    EXPECT_EQ(remap.getNumNew(), n);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(remap[i], i);
    EXPECT_TRUE(notices.notices.empty());
    Remap sequential;
    sequential.resize(n, n);
    sequential.setSequential();
    zoGeomTest::expectVertexDataFollows(before, mesh, sequential);
    EXPECT_EQ(zoGeomTest::trianglesOf(mesh), zoGeomTest::trianglesOf(before));
    EXPECT_EQ(zoGeomTest::logLabels(log.text()),
              (std::vector<std::string>{"meshCompact: " + std::to_string(n) + " vertices, " +
                                            std::to_string(corners.size() / 3) + " triangles",
                                        "  sorted vertices:", "  initialized remap:"}));
  }
}

TEST_F(CompactTest, AllVerticesInOneSpotBecomeOne) {
  CompactMesh mesh = meshFromCorners({{4, 5, 6}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}},
                                     {0, 1, 2, 2, 3, 4, 4, 0, 1});
  Remap remap;
  compact(mesh, remap);
  EXPECT_EQ(mesh.getNumVertices(), 1);
  EXPECT_EQ(remap.getNumNew(), 1);
  EXPECT_EQ(zoGeomTest::entriesOf(remap), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_TRUE(sameBits(mesh.getVertices()[0], MeshVertex(4, 5, 6)));
}

TEST_F(CompactTest, KeptVerticesComeOutInKeyOrder) {
  // Only old 1 and 3 merge, yet every vertex is renumbered in (x, y, z) order.
  CompactMesh mesh = meshFromCorners(
      {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, -1, 7}, {1, 0, -2}}, {0, 1, 2, 3, 4, 5});
  Remap remap;
  compact(mesh, remap);
  // Sorted: (1,-1,7) -> 0, (1,0,-2) -> 1, (1,0,0) -> 2, (2,0,0) -> 3, (3,0,0) -> 4.
  EXPECT_EQ(zoGeomTest::entriesOf(remap), (std::vector<int>{4, 2, 3, 2, 0, 1}));
  std::vector<MeshVertex> const expected = {
      {1, -1, 7}, {1, 0, -2}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  std::vector<MeshVertex> const got = positionsOf(mesh);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(sameBits(got[i], expected[i])) << i;
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{4, 2, 3}, {2, 0, 1}}));
}

// Two vertices at one position; whether they merge depends on which arrays enter the key.
TEST_F(CompactTest, KeyUsesOwnNormalsThenUVsButNeverUVsAlone) {
  enum Normals { None, Own, Computed };
  struct Case {
    char const* name;
    Normals normals;
    bool normalsDiffer;
    bool uvs;
    bool uvsDiffer;
    int expectedVertices;
  };
  std::vector<Case> const cases = {
      {"positions only", None, false, false, false, 1},
      {"UVs alone never count", None, false, true, true, 1},
      {"computed normals never count", Computed, true, true, true, 1},
      {"own normals that differ", Own, true, false, false, 2},
      {"own normals that agree", Own, false, false, false, 1},
      {"own normals agree, UVs differ", Own, false, true, true, 2},
      {"own normals and UVs agree", Own, false, true, false, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CompactMesh mesh = meshFromCorners({{1, 1, 1}, {1, 1, 1}}, {0, 1, 1});
    if (c.normals != None) {
      mesh.allocNormalArray();
      mesh.setNormalsComputed(c.normals == Computed);
      mesh.getNormals()[0].set(0, 0, 1);
      mesh.getNormals()[1].set(0, c.normalsDiffer ? 1.0f : 0.0f, c.normalsDiffer ? 0.0f : 1.0f);
    }
    if (c.uvs) {
      mesh.allocUVArray();
      mesh.getUVs()[0].set(0.25f, 0.5f);
      mesh.getUVs()[1].set(c.uvsDiffer ? 0.75f : 0.25f, 0.5f);
    }
    CompactMesh const before = mesh;
    zoGeomTest::NoticeRecorder notices(mesh);
    Remap remap;
    compact(mesh, remap);
    EXPECT_EQ(mesh.getNumVertices(), c.expectedVertices);
    if (c.expectedVertices == 1) {
      // The higher old index supplies every value.
      if (c.uvs) {
        EXPECT_EQ(mesh.getUVs()[0].u, before.getUVs()[1].u);
      }
      if (c.normals != None) {
        EXPECT_EQ(mesh.getNormals()[0].y, before.getNormals()[1].y);
      }
      EXPECT_EQ(mesh.getNormalsComputed(), before.getNormalsComputed());
      ASSERT_EQ(notices.notices.size(), 1u);
      EXPECT_EQ(notices.notices[0].normalsModified, c.normals != None);
      EXPECT_EQ(notices.notices[0].uvsModified, c.uvs);
    } else {
      EXPECT_TRUE(notices.notices.empty());
    }
  }
}

TEST_F(CompactTest, NormalsOrderTheKeyAfterPositions) {
  // Same position, own normals: sorted by normal, so old 0 (nz = 1) comes after old 1 (nz = -1).
  CompactMesh mesh = meshFromCorners({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}});
  mesh.allocNormalArray();
  mesh.getNormals()[0].set(0, 0, 1);
  mesh.getNormals()[1].set(0, 0, -1);
  mesh.getNormals()[2].set(1, 0, 0);
  mesh.getNormals()[3].set(1, 0, 0);
  zoTest::DebugCapture log(zoGeom::debugChannel());
  Remap remap;
  compact(mesh, remap);
  EXPECT_EQ(zoGeomTest::entriesOf(remap), (std::vector<int>{1, 0, 2, 2}));
  EXPECT_EQ(mesh.getNormals()[0].z, -1.0f);
  EXPECT_EQ(mesh.getNormals()[1].z, 1.0f);
  EXPECT_EQ(zoGeomTest::logLabels(log.text()),
            (std::vector<std::string>{"meshCompact: 4 vertices, 0 triangles", "  sorted vertices:",
                                      "  initialized remap:", "  remapped vertices:",
                                      "  remapped normals:", "  remapped triangles:"}));
}

// Accepts positions whose x differ by at most 1, and records the pairs it was asked about.
class WithinOne : public zoGeom::IMeshVertexEqualityChecker {
public:
  bool equal(MeshVertex const& a, MeshVertex const& b) override {
    asked.push_back({a.x, b.x});
    return std::fabs(a.x - b.x) <= 1.0f;
  }
  std::vector<std::pair<float, float>> asked;
};

TEST_F(CompactTest, ToleranceRunsAreMeasuredFromTheirFirstMember) {
  struct Case {
    std::vector<float> x; // in any order; the sort puts them in ascending order
    int expectedVertices;
  };
  std::vector<Case> const cases = {
      {{1.2f, 0.0f, 0.6f}, 2},       // 0.6 joins 0; 1.2 is 1.2 from 0: a new run
      {{0.0f, 0.6f, 1.0f}, 1},       // 1.0 is exactly 1 from 0
      {{0.0f, 0.9f, 1.8f, 2.7f}, 2}, // chains never grow a run: {0, 0.9}, {1.8, 2.7}
      {{5.0f, 0.0f, 2.0f, 4.0f}, 3}, // {0}, {2}, {4, 5}
  };
  for (Case const& c : cases) {
    std::vector<MeshVertex> v;
    for (float x : c.x)
      v.push_back({x, 0, 0});
    CompactMesh mesh = meshFromCorners(v);
    WithinOne checker;
    zoUtil::Progress progress;
    Remap remap;
    zoGeom::meshCompact(mesh, progress, remap, checker);
    EXPECT_EQ(mesh.getNumVertices(), c.expectedVertices);
    // Every question pairs the run's first member with the next vertex in sorted order.
    std::vector<float> sorted = c.x;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(checker.asked.size(), sorted.size() - 1);
    float first = sorted[0];
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      EXPECT_EQ(checker.asked[k - 1].first, first);
      EXPECT_EQ(checker.asked[k - 1].second, sorted[k]);
      if (std::fabs(sorted[k] - first) > 1.0f)
        first = sorted[k];
    }
  }
}

// Random vertices on a small lattice (so that many coincide), some with NaN coordinates and
// signed zeros, over enough vertices to reach the sort's insertion and partition paths.
CompactMesh latticeMesh(int n, unsigned seed, bool withNaN) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(-3, 3);
  std::uniform_int_distribution<int> pick(0, 19);
  std::vector<MeshVertex> v(static_cast<std::size_t>(n));
  for (MeshVertex& p : v) {
    for (int k = 0; k < 3; ++k) {
      int const c = coord(rng);
      p[k] = c == 0 && pick(rng) < 10 ? -0.0f : static_cast<float>(c);
    }
    if (withNaN && pick(rng) == 0)
      p[pick(rng) % 3] = NaN;
  }
  std::vector<int> corners;
  for (int i = 0; i + 2 < n; i += 3)
    corners.insert(corners.end(), {i, i + 1, i + 2});
  CompactMesh mesh = meshFromCorners(v, corners);
  zoGeomTest::addTaggedVertexData(mesh, true);
  return mesh;
}

bool hasNaN(MeshVertex const& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

TEST_F(CompactTest, NaNVerticesSortLastAndMergeWithNothing) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
    CompactMesh mesh = latticeMesh(5000, 7u, true);
    CompactMesh const before = mesh;
    Remap remap;
    compact(mesh, remap);

    // Expected: one vertex per distinct finite position (+0 == -0), one per NaN vertex.
    std::set<std::tuple<float, float, float>> finite;
    int nanCount = 0;
    for (int i = 0; i < before.getNumVertices(); ++i) {
      MeshVertex const& p = before.getVertices()[i];
      if (hasNaN(p))
        ++nanCount;
      else
        finite.insert({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f});
    }
    ASSERT_GT(nanCount, 100);
    EXPECT_EQ(mesh.getNumVertices(), static_cast<int>(finite.size()) + nanCount);
    zoGeomTest::expectVertexDataFollows(before, mesh, remap);

    // No NaN vertex shares its new index; kept vertices are in key order, NaN after numbers.
    std::vector<int> uses(static_cast<std::size_t>(remap.getNumNew()), 0);
    for (int i = 0; i < remap.size(); ++i)
      ++uses[static_cast<std::size_t>(remap[i])];
    for (int i = 0; i < remap.size(); ++i)
      if (hasNaN(before.getVertices()[i])) {
        EXPECT_EQ(uses[static_cast<std::size_t>(remap[i])], 1);
      }
    auto before3 = [](MeshVertex const& a, MeshVertex const& b) {
      for (int k = 0; k < 3; ++k) {
        bool const an = std::isnan(a[k]), bn = std::isnan(b[k]);
        if (an != bn)
          return bn;
        if (!an && a[k] != b[k])
          return a[k] < b[k];
      }
      return false;
    };
    for (int i = 1; i < mesh.getNumVertices(); ++i)
      EXPECT_FALSE(before3(mesh.getVertices()[i], mesh.getVertices()[i - 1])) << i;
  }
}

TEST_F(CompactTest, NaNNormalsInTheKeyMergeWithNothing) {
  CompactMesh mesh = meshFromCorners(std::vector<MeshVertex>(40, MeshVertex(1, 2, 3)));
  mesh.allocNormalArray();
  for (int i = 0; i < 40; ++i)
    mesh.getNormals()[i].set(i % 2 ? NaN : 0.0f, 0, 1);
  Remap remap;
  compact(mesh, remap);
  // The 20 finite normals merge into one vertex; the 20 NaN normals stay apart, sorted last.
  EXPECT_EQ(mesh.getNumVertices(), 21);
  EXPECT_EQ(mesh.getNormals()[0].x, 0.0f);
  for (int i = 1; i < 21; ++i)
    EXPECT_TRUE(std::isnan(mesh.getNormals()[i].x));
}

TEST_F(CompactTest, OneThreadAndSeveralGiveTheSameMesh) {
  // Ties in the key are settled by the old index, so even the NaN vertices, which tie without
  // merging, come out in one order whatever the sort's pieces.
  for (bool withNaN : {false, true}) {
    SCOPED_TRACE(withNaN);
    std::vector<CompactMesh> results;
    std::vector<std::vector<int>> remaps;
    for (int threads : {1, 2, 3, 8}) {
      ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
      ASSERT_EQ(zoUtil::ThreadPool::get().getNumThreads(), threads);
      CompactMesh mesh = latticeMesh(20001, 11u, withNaN);
      Remap remap;
      compact(mesh, remap);
      results.push_back(mesh);
      remaps.push_back(zoGeomTest::entriesOf(remap));
    }
    for (std::size_t r = 1; r < results.size(); ++r) {
      EXPECT_EQ(remaps[r], remaps[0]);
      ASSERT_EQ(results[r].getNumVertices(), results[0].getNumVertices());
      for (int a = 0; zoGeom::MeshAttributes const* attr = results[0].getAttributes(a); ++a) {
        zoGeom::MeshAttributes const* other = results[r].getAttributes(attr->getName());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(0, std::memcmp(attr->getData(), other->getData(),
                                 sizeof(float) * attr->getDimension() * attr->getNumElements()))
            << attr->getName().c_str();
      }
      EXPECT_EQ(zoGeomTest::trianglesOf(results[r]), zoGeomTest::trianglesOf(results[0]));
    }
  }
}

// Equal positions whose x also has the same sign bit: -0 and +0 tie in the key but differ here.
class SameSignedZeros : public zoGeom::IMeshVertexEqualityChecker {
public:
  bool equal(MeshVertex const& a, MeshVertex const& b) override {
    return a.x == b.x && std::signbit(a.x) == std::signbit(b.x) && a.y == b.y && a.z == b.z;
  }
};

TEST_F(CompactTest, TiedKeysKeepTheirOldIndexOrder) {
  // Every vertex is (+-0, 0, 0), so all keys tie and the sorted order is the old order: a run
  // is a block of consecutive old indices whose x shares the sign of the block's first.
  // 200 vertices reach the sort's partitioning, which would scramble an unsettled tie.
  std::mt19937 rng(5u);
  std::vector<bool> negative(200);
  for (std::size_t i = 0; i < negative.size(); ++i)
    negative[i] = (rng() & 1) != 0;
  std::vector<MeshVertex> v;
  std::vector<int> expected;
  for (std::size_t i = 0; i < negative.size(); ++i) {
    v.push_back({negative[i] ? -0.0f : 0.0f, 0, 0});
    expected.push_back(i == 0 ? 0 : expected.back() + (negative[i] != negative[i - 1]));
  }
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
    CompactMesh mesh = meshFromCorners(v);
    SameSignedZeros checker;
    zoUtil::Progress progress;
    Remap remap;
    zoGeom::meshCompact(mesh, progress, remap, checker);
    EXPECT_EQ(zoGeomTest::entriesOf(remap), expected);
    ASSERT_EQ(mesh.getNumVertices(), expected.back() + 1);
    for (int i = 0; i < mesh.getNumVertices(); ++i)
      EXPECT_EQ(std::signbit(mesh.getVertices()[i].x), negative[0] == (i % 2 == 0)) << i;
  }

  // NaN vertices tie and merge with nothing: within each group of equal keys (any NaN the same,
  // -0 the same as +0) the new indices ascend with the old ones.
  CompactMesh mesh = latticeMesh(5000, 7u, true);
  CompactMesh const before = mesh;
  Remap remap;
  compact(mesh, remap);
  auto keyOf = [](float f) { return std::isnan(f) ? NaN : f + 0.0f; };
  auto sameKey = [&](MeshVertex const& a, MeshVertex const& b) {
    for (int k = 0; k < 3; ++k)
      if (!sameBits({keyOf(a[k]), 0, 0}, {keyOf(b[k]), 0, 0}))
        return false;
    return true;
  };
  int tiedPairs = 0;
  for (int i = 0; i < before.getNumVertices(); ++i) {
    MeshVertex const& p = before.getVertices()[i];
    if (!hasNaN(p))
      continue;
    // The nearest later vertex with the same key must get a higher new index.
    for (int j = i + 1; j < before.getNumVertices(); ++j)
      if (sameKey(p, before.getVertices()[j])) {
        EXPECT_LT(remap[i], remap[j]) << i << " " << j;
        ++tiedPairs;
        break;
      }
  }
  EXPECT_GT(tiedPairs, 50);
}

TEST_F(CompactTest, CornersOutsideTheVertexRangeDropTheirTriangles) {
  CompactMesh mesh =
      meshFromCorners({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 1, 2, 0, 9, 2, -1, 1, 2, 2, 1, 0});
  zoGeomTest::NoticeRecorder notices(mesh);
  Remap remap;
  compact(mesh, remap);
  EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{0, 0, 1}, {1, 0, 0}}));
  ASSERT_EQ(notices.notices.size(), 1u);
  ASSERT_TRUE(notices.notices[0].hasTriangleRemap);
  EXPECT_EQ(notices.notices[0].triangleMap, (std::vector<int>{0, -1, -1, 1}));
  EXPECT_TRUE(notices.notices[0].trianglesModified);
}

// The same rule whether anything merges or not: vertices (0,0,0) (1,0,0) (0,1,0), distinct, with
// triangles (0, 1, 2) and one with a bad corner; with a fourth vertex equal to vertex 0 the
// vertices also merge. Either way only (0, 1, 2) is left, renumbered, with one notice carrying
// the triangle map {0, -1}; the remap is sequential when nothing merges.
TEST_F(CompactTest, BadTrianglesGoWhetherOrNotAnythingMerges) {
  for (bool merges : {false, true})
    for (int bad : {3, 4, -1, -5, INT_MAX, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << (merges ? "merging, " : "nothing merges, ") << bad);
      std::vector<MeshVertex> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      if (merges)
        v.push_back({0, 0, 0});
      CompactMesh mesh = meshFromCorners(v, {0, 1, 2, 0, bad, 2});
      if (merges && bad == 3)
        continue; // 3 names the duplicate vertex: a good corner
      zoGeomTest::NoticeRecorder notices(mesh);
      Remap remap;
      compact(mesh, remap);
      EXPECT_EQ(zoGeomTest::trianglesOf(mesh), (Rows{{remap[0], remap[1], remap[2]}}));
      EXPECT_EQ(mesh.getNumVertices(), 3);
      if (!merges) {
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(remap[i], i);
      }
      ASSERT_EQ(notices.notices.size(), 1u);
      ASSERT_TRUE(notices.notices[0].hasTriangleRemap);
      EXPECT_EQ(notices.notices[0].triangleMap, (std::vector<int>{0, -1}));
    }
}

TEST_F(CompactTest, TheThreeFormsAgree) {
  CompactMesh a = latticeMesh(300, 3u, false), b = a, c = a;
  zoUtil::Progress progress;
  Remap ra, rb;
  zoGeom::meshCompact(a, progress, ra);
  struct Exact : zoGeom::IMeshVertexEqualityChecker {
    bool equal(MeshVertex const& p, MeshVertex const& q) override {
      return p.x == q.x && p.y == q.y && p.z == q.z;
    }
  } exact;
  zoGeom::meshCompact(b, progress, rb, exact);
  zoGeom::meshCompact(c, progress);
  EXPECT_EQ(zoGeomTest::entriesOf(ra), zoGeomTest::entriesOf(rb));
  EXPECT_EQ(zoGeomTest::trianglesOf(a), zoGeomTest::trianglesOf(b));
  EXPECT_EQ(zoGeomTest::trianglesOf(a), zoGeomTest::trianglesOf(c));
  EXPECT_LT(a.getNumVertices(), 300);
}

// Gives every corner of every triangle a vertex of its own, as a mesh without shared vertices.
CompactMesh unweld(CompactMesh const& mesh) {
  int const nt = mesh.getNumTriangles();
  CompactMesh out(3 * nt);
  std::vector<int> corners(static_cast<std::size_t>(3 * nt));
  for (int t = 0; t < nt; ++t)
    for (int c = 0; c < 3; ++c) {
      out.getVertices()[3 * t + c] = mesh.getVertices()[mesh.getTriangles()[t][c]];
      corners[static_cast<std::size_t>(3 * t + c)] = 3 * t + c;
    }
  out.copyTriangles(nt, corners.data());
  return out;
}

TEST_F(CompactTest, UnweldedBunnyComesBackWhole) {
  ZO_REQUIRE_MESHES();
  CompactMesh bunny;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), bunny));
  ASSERT_GT(bunny.getNumTriangles(), 1000);
  // The original's used vertices, counted by position.
  std::set<std::tuple<float, float, float>> positions;
  for (int t = 0; t < bunny.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c) {
      MeshVertex const& p = bunny.getVertices()[bunny.getTriangles()[t][c]];
      positions.insert({p.x, p.y, p.z});
    }
  EXPECT_EQ(static_cast<int>(positions.size()), bunny.getNumVertices());

  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
    CompactMesh mesh = unweld(bunny);
    Remap remap;
    compact(mesh, remap);
    EXPECT_EQ(mesh.getNumVertices(), bunny.getNumVertices());
    ASSERT_EQ(mesh.getNumTriangles(), bunny.getNumTriangles());
    // Every triangle keeps its corners' positions, and corners are shared again.
    for (int t = 0; t < mesh.getNumTriangles(); ++t)
      for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(sameBits(mesh.getVertices()[mesh.getTriangles()[t][c]],
                             bunny.getVertices()[bunny.getTriangles()[t][c]]))
            << "triangle " << t;
    for (int t = 0; t < mesh.getNumTriangles(); ++t)
      for (int c = 0; c < 3; ++c) {
        int const v = mesh.getTriangles()[t][c];
        ASSERT_EQ(v, remap[3 * t + c]);
      }
  }
}

} // namespace

namespace referenceWeld {

// The weld rule written plainly: sort every vertex by its key floats (NaN after every number,
// -0 == +0), ties by old index; a vertex joins the run before it when every key float equals
// the run's first member's and none is NaN; runs are numbered in order. keys: width floats per
// vertex.
std::vector<int> remapOf(std::vector<float> const& keys, int width) {
  int const n = static_cast<int>(keys.size()) / width;
  auto less = [](float a, float b) {
    if (std::isnan(a))
      return false;
    return std::isnan(b) || a < b;
  };
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    for (int k = 0; k < width; ++k) {
      float const x = keys[std::size_t(a) * width + k], y = keys[std::size_t(b) * width + k];
      if (less(x, y))
        return true;
      if (less(y, x))
        return false;
    }
    return a < b;
  });
  std::vector<int> map(static_cast<std::size_t>(n));
  int counter = 0, first = -1;
  for (int v : order) {
    bool joins = first >= 0;
    for (int k = 0; joins && k < width; ++k) {
      float const x = keys[std::size_t(first) * width + k], y = keys[std::size_t(v) * width + k];
      joins = !std::isnan(x) && x == y;
    }
    if (joins) {
      map[static_cast<std::size_t>(v)] = counter - 1;
    } else {
      first = v;
      map[static_cast<std::size_t>(v)] = counter++;
    }
  }
  return map;
}

} // namespace referenceWeld

TEST_F(CompactTest, ExactWeldMatchesThePlainSortOnRandomMeshes) {
  // Few distinct values per coordinate (signed zeros and NaN among them) give many duplicates;
  // every key width (positions, + own normals, + UVs); sizes below and above the one from which
  // several threads deal the vertices to shares of the hash range.
  float const values[] = {-1.5f, -0.0f, 0.0f, 0.25f, 1e30f, NaN};
  for (int width : {3, 6, 8})
    for (int n : {1, 2, 97, 70001, 600001}) {
      if (n > 100000 && width == 6)
        continue;
      std::mt19937 rng(static_cast<unsigned>(1000 * width + n));
      std::uniform_int_distribution<int> pick(0, 5), rare(0, 39);
      auto value = [&] {
        int const i = pick(rng);
        return i == 5 && rare(rng) != 0 ? values[i - 1 - pick(rng) % 2] : values[i];
      };
      std::vector<float> keys(std::size_t(n) * width);
      for (int i = 0; i < n; ++i) {
        // Copies of earlier vertices as well as fresh ones.
        if (i > 0 && rare(rng) < 20) {
          int const from = std::uniform_int_distribution<int>(0, i - 1)(rng);
          std::copy_n(keys.begin() + std::ptrdiff_t(from) * width, width,
                      keys.begin() + std::ptrdiff_t(i) * width);
        } else {
          for (int k = 0; k < width; ++k)
            keys[std::size_t(i) * width + k] = k < 3 || rare(rng) < 30 ? value() : 1.0f;
        }
      }
      std::vector<int> const expected = referenceWeld::remapOf(keys, width);
      for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << width << " " << n << " " << threads);
        ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
        CompactMesh mesh(n);
        for (int i = 0; i < n; ++i)
          mesh.getVertices()[i].set(keys[std::size_t(i) * width], keys[std::size_t(i) * width + 1],
                                    keys[std::size_t(i) * width + 2]);
        if (width >= 6) {
          mesh.allocNormalArray();
          mesh.setNormalsComputed(false);
          for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
              mesh.getNormals()[i][k] = keys[std::size_t(i) * width + 3 + k];
        }
        if (width == 8) {
          mesh.allocUVArray();
          for (int i = 0; i < n; ++i)
            for (int k = 0; k < 2; ++k)
              mesh.getUVs()[i][k] = keys[std::size_t(i) * width + 6 + k];
        }
        // Colours tell which old vertex supplied a merged vertex's data: the highest.
        zoGeom::MeshColour* colours = mesh.allocColourArray();
        for (int i = 0; i < n; ++i)
          colours[i] = zoGeom::MeshColour(static_cast<float>(i), 0.0f, 0.0f, 1.0f);
        Remap remap;
        compact(mesh, remap);
        ASSERT_EQ(zoGeomTest::entriesOf(remap), expected);
        int const kept = *std::max_element(expected.begin(), expected.end()) + 1;
        ASSERT_EQ(mesh.getNumVertices(), kept);
        std::vector<int> source(static_cast<std::size_t>(kept), -1);
        for (int i = 0; i < n; ++i)
          source[static_cast<std::size_t>(expected[std::size_t(i)])] = i;
        for (int j = 0; j < kept; ++j) {
          int const i = source[static_cast<std::size_t>(j)];
          ASSERT_EQ(mesh.getColours()[j][0], static_cast<float>(i));
          for (int k = 0; k < width; ++k) {
            float const got = k < 3   ? mesh.getVertices()[j][k]
                              : k < 6 ? mesh.getNormals()[j][k - 3]
                                      : mesh.getUVs()[j][k - 6];
            float const want = keys[std::size_t(i) * width + k];
            ASSERT_EQ(0, std::memcmp(&got, &want, sizeof got)) << j << " " << k;
          }
        }
      }
    }
}
