// Primitive surfaces written into compact meshes: rectangles, an L-shaped corner, boxes, disks,
// latitude-longitude spheres, annular arcs, parametric-plane squares and convex polygons.
// Every builder is O(output size). Vertex orders, triangle orders and the float/double mix of
// each computation are fixed, so the results are reproducible bit for bit.

#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"

#include <cmath>

#include "Geometry/alg/mesh/zoGeomMeshPrimitivesPrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using detail::kMaxElements;
using detail::kPi;
using detail::validAxis;

// Zero-filled normals: allocNormalArray keeps old values when the array exists.
MeshNormal* zeroedNormals(CompactMesh& mesh) {
  MeshNormal* normals = mesh.allocNormalArray();
  // Callers write just the component along their own axis, so the other two must already be zero.
  // The count is taken from the mesh, so the vertex array has to be resized before this runs.
  for (int i = 0, n = mesh.getNumVertices(); i < n; ++i)
    normals[i] = MeshNormal();
  return normals;
}

} // namespace

// Builds four vertices and two triangles in the plane where coordinate axis equals c. Invalid
// arguments return before the first resize and leave the mesh as it was. The triangles wind
// counterclockwise seen from the positive axis side, matching the normals, when both ranges
// ascend.
void constructRectangle(float const* range1, float const* range2, float c, int axis,
                        CompactMesh& mesh, bool uvs, float const* uRange, float const* vRange) {
  if (!validAxis(axis) || !range1 || !range2 || (uvs && (!uRange || !vRange)))
    return;
  // Cyclic order keeps a1, a2, axis right-handed, which the winding depends on: axis 1 gives a1 =
  // 2 and a2 = 0.
  int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  mesh.resizeVertexArray(4);
  mesh.resizeTriangleArray(2);
  MeshNormal* normals = zeroedNormals(mesh);
  MeshVertex* v = mesh.getVertices();
  // Bit 0 of i picks the end of range1 and bit 1 the end of range2, so vertex 2 lies at
  // (range1[0], range2[1]). The UV loop uses the same bits, which keeps u along a1 and v along a2.
  for (int i = 0; i < 4; ++i) {
    v[i][a1] = range1[i & 1];
    v[i][a2] = range2[(i >> 1) & 1];
    v[i][axis] = c;
    normals[i][axis] = 1.0f;
  }
  if (uvs) {
    MeshUV* uv = mesh.allocUVArray();
    for (int i = 0; i < 4; ++i)
      uv[i].set(uRange[i & 1], vRange[(i >> 1) & 1]);
  }
  MeshTriangle* t = mesh.getTriangles();
  t[0].set(0, 1, 2);
  t[1].set(3, 2, 1);
}

void constructRectangle(float const* range1, float const* range2, float c, int axis,
                        CompactMesh& mesh, bool uvs) {
  float const unit[2] = {0.0f, 1.0f};
  constructRectangle(range1, range2, c, axis, mesh, uvs, unit, unit);
}

void constructSquare(float const* range, float c, int axis, CompactMesh& mesh, bool uvs) {
  constructRectangle(range, range, c, axis, mesh, uvs);
}

// Builds the rectangle minus its low-x, low-y part: corner is the inner corner of the L, and the
// missing piece spans X0 to Cx and Y0 to Cy. The shape holds for a corner inside the ranges.
void constructRectangularCorner(float const* xRange, float const* yRange, float const* corner,
                                CompactMesh& mesh, bool uvs, float const* uRange,
                                float const* vRange) {
  if (!xRange || !yRange || !corner || (uvs && (!uRange || !vRange)))
    return;
  float const X0 = xRange[0], X1 = xRange[1], Y0 = yRange[0], Y1 = yRange[1];
  float const Cx = corner[0], Cy = corner[1];
  mesh.resizeVertexArray(6);
  mesh.resizeTriangleArray(4);
  MeshVertex* v = mesh.getVertices();
  v[0].set(Cx, Y0, 0.0f);
  v[1].set(X1, Y0, 0.0f);
  v[2].set(X1, Y1, 0.0f);
  v[3].set(X0, Y1, 0.0f);
  v[4].set(X0, Cy, 0.0f);
  v[5].set(Cx, Cy, 0.0f);
  MeshNormal* normals = mesh.allocNormalArray();
  for (int i = 0; i < 6; ++i)
    normals[i].set(0.0f, 0.0f, 1.0f);
  // Vertex 5, the inner corner, sees the whole L, so a fan from it covers the shape with four
  // triangles, (5, 0, 1) to (5, 3, 4). Vertices 0 to 4 run counterclockwise, giving the +z side
  // that the normals state.
  MeshTriangle* t = mesh.getTriangles();
  for (int k = 0; k < 4; ++k)
    t[k].set(5, k, k + 1);
  if (uvs) {
    float const U0 = uRange[0], U1 = uRange[1], V0 = vRange[0], V1 = vRange[1];
    // A degenerate range would divide 0 by 0: its corner maps to the low UV.
    float const uc = X1 != X0 ? (Cx - X0) / (X1 - X0) * (U1 - U0) + U0 : U0;
    float const vc = Y1 != Y0 ? (Cy - Y0) / (Y1 - Y0) * (V1 - V0) + V0 : V0;
    MeshUV* uv = mesh.allocUVArray();
    uv[0].set(uc, V0);
    uv[1].set(U1, V0);
    uv[2].set(U1, V1);
    uv[3].set(U0, V1);
    uv[4].set(U0, vc);
    uv[5].set(uc, vc);
  }
}

