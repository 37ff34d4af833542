#include "Geometry/alg/spatial/zoGeomRayTracer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestSurfaces.h"

namespace {

using zoGeom::BoundingBox;
using zoGeom::CompactMesh;
using zoGeom::Octree;
using zoGeom::OctreeTris;
using zoLinear::PointFlt;
using zoLinear::Vector;
using zoLinear::VectorFlt;

struct Scene {
  Octree octree;
  OctreeTris tris;
  BoundingBox box;
};

// The vertex octree in the mesh's box with its triangle table (rows and gap lists).
void build(CompactMesh const& mesh, int leafSize, Scene& s) {
  zoGeom::meshBoundingBox(mesh, s.box);
  Octree o(mesh.getNumVertices(), mesh.getVerticesRaw(), s.box, true, leafSize);
  s.octree.swap(o);
  zoGeom::computeOctreeTris(mesh, s.octree, s.tris);
}

struct Cast {
  PointFlt o;
  Vector d;
};

// Nearest counted hit of every triangle, as the tracer defines a hit; FLT_MAX for none.
double bruteNearest(CompactMesh const& mesh, Cast const& c, double minT) {
  float const* xyz = mesh.getVerticesRaw();
  int const* tri = mesh.getTrianglesRaw();
  double best = FLT_MAX;
  for (int k = 0; k < mesh.getNumTriangles(); ++k) {
    double t, u, v;
    if (zoGeom::intersectRayTriangle(&c.d.x, &c.o.x, xyz + 3 * tri[3 * k], xyz + 3 * tri[3 * k + 1],
                                     xyz + 3 * tri[3 * k + 2], t, u, v) &&
        t > minT && t < best)
      best = t;
  }
  return best;
}

// Rays from uniform points of the sphere of twice the box's half-diagonal about its centre to
// uniform points of the box, as the benchmark casts them.
std::vector<Cast> sphereToBox(BoundingBox const& b, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  std::normal_distribution<double> g;
  double const c[3] = {0.5 * (b[0] + b[3]), 0.5 * (b[1] + b[4]), 0.5 * (b[2] + b[5])};
  double const r = b.diagonalLength();
  std::vector<Cast> out;
  for (int i = 0; i < n; ++i) {
    double s[3] = {g(rng), g(rng), g(rng)};
    double const len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    PointFlt const o(static_cast<float>(c[0] + r * s[0] / len),
                     static_cast<float>(c[1] + r * s[1] / len),
                     static_cast<float>(c[2] + r * s[2] / len));
    double const q[3] = {b[0] + u01(rng) * (b[3] - b[0]), b[1] + u01(rng) * (b[4] - b[1]),
                         b[2] + u01(rng) * (b[5] - b[2])};
    out.push_back({o, Vector(q[0] - o.x, q[1] - o.y, q[2] - o.z)});
  }
  return out;
}

// Rays from the sphere through the centres of the mesh's boundary loops (its holes), aimed a
// little off-centre so that some pass the rim.
std::vector<Cast> throughHoles(CompactMesh const& mesh, BoundingBox const& b, int perHole) {
  int const V = mesh.getNumVertices();
  int const* tri = mesh.getTrianglesRaw();
  std::map<std::pair<int, int>, int> uses;
  for (int k = 0; k < mesh.getNumTriangles(); ++k)
    for (int e = 0; e < 3; ++e) {
      int const a = tri[3 * k + e], c = tri[3 * k + (e + 1) % 3];
      ++uses[{std::min(a, c), std::max(a, c)}];
    }
  std::vector<int> parent(V);
  for (int v = 0; v < V; ++v)
    parent[v] = v;
  auto find = [&](int v) {
    while (parent[v] != v)
      v = parent[v] = parent[parent[v]];
    return v;
  };
  std::vector<char> onRim(V, 0);
  for (auto const& e : uses)
    if (e.second == 1) {
      onRim[e.first.first] = onRim[e.first.second] = 1;
      parent[find(e.first.first)] = find(e.first.second);
    }
  std::map<int, std::vector<double>> sums; // loop -> x, y, z, count
  float const* xyz = mesh.getVerticesRaw();
  for (int v = 0; v < V; ++v)
    if (onRim[v]) {
      std::vector<double>& s = sums[find(v)];
      s.resize(4, 0.0);
      for (int k = 0; k < 3; ++k)
        s[k] += xyz[3 * v + k];
      s[3] += 1.0;
    }
  std::vector<Cast> out;
  std::vector<Cast> const starts = sphereToBox(b, perHole * static_cast<int>(sums.size()), 7);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jitter(-0.01, 0.01);
  double const diag = b.diagonalLength();
  int i = 0;
  for (auto const& loop : sums)
    for (int j = 0; j < perHole; ++j, ++i) {
      PointFlt const o = starts[i].o;
      double const* s = loop.second.data();
      out.push_back(
          {o, Vector(s[0] / s[3] + jitter(rng) * diag - o.x, s[1] / s[3] + jitter(rng) * diag - o.y,
                     s[2] / s[3] + jitter(rng) * diag - o.z)});
    }
  return out;
}

// Rays onto the floor from above, steep and oblique.
std::vector<Cast> floorRays() {
  std::vector<Cast> out;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      float const x = 0.05f + 0.1f * i, y = 0.05f + 0.1f * j;
      out.push_back({PointFlt(x, y, 100.0f), Vector(0, 0, -1)});
      out.push_back({PointFlt(x, y, 3.0f), Vector(0.3 - 0.03 * j, 0.02 * i - 0.2, -1)});
    }
  return out;
}

