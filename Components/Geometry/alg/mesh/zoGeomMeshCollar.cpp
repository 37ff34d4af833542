// Collars along mesh boundaries and curves on the mesh.
//
// Each call selects the triangles with two corners or more among the boundary's (or the curve
// triangles') vertices, grows them by two rings, converts that region to a half-edge mesh and
// works there: the boundary walk between the two end points (bounded by the region's half-edge
// count, so ends on different loops give nothing instead of walking forever), resampling at equal
// arc length, frames from face normals and boundary edge directions, and a curvature estimate
// from three points of the section of the surface across the path.
// Cost: O(R log R) for the region of R triangles, then linear in the path with a fan walk per
// point.
//
// The corner test compares the signed cosine between the two boundary edges' directions with
// 1 - angle: a boundary that turns back on itself is a corner (an unsigned parallel test would
// take it for a straight run and average two opposite side directions into nothing).

#include "Geometry/alg/mesh/zoGeomMeshCollar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/mesh/zoGeomMeshConvertRep.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshCurve.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeom {

namespace {

using zoLinear::cross;
using zoLinear::Normal;
using zoLinear::Vector;
using Path = zo::vector<TopoMeshPoint>;
using Frames = zo::vector<MeshCollar::Point>;

// Caller coordinates become points on the region within this distance of a vertex or edge.
constexpr double kPointTol = 1e-6;

struct Region {
  std::unique_ptr<MeshConvertRep> rep;
  TopoMesh* mesh = nullptr;
};

// The region around the marked vertices: triangles with two marked corners, two rings more.
void buildRegion(CompactMesh const& mesh, MeshAdjTris const& adjTris, BitVector& vertices,
                 Region& region) {
  BitVector triangles(mesh.getNumTriangles());
  MeshSelect select(mesh, adjTris, triangles, vertices);
  select.selectTrianglesFromVertices(2);
  select.selectTrianglesRecursive(true);
  select.selectTrianglesRecursive(true);
  select.selectVerticesFromTriangles();
  region.rep.reset(new MeshConvertRep(mesh, select.getSelectedTriangles(),
                                      select.getSelectedVertices(), adjTris));
  region.mesh = region.rep->extract();
}

bool validCoord(CompactMesh const& mesh, MeshCoord const& c) {
  return c.getTriangle() >= 0 && c.getTriangle() < mesh.getNumTriangles();
}

// The region point of a caller coordinate; false when its triangle is not in the region.
bool toPoint(Region const& region, MeshCoord const& coord, TopoMeshPoint& out) {
  TopoMeshCoord c;
  region.rep->copy(c, coord);
  if (!c.face)
    return false;
  out = TopoMeshPoint(c, kPointTol);
  return true;
}

void corners(TopoMeshFace f, zoLinear::Point (&c)[3]) {
  TopoMeshEdge e = f.firstEdge();
  for (int k = 0; k < 3; ++k, e = e.next())
    c[k] = e.origin().point();
}

// Boundary walk ----------------------------------------------------------------------------------

bool onBoundary(TopoMeshPoint const& p) {
  return (p.kind() == TopoMeshPoint::VertexPoint || p.kind() == TopoMeshPoint::EdgePoint) &&
         p.onBoundary();
}

// Whether b comes right after a along the boundary (a boundary half-edge joins them, or they
// share one).
bool directlyFollows(TopoMeshPoint const& a, TopoMeshPoint const& b) {
  bool const av = a.kind() == TopoMeshPoint::VertexPoint,
             bv = b.kind() == TopoMeshPoint::VertexPoint;
  if (!av && !bv) {
    if (a.edge() != b.edge())
      return false;
    double wa = 0.0, wb = 0.0, unused = 0.0;
    a.getEdgeWeights(wa, unused);
    b.getEdgeWeights(wb, unused);
    return wa > wb;
  }
  if (!av)
    return b.vertex() == a.edge().destination();
  if (!bv)
    return b.edge().origin() == a.vertex();
  // Only a boundary half-edge: a chord through the interior is not a step along the boundary.
  TopoMeshEdge const e = a.vertex().mesh()->findEdge(a.vertex(), b.vertex());
  return e && !e.twin();
}

// The walked path from q to r; false (path empty) when there is none.
bool boundaryPath(TopoMesh const& mesh, TopoMeshPoint const& q, TopoMeshPoint const& r,
                  bool forward, Path& path) {
  path.clear();
  if (!onBoundary(q) || !onBoundary(r))
    return false;
  bool const qv = q.kind() == TopoMeshPoint::VertexPoint,
             rv = r.kind() == TopoMeshPoint::VertexPoint;
  TopoMeshVertex const start =
      qv ? q.vertex() : (forward ? q.edge().destination() : q.edge().origin());
  TopoMeshVertex const end =
      rv ? r.vertex() : (forward ? r.edge().origin() : r.edge().destination());
  if (qv && rv && start == end)
    return false;
  if (forward ? directlyFollows(q, r) : directlyFollows(r, q)) {
    path.push_back(q);
    path.push_back(r);
    return true;
  }
  if (!qv)
    path.push_back(q);
  // A boundary loop has at most as many vertices as the mesh has half-edges.
  int const maxSteps = mesh.numEdges();
  TopoMeshVertex v = start;
  for (int steps = 0; v != end; ++steps) {
    TopoMeshEdge e1, e2;
    TopoMeshBoundaryIterator::getPrevNextEdges(v, e1, e2);
    TopoMeshVertex const next = forward ? (e2 ? e2.destination() : TopoMeshVertex())
                                        : (e1 ? e1.origin() : TopoMeshVertex());
    // Back at the start without meeting the end: the end lies on another loop.
    if (!next || next == start || steps >= maxSteps) {
      path.clear();
      return false;
    }
    path.push_back(TopoMeshPoint(v, v.firstEdge().face()));
    v = next;
  }
  path.push_back(TopoMeshPoint(end, TopoMeshFace()));
  if (!rv)
    path.push_back(r);
  return true;
}

double pathLength(Path const& path) {
  double len = 0.0;
  for (std::size_t i = 1; i < path.size(); ++i)
    len += zoLinear::distance(path[i - 1].position(), path[i].position());
  return len;
}

// The point at x on the mesh edge joining path points a and b.
TopoMeshPoint edgePointAt(TopoMesh const& mesh, zoLinear::Point const& x, TopoMeshPoint const& a,
                          TopoMeshPoint const& b) {
  TopoMeshEdge e;
  if (a.kind() == TopoMeshPoint::EdgePoint)
    e = a.edge();
  else if (b.kind() != TopoMeshPoint::VertexPoint)
    e = b.edge();
  else {
    e = mesh.findEdge(a.vertex(), b.vertex());
    if (!e)
      e = mesh.findEdge(b.vertex(), a.vertex());
  }
  if (!e || !e.face())
    return TopoMeshPoint(TopoMeshCoord::setFromPoint(a.face(), x), zoLinear::epsilonTol);
  double const len = e.length();
  double const w = len > 0.0 ? zoLinear::distance(x, e.destination().point()) / len : 1.0;
  TopoMeshCoord c;
  c.face = e.face();
  TopoMeshEdge h = c.face.firstEdge();
  for (int k = 0; k < 3; ++k, h = h.next()) {
    if (h.origin() == e.origin())
      c.w[k] = w;
    else if (h.origin() == e.destination())
      c.w[k] = 1.0 - w;
  }
  return TopoMeshPoint(c, zoLinear::epsilonTol);
}

void resample(TopoMesh const& mesh, MeshCollar::Params const& params, Path& path) {
  int const size = static_cast<int>(path.size());
  int const n = params.useAllPathPoints ? size : params.count;
  double const length = pathLength(path);
  // An infinite length has no finite step: the walk would never move on.
  if (size < 2 || !(length > 0.0) || !std::isfinite(length) || n < 1)
    return;
  double const step = length / n;
  Path out;
  out.reserve(static_cast<std::size_t>(n) + 2);
  TopoMeshPoint current = path[0];
  int target = 0;
  for (;;) {
    out.push_back(current);
    if (target >= size)
      break;
    // n intervals give n + 1 points; where rounding keeps an edge point from moving on (far
    // from the origin, or on a degenerate edge), end there on the stretch's end.
    if (out.size() > static_cast<std::size_t>(n)) {
      out.back() = path[size - 1];
      break;
    }
    double acc = 0.0;
    for (;;) {
      double const d = zoLinear::distance(current.position(), path[target].position());
      if (acc + d < step) {
        current = path[target];
        if (++target >= size)
          break;
        acc += d;
        continue;
      }
      double const t = (step - acc) / d;
      zoLinear::Point const x =
          zoLinear::combine(1.0 - t, current.position(), t, path[target].position());
      current = edgePointAt(mesh, x, path[target - 1], path[target]);
      break;
    }
    if (target == size - 1 &&
        zoLinear::distance(current.position(), path[target].position()) < 0.5 * step) {
      current = path[target];
      target = size;
    }
  }
  path.swap(out);
}

// Frames
// --------------------------------------------------------------------------------------------

Normal faceNormal(TopoMeshFace f) {
  zoLinear::Point c[3];
  corners(f, c);
  return Normal(cross(c[2] - c[1], c[0] - c[1]));
}

Vector edgeSide(TopoMeshEdge e) {
  if (!e || !e.face())
    return Vector();
  return Normal(cross(faceNormal(e.face()), e.destination().point() - e.origin().point()));
}

Vector vertexSide(TopoMeshVertex v) {
  TopoMeshEdge e1, e2;
  TopoMeshBoundaryIterator::getPrevNextEdges(v, e1, e2);
  return Normal(edgeSide(e1) + edgeSide(e2));
}

bool isCorner(TopoMeshVertex v, double angle) {
  TopoMeshEdge e1, e2;
  TopoMeshBoundaryIterator::getPrevNextEdges(v, e1, e2);
  if (!e1 || !e2)
    return false;
  Normal const d1(e2.destination().point() - v.point());
  Normal const d2(v.point() - e1.origin().point());
  return zoLinear::dot(d1, d2) < 1.0 - angle;
}

Vector sideAt(TopoMeshPoint const& p, double angle) {
  if (p.kind() == TopoMeshPoint::VertexPoint)
    return vertexSide(p.vertex());
  TopoMeshEdge const e = p.edge();
  if (!e)
    return Vector();
  TopoMeshVertex const a = e.origin(), b = e.destination();
  Vector const sa = isCorner(a, angle) ? edgeSide(e) : vertexSide(a);
  Vector const sb = isCorner(b, angle) ? edgeSide(e) : vertexSide(b);
  double wa = 0.0, wb = 0.0;
  p.getEdgeWeights(wa, wb);
  return Normal(zoLinear::combine(wa, sa, wb, sb));
}

Vector vertexNormalFor(TopoMeshVertex v, Vector const& s) {
  Vector N;
  TopoMeshEdgeVertexIterator it(v, false);
  for (TopoMeshEdge e = it.next(); e; e = it.next())
    if (e.face())
      N += faceNormal(e.face());
  return Normal(cross(s, cross(s, N)));
}

Vector normalAt(TopoMeshPoint const& p, Vector const& s) {
  if (p.kind() == TopoMeshPoint::VertexPoint)
    return vertexNormalFor(p.vertex(), s);
  TopoMeshEdge const e = p.edge();
  if (!e)
    return Vector();
  TopoMeshVertex const a = e.origin(), b = e.destination();
  Vector const N = vertexNormalFor(a, vertexSide(a)) + vertexNormalFor(b, vertexSide(b));
  return Normal(cross(cross(s, N), s));
}

Vector areaNormal(TopoMeshVertex v) {
  Vector N;
  TopoMeshEdgeVertexIterator it(v, false);
  for (TopoMeshEdge e = it.next(); e; e = it.next()) {
    if (!e.face())
      continue;
    zoLinear::Point c[3];
    corners(e.face(), c);
    N += cross(c[1] - c[0], c[2] - c[0]);
  }
  return N;
}

MeshCollar::Point frame(zoLinear::Point const& x, Vector const& normal, Vector const& side) {
  return {{x.x, x.y, x.z}, {normal.x, normal.y, normal.z}, {side.x, side.y, side.z}, 0.0};
}

void boundaryFrames(Path const& path, Frames& out, bool forward, MeshCollar::Params const& params) {
  out.clear();
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    TopoMeshPoint const& p = path[i];
    bool const first = i == 0, last = i + 1 == path.size();
    Vector side;
    if ((first || last) && p.kind() == TopoMeshPoint::VertexPoint) {
      // The end of the stretch takes the side of its boundary edge inside the stretch.
      TopoMeshEdge e1, e2;
      TopoMeshBoundaryIterator::getPrevNextEdges(p.vertex(), e1, e2);
      side = edgeSide(first ? (forward ? e2 : e1) : (forward ? e1 : e2));
    } else {
      side = sideAt(p, params.angle);
    }
    out.push_back(frame(p.position(), normalAt(p, side), side));
  }
}