void constructRectangularCorner(float const* xRange, float const* yRange, float const* corner,
                                CompactMesh& mesh, bool uvs) {
  float const unit[2] = {0.0f, 1.0f};
  constructRectangularCorner(xRange, yRange, corner, mesh, uvs, unit, unit);
}

void constructCuboid(float const (*ranges)[2], CompactMesh& mesh) {
  if (!ranges)
    return;
  // Corner code c names the box corner (x[c & 1], y[(c >> 1) & 1], z[(c >> 2) & 1]); four
  // codes per face, ordered so that (2, 1, 0) and (1, 2, 3) face outward.
  static int const kCorners[24] = {1, 5, 3, 7, 4, 0, 6, 2, 2, 3, 6, 7,
                                   4, 5, 0, 1, 5, 4, 7, 6, 0, 1, 2, 3};
  // Corners are not shared between faces, since each face needs its own normal: 6 faces of 4
  // vertices.
  mesh.resizeVertexArray(24);
  mesh.resizeTriangleArray(12);
  MeshNormal* normals = zeroedNormals(mesh);
  MeshVertex* v = mesh.getVertices();
  for (int i = 0; i < 24; ++i) {
    int const c = kCorners[i];
    v[i].set(ranges[0][c & 1], ranges[1][(c >> 1) & 1], ranges[2][(c >> 2) & 1]);
    // Faces come in pairs per axis, high side first, so i / 8 is the axis and i % 8 the side. For
    // i = 13 the code is 5, the corner (x[1], y[0], z[1]), and the normal is -y. Reordering
    // kCorners would break this link.
    normals[i][i / 8] = (i % 8) < 4 ? 1.0f : -1.0f;
  }
  MeshTriangle* t = mesh.getTriangles();
  for (int f = 0; f < 6; ++f) {
    t[2 * f].set(4 * f + 2, 4 * f + 1, 4 * f);
    t[2 * f + 1].set(4 * f + 1, 4 * f + 2, 4 * f + 3);
  }
}

void constructCube(float const* range, CompactMesh& mesh) {
  if (!range)
    return;
  float const ranges[3][2] = {{range[0], range[1]}, {range[0], range[1]}, {range[0], range[1]}};
  constructCuboid(ranges, mesh);
}

// Builds a fan of n triangles around a centre vertex at index 0, with the rim at 1 to n. The limit
// on n leaves room for the centre, as n + 1 vertices are made.
void constructDisk(zoLinear::Point const& centre, float radius, int axis, int n,
                   CompactMesh& mesh) {
  if (!validAxis(axis) || n < 1 || n > kMaxElements - 1)
    return;
  int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  detail::CentreFlt const centreFlt(centre);
  float const* const c = centreFlt.c;
  mesh.resizeVertexArray(n + 1);
  mesh.resizeTriangleArray(n);
  MeshNormal* normals = zeroedNormals(mesh);
  MeshUV* uv = mesh.allocUVArray();
  MeshVertex* v = mesh.getVertices();
  float const step = static_cast<float>(2.0 * kPi / n);
  v[0].set(c[0], c[1], c[2]);
  uv[0].set(0.5f, 0.5f);
  for (int i = 1; i <= n; ++i) {
    float const theta = static_cast<float>(i) * step;
    float const cs = std::cos(theta), sn = std::sin(theta);
    v[i][a1] = radius * cs + c[a1];
    v[i][a2] = radius * sn + c[a2];
    v[i][axis] = c[axis];
    // Maps the unit circle into the UV square around (0.5, 0.5), independent of radius and centre.
    uv[i].set(cs * 0.5f + 0.5f, sn * 0.5f + 0.5f);
  }
  for (int i = 0; i <= n; ++i)
    normals[i][axis] = 1.0f;
  MeshTriangle* t = mesh.getTriangles();
  // The last triangle returns to vertex 1 instead of using a duplicate rim vertex: for n = 4 it is
  // (0, 4, 1).
  for (int i = 1; i <= n; ++i)
    t[i - 1].set(0, i, i < n ? i + 1 : 1);
}

