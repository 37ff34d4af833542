// ArrayOfSets: flat sets with one start per set. The builders are counting sorts: count per set,
// exclusive prefix sums, then a fill in input order, O(sets + elements).
#include "Geometry/defs/zoGeomArrayOfSets.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zoGeom {

namespace {

std::unique_ptr<int[]> zeroed(int n) {
  return n > 0 ? std::unique_ptr<int[]>(new int[static_cast<std::size_t>(n)]()) : nullptr;
}

// A positive n with a null src gives n zeros instead of failing.
std::unique_ptr<int[]> copied(int n, int const* src) {
  std::unique_ptr<int[]> out = zeroed(n);
  if (n > 0 && src)
    std::memcpy(out.get(), src, sizeof(int) * static_cast<std::size_t>(n));
  return out;
}

} // namespace

ArrayOfSets::ArrayOfSets(int numSets, int numElements)
    : m_starts(zeroed(numSets)), m_elements(zeroed(numElements)),
      m_numSets(numSets > 0 ? numSets : 0), m_numElements(numElements > 0 ? numElements : 0) {}

ArrayOfSets::ArrayOfSets(ArrayOfSets const& other)
    : m_starts(copied(other.m_numSets, other.m_starts.get())),
      m_elements(copied(other.m_numElements, other.m_elements.get())), m_numSets(other.m_numSets),
      m_numElements(other.m_numElements) {}

ArrayOfSets& ArrayOfSets::operator=(ArrayOfSets const& other) {
  if (this != &other) {
    // The copy is complete before this object changes, so an allocation that throws leaves the old
    // sets intact. After the swap, the old arrays are freed with the local copy.
    ArrayOfSets copy(other);
    swap(copy);
  }
  return *this;
}

// The member initialisers first make this object empty, so the swap leaves other empty too.
ArrayOfSets::ArrayOfSets(ArrayOfSets&& other) noexcept { swap(other); }

ArrayOfSets& ArrayOfSets::operator=(ArrayOfSets&& other) noexcept {
  if (this != &other) {
    // The detour through a local leaves other empty and frees the old arrays here. A direct swap
    // would hand them to other instead.
    ArrayOfSets taken(std::move(other));
    swap(taken);
  }
  return *this;
}

ArrayOfSets::~ArrayOfSets() = default;

int ArrayOfSets::getSetSize(int i) const {
  int const* members;
  return getSet(i, members);
}

// Clamps both ends of the run. With starts {0, 5, 3} and 6 elements, set 0 has 5 members, set 1 is
// empty because its end 3 is raised to its start 5, and set 2 has the 3 members from index 3 on.
int ArrayOfSets::getSet(int i, int const*& members) const {
  if (i < 0 || i >= m_numSets) {
    members = nullptr;
    return 0;
  }
  int const n = m_numElements;
  int const s = std::min(std::max(m_starts[i], 0), n);
  int const e = i + 1 < m_numSets ? std::min(std::max(m_starts[i + 1], s), n) : n;
  members = m_elements.get() + s;
  return e - s;
}

// A positive count paired with a null array is stored as 0, so the counts never promise entries
// that do not exist.
void ArrayOfSets::adopt(int numSets, int numElements, int* starts, int* elements) {
  m_starts.reset(starts);
  m_elements.reset(elements);
  m_numSets = numSets > 0 && starts ? numSets : 0;
  m_numElements = numElements > 0 && elements ? numElements : 0;
}

// With 3 sets and pairs (2,7), (0,5), (2,8), (9,1), the last pair is skipped and the counts are 1,
// 0, 2. The prefix sums give starts 0, 1, 1, and the fill writes elements 5, 7, 8. The result is
// built in a separate object and swapped in last, so pairs may even point into this object's own
// arrays.
void ArrayOfSets::assignFromPairs(int numSets, int numPairs, int const* pairs) {
  if (numSets < 0)
    numSets = 0;
  if (numPairs < 0 || !pairs)
    numPairs = 0;
  // Count the pairs that land in a set first, so the element array holds exactly those.
  ArrayOfSets out(numSets, 0);
  int* starts = out.m_starts.get();
  int kept = 0;
  for (int k = 0; k < numPairs; ++k) {
    int const s = pairs[2 * static_cast<std::size_t>(k)];
    if (s >= 0 && s < numSets) {
      ++starts[s];
      ++kept;
    }
  }
  int sum = 0;
  for (int s = 0; s < numSets; ++s) {
    // The count must be saved before its slot is overwritten with the start.
    int const c = starts[s];
    starts[s] = sum;
    sum += c;
  }
  out.m_elements = zeroed(kept);
  out.m_numElements = kept;
  // starts[s] serves as the cursor of set s and afterwards holds its end, the next set's start.
  int* elements = out.m_elements.get();
  for (int k = 0; k < numPairs; ++k) {
    int const s = pairs[2 * static_cast<std::size_t>(k)];
    // This must stay the same test as in the counting pass, because the element array has room for
    // just the pairs counted there.
    if (s >= 0 && s < numSets)
      elements[starts[s]++] = pairs[2 * static_cast<std::size_t>(k) + 1];
  }
  // Runs from the top down so that each value is read before it is overwritten. In the example
  // above the cursors end as 1, 1, 3 and become 0, 1, 1 again.
  for (int s = numSets - 1; s > 0; --s)
    starts[s] = starts[s - 1];
  if (numSets > 0)
    starts[0] = 0;
  swap(out);
}

// Counts how many sets hold each element, then writes set indices in place of elements. Sets {1,
// 2} and {2} with 3 elements give starts 0, 0, 1 and elements 0, 0, 1: element 0 is in no set,
// element 1 in set 0, element 2 in sets 0 and 1. Since the result is built apart, sets may be this
// object itself.
void ArrayOfSets::assignInverse(int numElements, ArrayOfSets const& sets) {
  if (numElements < 0)
    numElements = 0;
  ArrayOfSets out(numElements, 0);
  int* starts = out.m_starts.get();
  int kept = 0;
  for (int i = 0; i < sets.m_numSets; ++i) {
    int const* members;
    int const n = sets.getSet(i, members);
    for (int j = 0; j < n; ++j)
      if (members[j] >= 0 && members[j] < numElements) {
        ++starts[members[j]];
        ++kept;
      }
  }
  int sum = 0;
  for (int e = 0; e < numElements; ++e) {
    int const c = starts[e];
    starts[e] = sum;
    sum += c;
  }
  out.m_elements = zeroed(kept);
  out.m_numElements = kept;
  int* elements = out.m_elements.get();
  // Visiting the sets in rising order is what makes each output list ascending.
  for (int i = 0; i < sets.m_numSets; ++i) {
    int const* members;
    int const n = sets.getSet(i, members);
    for (int j = 0; j < n; ++j)
      if (members[j] >= 0 && members[j] < numElements)
        elements[starts[members[j]]++] = i;
  }
  for (int e = numElements - 1; e > 0; --e)
    starts[e] = starts[e - 1];
  if (numElements > 0)
    starts[0] = 0;
  swap(out);
}

void ArrayOfSets::swap(ArrayOfSets& other) noexcept {
  m_starts.swap(other.m_starts);
  m_elements.swap(other.m_elements);
  std::swap(m_numSets, other.m_numSets);
  std::swap(m_numElements, other.m_numElements);
}

} // namespace zoGeom
