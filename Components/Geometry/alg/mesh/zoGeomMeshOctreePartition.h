#pragma once

// Per-voxel tables of the triangles and of the line segments of a compact mesh over a vertex
// octree of the same mesh: set v lists every item that overlaps leaf v.

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class Octree;
class OctreeLines;
class OctreeTris;

// Lists each triangle in every leaf whose box it overlaps (touching counts), on the shared pool.
// Within a set, triangles are ascending. Prints the "OctreeTris:" line with the coherence (share
// of triangles placed by the previous triangle's leaf) and the leaves per triangle.
// octree: built over mesh's vertices. With no voxel, out is left as it was and nothing is printed.
// Triangles with a corner outside [0, V), or with a non-finite corner coordinate, are in no set.
// More than 2^31 - 1 (leaf, triangle) pairs cannot be indexed: out is then left as it was and
// nothing is printed. out: replaced by a table of getNumVoxels() sets, with its gap lists
// (computeOctreeGaps). O(T * leaves per triangle).
ZO_GEOMALG_API void computeOctreeTris(CompactMesh const& mesh, Octree const& octree,
                                      OctreeTris& out);

// The same for the segments of the mesh's line array (getLines()); prints the "OctreeLines:"
// line. Segments with a bad or non-finite end are in no set, and more than 2^31 - 1 (leaf,
// segment) pairs leave out as it was, as for triangles.
ZO_GEOMALG_API void meshOctreeLines(CompactMesh const& mesh, Octree const& octree,
                                    OctreeLines& out);

} // namespace zoGeom
