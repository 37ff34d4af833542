#include "Geometry/alg/mesh/zoGeomMeshCache.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "support/zoTestDebugCapture.h"

namespace {

using zoGeom::CompactMesh;
using zoGeom::SimpleMeshCache;

// Two triangles (0, 1, 2), (0, 2, 3) of the unit square, with one line along its diagonal.
void square(CompactMesh& m) {
  float const xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  int const tris[] = {0, 1, 2, 0, 2, 3};
  m.copyVertices(4, xyz);
  m.copyTriangles(2, tris);
  m.resizeLineArray(1);
  m.getLines()[0].set(0, 2);
}

void notify(CompactMesh& m, int type) {
  zoGeom::MeshModification mod(&m, type);
  m.modified(mod);
}

// Which of the six items the cache holds for the mesh, in entry order.
std::string stored(SimpleMeshCache& cache, CompactMesh const& m) {
  std::string s;
  s += cache.getAdjTrisImpl(m) ? 'A' : '-';
  s += cache.getAdjVerticesImpl(m) ? 'V' : '-';
  s += cache.getOctreeImpl(m) ? 'O' : '-';
  s += cache.getOctreeTrisImpl(m) ? 'T' : '-';
  s += cache.getOctreeLinesImpl(m) ? 'L' : '-';
  s += cache.getBoundariesImpl(m) ? 'B' : '-';
  return s;
}

void fill(SimpleMeshCache& cache, CompactMesh const& m) {
  cache.getBoundaries(m);
  cache.getOctreeTris(m);
  cache.getOctreeLines(m);
}

std::size_t connections(zoRTB::SignalBase const& s) { return s.connections()->size(); }

TEST(MeshCache, EachGetterStoresWhatItBuilds) {
  struct Case {
    char const* name;
    void (*request)(SimpleMeshCache&, CompactMesh const&);
    char const* stored;
  };
  Case const cases[] = {
      {"adjTris", [](SimpleMeshCache& c, CompactMesh const& m) { c.getAdjTris(m); }, "A-----"},
      {"adjVertices", [](SimpleMeshCache& c, CompactMesh const& m) { c.getAdjVertices(m); },
       "AV----"},
      {"octree", [](SimpleMeshCache& c, CompactMesh const& m) { c.getOctree(m, 32); }, "--O---"},
      {"octreeTris", [](SimpleMeshCache& c, CompactMesh const& m) { c.getOctreeTris(m); },
       "--OT--"},
      {"octreeLines", [](SimpleMeshCache& c, CompactMesh const& m) { c.getOctreeLines(m); },
       "--O-L-"},
      {"boundaries", [](SimpleMeshCache& c, CompactMesh const& m) { c.getBoundaries(m); },
       "AV---B"},
  };
  for (Case const& c : cases) {
    CompactMesh m;
    square(m);
    SimpleMeshCache cache;
    c.request(cache, m);
    EXPECT_EQ(stored(cache, m), c.stored) << c.name;
  }
}

// The same objects come back until a notice of any type; then the next requests build anew from
// the changed mesh, and references taken before keep the old items. Other meshes keep theirs.
TEST(MeshCache, SameItemsUntilANoticeThenRebuilt) {
  for (int type : {0, 1, 2}) {
    CompactMesh m, other;
    square(m);
    square(other);
    SimpleMeshCache cache;
    fill(cache, m);
    fill(cache, other);
    auto const adj = cache.getAdjTris(m);
    auto const adjV = cache.getAdjVertices(m);
    auto const octree = cache.getOctree(m, -1);
    auto const tris = cache.getOctreeTris(m);
    auto const lines = cache.getOctreeLines(m);
    auto const boundaries = cache.getBoundaries(m);
    auto const otherAdj = cache.getAdjTris(other);
    EXPECT_EQ(cache.getAdjTris(m), adj);
    EXPECT_EQ(cache.getAdjVertices(m), adjV);
    EXPECT_EQ(cache.getOctree(m, 64), octree);
    EXPECT_EQ(cache.getOctreeTris(m), tris);
    EXPECT_EQ(cache.getOctreeLines(m), lines);
    EXPECT_EQ(cache.getBoundaries(m), boundaries);

    // Drop triangle 1: vertex 3 loses its triangle and the boundary shrinks to 0, 1, 2.
    m.resizeTriangleArray(1);
    notify(m, type);
    EXPECT_EQ(stored(cache, m), "------") << "type " << type;
    EXPECT_EQ(stored(cache, other), "AVOTLB") << "type " << type;
    EXPECT_EQ(cache.getAdjTris(other), otherAdj);
    EXPECT_EQ(adj->getRowSize(3), 1) << "a held item must stay as it was";
    EXPECT_EQ(boundaries->getLength(0), 4);

    auto const newAdj = cache.getAdjTris(m);
    auto const newBoundaries = cache.getBoundaries(m);
    EXPECT_NE(newAdj, adj);
    EXPECT_EQ(newAdj->getRowSize(3), 0);
    ASSERT_EQ(newBoundaries->size(), 1);
    EXPECT_EQ(newBoundaries->getLength(0), 3);
    EXPECT_NE(cache.getOctreeTris(m), tris);
  }
}

TEST(MeshCache, FirstRequestFixesTheLeafSize) {
  CompactMesh m;
  zoGeom::constructSphere(zoLinear::Point(0, 0, 0), 1.0f, 10, m);
  struct Case {
    int requested;
    int leafSize;
  };
  for (Case const c :
       {Case{-1, 16}, Case{0, 16}, Case{-5, 16}, Case{1, 1}, Case{32, 32}, Case{64, 64}}) {
    SimpleMeshCache cache;
    auto const octree = cache.getOctree(m, c.requested);
    EXPECT_EQ(octree->getLeafSize(), c.leafSize) << "requested " << c.requested;
    EXPECT_EQ(octree->getNumPoints(), m.getNumVertices());
    EXPECT_EQ(cache.getOctree(m, c.leafSize == 1 ? 64 : 1), octree) << "requested " << c.requested;
  }
  {
    // A leaf table made first builds an octree of leaf size 16, which later requests get.
    SimpleMeshCache cache;
    cache.getOctreeTris(m);
    EXPECT_EQ(cache.getOctree(m, 64)->getLeafSize(), 16);
  }
  {
    // An octree asked for first is the one the leaf tables are made over.
    SimpleMeshCache cache;
    auto const octree = cache.getOctree(m, 64);
    auto const tris = cache.getOctreeTris(m);
    auto const lines = cache.getOctreeLines(m);
    EXPECT_EQ(tris->getNumVoxels(), octree->getNumVoxels());
    EXPECT_EQ(lines->getNumVoxels(), octree->getNumVoxels());
    zoGeom::OctreeTris direct;
    zoGeom::computeOctreeTris(m, *octree, direct);
    ASSERT_EQ(direct.getNumVoxels(), tris->getNumVoxels());
    for (int v = 0; v < direct.getNumVoxels(); ++v) {
      int const *a, *b;
      int const n = direct.getTriangles(v, a);
      ASSERT_EQ(tris->getTriangles(v, b), n);
      EXPECT_EQ(std::vector<int>(a, a + n), std::vector<int>(b, b + n));
    }
  }
}

// A hit builds nothing and prints nothing.
TEST(MeshCache, HitsDoNotBuild) {
  CompactMesh m;
  square(m);
  SimpleMeshCache cache;
  zoTest::DebugCapture capture(zoGeom::debugChannel());
  fill(cache, m);
  cache.getOctree(m, 16);
  EXPECT_NE(capture.text().find("MeshAdjTris:"), std::string::npos);
  EXPECT_NE(capture.text().find("OctreeTris:"), std::string::npos);
  capture.clear();
  fill(cache, m);
  cache.getAdjTris(m);
  cache.getAdjVertices(m);
  cache.getOctree(m, 16);
  EXPECT_EQ(capture.text(), "");
}

TEST(MeshCache, EmptyMeshGivesEmptyItems) {
  CompactMesh m;
  SimpleMeshCache cache;
  EXPECT_EQ(cache.getAdjTris(m)->getNumVertices(), 0);
  EXPECT_EQ(cache.getBoundaries(m)->size(), 0);
  EXPECT_EQ(cache.getOctree(m, -1)->getNumVoxels(), 0);
  EXPECT_EQ(cache.getOctreeTris(m)->getNumVoxels(), 0);
  EXPECT_EQ(cache.getOctreeLines(m)->getNumVoxels(), 0);
}

// However often a mesh's entry is dropped and made again, its signals carry one handler each
// from this cache; clear() keeps them, and they still drop the entry afterwards.
TEST(MeshCache, OnePairOfHandlersPerMesh) {
  CompactMesh m;
  square(m);
  SimpleMeshCache cache;
  EXPECT_EQ(connections(m.modificationSignal()), 0u);
  for (int i = 0; i < 20; ++i) {
    fill(cache, m);
    notify(m, i % 3);
  }
  EXPECT_EQ(connections(m.modificationSignal()), 1u);
  EXPECT_EQ(connections(m.deletionSignal()), 1u);
  fill(cache, m);
  cache.clear();
  EXPECT_EQ(stored(cache, m), "------");
  fill(cache, m);
  notify(m, 1);
  EXPECT_EQ(stored(cache, m), "------");
  EXPECT_EQ(connections(m.modificationSignal()), 1u);
  // A second cache has handlers of its own.
  SimpleMeshCache second;
  second.getAdjTris(m);
  EXPECT_EQ(connections(m.modificationSignal()), 2u);
}

// A deleted mesh's entry goes, releasing its items, and other meshes keep theirs. A new mesh
// built at the same address is a mesh of its own: fresh items and its own handlers.
TEST(MeshCache, MeshDeletedWhileTheCacheLives) {
  SimpleMeshCache cache;
  CompactMesh other;
  square(other);
  fill(cache, other);
  alignas(CompactMesh) unsigned char storage[sizeof(CompactMesh)];
  CompactMesh* m = new (storage) CompactMesh;
  square(*m);
  fill(cache, *m);
  zo::Reference<zoGeom::MeshAdjTris> const held = cache.getAdjTris(*m);
  EXPECT_EQ(held->referenceCount(), 2);
  m->~CompactMesh();
  EXPECT_EQ(held->referenceCount(), 1) << "the cache must release a deleted mesh's items";
  EXPECT_EQ(stored(cache, other), "AVOTLB");

  m = new (storage) CompactMesh;
  float const xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int const tri[] = {0, 1, 2};
  m->copyVertices(3, xyz);
  m->copyTriangles(1, tri);
  EXPECT_EQ(stored(cache, *m), "------");
  EXPECT_EQ(cache.getAdjTris(*m)->getNumVertices(), 3);
  EXPECT_EQ(connections(m->modificationSignal()), 1u);
  notify(*m, 0);
  EXPECT_EQ(stored(cache, *m), "------");
  m->~CompactMesh();
}

// A cache deleted first leaves the meshes free of its handlers; their later notices and deletion
// reach nothing of it.
TEST(MeshCache, CacheDeletedWhileTheMeshLives) {
  CompactMesh m;
  square(m);
  zo::Reference<zoGeom::MeshBoundaries> held;
  {
    SimpleMeshCache cache;
    fill(cache, m);
    held = cache.getBoundaries(m);
  }
  EXPECT_FALSE(m.modificationSignal().isConnected());
  EXPECT_FALSE(m.deletionSignal().isConnected());
  EXPECT_EQ(held->referenceCount(), 1);
  notify(m, 1);
  EXPECT_EQ(held->getLength(0), 4);
}

} // namespace
