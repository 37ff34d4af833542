#pragma once

// The entry point for paving a boundary loop imprinted on a half-edge mesh.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zo {
class ImplBase;
}

namespace zoGeom {

// Fixes the interface hosts call for paving: built from the loop's vertices and vertex normals
// (as computeSubdivMeshNormals gives them), applied to a mesh. The operator does no paving yet:
// it returns true and leaves the mesh unchanged, sending no notice.
// The object keeps references to loop and normals, which must outlive it.
class ZO_GEOMALG_API TopoMeshPaveImprintBoundary {
public:
  TopoMeshPaveImprintBoundary(zo::vector<TopoMeshVertex> const& loop,
                              zo::map<TopoMeshVertex, zoLinear::Normal> const& normals);
  ~TopoMeshPaveImprintBoundary();
  TopoMeshPaveImprintBoundary(TopoMeshPaveImprintBoundary const&) = delete;
  TopoMeshPaveImprintBoundary& operator=(TopoMeshPaveImprintBoundary const&) = delete;

  // Returns true; mesh is not changed and the integer is not used.
  bool operator()(TopoMesh& mesh, int);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