// Every cast against brute force at every leaf size: nearest mode gives the brute-force nearest
// distance exactly (the tracer runs the same test on the same operands), any-hit mode the same
// yes or no with FLT_MAX; packets of four consecutive casts from the first one's origin agree
// with single rays of the same directions.
void checkAgainstBruteForce(CompactMesh const& mesh, std::vector<Cast> const& casts,
                            std::string const& name) {
  std::vector<double> nearest;
  for (Cast const& c : casts)
    nearest.push_back(bruteNearest(mesh, c, zoLinear::epsilonTolFlt));
  int hits = 0;
  for (double t : nearest)
    hits += t < FLT_MAX;
  EXPECT_GT(hits, 0) << name;
  EXPECT_LT(hits, static_cast<int>(casts.size())) << name;
  for (int leafSize : {1, 2, 4, 8, 16}) {
    Scene s;
    build(mesh, leafSize, s);
    zoGeom::RayTracer tracer(s.octree, s.tris, &mesh);
    for (std::size_t i = 0; i < casts.size(); ++i) {
      tracer.setFindNearestHit(true);
      bool const hit = tracer.intersect(casts[i].o, casts[i].d);
      EXPECT_EQ(hit, nearest[i] < FLT_MAX) << name << " leaf " << leafSize << " ray " << i;
      EXPECT_EQ(tracer.intersectionDist(), nearest[i])
          << name << " leaf " << leafSize << " ray " << i;
      tracer.setFindNearestHit(false);
      EXPECT_EQ(tracer.intersect(casts[i].o, casts[i].d), hit) << name << " ray " << i;
      EXPECT_EQ(tracer.intersectionDist(), FLT_MAX);
    }
    zoGeom::QuadRayTracer packets(s.octree, s.tris, &mesh);
    zoGeom::RayTracer single(s.octree, s.tris, &mesh);
    single.setFindNearestHit(true);
    for (std::size_t i = 0; i + 4 <= casts.size(); i += 4) {
      PointFlt const o = casts[i].o;
      VectorFlt d[4];
      for (int j = 0; j < 4; ++j) {
        Vector const& v = casts[i + j].d;
        d[j] = VectorFlt(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
      }
      for (bool findNearest : {true, false}) {
        zoGeom::QuadRay p(o, d[0], d[1], d[2], d[3], findNearest);
        packets.intersect(p);
        for (int j = 0; j < 4; ++j) {
          bool const hit = single.intersect(o, Vector(d[j]));
          double const t = single.intersectionDist();
          EXPECT_EQ((p.hitBits >> j & 1) != 0, hit) << name << " packet " << i << " ray " << j;
          if (!hit)
            EXPECT_EQ(p.hitDist[j], FLT_MAX);
          else if (findNearest)
            EXPECT_EQ(p.hitDist[j], static_cast<float>(t)) << name << " packet " << i;
          else
            EXPECT_GE(p.hitDist[j], static_cast<float>(t));
        }
      }
    }
  }
}

TEST(RayTracer, BunnyAgreesWithBruteForce) {
  ZO_REQUIRE_MESHES();
  CompactMesh mesh;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("bunny.obj"), mesh));
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  checkAgainstBruteForce(mesh, sphereToBox(box, 120, 1), "bunny");
}

TEST(RayTracer, ElephantHolesAgreeWithBruteForce) {
  ZO_REQUIRE_MESHES();
  CompactMesh mesh;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("elephant-with-holes.obj"), mesh));
  BoundingBox box;
  zoGeom::meshBoundingBox(mesh, box);
  std::vector<Cast> casts = throughHoles(mesh, box, 8);
  ASSERT_GE(casts.size(), 8u);
  std::vector<Cast> const more = sphereToBox(box, 40, 2);
  casts.insert(casts.end(), more.begin(), more.end());
  checkAgainstBruteForce(mesh, casts, "elephant");
}

