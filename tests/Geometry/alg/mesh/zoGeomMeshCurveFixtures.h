#pragma once

// Curves on half-edge meshes for the curve topology and cut tests: grids, random walks from
// face to face, and plane sections.

#include <deque>
#include <random>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeomTest {

// An n x n grid of unit squares at z = 0 scaled by s, two counter-clockwise triangles each (the
// diagonal from (i, j) to (i + 1, j + 1)); vertex j (n + 1) + i at s (i, j, 0). dz(i, j) lifts it.
template <class Lift>
std::vector<zoGeom::TopoMeshVertex> buildTopoGrid(zoGeom::TopoMesh& m, int n, double s, Lift dz) {
  std::vector<zoGeom::TopoMeshVertex> v;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      v.push_back(m.allocVertex(zoLinear::Point(s * i, s * j, dz(i, j))));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      m.allocTriangle(v[a], v[b], v[d]);
      m.allocTriangle(v[a], v[d], v[c]);
    }
  zoGeom::meshTwin(m);
  return v;
}
inline std::vector<zoGeom::TopoMeshVertex> buildTopoGrid(zoGeom::TopoMesh& m, int n,
                                                         double s = 1.0) {
  return buildTopoGrid(m, n, s, [](int, int) { return 0.0; });
}

inline std::vector<zoGeom::TopoMeshFace> faceList(zoGeom::TopoMesh const& m) {
  std::vector<zoGeom::TopoMeshFace> out;
  for (zoGeom::TopoMeshFace f = m.firstFace(); f; f = f.nextInList())
    out.push_back(f);
  return out;
}

// A curve wandering from face to face: a point inside a face, a point on one of its edges, a
// point inside the face across that edge, and so on for at most steps faces or up to the boundary.
// start: the first face, a random one when null.
inline std::deque<zoGeom::TopoMeshCoord>
randomWalk(std::vector<zoGeom::TopoMeshFace> const& faces, std::mt19937& rng, int steps,
           zoGeom::TopoMeshFace start = zoGeom::TopoMeshFace()) {
  using zoGeom::TopoMeshCoord;
  std::uniform_real_distribution<double> u(0.15, 0.85);
  std::deque<TopoMeshCoord> out;
  zoGeom::TopoMeshFace f = start ? start : faces[rng() % faces.size()];
  zoGeom::TopoMeshEdge in;
  for (int k = 0; k < steps; ++k) {
    double const a = u(rng), b = u(rng) * (1.0 - a);
    out.emplace_back(f, a, b, 1.0 - a - b);
    zoGeom::TopoMeshEdge h = f.firstEdge();
    for (int r = static_cast<int>(rng() % 3); r > 0 || h == in; --r)
      h = h.next();
    double const t = u(rng);
    zoLinear::Point const p =
        h.origin().point() + t * (h.destination().point() - h.origin().point());
    out.push_back(TopoMeshCoord::setFromPoint(f, p));
    if (!h.twin())
      break;
    in = h.twin();
    f = in.face();
  }
  return out;
}

// The section of a triangle mesh by the plane dot(n, p) = c, one coordinate per crossed edge,
// each in the face shared with the previous one: open chains from boundary to boundary first,
// then closed ones, whose last coordinate repeats the first place. The plane must miss the
// vertices.
inline std::vector<std::deque<zoGeom::TopoMeshCoord>>
planeSection(zoGeom::TopoMesh const& m, zoLinear::Vector const& n, double c,
             std::vector<bool>* closed = nullptr) {
  using namespace zoGeom;
  auto side = [&](TopoMeshVertex v) { return zoLinear::dot(n, v.point() - zoLinear::Point()) - c; };
  auto crosses = [&](TopoMeshEdge h) {
    return (side(h.origin()) < 0) != (side(h.destination()) < 0);
  };
  auto at = [&](TopoMeshEdge h) {
    double const s0 = side(h.origin()), s1 = side(h.destination());
    zoLinear::Point const p =
        h.origin().point() + (s0 / (s0 - s1)) * (h.destination().point() - h.origin().point());
    return TopoMeshCoord::setFromPoint(h.face(), p);
  };
  auto exitOf = [&](TopoMeshEdge in) {
    for (TopoMeshEdge h = in.next(); h != in; h = h.next())
      if (crosses(h))
        return h;
    return TopoMeshEdge();
  };
  std::vector<std::deque<TopoMeshCoord>> out;
  zo::unordered_set<TopoMeshFace> seen;
  auto follow = [&](TopoMeshEdge in, bool loop) {
    std::deque<TopoMeshCoord> chain{at(in)};
    TopoMeshFace const start = in.face();
    for (;;) {
      seen.insert(in.face());
      TopoMeshEdge const h = exitOf(in);
      if (!h)
        break;
      chain.push_back(at(h));
      if (!h.twin() || (loop && h.twin().face() == start))
        break;
      in = h.twin();
    }
    out.push_back(chain);
    if (closed)
      closed->push_back(loop);
  };
  for (TopoMeshEdge h = m.firstEdge(); h; h = h.nextInList())
    if (!h.twin() && crosses(h) && !seen.count(h.face()))
      follow(h, false);
  for (TopoMeshFace f = m.firstFace(); f; f = f.nextInList()) {
    if (seen.count(f))
      continue;
    TopoMeshEdge h = f.firstEdge();
    for (int k = 0; k < f.numVertices() && !crosses(h); ++k)
      h = h.next();
    if (crosses(h))
      follow(h, true);
  }
  return out;
}

} // namespace zoGeomTest
