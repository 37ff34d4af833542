// MeshBoundaries: loops packed as lengths plus one concatenated vertex list.
#include "Geometry/defs/zoGeomMeshBoundaries.h"

namespace zoGeom {

// Checks everything before filling a local object, then swaps it in. The inputs may therefore
// point into this object's own arrays, and a failed allocation leaves the old content in place.
bool MeshBoundaries::assign(int numLoops, int const* lengths, int const* vertices) {
  MeshBoundaries out;
  if (numLoops < 0 || (numLoops > 0 && !lengths)) {
    swap(out);
    return false;
  }
  // Summed in long long so that large lengths cannot wrap; the limit below keeps each start within
  // int.
  long long total = 0;
  for (int i = 0; i < numLoops; ++i) {
    if (lengths[i] < 0) {
      swap(out);
      return false;
    }
    total += lengths[i];
  }
  if (total > 0x7fffffff || (total > 0 && !vertices)) {
    swap(out);
    return false;
  }
  out.m_lengths.assign(lengths, lengths + numLoops);
  out.m_starts.resize(static_cast<std::size_t>(numLoops));
  // Starts are running sums: lengths 3, 0, 4 give starts 0, 3, 3 and seven vertices.
  int start = 0;
  for (int i = 0; i < numLoops; ++i) {
    out.m_starts[static_cast<std::size_t>(i)] = start;
    start += lengths[i];
  }
  out.m_vertices.assign(vertices, vertices + total);
  swap(out);
  return true;
}

int const* MeshBoundaries::getStart(int i) const {
  if (i < 0 || i >= size())
    return nullptr;
  return m_vertices.data() + m_starts[static_cast<std::size_t>(i)];
}

int const* MeshBoundaries::getEnd(int i) const {
  if (i < 0 || i >= size())
    return nullptr;
  return m_vertices.data() + m_starts[static_cast<std::size_t>(i)] +
         m_lengths[static_cast<std::size_t>(i)];
}

int MeshBoundaries::get(int i, int j) const {
  // getLength returns 0 for a bad i, so this one test rejects both indices.
  if (j < 0 || j >= getLength(i))
    return -1;
  return m_vertices[static_cast<std::size_t>(m_starts[static_cast<std::size_t>(i)] + j)];
}

// Exchanges the loops only; each object keeps its own reference count.
void MeshBoundaries::swap(MeshBoundaries& other) noexcept {
  m_lengths.swap(other.m_lengths);
  m_starts.swap(other.m_starts);
  m_vertices.swap(other.m_vertices);
}

} // namespace zoGeom
