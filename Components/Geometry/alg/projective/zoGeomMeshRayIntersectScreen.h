#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class CompactMesh;
class MeshSequenceShort;

// Screen-space picking: the triangle nearest along a pick line among those not wholly beyond
// one side of a pick square on the screen. Vertices are projected with the matrix (row vector
// (x, y, z, 1) times it, divided by its w; points behind the eye are projected alike, without
// clipping) and given outcodes against the square; a triangle whose three outcodes share a side
// is passed over, and when every vertex is beyond one side nothing is tested at all.
// The result's weights belong to the corners in the order the triangles give them; no hit is
// weights (0, 0, 0) and triangle -1. Of triangles hit at the same distance the lowest index
// wins. Triangles with a corner outside [0, numVertices), or with corners (a, b, b) or
// (a, a, b), are passed over. O(V + T); the projection and the triangle loop run on the shared
// pool above 9,999 vertices or triangles, on the caller's thread otherwise.
//
// Pick lines: a Line casts a half-line that hits front faces beyond epsilonTol and back faces
// beyond the back-face cull distance as well; a ParamLine hits either face in front of its
// origin (t >= epsilonTol, t measured in length units). A zero ParamLine direction hits nothing.
// Pick squares: the integer forms take [x - r, x + r] x [y - r, y + r]; the forms without one
// take [-1, 1]^2.

// Indexed triangles (numTriangles index triples), vertices as x, y, z floats.
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices,
                                                int const* triangles, int numTriangles,
                                                zoLinear::ProjMatrixFlt const& m, int x, int y,
                                                int r, zoLinear::Line const& line);
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices,
                                                int const* triangles, int numTriangles,
                                                zoLinear::ProjMatrixFlt const& m,
                                                zoLinear::Line const& line);
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(CompactMesh const& mesh,
                                                zoLinear::ProjMatrixFlt const& m, int x, int y,
                                                int r, zoLinear::Line const& line);
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(CompactMesh const& mesh,
                                                zoLinear::ProjMatrixFlt const& m,
                                                zoLinear::Line const& line);
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices,
                                                int const* triangles, int numTriangles,
                                                zoLinear::ProjMatrixFlt const& m, int x, int y,
                                                int r, zoLinear::ParamLine const& line);
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(CompactMesh const& mesh,
                                                zoLinear::ProjMatrixFlt const& m, int x, int y,
                                                int r, zoLinear::ParamLine const& line);

// Triangle strips (triangles numbered across all strips from 0), vertex k at
// vertices + k * stride (x, y, z first). t: the hit distance, DBL_MAX when none.
// A stride below 3 hits nothing.
ZO_GEOMALG_API MeshCoord meshRayIntersectScreen(float const* vertices, int numVertices, int stride,
                                                MeshSequenceShort const& strips,
                                                zoLinear::ProjMatrixFlt const& m, int x, int y,
                                                int r, zoLinear::ParamLine const& line, double& t);

// Many pick lines at once through the square [xmin, xmax] x [ymin, ymax], on the caller's thread
// after the projection: ts and coords are resized to the number of lines, entry j the nearest
// hit of line j (DBL_MAX and no hit when none). O(V + T x lines).
ZO_GEOMALG_API void meshRayIntersectScreen(float const* vertices, int numVertices, int stride,
                                           MeshSequenceShort const& strips,
                                           zoLinear::ProjMatrix const& m, float xmin, float xmax,
                                           float ymin, float ymax,
                                           zo::vector<zoLinear::ParamLine> const& lines,
                                           zo::vector<double>& ts, zo::vector<MeshCoord>& coords);

} // namespace zoGeom
