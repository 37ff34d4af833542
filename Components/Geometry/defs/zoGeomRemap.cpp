// Remap: an old-to-new index table with the new count beside it.
#include "Geometry/defs/zoGeomRemap.h"

#include <cassert>
#include <utility>

#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

Remap::Remap(int numOld, int numNew) { resize(numOld, numNew); }

void Remap::resize(int numOld, int numNew) {
  // Tests the sign before the cast, since a negative int would become a huge std::size_t. assign,
  // unlike resize, also overwrites the entries already there.
  m_map.assign(numOld > 0 ? static_cast<std::size_t>(numOld) : 0, -1);
  setNumNew(numNew);
}

void Remap::set(int old, int newIndex) {
  assert(old >= 0 && old < size());
  if (old >= 0 && old < size())
    m_map[static_cast<std::size_t>(old)] = newIndex;
}

void Remap::setDeleteMap(BitVector const& bits) {
  int const n = bits.size();
  m_map.resize(static_cast<std::size_t>(n));
  int next = 0;
  // Writes every entry, so nothing from the former map survives the resize. With 5 bits and 1 and
  // 3 set the map is 0, -1, 1, -1, 2 and next ends at 3.
  for (int i = 0; i < n; ++i)
    m_map[static_cast<std::size_t>(i)] = bits.test(i) ? -1 : next++;
  m_numNew = next;
}

void Remap::operator()(int* idx, int n) const {
  if (!idx || n <= 0)
    return;
  int const size = this->size();
  int const* map = m_map.data();
  for (int k = 0; k < n; ++k) {
    int const i = idx[k];
    assert(i >= 0 && i < size);
    // Repeats the range test because the assert compiles to nothing under NDEBUG.
    idx[k] = (i >= 0 && i < size) ? map[i] : -1;
  }
}

void Remap::setSequential() {
  int const n = size();
  for (int i = 0; i < n; ++i)
    m_map[static_cast<std::size_t>(i)] = i;
  m_numNew = n;
}

void Remap::swap(Remap& other) {
  m_map.swap(other.m_map);
  std::swap(m_numNew, other.m_numNew);
}

} // namespace zoGeom
