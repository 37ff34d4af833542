#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeomTest::meshFromCorners;

using zoGeom::CompactMesh;
using zoGeom::MeshBoundaries;
using zoGeom::TopoMesh;
using zoGeom::TopoMeshEdge;
using Loops = std::vector<std::vector<int>>;

// nx by ny unit quads; vertex (i, j) is j (nx + 1) + i; quad (i, j) is triangles
// (a, b, e) and (a, e, d) with a, b its lower and d, e its upper corners, counter-clockwise
// seen from +z. Quads listed in holes (as i + nx j) are left out.
CompactMesh grid(int nx, int ny, std::set<int> const& holes = {}) {
  int const W = nx + 1;
  std::vector<float> xyz;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      xyz.insert(xyz.end(), {float(i), float(j), 0.0f});
  std::vector<int> c;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (holes.count(i + nx * j))
        continue;
      int const a = j * W + i, b = a + 1, d = a + W, e = d + 1;
      c.insert(c.end(), {a, b, e, a, e, d});
    }
  CompactMesh m(W * (ny + 1));
  m.copyVertices(W * (ny + 1), xyz.data());
  m.copyTriangles(static_cast<int>(c.size() / 3), c.data());
  return m;
}

Loops loopsOf(MeshBoundaries const& b) {
  Loops out;
  for (int i = 0; i < b.size(); ++i)
    out.emplace_back(b.getStart(i), b.getEnd(i));
  return out;
}

Loops boundaryOf(CompactMesh const& mesh) {
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjTris(mesh, adj);
  zoGeom::meshAdjVertices(mesh, adj, adjV);
  MeshBoundaries b;
  zoGeom::meshComputeBoundary(mesh, adj, adjV, b);
  return loopsOf(b);
}

// A half-edge copy of the mesh: one vertex per vertex, one face per triangle, paired by meshTwin.
// Triangles repeating a corner have no face.
void toTopo(CompactMesh const& mesh, TopoMesh& topo) {
  std::vector<zoGeom::TopoMeshVertex> v;
  zoGeom::MeshVertex const* p = mesh.getVertices();
  for (int i = 0; i < mesh.getNumVertices(); ++i)
    v.push_back(topo.allocVertex(zoLinear::Point(p[i].x, p[i].y, p[i].z)));
  zoGeom::MeshTriangle const* t = mesh.getTriangles();
  for (int i = 0; i < mesh.getNumTriangles(); ++i)
    topo.allocTriangle(v[t[i][0]], v[t[i][1]], v[t[i][2]]);
  zoGeom::meshTwin(topo);
}

// Each loop is a closed chain of twinless half-edges, and the loops hold every twinless
// half-edge of the mesh exactly once.
void expectHalfEdgeLoopsPartitionBoundary(TopoMesh const& topo,
                                          zo::vector<zo::vector<TopoMeshEdge>> const& loops,
                                          std::string const& name) {
  std::set<std::uint32_t> seen;
  for (auto const& loop : loops) {
    ASSERT_FALSE(loop.empty()) << name;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      EXPECT_TRUE(loop[i].twin().isNull()) << name;
      EXPECT_EQ(loop[i].destination(), loop[(i + 1) % loop.size()].origin())
          << name << ": loop not a closed chain at " << i;
      EXPECT_TRUE(seen.insert(loop[i].id()).second) << name << ": half-edge in two loops";
    }
  }
  std::size_t twinless = 0;
  for (TopoMeshEdge e = topo.firstEdge(); e; e = e.nextInList())
    twinless += e.twin().isNull();
  EXPECT_EQ(seen.size(), twinless) << name;
}

