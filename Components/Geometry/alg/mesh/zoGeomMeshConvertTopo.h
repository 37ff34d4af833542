#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

class CompactMesh;

// Builders of a new compact mesh from a TopoMesh or from some of its faces or half-edges. The
// caller owns the result (delete it, or hold it in a zo::Reference<CompactMesh>). Positions are
// the vertices' positions rounded to float; faces become fans of triangles from their first
// corner, (c0, c1, c2), (c0, c2, c3) ...; the mesh is only read. None prints or sends a notice.
// A face of fewer than three corners adds no triangle. Null, deleted or foreign elements in the
// given sets are skipped.

// Every vertex in list order, every face as a fan. O(V + F).
ZO_GEOMALG_API CompactMesh* meshConvertRep(TopoMesh& mesh);

// The given faces only, numbering the vertices they use in the iteration order of a hash set of
// those vertices (so the numbering depends on the hash, not on the set's order).
// normals: when not empty, the normal of each vertex, written as the result's normal array (not
//   marked computed); a vertex missing from the map gets a zero normal. The map is not changed.
ZO_GEOMALG_API CompactMesh* meshConvertRep(
    TopoMesh& mesh, zo::map<TopoMeshVertex, zoLinear::Normal, zo::less<TopoMeshVertex>>& normals,
    zo::unordered_set<TopoMeshFace, zo::hash<TopoMeshFace>, zo::equal_to<TopoMeshFace>> const&
        faces);
// The same without normals.
ZO_GEOMALG_API CompactMesh*
meshConvertRep(TopoMesh& mesh, zo::unordered_set<TopoMeshFace, zo::hash<TopoMeshFace>,
                                                 zo::equal_to<TopoMeshFace>> const& faces);

// The given half-edges as lines, one per half-edge in set order from its origin to its
// destination (so both halves of an edge give two opposite lines); their end vertices numbered
// in hash-set order; no triangles.
ZO_GEOMALG_API CompactMesh*
meshConvertRep(TopoMesh& mesh, zo::unordered_set<TopoMeshEdge, zo::hash<TopoMeshEdge>,
                                                 zo::equal_to<TopoMeshEdge>> const& edges);

// An all-quad mesh as four-sided polygons: every vertex in list order, polygon k the corners of
// the k-th face in list order from its first half-edge.
// faceOfPolygon: replaced by polygon index -> face.
// vertexIndex: replaced by vertex -> index, sorted.
// Null, leaving both outputs as they were, when some face does not have four corners. A mesh
// without faces gives its vertices and no polygons.
ZO_GEOMALG_API CompactMesh* meshConvertRepQuad(
    TopoMesh const& mesh,
    zo::unordered_map<int, TopoMeshFace, zo::hash<int>, zo::equal_to<int>>& faceOfPolygon,
    ArrayMap<TopoMeshVertex, int>& vertexIndex);

} // namespace zoGeom
