#pragma once

// Partitions of the triangles of a compact mesh into subsets (MeshSubset: the triangles and the
// vertices they use): pieces of bounded vertex count grown breadth-first, and the repair of a
// partition so that no polygon of the mesh is split between subsets.
//
// Mesh splitting uses MeshPartition: construct it, call partition() once, destroy it. Every
// triangle of the mesh is in exactly one subset of the list; a vertex on the border between
// subsets is listed in each subset that uses it. A list of one subset means the mesh needs no
// split.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshSubset;
class MeshTriAdjTris;
class Remap;

// Pieces of fewer than size vertices each. A piece starts at the lowest untaken triangle and
// takes, while it has fewer than size - 3 vertices, the untaken triangles around its vertices in
// the order the vertices joined it; when none is left around them it goes on at the next
// untaken triangle by index, so a piece may be unconnected. Its lists keep the order in which
// triangles and vertices joined. A size of 3 or less, or a mesh without triangles, gives no
// piece. O(V + T) over the whole partition; memory for V vertices and T triangles, once.
// One pass: a triangle once taken stays taken. Single-threaded.
class ZO_GEOMALG_API MeshPartition {
public:
  // adjacency: meshAdjTris of mesh; mesh and adjacency must outlive the object unchanged.
  // Triangles the adjacency lists outside the mesh, and corners outside [0, V), are passed over
  // (such a corner joins no piece).
  MeshPartition(CompactMesh const& mesh, MeshAdjTris const& adjacency, int size);
  ~MeshPartition();
  MeshPartition(MeshPartition const&) = delete;
  MeshPartition& operator=(MeshPartition const&) = delete;

  // The next piece, or null when no triangle is left (or size is 3 or less).
  zo::Reference<MeshSubset> nextSubMesh();
  // The pieces not yet handed out by nextSubMesh, in order; prints
  // "MeshPartition: computed %d subsets of size %d in %f s\n".
  zo::list<zo::Reference<MeshSubset>> partition();

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

// subsets repaired so that the triangles of each polygon lie in one subset. Where a polygon is
// split, its triangles move to one of its subsets (the first of their positions in the
// iteration order of a zo::unordered_set<int>), and then every subset is rebuilt and split into
// its edge-connected components (through triangleAdjacency), one subset per component in order
// of discovery, its triangles in visiting order and its vertices ascending. When no polygon is
// split the input list comes back as it is, the same subset objects in the same order.
// triangleToPolygon: polygon index per triangle (entries outside [0, getNumPolys()) and triangles
// outside the mesh are passed over). triangleAdjacency: meshTriAdjTris of mesh.
// A triangle in no subset stays in none; a triangle listed by several subsets moves only from
// the last of them. O(T log T) at most.
ZO_GEOMALG_API zo::list<zo::Reference<MeshSubset>>
polygonalPartition(CompactMesh const& mesh, Remap const& triangleToPolygon,
                   MeshTriAdjTris const& triangleAdjacency,
                   zo::list<zo::Reference<MeshSubset>> const& subsets);

} // namespace zoGeom
