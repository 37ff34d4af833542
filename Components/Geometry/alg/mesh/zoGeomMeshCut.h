#pragma once

#include <deque>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/mesh/zoGeomMeshCurveTopology.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshPoint.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshCoord;

// The outcome of cutting a TopoMesh along curves: a status and, on failure, where the curves
// are wrong.
class ZO_GEOMALG_API TopoMeshCutResult {
public:
  enum Status { CutOk = 0, CurveEndInFace = 1, BadCurves = 2, CurveInsideFace = 3 };

  // Status 0, the zero coordinate (no face).
  TopoMeshCutResult() = default;

  explicit operator bool() const { return m_status == CutOk; }
  Status getStatus() const { return static_cast<Status>(m_status); }
  TopoMeshCoord const& getProblemPoint() const { return m_problem; }

  void setError(Status status) { m_status = status; }
  void setError(Status status, TopoMeshCoord const& point) {
    m_status = status;
    m_problem = point;
  }
  // The problem point becomes the face's centre: weights 1/3 each.
  void setError(Status status, TopoMeshFace face) {
    m_status = status;
    m_problem = TopoMeshCoord(face, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
  }

private:
  int m_status = CutOk;
  TopoMeshCoord m_problem;
};

// The outcome of cutting a compact mesh along curves; the problem point is a position.
class ZO_GEOMALG_API CompactMeshCutResult {
public:
  enum Status { CutOk = 0, CurveEndInFace = 1, BadCurves = 2, CurveInsideFace = 3, NoIPoints = 4 };

  // Status 0, the origin as problem point.
  CompactMeshCutResult() = default;

  explicit operator bool() const { return m_status == CutOk; }
  Status getStatus() const { return static_cast<Status>(m_status); }
  zoLinear::Point const& getProblemPoint() const { return m_problem; }

  void setError(Status status) { m_status = status; }
  void setError(Status status, zoLinear::Point const& point) {
    m_status = status;
    m_problem = point;
  }

private:
  int m_status = CutOk;
  zoLinear::Point m_problem;
};

// Opens the mesh along the topology's curves: new vertices where curves cross edges or lie in
// faces, faces split along the curves, the mesh split apart along them, polygons triangulated,
// slivers along the new boundary removed. After status 0 every curve point is a vertex point.
// Status 2 (no curves, or a curve of fewer than two points), 1 (a curve stops inside a face) and
// 3 (a curve piece stays inside one face) leave the mesh as it was.
// vertexRemoved: may be null; every vertex the clean-up deletes is sent on it while it lives.
// Prints "meshCut:  curves(%d) IPoints(%d) faces(%d)\n" and, after the checks passed the first
// status test, "  after: faces(%d)  %g s\n".
// Cost: proportional to the curve points and the faces they touch, plus walks over all vertices
// and faces.
ZO_GEOMALG_API TopoMeshCutResult meshCut(TopoMesh& mesh, MeshCurveTopology& topology,
                                         zoRTB::SignalArg<TopoMeshVertex>* vertexRemoved);

// Cuts the mesh's selected triangles (with the selected vertices) along curves of surface
// coordinates and writes the result back; statuses as above, and 4 when the curves yield no
// IPoint. Every status but 0 leaves the mesh and its selections as they were. Coordinates on
// triangles outside the selection are dropped, breaking their curve there.
// adjacency: meshAdjTris of the mesh as it is. tol: equality of positions, in the mesh's units.
// The problem point is the position of the failing coordinate, the origin when there is none.
ZO_GEOMALG_API CompactMeshCutResult meshCut(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                            std::deque<std::deque<MeshCoord>> const& curves,
                                            double tol);

} // namespace zoGeom
