#pragma once

// New UVs by conformal flattening: the surface (cut open to a disk first when closed or of higher
// genus) is laid onto the plane with two boundary vertices pinned and the rest of the boundary
// free, then scaled into the unit square with its aspect ratio kept. Messages go to
// zoOS::AppOutput. Cost: O(V + T) assembly plus a conjugate-gradient solve of at most 2V - 4
// steps, each O(V + T).

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoOS {
class AppOutput;
}
namespace zoUtil {
class Progress;
}

namespace zoGeom {

class ConjugateGradient;
class MeshAdjTris;
class NVector;
class Remap;

// One edge of a boundary loop.
struct boundaryEdge {
  int start;
  int end;
};

// Works on a private copy of the mesh taken at construction; only the target's UVs are written,
// and only by a successful flatten. Meant to run once per object.
class ZO_GEOMALG_API reparameterizeMesh {
public:
  explicit reparameterizeMesh(CompactMesh& mesh);
  ~reparameterizeMesh();
  reparameterizeMesh(reparameterizeMesh const&) = delete;
  reparameterizeMesh& operator=(reparameterizeMesh const&) = delete;

  // Whether the copy is compacted for good (default true); when false, a compaction that changes
  // the number of boundary loops is reverted.
  void enableMeshCompact(bool enable);
  // Whether a closed or higher-genus surface is cut to a disk (default true).
  void enableMeshCutSurface(bool enable);

  // The whole reparameterization; true when the target received UVs. False, the target unchanged,
  // when cancelled, on a degenerate triangle (repeated corner), a corner outside the mesh, a
  // boundary loop shorter than 3, a negative genus or an odd Euler characteristic (no orientable
  // surface, or one with stray vertices), a surface that is no disk after the optional cut, no
  // boundary with a positive extent, a failed solve, or a flat result that is not finite or
  // has a zero extent.
  bool flatten(zoUtil::Progress& progress);
  bool flatten();

  // Drops UVs and normals of the copy and compacts it; remap: target vertex -> working vertex.
  void prepareMesh(zoUtil::Progress& progress, Remap& remap);
  // Genus of the working mesh from chi = loops + V + T - E, or -1 (see flatten); appends its
  // boundary loops to loops when the genus is not negative.
  int getMeshGenus(zo::vector<zo::vector<boundaryEdge>>& loops);
  // Index of the loop of largest extent along its dominant axis (ties: x, then y), or -1 when no
  // loop has a positive extent; fixed[0], fixed[1]: its smallest and largest vertex on that axis.
  int getExtremeVerts(zo::vector<zo::vector<boundaryEdge>>& loops, int* fixed);
  // Rotation taking the loop's plane normal (made orthogonal to the pinned pair) to +z.
  zoLinear::AffineMatrix determineRotMatrix(zo::vector<boundaryEdge>& loop, int const* fixed);
  // Appends every working vertex, rotated by determineRotMatrix, to points.
  void rotateAndProject(zo::vector<boundaryEdge>& loop, zo::vector<zoLinear::Point>& points,
                        int const* fixed);
  // Appends triangulated caps, oriented like the mesh, for every loop but outer; returns the
  // number of loops. freeIndex is not read.
  int fillHoles(zo::vector<zo::vector<boundaryEdge>>& loops, int outer,
                zo::vector<int> const& freeIndex, zo::vector<MeshTriangle>& caps);
  // Scales uvs into the unit square (one scale for both axes) and writes the UV of remap(i) to
  // every target vertex, with a notice of type 2. Writes nothing unless every uv is finite, both
  // extents are positive and every remap entry names a uv.
  void applyUvsToMesh(zo::vector<zoLinear::Point2>& uvs, Remap const& remap);
  // True, with the degenerate-triangle error, when two corners are equal.
  bool testDegenerate(int t, int* corners);

  // freeIndex: one entry per working vertex, -1 for the two pinned ones, 0, 1, ... for the rest.
  void buildFreeIndex(zo::vector<int>& freeIndex, int const* fixed);
  // Adds one triangle's conformal terms to the two rows of its free corner a (B after a, C
  // before it). A triangle with an angle whose sine is below zoLinear::epsilonTol adds nothing,
  // so the test does not depend on the mesh's scale and every row skips the same triangles.
  void setupTriangle(ConjugateGradient& cg, NVector& b, int const& ia, int const& ib, int const& ic,
                     zoLinear::Point const& pa, zoLinear::Point const& pb,
                     zoLinear::Point const& pc);
  // The two rows of free vertex a from its fan and the caps holding it.
  void setupVertexCG(MeshAdjTris const& adj, ConjugateGradient& cg, NVector& b, int a,
                     zo::vector<int> const& freeIndex, zo::vector<zoLinear::Point> const& points,
                     zo::vector<MeshTriangle> const& caps);
  // The solve: 0 done (uvs then holds one position per working vertex), 1 failed, -1 cancelled.
  // A free vertex without a usable triangle gets the identity row and keeps its start value.
  int doCG(zo::vector<zoLinear::Point2>& uvs, int fixed0, int fixed1,
           zo::vector<zoLinear::Point>& points, zo::vector<int> const& freeIndex,
           zo::vector<MeshTriangle> const& caps, zoUtil::Progress& progress);

private:
  // applyUvsToMesh, telling whether it wrote.
  bool writeUvs(zo::vector<zoLinear::Point2> const& uvs, Remap const& remap);

  CompactMesh* m_target;
  CompactMesh m_working;
  SimpleMeshCache m_cache;
  zoOS::AppOutput* m_output;
  bool m_compact = true;
  bool m_cut = true;
};

} // namespace zoGeom
