#pragma once

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class Polyline2d;

// Builders of simple surfaces in a compact mesh. Each resizes only the arrays it names and
// leaves the others as they are; none sends a change notice except updateAnnularArc.
// Axis arguments are 0, 1 or 2: a figure normal to axis a has its first in-plane coordinate on
// axis (a + 1) mod 3 and its second on (a + 2) mod 3. Range arguments point to (low, high).
// An axis outside 0..2 or a null range leaves the mesh unchanged.

// Axis-aligned rectangle: 4 vertices, vertex i at (range1[i & 1], range2[(i >> 1) & 1]) in the
// plane coordinate = c, normals along +axis, triangles (0, 1, 2) and (3, 2, 1).
// uvs: write UV i = (uRange[i & 1], vRange[(i >> 1) & 1]); when false the UV array is untouched.
ZO_GEOMALG_API void constructRectangle(float const* range1, float const* range2, float c, int axis,
                                       CompactMesh& mesh, bool uvs, float const* uRange,
                                       float const* vRange);
// The rectangle with UV ranges (0, 1).
ZO_GEOMALG_API void constructRectangle(float const* range1, float const* range2, float c, int axis,
                                       CompactMesh& mesh, bool uvs);
// The rectangle with range used for both coordinates and UV ranges (0, 1).
ZO_GEOMALG_API void constructSquare(float const* range, float c, int axis, CompactMesh& mesh,
                                    bool uvs);

// L-shaped piece in the plane z = 0: xRange x yRange without the part from the low corner to
// corner (x, y); 6 vertices fanned from the inner corner into 4 triangles, normals +z.
// uvs: map the positions linearly onto uRange x vRange; a degenerate range maps to its low UV.
ZO_GEOMALG_API void constructRectangularCorner(float const* xRange, float const* yRange,
                                               float const* corner, CompactMesh& mesh, bool uvs,
                                               float const* uRange, float const* vRange);
// The corner piece with UV ranges (0, 1).
ZO_GEOMALG_API void constructRectangularCorner(float const* xRange, float const* yRange,
                                               float const* corner, CompactMesh& mesh, bool uvs);

// Box with separate vertices per face: 24 vertices, 12 triangles, face normals; with
// increasing ranges every triangle faces outward.
// ranges: (low, high) for x, y and z.
ZO_GEOMALG_API void constructCuboid(float const (*ranges)[2], CompactMesh& mesh);
// The cuboid with range on all three axes.
ZO_GEOMALG_API void constructCube(float const* range, CompactMesh& mesh);

// Disk of n segments fanned from its centre (vertex 0): n + 1 vertices, n triangles, normals
// +axis, UVs mapping the disk onto the unit square. The rim starts one step after angle 0 and
// its last vertex lies at angle 0.
// n < 1, or n > 2^24 - 1 (more than 2^24 vertices), leaves the mesh unchanged.
ZO_GEOMALG_API void constructDisk(zoLinear::Point const& centre, float radius, int axis, int n,
                                  CompactMesh& mesh);

// Latitude-longitude sphere of resolution b: the poles (vertices 0 and 1, +z and -z), then
// 2b - 1 rings of 4b vertices; 8b^2 - 4b + 2 vertices, 16b^2 - 8b outward triangles, normals.
// b < 1, or b > 1024 (more than 2^24 triangles), leaves the mesh unchanged.
ZO_GEOMALG_API void constructSphere(zoLinear::Point const& centre, float radius, int b,
                                    CompactMesh& mesh);

// Ring sector in the plane z = 0 with n pairs of vertices, pair k at angle k * sweep / (n - 1),
// vertex 2k on radius1 and 2k + 1 on radius2: 2n vertices, 2n - 2 triangles, normals, UVs
// (k / (n - 1), 0 or 1). Sends the notice of updateAnnularArc.
// n < 2, or n > 2^23 (more than 2^24 vertices), leaves the mesh unchanged.
ZO_GEOMALG_API void constructAnnularArc(float radius1, float radius2, double sweep, int n,
                                        CompactMesh& mesh);
// Places the vertices of a mesh built by constructAnnularArc for new radii and sweep, sets the
// normals to -z (+z for a negative sweep) and sends a MeshModification::Positions notice with the
// normals marked.
// A mesh without an even vertex count V >= 4 and exactly V - 2 triangles is left unchanged.
ZO_GEOMALG_API void updateAnnularArc(float radius1, float radius2, double sweep, CompactMesh& mesh);

// The unit parameter square of the plane: vertices at (0, 0), (1, 0), (1, 1), (0, 1) with those
// UVs, the plane's normal at every vertex, triangles (0, 1, 2) and (2, 3, 0).
ZO_GEOMALG_API void constructRectangle(zoLinear::ParamPlane const& plane, CompactMesh& mesh);

// New mesh with one vertex per polyline point at z = 0, fan-triangulated from the first point.
// The boundary's orientation decides the triangles'; convexity is not checked. Fewer than three
// points give the points and no triangles.
ZO_GEOMALG_API zo::Reference<CompactMesh>
constructPolygonFromConvexBoundary(Polyline2d const& boundary);

// Gives every vertex the normalised direction as its normal (a zero direction gives zero normals).
ZO_GEOMALG_API void addUniformNormals(CompactMesh& mesh, zoLinear::Vector const& direction);

} // namespace zoGeom
