#pragma once

// Integral properties of a list of triangle meshes taken together: surface area, enclosed
// volume, the centroid of the surfaces and the first and second moments of the enclosed solid.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
struct MeshTriangle;
struct MeshVertex;

// Volumes and moments by the divergence theorem: a closed-form term per triangle times one
// component of its unnormalised normal. Meaningful for closed, consistently outward-oriented
// meshes, which is not tested. Each call reads the meshes' current arrays; triangles with a
// corner outside [0, V), and null entries of the list, are skipped. O(T) per call.
class ZO_GEOMALG_API MeshMassCalculator {
public:
  // Which normal component the moment operations integrate with.
  enum Axis { X = 0, Y = 1, Z = 2 };

  // Shares the meshes (the list is copied, the meshes are not).
  explicit MeshMassCalculator(zo::list<zo::Reference<CompactMesh>>& meshes);

  // Sum of meshArea over the meshes, each widened to double. 0 for an empty list.
  double calculateArea();
  // Enclosed volume, about the x centre of the meshes' joint box. 0 for an empty list.
  double calculateVolume();
  // The plain mean over the meshes of their area-weighted surface centroids (not weighted by
  // the meshes' areas). Meshes of zero or non-finite area are left out; the origin when none
  // is left.
  void calculateCentroid(double& x, double& y, double& z);
  // Adds the surface centroid of every mesh of non-zero, finite area to x, y, z (not cleared).
  void meshCentroid(double& x, double& y, double& z);
  // Integrals of x, y, z (first) or x^2, y^2, z^2 (second) over the enclosed solid, from the
  // terms along axis; the outputs are set to 0 first and stay 0 for an axis outside 0..2.
  void calculateFirstMom(double& mx, double& my, double& mz, Axis axis);
  void calculateSecondMom(double& sx, double& sy, double& sz, Axis axis);

  // Per-triangle terms: tri names three corners of vertices, unchecked. The moment terms are
  // added to the accumulators (coordinate sums and products in float, the rest in double).
  static void firstMomentTriX(MeshTriangle* tri, MeshVertex* vertices, double& mx, double& my,
                              double& mz);
  static void firstMomentTriY(MeshTriangle* tri, MeshVertex* vertices, double& mx, double& my,
                              double& mz);
  static void firstMomentTriZ(MeshTriangle* tri, MeshVertex* vertices, double& mx, double& my,
                              double& mz);
  static void secondMomentTriX(MeshTriangle* tri, MeshVertex* vertices, double& sx, double& sy,
                               double& sz);
  static void secondMomentTriY(MeshTriangle* tri, MeshVertex* vertices, double& sx, double& sy,
                               double& sz);
  static void secondMomentTriZ(MeshTriangle* tri, MeshVertex* vertices, double& sx, double& sy,
                               double& sz);
  // The triangle's volume term ((x0 + x1) + x2 - 3 xref) Nx / 6, in double.
  static double integrate(MeshTriangle* tri, MeshVertex* vertices, double const& xref);
  // Adds |N| (twice the area) to area2 and sets cx, cy, cz to |N| times the corners' mean.
  static void triangleCentroid(MeshTriangle* tri, MeshVertex* vertices, double& area2, double& cx,
                               double& cy, double& cz);

private:
  // meshCentroid, returning how many meshes it added.
  int addCentroids(double& x, double& y, double& z);

  zo::list<zo::Reference<CompactMesh>> m_meshes;
};

} // namespace zoGeom
