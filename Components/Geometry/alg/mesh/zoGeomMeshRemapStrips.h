#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;

// Renumbers the vertices of the mesh in the order its triangle strips, then its fans, use them, as
// seen through a first-in first-out cache of cacheSize old vertex numbers (a hit does not refresh
// an entry): a point whose vertex is in the cache reuses that vertex's newest copy, any other
// point gets a new copy of it. Vertices no strip or fan uses are dropped.
// Every per-vertex array and the vertex selection are gathered into the new order; the strip and
// fan points are rewritten and the triangle array rebuilt from them: strips as
// (p(j-2), p(j-1), p(j)) for even j and (p(j-1), p(j-2), p(j)) for odd j, fan triangles as
// (q0, q(j-1), q(j)). A rebuilt triangle that is one of the mesh's triangles (the same corners in
// the same cyclic order) carries its normal and selection; the others (the degenerate joins of a
// stitched strip) get none. Mesh triangles no strip or fan covers are renumbered after the fans,
// through the same cache, and appended with their data, so no triangle is lost (a mesh without
// strips and fans is renumbered as its triangles use it). Lines, line strips and polygons are
// renumbered to the first copy of each vertex; an array naming a dropped vertex is emptied.
// A negative cacheSize counts as 0. Strips or fans with a negative length, lengths that do not
// add up to the points, or a point outside the vertices leave the mesh as it was, with a debug
// line. Sends a MeshModification::Topology notice and prints
// "meshRemapStripsAndFans: vertex increased %f, %f s\n" with V1 / V0 (1 when V0 is 0).
// O(S + F + T * valence + V) time whatever cacheSize, S and F the strip and fan points.
ZO_GEOMALG_API void meshRemapStripsAndFans(CompactMesh& mesh, int cacheSize);

} // namespace zoGeom
