// Primitive line meshes: box edges, segments, arcs, circles, infinite lines and polylines.
// Every builder is O(output size) with fixed vertex and index orders.

#include "Geometry/alg/mesh/zoGeomMeshLinePrimitives.h"

#include <climits>
#include <cmath>

#include "Geometry/alg/mesh/zoGeomMeshPrimitivesPrivate.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

using detail::kMaxElements;
using detail::kPi;
using detail::validAxis;

// One float per vertex under name, value k for vertex k.
void setScalarAttribute(CompactMesh& mesh, char const* name, float const* values) {
  MeshAttributes* a = mesh.allocAttributes(zoString::CString(name), 1);
  float* data = a->getData();
  for (int k = 0, n = mesh.getNumVertices(); k < n; ++k)
    data[k] = values[k];
}

// A new mesh of V vertices with one line strip 0, 1, ..., V - 1 (0 again at the end when closed);
// pointAt(k, xyz) gives the position of point k.
template <class PointAt>
zo::Reference<CompactMesh> makeLineStrip(int count, bool closed, PointAt pointAt) {
  if (count < 2 || (closed && count == INT_MAX))
    return zo::Reference<CompactMesh>();
  int const V = closed ? count + 1 : count;
  zo::Reference<CompactMesh> mesh(new CompactMesh(V));
  MeshVertex* v = mesh->getVertices();
  for (int k = 0; k < count; ++k)
    pointAt(k, v[k]);
  if (closed)
    v[V - 1] = v[0];
  mesh->resizeLineStripArrays(V, 1);
  mesh->getLineStripLengths()[0] = V;
  int* points = mesh->getLineStripPoints();
  for (int k = 0; k < V; ++k)
    points[k] = k;
  if (closed)
    points[V - 1] = 0;
  mesh->getLineStrips().clearRowStarts();
  return mesh;
}

} // namespace

void constructBoxEdgeLineStrips(BoundingBox const& box, CompactMesh& mesh) {
  // Four open strips that together run along each of the twelve edges once.
  static int const kStrips[16] = {0, 1, 5, 7, 2, 0, 4, 5, 1, 3, 2, 6, 3, 7, 6, 4};
  mesh.resizeVertexArray(8);
  MeshVertex* v = mesh.getVertices();
  for (int i = 0; i < 8; ++i)
    v[i].set(box[(i & 1) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 4) ? 5 : 2]);
  mesh.resizeLineStripArrays(16, 4);
  int* lengths = mesh.getLineStripLengths();
  for (int s = 0; s < 4; ++s)
    lengths[s] = 4;
  int* points = mesh.getLineStripPoints();
  for (int k = 0; k < 16; ++k)
    points[k] = kStrips[k];
  mesh.getLineStrips().clearRowStarts();
}

void constructLineSegment(zoLinear::Point const& p0, zoLinear::Point const& p1, CompactMesh& mesh) {
  mesh.resizeLineArray(1);
  mesh.resizeVertexArray(2);
  MeshVertex* v = mesh.getVertices();
  v[0].set(static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p0.z));
  v[1].set(static_cast<float>(p1.x), static_cast<float>(p1.y), static_cast<float>(p1.z));
  mesh.getLines()[0].set(0, 1);
}

void constructLineSegment(zoLinear::ParamLine const& line, CompactMesh& mesh, float t0, float t1) {
  constructLineSegment(line.origin, line.origin + line.direction, mesh);
  float const t[2] = {t0, t1};
  setScalarAttribute(mesh, "T", t);
}

