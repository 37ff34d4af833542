#include <gtest/gtest.h>

#include "Base/zoUtil/zoUtilBitField.h"

namespace {

TEST(BitField, SetTestCountAcrossWordBoundaries) {
  for (int n : {0, 1, 63, 64, 65, 130}) {
    SCOPED_TRACE(n);
    zoUtil::BitField bits(n);
    EXPECT_EQ(bits.count(), 0);
    bits.setAll();
    EXPECT_EQ(bits.count(), n); // no bit past the end is counted
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(bits.test(i));
    bits.resetAll();
    EXPECT_EQ(bits.count(), 0);

    // Every third bit, plus the last one; setting a bit twice counts once.
    int expected = 0;
    for (int i = 0; i < n; ++i)
      if (i % 3 == 0 || i == n - 1) {
        bits.setBit(i);
        bits.setBit(i);
        ++expected;
      }
    EXPECT_EQ(bits.count(), expected);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(bits.test(i), i % 3 == 0 || i == n - 1) << i;

    // Indices outside the field are ignored and test clear.
    for (int i : {-1, n, n + 64}) {
      bits.setBit(i);
      EXPECT_FALSE(bits.test(i));
    }
    EXPECT_EQ(bits.count(), expected);
  }
  zoUtil::BitField negative(-5);
  negative.setAll();
  EXPECT_EQ(negative.count(), 0);
  EXPECT_EQ(negative.size(), 0);
}

} // namespace
