/*
 * Holds the state behind a region conversion: two bit sets choose the region, a TopoMesh receives
 * it, and four sorted maps translate vertices and faces in both directions. The constructor only
 * copies and trims the subsets; extract() then fills mesh and maps together, appending entries and
 * finishing with finishSorted so that lookups can bisect. ModifyImpl adds a writable pointer to
 * the same compact mesh for the write-back.
 */
#pragma once

// The implementations MeshConvertRep and MeshModifyRep share (zoGeomMeshConvertRep.cpp,
// zoGeomMeshModifyRep.cpp); not installed.

#include <algorithm>

#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

class MeshConvertRep::ConvertImpl : public zo::ImplBase {
public:
  ConvertImpl(CompactMesh const& mesh, BitVector const& triangles, BitVector const& vertices,
              MeshAdjTris const& adjTris)
      : sourceMesh(&mesh), triangleSubset(triangles), vertexSubset(vertices), adjacency(&adjTris) {
    // Bits past the mesh's counts name nothing.
    triangleSubset.resize(mesh.getNumTriangles());
    vertexSubset.resize(mesh.getNumVertices());
    // An empty map is trivially in order, so the flag holds until extract() appends.
    vertexToTopo.setSorted(true);
    triangleToFace.setSorted(true);
    topoToVertex.setSorted(true);
    faceToTriangle.setSorted(true);
  }
  ~ConvertImpl() override = default;

  virtual TopoMesh* extract();

  // Borrowed, like adjacency: both objects must outlive this one.
  CompactMesh const* sourceMesh;
  BitVector triangleSubset;
  BitVector vertexSubset;
  MeshAdjTris const* adjacency;
  ArrayMap<int, TopoMeshVertex> vertexToTopo;
  ArrayMap<int, TopoMeshFace> triangleToFace;
  ArrayMap<TopoMeshVertex, int> topoToVertex;
  ArrayMap<TopoMeshFace, int> faceToTriangle;
  TopoMesh topoMesh;
  // Set on entry to extract(), so a second call returns the same topoMesh instead of appending
  // every element again.
  bool extracted = false;
};

class MeshModifyRep::ModifyImpl : public MeshConvertRep::ConvertImpl {
public:
  ModifyImpl(CompactMesh& mesh, BitVector const& triangles, BitVector const& vertices,
             MeshAdjTris const& adjTris)
      : ConvertImpl(mesh, triangles, vertices, adjTris), targetMesh(&mesh) {
    mergeMap.setSorted(true);
  }

  TopoMesh* extract() override;
  void removeVertex(TopoMeshVertex v);
  void merge(Array<int>* remap, ArrayMap<TopoMeshVertex, int>* vertexIndex);

  CompactMesh* targetMesh;
  ArrayMap<TopoMeshVertex, int> mergeMap;
  BitVector interiorVertices;
  bool merged = false;
};

// Visits indices in ascending order, which puts the maps keyed by compact index in key order.
template <class F> void forEachSet(BitVector const& bits, F&& visit) {
  for (int i = bits.nextSet(0); i >= 0; i = bits.nextSet(i + 1))
    visit(i);
}

// The maps are filled in key order; sort only when that did not hold.
template <class K, class V> void finishSorted(ArrayMap<K, V>& map) {
  bool const inOrder = std::is_sorted(map.begin(), map.end(), [](auto const& a, auto const& b) {
    return zo::less<K>()(a.key, b.key);
  });
  if (inOrder)
    map.setSorted(true);
  else
    map.sort();
}

} // namespace zoGeom
