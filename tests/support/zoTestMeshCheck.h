#pragma once

// Checks shared by the tests of mesh builders and readers: what makes a surface right
// (closed, consistently oriented, Euler characteristic, area, enclosed volume) and a counter of
// change notices.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "Base/zo/zoContainers.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeomTest {

// Vertex i of m lies at (x, y, z) within tol on each axis.
inline void expectVertex(zoGeom::CompactMesh const& m, int i, float x, float y, float z,
                         float tol = 0.0f) {
  zoGeom::MeshVertex const& v = m.getVertices()[i];
  EXPECT_NEAR(v.x, x, tol) << "vertex " << i;
  EXPECT_NEAR(v.y, y, tol) << "vertex " << i;
  EXPECT_NEAR(v.z, z, tol) << "vertex " << i;
}

// Both vertex adjacencies of a mesh.
struct Adjacency {
  explicit Adjacency(zoGeom::CompactMesh const& m) {
    zoGeom::meshAdjTris(m, tris);
    zoGeom::meshAdjVertices(m, tris, vertices);
  }
  zoGeom::MeshAdjTris tris;
  zoGeom::MeshAdjVertices vertices;
};

// Records the type and markers of each change notice a mesh sends.
class NoticeLog {
public:
  explicit NoticeLog(zoGeom::Entity const& entity) {
    entity.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::EntityModification&, NoticeLog>(this,
                                                                             &NoticeLog::note),
        m_client);
  }
  void note(zoGeom::EntityModification& mod) {
    auto* m = dynamic_cast<zoGeom::MeshModification*>(&mod);
    types.push_back(m ? m->getType() : -1);
    normalsMarked.push_back(m && m->areNormalsModified());
    remapped.push_back(m && m->getRemap() != nullptr);
  }

  zo::vector<int> types;
  zo::vector<bool> normalsMarked;
  zo::vector<bool> remapped;

private:
  zoRTB::SignalClient m_client;
};

// Edge structure of a triangle mesh, with vertices welded by exact position when asked (for
// meshes such as boxes that repeat a corner per face).
struct SurfaceReport {
  int vertices = 0;      // used vertices (after welding)
  int edges = 0;         // undirected edges
  int faces = 0;         // triangles
  int boundaryEdges = 0; // edges of one triangle
  int badEdges = 0;      // edges of more than two triangles, or two with the same direction
  bool closed() const { return boundaryEdges == 0 && badEdges == 0; }
  bool oriented() const { return badEdges == 0; }
  int euler() const { return vertices - edges + faces; }
};

inline SurfaceReport surfaceReport(zoGeom::CompactMesh const& mesh, bool weldByPosition) {
  int const nv = mesh.getNumVertices();
  zoGeom::MeshVertex const* v = mesh.getVertices();
  zo::vector<int> id(static_cast<std::size_t>(nv));
  std::map<std::tuple<float, float, float>, int> byPosition;
  for (int i = 0; i < nv; ++i) {
    if (!weldByPosition) {
      id[i] = i;
      continue;
    }
    auto key = std::make_tuple(v[i].x, v[i].y, v[i].z);
    id[i] = byPosition.emplace(key, static_cast<int>(byPosition.size())).first->second;
  }
  // Directed edge -> number of triangles using it in that direction.
  std::map<std::pair<int, int>, int> directed;
  zo::vector<bool> used(static_cast<std::size_t>(nv), false);
  SurfaceReport r;
  r.faces = mesh.getNumTriangles();
  zoGeom::MeshTriangle const* t = mesh.getTriangles();
  for (int f = 0; f < r.faces; ++f)
    for (int c = 0; c < 3; ++c) {
      int const a = id[t[f][c]], b = id[t[f][(c + 1) % 3]];
      used[a] = used[b] = true;
      ++directed[{a, b}];
    }
  for (bool u : used)
    r.vertices += u ? 1 : 0;
  for (auto const& [e, count] : directed) {
    auto const back = directed.find({e.second, e.first});
    int const opposite = back == directed.end() ? 0 : back->second;
    if (e.first < e.second || opposite == 0)
      ++r.edges;
    if (count > 1 || opposite > 1)
      ++r.badEdges;
    else if (opposite == 0)
      ++r.boundaryEdges;
  }
  return r;
}

inline double triangleArea(zoGeom::MeshVertex const& a, zoGeom::MeshVertex const& b,
                           zoGeom::MeshVertex const& c) {
  double const u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  double const w[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
  double const n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

inline double surfaceArea(zoGeom::CompactMesh const& mesh) {
  zoGeom::MeshVertex const* v = mesh.getVertices();
  zoGeom::MeshTriangle const* t = mesh.getTriangles();
  double sum = 0.0;
  for (int f = 0; f < mesh.getNumTriangles(); ++f)
    sum += triangleArea(v[t[f][0]], v[t[f][1]], v[t[f][2]]);
  return sum;
}

// Signed volume enclosed by outward triangles, taken about centre to keep it exact far from the
// origin.
inline double enclosedVolume(zoGeom::CompactMesh const& mesh, double const* centre) {
  zoGeom::MeshVertex const* v = mesh.getVertices();
  zoGeom::MeshTriangle const* t = mesh.getTriangles();
  double sum = 0.0;
  for (int f = 0; f < mesh.getNumTriangles(); ++f) {
    double p[3][3];
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        p[c][k] = double(v[t[f][c]][k]) - centre[k];
    sum += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
           p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
           p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
  }
  return sum / 6.0;
}

} // namespace zoGeomTest
