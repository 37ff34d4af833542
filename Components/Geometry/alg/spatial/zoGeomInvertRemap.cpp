// Remap inversion: one pass collects (new, old) pairs in old-index order, then a counting sort by
// new index groups them, which keeps each set ascending. O(n + largest new index), one allocation
// of the pairs besides the output.

#include "Geometry/alg/spatial/zoGeomInvertRemap.h"

#include <climits>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

bool invertRemap(Remap const& remap, ArrayOfSets& sets) {
  int const n = remap.size();
  if (n == 0) {
    ArrayOfSets empty;
    sets.swap(empty);
    return true;
  }
  int const* map = remap.data();
  int numPairs = 0;
  int largest = -1;
  for (int j = 0; j < n; ++j) {
    if (map[j] < 0)
      continue;
    ++numPairs;
    if (map[j] > largest)
      largest = map[j];
  }
  // largest + 1 sets would overflow int.
  if (numPairs == 0 || largest == INT_MAX)
    return false;
  zo::vector<int> pairs(2 * (size_t)numPairs);
  int k = 0;
  for (int j = 0; j < n; ++j) {
    if (map[j] < 0)
      continue;
    pairs[k++] = map[j];
    pairs[k++] = j;
  }
  ArrayOfSets result;
  result.assignFromPairs(largest + 1, numPairs, pairs.data());
  sets.swap(result);
  return true;
}

} // namespace zoGeom
