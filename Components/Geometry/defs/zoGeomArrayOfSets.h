#pragma once

#include <memory>

#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// Sets of int elements stored flat: one start per set into a shared element array.
// Set i runs from start[i] to start[i+1], or to getNumElements() for the last set; there is no
// sentinel start. Reads clamp the run to [start[i], end) within the element array, so hand-filled
// starts that are out of order give short or empty sets, never reads out of bounds.
class ZO_GEOMDEFS_API ArrayOfSets {
public:
  ArrayOfSets() = default;
  // Arrays of numSets starts and numElements elements, both zeroed; negative counts are taken as 0.
  ArrayOfSets(int numSets, int numElements);
  ArrayOfSets(ArrayOfSets const& other);
  ArrayOfSets& operator=(ArrayOfSets const& other);
  ArrayOfSets(ArrayOfSets&& other) noexcept;
  ArrayOfSets& operator=(ArrayOfSets&& other) noexcept;
  ~ArrayOfSets();

  int getNumSets() const { return m_numSets; }
  int getNumElements() const { return m_numElements; }
  bool hasSets() const { return m_numSets > 0; }

  // Writable starts (getNumSets() entries) and elements (getNumElements() entries); null when
  // the count is 0.
  int* getStarts() { return m_starts.get(); }
  int const* getStarts() const { return m_starts.get(); }
  int* getElements() { return m_elements.get(); }
  int const* getElements() const { return m_elements.get(); }

  // Size of set i; 0 when i is out of range.
  int getSetSize(int i) const;
  // Size of set i, with members pointing at its first element (null when i is out of range).
  int getSet(int i, int const*& members) const;

  // Takes ownership of starts and elements, both allocated with new[] (null when the count is 0).
  void adopt(int numSets, int numElements, int* starts, int* elements);

  // Groups (set, element) pairs, pairs[2k] being the set and pairs[2k+1] the element of pair k.
  // Within a set the pairs keep their input order. A pair whose set lies outside [0, numSets) is
  // skipped. O(numSets + numPairs).
  void assignFromPairs(int numSets, int numPairs, int const* pairs);

  // The transpose of sets: set e lists, ascending, the index of every set of `sets` holding
  // element e, once per occurrence. Elements outside [0, numElements) are skipped.
  void assignInverse(int numElements, ArrayOfSets const& sets);

  void swap(ArrayOfSets& other) noexcept;

private:
  std::unique_ptr<int[]> m_starts;
  std::unique_ptr<int[]> m_elements;
  int m_numSets = 0;
  int m_numElements = 0;
};

} // namespace zoGeom
