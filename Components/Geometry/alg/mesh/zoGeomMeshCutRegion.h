#pragma once

// Cutting a region with several boundary loops into pieces: cut lines along mesh edges connect
// every loop to other loops, each following the steepest ascent of a harmonic field that is 0 on
// the loop it starts from and 1 on the loops it may end on; the pieces are the faces flooded
// across every interior edge no cut line uses. The mesh is not changed.

#include "Base/zo/zoContainers.h"
#include "Base/zoUtil/zoUtilBitField.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zo {
class ImplBase;
}

namespace zoGeom {

class ZO_GEOMALG_API CutRegion {
public:
  // One end of a cut line on a loop: here indexes this loop's vertices, there the other loop's.
  struct CutEnd {
    int here;
    int there;
    int otherLoop;
  };
  // A boundary loop: the origins of its boundary half-edges in loop order, and its cut ends in
  // the order they were made.
  struct Loop {
    zo::vector<TopoMeshVertex> vertices;
    zo::vector<CutEnd> cutEnds;
  };

  // Records the mesh, which must outlive the object and stay unchanged, and its boundary loops.
  explicit CutRegion(TopoMesh const& mesh);
  virtual ~CutRegion();
  CutRegion(CutRegion const&) = delete;
  CutRegion& operator=(CutRegion const&) = delete;

  // Cuts and returns the pieces (pieces cleared first), in the order of their first faces.
  // False when some loop keeps at most one cut end and can reach no other loop.
  // O(cuts * (solver iterations * edges + boundary vertices^2)).
  bool cutIt(zo::vector<zo::unordered_set<TopoMeshFace>>& pieces);

  // The vertex's position in the mesh's vertex order after preprocess; -1 for a vertex without
  // one (before preprocess, foreign or deleted).
  int id(TopoMeshVertex v) const;
  bool onBoundary(TopoMeshVertex v) const;
  bool onCut(TopoMeshVertex v) const;
  // The field's value at the vertex (after setupScalarField); NaN for a vertex without an id.
  double value(TopoMeshVertex v) const;
  zo::vector<Loop> const& loops() const;

  // The steps of cutIt, callable one by one. preprocess resets every result of earlier steps.
  bool preprocess();
  // Fixes the loops' values (0 on source, 1 on targets, -0.1 for their cut vertices, 0 on the
  // others) and solves for the rest (doCG).
  void setupScalarField(int source, zoUtil::BitField const& targets);
  void doCG();
  // Steepest ascent along edges from start; end receives the last vertex. edge is not written.
  bool buildGradientLine(TopoMeshVertex start, TopoMeshVertex& end, TopoMeshEdge& edge);
  // The source loop's vertex with the steepest ascending edge (v null when none ascends).
  void findStartVertexOnBoundary(int loop, int& index, TopoMeshVertex& v);
  // A gradient line from the source loop (at index start, or the steepest vertex when start is
  // out of range); hitLoop and end name the other loop it reaches and its vertex there. False
  // when no line starts or it reaches no loop but the source.
  bool doGradientWalk(int source, int& hitLoop, int& start, int& end);
  bool buildCutSpecificTarget(int source, int target, int start);
  // Cuts from source to the nearest loop not in visited (vertex-to-vertex distance, the first
  // loop on ties) and marks it; false when no such loop exists or the cut fails.
  bool buildCutUnvisitedTarget(int source, int& target, zoUtil::BitField& visited);
  // Cuts from source to any other loop; excludeConnected leaves out loops it is already cut to.
  bool buildCutAnyTarget(int source, int& hit, bool excludeConnected);
  // Gives every loop at least two cut ends, chaining towards loop T; false when a loop cannot.
  bool finishOff(int T);
  void enumerateSubRegions(zo::vector<zo::unordered_set<TopoMeshFace>>& pieces);

private:
  zo::ImplBase* m_impl;
};

} // namespace zoGeom
