#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshIterators.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"

namespace {

using Tri = std::array<int, 3>;
using Tris = std::vector<Tri>;

// Strips of the given lengths over the indices 10, 11, 12 ... (numIndices of them; by default
// the sum of the lengths).
void makeStrips(zoGeom::MeshSequenceShort& seq, std::vector<int> const& lengths,
                int numIndices = -1) {
  if (numIndices < 0) {
    numIndices = 0;
    for (int l : lengths)
      numIndices += l;
  }
  seq.resize(numIndices, static_cast<int>(lengths.size()));
  for (int i = 0; i < numIndices; ++i)
    seq.getIndices()[i] = static_cast<std::uint16_t>(10 + i);
  for (std::size_t s = 0; s < lengths.size(); ++s)
    seq.getLengths()[s] = lengths[s];
  seq.clearStripStarts();
}

template <class It> Tris drain(It& it) {
  Tris out;
  Tri t;
  while (it.nextTriangle(t[0], t[1], t[2]))
    out.push_back(t);
  EXPECT_EQ(t, (Tri{-1, -1, -1}));
  return out;
}

TEST(ShortTriStripIterator, WalksAndSeeksStripsWithTheirWinding) {
  // Strips of 5 and 4 indices (10..14 and 15..18): 3 + 2 triangles. Odd triangles of a strip
  // come with their first two corners swapped.
  zoGeom::MeshSequenceShort seq;
  makeStrips(seq, {5, 4});
  Tris const expected = {{10, 11, 12}, {12, 11, 13}, {12, 13, 14}, {15, 16, 17}, {17, 16, 18}};
  zoGeom::ShortTriStripIterator it(seq);
  EXPECT_EQ(it.numTri(), 5);
  EXPECT_EQ(drain(it), expected);

  // Seeking t lands on triangle t and walks on from there, across the strip boundary.
  for (int t = 0; t < 5; ++t) {
    it.seek(t);
    EXPECT_EQ(drain(it), Tris(expected.begin() + t, expected.end())) << t;
  }
  for (int t : {-1, 5, 1 << 30}) {
    it.seek(t);
    EXPECT_TRUE(drain(it).empty()) << t;
  }

  // A clone starts where its source stands and walks on its own.
  it.seek(1);
  zo::Reference<zoGeom::ShortTriStripIterator> copy = it.clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->referenceCount(), 1);
  Tri t;
  ASSERT_TRUE(copy->nextTriangle(t[0], t[1], t[2]));
  EXPECT_EQ(t, expected[1]);
  EXPECT_EQ(drain(it), Tris(expected.begin() + 1, expected.end()));
  EXPECT_EQ(drain(*copy), Tris(expected.begin() + 2, expected.end()));
}

TEST(ShortTriStripIterator, StripsWithoutTrianglesAndMalformedSequences) {
  // Strips of two indices hold no triangle and are passed over, also first and last.
  zoGeom::MeshSequenceShort seq;
  makeStrips(seq, {2, 4, 2, 3, 2});
  Tris const expected = {{12, 13, 14}, {14, 13, 15}, {18, 19, 20}};
  zoGeom::ShortTriStripIterator it(seq);
  EXPECT_EQ(it.numTri(), 3);
  EXPECT_EQ(drain(it), expected);
  for (int t = 0; t < 3; ++t) {
    it.seek(t);
    EXPECT_EQ(drain(it), Tris(expected.begin() + t, expected.end())) << t;
  }

  // Sequences whose strips do not tile the index list yield nothing rather than reading past
  // a strip or the list.
  struct Case {
    char const* what;
    std::vector<int> lengths;
    int numIndices;
  } const cases[] = {
      {"no strips", {}, 0},
      {"indices without strips", {}, 6},
      {"a strip of one index", {1, 4}, 5},
      {"a strip of no index", {5, 0, 4}, 9},
      {"a negative length", {5, -2, 6}, 9},
      {"lengths run past the indices", {5, 9}, 9},
      {"lengths stop short of the indices", {5, 4}, 12},
  };
  for (Case const& c : cases) {
    zoGeom::MeshSequenceShort bad;
    makeStrips(bad, c.lengths, c.numIndices);
    zoGeom::ShortTriStripIterator b(bad);
    EXPECT_EQ(b.numTri(), 0) << c.what;
    EXPECT_TRUE(drain(b).empty()) << c.what;
    b.seek(0);
    EXPECT_TRUE(drain(b).empty()) << c.what;
  }
}

