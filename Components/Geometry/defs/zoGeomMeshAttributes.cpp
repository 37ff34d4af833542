/*
 * Keeps the flat float array at element count times dimension, through construction, resizing and
 * swapping.
 */
#include "Geometry/defs/zoGeomMeshAttributes.h"

#include <algorithm>
#include <utility>

namespace zoGeom {

MeshAttributes::MeshAttributes(zoString::CString const& name, int dimension, int numElements)
    : m_name(name), m_dimension(std::min(4, std::max(1, dimension))) {
  // Needs m_dimension already clamped, since resize multiplies by it.
  resize(numElements);
}

void MeshAttributes::resize(int numElements) {
  m_numElements = std::max(0, numElements);
  m_data.resize(static_cast<size_t>(m_numElements) * static_cast<size_t>(m_dimension), 0.0f);
}

void MeshAttributes::swap(MeshAttributes& other) {
  using std::swap;
  swap(m_name, other.m_name);
  swap(m_dimension, other.m_dimension);
  swap(m_numElements, other.m_numElements);
  m_data.swap(other.m_data);
  swap(m_storageRequired, other.m_storageRequired);
  swap(m_computed, other.m_computed);
  // The count travels with the data, so a swap can change it without an invalidateRange call.
  swap(m_invalidations, other.m_invalidations);
}

} // namespace zoGeom
