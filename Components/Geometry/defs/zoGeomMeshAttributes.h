#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// One named per-vertex array of a mesh: dimension floats per vertex, stored flat.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API MeshAttributes {
public:
  MeshAttributes() = default;
  // A dimension outside 1-4 is clamped into it; a negative count is taken as 0. Entries are 0.
  MeshAttributes(zoString::CString const& name, int dimension, int numElements);

  zoString::CString const& getName() const { return m_name; }
  // Floats per element, 1-4.
  int getDimension() const { return m_dimension; }
  int getNumElements() const { return m_numElements; }

  // Keeps the leading elements; new ones are 0. A negative count is taken as 0.
  void resize(int numElements);

  // dimension * numElements floats; null when there are no elements.
  float* getData() { return m_data.empty() ? nullptr : m_data.data(); }
  float const* getData() const { return m_data.empty() ? nullptr : m_data.data(); }
  // The dimension floats of element i; null when i is out of range.
  float* element(int i) {
    return i >= 0 && i < m_numElements ? m_data.data() + static_cast<size_t>(i) * m_dimension
                                       : nullptr;
  }
  float const* element(int i) const {
    return i >= 0 && i < m_numElements ? m_data.data() + static_cast<size_t>(i) * m_dimension
                                       : nullptr;
  }
  bool hasStorage() const { return !m_data.empty(); }

  // Whether the array must be kept when the mesh is stored; true by default.
  bool needsStorage() const { return m_storageRequired; }
  void setStorageRequired(bool required) { m_storageRequired = required; }
  // Whether the values were derived from other data rather than given.
  bool isComputed() const { return m_computed; }
  void setComputed(bool computed) { m_computed = computed; }

  // Tells holders of values derived from this array that it changed; counts the calls and
  // touches nothing else.
  void invalidateRange() { ++m_invalidations; }
  unsigned getInvalidationCount() const { return m_invalidations; }

  void swap(MeshAttributes& other);

private:
  zoString::CString m_name;
  int m_dimension = 1;
  int m_numElements = 0;
  zo::vector<float> m_data;
  bool m_storageRequired = true;
  bool m_computed = false;
  unsigned m_invalidations = 0;
};

} // namespace zoGeom
