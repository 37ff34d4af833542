#include "Geometry/alg/planar/zoGeomMergeSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomPolyline.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"

namespace {

using zoGeom::MergeSegments;
using zoGeom::Polyline;
using zoGeom::Segment;
using zoLinear::Point;

Segment seg(float ax, float ay, float az, float bx, float by, float bz) {
  float const a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
  return Segment(a, b);
}

using Lines = zo::vector<zo::Reference<Polyline>>;

Lines merge(std::deque<Segment> const& s, float tol) {
  Lines out;
  MergeSegments()(out, s, tol);
  return out;
}

void expectPoints(Polyline const& p, std::vector<Point> const& pts) {
  ASSERT_EQ(p.getNumVertices(), (int)pts.size());
  for (int i = 0; i < p.getNumVertices(); ++i) {
    EXPECT_EQ(p.getVertex(i).pos, pts[(size_t)i]) << i;
    EXPECT_EQ(p.getVertex(i).param, i);
  }
}

TEST(MergeSegments, SmallFixtures) {
  // The middle segment points the other way and is attached by its nearer end.
  Lines out = merge({seg(0, 0, 0, 1, 0, 0), seg(2, 0, 0, 1, 0, 0), seg(2, 0, 0, 3, 0, 0)}, 0.1f);
  ASSERT_EQ(out.size(), 1u);
  expectPoints(*out[0], {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_FALSE(out[0]->getClosed());

  // A reversed duplicate of the chain's last segment is dropped.
  out = merge({seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 0, 0, 0)}, 0.1f);
  ASSERT_EQ(out.size(), 1u);
  expectPoints(*out[0], {{0, 0, 0}, {1, 0, 0}});

  // Tolerance 10 bounds the squared distance by 2 x 10 = 20: an end 5 away (25) stays apart,
  // one 4 away (16) is attached.
  out = merge({seg(-10, 0, 0, 0, 0, 0), seg(5, 0, 0, 20, 0, 0)}, 10.0f);
  EXPECT_EQ(out.size(), 2u);
  out = merge({seg(-10, 0, 0, 0, 0, 0), seg(4, 0, 0, 20, 0, 0)}, 10.0f);
  ASSERT_EQ(out.size(), 1u);
  expectPoints(*out[0], {{-10, 0, 0}, {0, 0, 0}, {20, 0, 0}});

  // Unrelated segments: one polyline each, in list order; the output is cleared first.
  out = merge({seg(5, 5, 5, 6, 5, 5), seg(0, 0, 0, 0, 1, 0)}, 0.1f);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->getVertex(0).pos, Point(5, 5, 5));
  EXPECT_EQ(out[1]->getVertex(0).pos, Point(0, 0, 0));
  MergeSegments()(out, {}, 0.1f);
  EXPECT_TRUE(out.empty());

  // A tolerance that is negative or NaN joins nothing: one polyline per segment. A segment with
  // a NaN end joins by its finite end; no search finds the NaN one, so the chain ends there.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  for (float tol : {-1.0f, nan}) {
    out = merge({seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0, 0)}, tol);
    EXPECT_EQ(out.size(), 2u) << tol;
  }
  out = merge({seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, nan, 0, 0), seg(1, 0, 0, 2, 0, 0)}, 0.1f);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0]->getNumVertices(), 3);
  EXPECT_EQ(out[0]->getVertex(1).pos, Point(1, 0, 0));
  EXPECT_TRUE(std::isnan(out[0]->getVertex(2).pos.x));
  expectPoints(*out[1], {{1, 0, 0}, {2, 0, 0}});
}

// The chain grows at its front first: from the middle segment of a run, both directions.
TEST(MergeSegments, GrowsBothEnds) {
  Lines const out =
      merge({seg(1, 0, 0, 2, 0, 0), seg(3, 0, 0, 2, 0, 0), seg(0, 0, 0, 1, 0, 0)}, 0.1f);
  ASSERT_EQ(out.size(), 1u);
  expectPoints(*out[0], {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

// The boundary edges of a mesh: edges used by one triangle, as segments.
std::vector<Segment> boundaryEdges(zoGeom::CompactMesh const& m, double& shortest) {
  std::map<std::pair<int, int>, int> uses;
  int const* t = m.getTrianglesRaw();
  for (int i = 0; i < m.getNumTriangles(); ++i)
    for (int k = 0; k < 3; ++k) {
      int const a = t[3 * i + k], b = t[3 * i + (k + 1) % 3];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  float const* v = m.getVerticesRaw();
  std::vector<Segment> out;
  shortest = 1e300;
  for (auto const& e : uses)
    if (e.second == 1) {
      out.emplace_back(v + 3 * e.first.first, v + 3 * e.first.second);
      shortest = std::min(
          shortest,
          zoLinear::distance(
              Point(v[3 * e.first.first], v[3 * e.first.first + 1], v[3 * e.first.first + 2]),
              Point(v[3 * e.first.second], v[3 * e.first.second + 1], v[3 * e.first.second + 2])));
    }
  return out;
}

// Shuffled and half reversed, the boundary edges chain back into their loops: each polyline
// closes on itself and uses every segment exactly once.
TEST(MergeSegments, MeshBoundariesChainIntoClosedLoops) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* name;
    size_t edges, loops;
  } const cases[] = {{"mech-holes-shark.obj", 304, 4}, {"mannequin-devil.obj", 64, 1}};
  std::mt19937 rng(1);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    zoGeom::CompactMesh m;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(c.name), m));
    double shortest = 0;
    std::vector<Segment> edges = boundaryEdges(m, shortest);
    ASSERT_EQ(edges.size(), c.edges);
    std::shuffle(edges.begin(), edges.end(), rng);
    std::map<std::vector<float>, int> count; // segment, ends in sorted order -> uses
    auto key = [](float const* p, float const* q) {
      std::vector<float> a(p, p + 3), b(q, q + 3);
      if (b < a)
        std::swap(a, b);
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    std::deque<Segment> in;
    for (size_t i = 0; i < edges.size(); ++i) {
      Segment s = edges[i];
      if (i % 2)
        s = Segment(edges[i].b, edges[i].a);
      in.push_back(s);
      count[key(s.a, s.b)] = 0;
    }
    Lines const out = merge(in, static_cast<float>(0.25 * shortest));
    ASSERT_EQ(out.size(), c.loops);
    size_t used = 0;
    for (auto const& p : out) {
      int const n = p->getNumVertices();
      ASSERT_GE(n, 4);
      EXPECT_EQ(p->getVertex(0).pos, p->getVertex(n - 1).pos);
      for (int i = 1; i < n; ++i) {
        float a[3], b[3];
        for (int k = 0; k < 3; ++k) {
          a[k] = static_cast<float>(p->getVertex(i - 1).pos[k]);
          b[k] = static_cast<float>(p->getVertex(i).pos[k]);
        }
        auto it = count.find(key(a, b));
        ASSERT_TRUE(it != count.end());
        EXPECT_EQ(++it->second, 1);
        ++used;
      }
    }
    EXPECT_EQ(used, c.edges);
  }
}

} // namespace
