#pragma once

// The longest stretch along which two 3D polylines run within a distance of each other.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline;

class PolylineBBoxCache;

// Finds the longest stretch (by its length along b) where a and b lie within tolerance of each
// other, chaining the parts of segment pairs that are within reach. Outputs, written only when
// true is returned: the parameter ranges on a and b (ends within endTolerance of a curve's end
// are moved onto it), the area between the curves, their largest distance, the stretch's length
// along b, and whether b runs against a there. directionCheck: pieces running against the
// current run's direction end it. False when no stretch of positive length exists, or the
// tolerance is not positive.
// cache: b's segment boxes; a cache bound to another polyline is rebound to b.
// Cost: O(na log nb + pairs) for polylines that do not fold onto themselves.
ZO_GEOMALG_API bool overlap(Polyline const& a, Polyline const& b, PolylineBBoxCache& cache,
                            double tolerance, double endTolerance, bool directionCheck,
                            zoLinear::Range1d& rangeA, zoLinear::Range1d& rangeB, double& area,
                            double& maxDistance, double& length, bool& reversed);
// The same with a cache of b's boxes made for the call.
ZO_GEOMALG_API bool overlap(Polyline const& a, Polyline const& b, double tolerance,
                            double endTolerance, bool directionCheck, zoLinear::Range1d& rangeA,
                            zoLinear::Range1d& rangeB, double& area, double& maxDistance,
                            double& length, bool& reversed);

// The bounding boxes of a polyline's segments (box k bounds vertices k and k + 1), with a
// hierarchy over them by index, built on first use. The boxes are rebuilt when the polyline
// reports a modification (its modification count) or its vertex count changed. The polyline
// must outlive the cache's use.
class ZO_GEOMALG_API PolylineBBoxCache {
public:
  PolylineBBoxCache();
  explicit PolylineBBoxCache(Polyline const& polyline);
  ~PolylineBBoxCache();

  // Binds a polyline and drops the boxes of the previous one.
  void initialize(Polyline const& polyline);
  // Box k; an empty box when k is not a segment index or no polyline is bound.
  zoLinear::Range3d const& getSegmentBBox(int k);

private:
  bool ensureBoxes();
  // Appends to out, ascending, every segment whose box meets box within tol.
  void segmentsMeeting(zoLinear::Range3d const& box, double tol, zo::vector<int>& out);

  friend bool overlap(Polyline const&, Polyline const&, PolylineBBoxCache&, double, double, bool,
                      zoLinear::Range1d&, zoLinear::Range1d&, double&, double&, double&, bool&);

  Polyline const* m_polyline = nullptr;
  zo::vector<zoLinear::Range3d> m_boxes;
  zo::vector<zoLinear::Range3d> m_nodes; // hierarchy over index ranges, root at 1
  unsigned m_modifications = 0;
};

} // namespace zoGeom
