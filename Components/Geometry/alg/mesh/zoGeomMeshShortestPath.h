#pragma once

// Shortest vertex paths along the edges of a compact mesh: Dijkstra's algorithm over the
// vertex-to-vertex adjacency with Euclidean edge lengths, on an indexed binary heap that holds
// every vertex from the start and lowers a vertex's distance in place.

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjVertices;

// The length of a shortest edge path from source to every vertex, and each vertex's predecessor
// on such a path. O((V + E) log V).
// adjacency: meshAdjVertices of mesh; neighbours outside [0, V) are passed over.
// distances, predecessors: replaced by V entries. The source has distance 0 and predecessor
// source; an unreachable vertex has distance DBL_MAX and predecessor -1. Among equal lengths the
// route found first keeps the predecessor.
// A source outside [0, V) gives both arrays empty.
ZO_GEOMALG_API void meshSingleSourceShortestPath(CompactMesh const& mesh,
                                                 MeshAdjVertices const& adjacency, int source,
                                                 Array<double>& distances,
                                                 Array<int>& predecessors);

// The vertices of a shortest edge path from source to target, source first and target last;
// source == target gives [source, source]. The search stops when the target is settled.
// path: replaced. It is empty when the target cannot be reached or when source or target lies
// outside [0, V).
ZO_GEOMALG_API void meshShortestPathBetweenVertices(CompactMesh const& mesh,
                                                    MeshAdjVertices const& adjacency, int source,
                                                    int target, Array<int>& path);

} // namespace zoGeom
