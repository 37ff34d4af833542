#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/zo/zoContainers.h"

namespace zoUtil {

// A fixed number of bits, all clear at first. Indices outside [0, size()) are ignored by
// setBit and test as clear.
class BitField {
public:
  BitField() = default;
  // A negative n gives an empty field.
  explicit BitField(int n)
      : m_size(n > 0 ? n : 0), m_words((static_cast<std::size_t>(m_size) + 63) / 64, 0) {}

  int size() const { return m_size; }

  void setBit(int i) {
    if (inRange(i))
      m_words[word(i)] |= mask(i);
  }
  bool test(int i) const { return inRange(i) && (m_words[word(i)] & mask(i)) != 0; }

  void setAll() {
    for (std::uint64_t& w : m_words)
      w = ~std::uint64_t(0);
    clearTail();
  }
  void resetAll() {
    for (std::uint64_t& w : m_words)
      w = 0;
  }

  // Number of set bits.
  int count() const {
    int n = 0;
    for (std::uint64_t w : m_words)
      n += __builtin_popcountll(w);
    return n;
  }

private:
  bool inRange(int i) const { return i >= 0 && i < m_size; }
  static std::size_t word(int i) { return static_cast<std::size_t>(i) >> 6; }
  static std::uint64_t mask(int i) { return std::uint64_t(1) << (i & 63); }
  // Bits past size() stay clear so count() never sees them.
  void clearTail() {
    if (m_size % 64 != 0)
      m_words.back() &= (std::uint64_t(1) << (m_size % 64)) - 1;
  }

  int m_size = 0;
  zo::vector<std::uint64_t> m_words;
};

} // namespace zoUtil