TEST(MeshBoundaries, SmallMeshes) {
  struct Case {
    char const* name;
    CompactMesh mesh;
    Loops loops;
  };
  // Grid vertex rows: 0-3 / 4-7 / 8-11 / 12-15 for 3 x 3 quads; 0-5 ... 18-23 for 5 x 3.
  std::vector<Case> const cases = {
      {"empty", meshFromCorners(0, {}), {}},
      {"isolated vertices", meshFromCorners(4, {}), {}},
      {"one triangle", meshFromCorners(3, {0, 1, 2}), {{0, 1, 2}}},
      {"one triangle, other winding", meshFromCorners(3, {0, 2, 1}), {{0, 2, 1}}},
      {"two triangles", meshFromCorners(4, {0, 1, 2, 0, 2, 3}), {{0, 1, 2, 3}}},
      {"tetrahedron", meshFromCorners(4, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}), {}},
      // Two fans touching at vertex 0: the first loop holds it, the second ends before it.
      {"bow-tie", meshFromCorners(5, {0, 1, 2, 0, 3, 4}), {{0, 1, 2}, {3, 4}}},
      {"grid with a hole",
       grid(3, 3, {4}),
       {{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4}, {5, 9, 10, 6}}},
      {"grid with two holes",
       grid(5, 3, {6, 8}),
       {{0, 1, 2, 3, 4, 5, 11, 17, 23, 22, 21, 20, 19, 18, 12, 6},
        {7, 13, 14, 8},
        {9, 15, 16, 10}}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(boundaryOf(c.mesh), c.loops) << c.name;
  }
}

// Corners outside the vertex range make no vertex of a loop, whatever they do to the counts.
TEST(MeshBoundaries, BadCornersStayOutOfTheLoops) {
  for (int bad : {-1, 3, 1 << 30}) {
    Loops const loops =
        boundaryOf(meshFromCorners(3, {0, 1, 2, 1, 0, bad, bad, 2, 1, bad, bad, bad}));
    for (auto const& loop : loops)
      for (int v : loop)
        EXPECT_TRUE(v >= 0 && v < 3) << "corner " << bad;
  }
}

// A triangle with a repeated corner gives no boundary step. The closed octahedron (vertices 0
// and 1 opposite, 2-5 around the equator) plus (0, 0, 1): vertices 0 and 1 now have a triangle
// more than neighbours and so count as boundary vertices, and (0, 0, 1) has an edge 1->0 with
// no reverse. Expected: no loop, as for the octahedron alone.
TEST(MeshBoundaries, RepeatedCornersGiveNoBoundary) {
  std::vector<int> corners = {0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 2,
                              1, 3, 2, 1, 4, 3, 1, 5, 4, 1, 2, 5};
  ASSERT_EQ(boundaryOf(meshFromCorners(6, corners)), Loops{});
  for (std::vector<int> extra : {std::vector<int>{0, 0, 1}, {1, 0, 0}, {0, 1, 1}, {2, 2, 2}}) {
    std::vector<int> c = corners;
    c.insert(c.end(), extra.begin(), extra.end());
    EXPECT_EQ(boundaryOf(meshFromCorners(6, c)), Loops{}) << extra[0] << extra[1] << extra[2];
  }
}

TEST(MeshBoundaries, StepsOfTheWalk) {
  zoGeom::MeshTriangle const t(4, 7, 9);
  EXPECT_EQ(zoGeom::Boundary::findEdge(4, t), 7);
  EXPECT_EQ(zoGeom::Boundary::findEdge(9, t), 4);
  EXPECT_EQ(zoGeom::Boundary::findEdge(5, t), -1);

  // Two triangles (0, 1, 2), (0, 2, 3): 0->2 is interior, 2->3 a boundary edge.
  CompactMesh const mesh = meshFromCorners(4, {0, 1, 2, 0, 2, 3});
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjTris(mesh, adj);
  zoGeom::meshAdjVertices(mesh, adj, adjV);
  EXPECT_TRUE(zoGeom::Boundary::hasEdge(mesh, adj, 0, 2));
  EXPECT_TRUE(zoGeom::Boundary::hasEdge(mesh, adj, 2, 0));
  EXPECT_FALSE(zoGeom::Boundary::hasEdge(mesh, adj, 3, 2));
  EXPECT_FALSE(zoGeom::Boundary::hasEdge(mesh, adj, 99, 2));
  int next = -1;
  ASSERT_TRUE(zoGeom::Boundary::walkBoundary(2, next, mesh, adj, adjV));
  EXPECT_EQ(next, 3);
  // From 0 the first triangle leads to 1 (0->1 is a boundary edge).
  ASSERT_TRUE(zoGeom::Boundary::walkBoundary(0, next, mesh, adj, adjV));
  EXPECT_EQ(next, 1);
  EXPECT_FALSE(zoGeom::Boundary::walkBoundary(-1, next, mesh, adj, adjV));
}

