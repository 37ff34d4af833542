// Selection propagation: triangle and vertex bit vectors converted into each other, grown
// through the vertex-to-triangle adjacency (one ring, or a flood fill to whole vertex-connected
// pieces with an explicit stack of at most T entries, each vertex's row read once), inverted,
// seeded from surface points, and a screen-space lasso over the projected vertices. Every
// operation is linear in V + T (the lasso in V times the polygon's size) with at most two
// allocations.
// The lasso departs from a plain projection in one way: a vertex with w <= 0 lies at or behind
// the eye, where the division mirrors or loses it, so it is never selected.
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"

#include <algorithm>
#include <memory>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

void resizeTo(BitVector& bits, int n) {
  if (bits.size() != n)
    bits.resize(n);
}

// The ascending indices below n whose bit is set.
zo::vector<int> setIndices(BitVector const& bits, int n) {
  zo::vector<int> out;
  out.reserve(static_cast<std::size_t>(std::min(bits.count(), std::max(n, 0))));
  for (int i = bits.nextSet(0); i >= 0 && i < n; i = bits.nextSet(i + 1))
    out.push_back(i);
  return out;
}

// Sets tris (resized and cleared first) to the triangles whose corners pass keep(verts, corners),
// with verts resized to the vertex count; title opens the debug lines.
template <class Keep>
void selectTrianglesByCorners(CompactMesh const& mesh, BitVector& tris, BitVector& verts,
                              char const* title, Keep keep) {
  zoOS::DebugChannel& out = debugChannel();
  out.print("%s", title);
  zoOS::StopWatch watch;
  watch.clear();
  resizeTo(tris, mesh.getNumTriangles());
  tris.clearAll();
  resizeTo(verts, mesh.getNumVertices());
  int const numTriangles = mesh.getNumTriangles();
  int const* t = mesh.getTrianglesRaw();
  for (int i = 0; i < numTriangles; ++i, t += 3)
    if (keep(verts, t))
      tris.set(i);
  out.print("  selected triangles(%d): %f s\n", tris.count(), watch.clear());
}

} // namespace

MeshSelect::MeshSelect(CompactMesh& mesh, MeshAdjTris const& adjTris)
    : m_mesh(&mesh), m_adjTris(&adjTris), m_selectedTriangles(&mesh.getSelectedTriangles()),
      m_selectedVertices(&mesh.getSelectedVertices()) {}

MeshSelect::MeshSelect(CompactMesh const& mesh, MeshAdjTris const& adjTris, BitVector& triangles,
                       BitVector& vertices)
    : m_mesh(&mesh), m_adjTris(&adjTris), m_selectedTriangles(&triangles),
      m_selectedVertices(&vertices) {}

void MeshSelect::resizeTriangles() { resizeTo(*m_selectedTriangles, m_mesh->getNumTriangles()); }

void MeshSelect::resizeVertices() { resizeTo(*m_selectedVertices, m_mesh->getNumVertices()); }

BitVector& MeshSelect::getSelectedTriangles() {
  resizeTriangles();
  return *m_selectedTriangles;
}

BitVector& MeshSelect::getSelectedVertices() {
  resizeVertices();
  return *m_selectedVertices;
}

void MeshSelect::selectTrisAdjacentToVert(int vertex, BitVector& bits) {
  int const* row = nullptr;
  int const n = m_adjTris->getRow(vertex, row);
  int const size = bits.size();
  for (int i = 0; i < n; ++i)
    if (row[i] >= 0 && row[i] < size)
      bits.set(row[i]);
}

void MeshSelect::selectTrianglesFromVertices(int minCount) {
  selectTrianglesByCorners(*m_mesh, *m_selectedTriangles, *m_selectedVertices,
                           "MeshSelect::selectedTrianglesFromVertices()\n",
                           [minCount](BitVector const& verts, int const* t) {
                             int const count = int(verts.test(t[0])) + int(verts.test(t[1])) +
                                               int(verts.test(t[2]));
                             return count >= minCount;
                           });
}

void MeshSelect::selectAllTrianglesFromVertices() {
  selectTrianglesByCorners(*m_mesh, *m_selectedTriangles, *m_selectedVertices,
                           "MeshSelect::selectAllTrianglesFromVertices()\n",
                           [](BitVector const& verts, int const* t) {
                             return verts.test(t[0]) || verts.test(t[1]) || verts.test(t[2]);
                           });
}

void MeshSelect::selectVerticesFromTriangles() {
  zoOS::DebugChannel& out = debugChannel();
  out.print("MeshSelect::selectVerticesFromTriangles()\n");
  zoOS::StopWatch watch;
  watch.clear();
  BitVector& tris = *m_selectedTriangles;
  BitVector& verts = *m_selectedVertices;
  resizeVertices();
  verts.clearAll();
  resizeTriangles();
  int const numVertices = m_mesh->getNumVertices();
  int const* t = m_mesh->getTrianglesRaw();
  for (int i = tris.nextSet(0); i >= 0; i = tris.nextSet(i + 1))
    for (int k = 0; k < 3; ++k) {
      int const v = t[3 * i + k];
      if (v >= 0 && v < numVertices)
        verts.set(v);
    }
  out.print("  selected vertices(%d): %f s\n", verts.count(), watch.clear());
}

