#pragma once

// The shared derived data of compact meshes: vertex-to-triangle and vertex-to-vertex adjacency,
// the boundary loops, a vertex octree and the triangles and line segments of its leaves. Each
// item is built on first request, stored, and handed out by reference count until the store
// forgets it.

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

class CompactMesh;
class SimpleMeshCacheImpl;

// A cache of derived data per mesh; subclasses decide how items are stored. The getters return
// the stored item when there is one and otherwise build it, store it through the matching setter
// and return it. A stored item is returned as it is, whatever the arguments.
// No operation fails: an empty mesh gives empty items. A cache is used by one thread at a time.
class ZO_GEOMALG_API MeshCache {
public:
  MeshCache();
  virtual ~MeshCache();
  MeshCache(MeshCache const&) = delete;
  MeshCache& operator=(MeshCache const&) = delete;

  // The stored item of the mesh, null when none is stored.
  virtual zo::Reference<MeshAdjTris> getAdjTrisImpl(CompactMesh const& mesh) = 0;
  virtual zo::Reference<MeshAdjVertices> getAdjVerticesImpl(CompactMesh const& mesh) = 0;
  virtual zo::Reference<Octree> getOctreeImpl(CompactMesh const& mesh) = 0;
  virtual zo::Reference<OctreeTris> getOctreeTrisImpl(CompactMesh const& mesh) = 0;
  virtual zo::Reference<OctreeLines> getOctreeLinesImpl(CompactMesh const& mesh) = 0;
  virtual zo::Reference<MeshBoundaries> getBoundariesImpl(CompactMesh const& mesh) = 0;

  // Stores item for the mesh, releasing the one stored before.
  virtual void setAdjTrisImpl(CompactMesh const& mesh, zo::Reference<MeshAdjTris> item) = 0;
  virtual void setAdjVerticesImpl(CompactMesh const& mesh, zo::Reference<MeshAdjVertices> item) = 0;
  virtual void setOctreeImpl(CompactMesh const& mesh, zo::Reference<Octree> item) = 0;
  virtual void setOctreeTrisImpl(CompactMesh const& mesh, zo::Reference<OctreeTris> item) = 0;
  virtual void setOctreeLinesImpl(CompactMesh const& mesh, zo::Reference<OctreeLines> item) = 0;
  virtual void setBoundariesImpl(CompactMesh const& mesh, zo::Reference<MeshBoundaries> item) = 0;

  // Vertex to triangles (meshAdjTris).
  zo::Reference<MeshAdjTris> getAdjTris(CompactMesh const& mesh);
  // Vertex to vertices (meshAdjVertices), built from getAdjTris.
  zo::Reference<MeshAdjVertices> getAdjVertices(CompactMesh const& mesh);
  // The octree of the vertex positions over the mesh's bounding box.
  // maxPerLeaf: the most vertices per leaf; below 1 means 16. Ignored when an octree is stored, so
  // the first request fixes the leaf size.
  zo::Reference<Octree> getOctree(CompactMesh const& mesh, int maxPerLeaf);
  // The triangles of each leaf of getOctree(mesh, -1) (computeOctreeTris).
  zo::Reference<OctreeTris> getOctreeTris(CompactMesh const& mesh);
  // The line segments of each leaf of getOctree(mesh, -1) (meshOctreeLines).
  zo::Reference<OctreeLines> getOctreeLines(CompactMesh const& mesh);
  // The boundary loops (meshComputeBoundary), built from getAdjTris and getAdjVertices.
  zo::Reference<MeshBoundaries> getBoundaries(CompactMesh const& mesh);
};

// The concrete cache: one entry of six items per mesh, dropped when the mesh reports any
// modification or is deleted, so a later request builds from the mesh as it is then. Items
// handed out stay valid for their holders after the entry is dropped.
// Each mesh's two signals carry one pair of handlers from the first request until the mesh or the
// cache dies, however often its entry is dropped and made again. Either may die first.
class ZO_GEOMALG_API SimpleMeshCache : public MeshCache {
public:
  SimpleMeshCache();
  ~SimpleMeshCache() override;

  // Drops every entry; the handlers stay connected.
  void clear();

  zo::Reference<MeshAdjTris> getAdjTrisImpl(CompactMesh const& mesh) override;
  zo::Reference<MeshAdjVertices> getAdjVerticesImpl(CompactMesh const& mesh) override;
  zo::Reference<Octree> getOctreeImpl(CompactMesh const& mesh) override;
  zo::Reference<OctreeTris> getOctreeTrisImpl(CompactMesh const& mesh) override;
  zo::Reference<OctreeLines> getOctreeLinesImpl(CompactMesh const& mesh) override;
  zo::Reference<MeshBoundaries> getBoundariesImpl(CompactMesh const& mesh) override;

  void setAdjTrisImpl(CompactMesh const& mesh, zo::Reference<MeshAdjTris> item) override;
  void setAdjVerticesImpl(CompactMesh const& mesh, zo::Reference<MeshAdjVertices> item) override;
  void setOctreeImpl(CompactMesh const& mesh, zo::Reference<Octree> item) override;
  void setOctreeTrisImpl(CompactMesh const& mesh, zo::Reference<OctreeTris> item) override;
  void setOctreeLinesImpl(CompactMesh const& mesh, zo::Reference<OctreeLines> item) override;
  void setBoundariesImpl(CompactMesh const& mesh, zo::Reference<MeshBoundaries> item) override;

private:
  SimpleMeshCacheImpl* m_impl;
  bool m_owns;
};

} // namespace zoGeom
