/*
 * Keeps what an entity's deletion and modification signals deliver, for a test to read back. Each
 * modification appends to entities and types in step, so entry i of both belongs to the same
 * notice, while the flags and remap tell only of the latest mesh notice.
 */
#pragma once

#include "Base/zoRTB/zoRTBSignal.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/defs/zoGeomEntity.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeomTest {

// Records what an entity's two signals deliver, as a mesh cache would see it.
class MeshListener {
public:
  // Both callbacks hold this, so the listener must stay at its address while connected.
  void listenTo(zoGeom::Entity const& entity) {
    entity.deletionSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::Entity*, MeshListener>(this, &MeshListener::deleted),
        m_client);
    entity.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::EntityModification&, MeshListener>(
            this, &MeshListener::modified),
        m_client);
  }

  void deleted(zoGeom::Entity* e) { deletions.push_back(e); }
  void modified(zoGeom::EntityModification& mod) {
    entities.push_back(mod.getEntity());
    auto* meshMod = dynamic_cast<zoGeom::MeshModification*>(&mod);
    // The -1 for other notices keeps types as long as entities.
    types.push_back(meshMod ? meshMod->getType() : -1);
    if (meshMod) {
      normalsModified = meshMod->areNormalsModified();
      uvsValid = meshMod->areUVsValid();
      trianglesModified = meshMod->areTrianglesModified();
      attribModified = meshMod->isVertexAttribModified("weight");
      remap = meshMod->getRemap();
    }
  }

  zo::vector<zoGeom::Entity*> deletions;
  zo::vector<zoGeom::Entity*> entities;
  zo::vector<int> types;
  bool normalsModified = false;
  bool uvsValid = false;
  bool trianglesModified = false;
  bool attribModified = false;
  // Null until a mesh notice brings one; the pointer is kept, not the map's contents.
  zoGeom::MeshRemap const* remap = nullptr;

private:
  zoRTB::SignalClient m_client;
};

} // namespace zoGeomTest
