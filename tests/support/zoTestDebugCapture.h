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
