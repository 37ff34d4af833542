// Extracting a subset of a compact mesh into another: every named per-vertex attribute is
// gathered element by element in the subset's vertex order, and the subset's triangles are
// renumbered through one old-to-new table over the source's vertices. Linear in the subset's
// size plus that table and the destination's old index lists.
#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/alg/mesh/zoGeomMeshExtractPrivate.h"

#include <algorithm>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace zoGeom {

namespace {

// The cast turns a negative index into a huge unsigned value, so one comparison rejects both ends:
// -1 becomes 4294967295, which is below no int count.
inline bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

// Needs dst and src to be different objects, because dst is resized and emptied while src is still
// being read. newIndex must be all -1 if it already has src's vertex count.
void extract(CompactMesh& dst, CompactMesh const& src, MeshSubset const& subset,
             zo::vector<int>& newIndex, zoOS::StopWatch& watch) {
  int const numVerts = subset.getNumVertices();
  int const numTris = subset.getNumTriangles();
  int const* vertexList = subset.getVertices();
  int const* triangleList = subset.getTriangles();
  int const srcVerts = src.getNumVertices();
  int const srcTris = src.getNumTriangles();

  // Gathers the marks set along the way, so listeners get a single notice once everything is
  // written.
  MeshModification mod(&dst, MeshModification::Topology);
  // Comes before the attribute work, which writes numVerts elements into each of dst's arrays.
  dst.resizeVertexArray(numVerts);

  // The destination's own attributes and index lists speak of its old numbering: attributes the
  // source lacks are kept zero-filled, the index lists emptied and both selections cleared.
  for (int a = 1; MeshAttributes* own = dst.getAttributes(a); ++a) {
    // Attributes that src also has are left to the gather loop, which replaces them. The scan
    // starts at 1 because slot 0 holds the positions.
    if (src.getAttributes(own->getName()))
      continue;
    if (float* d = own->getData())
      std::fill(d, d + static_cast<std::size_t>(own->getDimension()) * own->getNumElements(), 0.0f);
    mod.vertexAttribsModified(own->getName());
  }
  // The guards keep lists that dst never had out of the notice.
  if (dst.hasLines()) {
    dst.resizeLineArray(0);
    mod.linesModified();
  }
  if (dst.hasLineStrips()) {
    dst.resizeLineStripArrays(0, 0);
    mod.lineStripsModified();
  }
  if (dst.hasTriStrips() || dst.hasTriFans()) {
    dst.resizeTriStripArrays(0, 0);
    dst.resizeTriFanArrays(0, 0);
    mod.stripsAndFansModified();
  }
  if (dst.hasPolys()) {
    dst.resizePolyArrays(0, 0);
    mod.polysModified();
  }

  for (int a = 0; MeshAttributes const* from = src.getAttributes(a); ++a) {
    MeshAttributes* to = nullptr;
    // Positions are overwritten in place in slot 0. The other attributes are deleted and allocated
    // anew, so that dst takes over src's dimension even where its own array of that name had
    // another.
    if (from->getName() == PointMesh::VerticesName) {
      to = dst.getAttributes(0);
    } else {
      dst.deleteAttributes(from->getName());
      to = dst.allocAttributes(from->getName(), from->getDimension());
      if (!to)
        continue;
      to->setComputed(from->isComputed());
      to->setStorageRequired(from->needsStorage());
      mod.vertexAttribsModified(from->getName());
    }
    float* out = to->getData();
    float const* in = from->getData();
    int const dim = from->getDimension();
    if (!out || to->getDimension() != dim)
      continue;
    // With dim 3, entry i = 2 naming source vertex 5 copies floats 15 to 17 onto floats 6 to 8. A
    // source attribute without data gives zeros.
    for (int i = 0; i < numVerts; ++i) {
      int const v = vertexList[i];
      float* o = out + static_cast<std::size_t>(i) * dim;
      if (inRange(v, srcVerts) && in)
        std::copy_n(in + static_cast<std::size_t>(v) * dim, dim, o);
      else
        std::fill(o, o + dim, 0.0f);
    }
  }

  // Only the size is compared. A table of the right size holding leftover numbers would give
  // corners outside the subset a wrong vertex instead of -1.
  if (newIndex.size() != static_cast<std::size_t>(srcVerts))
    newIndex.assign(static_cast<std::size_t>(srcVerts), -1);
  // Ascending order lets the last duplicate win: the list {7, 4, 7} maps 7 to 2 and 4 to 1, and
  // new vertex 0 stays as a copy that no triangle uses.
  for (int i = 0; i < numVerts; ++i)
    if (inRange(vertexList[i], srcVerts))
      newIndex[std::size_t(vertexList[i])] = i;
  auto corner = [&](int v) { return inRange(v, srcVerts) ? newIndex[std::size_t(v)] : -1; };

  dst.resizeTriangleArray(numTris);
  MeshTriangle* out = dst.getTriangles();
  MeshTriangle const* in = src.getTriangles();
  // With the vertex list {7, 4, 9}, source triangle (4, 9, 2) becomes (1, 2, -1).
  for (int j = 0; j < numTris; ++j) {
    int const t = triangleList[j];
    if (inRange(t, srcTris))
      out[j].set(corner(in[t].v0), corner(in[t].v1), corner(in[t].v2));
    else
      out[j].set(-1, -1, -1);
  }

  // Runs after the triangle array has its new size, since it writes three floats for each of the
  // numTris triangles.
  if (float const* srcNormals = src.getTriangleNormals()) {
    if (float* dstNormals = dst.allocTriangleNormalArray())
      for (int j = 0; j < numTris; ++j) {
        int const t = triangleList[j];
        float* o = dstNormals + 3 * std::size_t(j);
        if (inRange(t, srcTris))
          std::copy(srcNormals + 3 * std::size_t(t), srcNormals + 3 * std::size_t(t) + 3, o);
        else
          std::fill(o, o + 3, 0.0f);
      }
    mod.triangleNormalsModified();
  } else if (dst.hasTriangleNormals()) {
    dst.deleteTriangleNormals();
    mod.triangleNormalsModified();
  }

  // Back to all -1 for the next subset of the same source.
  for (int i = 0; i < numVerts; ++i)
    if (inRange(vertexList[i], srcVerts))
      newIndex[std::size_t(vertexList[i])] = -1;

  dst.clearSelection();
  // Sent last, so that whoever reacts to the notice finds attributes, triangles and selections
  // already in agreement.
  dst.modified(mod);
  debugChannel().print("  copied triangles: %f s\n", watch.clear());
}

} // namespace

// The table lives for this call only, so every call pays for filling one entry per source vertex.
void meshExtract(CompactMesh& dst, CompactMesh const& src, MeshSubset const& subset) {
  zo::vector<int> scratch;
  meshExtract(dst, src, subset, scratch);
}

void meshExtract(CompactMesh& dst, CompactMesh const& src, MeshSubset const& subset,
                 zo::vector<int>& scratch) {
  debugChannel().print("MeshExtract:  extracting %d(%d) vertices, %d(%d) triangles\n",
                       subset.getNumVertices(), src.getNumVertices(), subset.getNumTriangles(),
                       src.getNumTriangles());
  zoOS::StopWatch watch;
  if (&dst == &src) {
    // The copy has the same vertex count as src had, so a scratch table kept from earlier calls
    // still fits it.
    CompactMesh const copy(src);
    extract(dst, copy, subset, scratch, watch);
  } else {
    extract(dst, src, subset, scratch, watch);
  }
}

void meshExtract(CompactMesh& dst, CompactMesh const& src) {
  // The temporary reference keeps the subset alive until the call returns. The subset is built
  // before dst changes, so dst may be src here too.
  meshExtract(dst, src, *meshSubsetFromSelection(src));
}

} // namespace zoGeom
