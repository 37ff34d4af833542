// Fanning the polygons of a compact mesh into triangles from each polygon's first corner. One
// pass counts the triangles of the usable polygons (so the buffer is sized from what is really
// there, not from the corner total), a second writes them. Linear in the corner count.
#include "Geometry/alg/mesh/zoGeomMeshTriangulate.h"

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

// Calls f(polygon, corners, n) for every polygon that can be fanned: at least two corners,
// all within the corner array and the vertex range.
template <class F> void forUsablePolygons(CompactMesh const& mesh, F&& f) {
  int const numPolys = mesh.getNumPolys();
  int const numPoints = mesh.getNumPolyIndices();
  int const numVerts = mesh.getNumVertices();
  int const* sizes = mesh.getPolySizes();
  int const* corners = mesh.getPolyIndices();
  long long start = 0;
  for (int p = 0; p < numPolys; ++p) {
    int const n = sizes[p];
    if (n <= 0)
      continue;
    long long const begin = start;
    start += n;
    if (n < 2 || start > numPoints)
      continue;
    int const* q = corners + begin;
    bool inRange = true;
    for (int k = 0; k < n && inRange; ++k)
      inRange = q[k] >= 0 && q[k] < numVerts;
    if (inRange)
      f(p, q, n);
  }
}

void triangulate(CompactMesh& mesh, Remap* remap) {
  if (mesh.getTriangles() || mesh.getNumPolys() == 0)
    return;
  long long count = 0;
  forUsablePolygons(mesh, [&](int, int const*, int n) { count += n - 2; });
  // Each triangle takes a corner of its own beyond the first two, so count <= corners <= INT_MAX.
  int const numTris = static_cast<int>(count);
  zo::vector<int> buffer(3 * static_cast<std::size_t>(numTris));
  if (remap)
    remap->resize(numTris, mesh.getNumPolys());
  std::size_t t = 0;
  forUsablePolygons(mesh, [&](int p, int const* q, int n) {
    for (int l = 1; l + 1 < n; ++l) {
      if (remap)
        remap->set(static_cast<int>(t), p);
      buffer[3 * t] = q[0];
      buffer[3 * t + 1] = q[l];
      buffer[3 * t + 2] = q[l + 1];
      ++t;
    }
  });
  if (numTris == 0)
    return;
  mesh.copyTriangles(numTris, buffer.data());
  // Caches keyed on the mesh still hold the triangle-less tables.
  MeshModification mod(&mesh, MeshModification::Topology);
  mod.trianglesModified();
  mesh.modified(mod);
}

} // namespace

void meshTriangulate(CompactMesh& mesh, Remap& remap) { triangulate(mesh, &remap); }

void meshTriangulate(CompactMesh& mesh) { triangulate(mesh, nullptr); }

} // namespace zoGeom
