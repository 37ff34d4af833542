#pragma once

// Axis-aligned bounds of a point mesh (all or a masked part of its vertices) and of a list of
// placed meshes, and operations on one triangle of raw vertex and index arrays: its box, the
// boxes of many triangles, its closest point to a query point and its unit normal.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshPlacement.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

class BitVector;
class PointMesh;

// Box of all vertices, computed on the shared pool; the empty box for a mesh without vertices.
// A non-finite coordinate (NaN or an infinity) changes nothing; the vertex's finite coordinates
// still count. O(V).
ZO_GEOMALG_API void meshBoundingBox(PointMesh const& mesh, BoundingBox& box);
// Box of the vertices whose bit is set in mask (bits past the mask's size count as clear).
// mask: null means all vertices. No set bit gives the empty box.
ZO_GEOMALG_API void meshBoundingBox(PointMesh const& mesh, BitVector const* mask, BoundingBox& box);
// The all-vertex box as two double triples: min[0..2] and max[0..2] (the empty box widened).
ZO_GEOMALG_API void meshBoundingBox(PointMesh const& mesh, double* min, double* max);

// Box of every placed mesh, each mesh box transformed by its placement's matrix.
// Placements without a mesh are skipped; an empty list gives the empty box.
ZO_GEOMALG_API void arrangementBoundingBox(zo::list<MeshPlacement> const& placements,
                                           BoundingBox& box);

// boxes[i] = the box of triangles[i] for i < n, on the calling thread.
// Every corner must index vertices: corners are read unchecked.
// n <= 0, or a null array, writes nothing.
ZO_GEOMALG_API void meshTriBoundingBoxes(MeshVertex const* vertices, MeshTriangle const* triangles,
                                         int n, BoundingBox* boxes);
// The box of one triangle. vertices must not be null and the corners must index it: nothing
// is checked.
ZO_GEOMALG_API void meshTriBoundingBox(MeshVertex const* vertices, MeshTriangle const& triangle,
                                       BoundingBox& box);

// The point of triangle tri closest to p, clamped to the triangle. A degenerate triangle, tri < 0
// or null arrays give triangle -1 with zero weights.
ZO_GEOMALG_API MeshCoord meshTriClosestPt(float const* vertices, int const* triangles, int tri,
                                          zoLinear::Point const& p);

// Unit normal of the triangle whose three vertex indices triangle points to (counter-clockwise);
// (0, 0, 1) for a degenerate triangle.
// Neither pointer may be null, and the three corners must index vertices: nothing is checked.
ZO_GEOMALG_API zoLinear::Normal meshTriNormal(float const* vertices, int const* triangle);

} // namespace zoGeom