// Two quads side by side, one subset each (see the grid above: vertices 0 1 2 / 3 4 5): the
// shared side 1-4 belongs to both loops, each running with its own triangles.
TEST(MeshBoundaries, SubsetsShareTheirBorder) {
  CompactMesh const mesh = grid(2, 1);
  auto sub = [](std::vector<int> v, std::vector<int> t) {
    return zo::Reference<zoGeom::MeshSubset>(
        new zoGeom::MeshSubset(int(v.size()), v.data(), int(t.size()), t.data()));
  };
  zo::list<zo::Reference<zoGeom::MeshSubset>> const subsets{sub({0, 1, 3, 4}, {0, 1}),
                                                            sub({1, 2, 4, 5}, {2, 3})};
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjTris(mesh, adj);
  zoGeom::meshAdjVertices(mesh, adj, adjV);
  zoGeom::Remap triSubset;
  zoGeom::ArrayOfSets vertSubsets;
  zoGeom::meshTriSubsetMembership(mesh, subsets, triSubset);
  zoGeom::meshVertSubsetMembership(mesh, subsets, vertSubsets);
  Loops const want[2] = {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}};
  int s = 0;
  for (auto const& subset : subsets) {
    MeshBoundaries b;
    zoGeom::meshComputeSubsetBoundary(mesh, *subset, s, adj, adjV, vertSubsets, triSubset, b);
    EXPECT_EQ(loopsOf(b), want[s]) << "subset " << s;
    ++s;
  }
  MeshBoundaries none;
  zoGeom::meshComputeSubsetBoundary(mesh, *subsets.front(), -1, adj, adjV, vertSubsets, triSubset,
                                    none);
  EXPECT_EQ(none.size(), 0);
}

TEST(MeshBoundaries, ClosedMeshAsOneSubsetHasNoLoop) {
  CompactMesh const mesh = meshFromCorners(4, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2});
  int const v[4] = {0, 1, 2, 3}, t[4] = {0, 1, 2, 3};
  zo::list<zo::Reference<zoGeom::MeshSubset>> const subsets{
      zo::Reference<zoGeom::MeshSubset>(new zoGeom::MeshSubset(4, v, 4, t))};
  zoGeom::MeshAdjTris adj;
  zoGeom::MeshAdjVertices adjV;
  zoGeom::meshAdjTris(mesh, adj);
  zoGeom::meshAdjVertices(mesh, adj, adjV);
  zoGeom::Remap triSubset;
  zoGeom::ArrayOfSets vertSubsets;
  zoGeom::meshTriSubsetMembership(mesh, subsets, triSubset);
  zoGeom::meshVertSubsetMembership(mesh, subsets, vertSubsets);
  MeshBoundaries b;
  zoGeom::meshComputeSubsetBoundary(mesh, *subsets.front(), 0, adj, adjV, vertSubsets, triSubset,
                                    b);
  EXPECT_EQ(b.size(), 0);
}

