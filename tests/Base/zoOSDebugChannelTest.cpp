#include <gtest/gtest.h>

#include "Base/zoOS/zoOSDebugChannel.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "support/zoTestDebugCapture.h"

TEST(DebugChannel, SilentUntilGivenASinkThenFormatsPrintfStyle) {
  zoOS::DebugChannel channel("test");
  EXPECT_FALSE(channel.isOn());
  channel.print("dropped %d\n", 1);
  {
    zoTest::DebugCapture capture(channel);
    EXPECT_TRUE(channel.isOn());
    channel.print("meshCompact: %d vertices, %d triangles\n", 8, 12);
    channel.print("  sorted vertices: %f s\n", 0.5);
    EXPECT_EQ(capture.text(), "meshCompact: 8 vertices, 12 triangles\n  sorted vertices: 0.500000 s\n");
  }
  EXPECT_FALSE(channel.isOn());
}

TEST(DebugChannel, GeometryChannelIsOneObject) {
  EXPECT_EQ(&zoGeom::debugChannel(), &zoGeom::debugChannel());
  EXPECT_FALSE(zoGeom::debugChannel().isOn());
}
