#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshPlacement.h"

namespace zoGeom {

class CompactMesh;

// Replaces the content of mesh by the placed meshes one after another: their vertices with every
// named per-vertex attribute, positions moved and normals turned by the placement, their
// triangles with indices shifted, and their strips and fans when every source has some.
// Linear in the total size.
// attributeNames: the attributes to carry (null: those every source has); a name some source
//   lacks, or has with another dimension, is left out. Without the positions' name the
//   positions are not written.
// reverse: one flag per source (null, or missing entries: false); a flagged source is copied
//   with its orientation reversed, its strips by the re-winding rule.
// The destination's lines, line strips, polygons, triangle normals, other attributes and (when
// none are copied) strips and fans are removed, as they spoke of its old content. The
// destination may be among the sources (its old content is read); a null source mesh counts as
// empty. An index outside its source becomes -1. An empty list changes nothing. One topology
// notice.
ZO_GEOMALG_API void
meshConcatenate(CompactMesh& mesh, zo::list<MeshPlacement> const& placements,
                zo::set<zoString::CString, zoString::less> const* attributeNames,
                zo::vector<bool>* reverse);

// One flag per placement, true where its linear part has a negative determinant (mirrors), in
// the form meshConcatenate takes; cleared for an empty list.
ZO_GEOMALG_API void testDeterminants(zo::list<MeshPlacement> const& placements,
                                     zo::vector<bool>& reverse);

} // namespace zoGeom
