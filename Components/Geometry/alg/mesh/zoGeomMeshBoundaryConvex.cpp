// Making a mesh's single boundary loop convex by peeling: each pass drops every hull entry whose
// turn, seen in the plane of the boundary triangle arriving at it, is concave; passes repeat
// until none is. The pockets left between consecutive survivors are closed with triangulatePolygon
// and the triangles reversed to the mesh's winding. Planes are fixed in the first pass and
// carried with their entries, so a survivor is judged in its own triangle's frame throughout.
#include "Geometry/alg/mesh/zoGeomMeshBoundaryConvex.h"

#include <cstddef>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

struct HullEntry {
  int position; // along the loop
  zoLinear::ParamPlane plane;
};

zoLinear::Point pointOf(MeshVertex const& v) { return zoLinear::Point(v.x, v.y, v.z); }

// The plane of the triangle holding the directed boundary edge b -> c: origin b, axes towards c
// and the third corner. False when no triangle around b holds the edge.
bool boundaryTrianglePlane(CompactMesh const& mesh, MeshAdjTris const& adj, int b, int c,
                           zoLinear::ParamPlane& plane) {
  int const* tris = nullptr;
  int const n = adj.getRow(b, tris);
  MeshTriangle const* t = mesh.getTriangles();
  int const numTris = mesh.getNumTriangles();
  MeshVertex const* p = mesh.getVertices();
  for (int k = n - 1; k >= 0; --k) {
    if (tris[k] < 0 || tris[k] >= numTris)
      continue;
    int const v[3] = {t[tris[k]].v0, t[tris[k]].v1, t[tris[k]].v2};
    for (int i = 0; i < 3; ++i)
      if (v[i] == b && v[(i + 1) % 3] == c) {
        zoLinear::Point const pb = pointOf(p[b]);
        plane =
            zoLinear::ParamPlane(pb, pointOf(p[c]) - pb, pointOf(p[v[(i + 2) % 3]]) - pb, false);
        return true;
      }
  }
  return false;
}

bool isConcaveTurn(zoLinear::ParamPlane const& plane, zoLinear::Vector const& in,
                   zoLinear::Vector const& out) {
  double s1, t1, s2, t2;
  zoLinear::projectParam(plane, plane.origin + in, s1, t1);
  zoLinear::projectParam(plane, plane.origin + out, s2, t2);
  return s1 * t2 - t1 * s2 < 0.0;
}

} // namespace

int meshBoundaryMakeConvex(CompactMesh& mesh, zo::vector<int>& boundary) {
  SimpleMeshCache cache;
  zo::Reference<MeshBoundaries> loops = cache.getBoundaries(mesh);
  if (!loops || loops->size() != 1)
    return -1;
  int const L = loops->getLength(0);
  int const* loop = loops->getStart(0);
  if (L < 3 || !loop)
    return -1;
  MeshVertex const* p = mesh.getVertices();
  auto at = [&](int position) { return pointOf(p[loop[position]]); };

  // First pass planes: the triangle of the edge arriving at each loop vertex; where none holds
  // it, the previous entry's plane, and for the first entry the next one found.
  zo::Reference<MeshAdjTris> adj = cache.getAdjTris(mesh);
  zo::vector<HullEntry> hull(static_cast<std::size_t>(L));
  zo::vector<char> found(static_cast<std::size_t>(L), 0);
  int firstFound = -1;
  for (int k = 0; k < L; ++k) {
    hull[k].position = k;
    found[k] = boundaryTrianglePlane(mesh, *adj, loop[(k + L - 1) % L], loop[k], hull[k].plane);
    if (found[k] && firstFound < 0)
      firstFound = k;
  }
  if (firstFound < 0)
    return -1;
  for (int k = 0; k < L; ++k)
    if (!found[k])
      hull[k].plane = k == 0 ? hull[firstFound].plane : hull[k - 1].plane;

  zo::vector<HullEntry> next;
  next.reserve(hull.size());
  for (;;) {
    int const H = static_cast<int>(hull.size());
    if (H < 3)
      return -1;
    next.clear();
    // e_in of each entry is the previous step's e_out: the predecessor as the hull stood at the
    // start of the pass, even when that predecessor is dropped in this pass.
    zoLinear::Vector in = at(hull[0].position) - at(hull[H - 1].position);
    for (int k = 0; k < H; ++k) {
      HullEntry const& c = hull[k];
      zoLinear::Vector const out = at(hull[(k + 1) % H].position) - at(c.position);
      if (!isConcaveTurn(c.plane, in, out))
        next.push_back(c);
      in = out;
    }
    if (next.size() == hull.size())
      break;
    hull.swap(next);
  }

  // Triangulate every pocket before touching the mesh, so a failure leaves it as it was.
  int const H = static_cast<int>(hull.size());
  zo::vector<int> added;
  zo::vector<zoLinear::Point> pocket;
  zo::vector<int> triples;
  for (int i = 0; i < H; ++i) {
    int const from = hull[i].position, to = hull[(i + 1) % H].position;
    int const g = (L + (to - from) + 1) % L;
    if (g <= 2)
      continue;
    pocket.clear();
    for (int k = 0; k < g; ++k)
      pocket.push_back(at((from + k) % L));
    if (!triangulatePolygon(pocket, triples, nullptr, nullptr))
      return -1;
    for (std::size_t k = 0; k + 2 < triples.size(); k += 3)
      for (int c : {triples[k + 2], triples[k + 1], triples[k]})
        added.push_back(loop[(from + c) % L]);
  }

  int const oldCount = mesh.getNumTriangles();
  int const newCount = static_cast<int>(added.size() / 3);
  MeshModification mod(&mesh, MeshModification::Topology);
  if (newCount > 0) {
    mesh.resizeTriangleArray(oldCount + newCount);
    MeshTriangle* t = mesh.getTriangles() + oldCount;
    for (int k = 0; k < newCount; ++k)
      t[k].set(added[3 * k], added[3 * k + 1], added[3 * k + 2]);
    // Keep stored triangle normals in step with the new triangles.
    if (float* normals = mesh.getTriangleNormals()) {
      MeshVertex const* q = mesh.getVertices();
      for (int k = 0; k < newCount; ++k) {
        zoLinear::Normal const n =
            triNormal(pointOf(q[t[k].v0]), pointOf(q[t[k].v1]), pointOf(q[t[k].v2]));
        float* o = normals + 3 * (static_cast<std::size_t>(oldCount) + k);
        o[0] = static_cast<float>(n.x);
        o[1] = static_cast<float>(n.y);
        o[2] = static_cast<float>(n.z);
      }
      mod.triangleNormalsValid();
    }
    mod.trianglesModified();
  }
  boundary.clear();
  for (HullEntry const& e : hull)
    boundary.push_back(loop[e.position]);
  mesh.modified(mod);
  return 0;
}

} // namespace zoGeom
