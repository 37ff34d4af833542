#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomSphere.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestOctree.h"

using zoGeom::BoundingBox;
using zoGeom::Frustum;
using zoGeom::Octree;
using zoGeom::OctreeBBoxIntersectIt;
using zoGeom::OctreeIntersectIt;
using zoGeom::OctreeIterator;
using zoGeom::OctreeRayIntersectIt;
using zoGeom::OctreeSphereIntersectIt;
using zoGeom::Ray;
using zoGeom::Sphere;
using zoLinear::Point;
using zoLinear::PointFlt;
using zoLinear::Vector;
using zoTest::deepestPoints;
using zoTest::leavesOf;
using zoTest::octreeOf;
using zoTest::randomPoints;
using zoTest::walkVoxels;

namespace {

// Depth-first by recursion, children in `order`, subtrees pruned by `pass`.
void orderedWalk(OctreeIterator const& it, int const* order,
                 std::function<bool(BoundingBox const&)> const& pass, std::vector<int>& out) {
  if (!pass(it.getBox()))
    return;
  if (it.isLeaf()) {
    out.push_back(it.getVoxel());
    return;
  }
  for (int i = 0; i < 8; ++i) {
    OctreeIterator child = it;
    if (child.descend(order[i]))
      orderedWalk(child, order, pass, out);
  }
}
std::vector<int> referenceWalk(Octree const& tree, Vector const& dir,
                               std::function<bool(BoundingBox const&)> const& pass) {
  int order[8];
  tree.getNodeOrdering(dir, order);
  std::vector<int> out;
  orderedWalk(tree.getRoot(), order, pass, out);
  return out;
}

void expectEachOnce(std::vector<int> const& voxels, int numVoxels) {
  std::vector<int> seen(numVoxels, 0);
  for (int v : voxels) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, numVoxels);
    EXPECT_EQ(++seen[v], 1) << "voxel " << v << " reported twice";
  }
}

// The leaf holding each point.
std::vector<int> leafOfPoint(Octree const& tree) {
  std::vector<int> leaf(tree.getNumPoints(), -1);
  for (OctreeIterator const& it : leavesOf(tree))
    for (int k = it.getPointBegin(); k < it.getPointEnd(); ++k)
      leaf[tree.getPointIndices()[k]] = it.getVoxel();
  return leaf;
}

// The parameter interval of the line o + t d inside the box grown by g on every side; false when
// the line misses it or the interval lies behind the origin. Exact reasoning in double.
bool rayInterval(Point const& o, Vector const& d, BoundingBox const& b, double g, double& enter,
                 double& leave) {
  enter = -std::numeric_limits<double>::infinity();
  leave = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k) {
    double const lo = b[k] - g, hi = b[k + 3] + g;
    if (d[k] == 0.0) {
      if (o[k] < lo || o[k] > hi)
        return false;
      continue;
    }
    double t0 = (lo - o[k]) / d[k], t1 = (hi - o[k]) / d[k];
    if (t0 > t1)
      std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter <= leave && leave >= 0.0;
}

// A view volume: a square near cap of half side a at distance zn and a far cap of half side b at
// zf along w, with u, v spanning the caps.
Frustum makeFrustum(Point const& eye, Vector w, double a, double b, double zn, double zf) {
  w.normalize();
  Vector u = std::fabs(w.x) < 0.9 ? Vector(1, 0, 0) : Vector(0, 1, 0);
  u = zoLinear::cross(w, u);
  u.normalize();
  Vector const v = zoLinear::cross(w, u);
  Point c[8];
  double const sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    c[i] = eye + zn * w + (a * sx[i]) * u + (a * sy[i]) * v;
    c[i + 4] = eye + zf * w + (b * sx[i]) * u + (b * sy[i]) * v;
  }
  return Frustum(c);
}

bool insideFrustum(Frustum const& f, Point const& p) {
  for (int j = 0; j < 6; ++j)
    if (f.getPlane(j).eval(p) > 0.0)
      return false;
  return true;
}

Point pointAt(std::vector<float> const& xyz, int i) {
  return Point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
}

