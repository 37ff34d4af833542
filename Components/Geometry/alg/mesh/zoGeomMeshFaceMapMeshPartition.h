#pragma once

// One triangle subset per face of a half-edge mesh, given the faces of integer keys and the key
// of every triangle of a compact mesh.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

class CompactMesh;
class MeshSubset;
class Remap;

class ZO_GEOMALG_API FaceMapMeshPartition {
public:
  // faceMap: key to face; the caller keeps it alive, and partition() consumes it.
  // triangleToKey: the key of every triangle (-1: none), inverted here into key-to-triangles
  // sets. O(T + largest key).
  FaceMapMeshPartition(CompactMesh const& mesh, zo::unordered_map<int, TopoMeshFace>& faceMap,
                       Remap const& triangleToKey);
  ~FaceMapMeshPartition();
  FaceMapMeshPartition(FaceMapMeshPartition const&) = delete;
  FaceMapMeshPartition& operator=(FaceMapMeshPartition const&) = delete;

  // One subset per distinct non-null face of the face map, in the order the map's iteration
  // first meets the face: the triangles of all its keys (keys in iteration order, each key's
  // triangles ascending) and their vertices ascending, once each. Each subset is also stored in
  // subsetOfFace (cleared first) under its face. Every face of the map becomes null, so a second
  // call gives an empty list. Keys without triangles, or outside the remap's keys, add none;
  // triangles outside the mesh and corners outside [0, V) are passed over.
  // sizeHint: room reserved for sizeHint keys and 2 * sizeHint triangles. O(map size + T log T).
  // Prints "FaceMapMeshPartition: computed %d subsets in %f s\n".
  zo::list<zo::Reference<MeshSubset>>
  partition(zo::unordered_map<TopoMeshFace, zo::Reference<MeshSubset>>& subsetOfFace, int sizeHint);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
