#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(capture.text(),
              "meshCompact: 8 vertices, 12 triangles\n  sorted vertices: 0.500000 s\n");
  }
  EXPECT_FALSE(channel.isOn());
}

// A sink runs with the channel's lock held; one that prints to its own channel, replaces
// its own sink or throws must neither deadlock nor let the exception reach the printer.
TEST(DebugChannel, SinkMayPrintToItsOwnChannelReplaceItselfOrThrow) {
  zoOS::DebugChannel channel("test");
  std::string text;
  int depth = 0;
  channel.setSink([&](std::string const& line) {
    text += line;
    if (depth++ == 0)
      channel.print("echo of %s", line.c_str());
    --depth;
  });
  channel.print("line %d\n", 1);
  EXPECT_EQ(text, "line 1\necho of line 1\n");

  // The sink replaces itself and then still uses what it captured: the running call keeps
  // the old sink alive until it returns.
  std::string after;
  auto big = std::make_shared<std::string>("kept");
  channel.setSink([&channel, &after, big](std::string const&) {
    channel.setSink([&after](std::string const& line) { after += line; });
    after += *big + ";";
  });
  big.reset();
  channel.print("first\n");
  channel.print("second\n");
  EXPECT_EQ(after, "kept;second\n");

  int calls = 0;
  channel.setSink([&](std::string const&) {
    ++calls;
    throw std::runtime_error("sink failed");
  });
  EXPECT_NO_THROW(channel.print("dropped\n"));
  EXPECT_NO_THROW(channel.print("dropped\n"));
  EXPECT_EQ(calls, 2);
  channel.setSink(nullptr);
}

// Sink calls are serialised, so a sink that is not thread-safe (like the capture helper) may
// be fed from several threads at once.
TEST(DebugChannel, SinkCallsFromSeveralThreadsAreSerialised) {
  zoOS::DebugChannel channel("test");
  zoTest::DebugCapture capture(channel);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&channel] {
      for (int i = 0; i < 200; ++i)
        channel.print("x\n");
    });
  for (std::thread& th : threads)
    th.join();
  std::string want;
  for (int i = 0; i < 4 * 200; ++i)
    want += "x\n";
  EXPECT_EQ(capture.text(), want);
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
