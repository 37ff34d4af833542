#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapStrips.h"
#include "Geometry/alg/mesh/zoGeomMeshTriStrip.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestStrips.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;
using zoGeomTest::NoticeLog;
using zoGeomTest::Tri;

namespace {

// n vertices, vertex i at (i, 0, 0), so a position names its old vertex.
CompactMesh lineOfVertices(int n) {
  CompactMesh m(n);
  for (int i = 0; i < n; ++i)
    m.getVertices()[i].set(float(i), 0.0f, 0.0f);
  return m;
}

void setStrips(CompactMesh& m, zo::vector<int> const& lengths, zo::vector<int> const& points) {
  m.resizeTriStripArrays(static_cast<int>(points.size()), static_cast<int>(lengths.size()));
  std::copy(lengths.begin(), lengths.end(), m.getTriStripLengths());
  std::copy(points.begin(), points.end(), m.getTriStripPoints());
  m.getTriStrips().clearRowStarts();
}

void setFans(CompactMesh& m, zo::vector<int> const& lengths, zo::vector<int> const& points) {
  m.resizeTriFanArrays(static_cast<int>(points.size()), static_cast<int>(lengths.size()));
  std::copy(lengths.begin(), lengths.end(), m.getTriFanLengths());
  std::copy(points.begin(), points.end(), m.getTriFanPoints());
  m.getTriFans().clearRowStarts();
}

// The old vertex each new one copies, read back from the positions.
zo::vector<int> newToOld(CompactMesh const& m) {
  zo::vector<int> out;
  for (int i = 0; i < m.getNumVertices(); ++i)
    out.push_back(static_cast<int>(m.getVertices()[i].x));
  return out;
}

zo::vector<int> ints(int const* p, int n) {
  return p ? zo::vector<int>(p, p + n) : zo::vector<int>();
}

zo::vector<int> stripPoints(CompactMesh const& m) {
  return ints(m.getTriStripPoints(), m.getNumTriStripPoints());
}

zo::vector<int> triangles(CompactMesh const& m) {
  return ints(m.getTrianglesRaw(), 3 * m.getNumTriangles());
}

// Triangles in old numbering through the map.
zo::vector<Tri> oldTriangles(CompactMesh const& m, zo::vector<int> const& map) {
  zo::vector<Tri> out;
  int const* t = m.getTrianglesRaw();
  for (int i = 0; i < m.getNumTriangles(); ++i)
    out.push_back(zoGeomTest::canonical(map[t[3 * i]], map[t[3 * i + 1]], map[t[3 * i + 2]]));
  std::sort(out.begin(), out.end());
  return out;
}

// The new vertex count a FIFO cache of the given size gives over the points, counted on a deque.
int fifoVertexCount(zo::vector<int> const& points, int cacheSize) {
  std::deque<int> cache;
  int count = 0;
  for (int v : points) {
    if (std::find(cache.begin(), cache.end(), v) != cache.end())
      continue;
    ++count;
    if (cacheSize == 0)
      continue;
    cache.push_back(v);
    if (static_cast<int>(cache.size()) > cacheSize)
      cache.pop_front();
  }
  return count;
}

} // namespace

