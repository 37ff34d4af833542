/*
 * Takes over a curve's coordinate list by move and bounds-checks each indexed read.
 */
#include "Geometry/defs/zoGeomMeshCurve.h"

#include <utility>

namespace zoGeom {

MeshCurve::MeshCurve(zo::vector<MeshCoord> coords, bool closed)
    : m_coords(std::move(coords)), m_closed(closed) {}

MeshCurve::~MeshCurve() = default;

MeshCoord const& MeshCurve::getCoord(int i) const {
  // Static, so the reference returned for a bad index outlives the call.
  static MeshCoord const none;
  if (i < 0 || i >= size())
    return none;
  return m_coords[static_cast<std::size_t>(i)];
}

} // namespace zoGeom
