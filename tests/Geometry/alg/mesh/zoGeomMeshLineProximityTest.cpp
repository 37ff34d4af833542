#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshLineProximity;
using zoGeom::Octree;
using zoGeom::OctreeLines;
using Sets = std::vector<std::vector<int>>;

// Vertices and lines given as lists.
CompactMesh lineMesh(std::vector<zoLinear::PointFlt> const& p, std::vector<int> const& lines) {
  CompactMesh m;
  m.resizeVertexArray(static_cast<int>(p.size()));
  for (size_t i = 0; i < p.size(); ++i)
    m.getVertices()[i].set(p[i].x, p[i].y, p[i].z);
  m.resizeLineArray(static_cast<int>(lines.size() / 2));
  std::copy(lines.begin(), lines.end(), m.getLinesRaw());
  return m;
}

// The mesh's vertex octree in its box, as the cache builds it, and its line table.
struct Tables {
  Tables(CompactMesh const& m, int leafSize) {
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(m, box);
    Octree built(m.getNumVertices(), m.getVerticesRaw(), box, true, leafSize);
    octree.swap(built);
    zoGeom::meshOctreeLines(m, octree, lines);
  }
  Octree octree;
  OctreeLines lines;
};

// The closeness rule in its own words, over every line.
std::vector<int> bruteClose(CompactMesh const& m, int v, double d, bool batch) {
  float const* x = m.getVerticesRaw();
  float const df = static_cast<float>(d);
  float const r2 = batch ? static_cast<float>(d * d) : df * df;
  float const* P = x + 3 * v;
  std::vector<int> out;
  for (int l = 0; l < m.getNumLines(); ++l) {
    int const a = m.getLinesRaw()[2 * l], b = m.getLinesRaw()[2 * l + 1];
    if (a == v || b == v)
      continue;
    float const* A = x + 3 * a;
    float const* B = x + 3 * b;
    auto d2 = [P](float const* Q) {
      float const dx = Q[0] - P[0], dy = Q[1] - P[1], dz = Q[2] - P[2];
      return dx * dx + dy * dy + dz * dz;
    };
    bool close = r2 > d2(A) || r2 > d2(B);
    if (!close) {
      zoLinear::Point const pa(A[0], A[1], A[2]), pb(B[0], B[1], B[2]), pp(P[0], P[1], P[2]);
      zoLinear::Point const r = zoLinear::ParamLine(pa, pb - pa).projectBounded(pp, 0.0, 1.0);
      close = static_cast<double>(r2) > zoLinear::distance2(pp, r);
    }
    if (close)
      out.push_back(l);
  }
  return out;
}

