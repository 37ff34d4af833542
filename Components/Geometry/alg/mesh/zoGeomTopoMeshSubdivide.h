#pragma once

// Catmull-Clark subdivision of a half-edge mesh: into a new mesh, in place, on the neighbourhood
// of a selection, and the normals of the limit surface at the vertices. Faces of n sides become n
// quads; a boundary follows the scheme's boundary rules and a corner of a single face stays put.
// Vertices without half-edges, and boundary vertices whose boundary neighbours cannot be found
// (several boundary fans), keep their positions.
// A level count whose result would need more ids than a mesh has (2^32 - 1 per element kind)
// is refused before anything is allocated.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// A new mesh, owned by the caller, after levels levels; mesh is only read and gets no notice.
// faceMap: every result face -> the input face it lies in. edgeMap: every result half-edge lying
// on an input edge -> the input half-edge it runs along in the same direction. vertexMap: every
// result vertex made as a vertex point (through all levels) -> its input vertex.
// Null, with the maps untouched, when levels < 1 or the result would pass the id space.
// Cost: O(V + E + F) per level; the maps are composed as flat tables and written once, with
// one hinted insertion per entry.
ZO_GEOMALG_API TopoMesh* computeSubdivMesh(TopoMesh& mesh, int levels,
                                           zo::map<TopoMeshFace, TopoMeshFace>& faceMap,
                                           zo::map<TopoMeshEdge, TopoMeshEdge>& edgeMap,
                                           zo::map<TopoMeshVertex, TopoMeshVertex>& vertexMap);
ZO_GEOMALG_API TopoMesh* computeSubdivMesh(TopoMesh& mesh, int levels);

// Subdivides mesh levels times with its own edge and face splits; every vertex, half-edge and
// face of the call stays alive (vertices moved, half-edges as the first half of their edges,
// faces as one of their quads). Sends no notice of its own.
// faceMap: every face -> the face of the call it lies in; edgeMap: every half-edge along an edge
// of the call -> that edge's half-edge of the same direction; vertices: the vertices of the call.
// levels < 1, or a result that would pass the id space: the mesh is unchanged and the maps hold
// the identity.
ZO_GEOMALG_API void computeSubdivMeshInPlace(TopoMesh& mesh, int levels,
                                             zo::map<TopoMeshFace, TopoMeshFace>& faceMap,
                                             zo::map<TopoMeshEdge, TopoMeshEdge>& edgeMap,
                                             zo::unordered_set<TopoMeshVertex>& vertices);
ZO_GEOMALG_API void computeSubdivMeshInPlace(TopoMesh& mesh, int levels);

// Subdivides only around a selection of vertices, half-edges and faces of one mesh: the one-ring
// patch of the selection is copied and refined, each level keeping only the quads around its
// interior vertices. A new mesh owned by the caller, with maps as computeSubdivMesh's leading to
// the selected mesh. Null, with the maps untouched, when levels < 1 or the result would pass the
// id space. Neither the selection nor its mesh changes.
ZO_GEOMALG_API TopoMesh*
computePartialSubdivMesh(zo::unordered_set<TopoMeshEntity>& selection, int levels,
                         zo::map<TopoMeshFace, TopoMeshFace>& faceMap,
                         zo::map<TopoMeshEdge, TopoMeshEdge>& edgeMap,
                         zo::map<TopoMeshVertex, TopoMeshVertex>& vertexMap);
ZO_GEOMALG_API TopoMesh* computePartialSubdivMesh(zo::unordered_set<TopoMeshEntity>& selection,
                                                  int levels);

// Clears normals and enters, for every vertex, the normal of the limit surface from the scheme's
// tangent masks over the ring's (half-edge, face) pairs; the masks assume quads around the
// vertex. A boundary vertex gets the normalised sum of its faces' area-weighted normals; a vertex
// without half-edges an invalid Normal. Cost: O(V * valence).
ZO_GEOMALG_API void computeSubdivMeshNormals(TopoMesh const& mesh,
                                             zo::map<TopoMeshVertex, zoLinear::Normal>& normals);

} // namespace zoGeom
