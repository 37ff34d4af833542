/*
 * Tests how a path is split into directory, base name and trunk, and how a printf-style output
 * object passes formatted text to a replaceable sink. Without a sink, messages are dropped. The
 * tests install sinks on their own AppOutput objects, so the shared instance stays silent.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Base/zoOS/zoOSAppOutput.h"
#include "Base/zoOS/zoOSFilename.h"

namespace {

TEST(Filename, Parts) {
  struct Case {
    char const* path;
    char const* dir;
    char const* base;
    char const* trunk;
  };
  for (Case c : {
           // The path splits after its last slash, and the trunk ends at the last dot of the base
           // name. The dot in dir.d is therefore ignored, and the leading dot of .config starts no
           // extension.
           Case{"/a/b/m.obj", "/a/b/", "m.obj", "m"},
           Case{"m.obj", "", "m.obj", "m"},
           Case{"/a/b/m", "/a/b/", "m", "m"},
           Case{"/m.obj", "/", "m.obj", "m"},
           Case{"rel/a.tar.gz", "rel/", "a.tar.gz", "a.tar"},
           Case{"dir.d/file", "dir.d/", "file", "file"},
           Case{"/a/.config", "/a/", ".config", ".config"},
           Case{"/a/b/", "/a/b/", "", ""},
           Case{"", "", "", ""},
       }) {
    SCOPED_TRACE(c.path);
    zoOS::Filename f(c.path);
    EXPECT_STREQ(f.getString().asMultibyte().c_str(), c.path);
    EXPECT_STREQ(f.dirname().asMultibyte().c_str(), c.dir);
    EXPECT_STREQ(f.basename().asMultibyte().c_str(), c.base);
    EXPECT_STREQ(f.baseTrunk().asMultibyte().c_str(), c.trunk);
    // dirname keeps its trailing slash, so plain joining restores the path, even an empty one.
    EXPECT_EQ(f.dirname() + f.basename(), f.getString());
  }
  // A companion file beside the original, with nothing put between the parts.
  zoOS::Filename obj("/out/mesh.obj");
  zoOS::Filename mtl(obj.dirname() + obj.baseTrunk() + ".mtl");
  EXPECT_STREQ(mtl.getString().asMultibyte().c_str(), "/out/mesh.mtl");
}

TEST(AppOutput, SilentUntilGivenASinkThenFormatsPrintfStyle) {
  zoOS::AppOutput* shared = zoOS::AppOutput::getInstance();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, zoOS::AppOutput::getInstance());
  EXPECT_FALSE(shared->isOn());

  zoOS::AppOutput out;
  out.info("dropped %d\n", 1);
  std::vector<std::pair<zoOS::AppOutput::Level, std::string>> got;
  out.setSink([&](zoOS::AppOutput::Level level, std::string const& text) {
    got.emplace_back(level, text);
  });
  EXPECT_TRUE(out.isOn());
  // Width 5 pads 12.5 with one space, and %% prints a single percent sign.
  out.info("%5.1f%%", 12.5); // 12.5 is exact and prints at one decimal as is
  out.error("cannot open %s", "x.obj");
  out.setSink(nullptr);
  EXPECT_FALSE(out.isOn());
  out.error("dropped\n");
  // Calls made without a sink must leave no entry. ASSERT stops here because got[1] needs two.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, zoOS::AppOutput::Info);
  EXPECT_EQ(got[0].second, " 12.5%");
  EXPECT_EQ(got[1].first, zoOS::AppOutput::Error);
  EXPECT_EQ(got[1].second, "cannot open x.obj");
}

TEST(AppOutput, SinkMayWriteToItsOwnOutputOrThrow) {
  zoOS::AppOutput out;
  std::string text;
  int depth = 0;
  out.setSink([&](zoOS::AppOutput::Level level, std::string const& line) {
    text += (level == zoOS::AppOutput::Error ? "E:" : "I:") + line + ";";
    // depth ends the recursion: the outer call sees 0 and writes again, the nested one sees 1 and
    // only records its text.
    if (depth++ == 0)
      out.info("after %s", line.c_str());
    --depth;
  });
  out.error("bad %d", 3);
  EXPECT_EQ(text, "E:bad 3;I:after bad 3;");

  int calls = 0;
  out.setSink([&](zoOS::AppOutput::Level, std::string const&) {
    ++calls;
    throw std::runtime_error("sink failed");
  });
  EXPECT_NO_THROW(out.info("dropped"));
  EXPECT_NO_THROW(out.error("dropped"));
  // The count of 2 shows that a sink stays installed after it throws.
  EXPECT_EQ(calls, 2);
  out.setSink(nullptr);
}

} // namespace
