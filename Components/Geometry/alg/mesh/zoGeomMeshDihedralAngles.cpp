// Dihedral angles: every triangle meets its higher-numbered neighbours through the adjacency rows
// of its corners, so each neighbouring pair is measured once; the angle between the two unit
// normals is pi minus the dihedral angle. One contiguous block of triangles per pool thread, each
// filling its own list, concatenated in block order. O(T) for bounded valence.
// Normals are taken as meshTriNormal takes them, but unnormalised, and a degenerate or non-finite
// triangle has none here (meshTriNormal would give it (0, 0, 1), which reads as a fold against a
// vertical wall).
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

using Edge = std::pair<int, int>;

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

bool cornersInRange(int const* t, int numVerts) {
  return inRange(t[0], numVerts) && inRange(t[1], numVerts) && inRange(t[2], numVerts);
}

// The normal direction of (a, b, c) as meshTriNormal computes it, left unnormalised: the angle
// between two such vectors needs no unit length, and in double the cross products of float
// corners neither overflow nor underflow. Zero (no normal) for a degenerate triangle or a
// non-finite corner.
zoLinear::Vector faceNormal(float const* v, int a, int b, int c) {
  float const* p0 = v + 3 * static_cast<std::size_t>(a);
  float const* p1 = v + 3 * static_cast<std::size_t>(b);
  float const* p2 = v + 3 * static_cast<std::size_t>(c);
  zoLinear::Vector const u(double(p2[0]) - p1[0], double(p2[1]) - p1[1], double(p2[2]) - p1[2]);
  zoLinear::Vector const w(double(p0[0]) - p1[0], double(p0[1]) - p1[1], double(p0[2]) - p1[2]);
  zoLinear::Vector const n = zoLinear::cross(u, w);
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
    return zoLinear::Vector(0.0, 0.0, 0.0);
  return n;
}

bool hasNormal(zoLinear::Vector const& n) { return n.x != 0.0 || n.y != 0.0 || n.z != 0.0; }

// Position of vertex in t, or -1.
int cornerOf(int const* t, int vertex) {
  return t[0] == vertex ? 0 : t[1] == vertex ? 1 : t[2] == vertex ? 2 : -1;
}

class MeshFindAnglesLessThan : public zoUtil::ThreadedAlg {
public:
  MeshFindAnglesLessThan(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                         MeshDihedralAnglesResult& result, double threshold)
      : m_triangles(mesh.getTrianglesRaw()), m_numTriangles(mesh.getNumTriangles()),
        m_vertices(mesh.getVerticesRaw()), m_numVertices(mesh.getNumVertices()),
        m_adjacency(adjacency), m_result(result), m_threshold(threshold) {}

  void initialize(int count) override {
    m_partials.reset(new zo::vector<Edge>[static_cast<std::size_t>(count)]);
    m_numPartials = count;
  }

  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_numTriangles, chunk, count, begin, end);
    zo::vector<Edge>& list = m_partials[chunk];
    list.reserve(3 * static_cast<std::size_t>(end - begin));
    int const numVerts = std::min(m_numVertices, m_adjacency.getNumVertices());
    for (int i = begin; i < end; ++i) {
      int const* t = m_triangles + 3 * static_cast<std::size_t>(i);
      if (!cornersInRange(t, numVerts))
        continue;
      zoLinear::Vector const ni = faceNormal(m_vertices, t[0], t[1], t[2]);
      if (!hasNormal(ni))
        continue;
      for (int e = 0; e < 3; ++e) {
        int const a = t[e], b = t[(e + 1) % 3];
        int const* row;
        int const n = m_adjacency.getRow(a, row);
        for (int k = 0; k < n; ++k) {
          int const c = row[k];
          if (c <= i || c >= m_numTriangles)
            continue;
          int const* tc = m_triangles + 3 * static_cast<std::size_t>(c);
          int const at = cornerOf(tc, a);
          // Rotated to (a, x, y): consistent with i only when y = b.
          if (at < 0 || tc[(at + 2) % 3] != b || !cornersInRange(tc, numVerts))
            continue;
          zoLinear::Vector const nc = faceNormal(m_vertices, tc[0], tc[1], tc[2]);
          if (!hasNormal(nc))
            continue;
          if (zoLinear::angle(ni, nc) >= m_threshold)
            list.emplace_back(a, b);
        }
      }
    }
  }

  void finalize() override {
    zo::vector<Edge>& edges = m_result.edges;
    edges.swap(m_partials[0]);
    std::size_t total = edges.size();
    for (int k = 1; k < m_numPartials; ++k)
      total += m_partials[k].size();
    edges.reserve(total);
    for (int k = 1; k < m_numPartials; ++k)
      edges.insert(edges.end(), m_partials[k].begin(), m_partials[k].end());
    m_partials.reset();
  }

