#include "Base/zoOS/zoOSAppOutput.h"

#include "Base/zoString/zoStringCString.h"

#include <cstdarg>
#include <cstdio>

namespace zoOS {

AppOutput* AppOutput::getInstance() {
  // Never destroyed, so messages sent during static destruction still find it.
  static AppOutput* instance = new AppOutput();
  return instance;
}

void AppOutput::info(char const* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  writeFormatted(Info, fmt, args);
  va_end(args);
}

void AppOutput::error(char const* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  writeFormatted(Error, fmt, args);
  va_end(args);
}

void AppOutput::writeFormatted(Level level, char const* fmt, va_list args) const {
  if (isOn())
    write(level, zoString::CString::vformat(fmt, args));
}

void AppOutput::write(Level level, std::string const& text) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::shared_ptr<Sink const> const sink = m_sink;
  if (!sink) {
    std::fputs(text.c_str(), level == Error ? stderr : stdout);
    return;
  }
  try {
    (*sink)(level, text);
  } catch (...) {
    // A failing sink loses its message; the caller's work goes on.
  }
}

void AppOutput::setOn(bool on) { m_on.store(on, std::memory_order_relaxed); }

void AppOutput::setSink(Sink sink) {
  std::shared_ptr<Sink const> next = sink ? std::make_shared<Sink const>(std::move(sink)) : nullptr;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_sink.swap(next);
  m_on.store(static_cast<bool>(m_sink), std::memory_order_relaxed);
  // The old sink goes with `next` after the lock, or with the call still running it.
}

} // namespace zoOS
