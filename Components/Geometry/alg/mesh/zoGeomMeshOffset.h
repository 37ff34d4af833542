#pragma once

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshBoundaries;
class Octree;

// Builds a shell from a triangle surface: a copy displaced by a distance d against the vertex
// normals (angle-weighted over creases), reversed, and joined to the source by wall strips along
// every boundary loop. Offset vertices nearer than d to a source vertex, and then those whose
// faces fold over, are removed by edge swaps where they can be brought down to valence 3.
// About O(V log V) for the nearest-vertex queries plus the swaps around removed vertices.
// The source is never changed; each calculate is independent and returns a new mesh owned by
// the caller. Offset vertex i carries source vertex i's UVs, colours and other attributes.
class ZO_GEOMALG_API MeshOffset {
public:
  // octree: of the source's vertices; boundaries: meshComputeBoundary of the source; adjTris:
  //   meshAdjTris of the source. All kept by reference and required to outlive the object.
  // Boundary loops naming vertices outside the source are passed over.
  MeshOffset(CompactMesh const& source, Octree const& octree, MeshBoundaries const& boundaries,
             MeshAdjTris const& adjTris, double distance);
  ~MeshOffset();
  MeshOffset(MeshOffset const&) = delete;
  MeshOffset& operator=(MeshOffset const&) = delete;

  // closedShell true: source, reversed offset surface and walls; false: the offset surface
  // alone. With vertex normals.
  CompactMesh* calculate(bool closedShell);
  // The closed shell, with vertexMap[i] the result index of source vertex i and offsetMap[i]
  // that of its offset vertex (-1 when removed); both sized to the source's vertex count.
  CompactMesh* calculate(Array<int>& vertexMap, Array<int>& offsetMap);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
