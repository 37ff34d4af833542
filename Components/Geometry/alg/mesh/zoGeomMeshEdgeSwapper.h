#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// Judge of edge flips on a TopoMesh. The flip of a half-edge e = A->B in (A, B, C), with twin
// B->A in (B, A, D), replaces AB by CD, giving (C, D, B) and (A, D, C).
//
// Every callback connected to the veto signal is asked about a candidate edge and may forbid the
// flip; callbacks are Function2Args<TopoMeshEdge, bool&> (the static criteria below through
// Function2ArgsGlobal, member functions through Function2ArgsMember). A callback sets the flag to
// true to veto and never sets it back. A swapper with nothing connected flips nothing.
class ZO_GEOMALG_API MeshEdgeSwapper {
public:
  using VetoFunction = zoRTB::Function2Args<TopoMeshEdge, bool&>;
  using VetoGlobal = zoRTB::Function2ArgsGlobal<TopoMeshEdge, bool&>;

  MeshEdgeSwapper();
  // Destroys the veto signal with its connections.
  virtual ~MeshEdgeSwapper();
  MeshEdgeSwapper(MeshEdgeSwapper const&) = delete;
  MeshEdgeSwapper& operator=(MeshEdgeSwapper const&) = delete;

  // Whether e may be flipped: false without a connected veto signal, for a half-edge without a
  // twin and for a null or deleted handle; otherwise every active callback is called in
  // connection order, its connection item locked around the call, and the answer is true unless
  // one of them vetoed (all are called, also after a veto).
  virtual bool shouldSwap(TopoMeshEdge e);

  // The veto signal, created on the first call; later calls return the same signal.
  zoRTB::SignalBase& getVetoSignal();
  // Destroys the veto signal and all its connections; the next getVetoSignal() makes a new one.
  void clearVetoSignal();

  // The static criteria, to connect to the veto signal or to call directly. Each reads the
  // quad of e and sets veto when the flip is to be refused; a half-edge without a twin (or a
  // null or deleted one) is vetoed.

  // Vetoes when both ends of e, or both corners opposite it, lie on the boundary.
  static void preserveBoundary(TopoMeshEdge e, bool& veto);
  // Vetoes when the signed dihedral angle across the quad changes by 2.5 degrees or more with
  // the flip, or when a triangle before or after it is degenerate.
  static void preserveFeatures(TopoMeshEdge e, bool& veto);
  // Vetoes when a triangle after the flip is degenerate or the two new normals are more than
  // 90 degrees apart.
  static void preventFoldover(TopoMeshEdge e, bool& veto);
  // The Delaunay test: vetoes unless the two angles opposite e sum to more than the two angles
  // opposite the new diagonal (equal sums veto).
  static void minimizeOppositeAngleSum(TopoMeshEdge e, bool& veto);

private:
  zoRTB::SignalBase* vetoSignal;
};

// Free functions: each returns the number of flips made and, when it is above 0, sends one
// TopoMeshModification::Topology notice through mesh.modified().

// One pass over the mesh's half-edges in list order, each interior edge taken once (from the
// half-edge whose twin has the higher handle).
ZO_GEOMALG_API int meshSwapEdgesOnce(TopoMesh& mesh, MeshEdgeSwapper& swapper);
// Passes until one flips nothing, but at most 1000: criteria that allow an edge and its flip
// alike (preserveFeatures or preventFoldover alone on a flat region) would flip for ever, while
// sweeps that end by themselves take a few dozen passes at most. Reaching the limit prints
// "meshSwapEdgesRepeatedly: stopped at the limit of 1000 passes\n"; nothing else is printed.
ZO_GEOMALG_API int meshSwapEdgesRepeatedly(TopoMesh& mesh, MeshEdgeSwapper& swapper);
// One pass over the set in its order, every half-edge with a twin tried (both halves of an
// edge, when both are in the set). Null, deleted and foreign handles are skipped.
ZO_GEOMALG_API int meshSwapEdgesOnce(TopoMesh& mesh,
                                     zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> const& edges,
                                     MeshEdgeSwapper& swapper);
// Passes of the set form, ending as the whole-mesh form does.
ZO_GEOMALG_API int
meshSwapEdgesRepeatedly(TopoMesh& mesh, zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> const& edges,
                        MeshEdgeSwapper& swapper);

} // namespace zoGeom
