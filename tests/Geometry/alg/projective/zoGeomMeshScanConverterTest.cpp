#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "Geometry/alg/projective/zoGeomMeshScanConverter.h"

namespace {

using zoGeom::MeshScanConverter;
using zoGeom::MeshVertex;

struct Sample {
  int i, j;
  float b, c;
};

struct Collector {
  std::vector<Sample> samples;
  std::vector<std::pair<int, int>> boxes;
  static void point(void* u, int i, int j, float b, float c) {
    static_cast<Collector*>(u)->samples.push_back({i, j, b, c});
  }
  static void box(void* u, int cols, int rows) {
    static_cast<Collector*>(u)->boxes.push_back({cols, rows});
  }
};

MeshScanConverter withCollector(int w, int h, float m, Collector& c) {
  MeshScanConverter sc(w, h, m);
  sc.setPointSampleCB(&Collector::point, &c);
  sc.setTriangleCB(&Collector::box, &c);
  return sc;
}

TEST(MeshScanConverter, ThreeByThreeGridReportsTheHypotenuseSample) {
  // Samples at 0, 0.5, 1: the triangle (0,0) (1,0) (0,1) covers the six with i + j <= 2,
  // (1, 1) = (0.5, 0.5) on the hypotenuse included.
  Collector c;
  MeshScanConverter sc = withCollector(3, 3, 0.0f, c);
  EXPECT_EQ(sc.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)), 6);
  std::vector<std::pair<int, int>> got;
  for (Sample const& s : c.samples) {
    got.push_back({s.i, s.j});
    // b is the weight of (1,0), c of (0,1): the sample's x and y.
    EXPECT_NEAR(s.b, s.i * 0.5f, 1e-6f);
    EXPECT_NEAR(s.c, s.j * 0.5f, 1e-6f);
  }
  std::vector<std::pair<int, int>> const expected = {{0, 0}, {1, 0}, {2, 0},
                                                     {0, 1}, {1, 1}, {0, 2}};
  EXPECT_EQ(got, expected);
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(c.boxes[0], std::make_pair(3, 3));
}

TEST(MeshScanConverter, MarginPullsSamplesInward) {
  // Width 2, margin 0.5: samples at x = 0.25 and 0.75 (and y likewise), read back as weights.
  Collector c;
  MeshScanConverter sc = withCollector(2, 2, 0.5f, c);
  EXPECT_EQ(sc.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)), 3);
  for (Sample const& s : c.samples) {
    EXPECT_NEAR(s.b, 0.25f + 0.5f * s.i, 1e-6f);
    EXPECT_NEAR(s.c, 0.25f + 0.5f * s.j, 1e-6f);
  }
}

TEST(MeshScanConverter, RejectionsDegeneraciesAndAMissingCallback) {
  Collector c;
  MeshScanConverter sc = withCollector(5, 5, 0.0f, c);
  EXPECT_EQ(sc.scanTriangle(MeshVertex(0, 1.1f, 0), MeshVertex(1, 1.2f, 0), MeshVertex(0, 2, 0)),
            0);
  EXPECT_TRUE(c.boxes.empty());
  float const nan = std::nanf("");
  EXPECT_EQ(sc.scanTriangle(MeshVertex(nan, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)), 0);
  EXPECT_TRUE(c.boxes.empty());
  // Collinear corners: no sample, but the box is reported.
  EXPECT_EQ(sc.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(0.5f, 0.5f, 0), MeshVertex(1, 1, 0)),
            0);
  EXPECT_EQ(c.boxes.size(), 1u);
  EXPECT_TRUE(c.samples.empty());
  // Partly outside: clipped to the grid.
  EXPECT_EQ(sc.scanTriangle(MeshVertex(-1, -1, 0), MeshVertex(3, -1, 0), MeshVertex(-1, 3, 0)), 25);

  MeshScanConverter counting(3, 3, 0.0f);
  EXPECT_EQ(counting.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)),
            6);
  for (auto const& g :
       {std::make_tuple(0, 3, 0.0f), std::make_tuple(3, -2, 0.0f), std::make_tuple(1, 1, 0.0f),
        std::make_tuple(3, 3, nan), std::make_tuple(3, 3, -5.0f)}) {
    MeshScanConverter bad(std::get<0>(g), std::get<1>(g), std::get<2>(g));
    EXPECT_EQ(bad.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)), 0);
  }
  // One column and row with a margin: the sample at (0.5, 0.5).
  MeshScanConverter single(1, 1, 0.5f);
  EXPECT_EQ(single.scanTriangle(MeshVertex(0, 0, 0), MeshVertex(1, 0, 0), MeshVertex(0, 1, 0)), 1);
}