void curveFrames(Path const& path, Frames& out) {
  out.reserve(out.size() + path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    TopoMeshPoint const& p = path[i];
    Vector areas[3];
    TopoMeshEdge e = p.face().firstEdge();
    for (int k = 0; k < 3; ++k, e = e.next())
      areas[k] = areaNormal(e.origin());
    Vector const normal = -Normal(zoLinear::combine(3, areas));
    // One point alone has no direction: its side stays zero.
    Vector dir;
    if (i > 0)
      dir = p.position() - path[i - 1].position();
    else if (path.size() > 1)
      dir = path[1].position() - p.position();
    out.push_back(frame(p.position(), normal, Normal(cross(dir, normal))));
  }
}

double profileCurvature(zo::vector<zoLinear::Point>& pts) {
  if (pts.empty())
    return 0.0;
  zoLinear::Point const ref = pts[0];
  std::sort(pts.begin(), pts.end(), [&](zoLinear::Point const& a, zoLinear::Point const& b) {
    return zoLinear::distance2(a, ref) < zoLinear::distance2(b, ref);
  });
  std::size_t kept = 1;
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (!zoLinear::equivalent(pts[i], pts[kept - 1], zoLinear::epsilonTol))
      pts[kept++] = pts[i];
  if (kept < 3)
    return 0.0;
  zoLinear::Point const& f = pts[0];
  zoLinear::Point const& m = pts[kept / 2];
  zoLinear::Point const& l = pts[kept - 1];
  Vector const d1 = 2.0 * (m - f);
  Vector const d2 = 2.0 * (l - m) - d1;
  double const len = d1.length();
  double const den = len * len * len;
  return den > 0.0 ? cross(d1, d2).length() / den : 0.0;
}

