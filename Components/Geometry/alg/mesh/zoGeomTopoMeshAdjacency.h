#pragma once

// What surrounds a vertex or a set of elements of a half-edge mesh, and the two regular quad
// structures a host selects loops with: a strip of quads crossed over opposite sides, and a line
// of edges running straight through vertices of four edges. Everything only reads the mesh.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// Clears out, then appends for each half-edge h leaving v (ring walked counter-clockwise, the
// iterator's direction true) h and then h's face: the edge at 2i, its face at 2i + 1.
ZO_GEOMALG_API void getAdjacentEntities(TopoMeshVertex v, zo::vector<TopoMeshEntity>& out);
// Inserts every half-edge leaving v and its face; out is not cleared.
ZO_GEOMALG_API void getAdjacentEntities(TopoMeshVertex v, zo::unordered_set<TopoMeshEntity>& out);
// Inserts the face of every half-edge leaving v; out is not cleared.
ZO_GEOMALG_API void getAdjacentFaces(TopoMeshVertex v, zo::unordered_set<TopoMeshFace>& out);
// Appends the corners of every face, then sorts all of out in handle order without repeats, so
// what out held before joins the result.
ZO_GEOMALG_API void getAdjacentVertices(zo::unordered_set<TopoMeshFace> const& faces,
                                        zo::vector<TopoMeshVertex>& out);
// The same over mixed elements: a vertex itself, both ends of a half-edge, the corners of a face.
ZO_GEOMALG_API void getAdjacentVertices(zo::unordered_set<TopoMeshEntity> const& entities,
                                        zo::vector<TopoMeshVertex>& out);

// The strip of quads through a face crossed over opposite sides, in both directions from it.
// A walk stops at a face that is not a quad, when the far end of a crossed edge (beyond the
// first crossing of each walk) has a vertex whose valence is not 4, after 200 faces, or at a quad
// whose far side is on the boundary: that quad belongs to the chain and ends it.
class ZO_GEOMALG_API FaceChain {
public:
  // edge must lie in face or be the twin of one of its half-edges, and have a twin; otherwise
  // (or when face is not a quad) the chain is empty and open. The mesh is not consulted.
  FaceChain(TopoMesh const& mesh, TopoMeshFace face, TopoMeshEdge edge);

  // Appends the crossed edges: faces.size() + 1 of them for two faces or more, from the far side
  // of the first face to the half-edge beyond the last one (the first again for a closed ring).
  // Stops after a null entry, which marks a boundary beyond the last face.
  void getSharedEdges(zo::vector<TopoMeshEdge>& out);

  zo::vector<TopoMeshFace> faces;
  bool open = true; // false when the strip came back around to its start edge
};

// The line of edges through a half-edge, continued straight through vertices of four edges in
// both directions; at most 200 half-edges, all pointing the same way.
class ZO_GEOMALG_API EdgeChain {
public:
  // The mesh is not consulted.
  EdgeChain(TopoMesh const& mesh, TopoMeshEdge edge);

  // Appends the vertices along the chain: one more than the edges (the first again for a closed
  // loop), nothing for an empty chain.
  void getSharedVertices(zo::vector<TopoMeshVertex>& out);

  zo::vector<TopoMeshEdge> edges;
  bool open = true; // false when the line came back around to its start edge
};

} // namespace zoGeom