// Each chunk clones the iterator, seeks the first triangle of its block and walks the block, as
// the screen picking splits its work.
class BlockWalk : public zoUtil::ThreadedAlg {
public:
  BlockWalk(zoGeom::ShortTriStripIterator const& it, Tris& out) : m_it(it), m_out(out) {}
  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_it.numTri(), chunk, count, begin, end);
    zo::Reference<zoGeom::ShortTriStripIterator> it = m_it.clone();
    it->seek(begin);
    for (int t = begin; t < end; ++t) {
      Tri& tri = m_out[static_cast<std::size_t>(t)];
      if (!it->nextTriangle(tri[0], tri[1], tri[2]))
        tri = Tri{-2, -2, -2};
    }
  }

private:
  zoGeom::ShortTriStripIterator const& m_it;
  Tris& m_out;
};

TEST(ShortTriStripIterator, ClonesSeekTheirBlocksOnPoolThreads) {
  // 3000 strips of 3 to 12 indices; the strip-start table is filled by the first seek, which
  // here happens on several workers at once.
  std::vector<int> lengths;
  for (int s = 0; s < 3000; ++s)
    lengths.push_back(3 + (s * 7) % 10);
  zoGeom::MeshSequenceShort seq;
  makeStrips(seq, lengths);
  zoGeom::ShortTriStripIterator it(seq);
  Tris const reference = drain(it);
  ASSERT_EQ(static_cast<int>(reference.size()), it.numTri());
  ASSERT_FALSE(seq.hasStripStarts());

  for (int threads : {1, 8}) {
    zoUtil::ThreadPool pool(threads);
    for (int round = 0; round < 20; ++round) {
      seq.clearStripStarts();
      Tris out(reference.size());
      BlockWalk walk(it, out);
      pool.run(walk);
      ASSERT_EQ(out, reference) << threads << " threads, round " << round;
      EXPECT_TRUE(seq.hasStripStarts());
    }
  }
}

TEST(RawTriIterator, SeekCloneAndBounds) {
  int const corners[] = {0, 1, 2, 2, 1, 3, 4, 5, 6};
  zoGeom::RawTriIterator it(3, corners);
  EXPECT_EQ(it.numTri(), 3);
  Tris const all = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}};
  EXPECT_EQ(drain(it), all);
  for (int t = 0; t < 3; ++t) {
    it.seek(t);
    EXPECT_EQ(drain(it), Tris(all.begin() + t, all.end())) << t;
  }
  for (int t : {-1, 3}) {
    it.seek(t);
    EXPECT_TRUE(drain(it).empty()) << t;
  }

  it.seek(1);
  zo::Reference<zoGeom::RawTriIterator> copy = it.clone();
  EXPECT_EQ(copy->numTri(), 3);
  EXPECT_EQ(drain(*copy), Tris(all.begin() + 1, all.end()));
  EXPECT_EQ(drain(it), Tris(all.begin() + 1, all.end()));

  zoGeom::RawTriIterator negative(-4, corners), null(5, nullptr);
  EXPECT_EQ(negative.numTri(), 0);
  EXPECT_EQ(null.numTri(), 0);
  EXPECT_TRUE(drain(negative).empty());
  EXPECT_TRUE(drain(null).empty());
}

struct Step {
  int index;
  bool connected;
  bool operator==(Step const& o) const { return index == o.index && connected == o.connected; }
};
using Steps = std::vector<Step>;

std::ostream& operator<<(std::ostream& os, Step const& s) {
  return os << "(" << s.index << (s.connected ? " c)" : ")");
}

template <class It> Steps walk(It& it) {
  Steps out;
  while (it.valid()) {
    out.push_back({it.index(), it.connected()});
    it.next();
  }
  EXPECT_EQ(it.index(), -1);
  EXPECT_FALSE(it.connected());
  return out;
}