void facesAroundCorners(TopoMeshFace f, zo::vector<TopoMeshFace>& faces) {
  TopoMeshEdge e = f.firstEdge();
  for (int k = 0; k < 3; ++k, e = e.next()) {
    TopoMeshEdgeVertexIterator it(e.origin(), false);
    for (TopoMeshEdge h = it.next(); h; h = it.next())
      if (h.face())
        faces.push_back(h.face());
  }
}

void estimateCurvature(Path const& path, Frames& frames) {
  zo::vector<TopoMeshFace> faces;
  zo::vector<zoLinear::Point> section;
  zo::less<TopoMeshFace> const byHandle;
  for (std::size_t k = 0; k < path.size() && k < frames.size(); ++k) {
    TopoMeshPoint const& p = path[k];
    faces.clear();
    if (p.kind() != TopoMeshPoint::VertexPoint) {
      if (p.face())
        facesAroundCorners(p.face(), faces);
    } else {
      TopoMeshEdgeVertexIterator it(p.vertex(), false);
      for (TopoMeshEdge h = it.next(); h; h = it.next())
        if (h.face())
          facesAroundCorners(h.face(), faces);
    }
    std::sort(faces.begin(), faces.end(), byHandle);
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    MeshCollar::Point& fr = frames[k];
    Vector const n(fr.normal[0], fr.normal[1], fr.normal[2]);
    Vector const s(fr.side[0], fr.side[1], fr.side[2]);
    zoLinear::Point const x(fr.position[0], fr.position[1], fr.position[2]);
    zoLinear::Plane const plane(x, Normal(cross(n, s)));
    double const coeffs[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.calculateD()};
    section.clear();
    section.push_back(p.position());
    for (TopoMeshFace f : faces) {
      zoLinear::Point c[3], x1, x2;
      corners(f, c);
      if (intersect(coeffs, c[0], c[1], c[2], zoLinear::epsilonTol, x1, x2) == 2) {
        section.push_back(x1);
        section.push_back(x2);
      }
    }
    fr.curvature = profileCurvature(section);
    std::printf("curvature: %f\n", fr.curvature);
  }
}

