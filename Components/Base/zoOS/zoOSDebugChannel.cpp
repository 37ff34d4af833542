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

  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::shared_ptr<Sink const> const sink = m_sink;
  if (!sink) {
    std::fputs(text.c_str(), stderr);
    return;
  }
  try {
    (*sink)(text);
  } catch (...) {
    // A failing sink loses its line; the caller's work goes on.
  }
}

void DebugChannel::setOn(bool on) { m_on.store(on, std::memory_order_relaxed); }

void DebugChannel::setSink(Sink sink) {
  std::shared_ptr<Sink const> next = sink ? std::make_shared<Sink const>(std::move(sink)) : nullptr;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_sink.swap(next);
  m_on.store(static_cast<bool>(m_sink), std::memory_order_relaxed);
  // The old sink goes with `next` after the lock, or with the call still running it.
}

} // namespace zoOS
