#pragma once

// Extrusion on a half-edge mesh: a face, or an edge-connected region of faces, is copied, the
// copy moved by an affine transform and joined to the rim it was copied from by a band of quads.
// An attached face or region (some rim edge shared with a face outside) is replaced by the band
// and the copy; an isolated one stays as the bottom of the solid.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zo {
class ImplBase;
}

namespace zoGeom {

// Extrudes face by matrix and returns the cap, the moved copy. Attached: the face goes, side
// quads (o_i, o_i+1, n_i+1, n_i) and the cap over (n_0 ... n_n-1). Isolated: the face stays,
// side quads (o_i+1, o_i, n_i, n_i+1) and the cap over the moved corners in reverse order.
// The new half-edges are not paired (run meshTwin). Sends one TopoMeshModification of type 1.
// Null, with no change, for a null or deleted face.
ZO_GEOMALG_API TopoMeshFace extrudeFace(TopoMesh& mesh, TopoMeshFace face,
                                        zoLinear::AffineMatrix const& matrix);

// patch becomes the edge-connected part of region reached from its first face; the patch's
// boundary half-edges are appended to boundary in loop order (nothing when the patch has no
// boundary, a closed component). True when patch is the whole region. mesh is not consulted.
ZO_GEOMALG_API bool expandRegion(TopoMesh& mesh, zo::unordered_set<TopoMeshFace> const& region,
                                 zo::unordered_set<TopoMeshFace>& patch,
                                 zo::vector<TopoMeshEdge>& boundary);

// Extrudes regions of faces of one mesh.
class ZO_GEOMALG_API ExtrudeTopoFace {
public:
  explicit ExtrudeTopoFace(TopoMesh& mesh);
  ~ExtrudeTopoFace();
  ExtrudeTopoFace(ExtrudeTopoFace const&) = delete;
  ExtrudeTopoFace& operator=(ExtrudeTopoFace const&) = delete;

  // Copies every face of faces into newFaces (cleared first), joins the rim of the patch reached
  // from the region's first face to the copies' rim with side quads (b_i, b_i+1, c(b_i+1), c(b_i))
  // along its boundary loop, moves the copies by matrix and pairs the mesh's half-edges
  // (meshTwin, which sends the notice). An attached region is deleted and faces emptied.
  // An isolated region keeps its faces and gets its side quads in that same order, so they run
  // along the region's own boundary half-edges rather than against them. A region without
  // boundary (a closed component) gets no side quads. Each call starts afresh.
  void operator()(zo::unordered_set<TopoMeshFace>& faces, zo::unordered_set<TopoMeshFace>& newFaces,
                  zoLinear::AffineMatrix const& matrix);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
