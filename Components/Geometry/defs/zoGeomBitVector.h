#pragma once

#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A resizable set of bits with a set-bit count that every edit keeps exact.
// Bit i is bit i % 32 of 32-bit word i / 32; bits of the last word past size() are always clear.
// Reads past the end give false; writes past the end assert in debug builds and do nothing.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API BitVector {
public:
  BitVector() = default;
  // n clear bits; a negative n gives an empty vector.
  explicit BitVector(int n);
  // n bits, all equal to value.
  BitVector(int n, bool value);

  int size() const { return m_size; }
  // Keeps bits 0..min(size, n)-1 and clears the new ones; a negative n empties the vector.
  void resize(int n);

  void set(int i);
  void clear(int i);
  void flip(int i);
  bool test(int i) const {
    return i >= 0 && i < m_size && ((m_words[i >> 5] >> (i & 31)) & 1u) != 0;
  }

  void clearAll();
  void setAll();
  // Flips every bit 0..size()-1.
  void invert();

  // Number of set bits.
  int count() const { return m_count; }

  // ORs bits 0..min(size(), b.size())-1 of b into this; the size stays as it is.
  BitVector& operator|=(BitVector const& b);

  // Index of the first set bit at i or above, or -1 when there is none; a negative i scans from 0.
  int nextSet(int i) const;

  // The word array: getNumWords() = (size() + 31) / 32 words.
  std::uint32_t const* getWords() const { return m_words.data(); }
  int getNumWords() const { return static_cast<int>(m_words.size()); }

  void swap(BitVector& other);

private:
  void clearTail();

  zo::vector<std::uint32_t> m_words;
  int m_size = 0;
  int m_count = 0;
};

} // namespace zoGeom
