#pragma once

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class TopoMesh;

// The plain text mesh format: a header "V F", V lines "x y z" and F face lines "k i0 .. i(k-1)",
// k the corner count and the i 0-based vertex indices; fields are separated by blanks.
// Coordinates are written with ten significant digits (%.10g), so every float reads back as
// itself. A file that cannot be opened or written does nothing more than print a debug line.

// Writes the positions and one line "3 a b c" per triangle, in index order.
ZO_GEOMALG_API void meshWrite(CompactMesh const& mesh, zoOS::Filename const& file);

// Writes the vertices in list order, numbered from 0, and every face in list order with its
// corners from its first half-edge along the successors.
ZO_GEOMALG_API void meshWrite(TopoMesh& mesh, zoOS::Filename const& file);

// Replaces the mesh by the file's positions and triangles: every other array, attribute and
// selection goes. Sends a MeshModification::Topology notice.
// A malformed file leaves the mesh as it was and prints a debug line: a header or value that does
// not read as a number, a negative count, counts that need more bytes than the file holds, a
// face whose corner count is not 3, an index outside 0 .. V-1, or a file that ends early.
// Numbers are decimal; coordinates may also be "inf" or "nan". Text after the last face is
// ignored. O(file size) time; memory is the positions and the triangles.
ZO_GEOMALG_API void meshRead(CompactMesh& mesh, zoOS::Filename const& file);

// Adds the file's vertices and faces to the mesh, whatever it holds, pairs the half-edges of the
// whole mesh with meshTwin and sends a TopoMeshModification::Topology notice.
// A malformed file adds nothing, sends nothing and prints a debug line: as for the compact mesh,
// with faces of at least 3 corners and no two equal corners in a row (the last and the first
// included), which the mesh could not hold.
ZO_GEOMALG_API void meshRead(TopoMesh& mesh, zoOS::Filename const& file);

} // namespace zoGeom
