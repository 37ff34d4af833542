#pragma once

// Step-by-step repair of a compact mesh driven by its quality report: each repair() finds the
// first failing check, in the order good triangles, manifold, oriented, non-intersecting (when
// enabled), good angles (when enabled), and applies the one repair that answers it. A failed
// orientation records the triangles its last search visited (the Moebius strip); the next step
// deletes them when they are neither none nor all of the mesh, and the one after tries orienting
// again. Each step costs what its check and repair cost, O(T log T) or so for the first three.

#include "Base/zo/zoReference.h"
#include "Geometry/alg/mesh/zoGeomMeshCharacteristics.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

class CompactMesh;

class ZO_GEOMALG_API MeshRepair {
public:
  // Keeps mesh by reference (it must outlive the repair) and makes a new report on it.
  explicit MeshRepair(CompactMesh& mesh);
  ~MeshRepair();
  MeshRepair(MeshRepair const&) = delete;
  MeshRepair& operator=(MeshRepair const&) = delete;

  // The limit handed to MeshCharacteristics::checkGoodAngles, which reads it in degrees. The
  // default, 1.5707963267948966, is therefore about 1.57 degrees, not 90; it is kept as it is
  // since hosts may rely on it.
  void setMinGoodAngle(double angle);
  zo::Reference<MeshCharacteristics> getCharacteristics();
  // Replaces the report; the new reference is taken before the old one is released.
  void setCharacteristics(zo::Reference<MeshCharacteristics> characteristics);
  // Whether the dihedral-angle check takes part (off by default); disabling resets its result.
  void checkGoodAngles(bool enable);
  // Whether the self-intersection check takes part (off by default); disabling resets its
  // result.
  void checkSelfIntersection(bool enable);

  // True when any enabled check fails.
  bool needsRepair();
  // True when repair() has a step to take.
  bool canRepair();
  // One step; true when it changed the mesh (a deletion or split that changes nothing, which only
  // hostile input gives, counts as no step, so repairAll always ends). After a step the report
  // forgets every result.
  bool repair();
  // canRepair() ? repair() : false.
  bool repairOnce();
  // repair() while canRepair(); true when some step changed the mesh. clean, when not null,
  // receives !needsRepair() afterwards.
  bool repairAll(bool* clean);
  // A failed orientation was tried and the mesh is still not oriented.
  bool hasMobiusStrip();
  // The recorded strip holds at least one triangle and fewer than all of them.
  bool isMobiusStripRemovable();
  // Makes the strip the mesh's triangle selection (clearing both selections first) and selects
  // the corners of those triangles.
  void selectMobiusStrip();

private:
  CompactMesh& m_mesh;
  zo::Reference<MeshCharacteristics> m_characteristics;
  bool m_goodAnglesEnabled = false;
  double minGoodAngle = 1.5707963267948966;
  bool m_selfIntersectionEnabled = false;
  bool m_orientationTried = false;
  BitVector m_mobiusStrip;
};

} // namespace zoGeom
