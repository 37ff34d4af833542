#include "Base/zoOS/zoOSDebugChannel.h"

#include "Base/zoString/zoStringCString.h"

#include <cstdarg>
#include <cstdio>

namespace zoOS {

DebugChannel::DebugChannel(char const* name) : m_name(name ? name : "") {}

void DebugChannel::print(char const* fmt, ...) const {
  if (!isOn())
    return;
  va_list args;
  va_start(args, fmt);
  std::string text = zoString::CString::vformat(fmt, args);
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
