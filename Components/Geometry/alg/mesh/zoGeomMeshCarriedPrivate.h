#pragma once

// What an edit that renumbers a compact mesh's vertices carries along, read before it runs, so
// that its change notice can say so; shared by compaction, deletion and the write-back.

#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {
namespace detail {

struct CarriedData {
  explicit CarriedData(CompactMesh const& mesh)
      : normals(mesh.getNormalsRaw() != nullptr), uvs(mesh.getUVs() != nullptr),
        sts(mesh.getSTs() != nullptr), colours(mesh.getColours() != nullptr),
        triangleNormals(mesh.getTriangleNormals() != nullptr),
        stripsOrFans(mesh.hasTriStrips() || mesh.hasTriFans()), lines(mesh.hasLines()),
        lineStrips(mesh.hasLineStrips()), polys(mesh.hasPolys()) {}

  // The per-vertex arrays and triangle normals, moved along with their elements.
  void markDataValid(MeshModification& mod) const {
    if (uvs)
      mod.uvsValid();
    if (normals)
      mod.normalsValid();
    if (sts)
      mod.stsValid();
    if (colours)
      mod.coloursValid();
    if (triangleNormals)
      mod.triangleNormalsValid();
  }

  // The per-vertex arrays and triangle normals, whose content was rewritten or dropped.
  void markDataModified(MeshModification& mod) const {
    if (uvs)
      mod.uvsModified();
    if (normals)
      mod.normalsModified();
    if (sts)
      mod.stsModified();
    if (triangleNormals)
      mod.triangleNormalsModified();
  }

  // The index lists other than triangles, whose indices were rewritten.
  void markIndexListsModified(MeshModification& mod) const {
    if (stripsOrFans)
      mod.stripsAndFansModified();
    if (lines)
      mod.linesModified();
    if (lineStrips)
      mod.lineStripsModified();
    if (polys)
      mod.polysModified();
  }

  bool normals, uvs, sts, colours, triangleNormals, stripsOrFans, lines, lineStrips, polys;
};

} // namespace detail
} // namespace zoGeom
