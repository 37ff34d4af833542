#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// Deletes the selected triangles of a mesh and the selected vertices no remaining triangle uses,
// keeping the survivors in their order, and remembers the vertex remap of its last deletion.
class ZO_GEOMALG_API MeshDeleteSelected {
public:
  explicit MeshDeleteSelected(CompactMesh& mesh);
  ~MeshDeleteSelected();
  MeshDeleteSelected(MeshDeleteSelected const&) = delete;
  MeshDeleteSelected& operator=(MeshDeleteSelected const&) = delete;

  // Deletes the current selection and clears both selections, sized to the new counts (zero
  // when every triangle goes). Does nothing when no triangle is selected (selected vertices
  // alone are never deleted). Every per-vertex array and index
  // list follows the compaction (see meshRemapVertexIndices for the elements dropped); the
  // notice is a MeshModification::Topology one with the vertex and triangle remaps.
  // When every triangle is selected, every vertex goes, selected or not, together with every
  // index list; the notice then carries no remap and the kept remap maps every vertex to -1.
  void operator()();

  // Adds the listed triangles to the selection, replaces the vertex selection by the corners of
  // all selected triangles, and deletes.
  // adjTris: the vertex-to-triangle adjacency of the mesh. Indices outside the triangle range
  // are ignored.
  void operator()(MeshAdjTris const& adjTris, zo::vector<int> const& triangles);

  CompactMesh& getMesh() const { return *m_mesh; }
  // The old-to-new vertex remap of the last run that deleted anything (-1 for a deleted
  // vertex); null before such a run.
  zo::Reference<Remap> const& getRemap() const { return m_remap; }

private:
  CompactMesh* m_mesh;
  zo::Reference<Remap> m_remap;
};

} // namespace zoGeom