std::vector<int> batchSet(MeshLineProximity const& p, int v) {
  int const* s = nullptr;
  int const n = p.closeLines.getSet(v, s);
  std::vector<int> out(s, s + n);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> querySet(zoGeom::MeshLineProximity2::Alg& alg,
                          zoGeom::MeshLineProximity2::Context& c, int v) {
  int const* s = nullptr;
  int const n = alg.getCloseLines(c, v, s);
  std::vector<int> out(s, s + n);
  std::sort(out.begin(), out.end());
  return out;
}

// Batch and one-at-a-time results against brute force for the given vertices (all ends when
// empty), on one thread and on all.
void checkAgainstBruteForce(CompactMesh const& m, double d, int leafSize,
                            std::vector<int> vertices) {
  std::vector<bool> isEnd(static_cast<size_t>(m.getNumVertices()), false);
  for (int k = 0; k < 2 * m.getNumLines(); ++k)
    isEnd[m.getLinesRaw()[k]] = true;
  if (vertices.empty())
    for (int v = 0; v < m.getNumVertices(); ++v)
      vertices.push_back(v);
  for (int threads : {1, 0}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ASSERT_TRUE(zoUtil::ThreadPool::setSharedThreadCount(threads));
    Tables const t(m, leafSize);
    MeshLineProximity batch(m, t.octree, t.lines);
    batch.compute(d);
    ASSERT_EQ(batch.closeLines.getNumSets(), m.getNumVertices());
    zoGeom::MeshLineProximity2::Alg alg(m, t.octree, t.lines);
    alg.compute(static_cast<float>(d));
    zo::Reference<zoGeom::MeshLineProximity2::Context> ctx = alg.allocContext();
    for (int v : vertices) {
      std::vector<int> const want = isEnd[v] ? bruteClose(m, v, d, true) : std::vector<int>();
      ASSERT_EQ(batchSet(batch, v), want) << "vertex " << v;
      ASSERT_EQ(querySet(alg, *ctx, v), bruteClose(m, v, d, false)) << "vertex " << v;
    }
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
}

TEST(MeshLineProximity, EdgesOfRealMeshesAgainstBruteForce) {
  ZO_REQUIRE_MESHES();
  for (char const* file : {"bunny.obj", "mech-holes-shark.obj"}) {
    SCOPED_TRACE(file);
    CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(file), m));
    int n = 0;
    int* lines = nullptr;
    zoGeom::meshTrianglesAsLines(m, n, lines);
    m.resizeLineArray(n);
    std::copy(lines, lines + 2 * n, m.getLinesRaw());
    delete[] lines;
    // d of about two mean edges: the box reaches well past the vertex's own leaf.
    zoGeom::BoundingBox box;
    zoGeom::meshBoundingBox(m, box);
    double const d = 2.0 * box.diagonalLength() / std::sqrt(static_cast<double>(n));
    std::mt19937 rng(7);
    std::vector<int> sample;
    for (int i = 0; i < 300; ++i)
      sample.push_back(static_cast<int>(rng() % m.getNumVertices()));
    checkAgainstBruteForce(m, d, 32, sample);
  }
}

TEST(MeshLineProximity, RandomSegmentsAgainstBruteForceAtAnyScale) {
  for (float scale : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, scale);
    std::vector<zoLinear::PointFlt> p;
    std::vector<int> lines;
    for (int i = 0; i < 400; ++i) {
      p.emplace_back(u(rng), u(rng), u(rng));
      if (i % 2 == 1)
        lines.insert(lines.end(), {i - 1, i});
      if (i % 5 == 4)
        lines.insert(lines.end(), {i - 4, i}); // shared ends
    }
    CompactMesh const m = lineMesh(p, lines);
    checkAgainstBruteForce(m, 0.05 * scale, 8, {});
    checkAgainstBruteForce(m, 0.2 * scale, 32, {});
  }
}

