#pragma once

// Text that may hold any character, as file names and messages do.

#include <cstddef>
#include <string>
#include <utility>

#include "Base/zo/zoBaseExport.h"
#include "Base/zoString/zoStringCString.h"

namespace zoString {

// Text of any characters, held as UTF-8, the default multibyte encoding of this platform.
class ZO_BASE_API IString {
public:
  IString() = default;
  // Narrow input is read as UTF-8; a null text gives the empty string.
  IString(char const* utf8) : m_text(utf8 ? utf8 : "") {}
  IString(CString const& utf8) : m_text(utf8.str()) {}
  IString(std::string utf8) : m_text(std::move(utf8)) {}

  // The text in the default multibyte encoding, for fopen and file streams.
  CString asMultibyte() const { return CString(m_text); }

  // Size in bytes of the UTF-8 form.
  std::size_t size() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }

  IString& operator+=(IString const& o) {
    m_text += o.m_text;
    return *this;
  }
  friend IString operator+(IString a, IString const& b) { return a += b; }

  friend bool operator==(IString const& a, IString const& b) { return a.m_text == b.m_text; }
  friend bool operator!=(IString const& a, IString const& b) { return a.m_text != b.m_text; }
  // Byte-wise order of the UTF-8 form, which is code point order.
  friend bool operator<(IString const& a, IString const& b) { return a.m_text < b.m_text; }

private:
  std::string m_text;
};

} // namespace zoString