TEST(MeshRemapStripsAndFans, NumberingThroughTheCache) {
  struct Case {
    char const* what;
    int cacheSize;
    zo::vector<int> points; // one strip of old vertices
    zo::vector<int> newPoints, newToOld;
  };
  Case const cases[] = {
      // Every point a vertex of its own, numbered in point order.
      {"no cache", 0, {2, 0, 1, 0}, {0, 1, 2, 3}, {2, 0, 1, 0}},
      {"negative size", -4, {2, 0, 1, 0}, {0, 1, 2, 3}, {2, 0, 1, 0}},
      // First-use order; vertex 3 is used by no point and goes.
      {"large cache", 16, {2, 0, 1, 0, 4}, {0, 1, 2, 1, 3}, {2, 0, 1, 4}},
      // Sized by the points, not by the request.
      {"huge cache", INT_MAX, {2, 0, 1, 0, 4}, {0, 1, 2, 1, 3}, {2, 0, 1, 4}},
      // Cache of 2: 0, 1, 2 miss ([2, 1] held), 1 hits, then 0 returns after two misses since
      // it went in: it has left the cache and is copied.
      {"cache of 2", 2, {0, 1, 2, 1, 0}, {0, 1, 2, 1, 3}, {0, 1, 2, 0}},
      // A hit takes the newest copy: 0 is copied at point 3, and point 5 reuses that copy.
      {"newest copy", 2, {0, 1, 2, 0, 4, 0}, {0, 1, 2, 3, 4, 3}, {0, 1, 2, 0, 4}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CompactMesh m = lineOfVertices(5);
    setStrips(m, {static_cast<int>(c.points.size())}, c.points);
    meshRemapStripsAndFans(m, c.cacheSize);
    EXPECT_EQ(stripPoints(m), c.newPoints);
    EXPECT_EQ(newToOld(m), c.newToOld);
  }
}

TEST(MeshRemapStripsAndFans, TrianglesAreRebuiltFromStripsThenFans) {
  // Strips of 5 and 4 points and a fan of 4; the cache holds every vertex.
  // Strip 0..4: (0,1,2) (2,1,3) (2,3,4); strip 5..8: (5,6,7) (7,6,8);
  // fan 9, 10, 11, 12: (9,10,11) (9,11,12) -- every fan triangle keeps the fan's orientation.
  CompactMesh m = lineOfVertices(13);
  setStrips(m, {5, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  setFans(m, {4}, {9, 10, 11, 12});
  NoticeLog log(m);
  zoTest::DebugCapture capture(debugChannel());
  meshRemapStripsAndFans(m, 32);
  EXPECT_EQ(triangles(m),
            (zo::vector<int>{0, 1, 2, 2, 1, 3, 2, 3, 4, 5, 6, 7, 7, 6, 8, 9, 10, 11, 9, 11, 12}));
  EXPECT_EQ(ints(m.getTriStripLengths(), 2), (zo::vector<int>{5, 4}));
  // Nothing duplicated and every vertex used: the ratio is 1.
  EXPECT_TRUE(
      zoTest::matchesFormat(capture.text(), "meshRemapStripsAndFans: vertex increased %f, %f s\n"));
  EXPECT_EQ(capture.text().rfind("meshRemapStripsAndFans: vertex increased 1.000000, ", 0), 0u)
      << capture.text();
  ASSERT_EQ(log.types.size(), 1u);
  EXPECT_EQ(log.types[0], MeshModification::Topology);
}

TEST(MeshRemapStripsAndFans, EveryPerVertexArrayAndSelectionIsGathered) {
  // Strip 3, 1, 0, 1, 2 with no cache: new vertices copy 3, 1, 0, 1, 2.
  CompactMesh m = lineOfVertices(4);
  m.allocNormalArray();
  m.allocUVArray();
  m.allocSTArray();
  m.allocColourArray();
  MeshAttributes* w = m.allocAttributes("weight", 1);
  for (int i = 0; i < 4; ++i) {
    m.getNormals()[i].x = 10.0f + i;
    m.getUVs()[i].u = 20.0f + i;
    m.getSTs()[i].v = 30.0f + i;
    m.getColours()[i].g = 40.0f + i;
    w->element(i)[0] = 50.0f + i;
  }
  m.getSelectedVertices().set(1);
  setStrips(m, {5}, {3, 1, 0, 1, 2});
  meshRemapStripsAndFans(m, 0);
  zo::vector<int> const expected = {3, 1, 0, 1, 2};
  ASSERT_EQ(newToOld(m), expected);
  w = m.getAttributes("weight");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    int const old = expected[std::size_t(i)];
    EXPECT_EQ(m.getNormals()[i].x, 10.0f + old);
    EXPECT_EQ(m.getUVs()[i].u, 20.0f + old);
    EXPECT_EQ(m.getSTs()[i].v, 30.0f + old);
    EXPECT_EQ(m.getColours()[i].g, 40.0f + old);
    EXPECT_EQ(w->element(i)[0], 50.0f + old);
    EXPECT_EQ(m.getSelectedVertices().test(i), old == 1);
  }
}

TEST(MeshRemapStripsAndFans, PerTriangleDataFollowsAndMissedTrianglesAreAppended) {
  // Triangles t0 = (0, 1, 2), t1 = (2, 1, 3), t2 = (3, 4, 5); the strip 0, 1, 2, 3 covers t0 and
  // t1 (in that order) and a stitched join 3, 3 adds a degenerate triangle; t2 is in no strip and
  // comes last, renumbered after the strip.
  CompactMesh m = lineOfVertices(6);
  int const t[9] = {0, 1, 2, 2, 1, 3, 3, 4, 5};
  m.copyTriangles(3, t);
  float* tn = m.allocTriangleNormalArray();
  for (int i = 0; i < 3; ++i)
    tn[3 * i] = 1.0f + i;
  m.getSelectedTriangles().set(1);
  m.getSelectedTriangles().set(2);
  setStrips(m, {5}, {0, 1, 2, 3, 3});
  meshRemapStripsAndFans(m, 16);
  // Strip triangles (0,1,2) (2,1,3) (2,3,3); then t2 with 4 and 5 as new vertices 4 and 5.
  EXPECT_EQ(triangles(m), (zo::vector<int>{0, 1, 2, 2, 1, 3, 2, 3, 3, 3, 4, 5}));
  ASSERT_EQ(m.getNumTriangles(), 4);
  float const* n = m.getTriangleNormals();
  EXPECT_EQ(n[0], 1.0f);
  EXPECT_EQ(n[3], 2.0f);
  EXPECT_EQ(n[6], 0.0f);
  EXPECT_EQ(n[9], 3.0f);
  BitVector const& sel = m.getSelectedTriangles();
  EXPECT_FALSE(sel.test(0));
  EXPECT_TRUE(sel.test(1));
  EXPECT_FALSE(sel.test(2));
  EXPECT_TRUE(sel.test(3));
}

TEST(MeshRemapStripsAndFans, AMeshWithoutStripsKeepsItsTriangles) {
  CompactMesh m;
  zoGeomTest::buildGrid(3, m);
  zo::vector<Tri> const before = zoGeomTest::meshTriangles(m);
  zo::vector<MeshVertex> const positions(m.getVertices(), m.getVertices() + m.getNumVertices());
  meshRemapStripsAndFans(m, 8);
  // Back in old numbering through the positions, the triangles are the same.
  zo::vector<int> map;
  for (int i = 0; i < m.getNumVertices(); ++i) {
    MeshVertex const& v = m.getVertices()[i];
    map.push_back(static_cast<int>(v.y) * 4 + static_cast<int>(v.x));
  }
  EXPECT_EQ(oldTriangles(m, map), before);
}

TEST(MeshRemapStripsAndFans, LinesAndPolygonsTakeTheFirstCopy) {
  // No cache: strip 0, 1, 2, 0 copies 0 twice (new 0 and 3). The line 2-0 becomes 2-0; the
  // polygon over 0, 1, 2 stays; line strip 1, 3 names vertex 3, which no strip uses, and is
  // emptied.
  CompactMesh m = lineOfVertices(4);
  setStrips(m, {4}, {0, 1, 2, 0});
  m.resizeLineArray(1);
  m.getLines()[0].set(2, 0);
  m.resizePolyArrays(3, 1);
  m.getPolySizes()[0] = 3;
  std::copy_n(std::begin({0, 1, 2}), 3, m.getPolyIndices());
  m.getPolys().clearRowStarts();
  m.resizeLineStripArrays(2, 1);
  m.getLineStripLengths()[0] = 2;
  m.getLineStripPoints()[0] = 1;
  m.getLineStripPoints()[1] = 3;
  m.getLineStrips().clearRowStarts();
  meshRemapStripsAndFans(m, 0);
  EXPECT_EQ(newToOld(m), (zo::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(m.getLines()[0].v0, 2);
  EXPECT_EQ(m.getLines()[0].v1, 0);
  EXPECT_EQ(ints(m.getPolyIndices(), 3), (zo::vector<int>{0, 1, 2}));
  EXPECT_TRUE(m.getLineStrips().empty());
}

TEST(MeshRemapStripsAndFans, MalformedStripsLeaveTheMeshUnchanged) {
  struct Case {
    char const* what;
    zo::vector<int> lengths, points;
  };
  Case const cases[] = {
      {"point past the vertices", {3}, {0, 1, 4}},
      {"negative point", {3}, {0, -1, 2}},
      {"negative length", {-1, 4}, {0, 1, 2}},
      {"lengths past the points", {5}, {0, 1, 2}},
  };
  zoTest::DebugCapture capture(debugChannel());
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CompactMesh m = lineOfVertices(4);
    setStrips(m, c.lengths, c.points);
    NoticeLog log(m);
    capture.clear();
    meshRemapStripsAndFans(m, 4);
    EXPECT_EQ(m.getNumVertices(), 4);
    EXPECT_EQ(stripPoints(m), c.points);
    EXPECT_TRUE(log.types.empty());
    EXPECT_EQ(capture.text().rfind("meshRemapStripsAndFans: ", 0), 0u);
  }
}

TEST(MeshRemapStripsAndFans, RealMeshStripsAgainstABruteForceCache) {
  ZO_REQUIRE_MESHES();
  CompactMesh source;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), source));
  MeshAdjTris adj;
  meshAdjTris(source, adj);
  for (bool stitch : {false, true}) {
    for (int cacheSize : {0, 1, 16, 32, 300}) {
      SCOPED_TRACE(std::to_string(cacheSize) + (stitch ? " stitched" : ""));
      CompactMesh m = source;
      MeshTriStrip(m, adj).computeStrips(INT_MAX, stitch);
      zo::vector<int> const oldPoints = stripPoints(m);
      zo::vector<Tri> const stripped = zoGeomTest::stripTriangles(m, false);
      // Positions name old vertices through a copy of the source positions.
      for (int i = 0; i < m.getNumVertices(); ++i)
        m.getVertices()[i].set(float(i), 0.0f, 0.0f);
      meshRemapStripsAndFans(m, cacheSize);
      zo::vector<int> const map = newToOld(m);
      EXPECT_EQ(m.getNumVertices(), fifoVertexCount(oldPoints, cacheSize));
      // The strip points name copies of the old points, and the triangles are the strips'.
      zo::vector<int> const points = stripPoints(m);
      ASSERT_EQ(points.size(), oldPoints.size());
      bool same = true;
      for (std::size_t i = 0; i < points.size(); ++i)
        same = same && map[std::size_t(points[i])] == oldPoints[i];
      EXPECT_TRUE(same);
      EXPECT_EQ(oldTriangles(m, map), stripped);
      EXPECT_EQ(zoGeomTest::stripTriangles(m, false), zoGeomTest::meshTriangles(m));
    }
  }
}
