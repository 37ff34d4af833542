#pragma once

#include <string>

#include "Base/zoOS/zoOSDebugChannel.h"

namespace zoTest {

// Captures what a channel prints while it lives, then restores a silent channel.
class DebugCapture {
public:
  explicit DebugCapture(zoOS::DebugChannel& channel) : m_channel(channel) {
    m_channel.setSink([this](std::string const& text) { m_text += text; });
  }
  ~DebugCapture() { m_channel.setSink(nullptr); }
  DebugCapture(DebugCapture const&) = delete;
  DebugCapture& operator=(DebugCapture const&) = delete;

  std::string const& text() const { return m_text; }
  void clear() { m_text.clear(); }

private:
  zoOS::DebugChannel& m_channel;
  std::string m_text;
};

} // namespace zoTest

namespace zoTest {

// Whether text is exactly what printf would make of format, where each %f stands for any
// number printed with six decimals (a time) and %d for any integer. Other characters match
// themselves, so timing lines can be checked without knowing their seconds.
inline bool matchesFormat(std::string const& text, std::string const& format) {
  std::size_t t = 0;
  auto digits = [&](std::size_t& pos) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      ++pos;
    return pos > start;
  };
  for (std::size_t f = 0; f < format.size(); ++f) {
    if (format[f] == '%' && f + 1 < format.size() &&
        (format[f + 1] == 'f' || format[f + 1] == 'd')) {
      bool const isFloat = format[++f] == 'f';
      if (t < text.size() && text[t] == '-')
        ++t;
      if (!digits(t))
        return false;
      if (isFloat) {
        if (t >= text.size() || text[t] != '.')
          return false;
        std::size_t start = ++t;
        digits(t);
        if (t - start != 6)
          return false;
      }
    } else if (t >= text.size() || text[t++] != format[f]) {
      return false;
    }
  }
  return t == text.size();
}

} // namespace zoTest