// Vertices 0 and 1 are the poles, followed by R rings of n vertices each from top to bottom. The
// smallest case, b = 1, is an octahedron with one ring, 6 vertices and 8 triangles.
void constructSphere(zoLinear::Point const& centre, float radius, int b, CompactMesh& mesh) {
  // 16b^2 - 8b triangles: 16 769 024 for b = 1024, over 2^24 from b = 1025 on.
  if (b < 1 || b > 1024)
    return;
  int const n = 4 * b;     // vertices per ring
  int const R = 2 * b - 1; // rings
  float const cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y),
              cz = static_cast<float>(centre.z);
  mesh.resizeVertexArray(R * n + 2);
  mesh.resizeTriangleArray(2 * R * n);
  MeshNormal* normals = mesh.allocNormalArray();
  MeshVertex* v = mesh.getVertices();
  // One step serves both angles: 2b steps lead from pole to pole and 4b steps go round a ring. For
  // b = 2 it is 45 degrees, with rings at 45, 90 and 135.
  double const delta = kPi / static_cast<double>(2.0f * static_cast<float>(b));
  v[0].set(cx, cy, static_cast<float>(centre.z + radius));
  normals[0].set(0.0f, 0.0f, 1.0f);
  v[1].set(cx, cy, static_cast<float>(centre.z - radius));
  normals[1].set(0.0f, 0.0f, -1.0f);
  double phi = 0.0;
  for (int k = 0; k < R; ++k) {
    // Both angles are summed step by step; computing k * delta instead would change the low bits
    // of the output.
    phi += delta;
    double const sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    double theta = 0.0;
    for (int j = 0; j < n; ++j) {
      int const i = 2 + k * n + j;
      // With sine in x and cosine in y, theta runs clockwise seen from +z. The triangles below
      // therefore go from j to j - 1 to face outward.
      normals[i].set(static_cast<float>(std::sin(theta) * sinPhi),
                     static_cast<float>(std::cos(theta) * sinPhi), static_cast<float>(cosPhi));
      v[i].set(radius * normals[i].x + cx, radius * normals[i].y + cy, radius * normals[i].z + cz);
      theta += delta;
    }
  }
  MeshTriangle* t = mesh.getTriangles();
  // Adding n before the modulo lets j - 1 be passed for j = 0: -1 wraps to n - 1.
  auto ring = [n](int k, int j) { return 2 + k * n + (j + n) % n; };
  int m = 0;
  for (int j = 0; j < n; ++j)
    t[m++].set(0, ring(0, j), ring(0, j - 1));
  // Each quad between neighbouring rings is split along the diagonal from (k, j - 1) to (k + 1,
  // j). With a single ring this loop does nothing and the two caps meet directly.
  for (int k = 0; k + 1 < R; ++k) {
    for (int j = 0; j < n; ++j) {
      t[m++].set(ring(k, j - 1), ring(k, j), ring(k + 1, j));
      t[m++].set(ring(k, j - 1), ring(k + 1, j), ring(k + 1, j - 1));
    }
  }
  for (int j = 0; j < n; ++j)
    t[m++].set(ring(R - 1, j), 1, ring(R - 1, j - 1));
}

// Sets up the parts that depend on n alone, UVs and triangles, and leaves positions and normals to
// updateAnnularArc. The lower bound on n also keeps the division by n - 1 valid.
void constructAnnularArc(float radius1, float radius2, double sweep, int n, CompactMesh& mesh) {
  if (n < 2 || n > kMaxElements / 2)
    return;
  mesh.resizeVertexArray(2 * n);
  mesh.allocNormalArray();
  MeshUV* uv = mesh.allocUVArray();
  mesh.resizeTriangleArray(2 * n - 2);
  float const s = 1.0f / static_cast<float>(n - 1);
  for (int k = 0; k < n; ++k) {
    uv[2 * k].set(static_cast<float>(k) * s, 0.0f);
    uv[2 * k + 1].set(static_cast<float>(k) * s, 1.0f);
  }
  MeshTriangle* t = mesh.getTriangles();
  for (int k = 0; k + 1 < n; ++k) {
    t[2 * k].set(2 * k, 2 * k + 2, 2 * k + 1);
    t[2 * k + 1].set(2 * k + 1, 2 * k + 2, 2 * k + 3);
  }
  // Must come last: the update checks the vertex and triangle counts and returns without writing
  // positions if they do not fit.
  updateAnnularArc(radius1, radius2, sweep, mesh);
}

