/*
 * Splits a path purely as text: directory and name are cut at the same index, and the trunk comes
 * from the name.
 */
#include "Base/zoOS/zoOSFilename.h"

#include <string>

namespace zoOS {

namespace {

// Position just past the last separator; 0 when there is none.
std::size_t nameStart(std::string const& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

zoString::IString Filename::dirname() const {
  std::string path = m_path.asMultibyte().str();
  return zoString::IString(path.substr(0, nameStart(path)));
}

zoString::IString Filename::basename() const {
  std::string path = m_path.asMultibyte().str();
  // A path ending in '/' puts the start at size(), which substr accepts, giving "".
  return zoString::IString(path.substr(nameStart(path)));
}

zoString::IString Filename::baseTrunk() const {
  std::string name = basename().asMultibyte().str();
  // Searching the name alone keeps directory dots out: "/a.d/m" gives "m".
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0)
    return zoString::IString(name);
  return zoString::IString(name.substr(0, dot));
}

} // namespace zoOS
