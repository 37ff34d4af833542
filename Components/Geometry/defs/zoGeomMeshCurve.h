#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

// A curve on a mesh: an ordered list of mesh coordinates, open or closed.
// Reference counted; results come back as zo::Reference<MeshCurve>.
class ZO_GEOMDEFS_API MeshCurve : public zo::ReferenceCount {
public:
  MeshCurve() = default;
  MeshCurve(zo::vector<MeshCoord> coords, bool closed);
  ~MeshCurve() override;

  int size() const { return static_cast<int>(m_coords.size()); }
  // Coordinate i; an invalid coordinate for i out of range.
  MeshCoord const& getCoord(int i) const;
  MeshCoord const& operator[](int i) const { return getCoord(i); }
  zo::vector<MeshCoord> const& getCoords() const { return m_coords; }
  zo::vector<MeshCoord>& getCoords() { return m_coords; }

  // A closed curve runs from its last coordinate back to its first.
  bool isClosed() const { return m_closed; }
  void setClosed(bool closed) { m_closed = closed; }

private:
  zo::vector<MeshCoord> m_coords;
  bool m_closed = false;
};

} // namespace zoGeom