TEST(MeshScanConverter, AMarginAboveOneLosesNoRow) {
  // height 11, margin 2: row j at y = (j + 2) / 14. A.y = 0.2 puts the old first row at
  // floor(10 * 0.2) = 2, but row 1 at y = 3/14 = 0.214 lies inside the triangle.
  Collector c;
  MeshScanConverter sc = withCollector(11, 11, 2.0f, c);
  sc.scanTriangle(MeshVertex(0, 0.2f, 0), MeshVertex(1, 0.2f, 0), MeshVertex(0.5f, 1, 0));
  bool row1 = false;
  for (Sample const& s : c.samples)
    row1 = row1 || s.j == 1;
  EXPECT_TRUE(row1);
  // Row 0 at 2/14 = 0.143 lies below the triangle.
  for (Sample const& s : c.samples)
    EXPECT_GE(s.j, 1);
}

// Every sample against every triangle in double: samples more than tol inside (in grid units)
// must be reported with their weights, samples more than tol outside must not.
void checkAgainstBruteForce(int width, int height, float margin, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-0.25f, 1.25f), small(-0.05f, 0.05f);
  double const sx = width - 1 + 2.0 * margin, sy = height - 1 + 2.0 * margin;
  for (int trial = 0; trial < 300; ++trial) {
    MeshVertex a(u(rng), u(rng), 0), b, c;
    if (trial % 3 == 0) { // small triangles
      b = MeshVertex(a.x + small(rng), a.y + small(rng), 0);
      c = MeshVertex(a.x + small(rng), a.y + small(rng), 0);
    } else {
      b = MeshVertex(u(rng), u(rng), 0);
      c = MeshVertex(u(rng), u(rng), 0);
    }
    Collector col;
    MeshScanConverter sc = withCollector(width, height, margin, col);
    int const n = sc.scanTriangle(a, b, c);
    ASSERT_EQ(n, static_cast<int>(col.samples.size()));
    std::vector<int> hit(static_cast<std::size_t>(width * height), -1);
    for (std::size_t k = 0; k < col.samples.size(); ++k) {
      Sample const& s = col.samples[k];
      ASSERT_TRUE(s.i >= 0 && s.i < width && s.j >= 0 && s.j < height);
      ASSERT_EQ(hit[s.j * width + s.i], -1) << "sample reported twice";
      hit[s.j * width + s.i] = static_cast<int>(k);
    }
    // Corners in grid units.
    double const ax = a.x * sx - margin, ay = a.y * sy - margin;
    double const bx = b.x * sx - margin - ax, by = b.y * sy - margin - ay;
    double const cx = c.x * sx - margin - ax, cy = c.y * sy - margin - ay;
    double const den = bx * cy - by * cx;
    double const scale = std::sqrt(std::fabs(den));
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) {
        double const px = i - ax, py = j - ay;
        double const wb = (px * cy - py * cx) / den, wc = (bx * py - by * px) / den;
        double const inner = std::min(std::min(wb, wc), 1.0 - wb - wc) * scale;
        int const k = hit[j * width + i];
        double const tol = 1e-3;
        if (std::fabs(den) < 1e-3)
          continue; // nearly degenerate in grid units: either answer is right
        if (inner > tol) {
          ASSERT_GE(k, 0) << "missed sample " << i << "," << j << " trial " << trial;
          EXPECT_NEAR(col.samples[k].b, wb, 1e-3);
          EXPECT_NEAR(col.samples[k].c, wc, 1e-3);
        } else if (inner < -tol) {
          ASSERT_EQ(k, -1) << "extra sample " << i << "," << j << " trial " << trial;
        }
      }
  }
}

TEST(MeshScanConverter, MatchesBruteForceForMarginsZeroHalfAndTwo) {
  checkAgainstBruteForce(37, 23, 0.0f, 1);
  checkAgainstBruteForce(37, 23, 0.5f, 2);
  checkAgainstBruteForce(29, 41, 2.0f, 3);
}

TEST(MeshScanConverter, AFineGridMeshCoversEverySampleOfAFineGrid) {
  // 1000 x 1000 cells (2 M triangles of doubled area 1e-6) onto 2000 x 2000 samples: every
  // sample lies in some triangle (edges shared, both borders on samples).
  int const cells = 1000, n = 2000;
  std::vector<unsigned char> covered(static_cast<std::size_t>(n) * n, 0);
  struct Mark {
    static void cb(void* u, int i, int j, float, float) {
      static_cast<unsigned char*>(u)[static_cast<std::size_t>(j) * 2000 + i] = 1;
    }
  };
  MeshScanConverter sc(n, n, 0.0f);
  sc.setPointSampleCB(&Mark::cb, covered.data());
  long long total = 0;
  auto vtx = [&](int i, int j) {
    return MeshVertex(static_cast<float>(i) / cells, static_cast<float>(j) / cells, 0);
  };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      MeshVertex const a = vtx(i, j), b = vtx(i + 1, j), c = vtx(i, j + 1), d = vtx(i + 1, j + 1);
      total += sc.scanTriangle(a, b, d);
      total += sc.scanTriangle(a, d, c);
    }
  EXPECT_EQ(std::count(covered.begin(), covered.end(), 0), 0);
  EXPECT_GE(total, static_cast<long long>(n) * n);
}

} // namespace
