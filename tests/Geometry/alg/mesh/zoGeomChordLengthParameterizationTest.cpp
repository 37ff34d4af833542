#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Geometry/alg/mesh/zoGeomChordLengthParameterization.h"
#include "Geometry/defs/zoGeomGridMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "support/zoTestMeshListener.h"

using namespace zoGeom;
using zoLinear::Point2;
using zoLinear::Range2d;

namespace {

// A grid of C columns and R rows with vertex (row i, column j) at position(i, j).
template <class F> GridMesh makeGrid(int C, int R, F&& position) {
  GridMesh grid(C, R);
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < C; ++j)
      grid.getVertices()[grid.getIndex(i, j)] = position(i, j);
  return grid;
}

MeshAttributes uvs(std::vector<float> const& values) {
  MeshAttributes a("in", 2, static_cast<int>(values.size() / 2));
  std::copy(values.begin(), values.end(), a.getData());
  return a;
}

// (u, v) of element k of a two-component attribute.
std::pair<float, float> at(MeshAttributes const& a, int k) {
  return {a.element(k)[0], a.element(k)[1]};
}

// The position of raster sample (i, j) in the unit square, as the scan converter places it.
std::pair<double, double> samplePosition(int i, int j, int width, int height, float margin) {
  return {(i + double(margin)) / (width - 1 + 2.0 * margin),
          (j + double(margin)) / (height - 1 + 2.0 * margin)};
}

// Inverts onto a raster, then maps every written sample forward again: each must come back to
// its own position within tol. Unwritten samples keep the sentinel; returns their count.
int roundTrip(GridMesh const& grid, Range2d const& range, int width, int height, float margin,
              double tol) {
  ChordLengthParameterization p;
  p.measureChordLengths(grid, range);
  float const sentinel = -1e30f;
  MeshAttributes raster("raster", 2, width * height);
  std::fill(raster.getData(), raster.getData() + 2 * width * height, sentinel);
  p.invertChordLengthMapping(width, height, margin, raster);
  MeshAttributes back("back", 2, width * height);
  p.createChordLengthMapping(raster, back);
  int missed = 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      int const k = i + j * width;
      if (raster.element(k)[0] == sentinel) {
        ++missed;
        continue;
      }
      auto const expected = samplePosition(i, j, width, height, margin);
      EXPECT_NEAR(back.element(k)[0], expected.first, tol) << i << ", " << j;
      EXPECT_NEAR(back.element(k)[1], expected.second, tol) << i << ", " << j;
    }
  return missed;
}

} // namespace

TEST(ChordLengthParameterization, AttributeName) {
  EXPECT_STREQ(ChordLengthParameterization::attrName.c_str(), "ChordLengthUVs");
}

