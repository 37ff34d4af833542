#pragma once

#include "Base/zo/zoReference.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

class Entity;

// Base of every change notice an entity broadcasts on its modification signal.
class ZO_GEOMDEFS_API EntityModification {
public:
  explicit EntityModification(Entity* entity) : m_entity(entity) {}
  EntityModification(EntityModification const&) = default;
  EntityModification& operator=(EntityModification const&) = default;
  virtual ~EntityModification();

  // The entity that changed.
  Entity* getEntity() const { return m_entity; }

private:
  Entity* m_entity;
};

// Base of meshes: reference counted, with a deletion and a modification signal.
// The signals belong to the object, not to its value: copying, assigning or swapping an entity
// never copies, moves or swaps them, so listeners stay with the object they connected to.
class ZO_GEOMDEFS_API Entity : public zo::ReferenceCount {
public:
  using DeletionSignal = zoRTB::SignalArg<Entity*>;
  using ModificationSignal = zoRTB::SignalArg<EntityModification&>;

  Entity();
  // A copy starts with signals of its own that nobody listens to.
  Entity(Entity const& other);
  // Keeps this entity's signals and their connections.
  Entity& operator=(Entity const& other);
  // Emits the deletion signal with this entity's address, whatever the derived type.
  ~Entity() override;

  // Emitted once by the destructor; listeners may use the pointer only as a key.
  DeletionSignal& deletionSignal() const { return m_deletionSignal; }
  // Emitted synchronously, on the caller's thread, by the derived types' modified().
  ModificationSignal& modificationSignal() const { return m_modificationSignal; }

protected:
  // Sends mod to every listener of the modification signal.
  void broadcastModification(EntityModification& mod) const;

private:
  mutable DeletionSignal m_deletionSignal;
  mutable ModificationSignal m_modificationSignal;
};

} // namespace zoGeom