// Plain leaf rows miss the floor under most rays here; the gap lists supply it.
TEST(RayTracer, FloorUnderTinyTrianglesAgreesWithBruteForce) {
  CompactMesh mesh;
  zoGeomTest::buildFloorFixture(mesh);
  std::vector<Cast> casts = floorRays();
  // A few rays past the floor, so that misses are checked too.
  casts.push_back({PointFlt(3, 3, 1), Vector(1, 0, -0.1)});
  casts.push_back({PointFlt(1, 1, 1), Vector(0, 0, 1)});
  casts.push_back({PointFlt(-1, 1, 1), Vector(-1, 0, 0)});
  casts.push_back({PointFlt(5, 5, 1), Vector(0, 1, -0.2)});
  checkAgainstBruteForce(mesh, casts, "floor");
}

// Two parallel squares across the x axis at x = 2 and x = 5, each of two triangles, facing -x;
// rays along +x from the origin region.
//
//   y
//   |   |2      |5
//   o-->|       |     x
void twoWalls(CompactMesh& mesh) {
  float const v[][3] = {{2, -1, -1}, {2, 1, -1}, {2, 1, 1}, {2, -1, 1},
                        {5, -1, -1}, {5, 1, -1}, {5, 1, 1}, {5, -1, 1}};
  mesh.resizeVertexArray(8);
  for (int i = 0; i < 8; ++i)
    mesh.getVertices()[i].set(v[i][0], v[i][1], v[i][2]);
  // Counter-clockwise seen from -x: normals along -x, so +x rays meet front faces.
  int const corners[] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
  mesh.copyTriangles(4, corners);
}

TEST(RayTracer, NearestOfTwoWallsAndAnyHit) {
  CompactMesh mesh;
  twoWalls(mesh);
  for (int leafSize : {1, 4, 16}) {
    Scene s;
    build(mesh, leafSize, s);
    zoGeom::RayTracer tracer(s.octree, s.tris, &mesh);
    // Origin at x = 0: the walls are 2 and 5 units away along +x.
    tracer.setFindNearestHit(true);
    EXPECT_TRUE(tracer.intersect(PointFlt(0, 0.25f, 0.3f), Vector(1, 0, 0)));
    EXPECT_EQ(tracer.intersectionDist(), 2.0);
    // From x = 3 the near wall is behind (t = -1, a front face): it does not count.
    EXPECT_TRUE(tracer.intersect(PointFlt(3, 0.25f, 0.3f), Vector(1, 0, 0)));
    EXPECT_EQ(tracer.intersectionDist(), 2.0);
    // Starting on the far wall (t = 0) counts nothing.
    EXPECT_FALSE(tracer.intersect(PointFlt(5, 0.25f, 0.3f), Vector(1, 0, 0)));
    EXPECT_EQ(tracer.intersectionDist(), FLT_MAX);
    // Beside the walls: a miss.
    EXPECT_FALSE(tracer.intersect(PointFlt(0, 3, 0), Vector(1, 0, 0)));
    EXPECT_EQ(tracer.intersectionDist(), FLT_MAX);
    // A NaN direction misses.
    EXPECT_FALSE(tracer.intersect(PointFlt(0, 0, 0), Vector(std::nan(""), 0, 0)));
    tracer.setFindNearestHit(false);
    EXPECT_TRUE(tracer.intersect(PointFlt(0, 0.25f, 0.3f), Vector(1, 0, 0)));
    EXPECT_EQ(tracer.intersectionDist(), FLT_MAX);
    EXPECT_FALSE(tracer.intersect(PointFlt(0, 3, 0), Vector(1, 0, 0)));
    // The same results every cast: stamps never hide a triangle from a later cast.
    tracer.setFindNearestHit(true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(tracer.intersect(PointFlt(0, -0.5f, 0.5f), Vector(1, 0, 0)));
      EXPECT_EQ(tracer.intersectionDist(), 2.0);
    }
  }
}

