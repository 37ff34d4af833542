#include "Geometry/defs/zoGeomKDTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using zoGeom::KDTree;

namespace {

bool inBox(float const* p, float const* b) {
  return b[0] <= p[0] && p[0] <= b[3] && b[1] <= p[1] && p[1] <= b[4] && b[2] <= p[2] &&
         p[2] <= b[5];
}

std::vector<int> bruteForce(std::vector<float> const& xyz, std::vector<int> const& stored,
                            float const* box) {
  std::vector<int> out;
  for (int i : stored)
    if (inBox(&xyz[3 * (size_t)i], box))
      out.push_back(i);
  std::sort(out.begin(), out.end());
  return out;
}

// Checks searchAll and search against a scan of the stored points, for every query box.
void checkQueries(KDTree const& tree, std::vector<float> const& xyz, std::vector<int> const& stored,
                  std::vector<std::array<float, 6>> const& boxes) {
  zo::vector<int> found;
  for (auto const& b : boxes) {
    std::vector<int> expect = bruteForce(xyz, stored, b.data());
    tree.searchAll(xyz.data(), b.data(), found);
    std::vector<int> got(found.begin(), found.end());
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, expect) << "box " << b[0] << " " << b[1] << " " << b[2] << " / " << b[3] << " "
                           << b[4] << " " << b[5];
    int one = tree.search(xyz.data(), b.data());
    if (expect.empty()) {
      EXPECT_LT(one, 0);
    } else {
      EXPECT_TRUE(std::binary_search(expect.begin(), expect.end(), one)) << one;
    }
  }
}

std::vector<std::array<float, 6>> randomBoxes(std::mt19937& rng, int n, float lo, float hi,
                                              float maxSide) {
  std::uniform_real_distribution<float> u(lo, hi), s(0.0f, maxSide);
  std::vector<std::array<float, 6>> boxes;
  for (int i = 0; i < n; ++i) {
    std::array<float, 6> b;
    for (int k = 0; k < 3; ++k) {
      b[k] = u(rng);
      b[k + 3] = b[k] + s(rng);
    }
    boxes.push_back(b);
  }
  return boxes;
}

} // namespace

TEST(KDTree, BoxSearchMatchesBruteForceWhileGrowing) {
  std::mt19937 rng(1234u);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  int const n = 3000;
  std::vector<float> xyz(3 * n);
  for (float& v : xyz)
    v = u(rng);
  KDTree tree(n);
  std::vector<int> stored;
  // Check at sizes just below and at the merge points as well as odd sizes.
  std::vector<int> checkAt = {0, 1, 31, 32, 33, 64, 95, 96, 97, 500, 1023, 1024, 3000};
  size_t next = 0;
  for (int i = 0; i <= n; ++i) {
    if (next < checkAt.size() && checkAt[next] == i) {
      SCOPED_TRACE(testing::Message() << i << " points");
      EXPECT_EQ(tree.size(), i);
      checkQueries(tree, xyz, stored, randomBoxes(rng, 60, -11.0f, 10.0f, 4.0f));
      ++next;
    }
    if (i < n) {
      tree.insert(xyz.data(), i);
      stored.push_back(i);
    }
  }
}

TEST(KDTree, SortedGridInsertionAndBoundaryBoxes) {
  // Points of a 20^3 integer grid inserted in lexicographic order: sorted input, with many
  // points exactly on the query boxes' faces, edges and corners.
  std::vector<float> xyz;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y)
      for (int z = 0; z < 20; ++z) {
        xyz.push_back((float)x);
        xyz.push_back((float)y);
        xyz.push_back((float)z);
      }
  int const n = (int)xyz.size() / 3;
  KDTree tree;
  std::vector<int> stored;
  for (int i = 0; i < n; ++i) {
    tree.insert(xyz.data(), i);
    stored.push_back(i);
  }
  std::vector<std::array<float, 6>> boxes = {
      {3, 4, 5, 3, 4, 5},         // a single grid point, degenerate box
      {2, 2, 2, 4, 4, 4},         // 27 points, 26 of them on the boundary
      {2.5f, 0, 0, 2.5f, 19, 19}, // a plane between grid columns: nothing
      {-1, -1, -1, 0, 0, 0},      // touches the grid at a corner
      {0, 0, 0, 19, 19, 19},      // everything
      {5, 5, 5, 4, 6, 6},         // inverted in x: nothing
  };
  checkQueries(tree, xyz, stored, boxes);
  std::mt19937 rng(77u);
  checkQueries(tree, xyz, stored, randomBoxes(rng, 200, -2.0f, 20.0f, 3.0f));
}

