#pragma once

// Which subsets of a partition hold each triangle and each vertex, and the distinct edges of a
// mesh's triangles as vertex pairs.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class ArrayOfSets;
class CompactMesh;
class MeshSubset;
class Remap;

// out: T entries over as many targets as there are subsets; entry t is the index (list position)
// of the last subset listing triangle t, -1 for a triangle in no subset.
// Listed triangles outside [0, T) and null subsets are skipped. O(T + listed triangles).
ZO_GEOMALG_API void meshTriSubsetMembership(CompactMesh const& mesh,
                                            zo::list<zo::Reference<MeshSubset>> const& subsets,
                                            Remap& out);

// out: V sets; set v holds the index of every subset listing v, in list order, once per listing.
// Listed vertices outside [0, V) and null subsets are skipped. O(V + listed vertices).
ZO_GEOMALG_API void meshVertSubsetMembership(CompactMesh const& mesh,
                                             zo::list<zo::Reference<MeshSubset>> const& subsets,
                                             ArrayOfSets& out);

// The distinct undirected edges of the triangles as (low, high) pairs, ascending by low then high.
// lines: allocated with new[] for 6T ints (the caller deletes it with delete[]); only the first
// 2 * numLines are meaningful. No triangles gives numLines 0 and a null array. A degenerate
// triangle (a, a, b) gives (a, a) and (a, b). O(T log T).
ZO_GEOMALG_API void meshTrianglesAsLines(CompactMesh const& mesh, int& numLines, int*& lines);

} // namespace zoGeom
