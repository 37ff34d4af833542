#include "Base/zoString/zoStringCString.h"

#include <cstdio>

namespace zoString {

std::string CString::vformat(char const* fmt, va_list args) {
  std::string text;
  if (!fmt)
    return text;
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n > 0) {
    text.resize(static_cast<std::size_t>(n));
    // vsnprintf writes the terminator too; a std::string owns room for it past size().
    std::vsnprintf(&text[0], static_cast<std::size_t>(n) + 1, fmt, args);
  }
  return text;
}

CString CString::format(char const* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  CString out(vformat(fmt, args));
  va_end(args);
  return out;
}

} // namespace zoString