// Checks the four walks against brute force on one point set with random queries.
void checkWalks(std::vector<float> const& xyz, int leafSize, unsigned seed,
                std::string const& what) {
  SCOPED_TRACE(what);
  Octree const tree = octreeOf(xyz, leafSize);
  int const n = tree.getNumPoints();
  int const nv = tree.getNumVoxels();
  std::vector<OctreeIterator> const leaves = leavesOf(tree);
  ASSERT_EQ((int)leaves.size(), nv);
  std::vector<int> const leafOf = leafOfPoint(tree);
  BoundingBox const root = tree.getBoundingBox();
  double const diag = root.diagonalLength();
  zoLinear::PointFlt const lo = root.getMin(), hi = root.getMax();

  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto inRoot = [&](double margin) {
    Point p;
    for (int k = 0; k < 3; ++k)
      p[k] = lo[k] - margin * diag + unit(rng) * ((hi[k] - lo[k]) + 2 * margin * diag);
    return p;
  };

  OctreeBBoxIntersectIt boxIt(tree);
  OctreeRayIntersectIt rayIt(tree);
  OctreeSphereIntersectIt sphereIt(tree);
  OctreeIntersectIt frustumIt(tree);

  // Leaves reported per kind of query, to show the queries are not vacuous.
  size_t reportedTotal[4] = {0, 0, 0, 0};
  for (int q = 0; q < 40; ++q) {
    // Boxes: the reported leaves are exactly those whose box meets the query, in increasing
    // voxel number (the +X order is the numbering order), and they hold every point inside it.
    {
      Point const c = inRoot(0.1);
      double const h = (0.01 + 0.2 * unit(rng)) * diag;
      BoundingBox const query((float)(c.x - h), (float)(c.y - 0.5 * h), (float)(c.z - h),
                              (float)(c.x + h), (float)(c.y + h), (float)(c.z + 0.5 * h));
      boxIt.reset(query);
      std::vector<int> const got = walkVoxels(boxIt);
      reportedTotal[0] += got.size();
      expectEachOnce(got, nv);
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
      std::vector<int> expected;
      for (OctreeIterator const& l : leaves)
        if (l.getBox().intersects(query))
          expected.push_back(l.getVoxel());
      EXPECT_EQ(got, expected) << "box query " << q;
      std::vector<char> reported(nv, 0);
      for (int v : got)
        reported[v] = 1;
      for (int i = 0; i < n; ++i)
        if (query.contains(&xyz[3 * i])) {
          EXPECT_TRUE(reported[leafOf[i]]) << "point " << i;
        }
    }
    // Spheres: the same against a distance computed in double, with a margin for the float
    // rounding of the centre.
    {
      Point const c = inRoot(0.1);
      double const r = (0.01 + 0.25 * unit(rng)) * diag;
      Sphere const s(c, r);
      sphereIt.reset(s);
      std::vector<int> const got = walkVoxels(sphereIt);
      reportedTotal[1] += got.size();
      expectEachOnce(got, nv);
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
      std::vector<char> reported(nv, 0);
      for (int v : got)
        reported[v] = 1;
      double const tol = 1e-5 * diag;
      for (OctreeIterator const& l : leaves) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
          double const e = std::max({(double)l.getBox()[k] - c[k], c[k] - l.getBox()[k + 3], 0.0});
          d2 += e * e;
        }
        double const d = std::sqrt(d2);
        if (d < r - tol) {
          EXPECT_TRUE(reported[l.getVoxel()]) << "sphere " << q;
        }
        if (d > r + tol) {
          EXPECT_FALSE(reported[l.getVoxel()]) << "sphere " << q;
        }
      }
      for (int i = 0; i < n; ++i)
        if (zoLinear::distance(pointAt(xyz, i), c) < r - tol) {
          EXPECT_TRUE(reported[leafOf[i]]);
        }
    }
    // Rays from outside or inside the root, in a random direction with no zero component: every
    // leaf the half-line surely crosses is reported, none it surely misses, each once, in
    // non-decreasing entry distance, and in the depth-first order of the ray's child ordering.
    {
      Point const o = inRoot(q % 2 ? 0.5 : 0.0);
      Point const target = inRoot(0.0);
      Vector d = target - o;
      if (q % 5 == 4)
        d = -1.0 * d; // pointing away, for some
      d.normalize();
      Ray const ray(PointFlt(o), d);
      rayIt.reset(ray);
      std::vector<int> const got = walkVoxels(rayIt);
      reportedTotal[2] += got.size();
      expectEachOnce(got, nv);
      std::vector<char> reported(nv, 0);
      for (int v : got)
        reported[v] = 1;
      double const eps = 1e-5 * diag;
      Point const of(ray.origin);
      for (OctreeIterator const& l : leaves) {
        double enter, leave;
        if (rayInterval(of, d, l.getBox(), -eps, enter, leave) && leave > eps) {
          EXPECT_TRUE(reported[l.getVoxel()]) << "ray " << q << " misses leaf " << l.getVoxel();
        }
        if (!rayInterval(of, d, l.getBox(), eps, enter, leave)) {
          EXPECT_FALSE(reported[l.getVoxel()]) << "ray " << q << " leaf " << l.getVoxel();
        }
      }
      double last = -1.0;
      for (int v : got) {
        double enter, leave;
        ASSERT_TRUE(rayInterval(of, d, leaves[v].getBox(), eps, enter, leave));
        enter = std::max(enter, 0.0);
        EXPECT_GE(enter, last - 10 * eps) << "ray " << q << " out of order at leaf " << v;
        last = std::max(last, enter);
      }
      // Pruning only removes leaves, so the walk is the unpruned depth-first order filtered.
      std::vector<int> const full = referenceWalk(tree, d, [](BoundingBox const&) { return true; });
      std::vector<int> expected;
      for (int v : full)
        if (reported[v])
          expected.push_back(v);
      EXPECT_EQ(got, expected) << "ray " << q;
    }
    // Frustums: exactly the leaves the box/frustum test accepts, in the depth-first order of the
    // view direction's child ordering; every point inside the frustum is in a reported leaf.
    {
      Point const eye = inRoot(0.3);
      Vector w = inRoot(0.0) - eye;
      if (w.length() < 1e-3 * diag)
        w = Vector(1, 0.5, 0.25);
      double const zn = 0.01 * diag * (1 + unit(rng)), zf = (0.2 + unit(rng)) * diag;
      Frustum const f = makeFrustum(eye, w, 0.02 * diag, (0.05 + 0.3 * unit(rng)) * diag, zn, zf);
      frustumIt.reset(f);
      std::vector<int> const got = walkVoxels(frustumIt);
      reportedTotal[3] += got.size();
      expectEachOnce(got, nv);
      std::vector<int> const expected = referenceWalk(
          tree, f.getVector(), [&](BoundingBox const& b) { return zoGeom::intersects(b, f); });
      EXPECT_EQ(got, expected) << "frustum " << q;
      std::vector<char> reported(nv, 0);
      for (int v : got)
        reported[v] = 1;
      for (int i = 0; i < n; ++i)
        if (insideFrustum(f, pointAt(xyz, i))) {
          EXPECT_TRUE(reported[leafOf[i]]) << "point " << i;
        }
    }
  }
  for (int k = 0; k < 4; ++k)
    EXPECT_GT(reportedTotal[k], 40u) << "query kind " << k;
}

} // namespace