TEST(RayTracer, PacketModes) {
  CompactMesh mesh;
  twoWalls(mesh);
  Scene s;
  build(mesh, 2, s);
  zoGeom::QuadRayTracer tracer(s.octree, s.tris, &mesh);
  PointFlt const o(0, 0, 0);
  // Rays 0-2 hit the near wall at distance 2 (in units of their direction), ray 3 passes above.
  VectorFlt const d0(1, 0, 0), d1(1, 0.25f, 0), d2(0.5f, 0, 0.1f), up(0, 1, 0);
  zoGeom::QuadRay nearest(o, d0, d1, d2, up, true);
  tracer.intersect(nearest);
  EXPECT_EQ(nearest.hitBits, 0x7);
  EXPECT_EQ(nearest.hitDist[0], 2.0f);
  EXPECT_EQ(nearest.hitDist[1], 2.0f);
  EXPECT_EQ(nearest.hitDist[2], 4.0f); // |d2.x| = 0.5: x = 2 at t = 4
  EXPECT_EQ(nearest.hitDist[3], FLT_MAX);
  // Any hit, all four hitting: all bits set; each distance that of a counted hit (2 or 5 along
  // x), not necessarily the nearest.
  zoGeom::QuadRay any(o, d0, d1, d0, d1, false);
  tracer.intersect(any);
  EXPECT_EQ(any.hitBits, 0xF);
  for (int j = 0; j < 4; ++j)
    EXPECT_TRUE(any.hitDist[j] == 2.0f || any.hitDist[j] == 5.0f);
  zoGeom::QuadRay someMiss(o, d0, up, d1, up, false);
  tracer.intersect(someMiss);
  EXPECT_EQ(someMiss.hitBits, 0x5);
  EXPECT_EQ(someMiss.hitDist[1], FLT_MAX);
  EXPECT_EQ(someMiss.hitDist[3], FLT_MAX);
}

TEST(RayTracer, PacketIteratorReportsLeavesAnyRayEnters) {
  CompactMesh mesh;
  twoWalls(mesh);
  Scene s;
  build(mesh, 1, s);
  zoGeom::OctreeQuadRayIntersectIt it(s.octree);
  EXPECT_FALSE(it.valid());
  EXPECT_FALSE(it.get().isValid());
  it.next(); // harmless on an invalid iterator
  VectorFlt const away(-1, 0, 0);
  zoGeom::QuadRay miss(PointFlt(-1, 0, 0), away, away, away, away, true);
  it.reset(miss, true);
  EXPECT_FALSE(it.valid());
  EXPECT_FALSE(it.get().isValid());
  // One ray in: the walk reports leaves; every reported leaf is entered by it.
  zoGeom::QuadRay one(PointFlt(-1, 0, 0), VectorFlt(1, 0, 0), away, away, away, true);
  int leaves = 0;
  for (it.reset(one, false); it.valid(); it.next()) {
    zoGeom::OctreeIterator const n = it.get();
    if (!n.isLeaf())
      continue;
    ++leaves;
    BoundingBox const& b = n.getBox();
    EXPECT_LE(b[1], 0.0f);
    EXPECT_GE(b[4], 0.0f);
  }
  EXPECT_GT(leaves, 0);
}

// Bad input: a null mesh misses; rows naming triangles beyond the mesh, and corners beyond the
// vertex array, are skipped.
TEST(RayTracer, NullMeshAndBadIndicesMiss) {
  CompactMesh mesh;
  twoWalls(mesh);
  Scene s;
  build(mesh, 16, s);
  zoGeom::RayTracer none(s.octree, s.tris, nullptr);
  none.setFindNearestHit(true);
  EXPECT_FALSE(none.intersect(PointFlt(0, 0, 0), Vector(1, 0, 0)));
  zoGeom::QuadRayTracer noPackets(s.octree, s.tris, nullptr);
  VectorFlt const x(1, 0, 0);
  zoGeom::QuadRay p(PointFlt(0, 0, 0), x, x, x, x, true);
  noPackets.intersect(p);
  EXPECT_EQ(p.hitBits, 0);

  // The table of the eight-vertex walls over a mesh of two triangles (the near wall only), with
  // corner 0 of triangle 1 out of range: rows naming triangles 2 and 3 are skipped, triangle 1
  // never hits, triangle 0 still does.
  CompactMesh small;
  twoWalls(small);
  small.resizeTriangleArray(2);
  small.getTrianglesRaw()[3] = 99;
  zoGeom::RayTracer tracer(s.octree, s.tris, &small);
  tracer.setFindNearestHit(true);
  // (0, -0.5, 0.2) lies below the diagonal of the near wall: triangle 0 (corners 0, 2, 1).
  EXPECT_TRUE(tracer.intersect(PointFlt(0, 0.5f, -0.2f), Vector(1, 0, 0)));
  EXPECT_EQ(tracer.intersectionDist(), 2.0);
  EXPECT_FALSE(tracer.intersect(PointFlt(0, -0.5f, 0.2f), Vector(1, 0, 0)));
  zoGeom::QuadRayTracer packets(s.octree, s.tris, &small);
  zoGeom::QuadRay q(PointFlt(0, 0.5f, -0.2f), x, x, x, x, true);
  packets.intersect(q);
  EXPECT_EQ(q.hitBits, 0xF);
}

} // namespace