TEST(LineVertexIterator, VerticesAndConnection) {
  struct Case {
    char const* what;
    std::vector<int> lines;
    Steps steps;
  } const cases[] = {
      {"chain", {0, 1, 1, 2}, {{0, false}, {1, true}, {1, true}, {2, true}}},
      // The last line ends where the first begins: connected from the start.
      {"closed loop", {0, 1, 1, 0}, {{0, true}, {1, true}, {1, true}, {0, true}}},
      {"separate lines", {0, 1, 2, 3}, {{0, false}, {1, true}, {2, false}, {3, true}}},
      {"reversed continuation", {0, 1, 0, 2}, {{0, false}, {1, true}, {0, false}, {2, true}}},
      {"no lines", {}, {}},
  };
  for (Case const& c : cases) {
    zoGeom::CompactMesh mesh(4);
    int const n = static_cast<int>(c.lines.size() / 2);
    mesh.resizeLineArray(n);
    for (int i = 0; i < 2 * n; ++i)
      mesh.getLinesRaw()[i] = c.lines[static_cast<std::size_t>(i)];
    zoGeom::LineVertexIterator it(mesh);
    EXPECT_EQ(walk(it), c.steps) << c.what;
    it.next();
    EXPECT_FALSE(it.valid()) << c.what;
  }
}

void setLineStrips(zoGeom::CompactMesh& mesh, std::vector<int> const& lengths,
                   std::vector<int> const& points) {
  mesh.resizeLineStripArrays(static_cast<int>(points.size()), static_cast<int>(lengths.size()));
  for (std::size_t i = 0; i < points.size(); ++i)
    mesh.getLineStripPoints()[i] = points[i];
  for (std::size_t s = 0; s < lengths.size(); ++s)
    mesh.getLineStripLengths()[s] = lengths[s];
  mesh.getLineStrips().clearRowStarts();
}

TEST(LineStripVertexIterator, EveryPointOnceInOrder) {
  struct Case {
    char const* what;
    std::vector<int> lengths, points;
    Steps steps;
  } const cases[] = {
      // The second strip starts where the first ended; the third does not. The first strip's
      // start is compared with the last point of the last strip (7).
      {"three strips",
       {3, 2, 3},
       {0, 1, 2, 2, 3, 5, 6, 7},
       {{0, false}, {1, true}, {2, true}, {2, true}, {3, true}, {5, false}, {6, true}, {7, true}}},
      {"closed by the last strip",
       {3, 2},
       {0, 1, 2, 2, 0},
       {{0, true}, {1, true}, {2, true}, {2, true}, {0, true}}},
      {"one-point strips", {1, 1, 1}, {4, 4, 5}, {{4, false}, {4, true}, {5, false}}},
      // Empty strips are passed over; the last one is cut at the end of the point list.
      {"empty and overlong strips",
       {0, 3, 0, 5},
       {0, 1, 2, 3, 4, 5},
       {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {5, true}}},
      {"a negative length", {-2, 3}, {6, 7, 8}, {{6, false}, {7, true}, {8, true}}},
      {"no strips", {}, {}, {}},
      {"strips without points", {4, 2}, {}, {}},
  };
  for (Case const& c : cases) {
    zoGeom::CompactMesh mesh(9);
    setLineStrips(mesh, c.lengths, c.points);
    zoGeom::LineStripVertexIterator it(mesh);
    EXPECT_EQ(walk(it), c.steps) << c.what;
    // start() gives the same walk again.
    it.start();
    EXPECT_EQ(walk(it), c.steps) << c.what << " (restarted)";
  }
}

TEST(LineStripVertexIterator, NextStripLeavesTheRestOfAStrip) {
  zoGeom::CompactMesh mesh(9);
  setLineStrips(mesh, {4, 2, 3}, {0, 1, 2, 3, 3, 8, 8, 6, 7});
  zoGeom::LineStripVertexIterator it(mesh);
  ASSERT_EQ(it.index(), 0);
  it.next();
  it.nextStrip();
  // The strip left ended at 3, where this one starts.
  EXPECT_EQ(it.index(), 3);
  EXPECT_TRUE(it.connected());
  it.nextStrip();
  EXPECT_EQ(it.index(), 8);
  EXPECT_TRUE(it.connected());
  it.nextStrip();
  EXPECT_FALSE(it.valid());
  it.nextStrip();
  EXPECT_FALSE(it.valid());
}

} // namespace
