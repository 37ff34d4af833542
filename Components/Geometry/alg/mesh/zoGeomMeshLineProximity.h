#pragma once

// Proximity among the line segments of a compact mesh (getLines(): pairs of vertex indices): for
// a vertex, the segments that pass within a distance d of it.
//
// Closeness of segment (A, B) to a vertex at P, with r2 = d * d: r2 > |A - P|^2 or
// r2 > |B - P|^2 (in float), or else r2 > the squared distance from P to the segment (P projected
// onto the segment and clamped to it, in double). All comparisons are strict: a segment at
// exactly d is not close. A segment that ends at the vertex itself is never listed for it; a
// different vertex at the same position is treated as any other.
//
// Both searches walk the mesh's vertex octree around P with the line table of its leaves
// (meshOctreeLines) and that table's gap lists (computeOctreeGaps), so every close segment is
// found also where it crosses space no leaf covers. A table built without gap lists gets a copy
// with them. Segments with an end outside [0, V) are never listed. A distance that is not
// positive, or NaN, lists nothing.

#include "Base/zo/zoReference.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

class CompactMesh;

// The close segments of every vertex that ends a segment, in one batch. Single-threaded.
//
// Use: construct over the mesh, the octree of its vertices and its line table (from the mesh's
// cache; the three must outlive the object unchanged), call compute(d), then read closeLines.
class ZO_GEOMALG_API MeshLineProximity {
public:
  MeshLineProximity(CompactMesh const& mesh, Octree const& octree, OctreeLines const& lines);

  // Fills closeLines for distance d, replacing any earlier result. O(ends * candidates).
  void compute(double d);

  // True when every vertex of line strip b (getLineStrips() row b) has a close line whose first
  // vertex lies on line strip a; true for an empty strip b. False before compute, and for a
  // strip index outside the line strips.
  bool checkClose(int a, int b) const;
  // checkClose(a, b) && checkClose(b, a).
  bool checkLineStripsClose(int a, int b) const;

  CompactMesh const* mesh;
  Octree const* octree;
  OctreeLines const* lines;
  // After compute: one set per mesh vertex; set v lists the indices (into getLines()) of the
  // segments close to vertex v, each once, in the order found. Vertices that end no segment
  // have empty sets. As raw arrays: getStarts()[v] is the offset of v's run in getElements(),
  // which ends at getStarts()[v + 1], or at getNumElements() for the last vertex. Empty before
  // compute and for a mesh without vertices.
  ArrayOfSets closeLines;
};

// The same question asked one vertex at a time, with a bounding sphere per segment as a first
// rejection. Several threads may query one computed Alg at once, each with its own Context.
namespace MeshLineProximity2 {

class Alg;

// The scratch state of one caller: visit marks and the result array. It serves one query at a
// time; the result of a query stays readable until its next query.
class ZO_GEOMALG_API Context : public zo::ReferenceCount {
public:
  // n: the number of segments (the Alg's); octree: the Alg's.
  Context(int n, Octree const& octree);
  ~Context() override;
  Context(Context const&) = delete;
  Context& operator=(Context const&) = delete;

private:
  friend class Alg;
  int m_n;
  VisitStamps m_marks;
  Array<int> m_result;
  OctreeBBoxIntersectIt m_it;
};

class ZO_GEOMALG_API Alg {
public:
  // The three must outlive the object unchanged.
  Alg(CompactMesh const& mesh, Octree const& octree, OctreeLines const& lines);
  ~Alg();
  Alg(Alg const&) = delete;
  Alg& operator=(Alg const&) = delete;

  // Builds the segment spheres and stores d; call before the queries, again to change d.
  void compute(float d);
  // A context for this Alg's segments and octree.
  zo::Reference<Context> allocContext();
  // The number of segments close to vertex, their indices at lines[0 ..) (the context's array,
  // overwritten by its next query). 0 before compute and for a vertex outside the mesh.
  int getCloseLines(Context& context, int vertex, int const*& lines);

private:
  CompactMesh const* m_mesh;
  Octree const* m_octree;
  OctreeLines const* m_lines;
  // Centre x, y, z and radius (the segment's full length) per segment.
  Array<float> m_spheres;
  float const* m_vertices;
  int const* m_lineIndices;
  int m_numLines;
  float m_d = 0.0f;
  float m_d2 = 0.0f;
  // The line table with gap lists, when the given one has none.
  OctreeLines* m_ownLines = nullptr;
};

} // namespace MeshLineProximity2

} // namespace zoGeom
