// BitVector: 32-bit words with an exact set-bit count. Every edit adjusts the count by what it
// changed, so count() is O(1); whole-vector edits recount in O(size / 32).
#include "Geometry/defs/zoGeomBitVector.h"

#include <cassert>
#include <utility>

namespace zoGeom {

namespace {

int popcount(std::uint32_t w) { return __builtin_popcount(w); }

// Widened before the addition so that n near INT_MAX does not overflow. 33 bits give 64 / 32 = 2
// words.
std::size_t wordsFor(int n) {
  return static_cast<std::size_t>((static_cast<long long>(n) + 31) / 32);
}

} // namespace

BitVector::BitVector(int n) { resize(n); }

BitVector::BitVector(int n, bool value) {
  resize(n);
  if (value)
    setAll();
}

void BitVector::resize(int n) {
  if (n < 0)
    n = 0;
  // Shrinking from 70 to 40 bits takes the count of word 2 off, drops that word, then recounts
  // word 1 after its upper 24 bits are cleared.
  if (n < m_size) {
    // Drop the count of the bits that go: clear them in place, then shrink.
    int const keepWords = static_cast<int>(wordsFor(n));
    for (std::size_t w = static_cast<std::size_t>(keepWords); w < m_words.size(); ++w)
      m_count -= popcount(m_words[w]);
    m_words.resize(static_cast<std::size_t>(keepWords));
    // The size must be updated before clearTail(), which derives its mask from it.
    m_size = n;
    if (!m_words.empty()) {
      m_count -= popcount(m_words.back());
      clearTail();
      m_count += popcount(m_words.back());
    }
  } else {
    // The tail bits of the last word are already clear, so the new bits start clear.
    m_words.resize(wordsFor(n), 0u);
    m_size = n;
  }
}

void BitVector::set(int i) {
  assert(i >= 0 && i < m_size);
  if (i < 0 || i >= m_size)
    return;
  // Bit 37 lives in word 1 at position 5.
  std::uint32_t& w = m_words[static_cast<std::size_t>(i >> 5)];
  std::uint32_t const mask = 1u << (i & 31);
  // The count moves only when the bit really changes, so setting a bit twice counts it once.
  if (!(w & mask)) {
    w |= mask;
    ++m_count;
  }
}

void BitVector::clear(int i) {
  assert(i >= 0 && i < m_size);
  if (i < 0 || i >= m_size)
    return;
  std::uint32_t& w = m_words[static_cast<std::size_t>(i >> 5)];
  std::uint32_t const mask = 1u << (i & 31);
  if (w & mask) {
    w &= ~mask;
    --m_count;
  }
}

void BitVector::flip(int i) {
  assert(i >= 0 && i < m_size);
  if (i < 0 || i >= m_size)
    return;
  std::uint32_t& w = m_words[static_cast<std::size_t>(i >> 5)];
  std::uint32_t const mask = 1u << (i & 31);
  w ^= mask;
  // The word is already flipped here, so a set bit means it was just turned on.
  m_count += (w & mask) ? 1 : -1;
}

void BitVector::clearAll() {
  for (std::uint32_t& w : m_words)
    w = 0u;
  m_count = 0;
}

void BitVector::setAll() {
  for (std::uint32_t& w : m_words)
    w = ~0u;
  // Without this, the padding bits would stay set, and nextSet() could return an index past the
  // end.
  clearTail();
  m_count = m_size;
}

void BitVector::invert() {
  for (std::uint32_t& w : m_words)
    w = ~w;
  clearTail();
  // The formula needs the old count: 3 set bits out of 10 become 7.
  m_count = m_size - m_count;
}

BitVector& BitVector::operator|=(BitVector const& b) {
  int const n = m_size < b.m_size ? m_size : b.m_size;
  if (n == 0)
    return *this;
  std::size_t const full = static_cast<std::size_t>(n >> 5);
  for (std::size_t w = 0; w < full; ++w) {
    std::uint32_t const merged = m_words[w] | b.m_words[w];
    m_count += popcount(merged) - popcount(m_words[w]);
    m_words[w] = merged;
  }
  // When n is a multiple of 32 there is no partial word, and index full may lie past the last
  // word.
  if (n & 31) {
    // Keeps b's bits from n on out of this vector. With sizes 40 and 64 the mask is 0xFF, so just
    // bits 32 to 39 of b are merged from word 1.
    std::uint32_t const mask = (1u << (n & 31)) - 1u;
    std::uint32_t const merged = m_words[full] | (b.m_words[full] & mask);
    m_count += popcount(merged) - popcount(m_words[full]);
    m_words[full] = merged;
  }
  return *this;
}

int BitVector::nextSet(int i) const {
  if (i < 0)
    i = 0;
  if (i >= m_size)
    return -1;
  std::size_t w = static_cast<std::size_t>(i >> 5);
  // Drops the bits below i in the first word; for i = 37 those are positions 0 to 4 of word 1.
  std::uint32_t bits = m_words[w] & (~0u << (i & 31));
  while (!bits) {
    if (++w == m_words.size())
      return -1;
    bits = m_words[w];
  }
  // The loop ends with bits nonzero, which __builtin_ctz requires. The clear tail makes a check
  // against the size unnecessary.
  return static_cast<int>(w * 32) + __builtin_ctz(bits);
}

void BitVector::swap(BitVector& other) {
  m_words.swap(other.m_words);
  std::swap(m_size, other.m_size);
  std::swap(m_count, other.m_count);
}

// The test also protects full last words: at a multiple of 32 the mask would be 0 and wipe the
// word. It skips the empty vector too, where back() is not allowed.
void BitVector::clearTail() {
  if (m_size & 31)
    m_words.back() &= (1u << (m_size & 31)) - 1u;
}

} // namespace zoGeom
