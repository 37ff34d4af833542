#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A table of row starts computed from row lengths on first use, safe to fill from several
// threads reading the same const object at once. Clearing is single-threaded only.
class ZO_GEOMDEFS_API MeshRowStarts {
public:
  MeshRowStarts() = default;
  // The cache is not copied: the copy fills its own on first use.
  MeshRowStarts(MeshRowStarts const&) {}
  MeshRowStarts& operator=(MeshRowStarts const&) {
    clear();
    return *this;
  }

  // The start of every row, filled once from the lengths. A negative length counts as 0 and
  // starts are capped at numPoints, so every row start lies in [0, numPoints].
  int const* get(int numRows, int const* lengths, int numPoints) const;
  bool isFilled() const { return m_filled.load(std::memory_order_acquire); }
  void clear();

private:
  mutable std::mutex m_mutex;
  mutable std::atomic<bool> m_filled{false};
  mutable zo::vector<int> m_starts;
};

// Rows of vertex indices: one length per row and the points of all rows one after another.
// Used for polygons, line strips, triangle strips and fans.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API MeshSequence {
public:
  MeshSequence() = default;
  // Both arrays are resized, keeping their leading entries; new entries are 0.
  // Negative counts are treated as 0. The cached row starts are cleared.
  void resize(int numPoints, int numRows);
  void clear() { resize(0, 0); }
  void swap(MeshSequence& other);

  int getNumRows() const { return static_cast<int>(m_lengths.size()); }
  int getNumPoints() const { return static_cast<int>(m_points.size()); }
  bool empty() const { return m_lengths.empty() && m_points.empty(); }

  // Null when there are no rows. Call clearRowStarts() after writing lengths directly.
  int* getLengths() { return m_lengths.empty() ? nullptr : m_lengths.data(); }
  int const* getLengths() const { return m_lengths.empty() ? nullptr : m_lengths.data(); }
  // Null when there are no points.
  int* getPoints() { return m_points.empty() ? nullptr : m_points.data(); }
  int const* getPoints() const { return m_points.empty() ? nullptr : m_points.data(); }

  // 0 for a row index out of range.
  int getRowLength(int row) const;
  // The offset of row's first point in the point array; 0 out of range.
  int getRowStart(int row) const;
  // The cached starts of all rows (null when there are no rows).
  int const* getRowStarts() const;
  // The first point of row; null out of range. A row whose stored length runs past the point
  // array is cut short: use getRowLength() together with getNumPoints() - getRowStart().
  int* getRow(int row);
  int const* getRow(int row) const;
  // Forgets the cached row starts; call it after writing the lengths directly.
  void clearRowStarts() { m_starts.clear(); }

private:
  zo::vector<int> m_lengths;
  zo::vector<int> m_points;
  MeshRowStarts m_starts;
};

// Triangle strips with 16-bit indices: one length per strip and the indices of all strips one
// after another. The strip-start table is filled once, on demand, safely from several threads.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API MeshSequenceShort {
public:
  MeshSequenceShort() = default;
  // Both arrays are resized, keeping their leading entries; new entries are 0.
  // Negative counts are treated as 0. The strip-start table is cleared.
  void resize(int numIndices, int numStrips);
  void clear() { resize(0, 0); }
  void swap(MeshSequenceShort& other);

  int getNumStrips() const { return static_cast<int>(m_lengths.size()); }
  int getNumIndices() const { return static_cast<int>(m_indices.size()); }
  bool hasStrips() const { return !m_lengths.empty(); }

  // Null when empty. Call clearStripStarts() after writing lengths directly.
  std::uint16_t* getIndices() { return m_indices.empty() ? nullptr : m_indices.data(); }
  std::uint16_t const* getIndices() const { return m_indices.empty() ? nullptr : m_indices.data(); }
  int* getLengths() { return m_lengths.empty() ? nullptr : m_lengths.data(); }
  int const* getLengths() const { return m_lengths.empty() ? nullptr : m_lengths.data(); }

  // Start of strip k = sum of the lengths of strips 0 .. k-1 (capped at the index count);
  // null when there are no strips.
  int const* getStripStarts() const;
  bool hasStripStarts() const { return m_starts.isFilled(); }
  void clearStripStarts() { m_starts.clear(); }

private:
  zo::vector<std::uint16_t> m_indices;
  zo::vector<int> m_lengths;
  MeshRowStarts m_starts;
};

} // namespace zoGeom