TEST(MeshBoundaries, HalfEdgeLoops) {
  struct Case {
    char const* name;
    CompactMesh mesh;
    std::vector<std::size_t> lengths; // in the order the loops come
  };
  std::vector<Case> const cases = {
      {"one triangle", meshFromCorners(3, {0, 1, 2}), {3}},
      {"tetrahedron", meshFromCorners(4, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}), {}},
      // At the shared vertex each loop must stay in its own fan.
      {"bow-tie", meshFromCorners(5, {0, 1, 2, 0, 3, 4}), {3, 3}},
      // The second loop starts away from the shared vertex and reaches it mid-walk.
      {"bow-tie entered mid-loop", meshFromCorners(5, {0, 1, 2, 3, 0, 4}), {3, 3}},
      {"four fans around one vertex",
       meshFromCorners(9, {0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 7, 8}),
       {3, 3, 3, 3}},
      {"grid with two holes", grid(5, 3, {6, 8}), {16, 4, 4}},
  };
  for (Case const& c : cases) {
    TopoMesh topo;
    toTopo(c.mesh, topo);
    zo::vector<zo::vector<TopoMeshEdge>> loops(2); // not empty: must be cleared
    zoGeom::meshComputeBoundary(topo, loops);
    std::vector<std::size_t> lengths;
    for (auto const& l : loops)
      lengths.push_back(l.size());
    EXPECT_EQ(lengths, c.lengths) << c.name;
    expectHalfEdgeLoopsPartitionBoundary(topo, loops, c.name);
  }
  // A single face: its three half-edges in face order.
  TopoMesh topo;
  zoGeom::TopoMeshVertex a = topo.allocVertex(zoLinear::Point(0, 0, 0));
  zoGeom::TopoMeshVertex b = topo.allocVertex(zoLinear::Point(1, 0, 0));
  zoGeom::TopoMeshVertex c = topo.allocVertex(zoLinear::Point(0, 1, 0));
  zoGeom::TopoMeshEdge const e = topo.allocTriangle(a, b, c).firstEdge();
  zo::vector<zo::vector<TopoMeshEdge>> loops;
  zoGeom::meshComputeBoundary(topo, loops);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0], (zo::vector<TopoMeshEdge>{e, e.next(), e.next().next()}));
}

// Every loop step is a boundary edge (a triangle holds a->b and none holds b->a), no vertex is in
// two loops, and the edge and loop counts are those of the meshes' README.
TEST(MeshBoundaries, RealMeshes) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* file;
    std::size_t edges;
    std::size_t loops;
  };
  Case const cases[] = {
      {"bunny.obj", 0, 0},
      {"elephant.obj", 0, 0},
      {"knot1.obj", 0, 0},
      {"cube-shuffled.obj", 0, 0},
      {"blobby-shuffled.obj", 0, 0},
      {"elephant-with-holes.obj", 1353, 106},
      {"mech-holes-shark.obj", 304, 4},
      {"ChineseDragon-10kv.obj", 6, 2},
      {"mannequin-devil.obj", 64, 1},
      {"open_cube.obj", 4, 1},
      {"degtri_sliding.obj", 6, 1},
      {"tetra_intersected_by_triangle.obj", 3, 1},
      {"obj-cases/monkey.obj", 84, 4},
      {"obj-cases/cornell_box.obj", 68, 17},
  };
  for (Case const& c : cases) {
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(c.file), mesh)) << c.file;
    Loops const loops = boundaryOf(mesh);
    std::set<std::pair<int, int>> directed;
    zoGeom::MeshTriangle const* t = mesh.getTriangles();
    for (int i = 0; i < mesh.getNumTriangles(); ++i)
      for (int k = 0; k < 3; ++k)
        directed.insert({t[i][k], t[i][(k + 1) % 3]});
    std::size_t edges = 0;
    std::set<int> placed;
    for (auto const& loop : loops)
      for (std::size_t i = 0; i < loop.size(); ++i) {
        int const a = loop[i], b = loop[(i + 1) % loop.size()];
        EXPECT_TRUE(directed.count({a, b}) && !directed.count({b, a}))
            << c.file << ": " << a << "->" << b << " is no boundary edge";
        EXPECT_TRUE(placed.insert(a).second) << c.file << ": vertex " << a << " twice";
        ++edges;
      }
    EXPECT_EQ(edges, c.edges) << c.file;
    EXPECT_EQ(loops.size(), c.loops) << c.file;

    TopoMesh topo;
    toTopo(mesh, topo);
    zo::vector<zo::vector<TopoMeshEdge>> halfEdgeLoops;
    zoGeom::meshComputeBoundary(topo, halfEdgeLoops);
    EXPECT_EQ(halfEdgeLoops.size(), c.loops) << c.file;
    expectHalfEdgeLoopsPartitionBoundary(topo, halfEdgeLoops, c.file);
  }
}

} // namespace