// A cluster of 40 short segments inside a box of size 0.01 at the origin, and one long segment
// (from 0.05 before the cluster to 2 beyond it, so the cluster lies deep in the octree) passing
// outside the cluster, 0.8 d to 0.99 d from its outermost vertex q (the one
// farthest from the cluster's centre): through q + s n, n pointing away from the centre, along a
// random direction perpendicular to n. With leaf size 32 the long segment's ends lie in far
// leaves, and beside q it crosses space no leaf covers: only the gap lists hold it there. q must
// list it (index 40), in the batch and one vertex at a time.
TEST(MeshLineProximity, ALongSegmentAcrossAGapIsFound) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 0.01f), dir(-1.0f, 1.0f), share(0.8f, 0.99f);
  float const d = 0.005f;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<zoLinear::PointFlt> p;
    std::vector<int> lines;
    for (int i = 0; i < 80; ++i)
      p.emplace_back(u(rng), u(rng), u(rng));
    for (int i = 0; i < 80; i += 2)
      lines.insert(lines.end(), {i, i + 1});
    zoLinear::PointFlt const centre(0.005f, 0.005f, 0.005f);
    int q = 0;
    for (int i = 1; i < 80; ++i)
      if ((p[i] - centre).length2() > (p[q] - centre).length2())
        q = i;
    zoLinear::VectorFlt n = p[q] - centre;
    n = n * (1.0f / n.length());
    zoLinear::VectorFlt w(dir(rng), dir(rng), dir(rng));
    w = w - n * (w.x * n.x + w.y * n.y + w.z * n.z);
    w = w * (1.0f / w.length());
    float const s = share(rng) * d;
    zoLinear::PointFlt const x(p[q].x + s * n.x, p[q].y + s * n.y, p[q].z + s * n.z);
    p.emplace_back(x.x - 0.05f * w.x, x.y - 0.05f * w.y, x.z - 0.05f * w.z);
    p.emplace_back(x.x + 2.0f * w.x, x.y + 2.0f * w.y, x.z + 2.0f * w.z);
    lines.insert(lines.end(), {80, 81});
    CompactMesh const m = lineMesh(p, lines);
    Tables const t(m, 32);
    MeshLineProximity batch(m, t.octree, t.lines);
    batch.compute(d);
    std::vector<int> const got = batchSet(batch, q);
    ASSERT_TRUE(std::find(got.begin(), got.end(), 40) != got.end()) << "trial " << trial;
    ASSERT_EQ(got, bruteClose(m, q, d, true));
    zoGeom::MeshLineProximity2::Alg alg(m, t.octree, t.lines);
    alg.compute(d);
    zo::Reference<zoGeom::MeshLineProximity2::Context> ctx = alg.allocContext();
    ASSERT_EQ(querySet(alg, *ctx, q), bruteClose(m, q, d, false)) << "trial " << trial;

    // A table built without gap lists is given them.
    OctreeLines bare(t.lines.getData());
    MeshLineProximity fromBare(m, t.octree, bare);
    fromBare.compute(d);
    ASSERT_EQ(batchSet(fromBare, q), got);
  }
}

// Sketch (z = 0, d = 1): P = vertex 0 at the origin and vertex 2 at the same place; vertex 1 at
// (1, 0); 3 (-5, 0.5) and 4 (5, 0.5); 5 (1, 1); 6 (9, 9, 9); 7 (3, -3, 3), in no line.
// Lines: L0 = 0-1, L1 = 3-4 (ends far, middle 0.5 from P), L2 = 1-5 (exactly 1 from P: not close),
// L3 = 2-6 (through the origin along (1, 1, 1)).
// Vertex 0: L1, L3 (L0 ends at 0). Vertex 2: L0, L1 (L3 ends at 2). Vertex 1: L1 (0.5), L3
// (squared distance 6/9). Vertex 5: L1 (0.5), L3 (6/9); L0 lies exactly 1 away. 3, 4, 6: none.
TEST(MeshLineProximity, ClosenessRulesOnAHandFixture) {
  CompactMesh const m = lineMesh({{0, 0, 0},
                                  {1, 0, 0},
                                  {0, 0, 0},
                                  {-5, 0.5f, 0},
                                  {5, 0.5f, 0},
                                  {1, 1, 0},
                                  {9, 9, 9},
                                  {3, -3, 3}},
                                 {0, 1, 3, 4, 1, 5, 2, 6});
  Sets const want = {{1, 3}, {1, 3}, {0, 1}, {}, {}, {1, 3}, {}, {}};
  for (int leaf : {1, 32}) {
    Tables const t(m, leaf);
    MeshLineProximity p(m, t.octree, t.lines);
    EXPECT_FALSE(p.checkClose(0, 0)); // no strips
    p.compute(1.0);
    zoGeom::MeshLineProximity2::Alg alg(m, t.octree, t.lines);
    zoGeom::MeshLineProximity2::Context ctx(m.getNumLines(), t.octree);
    int const* lines = nullptr;
    EXPECT_EQ(alg.getCloseLines(ctx, 0, lines), 0); // before compute
    alg.compute(1.0f);
    for (int v = 0; v < 8; ++v) {
      EXPECT_EQ(batchSet(p, v), want[v]) << "vertex " << v;
      // Vertex 7 ends no line: the query still answers for its position, which is far.
      EXPECT_EQ(querySet(alg, ctx, v), want[v]) << "vertex " << v;
    }
    for (int bad : {-1, 8, 1 << 30})
      EXPECT_EQ(alg.getCloseLines(ctx, bad, lines), 0);
    // A context made for fewer lines is grown.
    zoGeom::MeshLineProximity2::Context small(1, t.octree);
    EXPECT_EQ(querySet(alg, small, 0), want[0]);
    // A distance that is not positive lists nothing.
    for (double d : {0.0, -2.0, std::nan("")}) {
      p.compute(d);
      EXPECT_EQ(p.closeLines.getNumSets(), 8);
      EXPECT_EQ(p.closeLines.getNumElements(), 0);
      alg.compute(static_cast<float>(d));
      EXPECT_EQ(alg.getCloseLines(ctx, 0, lines), 0);
    }
  }
}