TEST(KDTree, AnswersFromTheCoordinatesAsInserted) {
  // The caller's array may be rewritten or released after insertion (a growing vertex array).
  std::vector<float> xyz = {1, 1, 1, 2, 2, 2};
  KDTree tree;
  tree.insert(xyz.data(), 0);
  tree.insert(xyz.data(), 1);
  for (int i = 0; i < 200; ++i) { // enough to move the two points into a built level
    xyz.insert(xyz.end(), {100.0f + i, 0, 0});
    tree.insert(xyz.data(), 2 + i);
  }
  std::vector<float> moved(xyz.size(), -50.0f);
  float const around[6] = {1.5f, 1.5f, 1.5f, 2.5f, 2.5f, 2.5f};
  EXPECT_EQ(tree.search(moved.data(), around), 1);
  EXPECT_EQ(tree.search(nullptr, around), 1);
  zo::vector<int> found;
  float const row[6] = {99, 0, 0, 150, 0, 0};
  tree.searchAll(nullptr, row, found);
  EXPECT_EQ(found.size(), 51u); // x = 100 .. 150, the end included
}

TEST(KDTree, CoincidentPointsNaNAndBadInput) {
  float const nan = std::nanf("");
  std::vector<float> xyz;
  for (int i = 0; i < 100; ++i) {
    xyz.insert(xyz.end(), {1.0f, 2.0f, 3.0f}); // 100 copies of one point
  }
  for (int i = 0; i < 50; ++i) {
    xyz.insert(xyz.end(), {nan, (float)i, 0.0f}); // NaN x
    xyz.insert(xyz.end(), {(float)i, 2.0f, 3.0f});
  }
  int const n = (int)xyz.size() / 3;
  KDTree tree(n);
  std::vector<int> stored;
  for (int i = 0; i < n; ++i) {
    tree.insert(xyz.data(), i);
    stored.push_back(i);
  }
  tree.insert(xyz.data(), -1); // ignored
  tree.insert(nullptr, 3);     // ignored
  EXPECT_EQ(tree.size(), n);
  std::vector<std::array<float, 6>> boxes = {
      {1, 2, 3, 1, 2, 3},
      {-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f},
      {0.5f, 0, -1, 10.5f, 2, 3},
      {nan, 0, 0, 100, 100, 100},
  };
  checkQueries(tree, xyz, stored, boxes);
  zo::vector<int> found{99, 98};
  float const everything[6] = {-INFINITY, -INFINITY, -INFINITY, INFINITY, INFINITY, INFINITY};
  tree.searchAll(xyz.data(), everything, found);
  EXPECT_EQ((int)found.size(), n - 50) << "out is cleared, NaN points are in no box";

  KDTree empty;
  EXPECT_LT(empty.search(xyz.data(), everything), 0);
  empty.searchAll(xyz.data(), everything, found);
  EXPECT_TRUE(found.empty());
  EXPECT_LT(tree.search(xyz.data(), nullptr), 0);
  tree.clear();
  EXPECT_EQ(tree.size(), 0);
  EXPECT_LT(tree.search(xyz.data(), everything), 0);
}

// A bulk insertion answers as the same points inserted one by one, at counts around the level
// sizes (64 << i), with NaN points among them; into a non-empty tree it appends as insert does.
TEST(KDTree, InsertAllMatchesBruteForce) {
  std::mt19937 rng(77u);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  for (int n : {0, 1, 63, 64, 65, 191, 192, 1000, 4097}) {
    SCOPED_TRACE(testing::Message() << n << " points");
    std::vector<float> xyz(3 * (size_t)n + 3);
    for (float& v : xyz)
      v = u(rng);
    if (n > 10)
      xyz[3 * 7 + 1] = NAN;
    KDTree tree;
    tree.insertAll(xyz.data(), n);
    EXPECT_EQ(tree.size(), n);
    std::vector<int> stored;
    for (int i = 0; i < n; ++i)
      stored.push_back(i);
    checkQueries(tree, xyz, stored, randomBoxes(rng, 60, -11.0f, 10.0f, 4.0f));
    tree.insertAll(xyz.data(), n + 1); // not empty: indices 0 .. n again, then n
    for (int i = 0; i <= n; ++i)
      stored.push_back(i);
    std::sort(stored.begin(), stored.end());
    checkQueries(tree, xyz, stored, randomBoxes(rng, 20, -11.0f, 10.0f, 4.0f));
  }
  KDTree tree;
  tree.insertAll(nullptr, 5);
  tree.insertAll(std::vector<float>(3, 0.0f).data(), -1);
  EXPECT_EQ(tree.size(), 0);
}
