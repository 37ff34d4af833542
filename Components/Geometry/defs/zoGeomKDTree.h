#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A k-d tree of point indices with box search, grown one point at a time.
// insert reads the point's coordinates from the caller's x, y, z float array and keeps a copy
// with the index, so searches answer from the coordinates as they were at insertion and read
// nothing from the array they are given (it may even have moved).
// Insertion order cannot unbalance it: points are kept in balanced static trees of doubling
// sizes that are merged as they fill, so insert costs O(log^2 n) amortised and a search
// O(log^2 n + k) for k points found.
// Boxes are six floats, the minima then the maxima, and include their boundary; a box with a
// minimum above its maximum, or a NaN bound, holds nothing, and a point with a NaN coordinate
// is in no box.
class ZO_GEOMDEFS_API KDTree {
public:
  // capacity: the expected number of points, a hint for reserving memory.
  explicit KDTree(int capacity = 0);

  // Adds the point points[3 * index .. 3 * index + 2]. A negative index or a null array is
  // ignored; an index may be inserted more than once.
  void insert(float const* points, int index);
  // Adds the points of indices 0 .. count - 1, as count insert calls would, but into an empty
  // tree builds each level once: O(n log n) instead of O(n log^2 n). count <= 0 or a null array
  // adds nothing.
  void insertAll(float const* points, int count);

  // A stored index whose point lies inside box, or -1 when there is none (or box is null).
  // Which one, when several qualify, depends on the tree's traversal.
  // points: the caller's array, not read (see above).
  int search(float const* points, float const box[6]) const;
  // Every stored index whose point lies inside box, in unspecified order; out is cleared first.
  void searchAll(float const* points, float const box[6], zo::vector<int>& out) const;

  int size() const { return m_size; }
  void clear();

  // A stored point: its coordinates as inserted and its index.
  struct Record {
    float p[3];
    int index;
  };

private:
  struct Level {
    zo::vector<Record> recs;        // implicit balanced tree: the median of [lo, hi) is the node
    zo::vector<unsigned char> axis; // split axis of the node stored at the same position
  };

  zo::vector<Record> m_pending; // the latest insertions, scanned linearly
  zo::vector<Level> m_levels;   // level i holds 0 or (pending capacity << i) records
  int m_size = 0;
};

} // namespace zoGeom
