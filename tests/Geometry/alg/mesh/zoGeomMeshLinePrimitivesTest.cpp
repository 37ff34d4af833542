/*
 * Builds boxes, segments, arcs, circles, infinite lines and point strips into a CompactMesh and
 * compares the result with values worked out by hand. Each test calls a builder, then reads back
 * vertices, lines or strips, and UVs or named attributes where the builder writes them. Counts are
 * asserted before elements are indexed, so a wrong size ends the test instead of reading past an
 * array. Several tests build into the same mesh repeatedly, so a builder must also replace what an
 * earlier call left there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "Geometry/alg/mesh/zoGeomMeshLinePrimitives.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "support/zoTestMeshCheck.h"

using namespace zoGeom;
using zoGeomTest::expectVertex;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Returns a copy, so the result stays valid after the mesh is rebuilt. A null pointer gives an
// empty vector.
zo::vector<int> stripPoints(CompactMesh const& m) {
  int const* p = m.getLineStripPoints();
  return p ? zo::vector<int>(p, p + m.getNumLineStripPoints()) : zo::vector<int>();
}

// A missing attribute, or one that is not one-dimensional, gives NAN. NAN equals nothing, so the
// caller's EXPECT_EQ fails instead of a null pointer being read. The index k is not checked.
float attribute(CompactMesh const& m, char const* name, int k) {
  MeshAttributes const* a = m.getAttributes(zoString::CString(name));
  return a && a->getDimension() == 1 ? a->element(k)[0] : NAN;
}

} // namespace

TEST(MeshLinePrimitives, BoxEdgesCoverEveryEdgeOnce) {
  CompactMesh m;
  constructBoxEdgeLineStrips(BoundingBox(0, 0, 0, 1, 2, 3), m);
  ASSERT_EQ(m.getNumVertices(), 8);
  // A corner's index holds one bit per axis: bit 0 picks the maximum x, bit 1 y, bit 2 z. Corner 5
  // is binary 101, so (1, 0, 3); corner 6 is 110, so (0, 2, 3).
  expectVertex(m, 5, 1, 0, 3);
  expectVertex(m, 6, 0, 2, 3);
  ASSERT_EQ(m.getNumLineStrips(), 4);
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(m.getLineStripLengths()[s], 4);
  zo::vector<int> const p = stripPoints(m);
  EXPECT_EQ(zo::vector<int>(p.begin() + 4, p.begin() + 8), (zo::vector<int>{2, 0, 4, 5}));
  // The 12 segments are the 12 box edges: corner pairs that differ in exactly one bit.
  std::set<std::pair<int, int>> edges;
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 3; ++k) {
      int const a = p[4 * s + k], b = p[4 * s + k + 1];
      int const diff = a ^ b;
      EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << a << "-" << b;
      // Storing the smaller corner first makes an edge walked in either direction the same entry.
      // Four strips of three segments insert 12 pairs, so a set of 12 means no edge was repeated.
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  EXPECT_EQ(edges.size(), 12u);
}

TEST(MeshLinePrimitives, SegmentsAndTheirParameters) {
  CompactMesh m;
  constructLineSegment(zoLinear::Point(1, 2, 3), zoLinear::Point(-4, 5, 6), m);
  ASSERT_EQ(m.getNumVertices(), 2);
  ASSERT_EQ(m.getNumLines(), 1);
  expectVertex(m, 1, -4, 5, 6);
  EXPECT_TRUE(m.getLines()[0][0] == 0 && m.getLines()[0][1] == 1);

  // The parameters do not trim the segment: its ends stay at the base point and at base plus
  // direction, z = 1 and z = 3. Trimming would give 1.5 and 2.5. The two values are only stored,
  // in "T".
  constructLineSegment(zoLinear::ParamLine(zoLinear::Point(1, 1, 1), zoLinear::Vector(0, 0, 2)), m,
                       0.25f, 0.75f);
  expectVertex(m, 0, 1, 1, 1);
  expectVertex(m, 1, 1, 1, 3);
  EXPECT_EQ(attribute(m, "T", 0), 0.25f);
  EXPECT_EQ(attribute(m, "T", 1), 0.75f);
}

TEST(MeshLinePrimitives, ArcCountsAndEndPoints) {
  struct Case {
    float start, end;
    int perHalfTurn, axis;
    int lines;
  };
  Case const cases[] = {
      {0.0f, float(kPi), 4, 2, 4},
      {0.0f, float(kPi / 2), 1, 2, 0}, // too short: a point
      {1.0f, 0.5f, 8, 0, 0},           // end below start: a point
      {-1.0f, 2.0f, 10, 1, 9},         // 3 / pi * 10 = 9.55
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.lines);
    CompactMesh m;
    zoLinear::Point const centre(1, -2, 3);
    double const ctr[3] = {1, -2, 3};
    float const radius = 2.0f;
    constructArc(centre, radius, c.start, c.end, c.axis, c.perHalfTurn, m);
    ASSERT_EQ(m.getNumLines(), c.lines);
    // An arc reduced to a point still has one vertex, with no lines.
    ASSERT_EQ(m.getNumVertices(), c.lines + 1);
    for (int i = 0; i < c.lines; ++i)
      EXPECT_TRUE(m.getLines()[i][0] == i && m.getLines()[i][1] == i + 1);
    // The two axes following the arc's axis in cyclic order carry cosine and sine. For axis 1 they
    // are z and x, so swapping them would reverse the direction of travel.
    int const a1 = (c.axis + 1) % 3, a2 = (c.axis + 2) % 3;
    for (int i = 0; i <= c.lines; ++i) {
      MeshVertex const& p = m.getVertices()[i];
      // Exact comparison: the coordinate along the axis is the centre's own and must not pick up
      // rounding.
      EXPECT_EQ(p[c.axis], float(ctr[c.axis]));
      EXPECT_NEAR(std::hypot(p[a1] - ctr[a1], p[a2] - ctr[a2]), radius, 1e-5);
    }
    // The last vertex lies exactly at the end angle, evenly spaced ones before it.
    MeshVertex const& last = m.getVertices()[c.lines];
    EXPECT_NEAR(last[a1], ctr[a1] + radius * std::cos(c.end), 1e-5);
    EXPECT_NEAR(last[a2], ctr[a2] + radius * std::sin(c.end), 1e-5);
    // Skips arcs without an interior vertex, and keeps the division below away from zero.
    if (c.lines > 1) {
      MeshVertex const& v1 = m.getVertices()[1];
      // The whole segments are stretched to fill the sweep. In the last case the step is 3 / 9 =
      // 0.333, not pi / 10 = 0.314, so vertex 1 lies at -0.667.
      double const theta = c.start + (c.end - c.start) / c.lines;
      EXPECT_NEAR(v1[a1], ctr[a1] + radius * std::cos(theta), 1e-5);
      EXPECT_NEAR(v1[a2], ctr[a2] + radius * std::sin(theta), 1e-5);
    }
  }
  CompactMesh half;
  constructArc(zoLinear::Point(0, 0, 0), 1.0f, 0.0f, float(kPi), 2, 4, half);
  expectVertex(half, 2, 0, 1, 0, 1e-6f);
  CompactMesh quarter;
  constructArc(zoLinear::Point(0, 0, 0), 1.0f, 0.0f, float(kPi / 2), 2, 1, quarter);
  // The single point of a too short arc lies at the end angle; the start angle would give (1, 0,
  // 0).
  expectVertex(quarter, 0, 0, 1, 0, 1e-6f);
}

TEST(MeshLinePrimitives, CircleClosesThroughADuplicate) {
  CompactMesh m;
  constructCircle(zoLinear::Point(0, 0, 0), 1.0f, 2, 4, m);
  ASSERT_EQ(m.getNumVertices(), 5);
  EXPECT_EQ(stripPoints(m), (zo::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(m.getLineStripLengths()[0], 5);
  // Vertex 1 is a quarter turn on, at (0, 1): u = 0 / 2 + 0.5 and v = 1 / 2 + 0.5.
  EXPECT_NEAR(m.getUVs()[1].u, 0.5f, 1e-6f);
  EXPECT_NEAR(m.getUVs()[1].v, 1.0f, 1e-6f);
  // The closing vertex must match the first exactly, since a sine evaluated at a rounded 2 pi is
  // not quite zero.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(m.getVertices()[4][k], m.getVertices()[0][k]);

  // Off the origin, on each axis: the points are on the circle and the UVs map it onto the
  // unit square.
  for (int axis = 0; axis < 3; ++axis) {
    double const ctr[3] = {10, -20, 30};
    constructCircle(zoLinear::Point(10, -20, 30), 3.0f, axis, 12, m);
    ASSERT_EQ(m.getNumVertices(), 13);
    int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    for (int i = 0; i <= 12; ++i) {
      MeshVertex const& p = m.getVertices()[i];
      EXPECT_EQ(p[axis], float(ctr[axis]));
      EXPECT_NEAR(std::hypot(p[a1] - ctr[a1], p[a2] - ctr[a2]), 3.0, 1e-5);
      EXPECT_NEAR(m.getUVs()[i].u, (p[a1] - ctr[a1]) / 6.0 + 0.5, 1e-5);
      EXPECT_NEAR(m.getUVs()[i].v, (p[a2] - ctr[a2]) / 6.0 + 0.5, 1e-5);
    }
  }
  CompactMesh untouched;
  constructCircle(zoLinear::Point(0, 0, 0), 1.0f, 2, 0, untouched);
  // Axis 3 is outside 0 to 2 and, like zero segments, must add nothing.
  constructCircle(zoLinear::Point(0, 0, 0), 1.0f, 3, 8, untouched);
  EXPECT_EQ(untouched.getNumVertices(), 0);
}

TEST(MeshLinePrimitives, ArcsAndCirclesOfMoreThanTwoToThe24VerticesLeaveMeshUnchanged) {
  zoLinear::Point const o(0, 0, 0);
  struct Case {
    char const* name;
    std::function<void(CompactMesh&)> build;
  };
  // A circle or arc of 2^24 segments needs 2^24 + 1 vertices, just over the limit. In the INT_MAX
  // sweep, float(pi) / pi pushes the count about 60 past INT_MAX, so it must be checked before
  // conversion to int.
  Case const cases[] = {
      // float(pi) is above pi, so the count is a little over 2^24 and trunc gives 2^24 lines.
      {"half turn of 2^24 segments",
       [&](CompactMesh& m) { constructArc(o, 1.0f, 0.0f, float(kPi), 2, 1 << 24, m); }},
      {"long sweep, few segments per half turn", // 1e6 / pi * 100 = 3.2e7 lines
       [&](CompactMesh& m) { constructArc(o, 1.0f, 0.0f, 1e6f, 2, 100, m); }},
      {"sweep of INT_MAX segments",
       [&](CompactMesh& m) { constructArc(o, 1.0f, 0.0f, float(kPi), 0, INT_MAX, m); }},
      {"circle of 2^24 segments", [&](CompactMesh& m) { constructCircle(o, 1.0f, 2, 1 << 24, m); }},
      {"circle of INT_MAX - 1 segments",
       [&](CompactMesh& m) { constructCircle(o, 1.0f, 1, INT_MAX - 1, m); }},
  };
  CompactMesh m;
  constructCircle(o, 1.0f, 2, 6, m); // vertices, UVs and a strip
  m.resizeLineArray(2);
  m.getLines()[1].set(3, 4);
  zo::vector<int> const strip = stripPoints(m);
  // The same mesh goes through all the cases, so each one must leave the circle and the added
  // lines intact for the next.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(m);
    ASSERT_EQ(m.getNumVertices(), 7);
    ASSERT_EQ(m.getNumLines(), 2);
    EXPECT_EQ(m.getLines()[1][0], 3);
    EXPECT_EQ(stripPoints(m), strip);
    // Vertex 1 of the six-segment circle sits at 60 degrees, (0.5, 0.866), which gives v = 0.933.
    expectVertex(m, 1, 0.5f, std::sqrt(0.75f), 0, 1e-6f);
    EXPECT_NEAR(m.getUVs()[1].v, std::sqrt(0.75f) * 0.5f + 0.5f, 1e-6f);
  }
}

TEST(MeshLinePrimitives, InfiniteLineUsesPointsAtInfinity) {
  zo::Reference<CompactMesh> m =
      constructInfiniteLine(zoLinear::Line(zoLinear::Point(1, 2, 3), zoLinear::Vector(2, 0, 0)));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->getNumVertices(), 3);
  // The ends are unit directions, not positions: (2, 0, 0) is normalised and appears negated
  // first, then as is. Their W of 0 marks them as points at infinity, while the finite point has W
  // = 1.
  expectVertex(*m, 0, -1, 0, 0);
  expectVertex(*m, 1, 1, 2, 3);
  expectVertex(*m, 2, 1, 0, 0);
  ASSERT_EQ(m->getNumLines(), 2);
  EXPECT_TRUE(m->getLines()[0][0] == 0 && m->getLines()[0][1] == 1);
  EXPECT_TRUE(m->getLines()[1][0] == 1 && m->getLines()[1][1] == 2);
  EXPECT_EQ(attribute(*m, "W", 0), 0.0f);
  EXPECT_EQ(attribute(*m, "W", 1), 1.0f);
  EXPECT_EQ(attribute(*m, "W", 2), 0.0f);
}

TEST(MeshLinePrimitives, LineStripsOfEachPointType) {
  zo::vector<zoLinear::Point> const p3 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  zo::vector<zoLinear::Point2> const p2 = {{1, 2}, {4, 5}, {7, 8}};
  zo::vector<zoLinear::Point2Flt> const pf = {{1, 2}, {4, 5}, {7, 8}};
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    zo::Reference<CompactMesh> const meshes[3] = {constructLineStrip(p3, closed),
                                                  constructLineStrip(p2, closed),
                                                  constructLineStrip(pf, closed)};
    for (int kind = 0; kind < 3; ++kind) {
      CompactMesh const& m = *meshes[kind];
      // Closing appends a copy of the first point as vertex 3, yet the strip returns to index 0.
      // The circle's strip instead ends on its duplicate vertex.
      ASSERT_EQ(m.getNumVertices(), closed ? 4 : 3);
      EXPECT_EQ(stripPoints(m),
                closed ? (zo::vector<int>{0, 1, 2, 0}) : (zo::vector<int>{0, 1, 2}));
      EXPECT_EQ(m.getLineStripLengths()[0], closed ? 4 : 3);
      // Two-dimensional points are placed at z = 0.
      expectVertex(m, 1, 4, 5, kind == 0 ? 6 : 0);
      if (closed)
        expectVertex(m, 3, 1, 2, kind == 0 ? 3 : 0);
    }
  }
  // Fewer than two points give a null reference, even when closing is requested.
  EXPECT_FALSE(constructLineStrip(zo::vector<zoLinear::Point>{{1, 2, 3}}, true));
  EXPECT_FALSE(constructLineStrip(zo::vector<zoLinear::Point2>{}, false));
  EXPECT_FALSE(constructLineStrip(zo::vector<zoLinear::Point2Flt>{{1, 2}}, false));
}
