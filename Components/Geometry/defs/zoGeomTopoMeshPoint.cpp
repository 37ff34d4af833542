// Points on a half-edge mesh. Classification costs one pass over the face's corners and sides.

#include "Geometry/defs/zoGeomTopoMeshPoint.h"

#include <cmath>
#include <limits>

namespace zoGeom {

namespace {

// The corner index (0, 1, 2) of v among the first three corners of f, or -1.
int cornerIndex(TopoMeshFace f, TopoMeshVertex v) {
  // Only the first three corners carry weights, so a later corner of a larger face also gives -1,
  // and the constructors below then write no weight for it.
  if (!f || f.isDeleted() || !v)
    return -1;
  TopoMeshEdge h = f.firstEdge();
  for (int i = 0; i < 3 && i < f.numVertices(); ++i, h = h.next())
    if (h.origin() == v)
      return i;
  return -1;
}

} // namespace

// Solves p = a + w1 * v0 + w2 * v1 in the least-squares sense, which drops the part of p off the
// plane. With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,0.5,3), denom is 16, w1 = 8/16 =
// 0.5, w2 = 4/16 = 0.25, and the weight left for a is 0.25.
TopoMeshCoord TopoMeshCoord::setFromPoint(TopoMeshFace f, zoLinear::Point const& p) {
  if (!f || f.isDeleted())
    return TopoMeshCoord();
  TopoMeshEdge const h0 = f.firstEdge();
  zoLinear::Point const& a = h0.origin().point();
  zoLinear::Point const& b = h0.next().origin().point();
  zoLinear::Point const& c = h0.next().next().origin().point();
  zoLinear::Vector const v0 = b - a, v1 = c - a, v2 = p - a;
  double const d00 = zoLinear::dot(v0, v0), d01 = zoLinear::dot(v0, v1),
               d11 = zoLinear::dot(v1, v1);
  double const d20 = zoLinear::dot(v2, v0), d21 = zoLinear::dot(v2, v1);
  double const denom = d00 * d11 - d01 * d01;
  // denom / (d00 d11) is the squared sine of the angle at a; the same epsilon2Tol threshold as
  // MeshCoord's, so both kinds of mesh snap the same triangles to a corner, at any scale.
  if (!(denom > zoLinear::epsilon2Tol * d00 * d11) || !(denom > 0.0)) {
    // The negated tests above also send a NaN denom here instead of dividing by it. On equal
    // distances the earlier corner wins.
    double const da = zoLinear::distance2(p, a), db = zoLinear::distance2(p, b),
                 dc = zoLinear::distance2(p, c);
    if (da <= db && da <= dc)
      return TopoMeshCoord(f, 1.0, 0.0, 0.0);
    return db <= dc ? TopoMeshCoord(f, 0.0, 1.0, 0.0) : TopoMeshCoord(f, 0.0, 0.0, 1.0);
  }
  double const w1 = (d11 * d20 - d01 * d21) / denom;
  double const w2 = (d00 * d21 - d01 * d20) / denom;
  return TopoMeshCoord(f, 1.0 - w1 - w2, w1, w2);
}

zoLinear::Point TopoMeshCoord::evaluate() const {
  if (!face || face.isDeleted())
    return zoLinear::Point();
  TopoMeshEdge const h0 = face.firstEdge();
  zoLinear::Vector const a = h0.origin().point().asVector();
  zoLinear::Vector const b = h0.next().origin().point().asVector();
  zoLinear::Vector const c = h0.next().next().origin().point().asVector();
  // The weights are used as they are, without dividing by their sum, so they must add up to 1 for
  // the result to lie in the corners' plane wherever the mesh sits.
  return ((w[0] * a + w[1] * b) + w[2] * c).asPoint();
}

TopoMeshPoint::TopoMeshPoint(TopoMeshCoord const& coord, double tol) : m_coord(coord) {
  m_position = coord.evaluate();
  TopoMeshFace const f = coord.face;
  if (!f || f.isDeleted())
    return;
  int const n = f.numVertices();
  double bestV = std::numeric_limits<double>::infinity();
  TopoMeshVertex nearV;
  double bestE = std::numeric_limits<double>::infinity();
  TopoMeshEdge nearE;
  double nearS = 0.0;
  TopoMeshEdge h = f.firstEdge();
  // Walks all n sides, not just the three that carry weights, so a point can also snap to the
  // later corners and sides of a larger face. The strict comparisons keep the first of equally
  // near candidates.
  for (int i = 0; i < n; ++i, h = h.next()) {
    zoLinear::Point const& a = h.origin().point();
    zoLinear::Point const& b = h.destination().point();
    double const dv = zoLinear::distance(m_position, a);
    if (dv < bestV) {
      bestV = dv;
      nearV = h.origin();
    }
    zoLinear::Vector const ab = b - a;
    double const len2 = ab.length2();
    // The parameter of the nearest point on the side, clamped to its ends; a side of zero length
    // uses its origin. For a side from (0,0,0) to (4,0,0) and a position of (1,0.01,0), s = 4/16 =
    // 0.25, giving weights 0.75 and 0.25.
    double s = len2 > 0.0 ? zoLinear::dot(m_position - a, ab) / len2 : 0.0;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    double const de = zoLinear::distance(m_position, a + s * ab);
    if (de < bestE) {
      bestE = de;
      nearE = h;
      nearS = s;
    }
  }
  // Corners are tested first because a point within tol of a corner is also within tol of the
  // sides meeting there. The assignment replaces the coordinate and position too, so the point
  // moves onto the element it snapped to.
  if (bestV <= tol) {
    *this = TopoMeshPoint(nearV, f);
  } else if (bestE <= tol) {
    *this = TopoMeshPoint(nearE, f, 1.0 - nearS, nearS);
  }
}

TopoMeshPoint::TopoMeshPoint(TopoMeshVertex v, TopoMeshFace face)
    : m_kind(VertexPoint), m_vertex(v) {
  m_coord.face = face;
  int const i = cornerIndex(face, v);
  if (i >= 0)
    m_coord.w[i] = 1.0;
  // The position comes from the vertex rather than from the weights, so it is right even with a
  // null face.
  if (v && !v.isDeleted())
    m_position = v.point();
}

TopoMeshPoint::TopoMeshPoint(TopoMeshEdge e, TopoMeshFace face, double wOrigin, double wDest)
    : m_kind(EdgePoint), m_edge(e), m_wOrigin(wOrigin), m_wDest(wDest) {
  m_coord.face = face;
  if (!e || e.isDeleted())
    return;
  int const io = cornerIndex(face, e.origin());
  int const id = cornerIndex(face, e.destination());
  // The weights are stored as given, neither clamped nor normalised. The position below is
  // computed from the edge's own ends and does not depend on the face.
  if (io >= 0)
    m_coord.w[io] = wOrigin;
  if (id >= 0)
    m_coord.w[id] = wDest;
  zoLinear::Vector const a = e.origin().point().asVector();
  zoLinear::Vector const b = e.destination().point().asVector();
  m_position = (wOrigin * a + wDest * b).asPoint();
}

bool TopoMeshPoint::onBoundary() const {
  if (m_kind == VertexPoint)
    return m_vertex && m_vertex.onBoundary();
  if (m_kind == EdgePoint)
    return m_edge && !m_edge.isDeleted() && !m_edge.twin();
  return false;
}

bool TopoMeshPoint::touches(TopoMeshFace f) const {
  if (!f)
    return false;
  if (m_kind == VertexPoint)
    return m_vertex && f.adjacent(m_vertex);
  if (m_kind == EdgePoint)
    return m_edge && !m_edge.isDeleted() &&
           (m_edge.face() == f || (m_edge.twin() && m_edge.twin().face() == f));
  return m_coord.face == f;
}

// The result can depend on the argument order: for points on a half-edge and on its twin, each
// order returns the face of the first argument's half-edge.
TopoMeshFace TopoMeshPoint::adjacent(TopoMeshPoint const& p, TopoMeshPoint const& q) {
  if (p.m_kind == VertexPoint) {
    if (!p.m_vertex || p.m_vertex.isDeleted())
      return TopoMeshFace();
    TopoMeshEdgeVertexIterator it(p.m_vertex, false);
    while (TopoMeshEdge h = it.next())
      if (q.touches(h.face()))
        return h.face();
    return TopoMeshFace();
  }
  if (p.m_kind == EdgePoint) {
    if (!p.m_edge || p.m_edge.isDeleted())
      return TopoMeshFace();
    if (q.touches(p.m_edge.face()))
      return p.m_edge.face();
    if (p.m_edge.twin() && q.touches(p.m_edge.twin().face()))
      return p.m_edge.twin().face();
    return TopoMeshFace();
  }
  return q.touches(p.m_coord.face) ? p.m_coord.face : TopoMeshFace();
}

bool TopoMeshPoint::equivalent(TopoMeshPoint const& p, TopoMeshPoint const& q) {
  if (p.m_kind != q.m_kind)
    return false;
  if (p.m_kind == VertexPoint)
    return p.m_vertex == q.m_vertex;
  // The final q.m_edge test keeps a twinless half-edge, whose twin is null, from matching a point
  // with a null edge.
  if (p.m_kind == EdgePoint)
    return p.m_edge == q.m_edge || (p.m_edge && p.m_edge.twin() == q.m_edge && q.m_edge);
  return p.m_coord.face == q.m_coord.face;
}

} // namespace zoGeom
