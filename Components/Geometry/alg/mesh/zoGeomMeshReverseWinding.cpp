// Re-winding: triangles swap their first two corners, strips follow the reversal rules shared
// with concatenation (even strips of 6 or more points split in two), fans reverse all points but
// the hub, and normals are negated to match. One pass over each array; the strip arrays are
// rebuilt only when some strip splits.
#include "Geometry/alg/mesh/zoGeomMeshReverseWinding.h"

#include <algorithm>
#include <utility>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/mesh/zoGeomTriStripReversePrivate.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// Swapping any two corners is an odd permutation, which flips the cyclic order: (4, 7, 9) becomes
// (7, 4, 9), read round as 4, 9, 7. The third corner keeps its slot.
void reverseTriangle(MeshTriangle& t) { std::swap(t[0], t[1]); }

// Flips three consecutive floats in place. A second call on the same normal undoes the first, so
// callers must reach each normal once.
void negate(float* p) {
  p[0] = -p[0];
  p[1] = -p[1];
  p[2] = -p[2];
}

// Rewrites every strip reversed; when a strip splits the arrays grow, else they are rewritten in
// place from a copy.
void reverseTriStrips(CompactMesh& mesh) {
  int const numStrips = mesh.getNumTriStrips();
  if (numStrips == 0)
    return;
  // Both arrays are copied before anything is written: the resize below may replace their storage,
  // and after a split the output runs ahead of the input and would overwrite points not yet read.
  zo::vector<int> const lengths(mesh.getTriStripLengths(), mesh.getTriStripLengths() + numStrips);
  zo::vector<int> const points(mesh.getTriStripPoints(),
                               mesh.getTriStripPoints() + mesh.getNumTriStripPoints());
  // A negative length counts as an empty strip, here and in the write loop, so the input offset
  // never moves backwards.
  long newPoints = 0, newStrips = 0, available = 0;
  for (int len : lengths) {
    newPoints += detail::reversedStripPoints(len);
    newStrips += detail::reversedStripCount(len);
    available += len > 0 ? len : 0;
  }
  // Lengths that claim more points than the array holds leave the strips as they are.
  if (available > static_cast<long>(points.size()))
    return;
  // A single strip of 6 points becomes strips of 3 and 5, so 6 points in 1 strip grow to 8 points
  // in 2.
  if (newStrips != numStrips || newPoints != mesh.getNumTriStripPoints())
    mesh.resizeTriStripArrays(static_cast<int>(newPoints), static_cast<int>(newStrips));
  // Fetched only after the resize, since earlier pointers could refer to replaced storage.
  int* outPoints = mesh.getTriStripPoints();
  int* outLengths = mesh.getTriStripLengths();
  auto const same = [](int p) { return p; };
  long in = 0, pOff = 0, sOff = 0;
  for (int len : lengths) {
    // The return value advances the strip offset, as one input strip can produce two. The point
    // offset advances by the same count that sized the array, which keeps the writes inside it.
    sOff += detail::writeReversedStrip(points.data() + in, len, same, outPoints + pOff,
                                       outLengths + sOff);
    pOff += detail::reversedStripPoints(len);
    in += len > 0 ? len : 0;
  }
  // Row starts follow from the strip lengths, which a split changes.
  mesh.getTriStrips().clearRowStarts();
}

void reverseTriFans(CompactMesh& mesh) {
  int const numFans = mesh.getNumTriFans();
  int const numPoints = mesh.getNumTriFanPoints();
  int const* lengths = mesh.getTriFanLengths();
  int* points = mesh.getTriFanPoints();
  long offset = 0;
  for (int f = 0; f < numFans; ++f) {
    int const len = lengths[f];
    // Stops at the first fan whose length is negative or runs past the points; fans before it stay
    // reversed, the rest keep their order.
    if (len < 0 || offset + len > numPoints)
      return;
    // The range starts one past the hub: h a b c becomes h c b a. Fans of one or two points hold
    // no triangle.
    if (len > 2)
      std::reverse(points + offset + 1, points + offset + len);
    offset += len;
  }
}

} // namespace

