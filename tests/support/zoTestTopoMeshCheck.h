#pragma once

#include <string>
#include <vector>

#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoTest {

// Checks the half-edge invariants of a mesh: next/prev cycles that match their face's corner
// count, symmetric twins (opposite in direction unless sameDirectionTwins), every half-edge in
// its origin's ring and every ring complete in both directions, valid first edges, counts equal
// to the list lengths, lists in handle order, and no link to a deleted element.
// Returns "" when all hold, else a description of the first faults found.
std::string checkTopoMesh(zoGeom::TopoMesh const& mesh, bool sameDirectionTwins = false);

// V - E + F with E the undirected edges (twin pairs plus twinless half-edges).
int eulerCharacteristic(zoGeom::TopoMesh const& mesh);

// A structural dump (every live record with its links and positions), for checking that a
// refused edit changed nothing.
std::string dumpTopoMesh(zoGeom::TopoMesh const& mesh);

// Records the TopoMesh notices a mesh broadcasts while the counter lives.
class TopoNoticeCounter {
public:
  explicit TopoNoticeCounter(zoGeom::TopoMesh const& mesh) {
    mesh.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::EntityModification&, TopoNoticeCounter>(
            this, &TopoNoticeCounter::modified),
        m_client);
  }
  void modified(zoGeom::EntityModification& mod) {
    auto* t = dynamic_cast<zoGeom::TopoMeshModification*>(&mod);
    types.push_back(t ? t->getType() : -1);
    meshes.push_back(t ? t->getMesh() : nullptr);
  }
  int count() const { return static_cast<int>(types.size()); }

  std::vector<int> types;
  std::vector<zoGeom::TopoMesh*> meshes;

private:
  zoRTB::SignalClient m_client;
};

} // namespace zoTest
