#pragma once

// Overlap and containment tests of an axis-aligned box against a point, sphere, plane, frustum,
// segment and triangle, the projection of a box onto a direction, and the box of a changing set of
// items. Touching always counts as overlapping. All are stateless and reentrant.

#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomSphere.h"

namespace zoGeom {

// The range [lo, hi] of d . x over the box, in float.
ZO_GEOMALG_API void project(BoundingBox const& b, zoLinear::VectorFlt const& d, float& lo,
                            float& hi);

// min <= p <= max on all three axes; false for the empty box and for a NaN coordinate.
inline bool contains(BoundingBox const& b, zoLinear::PointFlt const& p) {
  for (int k = 0; k < 3; ++k)
    if (!(b[k] <= p[k] && p[k] <= b[k + 3])) return false;
  return true;
}

// Whether box and ball meet: the box's distance to the centre (rounded to float) <= radius.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, Sphere const& s);

// Side of the plane the box lies on: 1 entirely on the positive side, -1 entirely on the
// negative side, 0 when the plane meets (or touches) the box.
ZO_GEOMALG_API int intersects(BoundingBox const& b, zoLinear::Plane const& pl);

// Conservative box/frustum overlap: never rejects a box that meets the frustum, may accept a box
// lying near a frustum edge without meeting it.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, Frustum const& f);

// Whether the segment from a to c (three floats each) meets the box.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, float const* a, float const* c);

// Whether the triangle c0, c1, c2 (three floats each) meets the box (13 separating axes).
ZO_GEOMALG_API bool intersects(BoundingBox const& b, float const* c0, float const* c1,
                               float const* c2);

// The box of a changing set of items, telling whether it is still tight after removals.
// The scene box is the union of every item box added since the last reset and never shrinks; the
// tracked box grows alongside it and is damaged by removals that reach a bound it attains, so the
// two differ once the scene box may be larger than the remaining items need. The host then
// rebuilds with reset() and re-adding the remaining items.
class ZO_GEOMALG_API SceneBoundingBox {
public:
  SceneBoundingBox() { reset(); }

  // Both boxes empty.
  void reset() {
    m_tracked.setInvalid();
    m_scene.setInvalid();
  }
  // Extends both boxes; an empty item box changes nothing.
  void addItemBox(BoundingBox const& b);
  // Damages the tracked box on every axis where b attains a bound of it; the scene box stays.
  void removeItemBox(BoundingBox const& b);

  BoundingBox const& getSceneBox() const { return m_scene; }
  // Whether the tracked box equals the scene box within epsilonTolFlt, i.e. no removal has
  // touched the scene's extent (or re-adding has restored it).
  bool known() const;

private:
  BoundingBox m_tracked;
  BoundingBox m_scene;
};

}  // namespace zoGeom
