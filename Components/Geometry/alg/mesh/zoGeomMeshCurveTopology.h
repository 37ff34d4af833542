#pragma once

#include <deque>
#include <utility>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeom {

// A network of curves drawn on a TopoMesh, cleaned and intersected so that it can be cut along:
// every curve end, crossing and shared mesh vertex is an IPoint, one point object shared by all
// curve positions that pass through it. The topology edits the caller's network in place (it
// inserts, replaces and removes points and removes curves); the network must outlive it.
// Curves are lists, so that the curve positions the IPoints hold stay valid.
class ZO_GEOMALG_API MeshCurveTopology {
public:
  using PointRef = zo::Reference<TopoMeshPoint>;
  using Curve = zo::list<PointRef>;
  using Network = zo::list<Curve>;
  using CurvePos = Curve::iterator;

  // A place where curves end, meet or cross, with every curve position that holds its point.
  struct ZO_GEOMALG_API IPoint {
    using Entry = std::pair<Curve*, CurvePos>;

    IPoint() = default;
    explicit IPoint(PointRef const& p) : point(p) {}

    // Entries: a curve end counts once, a curve passing through once, a closed curve's end twice.
    int getDegree() const { return static_cast<int>(entries.size()); }
    void addCurve(Curve* curve, CurvePos position) { entries.emplace_back(curve, position); }
    // The entry of the curve's first position when front, else of its last; curve not empty.
    void addCurve(Curve* curve, bool front);

    PointRef point;
    zo::list<Entry> entries;
  };

  // A curve position with a successor; the segment runs from it to the next position.
  struct Segment {
    Curve* curve = nullptr;
    CurvePos first;
  };

  // Keyed by point object identity.
  using IPointMap = zo::map<PointRef, IPoint>;

  // Cleans and intersects the network: validateCurves, createIPoints, linkCurves, intersect.
  // tol: the distance within which two positions are equal, in the mesh's units.
  MeshCurveTopology(TopoMesh& mesh, Network& curves, double tol);
  ~MeshCurveTopology();
  MeshCurveTopology(MeshCurveTopology const&) = delete;
  MeshCurveTopology& operator=(MeshCurveTopology const&) = delete;

  // ---- statics ----

  // Positions within tol, and the points share a face or lie on one element.
  static bool equivalent(TopoMeshPoint const& a, TopoMeshPoint const& b, double tol);
  // Appends the curve or curves of one coordinate sequence: a new curve starts where two
  // consecutive coordinates share no face, and at a coordinate without a face, which is dropped;
  // consecutive duplicates are dropped. An empty sequence appends one empty curve.
  static void convert(Network& curves, std::deque<TopoMeshCoord> const& coords, double tol);
  // Moves curve ends that stop inside a face, and match no other curve end, out to the face's
  // boundary along their last segment.
  static void extend(Network& curves, double tol);
  // Moves end in place to where the line from `from` through end leaves end's face; end stays
  // where it is when no side of the face is met beyond it.
  static void extendSegment(PointRef from, PointRef end, double tol);
  // Whether some curve end other than the object p is equivalent to p.
  static bool hasEquivalentEndPoint(PointRef const& p, Network& curves, double tol);

  // ---- IPoints ----

  // Null when the point is no IPoint.
  IPoint* getIPoint(PointRef const& p);
  void deleteIPoint(PointRef const& p);
  // Every position registered for absorbed is given keep, its entries move to the end of keep's,
  // and absorbed's IPoint goes. Nothing when they are the same object or either is no IPoint.
  void mergeIPoints(PointRef keep, PointRef absorbed);
  // mergeIPoints(ends[i], ends[j]) when both are set and equivalent; both are then cleared.
  void mergeIPoints(PointRef* ends, int i, int j);
  // Removes the entry (curve, position) from the IPoint of the point there, and the IPoint when
  // no entry is left.
  void deleteICurve(Curve* curve, CurvePos position);

  // ---- clean-up ----

  void deleteCurveIfDegenerate(Network::iterator curve);
  void trimCurveForward(Network::iterator curve);
  void trimCurveBackward(Network::iterator curve);
  // Cuts curve ends that stop inside the mesh without meeting another curve back to their last
  // IPoint; a curve left with nothing is removed.
  void trimInteriorEndPoints();

  bool curvesOverlap(Curve const& a, Curve const& b) const;
  Network::iterator findOverlappingCurve();
  void validateCurves();
  void createIPoints();
  void linkCurves();

  // ---- crossings ----

  void intersect();
  // Crossings among the segments of one face; segments appended meanwhile are visited too.
  // True when a point was inserted.
  bool intersect(zo::list<Segment>& segments);
  // The crossing of two segments as a new point, or null.
  PointRef intersect(Segment const& s1, Segment const& s2);
  // Whether segments a-b and c-d cross strictly inside both, each lengthened by epsilonTol of
  // the four points' extent; out receives the crossing.
  static bool intersect(zoLinear::Point const& a, zoLinear::Point const& b,
                        zoLinear::Point const& c, zoLinear::Point const& d, zoLinear::Point& out);
  // The half-edge the segment runs along, or null.
  TopoMeshEdge isBoundarySegment(Segment const& s) const;
  void findEdgeIntersections(zo::map<TopoMeshFace, zo::list<Segment>>& faceSegments);
  void findEdgeIsectsOnFace(Segment const& s, TopoMeshFace face,
                            zo::map<TopoMeshFace, zo::list<Segment>>& faceSegments);
  void findVertexIntersections();

  // Places ip in the segment (or on an end within tol) and registers the position; when ip was
  // inserted and segments is given, the segment from ip on is appended to it. True when inserted.
  bool splitSegment(Segment const& s, zo::list<Segment>* segments, PointRef const& ip);
  CurvePos splitSegment(Segment const& s, bool& inserted, PointRef const& ip);
  void makeIntersectionIPoint(Curve* curve, CurvePos position, PointRef const& ip);

  TopoMesh& mesh;
  Network& curves;
  IPointMap ipoints;
  double tol;
};

// Walks every point of every curve: advance `point`, then call nextIfInvalid(); the walk is over
// when valid() is false.
class ZO_GEOMALG_API MeshCurveTopologyIterator {
public:
  explicit MeshCurveTopologyIterator(MeshCurveTopology::Network& network);

  // At the end of a curve, moves to the first point of the next curve that has points.
  void nextIfInvalid();
  bool valid() const { return curve != network.end() && point != curve->end(); }

  MeshCurveTopology::Network& network;
  MeshCurveTopology::Network::iterator curve;
  MeshCurveTopology::CurvePos point;
};

} // namespace zoGeom
