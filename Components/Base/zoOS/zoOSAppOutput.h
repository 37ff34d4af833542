#pragma once

#include <atomic>
#include <cstdarg>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Base/zo/zoBaseExport.h"

namespace zoOS {

// Messages for the application (progress notes, failures of long operations). Silent until the
// host turns it on (info to stdout, errors to stderr) or gives it a sink, like the debug channel.
class ZO_BASE_API AppOutput {
public:
  enum Level { Info = 0, Error = 1 };
  using Sink = std::function<void(Level level, std::string const& text)>;

  AppOutput() = default;
  AppOutput(AppOutput const&) = delete;
  AppOutput& operator=(AppOutput const&) = delete;

  // The process-wide output; never null.
  static AppOutput* getInstance();

  // printf-style; formats only when the output is on.
  void info(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));
  void error(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));

  bool isOn() const { return m_on.load(std::memory_order_relaxed); }
  // On without a sink prints to the standard streams.
  void setOn(bool on);
  // Replaces the sink and turns the output on; an empty sink turns it off. Sink calls follow
  // the debug channel's rules: serialised, a sink may write here or replace the sink, and an
  // exception it throws is dropped.
  void setSink(Sink sink);

private:
  void write(Level level, std::string const& text) const;
  void writeFormatted(Level level, char const* fmt, va_list args) const;

  std::atomic<bool> m_on{false};
  // Recursive, so that a sink may write to this output on the thread it runs on.
  mutable std::recursive_mutex m_mutex;
  // Shared with a call in progress, so that replacing the sink inside it leaves it intact.
  std::shared_ptr<Sink const> m_sink;
};

} // namespace zoOS