void constructArc(zoLinear::Point const& centre, float radius, float start, float end, int axis,
                  int segmentsPerHalfTurn, CompactMesh& mesh) {
  if (!validAxis(axis))
    return;
  float const sweep = end - start;
  double const count = static_cast<double>(sweep) / kPi * segmentsPerHalfTurn;
  if (count >= static_cast<double>(kMaxElements))
    return;
  // Negative and NaN counts (end below start, or non-finite angles) give no lines.
  int const n = count >= 1.0 ? static_cast<int>(count) : 0;
  int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  detail::CentreFlt const centreFlt(centre);
  float const* const c = centreFlt.c;
  mesh.resizeLineArray(n);
  mesh.resizeVertexArray(n + 1);
  MeshVertex* v = mesh.getVertices();
  MeshLine* lines = mesh.getLines();
  auto place = [&](MeshVertex& p, double theta) {
    p[a1] = static_cast<float>(std::cos(theta) * radius) + c[a1];
    p[a2] = c[a2] + static_cast<float>(std::sin(theta) * radius);
    p[axis] = c[axis];
  };
  if (n > 0) {
    float const step = sweep / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      place(v[i], static_cast<double>(static_cast<float>(i) * step + start));
      lines[i].set(i, i + 1);
    }
  }
  place(v[n], static_cast<double>(end));
}

void constructCircle(zoLinear::Point const& centre, float radius, int axis, int n,
                     CompactMesh& mesh) {
  if (!validAxis(axis) || n < 1 || n > kMaxElements - 1)
    return;
  int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  detail::CentreFlt const centreFlt(centre);
  float const* const c = centreFlt.c;
  mesh.resizeVertexArray(n + 1);
  MeshUV* uv = mesh.allocUVArray();
  mesh.resizeLineStripArrays(n + 1, 1);
  mesh.getLineStripLengths()[0] = n + 1;
  int* points = mesh.getLineStripPoints();
  MeshVertex* v = mesh.getVertices();
  float const step = static_cast<float>(2.0 * kPi / n);
  for (int i = 0; i < n; ++i) {
    float const theta = static_cast<float>(i) * step;
    float const cs = std::cos(theta), sn = std::sin(theta);
    v[i][a1] = radius * cs + c[a1];
    v[i][a2] = radius * sn + c[a2];
    v[i][axis] = c[axis];
    uv[i].set(cs * 0.5f + 0.5f, sn * 0.5f + 0.5f);
    points[i] = i;
  }
  v[n] = v[0];
  uv[n] = uv[0];
  points[n] = n;
  mesh.getLineStrips().clearRowStarts();
}

zo::Reference<CompactMesh> constructInfiniteLine(zoLinear::Line const& line) {
  zo::Reference<CompactMesh> mesh(new CompactMesh(3));
  mesh->resizeLineArray(2);
  MeshLine* lines = mesh->getLines();
  lines[0].set(0, 1);
  lines[1].set(1, 2);
  zoLinear::Point const ends[3] = {(-line.direction).asPoint(), line.origin,
                                   line.direction.asPoint()};
  MeshVertex* v = mesh->getVertices();
  for (int i = 0; i < 3; ++i)
    v[i].set(static_cast<float>(ends[i].x), static_cast<float>(ends[i].y),
             static_cast<float>(ends[i].z));
  float const w[3] = {0.0f, 1.0f, 0.0f};
  setScalarAttribute(*mesh, "W", w);
  return mesh;
}

zo::Reference<CompactMesh> constructLineStrip(zo::vector<zoLinear::Point> const& points,
                                              bool closed) {
  int const count = points.size() > std::size_t(INT_MAX) ? 0 : static_cast<int>(points.size());
  return makeLineStrip(count, closed, [&](int k, MeshVertex& v) {
    double const xyz[3] = {points[k].x, points[k].y, points[k].z};
    v.set(xyz);
  });
}

zo::Reference<CompactMesh> constructLineStrip(zo::vector<zoLinear::Point2> const& points,
                                              bool closed) {
  int const count = points.size() > std::size_t(INT_MAX) ? 0 : static_cast<int>(points.size());
  return makeLineStrip(count, closed, [&](int k, MeshVertex& v) {
    v.set(static_cast<float>(points[k].x), static_cast<float>(points[k].y), 0.0f);
  });
}

zo::Reference<CompactMesh> constructLineStrip(zo::vector<zoLinear::Point2Flt> const& points,
                                              bool closed) {
  int const count = points.size() > std::size_t(INT_MAX) ? 0 : static_cast<int>(points.size());
  return makeLineStrip(count, closed,
                       [&](int k, MeshVertex& v) { v.set(points[k].x, points[k].y, 0.0f); });
}

} // namespace zoGeom
