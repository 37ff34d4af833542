#pragma once

// The closest point of a line network drawn along the edges of a compact mesh, as a coordinate
// on the mesh.

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshSequence;

// The network is a MeshSequence of vertex numbers: each row a polyline through mesh vertices,
// consecutive entries joined by a segment where they are two corners of a triangle (rows are
// open). Construction extracts the small region of triangles with two or more line corners and
// builds its octree, once; each query then searches only the region.
// Queries are const and may run on several threads at once.
class ZO_GEOMALG_API MeshClosestPtOnLine {
public:
  // adjTris: meshAdjTris of mesh; mesh and adjTris must outlive the object unchanged.
  // Entries outside [0, V) are passed over, as are pairs that are no triangle edge.
  MeshClosestPtOnLine(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                      MeshSequence const& line);
  ~MeshClosestPtOnLine();
  MeshClosestPtOnLine(MeshClosestPtOnLine const&) = delete;
  MeshClosestPtOnLine& operator=(MeshClosestPtOnLine const&) = delete;

  // The segment point nearest p, on a source triangle holding the segment: weight 1 - t at the
  // segment's first vertex, t at its second (t in [0, 1]), 0 at the third corner. Of equally
  // near segments the first met wins. The invalid coordinate (triangle -1) when the network has
  // no segment or p is not finite. Cost: a closest-point search on the region, then the
  // region's octree leaves out to the distance of the nearest segment.
  MeshCoord operator()(zoLinear::Point const& p) const;

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
