#pragma once

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class TopoMesh;

// Builders of simple half-edge meshes. Axis arguments follow the convention of the compact
// builders: a figure normal to axis a has its first coordinate on axis (a + 1) mod 3 and its
// second on (a + 2) mod 3; an axis outside 0..2 or a null range adds nothing and sends nothing.

// Adds 4 vertices, in the order of the compact rectangle ((low, low), (high, low), (low, high),
// (high, high)), and one quadrilateral over them that faces +axis when both ranges increase;
// sends one TopoMeshModification::Topology notice.
ZO_GEOMALG_API void constructRectangle(float const* range1, float const* range2, float c, int axis,
                                       TopoMesh& mesh);
// The rectangle with range used for both coordinates.
ZO_GEOMALG_API void constructSquare(float const* range, float c, int axis, TopoMesh& mesh);

// Adds the cube range^3 as 8 vertices (vertex k takes the high end on x, y, z where bit 0, 1, 2
// of k is set) and 6 outward quadrilaterals with every half-edge paired to its opposite: a
// closed surface of 12 edges. Sends one TopoMeshModification::Topology notice.
ZO_GEOMALG_API void constructQuadCube(float const* range, TopoMesh& mesh);

// A new closed mesh, owned by the caller: the octahedron of the given radius around the frame's
// origin (vertices at +-normal, +-axis1, +-axis2, axes normalised; the 8 triangles face outward
// when axis1 x axis2 points along the normal), refined levels times by splitting every face of
// k corners into k quadrilaterals (through its centroid and its edge midpoints), each new vertex
// pushed onto the sphere. Level 1 gives 24 quadrilaterals over 26 vertices; each further level
// multiplies the faces by 4. Sends no notice.
// The frame needs non-parallel axes and the radius must not be 0, else the result is degenerate.
// levels <= 0 gives the octahedron. At most 10 levels (24 * 4^9, about 6.3 million faces):
// above that nothing is built and null is returned.
ZO_GEOMALG_API TopoMesh* constructSubdividedOctahedron(zoLinear::ParamPlane const& frame,
                                                       int levels, double radius);

} // namespace zoGeom
