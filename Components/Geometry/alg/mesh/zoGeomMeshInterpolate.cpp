// Interpolation at mesh coordinates.
//
// The UV and attribute blends are one float expression per component. The coordinate blend
// builds a small half-edge mesh of the triangles around the corners of both coordinates'
// triangles, pairs its half-edges, classifies both points on it (vertex, edge or face within the
// tolerance) and asks for a face both touch; that face's triangle carries the result. O(k log k)
// for the k triangles around the six corners.

#include "Geometry/alg/mesh/zoGeomMeshInterpolate.h"

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeom {

namespace {

// Whether triangle tri and its corners lie in the mesh.
bool validTriangle(CompactMesh const& mesh, int tri) {
  if (static_cast<unsigned>(tri) >= static_cast<unsigned>(mesh.getNumTriangles()))
    return false;
  int const* c = mesh.getTrianglesRaw() + 3 * static_cast<std::size_t>(tri);
  unsigned const V = static_cast<unsigned>(mesh.getNumVertices());
  return static_cast<unsigned>(c[0]) < V && static_cast<unsigned>(c[1]) < V &&
         static_cast<unsigned>(c[2]) < V;
}

float blend(float w0, float s, float t, float a, float b, float c) {
  return (w0 * a + s * b) + t * c;
}

// The triangles around two coordinates as a half-edge mesh, for one call.
class NeighbourhoodMesh {
public:
  NeighbourhoodMesh(CompactMesh const& mesh, MeshAdjTris const& adjTris)
      : m_mesh(mesh), m_adjTris(adjTris) {}

  // Enters every valid triangle around the corners of tri.
  void addNeighbourTriangles(int tri) {
    int const* c = m_mesh.getTrianglesRaw() + 3 * static_cast<std::size_t>(tri);
    for (int k = 0; k < 3; ++k) {
      int const* row = nullptr;
      int const n = m_adjTris.getRow(c[k], row);
      for (int j = 0; j < n; ++j)
        if (validTriangle(m_mesh, row[j]))
          m_faces.emplace(row[j], TopoMeshFace());
    }
  }

  TopoMeshVertex localVertex(int v) {
    auto it = m_vertices.find(v);
    if (it != m_vertices.end())
      return it->second;
    MeshVertex const& p = m_mesh.getVertices()[v];
    TopoMeshVertex const tv = m_topo.allocVertex(zoLinear::Point(p.x, p.y, p.z));
    m_vertices.emplace(v, tv);
    return tv;
  }

  void buildLocalMesh() {
    int const* tris = m_mesh.getTrianglesRaw();
    for (auto& entry : m_faces) {
      int const* c = tris + 3 * static_cast<std::size_t>(entry.first);
      TopoMeshVertex const a = localVertex(c[0]), b = localVertex(c[1]), d = localVertex(c[2]);
      entry.second = m_topo.allocTriangle(a, b, d);
    }
    meshTwin(m_topo);
  }

  // A degenerate triangle has no face: its point is then a face point of no face.
  TopoMeshPoint makeTopoPoint(MeshCoord const& coord, double tol) const {
    auto it = m_faces.find(coord.getTriangle());
    TopoMeshFace const f = it != m_faces.end() ? it->second : TopoMeshFace();
    return TopoMeshPoint(TopoMeshCoord(f, coord.weights[0], coord.weights[1], coord.weights[2]),
                         tol);
  }

  int localTriangleIndex(TopoMeshFace f) const {
    if (!f)
      return -1;
    for (auto const& entry : m_faces)
      if (entry.second == f)
        return entry.first;
    return -1;
  }

  int commonTriangle(MeshCoord const& c1, MeshCoord const& c2, double tol) const {
    TopoMeshPoint const p1 = makeTopoPoint(c1, tol), p2 = makeTopoPoint(c2, tol);
    return localTriangleIndex(TopoMeshPoint::adjacent(p1, p2));
  }

private:
  CompactMesh const& m_mesh;
  MeshAdjTris const& m_adjTris;
  TopoMesh m_topo;
  zo::map<int, TopoMeshVertex> m_vertices;
  zo::map<int, TopoMeshFace> m_faces;
};

} // namespace

void meshInterpolate(CompactMesh const& mesh, int tri, float s, float t, MeshUV& uv) {
  MeshUV const* uvs = mesh.getUVs();
  if (!uvs) {
    uv = MeshUV(0.0f, 0.0f);
    return;
  }
  if (!validTriangle(mesh, tri))
    return;
  int const* c = mesh.getTrianglesRaw() + 3 * static_cast<std::size_t>(tri);
  float const w0 = (1.0f - s) - t;
  MeshUV const &a = uvs[c[0]], &b = uvs[c[1]], &d = uvs[c[2]];
  uv = MeshUV(blend(w0, s, t, a.u, b.u, d.u), blend(w0, s, t, a.v, b.v, d.v));
}

void meshInterpolate(MeshAttributes const& src, int a, int b, int c, float s, float t,
                     MeshAttributes& dst, int e) {
  int const d = src.getDimension();
  if (d != dst.getDimension() || !src.hasStorage() || !dst.hasStorage())
    return;
  float const *pa = src.element(a), *pb = src.element(b), *pc = src.element(c);
  float* out = dst.element(e);
  if (!pa || !pb || !pc || !out)
    return;
  float const w0 = (1.0f - s) - t;
  for (int k = 0; k < d; ++k)
    out[k] = blend(w0, s, t, pa[k], pb[k], pc[k]);
}

MeshCoord meshCoordInterpolate(CompactMesh const& mesh, MeshAdjTris const& adjTris, double w1,
                               MeshCoord const& c1, double w2, MeshCoord const& c2, double tol) {
  MeshCoord result;
  if (!validTriangle(mesh, c1.getTriangle()) || !validTriangle(mesh, c2.getTriangle()))
    return result;
  float const* v = mesh.getVerticesRaw();
  int const* t = mesh.getTrianglesRaw();
  zoLinear::Point const target = zoLinear::combine(w1, c1.evaluate(v, t), w2, c2.evaluate(v, t));
  NeighbourhoodMesh local(mesh, adjTris);
  local.addNeighbourTriangles(c1.getTriangle());
  local.addNeighbourTriangles(c2.getTriangle());
  local.buildLocalMesh();
  int const tri = local.commonTriangle(c1, c2, tol);
  if (tri >= 0)
    result.setFromPoint(tri, v, t, target);
  return result;
}

} // namespace zoGeom
