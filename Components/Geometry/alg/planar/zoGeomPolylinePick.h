#pragma once

// Picking on a 3D polyline (the point nearest a ray, the crossing with a plane), the closest
// point to a point with seam handling for closed polylines, and an affine transform. Every answer
// carries the polyline parameter, linear between a segment's two vertex parameters.

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline;

// Refers to a polyline, which must outlive its use; an unbound object answers false.
// The view-filtered form stores its matrix in the object: do not share one between threads.
class ZO_GEOMALG_API PolylineIntersectPt {
public:
  // A candidate filter: (object, ray parameter, ray point) -> keep.
  using Filter = bool (*)(PolylineIntersectPt&, double, zoLinear::Point const&);

  PolylineIntersectPt();
  explicit PolylineIntersectPt(Polyline const& polyline);
  ~PolylineIntersectPt();

  void initialize(Polyline const& polyline);

  // The polyline point nearest the ray's line: s its foot's ray parameter, t its polyline
  // parameter. Each segment offers the point nearest the ray, clamped to its end vertices; ties
  // within epsilonTol go to the smaller |s|. filter, when not null, may drop candidates.
  // False with fewer than two vertices or when nothing was kept; s and t are written only on true.
  bool intersect(zoLinear::ParamLine const& ray, double& s, double& t, Filter filter);
  bool intersect(zoLinear::ParamLine const& ray, double& s, double& t);
  // inFront: only points in front of the ray's origin (s > 0).
  bool intersect(zoLinear::ParamLine const& ray, bool inFront, double& s, double& t);
  // Only points inside the view of the projection matrix (canonical volume, bounds included).
  bool intersect(zoLinear::ParamLine const& ray, zoLinear::ProjMatrix const& view, double& s,
                 double& t);
  // The crossing with the plane nearest to line (or, when null, to the plane's point): t its
  // parameter, point the crossing. False when no segment crosses the plane.
  bool intersect(zoLinear::Plane const& plane, double& t, zoLinear::Point& point,
                 zoLinear::Line const* line);

  // s > 0.
  static bool inFrontTest(PolylineIntersectPt& self, double s, zoLinear::Point const& p);
  // p inside the view of the matrix stored by the view-filtered intersect.
  static bool inViewTest(PolylineIntersectPt& self, double s, zoLinear::Point const& p);

private:
  Polyline const* m_polyline = nullptr;
  zoLinear::ProjMatrix m_matrix;
};

// Closest points on a polyline, which must outlive the object's use.
class ZO_GEOMALG_API PolylineProjectPt {
public:
  PolylineProjectPt();
  explicit PolylineProjectPt(Polyline const& polyline);
  ~PolylineProjectPt();

  void initialize(Polyline const& polyline);

  // The parameter of the polyline point closest to p (earlier segments win ties), with the point
  // and its distance. Fewer than two vertices, or unbound: -1 with distance 1e150, closest not
  // written.
  double project(zoLinear::Point const& p, zoLinear::Point& closest, double& distance) const;
  double project(zoLinear::Point const& p) const;
  double project(zoLinear::Point const& p, zoLinear::Point& closest) const;

  // On a closed polyline, moves whichever of t and u lies on the seam (at the first or last
  // parameter) to the domain end nearer the other (the last on a tie) and returns true. False,
  // with nothing changed, when the polyline is open or unbound, or when neither or both lie on
  // the seam.
  bool adjust(double& t, double& u) const;

private:
  Polyline const* m_polyline = nullptr;
};

// Moves every vertex by the matrix (parameters unchanged), then calls the polyline's modified().
ZO_GEOMALG_API void polylineTransform(Polyline& polyline, zoLinear::AffineMatrix const& matrix);

} // namespace zoGeom
