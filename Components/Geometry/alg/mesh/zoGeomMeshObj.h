#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
struct Color;
}

namespace zoGeom {

class CompactMesh;
class MeshSubset;

// Writes the mesh's positions, its normals and UVs when it has them, and one face line per
// triangle in index order, as OBJ text. Floats carry nine significant digits, so every finite
// float reads back as itself; infinities and NaN are written "inf", "-inf", "nan" and "-nan",
// which meshReadObj reads back as those values.
// Returns false, writing nothing, when a triangle has a corner outside the vertex range; false
// when the file cannot be opened or a write fails.
ZO_GEOMALG_API bool meshWriteObj(CompactMesh const& mesh, zoOS::Filename const& file);

// Writes the OBJ file with a material library line and, per subset i, a "usemtl mat<i>" line
// followed by the triangles the subset names, then writes the MTL file beside it (the OBJ
// name's directory and trunk with ".mtl"), one material "mat<i>" per colour.
// Subset i refers to material i whether or not colour i exists.
// Returns false, writing nothing, when a subset is null or names a triangle the mesh lacks or
// one with a corner outside the vertex range;
// false when either file cannot be opened or a write fails.
ZO_GEOMALG_API bool meshWriteObj(CompactMesh const& mesh,
                                 zo::list<zo::Reference<MeshSubset>> const& subsets,
                                 zo::list<zoUtil::Color> const& colours,
                                 zoOS::Filename const& file);

// Replaces the mesh's geometry by the positions and faces of an OBJ file and sends a
// MeshModification::Topology notice. All-triangle files fill the triangle array, any larger
// face sends every face to the polygons; the other face, line, strip and fan arrays are
// emptied. Normals and UVs of the file are not stored: the mesh's other per-vertex and
// per-triangle arrays stay allocated, zero-filled at the new counts, and both selections are
// cleared.
// Faces with fewer than three corners, an unreadable corner or a vertex reference outside the
// positions are dropped; negative references count back from the positions read so far.
// Numbers are decimal, or "inf" and "nan" with an optional sign (any letter case; "infinity"
// too), read as those values; a value that cannot be read, or lies
// beyond the float range, reads as 0 and ends its line, and a keyword may be followed by any
// blank.
// Returns false, leaving the mesh unchanged, when the file cannot be opened or read.
// O(file size) time; memory is the positions, the faces and the longest line.
ZO_GEOMALG_API bool meshReadObj(CompactMesh& mesh, zoOS::Filename const& file);

} // namespace zoGeom