TEST(ChordLengthParameterization, EvenlySpacedGridMapsLinearly) {
  // Columns 2 apart and rows 3 apart: every u table row is j / 4 and every v column i / 3, so
  // the bilinear mapping is ((s - u low) / du, (t - v low) / dv) inside the range and the same
  // formula carries on outside it.
  GridMesh grid = makeGrid(5, 4, [](int i, int j) { return MeshVertex(2.0f * j, 3.0f * i, 1); });
  Range2d const range(Point2(-1, -2), Point2(3, 4));
  ChordLengthParameterization p;
  p.measureChordLengths(grid, range);
  std::vector<float> const in{-1, -2, 3, 4, 0.3f, 1.7f, 2.9f, -0.5f, 3, 1, 5, 10, -3, -2};
  MeshAttributes const a = uvs(in);
  MeshAttributes out("out", 2, a.getNumElements());
  p.createChordLengthMapping(a, out);
  for (int k = 0; k < a.getNumElements(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(at(out, k).first, (in[2 * k] + 1) / 4.0, 1e-6);
    EXPECT_NEAR(at(out, k).second, (in[2 * k + 1] + 2) / 6.0, 1e-6);
  }
  // Element 4 sits at u high: the last cell, all weight on its right corners, exactly 1.
  EXPECT_EQ(at(out, 4).first, 1.0f);
  // Outside: (5, 10) -> (1.5, 2), (-3, -2) -> (-0.5, 0).
  EXPECT_FLOAT_EQ(at(out, 5).first, 1.5f);
  EXPECT_FLOAT_EQ(at(out, 5).second, 2.0f);
  EXPECT_FLOAT_EQ(at(out, 6).first, -0.5f);
}

TEST(ChordLengthParameterization, UnevenRowsAndDegenerateRows) {
  // Row 0 has columns at x = 0, 1, 4 (lengths 1 and 3: u = 0, 1/4, 1); row 1 at x = 0, 3, 4
  // (u = 0, 3/4, 1). Range (0, 0)-(2, 1), so du = 1: (1, 0) is column 1 of row 0 -> u = 1/4,
  // (1, 1) column 1 of row 1 -> 3/4, and (1, 0.5) halfway -> 1/2.
  float const xs[2][3] = {{0, 1, 4}, {0, 3, 4}};
  GridMesh grid = makeGrid(3, 2, [&](int i, int j) { return MeshVertex(xs[i][j], float(i), 0); });
  ChordLengthParameterization p;
  p.measureChordLengths(grid, Range2d(Point2(0, 0), Point2(2, 1)));
  MeshAttributes const a = uvs({1, 0, 1, 1, 1, 0.5f});
  MeshAttributes out("out", 2, 3);
  p.createChordLengthMapping(a, out);
  EXPECT_NEAR(at(out, 0).first, 0.25, 1e-6);
  EXPECT_NEAR(at(out, 1).first, 0.75, 1e-6);
  EXPECT_NEAR(at(out, 2).first, 0.5, 1e-6);

  // A row whose points all coincide keeps its zeros: u is 0 all along it.
  GridMesh flat =
      makeGrid(3, 2, [](int i, int j) { return MeshVertex(i ? float(j) : 7.0f, float(i), 0); });
  p.measureChordLengths(flat, Range2d(Point2(0, 0), Point2(2, 1)));
  MeshAttributes const b = uvs({0.5f, 0, 2, 0, 2, 1});
  MeshAttributes flatOut("out", 2, 3);
  p.createChordLengthMapping(b, flatOut);
  EXPECT_EQ(at(flatOut, 0).first, 0.0f);
  EXPECT_EQ(at(flatOut, 1).first, 0.0f);
  EXPECT_NEAR(at(flatOut, 2).first, 1.0, 1e-6);
}

TEST(ChordLengthParameterization, InverseThenForwardGivesBackEachSample) {
  Range2d const range(Point2(-1, 0.5), Point2(2, 3));
  // Evenly spaced: the chord layout is the uniform grid, so the round trip is exact up to float
  // rounding, and every sample lies in some cell.
  GridMesh even = makeGrid(4, 6, [](int i, int j) { return MeshVertex(1.5f * j, 0.5f * i, 2); });
  for (float margin : {0.0f, 0.5f}) {
    SCOPED_TRACE(margin);
    EXPECT_EQ(roundTrip(even, range, 17, 13, margin, 1e-5), 0);
  }
  // Uneven (offsets below half a spacing keep every cell unfolded): the forward mapping is
  // bilinear and the inverse piecewise linear over the cell's two triangles, so they agree
  // within a cell of the chord layout: at most the largest table step, here under 0.5 / 4.
  GridMesh uneven = makeGrid(5, 5, [](int i, int j) {
    return MeshVertex(j + 0.3f * ((i + j) % 2), i + 0.25f * ((i * j) % 3 == 1), 0.1f * i * j);
  });
  EXPECT_EQ(roundTrip(uneven, range, 23, 19, 0.25f, 0.15), 0);
}

TEST(ChordLengthParameterization, BadSizesLeaveEverythingAsItWas) {
  GridMesh grid = makeGrid(3, 3, [](int i, int j) { return MeshVertex(float(j), float(i), 0); });
  ChordLengthParameterization p;
  p.measureChordLengths(grid, Range2d(Point2(0, 0), Point2(1, 1)));

  // An output with fewer elements than the input, and a raster attribute smaller than
  // width x height: nothing is written.
  MeshAttributes const in = uvs({0.5f, 0.5f, 0.25f, 0.25f});
  MeshAttributes shortOut("out", 2, 1);
  shortOut.getData()[0] = shortOut.getData()[1] = 9;
  p.createChordLengthMapping(in, shortOut);
  EXPECT_EQ(at(shortOut, 0), std::make_pair(9.0f, 9.0f));
  MeshAttributes raster("raster", 2, 4 * 4 - 1);
  std::fill(raster.getData(), raster.getData() + 2 * raster.getNumElements(), 9.0f);
  p.invertChordLengthMapping(4, 4, 0, raster);
  for (int k = 0; k < raster.getNumElements(); ++k)
    EXPECT_EQ(at(raster, k), std::make_pair(9.0f, 9.0f));
  MeshAttributes wrongDim("d3", 3, 4);
  p.invertChordLengthMapping(2, 2, 0, wrongDim);
  EXPECT_EQ(wrongDim.element(0)[0], 0.0f);

  // A NaN element maps to NaN, its neighbours as usual.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  MeshAttributes const odd = uvs({nan, 0.5f, 0.5f, 0.5f});
  MeshAttributes oddOut("out", 2, 2);
  p.createChordLengthMapping(odd, oddOut);
  EXPECT_TRUE(std::isnan(at(oddOut, 0).first));
  EXPECT_NEAR(at(oddOut, 1).first, 0.5, 1e-6);

  // A grid of one row: the mappings of an object measured on it do nothing, and the uniform
  // parameterization creates nothing.
  GridMesh row = makeGrid(4, 1, [](int, int j) { return MeshVertex(float(j), 0, 0); });
  p.measureChordLengths(row, Range2d(Point2(0, 0), Point2(1, 1)));
  MeshAttributes rowOut("out", 2, 2);
  p.createChordLengthMapping(in, rowOut);
  EXPECT_EQ(at(rowOut, 0), std::make_pair(0.0f, 0.0f));
  zoGeomTest::MeshListener listener;
  listener.listenTo(row);
  createUniformParameterization(row, "uv2", Range2d(Point2(0, 0), Point2(1, 1)), 0);
  EXPECT_EQ(row.getAttributes("uv2"), nullptr);
  EXPECT_TRUE(listener.types.empty());

  // A grid whose vertex array is shorter than its C x R: nothing measured or written.
  GridMesh shortGrid(3, 3);
  shortGrid.resizeVertexArray(5);
  float maxU = -1, maxV = -1;
  measureMaximumChordLengths(shortGrid, maxU, maxV);
  EXPECT_EQ(maxU, 0.0f);
  EXPECT_EQ(maxV, 0.0f);
  createUniformParameterization(shortGrid, "uv2", Range2d(Point2(0, 0), Point2(1, 1)), 0);
  EXPECT_EQ(shortGrid.getAttributes("uv2"), nullptr);
  p.measureChordLengths(shortGrid, Range2d(Point2(0, 0), Point2(1, 1)));
  p.createChordLengthMapping(in, rowOut);
  EXPECT_EQ(at(rowOut, 0), std::make_pair(0.0f, 0.0f));
}

TEST(ChordLengthParameterization, UniformParameterization) {
  GridMesh grid = makeGrid(3, 3, [](int i, int j) { return MeshVertex(float(j), float(i), 0); });
  zoGeomTest::MeshListener listener;
  listener.listenTo(grid);
  Range2d const unit(Point2(0, 0), Point2(1, 1));
  // Margin 0: u = 0, 0.5, 1 along each row and v the same down the columns.
  createUniformParameterization(grid, "uniform", unit, 0);
  MeshAttributes const* a = grid.getAttributes("uniform");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->getDimension(), 2);
  float const plain[3] = {0, 0.5f, 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(at(*a, j + 3 * i).first, plain[j]);
      EXPECT_EQ(at(*a, j + 3 * i).second, plain[i]);
    }
  ASSERT_EQ(listener.types, (zo::vector<int>{MeshModification::Data}));
  // Margin 0.5 cells: mu = 1 / (2 + 1) x 0.5 = 1/6, so u = 1/6, 1/2, 5/6.
  createUniformParameterization(grid, "uniform", unit, 0.5);
  a = grid.getAttributes("uniform");
  double const inset[3] = {1.0 / 6, 0.5, 5.0 / 6};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(at(*a, j).first, inset[j], 1e-6);
    EXPECT_NEAR(at(*a, 3 * j).second, inset[j], 1e-6);
  }
  // Bounds float cannot hold come inward: 0.1 as a lower bound is the first float not below
  // 0.1, 0.3 as an upper bound the last float not above 0.3.
  createUniformParameterization(grid, "uniform", Range2d(Point2(0.1, 0.1), Point2(0.3, 0.3)), 0);
  a = grid.getAttributes("uniform");
  float const lo = at(*a, 0).first, hi = at(*a, 2).first;
  EXPECT_GE(double(lo), 0.1);
  EXPECT_LT(double(std::nextafterf(lo, -FLT_MAX)), 0.1);
  EXPECT_LE(double(hi), 0.3);
  EXPECT_GT(double(std::nextafterf(hi, FLT_MAX)), 0.3);
  EXPECT_EQ(at(*a, 8).second, hi);
}

TEST(ChordLengthParameterization, MaximumChordLengths) {
  // Rows: (0,0)-(3,0)-(3,4): 3 + 4 = 7 and (0,1)-(1,1)-(2,1): 2, so maxU = 7; columns:
  // (0,0)-(0,1): 1, (3,0)-(1,1): sqrt 5, (3,4)-(2,1): sqrt 10, so maxV = sqrt 10.
  MeshVertex const p[2][3] = {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}};
  GridMesh grid = makeGrid(3, 2, [&](int i, int j) { return p[i][j]; });
  float maxU = -1, maxV = -1;
  measureMaximumChordLengths(grid, maxU, maxV);
  EXPECT_FLOAT_EQ(maxU, 7.0f);
  EXPECT_FLOAT_EQ(maxV, std::sqrt(10.0f));
  GridMesh single(1, 1);
  measureMaximumChordLengths(single, maxU, maxV);
  EXPECT_EQ(maxU, 0.0f);
  EXPECT_EQ(maxV, 0.0f);
}
