#pragma once

// Number parsing and block output shared by the text mesh formats (OBJ, plain text). Private to
// the library: no host includes it.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoString/zoStringIString.h"

namespace zoGeom {
namespace meshtext {

// Blocks of 1 MiB: large enough that fread and fwrite calls cost nothing per line, small enough
// to stay in the cache.
constexpr std::size_t kBlockSize = std::size_t(1) << 20;

// The C library's white space.
inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline void skipSpace(char const*& p, char const* e) {
  while (p < e && isSpace(*p))
    ++p;
}

// Whether the unsigned decimal [s, e), which lies outside a float type's range, is tiny rather
// than huge: its decimal magnitude (digits before the point, less the zeros after it when there
// are none, plus the exponent) is not above 0.
inline bool belowOne(char const* s, char const* e) {
  while (s < e && *s == '0')
    ++s;
  std::int64_t magnitude = 0;
  for (; s < e && isDigit(*s); ++s)
    ++magnitude;
  if (s < e && *s == '.') {
    ++s;
    if (magnitude == 0)
      for (; s < e && *s == '0'; ++s)
        --magnitude;
    while (s < e && isDigit(*s))
      ++s;
  }
  if (s < e && (*s == 'e' || *s == 'E')) {
    ++s;
    bool const negative = s < e && *s == '-';
    if (s < e && (*s == '-' || *s == '+'))
      ++s;
    std::int64_t x = 0;
    for (; s < e && isDigit(*s); ++s)
      x = std::min<std::int64_t>(x * 10 + (*s - '0'), std::int64_t(1) << 40);
    magnitude += negative ? -x : x;
  }
  return magnitude <= 0;
}

// Reads a decimal float or double after optional blanks: [sign] digits [. digits] [e [sign]
// digits], and with nonFinite also "inf", "infinity" and "nan" in any case. A value beyond the
// type's range cannot be read; one below its smallest denormal reads as 0.
// On failure p is left where the number should have started.
template <class T> bool readReal(char const*& p, char const* e, T& value, bool nonFinite = false) {
  char const* s = p;
  skipSpace(s, e);
  if (s == e)
    return false;
  bool negative = false;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }
  // Only digits or a point open a finite number: from_chars would also take "inf" and "nan".
  if (s == e || !(isDigit(*s) || *s == '.' ||
                  (nonFinite && (*s == 'i' || *s == 'I' || *s == 'n' || *s == 'N'))))
    return false;
  T v = T(0);
  std::from_chars_result r = std::from_chars(s, e, v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument)
    return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow gives 0; overflow is unreadable.
    if (!belowOne(s, r.ptr))
      return false;
    v = T(0);
  }
  value = negative ? -v : v;
  p = r.ptr;
  return true;
}

// OBJ files carry the writer's "inf" and "nan" for non-finite values.
inline bool readFloat(char const*& p, char const* e, float& value) {
  return readReal(p, e, value, true);
}

// Reads a decimal int after optional blanks: [sign] digits. Values outside int are unreadable.
inline bool readInt(char const*& p, char const* e, int& value) {
  char const* s = p;
  skipSpace(s, e);
  bool negative = false;
  if (s < e && (*s == '+' || *s == '-')) {
    negative = *s == '-';
    ++s;
  }
  if (s == e || !isDigit(*s))
    return false;
  // The magnitude may reach INT_MAX + 1 for INT_MIN; more digits are refused as they come.
  std::int64_t v = 0;
  for (; s < e && isDigit(*s); ++s) {
    v = v * 10 + (*s - '0');
    if (v > std::int64_t(INT_MAX) + 1)
      return false;
  }
  if (!negative && v > INT_MAX)
    return false;
  value = static_cast<int>(negative ? -v : v);
  p = s;
  return true;
}

// The size of a seekable file, 0 when it cannot be told; the position is left at the start.
inline std::size_t fileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0)
    return 0;
  long const size = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) {
    std::clearerr(f);
    std::rewind(f);
  }
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

inline std::FILE* openFile(zoOS::Filename const& file, char const* mode) {
  zoString::CString const name = file.getString().asMultibyte();
  return std::fopen(name.c_str(), mode);
}

// Text output in blocks; remembers any failure until finish().
class TextWriter {
public:
  explicit TextWriter(std::FILE* f) : m_file(f) { m_buffer.reserve(kBlockSize + 256); }
  TextWriter(TextWriter const&) = delete;
  TextWriter& operator=(TextWriter const&) = delete;
  ~TextWriter() { finish(); }

  void put(char const* s, std::size_t n) {
    m_buffer.append(s, n);
    if (m_buffer.size() >= kBlockSize)
      flush();
  }
  void put(char const* s) { put(s, std::strlen(s)); }
  void put(char c) { put(&c, 1); }
  // A float in the form of printf's %.9g.
  void put(float v) { put(double(v), 9); }
  // A double in the form of printf's %.<digits>g.
  void put(double v, int digits) {
    char text[40];
    std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
    put(text, std::size_t(r.ptr - text));
  }
  void put(long long v) {
    char text[24];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    put(text, std::size_t(r.ptr - text));
  }

  // Flushes and closes; false when any write or the close failed.
  bool finish() {
    if (!m_file)
      return m_ok;
    flush();
    if (std::fclose(m_file) != 0)
      m_ok = false;
    m_file = nullptr;
    return m_ok;
  }

private:
  void flush() {
    if (!m_buffer.empty() &&
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
      m_ok = false;
    m_buffer.clear();
  }

  std::FILE* m_file;
  std::string m_buffer;
  bool m_ok = true;
};

} // namespace meshtext
} // namespace zoGeom
