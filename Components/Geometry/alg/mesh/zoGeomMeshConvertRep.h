#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeom {

class BitVector;
class CompactMesh;
class MeshAdjTris;
class MeshCoord;

// A half-edge view of a region of a compact mesh (a triangle subset and a vertex subset), with
// index maps both ways so that vertices, triangles and surface coordinates translate between the
// two forms. Read-only: deleting the rep leaves the compact mesh as it was.
// Calling order: construct, extract() once, translate, destroy. The mesh must not change in
// between.
class ZO_GEOMALG_API MeshConvertRep {
public:
  class ConvertImpl;

  // The region is the mesh's selected triangles and selected vertices, copied now.
  MeshConvertRep(CompactMesh const& mesh, MeshAdjTris const& adjTris);
  // The region is the two bit sets, copied now; bits past the mesh's counts are ignored.
  MeshConvertRep(CompactMesh const& mesh, BitVector const& triangles, BitVector const& vertices,
                 MeshAdjTris const& adjTris);
  // Deletes the implementation and with it the TopoMesh, then ends the connections made with
  // signalClient.
  virtual ~MeshConvertRep();
  MeshConvertRep(MeshConvertRep const&) = delete;
  MeshConvertRep& operator=(MeshConvertRep const&) = delete;

  // Builds the region's TopoMesh: one vertex per region vertex, one triangle face per region
  // triangle with its corners in stored order, half-edges paired by meshTwin. The rep owns the
  // mesh; the pointer lives as long as the rep. Prints "MeshConvertRep::extract: %f s\n".
  // The corners of every region triangle join the region. A region triangle with a corner
  // outside the mesh or a repeated corner gets no face and leaves the region.
  // O((V + T) log(V + T)) in the region's counts.
  virtual TopoMesh* extract();

  // The compact index a region vertex or face came from; -1 for one created after extract().
  int getCompactMeshIndex(TopoMeshVertex v) const;
  int getCompactMeshIndex(TopoMeshFace f) const;
  // out: resized to the input's size; entry i the index of the i-th element (set iteration
  // order for the face set).
  void getCompactMeshIndices(zo::vector<TopoMeshVertex> const& vertices, Array<int>& out) const;
  void getCompactMeshIndices(zo::unordered_set<TopoMeshFace> const& faces, Array<int>& out) const;
  // The vertex standing for a compact vertex; null outside the region or after removeVertex.
  TopoMeshVertex getTopoMeshVertex(int vertex) const;

  // The coordinate on the region mesh: the same weights, the triangle replaced by its face.
  // A triangle outside the region gives zero weights and a null face.
  void copy(TopoMeshCoord& out, MeshCoord const& coord) const;
  TopoMeshCoord copy(MeshCoord const& coord) const;

  // Client for connecting the rep's operations to signals, so that the connections end with it.
  zoRTB::SignalClient signalClient;

protected:
  // Adopts a prepared implementation (owned from now on).
  explicit MeshConvertRep(ConvertImpl* impl);

  ConvertImpl* impl;
};

} // namespace zoGeom