// Reshapes an existing strip in place, keeping its triangles and UVs. Even vertices lie on radius1
// and odd ones on radius2. A mesh whose counts do not fit such a strip is left unchanged.
void updateAnnularArc(float radius1, float radius2, double sweep, CompactMesh& mesh) {
  int const V = mesh.getNumVertices();
  if (V < 4 || V % 2 != 0 || mesh.getNumTriangles() != V - 2)
    return;
  // i advances by 2, so the sweep is divided by V - 2 and not by the number of segments. With V =
  // 6 and a sweep of pi the step is pi / 4, and the pairs fall at 0, pi / 2 and pi.
  float const step = static_cast<float>(sweep / (V - 2));
  MeshVertex* v = mesh.getVertices();
  for (int i = 0; i < V; i += 2) {
    float const theta = static_cast<float>(i) * step;
    float const cs = std::cos(theta), sn = std::sin(theta);
    v[i].set(radius1 * cs, radius1 * sn, 0.0f);
    v[i + 1].set(radius2 * cs, radius2 * sn, 0.0f);
  }
  MeshNormal* normals = mesh.allocNormalArray();
  // With radius1 below radius2, a positive sweep makes the strip's triangles wind clockwise seen
  // from +z, hence the -z normal; a negative sweep mirrors them.
  float const nz = sweep >= 0.0 ? -1.0f : 1.0f;
  for (int i = 0; i < V; ++i)
    normals[i].set(0.0f, 0.0f, nz);
  // Sent after both arrays hold their new values; the normals are marked as well because the sign
  // of the sweep can turn them.
  MeshModification change(&mesh, MeshModification::Positions);
  change.normalsModified();
  mesh.modified(change);
}

void constructRectangle(zoLinear::ParamPlane const& plane, CompactMesh& mesh) {
  // These corners run round the square, unlike the bit order of the axis-aligned overload, so the
  // triangles split it along the diagonal from 0 to 2.
  static double const kUV[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
  mesh.resizeVertexArray(4);
  mesh.resizeTriangleArray(2);
  MeshNormal* normals = mesh.allocNormalArray();
  MeshUV* uv = mesh.allocUVArray();
  MeshVertex* v = mesh.getVertices();
  double const n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
  for (int i = 0; i < 4; ++i) {
    zoLinear::Point const p = plane.eval(kUV[i][0], kUV[i][1]);
    double const xyz[3] = {p.x, p.y, p.z};
    v[i].set(xyz);
    uv[i].set(kUV[i][0], kUV[i][1]);
    normals[i].set(n);
  }
  MeshTriangle* t = mesh.getTriangles();
  t[0].set(0, 1, 2);
  t[1].set(2, 3, 0);
}

// Fans the boundary from its first point in the plane z = 0, which covers the polygon correctly
// because it is convex. Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4), and the winding
// follows the boundary's direction. Fewer than three points give a mesh with vertices but no
// triangles.
zo::Reference<CompactMesh> constructPolygonFromConvexBoundary(Polyline2d const& boundary) {
  int const V = boundary.getNumVertices();
  zo::Reference<CompactMesh> mesh(new CompactMesh(V));
  MeshVertex* v = mesh->getVertices();
  for (int i = 0; i < V; ++i) {
    zoLinear::Point2 const& p = boundary.getPoint(i);
    v[i].set(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
  }
  if (V >= 3) {
    mesh->resizeTriangleArray(V - 2);
    MeshTriangle* t = mesh->getTriangles();
    for (int k = 0; k + 2 < V; ++k)
      t[k].set(0, k + 1, k + 2);
  }
  return mesh;
}

// Overwrites the normal of each vertex with one shared value, converted once before the loop.
// Vertices added later are not covered.
void addUniformNormals(CompactMesh& mesh, zoLinear::Vector const& direction) {
  zoLinear::Normal const d(direction);
  MeshNormal* normals = mesh.allocNormalArray();
  MeshNormal const value(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
  for (int i = 0, n = mesh.getNumVertices(); i < n; ++i)
    normals[i] = value;
}

} // namespace zoGeom
