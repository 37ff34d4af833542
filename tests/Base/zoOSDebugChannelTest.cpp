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

// The timing-line matcher is what every timing test relies on, so it must also say no.
TEST(DebugChannel, TimingLineMatcherAcceptsOnlyThePrintedForm) {
  struct Case {
    char const* text;
    char const* format;
    bool match;
  } const cases[] = {
      {"meshTwin: 8 vertices: 0.000012 s\n", "meshTwin: %d vertices: %f s\n", true},
      {"x: -3 12.500000\n", "x: %d %f\n", true},
      {"meshTwin: 8 vertices: 0.12 s\n", "meshTwin: %d vertices: %f s\n", false},
      {"meshTwin: 8 vertices: 0.000012 s\nextra", "meshTwin: %d vertices: %f s\n", false},
      {"meshTwin: eight vertices: 0.000012 s\n", "meshTwin: %d vertices: %f s\n", false},
      {"meshTwin: 8 vertices: 0.000012 s", "meshTwin: %d vertices: %f s\n", false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(zoTest::matchesFormat(c.text, c.format), c.match) << c.text;
}
