#pragma once

// Deleting a set of triangles without touching what the caller has selected, shared by the
// repairs that remove surplus or bad triangles.

namespace zoGeom {

class BitVector;
class CompactMesh;
class MeshAdjTris;

namespace detail {

// Deletes the triangles whose bits are set in drop (one bit per triangle; bits past the count
// are ignored) and the corners of those triangles that no kept triangle uses, through
// MeshDeleteSelected, so every per-vertex array and index list follows and one
// MeshModification::Topology notice carries the remaps. The caller's selected triangles and
// vertices that survive stay selected, renumbered. Nothing happens, and nothing is sent, when no
// bit is set.
// adjacency: meshAdjTris of the mesh as it is.
// Returns the number of triangles deleted.
int dropTrianglesKeepingSelection(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                  BitVector const& drop);

} // namespace detail
} // namespace zoGeom
