#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

class BitVector;

// An old-to-new index map: entry i is the new index of old index i, or -1 when i was deleted.
// size() is the old count; the new count is stored beside the entries.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API Remap : public zo::ReferenceCount {
public:
  Remap() = default;
  // numOld entries of -1; negative counts are taken as 0.
  Remap(int numOld, int numNew);

  // Every entry becomes -1 and the new count numNew; negative counts are taken as 0.
  void resize(int numOld, int numNew);

  // Maps old to newIndex (-1 deletes it). An old index out of range asserts in debug builds and is
  // ignored.
  void set(int old, int newIndex);

  // The new index of old index i; -1 when i is out of range.
  int operator[](int i) const { return i >= 0 && i < size() ? m_map[i] : -1; }
  int operator()(int i) const { return (*this)[i]; }

  // The old count.
  int size() const { return static_cast<int>(m_map.size()); }
  int getNumNew() const { return m_numNew; }
  void setNumNew(int numNew) { m_numNew = numNew < 0 ? 0 : numNew; }

  // Set bits map to -1, the clear ones to 0, 1, 2 ... in ascending order. The old count becomes
  // bits.size() and the new count the number of clear bits.
  void setDeleteMap(BitVector const& bits);

  // Maps idx[0..n-1] in place. An index outside [0, size()) asserts in debug builds and becomes -1.
  // idx may be null when n <= 0.
  void operator()(int* idx, int n) const;

  // Entry i = i; the new count becomes the old count.
  void setSequential();

  int* data() { return m_map.data(); }
  int const* data() const { return m_map.data(); }

  void swap(Remap& other);

private:
  zo::vector<int> m_map;
  int m_numNew = 0;
};

} // namespace zoGeom
