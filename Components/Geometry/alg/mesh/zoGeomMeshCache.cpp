// The mesh cache. Getters ask the store, build on a miss with the builders of each item (reusing
// the stored prerequisites: vertex adjacency and boundaries take the stored triangle adjacency,
// both leaf tables the stored octree) and store what they built.
// SimpleMeshCache keeps an ordered map from the mesh to its six references. The first request
// for a mesh connects one handler to its deletion signal and one to its modification signal, both
// owned by the store's signal client; a notice erases the mesh's entry, whatever its kind.
// Erasing leaves the handlers connected and the mesh is remembered as connected until it is
// deleted, so an entry made again does not add a second pair (a mesh edited in a loop would
// otherwise collect one pair per edit).
#include "Geometry/alg/mesh/zoGeomMeshCache.h"

#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomEntity.h"

namespace zoGeom {

namespace {

// Leaf size of an octree requested with none.
constexpr int kDefaultLeafSize = 16;

// The six items of one mesh; members are released in reverse order, boundaries first.
struct MeshCacheEntry {
  zo::Reference<MeshAdjTris> adjTris;
  zo::Reference<MeshAdjVertices> adjVertices;
  zo::Reference<Octree> octree;
  zo::Reference<OctreeTris> octreeTris;
  zo::Reference<OctreeLines> octreeLines;
  zo::Reference<MeshBoundaries> boundaries;
};

} // namespace

class SimpleMeshCacheImpl : public zo::ImplBase {
public:
  // The mesh's entry, made on first use.
  MeshCacheEntry& getEntry(CompactMesh const& mesh) {
    Entity const* key = &mesh;
    auto it = m_entries.find(key);
    if (it != m_entries.end())
      return it->second;
    MeshCacheEntry& entry = m_entries[key];
    if (m_connected.insert(key).second) {
      mesh.deletionSignal().addCallback(new zoRTB::FunctionArgMember<Entity*, SimpleMeshCacheImpl>(
                                            this, &SimpleMeshCacheImpl::meshDeleted),
                                        m_client);
      mesh.modificationSignal().addCallback(
          new zoRTB::FunctionArgMember<EntityModification&, SimpleMeshCacheImpl>(
              this, &SimpleMeshCacheImpl::meshModified),
          m_client);
    }
    return entry;
  }

  void clear() { m_entries.clear(); }

private:
  // The entity is being destroyed: its address serves only as the key. Its signals, and with them
  // the handlers, go with it, so a new mesh at the same address gets handlers of its own.
  void meshDeleted(Entity* entity) {
    m_entries.erase(entity);
    m_connected.erase(entity);
  }

  void meshModified(EntityModification& mod) { m_entries.erase(mod.getEntity()); }

  // Declared first, destroyed last: its connections end only after the entries are gone.
  zoRTB::SignalClient m_client;
  // Keyed by the entity's address (the deletion notice carries no more than that).
  zo::map<Entity const*, MeshCacheEntry> m_entries;
  // Meshes whose signals carry this store's handlers.
  zo::set<Entity const*> m_connected;
};

// ---- MeshCache ----

MeshCache::MeshCache() = default;
MeshCache::~MeshCache() = default;

zo::Reference<MeshAdjTris> MeshCache::getAdjTris(CompactMesh const& mesh) {
  zo::Reference<MeshAdjTris> item = getAdjTrisImpl(mesh);
  if (item)
    return item;
  item = new MeshAdjTris;
  meshAdjTris(mesh, *item);
  setAdjTrisImpl(mesh, item);
  return item;
}

zo::Reference<MeshAdjVertices> MeshCache::getAdjVertices(CompactMesh const& mesh) {
  zo::Reference<MeshAdjVertices> item = getAdjVerticesImpl(mesh);
  if (item)
    return item;
  zo::Reference<MeshAdjTris> const adjTris = getAdjTris(mesh);
  item = new MeshAdjVertices;
  meshAdjVertices(mesh, *adjTris, *item);
  setAdjVerticesImpl(mesh, item);
  return item;
}

zo::Reference<Octree> MeshCache::getOctree(CompactMesh const& mesh, int maxPerLeaf) {
  zo::Reference<Octree> item = getOctreeImpl(mesh);
  if (item)
    return item;
  BoundingBox box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  meshBoundingBox(mesh, box);
  item = new Octree(mesh.getNumVertices(), mesh.getVerticesRaw(), box, true,
                    maxPerLeaf >= 1 ? maxPerLeaf : kDefaultLeafSize);
  setOctreeImpl(mesh, item);
  return item;
}

zo::Reference<OctreeTris> MeshCache::getOctreeTris(CompactMesh const& mesh) {
  zo::Reference<OctreeTris> item = getOctreeTrisImpl(mesh);
  if (item)
    return item;
  zo::Reference<Octree> const octree = getOctree(mesh, -1);
  item = new OctreeTris;
  computeOctreeTris(mesh, *octree, *item);
  setOctreeTrisImpl(mesh, item);
  return item;
}

zo::Reference<OctreeLines> MeshCache::getOctreeLines(CompactMesh const& mesh) {
  zo::Reference<OctreeLines> item = getOctreeLinesImpl(mesh);
  if (item)
    return item;
  zo::Reference<Octree> const octree = getOctree(mesh, -1);
  item = new OctreeLines;
  meshOctreeLines(mesh, *octree, *item);
  setOctreeLinesImpl(mesh, item);
  return item;
}

zo::Reference<MeshBoundaries> MeshCache::getBoundaries(CompactMesh const& mesh) {
  zo::Reference<MeshBoundaries> item = getBoundariesImpl(mesh);
  if (item)
    return item;
  zo::Reference<MeshAdjTris> const adjTris = getAdjTris(mesh);
  zo::Reference<MeshAdjVertices> const adjVertices = getAdjVertices(mesh);
  item = new MeshBoundaries;
  meshComputeBoundary(mesh, *adjTris, *adjVertices, *item);
  setBoundariesImpl(mesh, item);
  return item;
}

// ---- SimpleMeshCache ----

SimpleMeshCache::SimpleMeshCache() : m_impl(new SimpleMeshCacheImpl), m_owns(true) {}

SimpleMeshCache::~SimpleMeshCache() {
  if (m_owns)
    delete m_impl;
  m_impl = nullptr;
}

void SimpleMeshCache::clear() { m_impl->clear(); }

#define ZO_SIMPLE_CACHE_ITEM(Name, Type, field)                                                    \
  zo::Reference<Type> SimpleMeshCache::get##Name##Impl(CompactMesh const& mesh) {                  \
    return m_impl->getEntry(mesh).field;                                                           \
  }                                                                                                \
  void SimpleMeshCache::set##Name##Impl(CompactMesh const& mesh, zo::Reference<Type> item) {       \
    m_impl->getEntry(mesh).field = item;                                                           \
  }

ZO_SIMPLE_CACHE_ITEM(AdjTris, MeshAdjTris, adjTris)
ZO_SIMPLE_CACHE_ITEM(AdjVertices, MeshAdjVertices, adjVertices)
ZO_SIMPLE_CACHE_ITEM(Octree, Octree, octree)
ZO_SIMPLE_CACHE_ITEM(OctreeTris, OctreeTris, octreeTris)
ZO_SIMPLE_CACHE_ITEM(OctreeLines, OctreeLines, octreeLines)
ZO_SIMPLE_CACHE_ITEM(Boundaries, MeshBoundaries, boundaries)

#undef ZO_SIMPLE_CACHE_ITEM

} // namespace zoGeom
