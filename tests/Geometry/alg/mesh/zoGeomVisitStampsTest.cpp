#include "Geometry/alg/mesh/zoGeomVisitStamps.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using zoGeom::VisitStamps;

// Each item is handled once per query, and every query starts with nothing handled.
TEST(VisitStamps, OncePerQuery) {
  VisitStamps s(4);
  EXPECT_EQ(s.stamp(), 1u);
  for (int query = 0; query < 3; ++query) {
    EXPECT_TRUE(s.visit(2));
    EXPECT_FALSE(s.visit(2));
    EXPECT_TRUE(s.isVisited(2));
    EXPECT_FALSE(s.isVisited(0));
    s.advance();
    EXPECT_FALSE(s.isVisited(2));
  }
  EXPECT_EQ(s.stamp(), 4u);
  for (int bad : {-1, 4, 1 << 30}) {
    EXPECT_FALSE(s.visit(bad));
    EXPECT_FALSE(s.isVisited(bad));
    EXPECT_EQ(s.mark(bad), 0u);
  }
  EXPECT_FALSE(VisitStamps(-3).visit(0));
}

// The stamp runs through 0x7FFFFFFF to 0x80000000 (INT_MAX to INT_MIN read as int) without a
// restart; the step that would give 0xFFFFFFFF (-1) zeroes every mark and restarts at 1.
TEST(VisitStamps, WrapsAsUnsigned) {
  VisitStamps s(3);
  s.setStamp(0x7FFFFFFFu);
  EXPECT_TRUE(s.visit(0));
  s.advance();
  EXPECT_EQ(s.stamp(), 0x80000000u);
  EXPECT_EQ(s.mark(0), 0x7FFFFFFFu);
  EXPECT_TRUE(s.visit(0));

  s.setStamp(0xFFFFFFFDu);
  EXPECT_TRUE(s.visit(1));
  s.advance();
  EXPECT_EQ(s.stamp(), 0xFFFFFFFEu);
  EXPECT_TRUE(s.visit(1));
  EXPECT_TRUE(s.visit(2));
  s.advance();
  EXPECT_EQ(s.stamp(), 1u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s.mark(i), 0u) << i;
  EXPECT_TRUE(s.visit(1));
  EXPECT_FALSE(s.visit(1));
  s.advance();
  EXPECT_EQ(s.stamp(), 2u);

  // The two values a stamp never takes restart it.
  for (std::uint32_t reserved : {0u, 0xFFFFFFFFu}) {
    s.visit(0);
    s.setStamp(reserved);
    EXPECT_EQ(s.stamp(), 1u);
    EXPECT_EQ(s.mark(0), 0u);
  }
}

} // namespace
