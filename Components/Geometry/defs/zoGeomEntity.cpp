/*
 * Copies and assigns through the base class alone, and emits both signals from here.
 */
#include "Geometry/defs/zoGeomEntity.h"

namespace zoGeom {

EntityModification::~EntityModification() = default;

Entity::Entity() = default;

Entity::Entity(Entity const& other) : zo::ReferenceCount(other) {}

Entity& Entity::operator=(Entity const& other) {
  zo::ReferenceCount::operator=(other);
  return *this;
}

// Runs after the derived destructors, so listeners meet an object whose derived part is gone.
Entity::~Entity() { m_deletionSignal.emit(this); }

void Entity::broadcastModification(EntityModification& mod) const {
  m_modificationSignal.emit(mod);
}

} // namespace zoGeom