TEST(OctreeIntersectIt, WalksMatchBruteForceOnRandomPoints) {
  struct Case {
    int n;
    int leafSize;
    float lo, hi;
  } const cases[] = {{3000, 4, 0.0f, 1.0f}, {20000, 16, -1e6f, 1e6f}, {5000, 1, -1e-6f, 1e-6f}};
  unsigned seed = 11;
  for (Case const& c : cases) {
    checkWalks(randomPoints(c.n, seed, c.lo, c.hi), c.leafSize, seed + 1,
               "random n=" + std::to_string(c.n) + " scale=" + std::to_string(c.hi));
    seed += 7;
  }
}

TEST(OctreeIntersectIt, WalksMatchBruteForceOnRealMeshes) {
  ZO_REQUIRE_MESHES();
  for (char const* name : {"bunny.obj", "elephant.obj", "knot1.obj"}) {
    std::vector<float> const xyz = zoTest::readObjVertices(zoTest::meshPath(name));
    ASSERT_FALSE(xyz.empty()) << name;
    checkWalks(xyz, 8, 5, name);
  }
}

namespace {

// The unit cube split once: one point at the centre of each octant, so the root has eight leaf
// children and child c is voxel c, with boxes [0, 0.5] or [0.5, 1] per axis.
Octree eightLeaves() {
  std::vector<float> xyz;
  for (int c = 0; c < 8; ++c) {
    xyz.push_back(c & 1 ? 0.75f : 0.25f);
    xyz.push_back(c & 2 ? 0.75f : 0.25f);
    xyz.push_back(c & 4 ? 0.75f : 0.25f);
  }
  Octree tree(8, xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
  EXPECT_EQ(tree.getNumVoxels(), 8);
  EXPECT_EQ(tree.getDepth(), 2);
  return tree;
}

using Voxels = std::vector<int>;
float const kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(OctreeBBoxIntersectIt, QueryBoxTable) {
  Octree const tree = eightLeaves();
  struct Case {
    char const* what;
    BoundingBox box;
    Voxels expected;
  } const cases[] = {
      {"disjoint from the root", BoundingBox(2, 2, 2, 3, 3, 3), {}},
      {"touching the root's face x = 1", BoundingBox(1, 0.1f, 0.1f, 2, 0.2f, 0.2f), {1}},
      {"touching the split plane x = 0.5", BoundingBox(0.1f, 0.1f, 0.1f, 0.5f, 0.2f, 0.2f), {0, 1}},
      {"the centre point",
       BoundingBox(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f),
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"upper z half", BoundingBox(-1, -1, 0.6f, 2, 2, 2), {4, 5, 6, 7}},
      {"the empty box", BoundingBox(), {}},
      {"a NaN bound", BoundingBox(0, 0, 0, kNaN, 1, 1), {}},
  };
  OctreeBBoxIntersectIt it(tree);
  for (Case const& c : cases) {
    it.reset(c.box);
    EXPECT_EQ(walkVoxels(it), c.expected) << c.what;
    OctreeBBoxIntersectIt fresh(tree, c.box);
    EXPECT_EQ(walkVoxels(fresh), c.expected) << c.what << " (positioning constructor)";
  }
}

TEST(OctreeRayIntersectIt, RayTable) {
  Octree const tree = eightLeaves();
  struct Case {
    char const* what;
    PointFlt origin;
    Vector dir;
    Voxels expected;
  } const cases[] = {
      // Zero y and z components with the origin strictly inside those slabs: x decides.
      {"inside the root along +x", {0.1f, 0.2f, 0.3f}, {1, 0, 0}, {0, 1}},
      {"inside the root along -x", {0.9f, 0.2f, 0.3f}, {-1, 0, 0}, {1, 0}},
      {"pointing away", {2, 0.2f, 0.3f}, {1, 0, 0}, {}},
      {"zero y component, origin outside the y slab", {-1, 2, 0.3f}, {1, 0, 0}, {}},
      {"starting on the root's near face", {0, 0.2f, 0.2f}, {1, 0, 0}, {0, 1}},
      // leave = 0 there: the half-line touches the box where it starts, and touching counts.
      {"starting on the root's far face", {1, 0.2f, 0.2f}, {1, 0, 0}, {1}},
      // Every octant touches the diagonal at the centre; the ordering is 0..7 for (+, +, +) and
      // i ^ 7 for (-, -, -). All slab products are exact in float.
      {"diagonal", {-1, -1, -1}, {1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"reverse diagonal", {2, 2, 2}, {-1, -1, -1}, {7, 6, 5, 4, 3, 2, 1, 0}},
      // Rays running inside a split plane or a root face meet the boxes on both sides.
      {"in the plane x = 0.5", {0.5f, 0.2f, -1}, {0, 0, 1}, {0, 1, 4, 5}},
      {"in the plane x = 0.5, backwards", {0.5f, 0.2f, 2}, {0, 0, -1}, {4, 5, 0, 1}},
      {"in the plane y = 0.5", {0.2f, 0.5f, -1}, {0, 0, 1}, {0, 2, 4, 6}},
      {"in the plane z = 0.5", {0.2f, -1, 0.5f}, {0, 1, 0}, {0, 2, 4, 6}},
      {"in the root face x = 0", {0, 0.2f, -1}, {0, 0, 1}, {0, 4}},
      {"in the root face z = 1", {0.2f, -1, 1}, {0, 1, 0}, {4, 6}},
      {"along the edge x = y = 0.5", {0.5f, 0.5f, -1}, {0, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"NaN origin", {kNaN, 0.2f, 0.2f}, {1, 0, 0}, {}},
      {"NaN direction", {-1, 0.2f, 0.2f}, {1, std::nan(""), 0}, {}},
      // No axis imposes anything: the degenerate half-line is its origin.
      {"zero direction", {0.2f, 0.2f, 0.2f}, {0, 0, 0}, {0}},
      {"zero direction outside", {0.2f, 0.2f, 1.5f}, {0, 0, 0}, {}},
  };
  OctreeRayIntersectIt it(tree);
  for (Case const& c : cases) {
    Ray const ray(c.origin, c.dir);
    it.reset(ray);
    EXPECT_EQ(walkVoxels(it), c.expected) << c.what;
  }
}

TEST(OctreeSphereIntersectIt, SphereTable) {
  Octree const tree = eightLeaves();
  struct Case {
    char const* what;
    Sphere sphere;
    Voxels expected;
  } const cases[] = {
      {"touching the face x = 1 of octant 1", {Point(1.5, 0.25, 0.25), 0.5}, {1}},
      {"just short of it", {Point(1.5, 0.25, 0.25), 0.49}, {}},
      {"a point at the centre", {Point(0.5, 0.5, 0.5), 0.0}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"inside octant 6", {Point(0.25, 0.75, 0.75), 0.1}, {6}},
      {"negative radius", {Point(0.25, 0.25, 0.25), -1.0}, {}},
      {"NaN radius", {Point(0.25, 0.25, 0.25), std::nan("")}, {}},
  };
  OctreeSphereIntersectIt it(tree);
  for (Case const& c : cases) {
    it.reset(c.sphere);
    EXPECT_EQ(walkVoxels(it), c.expected) << c.what;
  }
}

TEST(OctreeIntersectIt, FrustumTable) {
  Octree const tree = eightLeaves();
  struct Case {
    char const* what;
    Frustum f;
    Voxels expected;
  } const cases[] = {
      // Looking along -x, the ordering is i ^ 1.
      {"holding the whole cube, looking along -x",
       makeFrustum(Point(3, 0.5, 0.5), Vector(-1, 0, 0), 2, 2, 0.5, 5),
       {1, 0, 3, 2, 5, 4, 7, 6}},
      {"a narrow view up the column x, y < 0.5",
       makeFrustum(Point(0.25, 0.25, -1), Vector(0, 0, 1), 0.1, 0.1, 0.5, 3),
       {0, 4}},
      {"beyond x = 1", makeFrustum(Point(3, 0.5, 0.5), Vector(1, 0, 0), 1, 2, 0.5, 5), {}},
  };
  OctreeIntersectIt it(tree);
  for (Case const& c : cases) {
    it.reset(c.f);
    EXPECT_EQ(walkVoxels(it), c.expected) << c.what;
  }
}

// A leaf root is reported once by every walk whose query meets it, and nothing else is.
TEST(OctreeIntersectIt, LeafRootGivesOneLeaf) {
  float const xyz[6] = {0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f};
  Octree const tree(2, xyz, BoundingBox(0, 0, 0, 1, 1, 1), true, 8);
  ASSERT_EQ(tree.getNumVoxels(), 1);
  ASSERT_TRUE(tree.getRoot().isLeaf());
  BoundingBox const box(0.5f, 0.5f, 0.5f, 2, 2, 2);
  Ray const ray(PointFlt(-1, 0.5f, 0.5f), Vector(1, 0, 0));
  Sphere const sphere(Point(0.5, 0.5, 0.5), 0.1);
  Frustum const f = makeFrustum(Point(0.5, 0.5, -1), Vector(0, 0, 1), 0.1, 0.2, 0.5, 3);
  OctreeBBoxIntersectIt a(tree, box);
  OctreeRayIntersectIt b(tree, ray);
  OctreeSphereIntersectIt c(tree, sphere);
  OctreeIntersectIt d(tree, f);
  EXPECT_EQ(walkVoxels(a), Voxels{0});
  EXPECT_EQ(walkVoxels(b), Voxels{0});
  EXPECT_EQ(walkVoxels(c), Voxels{0});
  EXPECT_EQ(walkVoxels(d), Voxels{0});
  BoundingBox const far(5, 5, 5, 6, 6, 6);
  a.reset(far);
  EXPECT_FALSE(a.valid());
}

// A ray starting on a leaf of a flat octree (every point in z = 0, so every box is flat) touches
// that leaf, and touching counts: straight up, or almost along the plane. 3 x 3 points at
// spacing 1 in leaves of one point each; the ray from (0.1, 0.1, 0) touches leaf 0 (box
// [0, 1] x [0, 1] x [0, 0]) at t = 0 and leaves it there.
TEST(OctreeRayIntersectIt, RayStartingOnAFlatLeafWalksIt) {
  std::vector<float> xyz;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      xyz.insert(xyz.end(), {float(i), float(j), 0.0f});
  Octree const tree(9, xyz.data(), BoundingBox(0, 0, 0, 2, 2, 0), true, 1);
  ASSERT_EQ(tree.getNumVoxels(), 9);
  for (Vector const& dir : {Vector(0, 0, 1), Vector(1, 0.5, 1e-9), Vector(0, 0, -1)}) {
    SCOPED_TRACE(testing::Message() << dir.x << " " << dir.y << " " << dir.z);
    OctreeRayIntersectIt it(tree, Ray(PointFlt(0.1f, 0.1f, 0), dir));
    Voxels const walked = walkVoxels(it);
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(walked[0], leafOfPoint(tree)[0]);
  }
}

// Without a query, after a miss, or after the end, an iterator is invalid: get() names no node
// and next() leaves it so. A reset mid-walk restarts cleanly.
TEST(OctreeIntersectIt, InvalidIteratorsAndResets) {
  Octree const tree = eightLeaves();
  OctreeBBoxIntersectIt box(tree);
  OctreeRayIntersectIt ray(tree);
  OctreeSphereIntersectIt sphere(tree);
  OctreeIntersectIt frustum(tree);
  EXPECT_FALSE(box.valid());
  EXPECT_FALSE(ray.valid());
  EXPECT_FALSE(sphere.valid());
  EXPECT_FALSE(frustum.valid());
  for (OctreeIterator const& it : {box.get(), ray.get(), sphere.get(), frustum.get()}) {
    EXPECT_FALSE(it.isValid());
    EXPECT_EQ(it.getVoxel(), -1);
  }
  box.next();
  ray.next();
  sphere.next();
  frustum.next();
  EXPECT_FALSE(box.valid() || ray.valid() || sphere.valid() || frustum.valid());

  BoundingBox const all(0, 0, 0, 1, 1, 1), upper(0, 0, 0.6f, 1, 1, 1);
  box.reset(all);
  box.next();
  box.next();
  ASSERT_TRUE(box.valid());
  EXPECT_EQ(box.get().getVoxel(), 2);
  box.reset(upper);
  EXPECT_EQ(walkVoxels(box), (Voxels{4, 5, 6, 7}));
  EXPECT_FALSE(box.valid());
  EXPECT_FALSE(box.get().isValid());
  box.next();
  EXPECT_FALSE(box.valid());
  box.reset(all);
  EXPECT_EQ(walkVoxels(box).size(), 8u);
}

TEST(OctreeIntersectIt, EmptyOctreeYieldsNothing) {
  float const xyz[3] = {0.5f, 0.5f, 0.5f};
  Octree const fromNothing;
  Octree const fromNoPoints(0, xyz, BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
  BoundingBox const box(-10, -10, -10, 10, 10, 10);
  Ray const ray(PointFlt(-1, 0.5f, 0.5f), Vector(1, 0, 0));
  Sphere const sphere(Point(0.5, 0.5, 0.5), 100.0);
  Frustum const f = makeFrustum(Point(0.5, 0.5, -5), Vector(0, 0, 1), 10, 10, 0.5, 20);
  for (Octree const* tree : {&fromNothing, &fromNoPoints}) {
    EXPECT_FALSE(OctreeBBoxIntersectIt(*tree, box).valid());
    EXPECT_FALSE(OctreeRayIntersectIt(*tree, ray).valid());
    EXPECT_FALSE(OctreeSphereIntersectIt(*tree, sphere).valid());
    EXPECT_FALSE(OctreeIntersectIt(*tree, f).valid());
  }
}

namespace {

Octree deepestOctree(std::vector<float> const& xyz) {
  return Octree((int)(xyz.size() / 3), xyz.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
}

} // namespace

// Every walk of the deepest, widest octree the builder allows reports each leaf once; with the
// sanitizers on, a stack too small for it would be reported as an overflow. The same holds when
// the octree is swapped in after the iterator was made for a shallow one.
TEST(OctreeIntersectIt, DeepestOctreeFitsEveryWalk) {
  int const numLeaves = 7 * (Octree::MaxDepth - 1) + 1;
  for (int cluster : {0, 7}) {
    SCOPED_TRACE("cluster child " + std::to_string(cluster));
    std::vector<float> const xyz = deepestPoints(cluster);
    Octree const tree = deepestOctree(xyz);
    ASSERT_EQ(tree.getDepth(), Octree::MaxDepth);
    ASSERT_EQ(tree.getNumVoxels(), numLeaves);
    // The ray and the frustum look towards the cluster's corner first; the diagonal ray touches
    // every cell at a corner of the cluster's cells, which counts.
    double const s = cluster == 0 ? 1.0 : -1.0;
    float const start = cluster == 0 ? -0.25f : 1.25f;
    Ray const ray(PointFlt(start, start, start), Vector(s, s, s));
    Point const eye(0.5 - 2 * s, 0.5 - 2 * s, 0.5 - 2 * s);
    Frustum const f = makeFrustum(eye, Vector(s, s, s), 3, 6, 0.5, 8);
    BoundingBox const box(0, 0, 0, 1, 1, 1);
    Sphere const sphere(Point(cluster == 0 ? 0 : 1, cluster == 0 ? 0 : 1, cluster == 0 ? 0 : 1),
                        2.0);

    OctreeBBoxIntersectIt a(tree, box);
    OctreeRayIntersectIt b(tree, ray);
    OctreeSphereIntersectIt c(tree, sphere);
    OctreeIntersectIt d(tree, f);
    for (Voxels const& got : {walkVoxels(a), walkVoxels(b), walkVoxels(c), walkVoxels(d)}) {
      EXPECT_EQ((int)got.size(), numLeaves);
      expectEachOnce(got, numLeaves);
    }

    Octree swapped;
    OctreeBBoxIntersectIt e(swapped);
    OctreeRayIntersectIt g(swapped);
    OctreeSphereIntersectIt h(swapped);
    OctreeIntersectIt i(swapped);
    Octree copy = deepestOctree(xyz);
    swapped.swap(copy);
    e.reset(box);
    g.reset(ray);
    h.reset(sphere);
    i.reset(f);
    for (Voxels const& got : {walkVoxels(e), walkVoxels(g), walkVoxels(h), walkVoxels(i)})
      EXPECT_EQ((int)got.size(), numLeaves);
  }

  // All points in one spot: a single chain down to the depth cap and one leaf.
  std::vector<float> const spot(3 * 50, 0.3f);
  Octree const chain(50, spot.data(), BoundingBox(0, 0, 0, 1, 1, 1), true, 1);
  ASSERT_EQ(chain.getDepth(), Octree::MaxDepth);
  ASSERT_EQ(chain.getNumVoxels(), 1);
  OctreeBBoxIntersectIt a(chain, BoundingBox(0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f));
  OctreeRayIntersectIt b(chain, Ray(PointFlt(0.3f, 0.3f, -1), Vector(0, 0, 1)));
  OctreeSphereIntersectIt c(chain, Sphere(Point(0.3, 0.3, 0.3), 0.0));
  OctreeIntersectIt d(chain, makeFrustum(Point(0.3, 0.3, -1), Vector(0, 0, 1), 0.1, 0.1, 0.5, 3));
  for (Voxels const& got : {walkVoxels(a), walkVoxels(b), walkVoxels(c), walkVoxels(d)})
    EXPECT_EQ(got, Voxels{0});
}
