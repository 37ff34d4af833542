#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;
class Remap;

// Decides whether two vertex positions stand for the same point during compaction.
class ZO_GEOMALG_API IMeshVertexEqualityChecker {
public:
  virtual ~IMeshVertexEqualityChecker();
  // a: the first vertex of the current run of equal sort keys; b: the vertex being tested.
  virtual bool equal(MeshVertex const& a, MeshVertex const& b) = 0;
};

// Merges the vertices of mesh that stand for the same point and renumbers everything to match.
// Vertices are sorted by position (then normal, then UV, when the mesh has normals of its own
// that are not flagged computed; UVs count only with such normals) and a sorted vertex joins the
// run before it when checker.equal(run's first, vertex) holds and the counted normals and UVs
// are exactly equal. Kept vertices come out in key order; of a merged run the highest old index
// supplies every per-vertex value. Every per-vertex array and index list follows the new
// numbering (see meshApplyVertexRemap). With exact equality (the default checker), equal keys
// are grouped by hashing in O(V) (on the shared pool for large meshes) and only the distinct
// keys are sorted; with another checker every vertex is sorted, O(V log V). The sort runs on two
// threads of the shared pool when it has more than one. Scratch: 16 to 40 bytes per vertex (or
// per distinct key) by the key's width, twice that during a sort on several threads.
// NaN coordinates sort after every number (NaNs tie among themselves); with the default checker
// a vertex with a NaN coordinate merges with nothing. Vertices with equal keys (NaN or signed
// zeros included) stay in ascending old order, so any pool size gives the same result.
// remap: output, the new index of every old vertex (none is -1); its new count is the number of
//   vertices kept. Sequential when nothing merges; the mesh is then untouched and no notice sent
//   unless a triangle has to be dropped (an empty mesh included).
// A triangle whose corner lies outside the vertex range is dropped, whether or not anything
// merges; the notice then carries the triangle remap.
ZO_GEOMALG_API void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap,
                                IMeshVertexEqualityChecker& checker);

// meshCompact with exact float equality of positions.
ZO_GEOMALG_API void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap);

// meshCompact with exact float equality of positions, the remap discarded.
ZO_GEOMALG_API void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress);

} // namespace zoGeom
