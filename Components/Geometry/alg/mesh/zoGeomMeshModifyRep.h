#pragma once

#include "Geometry/alg/mesh/zoGeomMeshConvertRep.h"

namespace zoGeom {

// A MeshConvertRep whose edited TopoMesh is written back into the compact mesh by merge().
// Calling order: construct, extract() once, edit the TopoMesh and report every vertex the edit
// deletes with removeVertex (typically bound through signalClient to the edit's signal), merge()
// once, destroy.
class ZO_GEOMALG_API MeshModifyRep : public MeshConvertRep {
public:
  // The region is the mesh's selected triangles and selected vertices, copied now.
  MeshModifyRep(CompactMesh& mesh, MeshAdjTris const& adjTris);
  // The region is the two bit sets, copied now.
  MeshModifyRep(CompactMesh& mesh, BitVector const& triangles, BitVector const& vertices,
                MeshAdjTris const& adjTris);
  ~MeshModifyRep() override;

  // extract() of the base, and marks the interior region vertices (all of whose triangles lie in
  // the region; a region vertex without triangles counts as interior). Prints
  // "MeshModifyRep::extract: %f s\n" after the base's line, its seconds including the base's.
  TopoMesh* extract() override;

  // Told that the edit deleted, or is about to delete, v: v is not written back, and its compact
  // vertex is no longer replaced by a copy (it goes when no triangle outside the region uses it).
  // A vertex that is not mapped is ignored.
  void removeVertex(TopoMeshVertex v);

  // Writes the edited TopoMesh back: region vertices used outside the region keep their slot and
  // get their edited position; every other TopoMesh vertex is appended; every face is appended
  // as a fan of triangles from its first corner; then the old region's triangles and its vertices
  // that no remaining triangle uses are deleted, with one MeshModification::Topology notice
  // carrying the remap. Prints "MeshModifyRep::merge(): %f s\n".
  // Appended copies of old interior vertices carry all their per-vertex data, and lines, strips,
  // fans and polygons that named the old vertex name the copy. Vertices the edit created get
  // their per-vertex data interpolated from neighbours that have data: linearly when they lie on
  // the segment between two (an edge split), else by inverse distance; zeros when no vertex with
  // data is in reach through other new vertices; normals renormalised. New triangles get their
  // unit normals when the mesh has triangle normals.
  // A triangle outside the region with a corner outside the mesh's vertex range (negative or at
  // least the vertex count before the merge) is deleted with the region, whatever the value:
  // never renumbered into another vertex.
  // Triangles and vertices selected outside the region stay selected, renumbered; the region's
  // bits end cleared, and both selections are sized to the final counts.
  // A vertex the edit deleted without removeVertex is handled as if reported (asserts in debug
  // builds). Before extract(), or a second time, merge writes nothing (identity remap).
  void merge();
  // merge() that also hands back the vertex remap and the vertex map.
  // remap: for every vertex index before the deletion (old vertices, then appended ones, so its
  //   size is the old count plus the appended vertices) its final index, -1 when deleted; an old
  //   interior vertex gets the final index of its copy.
  // vertexIndex: when not null, replaced by every TopoMesh vertex's final compact index.
  void merge(Array<int>& remap, ArrayMap<TopoMeshVertex, int>* vertexIndex);

private:
  class ModifyImpl;
  ModifyImpl* modifyImpl() const;
};

} // namespace zoGeom
