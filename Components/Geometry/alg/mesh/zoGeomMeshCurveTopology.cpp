// Curve networks on a half-edge mesh: cleaning, joining and intersecting them.
//
// Crossings are searched only among the segments of one face (pairs within the face's list,
// repeated until nothing is inserted) and between a segment along an edge and the segments of
// the edge's two faces, so the cost is quadratic in the segments per face and linear in the
// curve points otherwise. Dropping duplicated curves is quadratic in the curve count per
// removal, which stays small for curves drawn by a host.
//
// Departures: an end object shared by two curves keeps both curves' entries; an end whose
// extension meets no side stays where it is; a segment whose points share no face takes part in
// no face's crossing search; removing a closed curve of two points drops only its own entries.

#include "Geometry/alg/mesh/zoGeomMeshCurveTopology.h"

#include <cmath>
#include <limits>

namespace zoGeom {

namespace {

using PointRef = MeshCurveTopology::PointRef;
using Curve = MeshCurveTopology::Curve;
using CurvePos = MeshCurveTopology::CurvePos;
using Segment = MeshCurveTopology::Segment;
using zoLinear::Point;
using zoLinear::Vector;

// Reads the successor from the curve each time it is called, so once a point is inserted after
// s.first the segment ends at that new point. Stored segments shrink by themselves when they are
// split.
PointRef const& secondOf(Segment const& s) { return *std::next(s.first); }

bool samePosition(TopoMeshPoint const& a, TopoMeshPoint const& b, double tol) {
  return zoLinear::equivalent(a.position(), b.position(), tol);
}

} // namespace

void MeshCurveTopology::IPoint::addCurve(Curve* curve, bool front) {
  addCurve(curve, front ? curve->begin() : std::prev(curve->end()));
}

// The order matters. validateCurves erases curves without touching any IPoint, so it has to run
// before createIPoints; linkCurves merges IPoints, so it needs them registered; intersect comes
// last and works on curves whose ends are already joined.
MeshCurveTopology::MeshCurveTopology(TopoMesh& m, Network& c, double t)
    : mesh(m), curves(c), tol(t) {
  validateCurves();
  createIPoints();
  linkCurves();
  intersect();
}

MeshCurveTopology::~MeshCurveTopology() = default;

// ---- statics ----

bool MeshCurveTopology::equivalent(TopoMeshPoint const& a, TopoMeshPoint const& b, double tol) {
  // Distance alone is not enough: two points within tol on sheets of the mesh that share no face
  // stay distinct, so curves are not joined across a gap.
  if (!TopoMeshPoint::adjacent(a, b) && !TopoMeshPoint::equivalent(a, b))
    return false;
  return samePosition(a, b, tol);
}

void MeshCurveTopology::convert(Network& curves, std::deque<TopoMeshCoord> const& coords,
                                double tol) {
  curves.emplace_back();
  Curve* current = &curves.back();
  PointRef prev;
  for (TopoMeshCoord const& coord : coords) {
    if (!coord.face || coord.face.isDeleted()) {
      // Off the mesh: a point of no face would be no place at all, so the curve breaks here.
      prev = PointRef();
      continue;
    }
    PointRef p(new TopoMeshPoint(coord, tol));
    // prev is null at the start and after a break. The curve opened at the top is still empty for
    // the first usable point and is filled then, so leading coordinates without a face leave no
    // empty curve behind. After a later break current has points, so a new curve is opened.
    if (!prev) {
      if (!current->empty()) {
        curves.emplace_back();
        current = &curves.back();
      }
      current->push_back(p);
    } else if (TopoMeshPoint::adjacent(*prev, *p) || TopoMeshPoint::equivalent(*prev, *p)) {
      // Duplicates are looked for between points of the same kind. A vertex point followed by an
      // edge point at the same position is kept, since the two name different elements.
      bool drop = false;
      if (prev->kind() == TopoMeshPoint::VertexPoint && p->kind() == TopoMeshPoint::VertexPoint)
        drop = prev->vertex() == p->vertex();
      else if (prev->kind() == TopoMeshPoint::EdgePoint && p->kind() == TopoMeshPoint::EdgePoint)
        drop = (p->edge() == prev->edge() || p->edge().twin() == prev->edge()) &&
               samePosition(*prev, *p, tol);
      else if (prev->kind() == TopoMeshPoint::FacePoint && p->kind() == TopoMeshPoint::FacePoint)
        drop = prev->face() == p->face() && samePosition(*prev, *p, tol);
      if (!drop)
        current->push_back(p);
    } else {
      curves.emplace_back();
      current = &curves.back();
      current->push_back(p);
    }
    prev = p;
  }
}

void MeshCurveTopology::extend(Network& curves, double tol) {
  for (Curve& c : curves) {
    if (c.size() < 2)
      continue;
    // Vertex and edge points already lie on a face's boundary, so only face points are moved. The
    // other end of the same curve counts as a match too, so a curve whose two ends nearly meet is
    // left alone. In a curve of two points the back is extended from the front already moved; both
    // stay on the same line, so the direction holds.
    if (c.front()->kind() == TopoMeshPoint::FacePoint &&
        !hasEquivalentEndPoint(c.front(), curves, tol))
      extendSegment(*std::next(c.begin()), c.front(), tol);
    if (c.back()->kind() == TopoMeshPoint::FacePoint &&
        !hasEquivalentEndPoint(c.back(), curves, tol))
      extendSegment(*std::next(c.rbegin()), c.back(), tol);
  }
}

void MeshCurveTopology::extendSegment(PointRef from, PointRef end, double tol) {
  TopoMeshFace const f = end->face();
  if (!from || !f || f.isDeleted())
    return;
  TopoMeshEdge const h = f.firstEdge();
  // Three corners are read, so the face is taken to be a triangle.
  Point const corners[3] = {h.origin().point(), h.next().origin().point(),
                            h.next().next().origin().point()};
  zoLinear::ParamLine const ray(from->position(), end->position());
  zoLinear::Line const rayLine(ray.origin, ray.direction);
  double best = std::numeric_limits<double>::max();
  Point bestPoint;
  // The sides are treated as infinite lines, so a crossing may lie outside the side itself.
  // Because end is inside the face, the nearest crossing beyond it is the true exit. The parameter
  // is 0 at from and 1 at end: with from at x = 0, end at x = 1 and side lines met at x = -2, 3
  // and 7, the values are -2, 3 and 7, and 3 is taken.
  for (int k = 0; k < 3; ++k) {
    bool ok = false;
    Point const x = zoLinear::intersect(zoLinear::Line(corners[k], corners[(k + 1) % 3]), rayLine,
                                        ok, zoLinear::perpendicular2Tol);
    if (!ok)
      continue;
    double const t = zoLinear::projectParam(x, ray);
    if (t > 1.0 && t < best) {
      best = t;
      bestPoint = x;
    }
  }
  if (best == std::numeric_limits<double>::max())
    return; // nothing beyond the end: moving it would send it to infinity
  *end = TopoMeshPoint(TopoMeshCoord::setFromPoint(f, bestPoint), tol);
}

bool MeshCurveTopology::hasEquivalentEndPoint(PointRef const& p, Network& curves, double tol) {
  for (Curve const& c : curves) {
    if (c.empty())
      continue;
    for (PointRef const& e : {c.front(), c.back()})
      if (e != p && equivalent(*p, *e, tol))
        return true;
  }
  return false;
}

// ---- IPoints ----

MeshCurveTopology::IPoint* MeshCurveTopology::getIPoint(PointRef const& p) {
  auto it = ipoints.find(p);
  return it == ipoints.end() ? nullptr : &it->second;
}

// Removes the registration alone; the curves keep the point object at their positions.
void MeshCurveTopology::deleteIPoint(PointRef const& p) { ipoints.erase(p); }

// Both references are taken by value on purpose. Callers pass elements of the curves themselves,
// such as c->back(), and the loop below overwrites those elements; a reference parameter would
// change its value halfway through.
void MeshCurveTopology::mergeIPoints(PointRef keep, PointRef absorbed) {
  if (keep == absorbed)
    return;
  auto k = ipoints.find(keep);
  auto a = ipoints.find(absorbed);
  if (k == ipoints.end() || a == ipoints.end())
    return;
  for (IPoint::Entry const& entry : a->second.entries)
    *entry.second = keep;
  // The list nodes are moved, not copied, and this must happen before the absorbed IPoint is
  // erased, or its entries would be lost with it.
  k->second.entries.splice(k->second.entries.end(), a->second.entries);
  ipoints.erase(a);
}

// Clearing both slots lets an end be joined at most once per pass of linkCurves. Further curves at
// the same place are reached by the chain: if the fronts A, B and C coincide, the first pass gives
// the second curve A in place of B, and the second pass then merges C into A.
void MeshCurveTopology::mergeIPoints(PointRef* ends, int i, int j) {
  if (!ends[i] || !ends[j] || !equivalent(*ends[i], *ends[j], tol))
    return;
  mergeIPoints(ends[i], ends[j]);
  ends[i] = PointRef();
  ends[j] = PointRef();
}

// Call this before the position is erased from its curve, since the iterator is dereferenced and
// compared here. Both curve and position must match because a closed curve has two entries on one
// IPoint.
void MeshCurveTopology::deleteICurve(Curve* curve, CurvePos position) {
  auto it = ipoints.find(*position);
  if (it == ipoints.end())
    return;
  auto& entries = it->second.entries;
  for (auto e = entries.begin(); e != entries.end(); ++e)
    if (e->first == curve && e->second == position) {
      entries.erase(e);
      break;
    }
  if (entries.empty())
    ipoints.erase(it);
}

// ---- clean-up ----

void MeshCurveTopology::deleteCurveIfDegenerate(Network::iterator curve) {
  // A single remaining point makes no segment, so it is unregistered and dropped. When the curve
  // is erased the caller's iterator is invalid, so nothing may use it after this call.
  if (curve->size() == 1) {
    deleteICurve(&*curve, curve->begin());
    curve->erase(curve->begin());
  }
  if (curve->empty())
    curves.erase(curve);
}

// Drops the front, then each point up to the next IPoint, whose existing entry then serves as the
// entry of the new front. For P0, P1, P2, P3 with a crossing at P2, the curve becomes P2, P3. The
// curve may be gone on return.
void MeshCurveTopology::trimCurveForward(Network::iterator curve) {
  Curve& c = *curve;
  deleteICurve(&c, c.begin());
  c.erase(c.begin());
  while (!c.empty() && !getIPoint(c.front()))
    c.erase(c.begin());
  deleteCurveIfDegenerate(curve);
}

void MeshCurveTopology::trimCurveBackward(Network::iterator curve) {
  Curve& c = *curve;
  deleteICurve(&c, std::prev(c.end()));
  c.pop_back();
  while (!c.empty() && !getIPoint(c.back()))
    c.pop_back();
  deleteCurveIfDegenerate(curve);
}

// Scanning restarts after each trim, because the trim may have erased the curve under the iterator
// and may have lowered the degree of an IPoint where other curves end: an end of degree 2 whose
// partner was removed now has degree 1 and is trimmed in its turn. Each trim removes at least one
// point, so the loop ends. A closed curve has degree 2 at its end and is left whole.
void MeshCurveTopology::trimInteriorEndPoints() {
  bool trimmed = true;
  while (trimmed) {
    trimmed = false;
    for (auto c = curves.begin(); c != curves.end(); ++c) {
      if (c->empty())
        continue;
      IPoint const* first = getIPoint(c->front());
      if (first && first->getDegree() == 1 && !c->front()->onBoundary()) {
        trimCurveForward(c);
        trimmed = true;
        break;
      }
      IPoint const* last = getIPoint(c->back());
      if (last && last->getDegree() == 1 && !c->back()->onBoundary()) {
        trimCurveBackward(c);
        trimmed = true;
        break;
      }
    }
  }
}

// Compares the end segments by position, an end with an end and its neighbour with its neighbour,
// in the four pairings of front and back, so direction does not matter. Points further along are
// not looked at.
bool MeshCurveTopology::curvesOverlap(Curve const& a, Curve const& b) const {
  if (a.size() < 2 || b.size() < 2)
    return false;
  Point const& a0 = a.front()->position();
  Point const& a1 = (*std::next(a.begin()))->position();
  Point const& an = a.back()->position();
  Point const& an1 = (*std::next(a.rbegin()))->position();
  Point const& b0 = b.front()->position();
  Point const& b1 = (*std::next(b.begin()))->position();
  Point const& bn = b.back()->position();
  Point const& bn1 = (*std::next(b.rbegin()))->position();
  auto eq = [this](Point const& p, Point const& q) { return zoLinear::equivalent(p, q, tol); };
  return (eq(a0, b0) && eq(a1, b1)) || (eq(a0, bn) && eq(a1, bn1)) || (eq(an, b0) && eq(an1, b1)) ||
         (eq(an, bn) && eq(an1, bn1));
}

// Returns the earlier curve of the pair, so the later one survives when validateCurves erases the
// result. Of three equal curves the last remains.
MeshCurveTopology::Network::iterator MeshCurveTopology::findOverlappingCurve() {
  for (auto a = curves.begin(); a != curves.end(); ++a) {
    if (a->size() < 2)
      continue;
    for (auto b = std::next(a); b != curves.end(); ++b)
      if (curvesOverlap(*a, *b))
        return a;
  }
  return curves.end();
}

void MeshCurveTopology::validateCurves() {
  for (auto c = findOverlappingCurve(); c != curves.end(); c = findOverlappingCurve())
    curves.erase(c);
}

void MeshCurveTopology::createIPoints() {
  for (Curve& c : curves) {
    if (c.empty())
      continue;
    // An end object already met (shared with an earlier curve) keeps that curve's entries.
    ipoints.emplace(c.front(), IPoint(c.front())).first->second.addCurve(&c, true);
    // emplace leaves an existing IPoint as it is and returns it. If front and back are the same
    // object, both entries therefore land on one IPoint, giving it degree 2.
    ipoints.emplace(c.back(), IPoint(c.back())).first->second.addCurve(&c, false);
  }
}

void MeshCurveTopology::linkCurves() {
  for (auto c = curves.begin(); c != curves.end();) {
    // Taken before the body runs, because the curve may be erased there.
    auto const next = std::next(c);
    if (!c->empty() && equivalent(*c->front(), *c->back(), tol)) {
      // With more than two points this is a loop, closed by making both ends one object; the pass
      // below recognises closed curves by that identity. With one or two points its length is
      // within tol, and it is removed.
      if (c->size() > 2) {
        mergeIPoints(c->front(), c->back());
      } else {
        // Only this curve's entries go: its end objects may be shared with another curve.
        deleteICurve(&*c, std::prev(c->end()));
        deleteICurve(&*c, c->begin());
        curves.erase(c);
      }
    }
    c = next;
  }
  for (auto c1 = curves.begin(); c1 != curves.end(); ++c1) {
    if (c1->empty() || c1->front() == c1->back())
      continue;
    PointRef ends[4] = {c1->front(), c1->back(), PointRef(), PointRef()};
    for (auto c2 = std::next(c1); c2 != curves.end(); ++c2) {
      if (c2->empty() || c2->front() == c2->back())
        continue;
      ends[2] = c2->front();
      ends[3] = c2->back();
      mergeIPoints(ends, 0, 2);
      mergeIPoints(ends, 0, 3);
      mergeIPoints(ends, 1, 2);
      mergeIPoints(ends, 1, 3);
    }
  }
}

// ---- crossings ----

void MeshCurveTopology::intersect() {
  // Segments along an edge are kept out of these lists because the edge borders up to two faces;
  // findEdgeIntersections tests them against both. It needs the lists as the splits below leave
  // them, and vertices are merged last, when no more points will be inserted.
  zo::map<TopoMeshFace, zo::list<Segment>> faceSegments;
  for (Curve& c : curves)
    for (auto p = c.begin(); p != c.end() && std::next(p) != c.end(); ++p) {
      Segment const s{&c, p};
      if (isBoundarySegment(s))
        continue;
      // Points that share no face (curves built by hand) lie in no face's list.
      if (TopoMeshFace const f = TopoMeshPoint::adjacent(**p, **std::next(p)))
        faceSegments[f].push_back(s);
    }
  for (auto& fs : faceSegments)
    while (intersect(fs.second)) {
    }
  findEdgeIntersections(faceSegments);
  findVertexIntersections();
}

bool MeshCurveTopology::intersect(zo::list<Segment>& segments) {
  bool result = false;
  for (auto s1 = segments.begin(); s1 != segments.end(); ++s1)
    for (auto s2 = std::next(s1); s2 != segments.end(); ++s2) {
      PointRef const ip = intersect(*s1, *s2);
      if (!ip)
        continue;
      // ip must be registered before the splits: when a split lands on an existing end,
      // mergeIPoints does nothing unless both points are IPoints.
      ipoints[ip] = IPoint(ip);
      bool const b = splitSegment(*s1, &segments, ip);
      // Both splits run before their results are combined, so that both curves end up holding ip
      // even if the first one already inserted it.
      bool const a = splitSegment(*s2, &segments, ip);
      if (a || b)
        result = true;
    }
  return result;
}

PointRef MeshCurveTopology::intersect(Segment const& s1, Segment const& s2) {
  PointRef const& p1 = *s1.first;
  PointRef const& p2 = secondOf(s1);
  PointRef const& p3 = *s2.first;
  PointRef const& p4 = secondOf(s2);
  // Segments that share a point object are already joined there. This also ends the repeated
  // search: after a split all the pieces meet in ip, so the same crossing is not found again.
  if (p1 == p3 || p1 == p4 || p2 == p3 || p2 == p4)
    return PointRef();
  Point x;
  if (!intersect(p1->position(), p2->position(), p3->position(), p4->position(), x))
    return PointRef();
  TopoMeshFace const f = TopoMeshPoint::adjacent(*p1, *p2);
  if (!f)
    return PointRef();
  return PointRef(new TopoMeshPoint(TopoMeshCoord::setFromPoint(f, x), tol));
}

// The points are moved and scaled so that their box is centred on the origin with a half diagonal
// of 1, which makes epsilonTol relative to their extent. For a box diagonal of 200, h is 100 and
// the lengthening is 100 times epsilonTol in mesh units.
bool MeshCurveTopology::intersect(Point const& a, Point const& b, Point const& c, Point const& d,
                                  Point& out) {
  zoLinear::Range3d box(a, b);
  box.include(c);
  box.include(d);
  Point const m = box.centre();
  double const h = 0.5 * zoLinear::distance(box.lo, box.hi);
  // Four coincident or non-finite points cross nowhere.
  if (!(h > 0.0) || !std::isfinite(h))
    return false;
  auto norm = [&](Point const& p) { return Point() + (p - m) / h; };
  Point const a1 = norm(a), b1 = norm(b), c1 = norm(c), d1 = norm(d);
  Vector const u = b1 - a1, v = d1 - c1;
  zoLinear::Normal const nu(u), nv(v);
  double const e = zoLinear::epsilonTol;
  // The start goes back by e and the direction grows by 2e, so parameters 0 and 1 lie e beyond the
  // two ends. A segment that stops exactly on the other one therefore still counts as crossing it;
  // splitSegment then settles on the existing end.
  zoLinear::ParamLine const l1(a1 - e * nu, u + 2.0 * e * nu);
  zoLinear::ParamLine const l2(c1 - e * nv, v + 2.0 * e * nv);
  bool ok = false;
  Point const x =
      zoLinear::intersect(zoLinear::Line(l1.origin, l1.direction),
                          zoLinear::Line(l2.origin, l2.direction), ok, zoLinear::perpendicular2Tol);
  if (!ok)
    return false;
  double const t1 = zoLinear::projectParam(x, l1);
  double const t2 = zoLinear::projectParam(x, l2);
  // Written as a negation so that a parameter that is not a number is rejected too.
  if (!(t1 > 0.0 && t1 < 1.0 && t2 > 0.0 && t2 < 1.0))
    return false;
  out = m + (x - Point()) * h;
  return true;
}

TopoMeshEdge MeshCurveTopology::isBoundarySegment(Segment const& s) const {
  TopoMeshPoint const& p = **s.first;
  TopoMeshPoint const& q = *secondOf(s);
  int const kp = p.kind(), kq = q.kind();
  if (kp == TopoMeshPoint::VertexPoint && kq == TopoMeshPoint::VertexPoint)
    return mesh.findEdge(p.vertex(), q.vertex());
  // A segment from a vertex to a point on an edge runs along that edge only if the vertex is one
  // of its ends; otherwise it cuts through a face.
  auto onEdge = [](TopoMeshVertex v, TopoMeshEdge e) {
    return e && (e.origin() == v || e.destination() == v) ? e : TopoMeshEdge();
  };
  if (kp == TopoMeshPoint::VertexPoint && kq == TopoMeshPoint::EdgePoint)
    return onEdge(p.vertex(), q.edge());
  if (kp == TopoMeshPoint::EdgePoint && kq == TopoMeshPoint::VertexPoint)
    return onEdge(q.vertex(), p.edge());
  if (kp == TopoMeshPoint::EdgePoint && kq == TopoMeshPoint::EdgePoint && p.edge() == q.edge())
    return p.edge();
  return TopoMeshEdge();
}

void MeshCurveTopology::findEdgeIntersections(
    zo::map<TopoMeshFace, zo::list<Segment>>& faceSegments) {
  for (Curve& c : curves)
    for (auto p = c.begin(); p != c.end() && std::next(p) != c.end(); ++p) {
      Segment const s{&c, p};
      TopoMeshEdge const e = isBoundarySegment(s);
      if (!e)
        continue;
      findEdgeIsectsOnFace(s, e.face(), faceSegments);
      // A half-edge on the mesh's border may have no twin, and then there is one face to search.
      if (e.twin())
        findEdgeIsectsOnFace(s, e.twin().face(), faceSegments);
    }
}

void MeshCurveTopology::findEdgeIsectsOnFace(
    Segment const& s, TopoMeshFace face, zo::map<TopoMeshFace, zo::list<Segment>>& faceSegments) {
  auto it = faceSegments.find(face);
  if (it == faceSegments.end())
    return;
  zo::list<Segment>& list = it->second;
  // A split shortens s to the part before ip. The rest is not appended to a list; the walk in
  // findEdgeIntersections reaches ip as its next position and tests the rest from there. The other
  // segment's rest is appended to this list and visited by this loop.
  for (auto s2 = list.begin(); s2 != list.end(); ++s2) {
    PointRef const ip = intersect(s, *s2);
    if (!ip)
      continue;
    ipoints[ip] = IPoint(ip);
    splitSegment(s, nullptr, ip);
    splitSegment(*s2, &list, ip);
  }
}

void MeshCurveTopology::findVertexIntersections() {
  // Holds the first position met for each vertex rather than its point, so the object is read
  // afresh on each later visit.
  zo::map<TopoMeshVertex, IPoint::Entry> seen;
  for (Curve& c : curves)
    for (auto p = c.begin(); p != c.end(); ++p) {
      TopoMeshVertex const v = (*p)->vertex();
      if (!v)
        continue;
      auto found = seen.emplace(v, IPoint::Entry(&c, p));
      if (found.second)
        continue;
      IPoint::Entry const& at = found.first->second;
      PointRef const first = *at.second;
      PointRef const current = *p;
      if (first == current)
        continue;
      // Both points have to be IPoints before mergeIPoints acts, so a vertex a curve merely passes
      // through is registered here. The first point is kept, so three curves through a vertex all
      // end up with the first curve's object.
      if (!getIPoint(first))
        ipoints.emplace(first, IPoint(first)).first->second.addCurve(at.first, at.second);
      if (!getIPoint(current))
        ipoints.emplace(current, IPoint(current)).first->second.addCurve(&c, p);
      mergeIPoints(first, current);
    }
}

bool MeshCurveTopology::splitSegment(Segment const& s, zo::list<Segment>* segments,
                                     PointRef const& ip) {
  bool inserted = false;
  CurvePos const at = splitSegment(s, inserted, ip);
  makeIntersectionIPoint(s.curve, at, ip);
  if (inserted && segments)
    segments->push_back(Segment{s.curve, at});
  return inserted;
}

// An end within tol is reused, the first one winning when both are. With tol 0.01 and a segment
// from x = 0 to x = 1, a crossing at 0.005 gives the first position and one at 0.4 is inserted.
// List insertion leaves the other stored positions valid.
CurvePos MeshCurveTopology::splitSegment(Segment const& s, bool& inserted, PointRef const& ip) {
  CurvePos const second = std::next(s.first);
  inserted = false;
  if (samePosition(**s.first, *ip, tol))
    return s.first;
  if (samePosition(**second, *ip, tol))
    return second;
  inserted = true;
  return s.curve->insert(second, ip);
}

void MeshCurveTopology::makeIntersectionIPoint(Curve* curve, CurvePos position,
                                               PointRef const& ip) {
  // Copied because the merge below overwrites *position with ip. When ip was inserted, key is ip
  // itself and the merge does nothing; when an end was reused, ip replaces that end's object at
  // each registered position.
  PointRef const key = *position;
  IPoint& at = ipoints.emplace(key, IPoint(key)).first->second;
  // A second entry for the same position would raise the degree and keep trimInteriorEndPoints
  // from cutting a loose end.
  bool listed = false;
  for (IPoint::Entry const& e : at.entries)
    listed = listed || (e.first == curve && e.second == position);
  if (!listed)
    at.addCurve(curve, position);
  mergeIPoints(ip, key);
}

// ---- iteration ----

MeshCurveTopologyIterator::MeshCurveTopologyIterator(MeshCurveTopology::Network& n)
    : network(n), curve(n.begin()) {
  // In an empty network point stays unset; valid() tests curve first, so it is not compared.
  if (curve != network.end())
    point = curve->begin();
  nextIfInvalid();
}

void MeshCurveTopologyIterator::nextIfInvalid() {
  if (curve == network.end())
    return;
  // A loop, so that several empty curves in a row are skipped. After the last curve the iterator
  // stays on it with point at its end, which is what makes valid() false.
  while (point == curve->end()) {
    auto const next = std::next(curve);
    if (next == network.end())
      return;
    curve = next;
    point = curve->begin();
  }
}

} // namespace zoGeom
