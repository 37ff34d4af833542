#pragma once

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshCurve;
class MeshSequence;

// Line meshes made from lines on a compact mesh: vertices with positions only, the lines as line
// strips and the segments of those strips (per strip of n points (p(l-1), p(l)) for l = 1 .. n-1,
// and (p(n-1), p0) when closed). The source is only read. Every result is new and the caller's.

// One vertex per curve coordinate, evaluated on the mesh; one strip 0 .. n-1; segments i to
// (i + 1) mod n, n of them when the curve is closed and n - 1 when open.
// Null for an empty curve or a coordinate whose triangle, or one of its corners, the mesh lacks.
ZO_GEOMALG_API zo::Reference<CompactMesh> meshExtractLine(CompactMesh const& mesh,
                                                          MeshCurve const& curve);

// The vertices row uses, numbered at their first visit, and the row renumbered as one strip.
// Null when row names no row of the sequence, the row is empty or runs past the points, or names
// a vertex the mesh lacks.
ZO_GEOMALG_API zo::Reference<CompactMesh>
meshExtractLine(CompactMesh const& mesh, MeshSequence const& sequence, int row, bool closed);

// The same for every row: vertices numbered at their first visit row by row, every row a strip.
// Null when a row is empty or has a negative length, the lengths do not add up to the points, or a
// point names a vertex the mesh lacks; a sequence of no rows gives an empty line mesh.
ZO_GEOMALG_API zo::Reference<CompactMesh>
meshExtractLines(CompactMesh const& mesh, MeshSequence const& sequence, bool closed);

// A closed curve through the vertices of row: each point becomes a coordinate on the first
// triangle of its adjacency row, weight 1 at its corner.
// adjacency: meshAdjTris of the mesh. Null when row names no row, the row is empty or runs past
// the points, or a vertex of it lies in no triangle of the adjacency (or its first triangle,
// which the mesh must have, does not hold it).
ZO_GEOMALG_API zo::Reference<MeshCurve> meshConvertLine(CompactMesh const& mesh,
                                                        MeshAdjTris const& adjacency,
                                                        MeshSequence const& sequence, int row);

} // namespace zoGeom
