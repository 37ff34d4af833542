#pragma once

#include <chrono>

#include "Base/zo/zoBaseExport.h"

namespace zoOS {

// Wall-clock timer of the timing lines.
class StopWatch {
public:
  StopWatch() { start(); }
  void start() { m_start = Clock::now(); }
  // Seconds since the last start() or clear(); the watch keeps running.
  double stop() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }
  // Seconds of the lap; the watch starts again.
  double clear() {
    auto now = Clock::now();
    double s = std::chrono::duration<double>(now - m_start).count();
    m_start = now;
    return s;
  }

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point m_start;
};

} // namespace zoOS