// The nearest segment of path to x: its index and u, 1 at the segment's start and 0 at its end.
void nearestSegment(Path const& path, zoLinear::Point const& x, int& index, double& u) {
  index = 0;
  u = 0.0;
  double best = 0.0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    zoLinear::Point const& s = path[i].position();
    zoLinear::Point const& e = path[i + 1].position();
    zoLinear::Point const r = zoLinear::ParamLine(s, e).projectBounded(x, 0.0, 1.0);
    double const d2 = zoLinear::distance2(x, r);
    if (i == 0 || d2 < best) {
      best = d2;
      index = static_cast<int>(i);
      double const len2 = zoLinear::distance2(s, e);
      u = len2 > 0.0 ? std::sqrt(zoLinear::distance2(r, e) / len2) : 0.0;
    }
  }
}

// Removes the path in front of a, putting a in front unless it falls on a path point.
void cutFront(Path& path, TopoMeshPoint const& a) {
  int i = 0;
  double u = 0.0;
  nearestSegment(path, a.position(), i, u);
  std::size_t const count = std::fabs(u - 1.0) < zoLinear::epsilonTol
                                ? static_cast<std::size_t>(i)
                                : static_cast<std::size_t>(i) + 1;
  path.erase(path.begin(),
             path.begin() + static_cast<std::ptrdiff_t>(std::min(count, path.size())));
  if (std::fabs(u - 1.0) >= zoLinear::epsilonTol && std::fabs(u) >= zoLinear::epsilonTol)
    path.insert(path.begin(), a);
}

