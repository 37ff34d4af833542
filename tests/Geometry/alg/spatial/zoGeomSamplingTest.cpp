#include "Geometry/alg/spatial/zoGeomSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace {

using zoLinear::Vector;
using zoLinear::VectorFlt;

std::vector<int> tableOf(zoGeom::HammersleyPermutation2 const& h) {
  return std::vector<int>(h.table, h.table + h.count);
}

TEST(HammersleyPermutation2, BitReversalTables) {
  zoGeom::HammersleyPermutation2 h;
  EXPECT_EQ(h.table, nullptr);
  EXPECT_EQ(h.count, 0);
  h.calculate(3);
  EXPECT_EQ(tableOf(h), std::vector<int>({0, 4, 2, 6, 1, 5, 3, 7}));
  h.calculate(0);
  EXPECT_EQ(tableOf(h), std::vector<int>({0}));
  // Every table is a permutation and its own inverse (reversing twice gives i back).
  for (int bits = 0; bits <= 15; ++bits) {
    h.calculate(bits);
    ASSERT_EQ(h.count, 1 << bits);
    std::vector<char> seen(h.count, 0);
    for (int i = 0; i < h.count; ++i) {
      int const r = h.table[i];
      ASSERT_TRUE(r >= 0 && r < h.count);
      EXPECT_FALSE(seen[r]);
      seen[r] = 1;
      EXPECT_EQ(h.table[r], i);
    }
  }
}

TEST(HammersleyPermutation2, BitsOutsideTheTableAreEmptyAndCopiesOwnTheirTable) {
  zoGeom::HammersleyPermutation2 h;
  for (int bits : {-1, 16, 31, 32, -100}) {
    h.calculate(4);
    h.calculate(bits);
    EXPECT_EQ(h.table, nullptr) << bits;
    EXPECT_EQ(h.count, 0) << bits;
  }
  h.calculate(3);
  zoGeom::HammersleyPermutation2 copy(h);
  zoGeom::HammersleyPermutation2 assigned;
  assigned.calculate(5);
  assigned = h;
  h.calculate(2); // frees the old table; the copies keep theirs
  EXPECT_EQ(tableOf(copy), std::vector<int>({0, 4, 2, 6, 1, 5, 3, 7}));
  EXPECT_EQ(tableOf(assigned), tableOf(copy));
  assigned = assigned;
  EXPECT_EQ(assigned.count, 8);
}

TEST(ScrambledHammersleySequence, FaureScrambledRadicalInverse) {
  zoGeom::ScrambledHammersleySequence s;
  struct Case {
    int base;
    std::vector<double> values;
  } const cases[] = {
      {3, {0, 1.0 / 3, 2.0 / 3, 1.0 / 9}},
      // i = 5 in base 5 is the digits 0, 1: 0 / 5 + perm(1) / 25 = 3 / 25.
      {5, {0, 0.6, 0.4, 0.2, 0.8, 0.12}},
      // i = 7 is the digits 0, 1: perm(1) / 49 = 2 / 49; i = 8 adds perm(1) / 7 = 2 / 7.
      {7, {0, 2.0 / 7, 5.0 / 7, 3.0 / 7, 1.0 / 7, 4.0 / 7, 6.0 / 7, 2.0 / 49, 2.0 / 7 + 2.0 / 49}},
  };
  for (Case const& c : cases) {
    s.calculate(c.base, (int)c.values.size());
    ASSERT_EQ(s.count, (int)c.values.size());
    EXPECT_EQ(s.base, c.base);
    for (int i = 0; i < s.count; ++i)
      EXPECT_EQ(s.values[i], (float)c.values[i]) << c.base << " " << i;
  }
}

TEST(ScrambledHammersleySequence, UnsupportedInputIsEmptyAndCopiesOwnTheirValues) {
  zoGeom::ScrambledHammersleySequence s;
  for (int base : {0, 1, 2, 4, 11, -3}) {
    s.calculate(5, 10);
    s.calculate(base, 10);
    EXPECT_EQ(s.values, nullptr) << base;
    EXPECT_EQ(s.count, 0) << base;
    EXPECT_EQ(s.base, 0) << base;
  }
  s.calculate(7, -5);
  EXPECT_EQ(s.values, nullptr);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.base, 7);

  s.calculate(3, 4);
  zoGeom::ScrambledHammersleySequence copy(s), assigned;
  assigned.calculate(5, 3);
  assigned = s;
  s.calculate(5, 1);
  ASSERT_EQ(copy.count, 4);
  ASSERT_EQ(assigned.count, 4);
  EXPECT_EQ(copy.values[3], 1.0f / 9);
  EXPECT_EQ(assigned.values[2], 2.0f / 3);
  EXPECT_EQ(assigned.base, 3);
}

