#include "Base/zoOS/zoOSDebugChannel.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zoOS {

DebugChannel::DebugChannel(char const* name) : m_name(name ? name : "") {}

void DebugChannel::print(char const* fmt, ...) const {
  if (!isOn())
    return;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    text.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);

  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_sink)
    m_sink(text);
  else
    std::fputs(text.c_str(), stderr);
}

void DebugChannel::setOn(bool on) { m_on.store(on, std::memory_order_relaxed); }

void DebugChannel::setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sink = std::move(sink);
  m_on.store(static_cast<bool>(m_sink), std::memory_order_relaxed);
}

} // namespace zoOS
