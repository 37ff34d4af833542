#pragma once

// Gap lists of the octree tables: the items that cross space no leaf covers.
//
// A vertex octree has children only where vertices lie, and a table row (computeOctreeTris,
// meshOctreeLines) lists an item only in the leaves it meets, so the part of an item that lies in
// an absent child's space is in no row, and a search that takes its candidates from leaf rows
// alone misses it. The gap list of an inner node holds the items that meet the node's box outside
// its present children's boxes. A walk in gap mode (setGaps on OctreeBBoxIntersectIt,
// OctreeSphereIntersectIt, OctreeRayIntersectIt, OctreeIntersectIt, OctreeClosestIt) stops at the
// leaves and at the inner nodes with a gap list that meet its query, and
// table.getNodeItems(node, items) gives each stop's candidates. Every item that meets the query
// is among the candidates of the stops (proof at the top of the .cpp); an item may come from
// several stops, so callers that must test an item once keep their visit stamps.
//
// How the users take their candidates:
// - Ray tracers (single ray and four-ray packet): the single ray walks OctreeRayIntersectIt in
//   gap mode and tests the candidates of every stop as it tests a leaf's row. A hit found in a
//   gap list may lie anywhere in the node's box, so a nearest hit stays open until the walk has
//   passed it; the nearest-hit mode already visits every stop, and the any-hit mode may end at
//   the first hit as before. The packet walk, which prunes nodes that start beyond each ray's
//   hit so far, tests an inner node's gap list when it pops the node (the node passed the mask
//   test, so some ray enters its box before its best hit), then pushes the children.
// - Mesh/mesh and self intersection: a crossing point lies in a leaf's box or in the gap of the
//   deepest node whose box holds it, so both triangles are in that leaf's row or that node's gap
//   list. Self intersection tests the pairs within every row and within every gap list. Mesh/mesh
//   takes the first octree's leaves (OctreeLeafIterator) and its inner nodes with a gap list,
//   walks the second octree with the box of each one's items in gap mode, and tests the pairs of
//   the two candidate lists (stamps make each pair count once).
// - Line proximity and the closest point on lines: the box walk around the query (the segment's
//   box grown by the distance) runs in gap mode over the line table, or the region's triangle
//   table, and measures every stop's candidates; the distance test decides, the lists only
//   supply.
// - Circle intersection: each chord box walks in gap mode and every stop's candidate triangles
//   go through the plane and on-triangle tests as a leaf's row does.
// - The closest point on a mesh keeps its own corner reach (its comment says why); OctreeClosestIt
//   in gap mode gives a bound that needs none: a node's key is its box distance, which no point
//   of its gap items undercuts.
//
// Cost: on the bunny at leaf size 16 about 3 % of the triangles are in some gap list, and only
// an item that leaves the union of its corners' leaf boxes is walked down the tree at all; a walk
// in gap mode adds one table look-up per inner node it enters and the lists' items.

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class Octree;
class OctreeLines;
class OctreeTris;

// Builds the gap lists of tris, the triangle table of octree (built over mesh's vertices, in a
// root box that holds them, as the cache builds it), on the shared pool; the rows stay as they
// are. Each list is ascending. Triangles with a corner outside [0, V) or a non-finite coordinate
// are in no list. An octree with no voxel leaves tris as it was. O(T * depth), box tests only
// for triangles that leave their corners' leaves.
ZO_GEOMALG_API void computeOctreeGaps(CompactMesh const& mesh, Octree const& octree,
                                      OctreeTris& tris);

// The same for the line table (meshOctreeLines) and the mesh's line segments.
ZO_GEOMALG_API void computeOctreeGaps(CompactMesh const& mesh, Octree const& octree,
                                      OctreeLines& lines);

} // namespace zoGeom