void meshReverseWinding(CompactMesh& mesh, bool flipNormals) {
  int const numTriangles = mesh.getNumTriangles();
  debugChannel().print("meshReverseWinding: %d triangles\n", numTriangles);
  zoOS::StopWatch watch;
  MeshTriangle* triangles = mesh.getTriangles();
  for (int t = 0; t < numTriangles; ++t)
    reverseTriangle(triangles[t]);
  reverseTriStrips(mesh);
  reverseTriFans(mesh);
  if (flipNormals && mesh.getNormalsRaw()) {
    float* n = mesh.getNormalsRaw();
    for (int v = 0; v < mesh.getNumVertices(); ++v)
      negate(n + 3 * v);
  }
  // Triangle normals follow the winding, so they are negated whatever flipNormals says.
  if (float* tn = mesh.getTriangleNormals())
    for (int t = 0; t < numTriangles; ++t)
      negate(tn + 3 * t);
  // The notice goes out last, once every array has its final contents.
  MeshModification mod(&mesh, MeshModification::Topology);
  mod.trianglesModified();
  if (flipNormals)
    mod.normalsModified();
  else
    mod.normalsValid();
  mod.triangleNormalsModified();
  mod.uvsValid();
  mod.stripsAndFansModified();
  mesh.modified(mod);
  debugChannel().print("  remapped triangle indices: %f s\n", watch.stop());
}

void meshReverseSelectedWinding(CompactMesh& mesh) {
  BitVector const& selected = mesh.getSelectedTriangles();
  debugChannel().print("meshReverseSelectedWinding: %d triangles\n", selected.size());
  zoOS::StopWatch watch;
  int const numTriangles = mesh.getNumTriangles();
  int const numVertices = mesh.getNumVertices();
  MeshTriangle* triangles = mesh.getTriangles();
  float* normals = mesh.getNormalsRaw();
  float* triangleNormals = mesh.getTriangleNormals();
  // One bit per vertex records which normals are done. Without it, a vertex shared by two selected
  // triangles would be negated twice and end up unchanged.
  BitVector negated(normals ? numVertices : 0);
  // The selection may be longer or shorter than the triangle array, so the loop is bounded by the
  // smaller size.
  int const end = std::min(numTriangles, selected.size());
  for (int t = selected.nextSet(0); t >= 0 && t < end; t = selected.nextSet(t + 1)) {
    reverseTriangle(triangles[t]);
    if (normals)
      for (int c = 0; c < 3; ++c) {
        int const v = triangles[t][c];
        if (v >= 0 && v < numVertices && !negated.test(v)) {
          negated.set(v);
          negate(normals + 3 * v);
        }
      }
    // Needs no such record, because each selected triangle is visited once.
    if (triangleNormals)
      negate(triangleNormals + 3 * t);
  }
  MeshModification mod(&mesh, MeshModification::Topology);
  mod.trianglesModified();
  mod.normalsModified();
  mod.triangleNormalsModified();
  mod.uvsValid();
  mesh.modified(mod);
  debugChannel().print("  mesh reverse selected winding: %f s\n", watch.stop());
}

void meshReverseWinding(CompactMesh& mesh, MeshAdjTris const& adjacency, int triangle) {
  // The selector works on the mesh's own selection, so the seed set below is what the flood starts
  // from and its result is what the reversal reads.
  MeshSelect select(mesh, adjacency);
  BitVector& selected = mesh.getSelectedTriangles();
  selected.resize(mesh.getNumTriangles());
  if (triangle >= 0 && triangle < mesh.getNumTriangles())
    selected.set(triangle);
  // Passing false floods whole components instead of one ring, so a negated vertex normal is not
  // shared with a triangle left unreversed.
  select.selectTrianglesRecursive(false);
  meshReverseSelectedWinding(mesh);
}

} // namespace zoGeom