void trim(Path& path, TopoMeshPoint a, TopoMeshPoint b) {
  if (zoLinear::equivalent(a.position(), b.position(), zoLinear::epsilonTol)) {
    path.clear();
    return;
  }
  int ia = 0, ib = 0;
  double ua = 0.0, ub = 0.0;
  nearestSegment(path, a.position(), ia, ua);
  nearestSegment(path, b.position(), ib, ub);
  if (ib < ia || (ib == ia && ub > ua))
    std::swap(a, b);
  cutFront(path, a);
  std::reverse(path.begin(), path.end());
  cutFront(path, b);
  std::reverse(path.begin(), path.end());
}

} // namespace

class MeshCollar::MeshCollarImpl : public zo::ImplBase {
public:
  MeshCollarImpl(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                 MeshBoundaries const& boundaries)
      : m_mesh(mesh), m_adjTris(adjTris), m_boundaries(boundaries) {}

  // The boundary region and the walked path; false (nothing to do) on unusable input.
  bool boundary(MeshCoord const& from, MeshCoord const& to, int b, bool forward, Region& region,
                Path& path) {
    path.clear();
    if (b < 0 || b >= m_boundaries.size() || !validCoord(m_mesh, from) || !validCoord(m_mesh, to))
      return false;
    BitVector vertices(m_mesh.getNumVertices());
    int const nv = m_mesh.getNumVertices();
    for (int const* v = m_boundaries.getStart(b); v != m_boundaries.getEnd(b); ++v)
      if (*v >= 0 && *v < nv)
        vertices.set(*v);
    buildRegion(m_mesh, m_adjTris, vertices, region);
    TopoMeshPoint q, r;
    if (!region.mesh || !toPoint(region, from, q) || !toPoint(region, to, r))
      return false;
    return boundaryPath(*region.mesh, q, r, forward, path);
  }