TEST(SphereMaps, KnownPointsAndPoles) {
  VectorFlt v;
  zoGeom::mapSphericalToUniformCartesian(0, 1, v);
  EXPECT_NEAR((Vector(v) - Vector(0, 0, 1)).length(), 0.0, 1e-6);
  zoGeom::mapSphericalToUniformCartesian(0.25f, 0.5f, v);
  EXPECT_NEAR((Vector(v) - Vector(0, 1, 0)).length(), 0.0, 1e-6);
  float s = -1, t = -1;
  zoGeom::mapUniformCartesianToSpherical(v, s, t);
  EXPECT_NEAR(s, 0.25f, 1e-6f);
  EXPECT_NEAR(t, 0.5f, 1e-6f);
  // The poles give s = 0; a z rounded past +-1 is still the pole, not NaN.
  struct Case {
    VectorFlt v;
    float t;
  } const poles[] = {
      {{0, 0, 1}, 1}, {{0, 0, -1}, 0}, {{0, 0, 1.0000001f}, 1}, {{1e-8f, 0, -1.0000001f}, 0}};
  for (Case const& c : poles) {
    zoGeom::mapUniformCartesianToSpherical(c.v, s, t);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, c.t);
  }
}

TEST(SphereMaps, RoundTripsAwayFromThePoles) {
  for (int i = 0; i < 50; ++i)
    for (int j = 1; j < 50; ++j) {
      float const s = i / 50.0f, t = j / 50.0f;
      VectorFlt v;
      zoGeom::mapSphericalToUniformCartesian(s, t, v);
      EXPECT_NEAR(v.length(), 1.0f, 1e-6f);
      float s2, t2;
      zoGeom::mapUniformCartesianToSpherical(v, s2, t2);
      // s wraps at 1; its error grows as 1 / sin(theta) towards the poles.
      float ds = std::fabs(s2 - s);
      ds = std::fmin(ds, 1.0f - ds);
      EXPECT_LT(ds, 1e-5f) << s << " " << t;
      EXPECT_NEAR(t2, t, 1e-6f) << s << " " << t;
    }
}

// Hammersley points (i / N, reversed(i) / N) mapped to the sphere: z = 2t - 1 takes every value
// j / N exactly once, so the share of points in the cap z >= 1 - h is h / 2 within 1 / N (the 1D
// discrepancy), and the mean is near the centre.
TEST(SphereMaps, MappedHammersleyPointsAreUniform) {
  zoGeom::HammersleyPermutation2 h;
  h.calculate(12);
  int const n = h.count;
  Vector mean;
  std::vector<float> z(n);
  for (int i = 0; i < n; ++i) {
    VectorFlt v;
    zoGeom::mapSphericalToUniformCartesian((float)i / n, (float)h.table[i] / n, v);
    mean += Vector(v);
    z[i] = v.z;
  }
  mean /= n;
  // log2(N) / N bounds the 2D discrepancy of the Hammersley set up to a small constant.
  EXPECT_LT(mean.length(), 4.0 * 12 / n);
  for (double cap : {0.05, 0.3, 1.0, 1.7}) {
    int inside = 0;
    for (float zi : z)
      inside += zi >= 1 - cap - 1e-6 ? 1 : 0;
    EXPECT_NEAR((double)inside / n, cap / 2, 1.5 / n) << cap;
  }
}

TEST(SphereMaps, CapMap) {
  for (float s : {0.0f, 0.3f, 0.9f}) {
    VectorFlt v;
    zoGeom::mapSphericalCapToUniformCartesian(s, 1, 1, v);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_NEAR(v.length(), 1.0f, 1e-6f);
    for (float c : {0.1f, 1.0f, 2.0f}) {
      zoGeom::mapSphericalCapToUniformCartesian(s, 0, c, v);
      EXPECT_EQ(v, VectorFlt(0, 0, 1));
      zoGeom::mapSphericalCapToUniformCartesian(s, 0.7f, c, v);
      EXPECT_NEAR(v.length(), 1.0f, 1e-6f);
      EXPECT_NEAR(v.z, 1 - 0.7f * c, 1e-6f);
    }
  }
}

TEST(RandomDirections, SeededDrawOrder) {
  // The draws go z, y, x; tries leaving the shell 0.01 <= L < 1 are redrawn.
  srand48(12345);
  std::vector<Vector> expect;
  while (expect.size() < 20) {
    double const r1 = drand48(), r2 = drand48(), r3 = drand48();
    Vector const p(2 * r3 - 1, 2 * r2 - 1, 2 * r1 - 1);
    double const l2 = p.length2();
    if (l2 >= 1 || l2 < 0.01)
      continue;
    expect.push_back(p / std::sqrt(l2));
  }
  srand48(12345);
  for (Vector const& e : expect) {
    Vector v;
    zoGeom::randomUnitVector(v);
    EXPECT_NEAR((v - e).length(), 0.0, 1e-15);
  }

  Vector const n(0.3, -1, 2);
  std::vector<Vector> none;
  zoGeom::computeHemisphereVectors(n, none);
  EXPECT_TRUE(none.empty());
  srand48(7);
  std::vector<Vector> dirs(100);
  zoGeom::computeHemisphereVectors(n, dirs);
  srand48(7);
  for (Vector const& d : dirs) {
    EXPECT_GE(zoLinear::dot(d, n), 0.0);
    EXPECT_NEAR(d.length(), 1.0, 1e-15);
    Vector r;
    zoGeom::randomUnitVector(r);
    EXPECT_EQ(d, zoLinear::dot(r, n) < 0 ? -r : r);
  }
}

} // namespace
