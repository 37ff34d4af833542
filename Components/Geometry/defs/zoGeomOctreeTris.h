#pragma once

#include <utility>

#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomOctree.h"

namespace zoGeom {

// Per-voxel item lists of an Octree: set v holds the indices of the items that overlap leaf v,
// in stored order. The common storage of OctreeTris (triangles) and OctreeLines (line segments).
// Beside the rows, the table may carry gap lists (computeOctreeGaps): per node, the items that
// meet its box where none of its children's boxes lies. Building them leaves the rows unchanged.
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

  // Whether gap lists were built: one set per node of the octree (Octree::getNumNodes()).
  bool hasGaps() const { return m_gaps.hasSets(); }
  // The gap list of node (OctreeIterator::getNode()): count, items pointing at the first. None
  // (0, null) for a node out of range or when no gap lists were built; a leaf's is empty.
  int getGapItems(int node, int const*& items) const { return m_gaps.getSet(node, items); }
  int getNumGapItems(int node) const { return m_gaps.getSetSize(node); }
  // What a walk in gap mode hands out for a node: a leaf's row, an inner node's gap list.
  int getNodeItems(OctreeIterator const& node, int const*& items) const {
    return node.isLeaf() ? getItems(node.getVoxel(), items) : getGapItems(node.getNode(), items);
  }
  ArrayOfSets const& getGapData() const { return m_gaps; }
  ArrayOfSets& getGapData() { return m_gaps; }

protected:
  void swapSets(OctreeItemSets& other) {
    m_sets.swap(other.m_sets);
    m_gaps.swap(other.m_gaps);
  }

private:
  ArrayOfSets m_sets;
  ArrayOfSets m_gaps;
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