// Strip A: vertices 0-10 at (i, 0), lines i-(i+1). Strip B: vertices 11-13 at (4.5, 0.1),
// (5, 0.1), (5.5, 0.1), lines 11-12, 12-13. Strip C: empty. d = 0.5.
// Every vertex of B has a close line of A (first vertex on A); vertex 0 of A has none of B.
TEST(MeshLineProximity, StripsCloseInOneDirectionOnly) {
  std::vector<zoLinear::PointFlt> p;
  std::vector<int> lines;
  for (int i = 0; i <= 10; ++i)
    p.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  for (int i = 0; i < 10; ++i)
    lines.insert(lines.end(), {i, i + 1});
  for (float x : {4.5f, 5.0f, 5.5f})
    p.emplace_back(x, 0.1f, 0.0f);
  lines.insert(lines.end(), {11, 12, 12, 13});
  CompactMesh m = lineMesh(p, lines);
  m.resizeLineStripArrays(14, 3);
  int const lengths[3] = {11, 3, 0};
  std::copy(lengths, lengths + 3, m.getLineStripLengths());
  for (int i = 0; i < 14; ++i)
    m.getLineStripPoints()[i] = i;
  m.getLineStrips().clearRowStarts();
  Tables const t(m, 4);
  MeshLineProximity prox(m, t.octree, t.lines);
  prox.compute(0.5);
  EXPECT_TRUE(prox.checkClose(0, 1));
  EXPECT_FALSE(prox.checkClose(1, 0));
  EXPECT_FALSE(prox.checkLineStripsClose(0, 1));
  EXPECT_FALSE(prox.checkLineStripsClose(1, 0));
  EXPECT_TRUE(prox.checkClose(0, 2)); // empty strip b
  for (int bad : {-1, 3, 1 << 30}) {
    EXPECT_FALSE(prox.checkClose(bad, 1));
    EXPECT_FALSE(prox.checkClose(0, bad));
  }
}

TEST(MeshLineProximity, EmptyMeshesAndBadLines) {
  CompactMesh empty;
  Tables const te(empty, 32);
  MeshLineProximity pe(empty, te.octree, te.lines);
  pe.compute(1.0);
  EXPECT_EQ(pe.closeLines.getNumSets(), 0);

  // Lines with an end outside the vertices are never listed and never searched from.
  CompactMesh m = lineMesh({{0, 0, 0}, {1, 0, 0}, {0.5f, 0.1f, 0}}, {0, 1, 2, 7, -1, 2, 2, 2});
  // d = 0.6: vertex 2 lies 0.1 from line 0; the point-like line 2-2 lies sqrt(0.26) from vertex 0.
  Tables const t(m, 32);
  MeshLineProximity p(m, t.octree, t.lines);
  p.compute(0.6);
  EXPECT_EQ(batchSet(p, 2), (std::vector<int>{0}));
  EXPECT_EQ(batchSet(p, 0), (std::vector<int>{3}));
  zoGeom::MeshLineProximity2::Alg alg(m, t.octree, t.lines);
  alg.compute(0.6f);
  zo::Reference<zoGeom::MeshLineProximity2::Context> ctx = alg.allocContext();
  EXPECT_EQ(querySet(alg, *ctx, 2), (std::vector<int>{0}));
}

} // namespace
