// Consistency checks of a half-edge mesh, each switched on by a flag and stopping at the first
// failure.
//
// Cost: O(C log C) in the corner count C. Every face loop is walked with a step bound (the mesh's
// half-edge count) and a null-link test, so a broken mesh, the kind the checks exist for, fails
// instead of hanging or reading past its records. The shared-vertex check asks, for every vertex
// used by two faces or more, whether each of those faces is met around the vertex: the verdict of
// comparing every pair of faces through their common vertices, without the quadratic pairing.
// Sets are sorted vectors; the checks report only pass or fail, so the order of the lookups does
// not matter.

#include "Geometry/alg/mesh/zoGeomMeshVerify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

// Calls visit(e) for each half-edge of f's loop from its first edge; false when a link is null or
// deleted, visit says stop, or the loop does not close within maxSteps half-edges.
template <class Visit> bool walkLoop(TopoMeshFace f, int maxSteps, Visit&& visit) {
  TopoMeshEdge const first = f.firstEdge();
  TopoMeshEdge e = first;
  for (int steps = 0; steps < maxSteps; ++steps) {
    if (e.isNull() || e.isDeleted() || e.origin().isNull())
      return false;
    if (!visit(e))
      return false;
    e = e.next();
    if (e == first)
      return true;
  }
  return false;
}

bool degenerateCornersPass(TopoMesh const& mesh) {
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    int const n = f.numVertices();
    TopoMeshEdge e = f.firstEdge();
    for (int i = 0; i < n; ++i) {
      if (e.isNull() || e.isDeleted())
        return false;
      TopoMeshEdge const next = e.next(), prev = e.prev();
      if (next.isNull() || prev.isNull() || next.isDeleted() || prev.isDeleted() ||
          e.origin().isNull() || next.origin().isNull() || prev.origin().isNull())
        return false;
      zoLinear::Point const& p = e.origin().point();
      zoLinear::Normal const u(next.origin().point() - p);
      zoLinear::Normal const w(prev.origin().point() - p);
      if (std::fabs(zoLinear::dot(u, w) - 1.0) < zoLinear::epsilonTol)
        return false;
      e = next;
    }
  }
  return true;
}

bool duplicateEdgesPass(TopoMesh const& mesh, int maxSteps) {
  zo::vector<std::uint64_t> keys;
  keys.reserve(static_cast<std::size_t>(mesh.numEdges()));
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    bool const closed = walkLoop(f, maxSteps, [&](TopoMeshEdge e) {
      TopoMeshEdge const next = e.next();
      if (next.isNull() || next.origin().isNull())
        return false;
      keys.push_back((std::uint64_t(e.origin().id()) << 32) | next.origin().id());
      return true;
    });
    if (!closed)
      return false;
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

bool faceLoopsPass(TopoMesh const& mesh, int maxSteps) {
  zo::vector<std::uint32_t> origins;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    origins.clear();
    bool const closed = walkLoop(f, maxSteps, [&](TopoMeshEdge e) {
      if (e.face() != f)
        return false;
      origins.push_back(e.origin().id());
      return true;
    });
    if (!closed)
      return false;
    std::sort(origins.begin(), origins.end());
    std::size_t const distinct =
        static_cast<std::size_t>(std::unique(origins.begin(), origins.end()) - origins.begin());
    if (distinct != static_cast<std::size_t>(f.numVertices()))
      return false;
  }
  return true;
}

struct Corner {
  std::uint32_t vertex;
  std::uint32_t face;
  TopoMeshVertex handle;
  bool operator<(Corner const& o) const {
    return vertex != o.vertex ? vertex < o.vertex : face < o.face;
  }
};

// Every corner of every face loop, sorted by vertex then face; false on a broken loop.
bool collectCorners(TopoMesh const& mesh, int maxSteps, zo::vector<Corner>& corners) {
  corners.clear();
  corners.reserve(static_cast<std::size_t>(mesh.numEdges()));
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    bool const closed = walkLoop(f, maxSteps, [&](TopoMeshEdge e) {
      corners.push_back({e.origin().id(), f.id(), e.origin()});
      return true;
    });
    if (!closed)
      return false;
  }
  std::sort(corners.begin(), corners.end());
  return true;
}

bool sharedVerticesPass(TopoMesh const& mesh, int maxSteps) {
  zo::vector<Corner> corners;
  if (!collectCorners(mesh, maxSteps, corners))
    return false;
  zo::vector<std::uint32_t> ring;
  for (std::size_t i = 0; i < corners.size();) {
    std::size_t j = i;
    while (j < corners.size() && corners[j].vertex == corners[i].vertex)
      ++j;
    // A vertex of one face pairs with no other face.
    if (corners[i].face != corners[j - 1].face) {
      ring.clear();
      TopoMeshEdgeVertexIterator it(corners[i].handle, false);
      for (TopoMeshEdge e = it.next(); e; e = it.next())
        if (e.face())
          ring.push_back(e.face().id());
      std::sort(ring.begin(), ring.end());
      for (std::size_t k = i; k < j; ++k)
        if (!std::binary_search(ring.begin(), ring.end(), corners[k].face))
          return false;
    }
    i = j;
  }
  return true;
}

bool cornerCountsPass(TopoMesh const& mesh, int maxSteps) {
  zo::vector<Corner> corners;
  if (!collectCorners(mesh, maxSteps, corners))
    return false;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList()) {
    Corner const key{v.id(), 0u, v};
    auto const lo = std::lower_bound(corners.begin(), corners.end(), key);
    std::size_t n = 0;
    for (auto c = lo; c != corners.end() && c->vertex == v.id(); ++c)
      ++n;
    std::size_t steps = 0;
    TopoMeshEdgeVertexIterator it(v, false);
    while (it.next())
      ++steps;
    if (steps != n)
      return false;
  }
  return true;
}

} // namespace

MeshVerify::Info::Info()
    : degenerateCorners(true), duplicateEdges(true), faceLoops(true), sharedVertices(true),
      cornerCounts(true) {}

bool MeshVerify::operator()(TopoMesh& mesh, Info const& info) {
  // A closed loop visits each half-edge at most once.
  int const maxSteps = mesh.numEdges();
  if (info.degenerateCorners && !degenerateCornersPass(mesh))
    return false;
  if (info.duplicateEdges && !duplicateEdgesPass(mesh, maxSteps))
    return false;
  if (info.faceLoops && !faceLoopsPass(mesh, maxSteps))
    return false;
  if (info.sharedVertices && !sharedVerticesPass(mesh, maxSteps))
    return false;
  if (info.cornerCounts && !cornerCountsPass(mesh, maxSteps))
    return false;
  return true;
}

void meshVerify(CompactMesh const&) {}

} // namespace zoGeom
