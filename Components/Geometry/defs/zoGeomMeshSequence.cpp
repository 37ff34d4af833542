/*
 * Keeps rows of indices as one flat array plus a length per row, and derives the row starts
 * lazily. The first request fills the table under a lock; later ones return it without looking at
 * the lengths again, so a change of lengths must be followed by a clear. Resizing and swapping do
 * that themselves.
 */
#include "Geometry/defs/zoGeomMeshSequence.h"

#include <algorithm>

namespace zoGeom {

int const* MeshRowStarts::get(int numRows, int const* lengths, int numPoints) const {
  if (numRows <= 0)
    return nullptr;
  // Double-checked: the fast path is one acquire load once the table exists.
  if (!m_filled.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Another thread may have filled the table while this one waited; the mutex already orders
    // this read, so relaxed is enough.
    if (!m_filled.load(std::memory_order_relaxed)) {
      m_starts.resize(static_cast<std::size_t>(numRows));
      // 64-bit sum so that hostile lengths cannot overflow before the cap applies.
      long long start = 0;
      for (int r = 0; r < numRows; ++r) {
        m_starts[static_cast<std::size_t>(r)] = static_cast<int>(start);
        // With lengths 3, -1, 4, 2 and 5 points, the starts are 0, 3, 3, 5.
        start = std::min<long long>(start + std::max(0, lengths[r]), numPoints);
      }
      // Stored last: a reader that sees true also sees the finished entries.
      m_filled.store(true, std::memory_order_release);
    }
  }
  return m_starts.data();
}

void MeshRowStarts::clear() {
  // The lock does not cover pointers already returned by get(), which must not be used afterwards.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_starts.clear();
  m_filled.store(false, std::memory_order_release);
}

void MeshSequence::resize(int numPoints, int numRows) {
  m_points.resize(static_cast<std::size_t>(std::max(0, numPoints)), 0);
  m_lengths.resize(static_cast<std::size_t>(std::max(0, numRows)), 0);
  m_starts.clear();
}

void MeshSequence::swap(MeshSequence& other) {
  m_lengths.swap(other.m_lengths);
  m_points.swap(other.m_points);
  // Each cached table describes lengths that now belong to the other object, so both are dropped.
  m_starts.clear();
  other.m_starts.clear();
}

int MeshSequence::getRowLength(int row) const {
  if (row < 0 || row >= getNumRows())
    return 0;
  // The raw stored length, which may be negative or run past the points.
  return m_lengths[static_cast<std::size_t>(row)];
}

int const* MeshSequence::getRowStarts() const {
  return m_starts.get(getNumRows(), m_lengths.data(), getNumPoints());
}

int MeshSequence::getRowStart(int row) const {
  if (row < 0 || row >= getNumRows())
    return 0;
  return getRowStarts()[row];
}

int const* MeshSequence::getRow(int row) const {
  if (row < 0 || row >= getNumRows() || m_points.empty())
    return nullptr;
  // A row starting at the capped end yields a one-past-the-end pointer, not to be read.
  return m_points.data() + getRowStarts()[row];
}

int* MeshSequence::getRow(int row) {
  return const_cast<int*>(static_cast<MeshSequence const&>(*this).getRow(row));
}

void MeshSequenceShort::resize(int numIndices, int numStrips) {
  m_indices.resize(static_cast<std::size_t>(std::max(0, numIndices)), 0);
  m_lengths.resize(static_cast<std::size_t>(std::max(0, numStrips)), 0);
  m_starts.clear();
}

void MeshSequenceShort::swap(MeshSequenceShort& other) {
  m_indices.swap(other.m_indices);
  m_lengths.swap(other.m_lengths);
  m_starts.clear();
  other.m_starts.clear();
}

int const* MeshSequenceShort::getStripStarts() const {
  return m_starts.get(getNumStrips(), m_lengths.data(), getNumIndices());
}

} // namespace zoGeom
