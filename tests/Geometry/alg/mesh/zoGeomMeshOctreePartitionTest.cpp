#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::Octree;
using zoGeom::OctreeIterator;
using zoUtil::ThreadPool;
using Sets = std::vector<std::vector<int>>;

class OctreePartition : public ::testing::Test {
protected:
  void TearDown() override { ThreadPool::setSharedThreadCount(0); }
};

// Whether text is what printf makes of fmt, where %d is any integer and %.Nf any number with N
// decimals (or nan / inf).
bool matchesPrintf(std::string const& text, std::string const& fmt) {
  std::size_t t = 0;
  auto digits = [&]() {
    std::size_t const s = t;
    while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])))
      ++t;
    return t - s;
  };
  for (std::size_t f = 0; f < fmt.size(); ++f) {
    if (fmt[f] != '%') {
      if (t >= text.size() || text[t++] != fmt[f])
        return false;
      continue;
    }
    if (t < text.size() && text[t] == '-')
      ++t;
    if (fmt[f + 1] == 'd') {
      ++f;
      if (digits() == 0)
        return false;
      continue;
    }
    std::size_t const decimals = static_cast<std::size_t>(fmt[f + 2] - '0');
    f += 3;
    if (text.compare(t, 3, "nan") == 0 || text.compare(t, 3, "inf") == 0) {
      t += 3;
      continue;
    }
    if (digits() == 0)
      return false;
    if (decimals > 0 && (t >= text.size() || text[t++] != '.' || digits() != decimals))
      return false;
  }
  return t == text.size();
}

char const* const kTrisLine =
    "OctreeTris:  Partitioned %d triangles into %d voxels in %.3f seconds.\n"
    "             (%.2f coherence, %.2f voxels/tri, %.0f tri/sec)\n";
char const* const kLinesLine =
    "OctreeLines:  Partitioned %d lines into %d voxels in %.3f seconds.\n"
    "             (%.2f coherence, %.2f duplication, %.0f tri/sec)\n";

void collectLeaves(OctreeIterator it, std::vector<OctreeIterator>& out) {
  if (it.isLeaf()) {
    out.push_back(it);
    return;
  }
  for (int c = 0; c < 8; ++c) {
    OctreeIterator child = it;
    if (child.descend(c))
      collectLeaves(child, out);
  }
}

// Set v: every item, ascending, that the exact test puts in leaf v.
template <class Overlaps> Sets bruteForce(Octree const& octree, int numItems, Overlaps overlaps) {
  std::vector<OctreeIterator> leaves;
  collectLeaves(octree.getRoot(), leaves);
  Sets sets(octree.getNumVoxels());
  for (OctreeIterator const& leaf : leaves)
    for (int i = 0; i < numItems; ++i)
      if (overlaps(leaf.getBox(), i))
        sets[leaf.getVoxel()].push_back(i);
  return sets;
}

Sets setsOf(zoGeom::OctreeItemSets const& table) {
  Sets out(table.getNumVoxels());
  for (int v = 0; v < table.getNumVoxels(); ++v) {
    int const* items;
    int const n = table.getItems(v, items);
    out[v].assign(items, items + n);
  }
  return out;
}

Octree octreeOf(CompactMesh const& mesh, int leafSize) {
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  return Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true, leafSize);
}

// Random triangles and segments over random points: many large items cross many leaves, and
// most of the leaves their boxes meet they do not.
CompactMesh soup(int numVertices, int numItems, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 100.0f);
  std::uniform_int_distribution<int> pick(0, numVertices - 1);
  std::vector<float> xyz(3 * numVertices);
  for (float& x : xyz)
    x = u(rng);
  std::vector<int> c(3 * numItems);
  for (int& i : c)
    i = pick(rng);
  CompactMesh m(numVertices);
  m.copyVertices(numVertices, xyz.data());
  m.copyTriangles(numItems, c.data());
  m.resizeLineArray(numItems);
  for (int i = 0; i < numItems; ++i)
    m.getLines()[i].set(c[3 * i], c[3 * i + 1]);
  return m;
}

CompactMesh sphere() {
  CompactMesh m;
  zoGeom::constructSphere(zoLinear::Point(1, 2, 3), 5.0f, 12, m);
  return m;
}

