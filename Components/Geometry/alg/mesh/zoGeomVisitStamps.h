#pragma once

// Per-query visit marks: one mark per item and a 32-bit stamp, so that a query handles each item
// once without clearing a flag array per query. The stamp starts at 1 and advances per query; when
// it would reach 0xFFFFFFFF (-1 read as int) every mark is zeroed and it restarts at 1, so the
// marks are cleared once per 2^32 - 2 queries. All arithmetic is unsigned.

#include <cstdint>

#include "Base/zo/zoContainers.h"

namespace zoGeom {

class VisitStamps {
public:
  VisitStamps() = default;
  explicit VisitStamps(int n) { resize(n); }

  // n unmarked items and stamp 1; a negative n gives none.
  void resize(int n) {
    m_marks.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0u);
    m_stamp = 1;
  }
  int size() const { return static_cast<int>(m_marks.size()); }

  // Marks item i in the current query; true when it was not marked yet. False for i out of range.
  bool visit(int i) {
    if (static_cast<unsigned>(i) >= m_marks.size() || m_marks[i] == m_stamp)
      return false;
    m_marks[i] = m_stamp;
    return true;
  }
  bool isVisited(int i) const {
    return static_cast<unsigned>(i) < m_marks.size() && m_marks[i] == m_stamp;
  }

  // Starts the next query.
  void advance() {
    std::uint32_t const next = m_stamp + 1u;
    if (next == kReserved) {
      restart();
      return;
    }
    m_stamp = next;
  }

  std::uint32_t stamp() const { return m_stamp; }
  // The raw mark of item i; 0 when i is out of range or was never marked since the last restart.
  std::uint32_t mark(int i) const {
    return static_cast<unsigned>(i) < m_marks.size() ? m_marks[i] : 0u;
  }

  // Continues from stamp s, keeping the marks, so tests can reach the wrap; 0 and 0xFFFFFFFF
  // restart as advance does at the wrap.
  void setStamp(std::uint32_t s) {
    if (s == 0u || s == kReserved)
      restart();
    else
      m_stamp = s;
  }

private:
  static constexpr std::uint32_t kReserved = 0xFFFFFFFFu;

  void restart() {
    for (std::uint32_t& m : m_marks)
      m = 0u;
    m_stamp = 1u;
  }

  zo::vector<std::uint32_t> m_marks;
  std::uint32_t m_stamp = 1u;
};

} // namespace zoGeom
