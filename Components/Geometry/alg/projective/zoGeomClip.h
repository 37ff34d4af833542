#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

class CompactMesh;
class PointMesh;

// Visibility of points, segments, strips and triangles in the canonical view volume
// -W <= X, Y, Z <= W, where (X, Y, Z, W) is the row vector (x, y, z, 1) times the matrix, in
// float. Single-threaded; an algorithm object serves one thread at a time.
namespace Clip {

// Outcode bits: 1 X < -W, 2 X > W, 4 Y < -W, 8 Y > W, 0x10 Z < -W, 0x20 Z > W; 0 inside.
struct Vertex {
  float x = 0, y = 0, z = 0, w = 0;
  int outcode = 0;
};

// Classification of a vertex set: 0 every vertex beyond one common face, 1 none inside but no
// common face, 2 at least one inside. n <= 0 (or a null array) gives 0.
ZO_GEOMALG_API int clipVertices(float const* vertices, int n, zoLinear::ProjMatrixFlt const& m);
ZO_GEOMALG_API int clipVertices(PointMesh const& mesh, zoLinear::ProjMatrixFlt const& m);

// Whether the point (three floats) is inside; points on a face are.
ZO_GEOMALG_API bool evaluatePoint(float const* point, zoLinear::ProjMatrixFlt const& m);

// Resizes out to n and fills clip coordinates and outcodes; returns the classification.
// earlyOut: at the first vertex inside, out is emptied and 2 returned at once.
ZO_GEOMALG_API int projectVertices(float const* vertices, int n, zoLinear::ProjMatrixFlt const& m,
                                   zo::vector<Vertex>& out, bool earlyOut);
ZO_GEOMALG_API int projectVertices(PointMesh const& mesh, zoLinear::ProjMatrixFlt const& m,
                                   zo::vector<Vertex>& out, bool earlyOut);

// Visibility of line segments. Without a callback it answers yes or no and stops at the first
// visible segment; with one it reports every visible segment, in clip coordinates (the
// callback's result is ignored). A segment with an endpoint inside is always visible.
class ZO_GEOMALG_API LineAlgorithm {
public:
  using LineFunc = bool (*)(void*, zoLinear::HPoint const&, zoLinear::HPoint const&);

  LineAlgorithm() = default;

  void setLineFunc(LineFunc func, void* user);

  // The edges (a, b), (b, c), (c, a) of each triangle, at most one reported per triangle (the
  // first found visible). No triangles: false.
  bool evaluateMesh(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m);
  // Independent segments of points 0-1, 2-3, ...; a last unpaired point is not read.
  bool evaluateSegments(float const* points, int n, zoLinear::ProjMatrixFlt const& m);
  // A line strip of points 0-1, 1-2, ...
  bool evaluateStrip(float const* points, int n, zoLinear::ProjMatrixFlt const& m);
  // The segment between projected vertices i and j; false when either is out of range.
  bool evaluateSegment(int i, int j);

  // Whether the line through a and b crosses the face coordinate axis = sign W (axis 0, 1, 2
  // for X, Y, Z) within the other two bounds, widened by a relative 1e-6.
  bool intersects(Vertex const& a, Vertex const& b, int axis, float sign);
  // The face of the one axis in mask (3 X, 12 Y, else Z) on a's side.
  bool intersectsFace(Vertex const& a, Vertex const& b, int mask);
  // The faces of the two axes in mask (15 X and Y, 60 Y and Z, 51 X and Z) on a's side.
  bool intersectsEdge(Vertex const& a, Vertex const& b, int mask);
  // The X, Y and Z faces on a's side.
  bool intersectsCorner(Vertex const& a, Vertex const& b);

  // The strip segment last evaluated by evaluateStrip (its first point); -1 after setLineFunc.
  int getStripSegment() const { return m_stripSegment; }

private:
  // Segments (k - 1, k) for odd k, or for every k of a strip.
  bool evaluateRun(float const* points, int n, zoLinear::ProjMatrixFlt const& m, bool strip);

  zo::vector<Vertex> m_vertices;
  LineFunc m_func = nullptr;
  void* m_user = nullptr;
  int m_stripSegment = -1;
};

// Clipping of a mesh's triangles to the view volume, each clipped polygon handed to a callback
// as a fan in clip coordinates, with the UVs of the fan triangle's corners through getUVs.
class ZO_GEOMALG_API TriangleAlgorithm {
public:
  using TriangleFunc = bool (*)(void*, zoLinear::HPoint const&, zoLinear::HPoint const&,
                                zoLinear::HPoint const&);

  TriangleAlgorithm() = default;

  // The callback returns whether to go on: false stops the fan and the mesh loop.
  void setTriangleFunc(TriangleFunc func, void* user);
  void setSelectedTrianglesOnly(bool only) { m_selectedOnly = only; }
  void setCullFaces(bool front, bool back) {
    m_cullFront = front;
    m_cullBack = back;
  }
  void setClockwiseFront(bool clockwise) { m_clockwiseFront = clockwise; }

  // The UVs of the current fan triangle's corners (meaningful in the callback of a mesh with UVs).
  void getUVs(MeshUV& a, MeshUV& b, MeshUV& c) const;

  // Decides front-facing and culled for the 2D (x, y) triangle a, b, c, stores both and returns
  // culled. The culled flag is read by the evaluations until the next call.
  bool cullFace(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                zoLinear::PointFlt const& c);
  bool isLastFrontFacing() const { return m_lastFrontFacing; }

  // One triangle of the projected vertices: false when clipped away or out of range, else not
  // last-culled.
  bool evaluateTriangle(int i, int j, int k);
  // All triangles, or the selected ones; the mesh must stay alive and unchanged during the call.
  bool evaluateMesh(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m);
  // The triangle being evaluated by evaluateMesh.
  int getTriangle() const { return m_triangle; }

private:
  zo::vector<Vertex> m_vertices;
  TriangleFunc m_func = nullptr;
  void* m_user = nullptr;
  unsigned long long m_mask = 15;
  MeshUV const* m_uvs = nullptr;
  MeshUV m_fanUVs[3];
  int m_triangle = 0;
  bool m_selectedOnly = false;
  bool m_clockwiseFront = false;
  bool m_cullFront = false;
  bool m_cullBack = false;
  bool m_lastFrontFacing = false;
  bool m_lastCulled = false;
  bool m_continue = true;
};

} // namespace Clip

} // namespace zoGeom