void expectTrianglesMatchBruteForce(CompactMesh const& mesh, int leafSize,
                                    std::string const& name) {
  Octree const octree = octreeOf(mesh, leafSize);
  ASSERT_GT(octree.getNumVoxels(), 1) << name;
  float const* v = mesh.getVerticesRaw();
  int const* c = mesh.getTrianglesRaw();
  Sets const want = bruteForce(octree, mesh.getNumTriangles(), [&](BoundingBox const& b, int t) {
    return zoGeom::intersects(b, v + 3 * c[3 * t], v + 3 * c[3 * t + 1], v + 3 * c[3 * t + 2]);
  });
  for (int threads : {1, 0}) {
    ASSERT_TRUE(ThreadPool::setSharedThreadCount(threads));
    zoGeom::OctreeTris table;
    zoGeom::computeOctreeTris(mesh, octree, table);
    EXPECT_EQ(setsOf(table), want) << name << ", leaf size " << leafSize << ", "
                                   << ThreadPool::get().getNumThreads() << " threads";
  }
}

TEST_F(OctreePartition, TrianglesInExactlyTheLeavesTheyMeet) {
  expectTrianglesMatchBruteForce(soup(400, 300, 1), 4, "soup");
  expectTrianglesMatchBruteForce(soup(2000, 1500, 2), 16, "soup");
  expectTrianglesMatchBruteForce(sphere(), 1, "sphere");
  expectTrianglesMatchBruteForce(sphere(), 16, "sphere");
  // A flat grid of integer corners: edges and faces lie on split planes, so triangles touch
  // leaves they do not enter, and a box on a split plane must go to both sides.
  CompactMesh grid;
  zoGeomTest::buildGrid(16, grid);
  for (int leafSize : {1, 3, 8})
    expectTrianglesMatchBruteForce(grid, leafSize, "grid");
}

TEST_F(OctreePartition, TrianglesOfRealMeshes) {
  ZO_REQUIRE_MESHES();
  for (char const* file : {"elephant.obj", "knot1.obj"}) {
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(file), mesh)) << file;
    expectTrianglesMatchBruteForce(mesh, 16, file);
  }
}

// The edges of a flat grid as segments: every segment lies in the octree's degenerate z range
// and many on x or y split planes, so the descent meets split planes with one side absent.
CompactMesh flatGridEdges(int n) {
  CompactMesh m;
  zoGeomTest::buildGrid(n, m);
  m.resizeLineArray(2 * n * (n + 1));
  int k = 0;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) {
      m.getLines()[k++].set(j * (n + 1) + i, j * (n + 1) + i + 1);
      m.getLines()[k++].set(i * (n + 1) + j, (i + 1) * (n + 1) + j);
    }
  return m;
}

TEST_F(OctreePartition, SegmentsInExactlyTheLeavesTheyMeet) {
  struct Case {
    char const* name;
    CompactMesh mesh;
    int leafSize;
  };
  Case const cases[] = {{"soup", soup(1000, 800, 9), 2},
                        {"soup", soup(1000, 800, 23), 16},
                        {"flat grid edges", flatGridEdges(24), 1},
                        {"flat grid edges", flatGridEdges(24), 5}};
  for (Case const& c : cases) {
    Octree const octree = octreeOf(c.mesh, c.leafSize);
    ASSERT_GT(octree.getNumVoxels(), 1) << c.name;
    float const* v = c.mesh.getVerticesRaw();
    int const* l = c.mesh.getLinesRaw();
    Sets const want = bruteForce(octree, c.mesh.getNumLines(), [&](BoundingBox const& b, int i) {
      return zoGeom::intersects(b, v + 3 * l[2 * i], v + 3 * l[2 * i + 1]);
    });
    for (int threads : {1, 0}) {
      ASSERT_TRUE(ThreadPool::setSharedThreadCount(threads));
      zoGeom::OctreeLines table;
      zoGeom::meshOctreeLines(c.mesh, octree, table);
      EXPECT_EQ(setsOf(table), want)
          << c.name << ", leaf size " << c.leafSize << ", threads " << threads;
    }
  }
}

