#pragma once

#include <cstdarg>

// Narrow character strings: attribute names, captions and formatted numbers.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "Base/zo/zoBaseExport.h"
#include "Base/zo/zoContainers.h"

namespace zoString {

// A narrow string of bytes. Constructing one needs no other static object, so static CStrings
// are safe to define; their construction is still dynamic initialisation, so a static
// initialiser in another translation unit must not read one (it may not be built yet).
class ZO_BASE_API CString {
public:
  CString() = default;
  // A null text gives the empty string.
  CString(char const* text) : m_text(text ? text : "") {}
  CString(char const* text, std::size_t length) : m_text(text ? text : "", text ? length : 0) {}
  CString(std::string text) : m_text(std::move(text)) {}

  // printf-style; a bad format gives the empty string.
  static CString format(char const* fmt, ...) __attribute__((format(printf, 1, 2)));
  // The same from a va_list, which it consumes.
  static std::string vformat(char const* fmt, va_list args);

  char const* c_str() const { return m_text.c_str(); }
  std::string const& str() const { return m_text; }
  std::size_t size() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }

  CString& operator+=(CString const& o) {
    m_text += o.m_text;
    return *this;
  }
  CString& operator+=(char const* o) {
    if (o)
      m_text += o;
    return *this;
  }

  friend CString operator+(CString a, CString const& b) { return a += b; }
  friend CString operator+(CString a, char const* b) { return a += b; }
  friend CString operator+(char const* a, CString const& b) { return CString(a) += b; }

  friend bool operator==(CString const& a, CString const& b) { return a.m_text == b.m_text; }
  friend bool operator!=(CString const& a, CString const& b) { return a.m_text != b.m_text; }
  // Byte-wise lexicographic order, as strcmp over unsigned bytes.
  friend bool operator<(CString const& a, CString const& b) { return a.m_text < b.m_text; }

private:
  std::string m_text;
};

// The order of zo::set<CString, zoString::less> and zo::map<CString, V, zoString::less>.
struct less {
  bool operator()(CString const& a, CString const& b) const { return a < b; }
};

} // namespace zoString

namespace zo {
template <> struct hash<zoString::CString> {
  std::size_t operator()(zoString::CString const& s) const {
    return std::hash<std::string>()(s.str());
  }
};
} // namespace zo
