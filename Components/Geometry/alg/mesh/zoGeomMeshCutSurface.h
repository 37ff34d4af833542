#pragma once

// Cutting a triangle mesh open into a topological disk, so that a closed or higher-genus surface
// can be flattened. makeDisk grows a breadth-first spanning tree of triangles from the fan of
// vertex 0, lists every edge the tree does not cross as two cut half-edges (mesh-boundary edges
// once), chains them, and splits every vertex on the cut into one copy per wedge of triangles
// between consecutive cut half-edges. Inputs are taken as consistently oriented manifold meshes;
// neighbours that disagree in orientation are treated as mesh-boundary edges.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshBoundaries;
class MeshCache;
struct MeshTriangle;

// One directed edge of a cut.
struct itineraryItem {
  // The triangle across the edge; -1 for a mesh-boundary edge.
  int otherTriangle;
  // The triangle owning the half-edge: its corners run from, then to.
  int triangle;
  int from;
  int to;
  // The indices that replace from and to after a cut; equal to them when created.
  int newFrom;
  int newTo;
};

// Stateless: every operation works on its arguments only. Fans are read from a MeshAdjTris in
// its stored order; next(v) and prev(v) are the corners after and before v in a triangle.
// Triangle indices in fans and items, and vertex indices, must be valid unless said otherwise.
class ZO_GEOMALG_API cutSurface {
public:
  // Cuts mesh to a disk: O(T log T) (the cut is stored in sorted tables, so chaining and wedge
  // probes cost O(valence) per half-edge). Every per-vertex array of a split vertex is copied to
  // its new copies. Sends one notice of type 1 without remap when a vertex was split.
  // Nothing changes when vertex 0 is in no triangle, when a corner lies outside [0, V), or when
  // the cut has no vertex with more than one wedge. At a vertex of the mesh boundary the open
  // side of its fan counts as a cut, so the end wedges stay apart; a boundary vertex that no
  // cut reaches is left whole.
  void makeDisk(CompactMesh& mesh);

  // Breadth-first tree from the fan of vertex 0; appends to out both half-edges of every edge the
  // tree does not cross, and every mesh-boundary half-edge once, with its owning triangle.
  // Only the connected part reached from vertex 0 is visited; nothing is appended when vertex 0
  // has no triangle.
  void findUnresolvedBoundary(zo::list<itineraryItem>& out, MeshTriangle* triangles,
                              int numTriangles, MeshAdjTris& adj);
  // The three neighbours of t across ab, bc, ca: unvisited ones are queued as
  // {neighbour, t, x, y, x, y}; an edge without a neighbour goes to out as {-1, t, x, y, x, y}.
  void checkNeighborhood(int t, MeshAdjTris const& adj, MeshTriangle* triangles, bool* visited,
                         zo::list<itineraryItem>& queue, zo::list<itineraryItem>& out);
  // neighbours[edge] = neighbour; queues {neighbour, t, corners[edge], corners[edge + 1 mod 3],
  // same two} when neighbour is not visited.
  void pushNeighbor(int edge, int neighbour, int t, int* corners, bool* visited, int* neighbours,
                    zo::list<itineraryItem>& queue);
  // Reorders the count triangles of fan into rotational order around v: each followed by its
  // neighbour across the edge from v to its corner before v; an open fan runs from one end to
  // the other. O(count^2).
  void sortFanTriangles(int v, int count, int* fan, MeshTriangle* triangles);
  // Moves the items of in, chained end to start, to out. A dead end turns back along its twin.
  // An empty in does nothing; where no item continues the chain (non-manifold input) chaining
  // stops and the remaining items stay in in.
  void sequenceEdges(zo::list<itineraryItem>& in, zo::list<itineraryItem>& out,
                     MeshTriangle* triangles, MeshAdjTris const& adj);
  // Splits the fan of v into wedges at the half-edges of cut leaving v (wedges replaced). A fan
  // that no listed half-edge splits is one wedge; the open side of a boundary fan splits it.
  void sortEdgePartitions(int v, zo::list<itineraryItem>& cut, MeshTriangle* triangles,
                          MeshAdjTris const& adj, zo::vector<zo::vector<int>>& wedges);
  // Sets probe.from to v and probe.to to the end of the probe edge of fan position k: next_k(v)
  // when the triangle before k (cyclically) holds that corner, else prev_k(v).
  void getFirstCCEdge(MeshTriangle* triangles, int v, int* fan, int k, int count,
                      itineraryItem& probe);
  // Whether some item of list has item's from and to. O(list length).
  bool listContainsEdge(itineraryItem& item, zo::list<itineraryItem>& list);
  // Inserts every item's from and to.
  void extractVertices(zo::list<itineraryItem>& list, zo::set<int>& vertices);
  // Splits every vertex of cut into one copy per wedge (the first wedge keeps the vertex), new
  // indices counted from the vertex count in ascending order of the vertices; copies every
  // per-vertex array and the selection bit of the source. Sends no notice.
  void processCut(zo::list<itineraryItem>& cut, MeshTriangle* triangles, MeshAdjTris const& adj,
                  CompactMesh& mesh);
  // Duplicates along a chain: an item whose from was the from of an earlier item gets a new
  // vertex as its newFrom and as the previous item's newTo; the first corner of the item's
  // triangle equal to from (to) takes newFrom (newTo). triangles: those of mesh.
  void updateVertReferences(zo::list<itineraryItem>& chain, MeshTriangle* triangles,
                            CompactMesh& mesh);
  // Cuts along one open path (each item's to is the next item's from): the triangles on one side
  // receive copies of the path's vertices; the ends are copied only on the mesh boundary, their
  // walks renaming the whole side up to the fan's open end. Every walk stops after one turn.
  // Sends no notice. Items with vertices outside [0, V) leave the mesh unchanged.
  void processSingleCurveCut(zo::list<itineraryItem>& curve, MeshTriangle* triangles,
                             MeshAdjTris const& adj, CompactMesh& mesh, MeshCache& cache);
  // Appends four items {0, 0, a, b, a, b}: a from vertex 0, b the first neighbour of a, then
  // a = b. Stops early at a vertex without neighbours (none for an empty mesh). The mesh is not
  // changed.
  void makeSingleCurveCut(zo::list<itineraryItem>& curve, CompactMesh& mesh, MeshCache& cache);
  // a[0] = b[0], a[1] = b[1] and a[2] = b[2].
  bool sameTriangle(int const* a, int const* b);
  // Writes corners rotated so that v comes first, keeping their cyclic order (when v is no
  // corner, starting with the third corner); returns out[2].
  int orientVertices(int v, int const* corners, int* out);
  // Whether v occurs in any loop of boundaries.
  bool boundaryVertex(MeshBoundaries boundaries, int v);
  // True when exactly one triangle of fan has its second and third corners equal to those of t,
  // in either order; v plays no part.
  bool boundaryTriangle(int t, MeshTriangle* triangles, int const* fan, int count, int v);
};

} // namespace zoGeom