  // The curve region and one path point per coordinate; false when a coordinate is off the mesh.
  bool curve(MeshCurve const& c, Region& region, Path& path) {
    path.clear();
    if (c.size() == 0)
      return false;
    BitVector vertices(m_mesh.getNumVertices());
    int const* tris = m_mesh.getTrianglesRaw();
    int const nv = m_mesh.getNumVertices();
    for (MeshCoord const& coord : c.getCoords()) {
      if (!validCoord(m_mesh, coord))
        return false;
      for (int k = 0; k < 3; ++k) {
        int const v = tris[3 * coord.getTriangle() + k];
        if (v >= 0 && v < nv)
          vertices.set(v);
      }
    }
    buildRegion(m_mesh, m_adjTris, vertices, region);
    if (!region.mesh)
      return false;
    path.reserve(c.getCoords().size());
    for (MeshCoord const& coord : c.getCoords()) {
      TopoMeshPoint p;
      if (!toPoint(region, coord, p)) {
        path.clear();
        return false;
      }
      path.push_back(p);
    }
    return true;
  }

  CompactMesh const& m_mesh;
  MeshAdjTris const& m_adjTris;
  MeshBoundaries const& m_boundaries;
};

MeshCollar::Params::Params()
    : computeCurvature(false), useAllPathPoints(true), count(0), angle(0.17453292519943295) {}

MeshCollar::MeshCollar(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                       MeshBoundaries const& boundaries)
    : m_impl(new MeshCollarImpl(mesh, adjTris, boundaries)), m_owns(true) {}

MeshCollar::~MeshCollar() {
  if (m_owns)
    delete m_impl;
}

double MeshCollar::getDistance(MeshCoord const& from, MeshCoord const& to, int boundary,
                               bool forward) {
  Region region;
  Path path;
  if (!m_impl->boundary(from, to, boundary, forward, region, path))
    return 0.0;
  return pathLength(path);
}

void MeshCollar::getPoints(MeshCoord const& from, MeshCoord const& to, Params const& params,
                           int boundary, bool forward, zo::vector<Point>& points) {
  points.clear();
  Region region;
  Path path;
  if (!m_impl->boundary(from, to, boundary, forward, region, path))
    return;
  resample(*region.mesh, params, path);
  boundaryFrames(path, points, forward, params);
  if (params.computeCurvature)
    estimateCurvature(path, points);
}

void MeshCollar::getPoints(Params const&, MeshCurve const& curve, zo::vector<Point>& points) {
  Region region;
  Path path;
  if (!m_impl->curve(curve, region, path))
    return;
  curveFrames(path, points);
}

void MeshCollar::getPoints(MeshCoord const& from, MeshCoord const& to, Params const&,
                           MeshCurve const& curve, zo::vector<Point>& points) {
  Region region;
  Path path;
  if (!validCoord(m_impl->m_mesh, from) || !validCoord(m_impl->m_mesh, to))
    return;
  if (!m_impl->curve(curve, region, path))
    return;
  TopoMeshPoint a, b;
  if (!toPoint(region, from, a) || !toPoint(region, to, b))
    return;
  trim(path, a, b);
  curveFrames(path, points);
}

} // namespace zoGeom