void MeshSelect::selectTrianglesRecursive(bool oneRing) {
  zoOS::DebugChannel& out = debugChannel();
  out.print("MeshSelect::selectTrianglesRecursive()\n");
  zoOS::StopWatch watch;
  watch.clear();
  BitVector& tris = *m_selectedTriangles;
  resizeTriangles();
  int const numTriangles = m_mesh->getNumTriangles();
  int const numVertices = m_mesh->getNumVertices();
  int const* t = m_mesh->getTrianglesRaw();
  // A triangle is pushed only when its bit goes from clear to set, so T entries suffice.
  zo::vector<int> stack;
  stack.reserve(static_cast<std::size_t>(numTriangles));
  for (int i = tris.nextSet(0); i >= 0; i = tris.nextSet(i + 1))
    stack.push_back(i);
  // A vertex's row selects the same triangles whichever of them reaches it, so it is read once.
  BitVector rowRead(numVertices);
  while (!stack.empty()) {
    int const tri = stack.back();
    stack.pop_back();
    for (int k = 0; k < 3; ++k) {
      int const v = t[3 * tri + k];
      if (v >= 0 && v < numVertices) {
        if (rowRead.test(v))
          continue;
        rowRead.set(v);
      }
      int const* row = nullptr;
      int const n = m_adjTris->getRow(v, row);
      for (int j = 0; j < n; ++j) {
        int const other = row[j];
        if (other < 0 || other >= numTriangles || tris.test(other))
          continue;
        tris.set(other);
        if (!oneRing)
          stack.push_back(other);
      }
    }
  }
  out.print("   %f s\n", watch.clear());
}

void MeshSelect::invertTriangleSelection() {
  resizeTriangles();
  m_selectedTriangles->invert();
}

void MeshSelect::selectAffectedTriangles(std::deque<MeshCoord> const& coords, double tolerance) {
  BitVector& tris = *m_selectedTriangles;
  resizeTriangles();
  int const numTriangles = m_mesh->getNumTriangles();
  int const numVertices = m_mesh->getNumVertices();
  int const* t = m_mesh->getTrianglesRaw();
  float const* v = m_mesh->getVerticesRaw();
  for (MeshCoord const& coord : coords) {
    if (!coord.valid() || coord.getTriangle() >= numTriangles)
      continue;
    int const* corners = t + 3 * coord.getTriangle();
    if (std::any_of(corners, corners + 3,
                    [numVertices](int c) { return c < 0 || c >= numVertices; }))
      continue;
    int k = 0;
    if (coord.onVertex(v, t, tolerance, &k)) {
      selectTrisAdjacentToVert(corners[k], tris);
    } else if (coord.onEdge(v, t, tolerance, &k)) {
      selectTrisAdjacentToVert(corners[k], tris);
      selectTrisAdjacentToVert(corners[(k + 1) % 3], tris);
    } else {
      for (int c = 0; c < 3; ++c)
        selectTrisAdjacentToVert(corners[c], tris);
    }
  }
}

void MeshSelect::selectVertices(zoLinear::ProjMatrix const& matrix,
                                zo::vector<zoLinear::Point> const& polygon) {
  zoOS::DebugChannel& out = debugChannel();
  int const numVertices = m_mesh->getNumVertices();
  out.print("MeshSelect::selectVertices: vertices(%d) triangles(%d)\n", numVertices,
            m_mesh->getNumTriangles());
  zoLinear::ProjMatrixFlt const mf(matrix);
  float const* m = mf.m;
  int const n = static_cast<int>(polygon.size());
  std::unique_ptr<float[][2]> poly(new float[static_cast<std::size_t>(n) + 1][2]);
  for (int i = 0; i < n; ++i) {
    poly[i][0] = static_cast<float>(polygon[static_cast<std::size_t>(i)].x);
    poly[i][1] = static_cast<float>(polygon[static_cast<std::size_t>(i)].y);
  }
  if (n > 0) {
    poly[n][0] = poly[0][0];
    poly[n][1] = poly[0][1];
  }
  zoOS::StopWatch watch;
  watch.clear();
  BitVector& verts = *m_selectedVertices;
  resizeVertices();
  float const* xyz = m_mesh->getVerticesRaw();
  for (int i = 0; n >= 3 && i < numVertices; ++i, xyz += 3) {
    if (verts.test(i))
      continue;
    float const x = xyz[0], y = xyz[1], z = xyz[2];
    float const w = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (!(w > 0.0f))
      continue;
    float const screen[2] = {(x * m[0] + y * m[4] + z * m[8] + m[12]) / w,
                             (x * m[1] + y * m[5] + z * m[9] + m[13]) / w};
    if (pointPolygonIntersect2D(screen, poly.get(), n))
      verts.set(i);
  }
  out.print("  selected vertices(%d): %f s\n", verts.count(), watch.clear());
}

zo::Reference<MeshSubset> meshSubsetFromBits(CompactMesh const& mesh, BitVector const& triangles,
                                             BitVector const& vertices) {
  zo::vector<int> const v = setIndices(vertices, mesh.getNumVertices());
  zo::vector<int> const t = setIndices(triangles, mesh.getNumTriangles());
  return zo::Reference<MeshSubset>(
      new MeshSubset(static_cast<int>(v.size()), v.data(), static_cast<int>(t.size()), t.data()));
}

zo::Reference<MeshSubset> meshSubsetFromSelection(CompactMesh const& mesh) {
  return meshSubsetFromBits(mesh, mesh.getSelectedTriangles(), mesh.getSelectedVertices());
}

} // namespace zoGeom
