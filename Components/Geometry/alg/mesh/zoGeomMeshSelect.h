#pragma once

#include <deque>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace zoGeom {

class BitVector;
class CompactMesh;
class MeshAdjTris;

// Converts and grows a triangle selection and a vertex selection of a compact mesh. Every
// operation first resizes the bit vectors it touches to the mesh's current counts; each is one
// linear pass. The mesh's arrays are read afresh by every operation.
// Triangles an adjacency row lists outside the mesh, and corners outside [0, V), are skipped.
// Single-threaded: two selectors must not edit the same bit vectors at once.
class ZO_GEOMALG_API MeshSelect {
public:
  // Edits the mesh's own triangle and vertex selections.
  MeshSelect(CompactMesh& mesh, MeshAdjTris const& adjTris);
  // Edits the caller's bit vectors (triangles first); the mesh's selections are left alone.
  MeshSelect(CompactMesh const& mesh, MeshAdjTris const& adjTris, BitVector& triangles,
             BitVector& vertices);

  // The edited bit vectors, resized to the mesh's counts.
  BitVector& getSelectedTriangles();
  BitVector& getSelectedVertices();

  // Sets in bits every triangle of the vertex's adjacency row. bits is not resized: triangles
  // past its end are skipped. A vertex outside the adjacency sets nothing. Silent.
  void selectTrisAdjacentToVert(int vertex, BitVector& bits);

  // Replaces the triangle selection by the triangles with at least minCount selected corners
  // (a repeated corner counts each time); minCount <= 0 selects every triangle.
  void selectTrianglesFromVertices(int minCount);
  // Replaces the triangle selection by the triangles with a selected corner.
  void selectAllTrianglesFromVertices();
  // Replaces the vertex selection by the corners of the selected triangles.
  void selectVerticesFromTriangles();
  // Adds the triangles sharing a vertex with a selected one: once (oneRing), or repeatedly until
  // every vertex-connected piece holding a selected triangle is selected.
  void selectTrianglesRecursive(bool oneRing);
  // Flips every triangle bit. Silent.
  void invertTriangleSelection();
  // Adds, for every valid coordinate, the triangles around the corner it lies on (within
  // tolerance), else around both ends of the edge it lies on, else around all three corners.
  // A coordinate whose triangle is not in the mesh is skipped. Silent.
  void selectAffectedTriangles(std::deque<MeshCoord> const& coords, double tolerance);
  // Lasso: adds the vertices whose projection by matrix (row vector times matrix, in float)
  // falls inside the polygon's x, y (z is ignored; the polygon is closed here).
  // Vertices at or behind the eye (projected w <= 0, or NaN) are never selected.
  // A polygon of fewer than three points selects nothing.
  void selectVertices(zoLinear::ProjMatrix const& matrix,
                      zo::vector<zoLinear::Point> const& polygon);

private:
  void resizeTriangles();
  void resizeVertices();

  CompactMesh const* m_mesh;
  MeshAdjTris const* m_adjTris;
  BitVector* m_selectedTriangles;
  BitVector* m_selectedVertices;
};

// The set bits below the mesh's counts as a subset, indices ascending. Bits past the mesh's
// counts are ignored.
ZO_GEOMALG_API zo::Reference<MeshSubset>
meshSubsetFromBits(CompactMesh const& mesh, BitVector const& triangles, BitVector const& vertices);
// meshSubsetFromBits over the mesh's own selections.
ZO_GEOMALG_API zo::Reference<MeshSubset> meshSubsetFromSelection(CompactMesh const& mesh);

} // namespace zoGeom
