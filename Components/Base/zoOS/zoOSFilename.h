#pragma once

#include "Base/zo/zoBaseExport.h"
#include "Base/zoString/zoStringCString.h"
#include "Base/zoString/zoStringIString.h"

namespace zoOS {

// A file path and its parts. The separator is '/'; a path is kept as given, never resolved.
class ZO_BASE_API Filename {
public:
  Filename() = default;
  Filename(char const* path) : m_path(path) {}
  Filename(zoString::CString const& path) : m_path(path) {}
  Filename(zoString::IString const& path) : m_path(path) {}

  zoString::IString const& getString() const { return m_path; }

  // The directory part with its trailing separator ("/a/b/" of "/a/b/m.obj"); "" when the path
  // has no separator, so dirname() + basename() is always the path.
  zoString::IString dirname() const;
  // The name after the last separator ("m.obj").
  zoString::IString basename() const;
  // The base name without its extension ("m" of "m.obj", "a.tar" of "a.tar.gz").
  // A leading dot does not start an extension: ".config" stays ".config".
  zoString::IString baseTrunk() const;

private:
  zoString::IString m_path;
};

} // namespace zoOS
