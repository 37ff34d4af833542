#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Base/zo/zoBaseExport.h"

namespace zoOS {

// A channel for timing and count lines. It prints nowhere until the host turns it on (to stderr)
// or gives it a sink; a silent channel costs one branch per print, never a format.
class ZO_BASE_API DebugChannel {
public:
  using Sink = std::function<void(std::string const& text)>;

  explicit DebugChannel(char const* name = "");

  // printf-style; formats only when the channel is on.
  void print(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));

  bool isOn() const { return m_on.load(std::memory_order_relaxed); }
  // On without a sink prints to stderr.
  void setOn(bool on);
  // Replaces the sink and turns the channel on; an empty sink turns it off. Once it returns
  // the old sink is called no more, except by a call of it already running on this thread.
  // Sink calls are serialised, so a sink need not be thread-safe. A sink may print to this
  // channel or replace its sink; an exception it throws is dropped.
  void setSink(Sink sink);

  char const* name() const { return m_name.c_str(); }

private:
  std::string m_name;
  std::atomic<bool> m_on{false};
  // Recursive, so that a sink may print to its own channel on the thread it runs on.
  mutable std::recursive_mutex m_mutex;
  // Shared with a call in progress, so that replacing the sink inside it leaves it intact.
  std::shared_ptr<Sink const> m_sink;
};

} // namespace zoOS
