#pragma once

// Inversion of an old-to-new index map into new-to-old sets, for callers that must find every old
// index that went to one new index (after a weld, or to list the triangles of each partition key).

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class ArrayOfSets;
class Remap;

// Fills sets so that set t lists, ascending, every old index j with remap[j] == t; it holds
// (largest new index + 1) sets, empty for new indices nothing maps to. Negative entries (removed
// indices) are left out. O(remap size + largest new index).
// An empty remap: sets becomes empty, true. No entry >= 0, or an entry of INT_MAX (whose set count
// is not representable): false, sets untouched.
ZO_GEOMALG_API bool invertRemap(Remap const& remap, ArrayOfSets& sets);

} // namespace zoGeom
