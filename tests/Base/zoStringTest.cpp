/*
 * Checks the string types: printf-style formatting, equality and concatenation, ordering and
 * hashing inside containers, and the UTF-8 form of the multibyte string. Expected results are
 * compared as C strings or standard strings, so the checks do not rest on the type's own equality
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Base/zoString/zoStringIString.h"

namespace {

using zoString::CString;

// Initialised at load time from a literal, before any test runs.
CString const g_attrName = "ChordLengthUVs";

TEST(CString, FormatsPrintfStyle) {
  struct Case {
    CString got;
    char const* expected;
  };
  std::string longText(5000, 'x');
  for (Case c : {
           Case{CString::format("%.10f", 0.1), "0.1000000000"},
           Case{CString::format("%5.1f%%", 42.25), " 42.2%"}, // 42.25 is exact; rounds to even
           Case{CString::format("%d vertices, %d triangles", 8, 12), "8 vertices, 12 triangles"},
           Case{CString::format("%s|%s", "a", longText.c_str()), nullptr},
           Case{CString::format("%s", ""), ""},
       }) {
    // A null expected text marks the long case. Its result is "a|" plus 5000 characters, so the
    // size must be 5002 with nothing cut off.
    if (!c.expected) {
      EXPECT_EQ(c.got.size(), longText.size() + 2);
      EXPECT_EQ(std::string(c.got.c_str()), "a|" + longText);
      continue;
    }
    EXPECT_STREQ(c.got.c_str(), c.expected);
    EXPECT_EQ(c.got.size(), std::string(c.expected).size());
  }
}

TEST(CString, EqualityConcatenationAndNull) {
  CString uvs("uvs");
  EXPECT_EQ(uvs, CString("uvs"));
  EXPECT_NE(uvs, CString("sts"));
  EXPECT_NE(uvs, CString("uvs "));
  EXPECT_EQ(g_attrName, CString("ChordLength") + "UVs");
  // Evaluated from the left, so each + has a CString on at least one side, and a literal works on
  // either side.
  EXPECT_EQ("a" + CString("b") + CString("c") + "d", CString("abcd"));
  CString s = "x";
  s += "y";
  s += CString("z");
  EXPECT_STREQ(s.c_str(), "xyz");
  // The cast selects the character pointer constructor. A null pointer gives an empty string whose
  // c_str() is still a valid "".
  CString fromNull(static_cast<char const*>(nullptr));
  EXPECT_TRUE(fromNull.empty());
  EXPECT_STREQ(fromNull.c_str(), "");
  EXPECT_EQ(fromNull, CString());
}

TEST(CString, OrdersBytewiseInSetsAndHashes) {
  zo::set<CString, zoString::less> names;
  for (char const* n : {"uvs", "sts", "Vertices", "", "uv", "\xc3\xa9t\xc3\xa9", "uvs"})
    names.insert(n);
  std::vector<std::string> inOrder;
  for (CString const& n : names)
    inOrder.push_back(n.c_str());
  // Upper case before lower, a prefix before its extensions, bytes above 0x7f last.
  EXPECT_EQ(inOrder,
            (std::vector<std::string>{"", "Vertices", "sts", "uv", "uvs", "\xc3\xa9t\xc3\xa9"}));
  zo::unordered_set<CString> hashed(names.begin(), names.end());
  // Builds "uvs" by concatenation; it must equal and hash like the element already there, so the
  // size stays at six.
  hashed.insert(CString("uv") + "s");
  EXPECT_EQ(hashed.size(), names.size());
  EXPECT_EQ(hashed.count("Vertices"), 1u);
}

TEST(IString, MultibyteFormIsUtf8) {
  zoString::IString name("/tmp/caf\xc3\xa9.obj");
  EXPECT_STREQ(name.asMultibyte().c_str(), "/tmp/caf\xc3\xa9.obj");
  // The size counts bytes: 8 for "/tmp/caf", 2 for the accented letter and 4 for ".obj".
  EXPECT_EQ(name.size(), 14u);
  EXPECT_EQ(zoString::IString(CString("a")) + "b", zoString::IString("ab"));
}

} // namespace