private:
  int const* m_triangles;
  int m_numTriangles;
  float const* m_vertices;
  int m_numVertices;
  MeshAdjTris const& m_adjacency;
  MeshDihedralAnglesResult& m_result;
  std::unique_ptr<zo::vector<Edge>[]> m_partials;
  int m_numPartials = 0;
  double m_threshold;
};

} // namespace

void meshFindAnglesLessThan(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                            double angleDegrees, MeshDihedralAnglesResult& result) {
  zoOS::StopWatch watch;
  result.edges.clear();
  double const pi = 3.14159265358979323846;
  double const threshold = (angleDegrees / 180.0) * (-pi) + pi;
  if (mesh.getNumTriangles() > 0 && mesh.getNumVertices() > 0) {
    MeshFindAnglesLessThan alg(mesh, adjacency, result, threshold);
    zoUtil::ThreadPool::get().run(alg);
  }
  debugChannel().print("   meshFindAnglesLessThan: %f s\n", watch.clear());
}

double meshMaxDihedralAngle(CompactMesh const& mesh, MeshAdjTris const& adjacency) {
  int const numTris = mesh.getNumTriangles();
  int const numVerts = std::min(mesh.getNumVertices(), adjacency.getNumVertices());
  int const* tris = mesh.getTrianglesRaw();
  float const* verts = mesh.getVerticesRaw();
  double best = 0.0;
  for (int i = 0; i < numTris; ++i) {
    int const* t = tris + 3 * static_cast<std::size_t>(i);
    if (!cornersInRange(t, numVerts))
      continue;
    zoLinear::Vector const ni = faceNormal(verts, t[0], t[1], t[2]);
    if (!hasNormal(ni))
      continue;
    for (int e = 0; e < 3; ++e) {
      int const a = t[e], p = t[(e + 1) % 3], q = t[(e + 2) % 3];
      int const* row;
      int const n = adjacency.getRow(a, row);
      for (int k = 0; k < n; ++k) {
        int const c = row[k];
        if (c <= i || c >= numTris)
          continue;
        int const* tc = tris + 3 * static_cast<std::size_t>(c);
        int const at = cornerOf(tc, a);
        if (at < 0 || !cornersInRange(tc, numVerts))
          continue;
        int const x = tc[(at + 1) % 3], y = tc[(at + 2) % 3];
        if (x != p && x != q && y != p && y != q)
          continue;
        zoLinear::Vector const nc = faceNormal(verts, tc[0], tc[1], tc[2]);
        if (!hasNormal(nc))
          continue;
        double const a2 = zoLinear::angle(ni, nc);
        if (a2 > best)
          best = a2;
      }
    }
  }
  return best;
}

void MeshDihedralAnglesResult::getAdjacentTriangles(CompactMesh const& mesh,
                                                    MeshAdjTris const& adjacency,
                                                    zo::vector<int>& triangles) const {
  int const numTris = mesh.getNumTriangles();
  int const* tris = mesh.getTrianglesRaw();
  BitVector bits(numTris);
  for (Edge const& e : edges) {
    int const* row;
    int const n = adjacency.getRow(e.first, row);
    for (int k = 0; k < n; ++k)
      if (inRange(row[k], numTris) &&
          cornerOf(tris + 3 * static_cast<std::size_t>(row[k]), e.second) >= 0)
        bits.set(row[k]);
  }
  triangles.clear();
  triangles.reserve(static_cast<std::size_t>(bits.count()));
  for (int t = bits.nextSet(0); t >= 0; t = bits.nextSet(t + 1))
    triangles.push_back(t);
}

} // namespace zoGeom
