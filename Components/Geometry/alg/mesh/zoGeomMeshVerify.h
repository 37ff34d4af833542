#pragma once

// Consistency checks of a half-edge mesh after topological editing: degenerate corners,
// duplicate directed edges, face loops, faces around shared vertices and corner counts.

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class TopoMesh;

// The verifier; it keeps nothing between calls.
class ZO_GEOMALG_API MeshVerify {
public:
  // Which checks run; all on after construction.
  struct ZO_GEOMALG_API Info {
    Info();
    // No corner whose two edges leave in the same direction.
    bool degenerateCorners;
    // No directed edge (origin, next origin) in two places.
    bool duplicateEdges;
    // Every half-edge of a face's loop names that face, and the loop closes after numVertices
    // distinct vertices.
    bool faceLoops;
    // Every face with a corner at a vertex used by two faces or more is among the faces met by
    // the vertex's edge iterator.
    bool sharedVertices;
    // At every vertex the edge iterator meets as many half-edges as the vertex has corners.
    bool cornerCounts;
  };

  // Runs the enabled checks in the order above; true when all pass, false at the first failure.
  // A face loop that does not close within the mesh's half-edge count, or meets a null link,
  // fails the check that walks it. The mesh is not changed. O(C log C) in the corner count C.
  bool operator()(TopoMesh& mesh, Info const& info);
};

// An entry point for compact meshes that checks nothing.
ZO_GEOMALG_API void meshVerify(CompactMesh const& mesh);

} // namespace zoGeom
