#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;

// Decimates the mesh in place by removing interior vertices, flattest neighbourhood first
// (largest distance of the vertex and its neighbours from their least-squares plane), each by
// edge flips down to valence 3 and deletion; no vertex moves. Boundary vertices, vertices of
// valence 2 or less and vertices of a non-manifold or open fan stay, as do vertices next to a
// non-finite position.
// Runs until the vertex count is at most fraction times the initial count, an iteration finds
// no candidate or removes under 1 % of the vertices, or progress is cancelled (the batch in
// progress is finished). A fraction of 1 or more (or NaN) changes nothing; 0 or less removes
// whatever can go.
// removed: the positions of the removed vertices in removal order, appended.
// The mesh's selections are overwritten and left cleared once a batch has run; per-vertex data
// stays with its vertices. Prints "MeshReduce: flatness computed in %f s\n" per iteration and
// "MeshReduce: reduced from %d vertices to %d vertices: %f s\n".
// Cost per iteration: O(V) for the flatness and a sort of V keys, plus the extraction and
// merge of the two-ring region around each batch of removals.
ZO_GEOMALG_API void meshReduceToFraction(CompactMesh& mesh, double fraction,
                                         zoUtil::Progress& progress,
                                         zo::vector<zoLinear::Point>& removed);

// As meshReduceToFraction, but removes only vertices whose flatness is below tolerance and
// whose removal keeps them, and every vertex removed before near them, within tolerance of the
// new triangles; runs until no vertex qualifies. After every merged batch each removed point is
// attached to its closest triangle (in parallel over the points whose triangle changed).
// Returns the largest distance measured at those attachments: every removed point lies within
// it of the result. A tolerance of 0 or less (or NaN) removes nothing and returns 0.
// Prints, besides the lines above, "meshReduce: iterations(%d): %f s\n".
ZO_GEOMALG_API double meshReduceWithTolerance(CompactMesh& mesh, double tolerance,
                                              zoUtil::Progress& progress,
                                              zo::vector<zoLinear::Point>& removed);

} // namespace zoGeom