// Eight unit leaves over the corners of [0, 2]^3 (leaf size 1). Triangle 0 lies inside the low
// leaf A and needs the walk; triangle 1 lies strictly inside A and takes the shortcut;
// triangle 2 touches A's face x = 1 from inside, so it must take the walk and be listed in the
// leaf beyond that face as well. One thread: coherence 1/3, pairs per triangle 4/3.
TEST_F(OctreePartition, CoherenceShortcutIsStrict) {
  float corners[24];
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k)
      corners[3 * i + k] = (i >> k & 1) ? 2.0f : 0.0f;
  Octree const octree(8, corners, BoundingBox(0, 0, 0, 2, 2, 2), true, 1);
  ASSERT_EQ(octree.getNumVoxels(), 8);
  float const xyz[] = {0.2f, 0.2f, 0.2f, 0.4f, 0.2f, 0.2f, 0.2f, 0.4f, 0.3f,
                       0.3f, 0.3f, 0.3f, 0.5f, 0.3f, 0.3f, 0.3f, 0.5f, 0.4f,
                       0.5f, 0.2f, 0.2f, 1.0f, 0.3f, 0.2f, 0.5f, 0.4f, 0.3f};
  int const tris[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  CompactMesh mesh(9);
  mesh.copyVertices(9, xyz);
  mesh.copyTriangles(3, tris);
  ASSERT_TRUE(ThreadPool::setSharedThreadCount(1));
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  zoGeom::OctreeTris table;
  zoGeom::computeOctreeTris(mesh, octree, table);
  std::vector<OctreeIterator> leaves;
  collectLeaves(octree.getRoot(), leaves);
  int a = -1, b = -1;
  for (OctreeIterator const& leaf : leaves) {
    if (leaf.getBox().getMax(0) == 1.0f && leaf.getBox().getMax(1) == 1.0f &&
        leaf.getBox().getMax(2) == 1.0f)
      a = leaf.getVoxel();
    if (leaf.getBox().getMin(0) == 1.0f && leaf.getBox().getMax(1) == 1.0f &&
        leaf.getBox().getMax(2) == 1.0f)
      b = leaf.getVoxel();
  }
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  Sets want(8);
  want[a] = {0, 1, 2};
  want[b] = {2};
  EXPECT_EQ(setsOf(table), want);
  EXPECT_TRUE(matchesPrintf(capture.text(), kTrisLine)) << capture.text();
  EXPECT_NE(capture.text().find("(0.33 coherence, 1.33 voxels/tri"), std::string::npos)
      << capture.text();
}

TEST_F(OctreePartition, EmptyOctreeAndEmptyMesh) {
  CompactMesh const mesh = sphere();
  zoGeom::OctreeTris tris;
  zoGeom::OctreeLines lines;
  Octree const real = octreeOf(mesh, 16);
  zoGeom::computeOctreeTris(mesh, real, tris);
  Sets const before = setsOf(tris);
  {
    // No voxel: the tables stay as they were and nothing is printed.
    zoTest::DebugCapture capture(zoGeom::debugChannel());
    Octree const none;
    zoGeom::computeOctreeTris(mesh, none, tris);
    zoGeom::meshOctreeLines(mesh, none, lines);
    EXPECT_EQ(setsOf(tris), before);
    EXPECT_EQ(lines.getNumVoxels(), 0);
    EXPECT_EQ(capture.text(), "");
  }
  // No items: N empty sets, and the line still comes with its ratios over zero items.
  CompactMesh points(mesh.getNumVertices());
  points.copyVertices(mesh.getNumVertices(), mesh.getVerticesRaw());
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  zoGeom::computeOctreeTris(points, real, tris);
  std::string const trisText = capture.text();
  capture.clear();
  zoGeom::meshOctreeLines(points, real, lines);
  EXPECT_EQ(setsOf(tris), Sets(real.getNumVoxels()));
  EXPECT_EQ(setsOf(lines), Sets(real.getNumVoxels()));
  EXPECT_TRUE(matchesPrintf(trisText, kTrisLine)) << trisText;
  EXPECT_EQ(trisText.rfind("OctreeTris:  Partitioned 0 triangles into ", 0), 0u) << trisText;
  EXPECT_TRUE(matchesPrintf(capture.text(), kLinesLine)) << capture.text();
}

// Items naming a vertex the mesh does not have are left out instead of read.
TEST_F(OctreePartition, BadIndicesAreSkipped) {
  CompactMesh mesh = sphere();
  Octree const octree = octreeOf(mesh, 16);
  int const T = mesh.getNumTriangles();
  mesh.resizeTriangleArray(T + 2);
  mesh.getTriangles()[T].set(0, 1, mesh.getNumVertices());
  mesh.getTriangles()[T + 1].set(-1, 1, 2);
  mesh.resizeLineArray(2);
  mesh.getLines()[0].set(0, 1 << 30);
  mesh.getLines()[1].set(0, 1);
  zoGeom::OctreeTris tris;
  zoGeom::OctreeLines lines;
  zoGeom::computeOctreeTris(mesh, octree, tris);
  zoGeom::meshOctreeLines(mesh, octree, lines);
  for (auto const& set : setsOf(tris))
    for (int t : set)
      EXPECT_LT(t, T);
  for (auto const& set : setsOf(lines))
    for (int l : set)
      EXPECT_EQ(l, 1);
}

} // namespace
