#pragma once

// Crossing triangle pairs, within one compact mesh (self intersection) or between the mesh and a
// second one placed by an affine matrix, with the segment in which each pair meets given once on
// each triangle. Candidates come from the vertex octrees' triangle tables, rows and gap lists
// (computeOctreeGaps), so a crossing in space no leaf covers is found too; triangle boxes reject
// most candidates before the exact triangle/triangle test. A chunked loop on the shared pool.

#include <deque>

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zo {
class ImplBase;
} // namespace zo

namespace zoUtil {
class Progress;
} // namespace zoUtil

namespace zoGeom {

class CompactMesh;
class Octree;
class OctreeTris;

// The segment where two triangles cross, as it lies on one of them: start and end name the same
// triangle.
struct MeshIntersectPair {
  MeshCoord start;
  MeshCoord end;
};

// Keeps the mesh, its vertex octree and that octree's triangle table by reference: the caller
// keeps them alive and unchanged while the object lives. One query at a time per object.
class ZO_GEOMALG_API MeshIntersect {
public:
  // octree: mesh's vertex octree (MeshCache::getOctree); octreeTris: its triangle table
  // (computeOctreeTris, MeshCache::getOctreeTris). A table without gap lists is completed on a
  // private copy at the first query. Computes the triangle boxes: O(T).
  MeshIntersect(CompactMesh const& mesh, Octree const& octree, OctreeTris const& octreeTris);
  ~MeshIntersect();
  MeshIntersect(MeshIntersect const&) = delete;
  MeshIntersect& operator=(MeshIntersect const&) = delete;

  // Replaces pairs with two records per crossing pair of triangles, adjacent: the one on the
  // larger triangle index first. Triangles sharing a vertex index are never reported, even
  // where they also cross elsewhere; triangles with a corner outside [0, V) or a non-finite
  // corner never are. Cancelled through progress, it keeps the records of the chunks that ran
  // before (none when cancelled before the call). Prints "zoGeom::meshSelfIntersect: ..." with
  // the record count.
  void selfIntersect(zoUtil::Progress& progress, std::deque<MeshIntersectPair>& pairs);

  // Replaces both deques: for each crossing of triangle a of this mesh with triangle b of mesh2,
  // the record on a (this mesh's coordinates) goes to pairs1 and the one on b to pairs2 at the
  // same position. matrix maps this mesh's points into mesh2's space (points as row vectors).
  // octree2, octreeTris2: as for the constructor, of mesh2. Root boxes that do not meet empty
  // both outputs and print "zoGeom::meshIntersect: bboxes don't overlap"; otherwise prints
  // "meshIntersect: ..." with the pair count.
  void intersect(CompactMesh const& mesh2, Octree const& octree2, OctreeTris const& octreeTris2,
                 zoLinear::AffineMatrix const& matrix, zoUtil::Progress& progress,
                 std::deque<MeshIntersectPair>& pairs1, std::deque<MeshIntersectPair>& pairs2);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
