#pragma once

#include <utility>

#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// Per-voxel item lists of an Octree: set v holds the indices of the items that overlap leaf v,
// in stored order. The common storage of OctreeTris (triangles) and OctreeLines (line segments).
class ZO_GEOMDEFS_API OctreeItemSets : public zo::ReferenceCount {
public:
  OctreeItemSets() = default;
  explicit OctreeItemSets(ArrayOfSets const& sets) : m_sets(sets) {}
  explicit OctreeItemSets(ArrayOfSets&& sets) : m_sets(std::move(sets)) {}

  int getNumVoxels() const { return m_sets.getNumSets(); }
  bool hasVoxels() const { return m_sets.hasSets(); }
  // The items of voxel v: their count, with items pointing at the first.
  // A voxel out of range has none (count 0, items null).
  int getItems(int voxel, int const*& items) const { return m_sets.getSet(voxel, items); }
  int getNumItems(int voxel) const { return m_sets.getSetSize(voxel); }

  ArrayOfSets const& getData() const { return m_sets; }
  ArrayOfSets& getData() { return m_sets; }

protected:
  void swapSets(OctreeItemSets& other) { m_sets.swap(other.m_sets); }

private:
  ArrayOfSets m_sets;
};

// The triangles of each voxel of an Octree.
class ZO_GEOMDEFS_API OctreeTris : public OctreeItemSets {
public:
  OctreeTris() = default;
  explicit OctreeTris(ArrayOfSets const& sets) : OctreeItemSets(sets) {}
  explicit OctreeTris(ArrayOfSets&& sets) : OctreeItemSets(std::move(sets)) {}

  void swap(OctreeTris& other) { swapSets(other); }

  int getTriangles(int voxel, int const*& tris) const { return getItems(voxel, tris); }
  int getNumTriangles(int voxel) const { return getNumItems(voxel); }
};

// The line segments (indices into the mesh's line array) of each voxel of an Octree.
class ZO_GEOMDEFS_API OctreeLines : public OctreeItemSets {
public:
  OctreeLines() = default;
  explicit OctreeLines(ArrayOfSets const& sets) : OctreeItemSets(sets) {}
  explicit OctreeLines(ArrayOfSets&& sets) : OctreeItemSets(std::move(sets)) {}

  void swap(OctreeLines& other) { swapSets(other); }

  int getLines(int voxel, int const*& lines) const { return getItems(voxel, lines); }
  int getNumLines(int voxel) const { return getNumItems(voxel); }
};

} // namespace zoGeom
