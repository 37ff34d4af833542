#pragma once

#include <deque>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// The silhouette of a mesh with per-vertex normals, seen from an eye point (perspective) or
// along a direction (orthographic): the zero set of f = n . (eye - p) (or n . direction) at the
// vertices, interpolated linearly over each triangle, as line segments in triangle order.
// Values within eps of 0 count as on the silhouette. O(V + T) per computation.
// A mesh without normals (or vertices) gives an empty result; triangles with a corner outside
// the vertex array are passed over.
class ZO_GEOMALG_API MeshSilhouette {
public:
  // Builds one plane per vertex from the mesh's positions and normals. The mesh must stay alive
  // and unchanged while the object is used.
  MeshSilhouette(CompactMesh const& mesh, float eps);
  virtual ~MeshSilhouette();
  MeshSilhouette(MeshSilhouette const&) = delete;
  MeshSilhouette& operator=(MeshSilhouette const&) = delete;

  // From now on a mesh edge lying on the silhouette is emitted at most once, and only when the
  // triangles on its two sides lie on opposite sides of the silhouette (never on a border).
  // adjacency: meshAdjTris of the mesh, kept alive by the caller.
  void setAdjacentTrianglesForDuplicateEdgeDetection(MeshAdjTris const& adjacency);
  // When list is not null, triangles lying wholly on the silhouette are appended to it (it is
  // never cleared) instead of giving their three edges.
  void setZeroCrossingTriangleList(zo::list<int>* list);

  // The segments as a new mesh of two-point line strips (empty, not null, when there are none).
  zo::Reference<CompactMesh> computePersp(zoLinear::PointFlt const& eye);
  zo::Reference<CompactMesh> computeOrtho(zoLinear::VectorFlt const& direction);
  // The segments as two coordinates each on their triangle; coords is cleared first.
  void computePerspOnMesh(zoLinear::PointFlt const& eye, std::deque<MeshCoord>& coords);
  void computeOrthoOnMesh(zoLinear::VectorFlt const& direction, std::deque<MeshCoord>& coords);

private:
  zo::ImplBase* m_impl;
};

} // namespace zoGeom
