// Closest point on a line network along mesh edges.
//
// Construction: the line vertices, the region of triangles with at least two line corners (and
// their vertices), extracted into a mesh of its own with its adjacency, a map from region vertex
// to source vertex, a mark per source triangle edge that is a line segment, and the region's
// vertex octree with its triangle table and gap lists.
//
// Query: the closest point q of the region's surface, then the region triangles met by the box
// around p and q, grown by half its diagonal, in gap mode, measuring their line edges. A box
// alone can miss the nearest segment (a triangle's two line corners need not form a segment,
// and a nearer segment may lie outside the box) or meet none, so the search goes on: once a
// segment at distance r is known, the box p +- r holds every nearer one and is walked if the
// last box did not hold it; while none is known the box doubles until it holds the region.
// Visit marks per query keep each triangle measured once. Cost per query: the region's
// closest-point search plus the triangles within the final box.

#include "Geometry/alg/mesh/zoGeomMeshClosestPtOnLine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

// Smallest half-size of a search box, as a share of the region's diagonal: keeps the doubling
// finite for a query on the surface (a box of no size) and costs at most ten doublings.
constexpr double kMinReach = 1.0 / 1024.0;

bool finite(zoLinear::Point const& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The float box holding p +- h, rounded outward.
BoundingBox boxAround(zoLinear::Point const& p, double h) {
  float lo[3], hi[3];
  double const c[3] = {p.x, p.y, p.z};
  for (int k = 0; k < 3; ++k) {
    lo[k] = std::nextafter(static_cast<float>(c[k] - h), -FLT_MAX);
    hi[k] = std::nextafter(static_cast<float>(c[k] + h), FLT_MAX);
  }
  return BoundingBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

bool holdsBall(BoundingBox const& b, zoLinear::Point const& p, double r) {
  double const c[3] = {p.x, p.y, p.z};
  for (int k = 0; k < 3; ++k)
    if (c[k] - r < b[k] || c[k] + r > b[k + 3])
      return false;
  return true;
}

bool holdsBox(BoundingBox const& outer, BoundingBox const& inner) {
  for (int k = 0; k < 3; ++k)
    if (inner[k] < outer[k] || inner[k + 3] > outer[k + 3])
      return false;
  return true;
}

struct Region {
  zo::Reference<CompactMesh> mesh;
  MeshAdjTris adjTris;
  zo::vector<int> vertexMap;
  BitVector lineEdges;
  BitVector lineVertices;
};

class MeshClosestPtOnLineImpl : public zo::ImplBase {
public:
  MeshClosestPtOnLineImpl(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                          MeshSequence const& line)
      : m_mesh(mesh), m_adjTris(adjTris) {
    build(line);
  }

  MeshCoord query(zoLinear::Point const& p) const;

private:
  void build(MeshSequence const& line);
  // The first valid source triangle around a (adjacency order) that accept(t, corners) takes;
  // -1 when none.
  template <class F> int firstAround(int a, F&& accept) const;
  // Whether source vertices a, b form a marked segment.
  bool isLineEdge(int a, int b) const;
  MeshCoord edgeCoord(int a, int b, double t) const;

  CompactMesh const& m_mesh;
  MeshAdjTris const& m_adjTris;
  Region m_region;
  zo::Reference<Octree> m_octree;
  zo::Reference<OctreeTris> m_octreeTris;
  BoundingBox m_regionBox;
  double m_minReach = 0.0;
};

void MeshClosestPtOnLineImpl::build(MeshSequence const& line) {
  int const V = m_mesh.getNumVertices();
  int const T = m_mesh.getNumTriangles();
  BitVector& L = m_region.lineVertices;
  L.resize(V);
  int const* pts = line.getPoints();
  for (int i = 0, n = line.getNumPoints(); i < n; ++i)
    if (static_cast<unsigned>(pts[i]) < static_cast<unsigned>(V))
      L.set(pts[i]);

  BitVector selT(T), selV = L;
  {
    MeshSelect select(m_mesh, m_adjTris, selT, selV);
    select.selectTrianglesFromVertices(2);
    select.selectVerticesFromTriangles();
  }
  zo::Reference<MeshSubset> subset = meshSubsetFromBits(m_mesh, selT, selV);
  m_region.mesh = zo::Reference<CompactMesh>(new CompactMesh);
  meshExtract(*m_region.mesh, m_mesh, *subset);
  meshAdjTris(*m_region.mesh, m_region.adjTris);

  int const RV = subset->getNumVertices();
  m_region.vertexMap.resize(static_cast<std::size_t>(RV));
  for (int i = 0; i < RV; ++i) {
    int const s = subset->getVertices()[i];
    m_region.vertexMap[static_cast<std::size_t>(i)] = L.test(s) ? s : -1;
  }

  m_region.lineEdges.resize(3 * T);
  m_region.lineEdges.clearAll();
  for (int r = 0, rows = line.getNumRows(); r < rows; ++r) {
    int const* row = line.getRow(r);
    int const n =
        row ? std::min(line.getRowLength(r), line.getNumPoints() - line.getRowStart(r)) : 0;
    for (int i = 0; i + 1 < n; ++i) {
      int const a = row[i], b = row[i + 1];
      if (a == b || !L.test(a) || !L.test(b))
        continue;
      // Every triangle around a: the accept function marks and never stops the scan.
      firstAround(a, [&](int t, int const* c) {
        for (int e = 0; e < 3; ++e) {
          int const x = c[e], y = c[(e + 1) % 3];
          if ((x == a && y == b) || (x == b && y == a))
            m_region.lineEdges.set(3 * t + e);
        }
        return false;
      });
    }
  }

  BoundingBox box(0, 0, 0, 0, 0, 0);
  meshBoundingBox(*m_region.mesh, box);
  m_regionBox = box;
  m_minReach = kMinReach * static_cast<double>(box.diagonalLength());
  m_octree = zo::Reference<Octree>(
      new Octree(m_region.mesh->getNumVertices(), m_region.mesh->getVerticesRaw(), box, true, 16));
  m_octreeTris = zo::Reference<OctreeTris>(new OctreeTris);
  computeOctreeTris(*m_region.mesh, *m_octree, *m_octreeTris);
}

template <class F> int MeshClosestPtOnLineImpl::firstAround(int a, F&& accept) const {
  int const* tris = m_mesh.getTrianglesRaw();
  int const T = m_mesh.getNumTriangles();
  int const* around = nullptr;
  int const k = m_adjTris.getRow(a, around);
  for (int j = 0; j < k; ++j) {
    int const t = around[j];
    if (static_cast<unsigned>(t) < static_cast<unsigned>(T) &&
        accept(t, tris + 3 * static_cast<std::size_t>(t)))
      return t;
  }
  return -1;
}

bool MeshClosestPtOnLineImpl::isLineEdge(int a, int b) const {
  if (a == b)
    return false;
  return firstAround(a, [&](int t, int const* c) {
           for (int e = 0; e < 3; ++e) {
             int const x = c[e], y = c[(e + 1) % 3];
             if (((x == a && y == b) || (x == b && y == a)) && m_region.lineEdges.test(3 * t + e))
               return true;
           }
           return false;
         }) >= 0;
}

MeshCoord MeshClosestPtOnLineImpl::edgeCoord(int a, int b, double t) const {
  int const tri =
      firstAround(a, [b](int, int const* c) { return c[0] == b || c[1] == b || c[2] == b; });
  if (tri < 0)
    return MeshCoord();
  int const* c = m_mesh.getTrianglesRaw() + 3 * static_cast<std::size_t>(tri);
  double w[3] = {0.0, 0.0, 0.0};
  for (int e = 0; e < 3; ++e) {
    if (c[e] == a)
      w[e] = 1.0 - t;
    else if (c[e] == b)
      w[e] = t;
  }
  return MeshCoord(w[0], w[1], w[2], tri);
}

MeshCoord MeshClosestPtOnLineImpl::query(zoLinear::Point const& p) const {
  CompactMesh const& region = *m_region.mesh;
  int const RT = region.getNumTriangles();
  if (RT == 0 || !finite(p))
    return MeshCoord();
  MeshCoord surface;
  meshClosestPoint(region, *m_octree, m_region.adjTris, p, &surface);
  float const* rv = region.getVerticesRaw();
  int const* rt = region.getTrianglesRaw();
  zoLinear::Point const q = surface.valid() ? surface.evaluate(rv, rt) : p;

  zoLinear::PointFlt const pf(static_cast<float>(p.x), static_cast<float>(p.y),
                              static_cast<float>(p.z));
  zoLinear::PointFlt const qf(static_cast<float>(q.x), static_cast<float>(q.y),
                              static_cast<float>(q.z));
  BoundingBox box{pf};
  box.extend(BoundingBox{qf});
  box.extend(0.5f * box.diagonalLength());
  box.extend(boxAround(p, m_minReach));

  zo::vector<char> seen(static_cast<std::size_t>(RT), 0);
  OctreeBBoxIntersectIt it(*m_octree);
  it.setGaps(m_octreeTris.get());
  double best2 = DBL_MAX;
  int bestA = -1, bestB = -1;
  double bestT = 0.0;
  int const* map = m_region.vertexMap.data();
  for (;;) {
    for (it.reset(box); it.valid(); it.next()) {
      int const* items = nullptr;
      int const n = m_octreeTris->getNodeItems(it.get(), items);
      for (int j = 0; j < n; ++j) {
        int const t = items[j];
        if (static_cast<unsigned>(t) >= static_cast<unsigned>(RT) || seen[t])
          continue;
        seen[t] = 1;
        int const* c = rt + 3 * static_cast<std::size_t>(t);
        static int const kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (auto const& pr : kPairs) {
          int const a = map[c[pr[0]]], b = map[c[pr[1]]];
          if (a < 0 || b < 0 || !isLineEdge(a, b))
            continue;
          MeshVertex const& va = m_mesh.getVertices()[a];
          MeshVertex const& vb = m_mesh.getVertices()[b];
          zoLinear::Point const A(va.x, va.y, va.z), B(vb.x, vb.y, vb.z);
          zoLinear::ParamLine const seg(A, B - A);
          zoLinear::Point const r = seg.projectBounded(p, 0.0, 1.0);
          double const d2 = zoLinear::distance2(p, r);
          if (d2 < best2) {
            best2 = d2;
            double const s = zoLinear::projectParam(r, seg);
            bestT = s == s ? std::min(1.0, std::max(0.0, s)) : 0.0;
            bestA = a;
            bestB = b;
          }
        }
      }
    }
    if (bestA >= 0) {
      double const reach = std::sqrt(best2);
      if (holdsBall(box, p, reach))
        break;
      box = boxAround(p, reach);
    } else {
      if (holdsBox(box, m_regionBox))
        break;
      double h = m_minReach;
      double const c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k)
        h = std::max(h, std::max(std::fabs(box[k + 3] - c[k]), std::fabs(c[k] - box[k])));
      box = boxAround(p, 2.0 * h);
    }
  }
  return bestA >= 0 ? edgeCoord(bestA, bestB, bestT) : MeshCoord();
}

} // namespace

MeshClosestPtOnLine::MeshClosestPtOnLine(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                                         MeshSequence const& line)
    : m_impl(new MeshClosestPtOnLineImpl(mesh, adjTris, line)), m_owns(true) {}

MeshClosestPtOnLine::~MeshClosestPtOnLine() {
  if (m_owns)
    delete m_impl;
}

MeshCoord MeshClosestPtOnLine::operator()(zoLinear::Point const& p) const {
  return static_cast<MeshClosestPtOnLineImpl const*>(m_impl)->query(p);
}

} // namespace zoGeom
