// Primitive half-edge meshes: a rectangle as one quadrilateral, a quadrilateral cube and a
// quad-dominant sphere refined from an octahedron.
//
// Faces allocated on a TopoMesh come without twins, so the closed shapes pair every half-edge
// a -> b with the half-edge b -> a themselves (pairOpposites). That keeps the pairing exact in
// direction and sends no notice, so each builder sends the one notice it owes (or none).
// One refinement level costs O(F) edits, each O(corner count); the faces multiply by 4 per level.

#include "Geometry/alg/mesh/zoGeomTopoMeshPrimitives.h"

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

inline bool validAxis(int axis) { return axis >= 0 && axis <= 2; }

// Level 10 has 24 * 4^9 (about 6.3 million) faces and 25 million half-edges, about 1.5 GB of
// mesh built in several seconds; each further level would take 4 times as much of both.
constexpr int kMaxOctahedronLevels = 10;

// Pairs every twinless half-edge a -> b with a twinless half-edge b -> a, if there is one.
// Cost: the sum over half-edges of their origin's valence.
void pairOpposites(TopoMesh& mesh) {
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList()) {
    if (e.twin())
      continue;
    TopoMeshVertex const a = e.origin(), b = e.destination();
    for (TopoMeshEdgeVertexIterator it(b); TopoMeshEdge h = it.next();) {
      if (h.destination() == a && !h.twin()) {
        mesh.setTwins(e, h);
        break;
      }
    }
  }
}

// Splits every face of k corners into k quadrilaterals (corner, edge midpoint, centroid, edge
// midpoint) and appends the new vertices to created: the centroids in face order, then the
// midpoints in ascending order of the half-edge kept per edge.
void subdivideOnce(TopoMesh& mesh, zo::vector<TopoMeshVertex>& created) {
  zo::vector<TopoMeshFace> faces;
  faces.reserve(static_cast<std::size_t>(mesh.numFaces()));
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    faces.push_back(f);
  // One half-edge per edge, the first of each pair in list (= handle) order.
  zo::vector<TopoMeshEdge> edges;
  edges.reserve(static_cast<std::size_t>(mesh.numEdges()));
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
    if (!e.twin() || e.id() < e.twin().id())
      edges.push_back(e);

  std::size_t const firstCentroid = created.size();
  for (TopoMeshFace f : faces)
    created.push_back(mesh.subdivideFace(f, f.centroid()));
  // The spokes from each centroid to the old corners go once the edges are split.
  zo::vector<TopoMeshEdge> spokes;
  for (std::size_t i = firstCentroid; i < created.size(); ++i)
    for (TopoMeshEdgeVertexIterator it(created[i], false); TopoMeshEdge h = it.next();)
      spokes.push_back(h);

  for (TopoMeshEdge e : edges) {
    // Each side of e is now a fan triangle whose third corner is its face's centroid.
    TopoMeshEdge const t = e.twin();
    TopoMeshFace const fe = e.face();
    TopoMeshVertex const ce = e.prev().origin();
    TopoMeshFace const ft = t ? t.face() : TopoMeshFace();
    TopoMeshVertex const ct = t ? t.prev().origin() : TopoMeshVertex();
    zoLinear::Point const mid = zoLinear::combine(e.origin().point(), e.destination().point());
    TopoMeshVertex const m = mesh.subdivideEdge(e, mid);
    created.push_back(m);
    mesh.subdivideFace(fe, ce, m);
    if (ft)
      mesh.subdivideFace(ft, ct, m);
  }
  for (TopoMeshEdge s : spokes)
    mesh.deleteEdge(s);
}

} // namespace

void constructRectangle(float const* range1, float const* range2, float c, int axis,
                        TopoMesh& mesh) {
  if (!validAxis(axis) || !range1 || !range2)
    return;
  int const a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  TopoMeshVertex v[4];
  for (int i = 0; i < 4; ++i) {
    zoLinear::Point p;
    p[a1] = range1[i & 1];
    p[a2] = range2[(i >> 1) & 1];
    p[axis] = c;
    v[i] = mesh.allocVertex(p);
  }
  mesh.allocQuad(v[0], v[1], v[3], v[2]);
  TopoMeshModification change(mesh, TopoMeshModification::Topology);
  mesh.modified(change);
}

void constructSquare(float const* range, float c, int axis, TopoMesh& mesh) {
  constructRectangle(range, range, c, axis, mesh);
}

void constructQuadCube(float const* range, TopoMesh& mesh) {
  if (!range)
    return;
  // Sides y = L, x = H, y = H, x = L, z = H, z = L, each counter-clockwise seen from outside.
  static int const kFaces[6][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7},
                                   {2, 0, 4, 6}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  double const L = range[0], H = range[1];
  TopoMeshVertex v[8];
  for (int k = 0; k < 8; ++k)
    v[k] = mesh.allocVertex(zoLinear::Point((k & 1) ? H : L, (k & 2) ? H : L, (k & 4) ? H : L));
  for (auto const& f : kFaces)
    mesh.allocQuad(v[f[0]], v[f[1]], v[f[2]], v[f[3]]);
  pairOpposites(mesh);
  TopoMeshModification change(mesh, TopoMeshModification::Topology);
  mesh.modified(change);
}

TopoMesh* constructSubdividedOctahedron(zoLinear::ParamPlane const& frame, int levels,
                                        double radius) {
  if (levels > kMaxOctahedronLevels)
    return nullptr;
  TopoMesh* mesh = new TopoMesh();
  zoLinear::Point const o = frame.origin;
  zoLinear::Normal const n = frame.normal;
  zoLinear::Normal const u(frame.axis1), v(frame.axis2);
  double const s = radius;
  TopoMeshVertex const P[6] = {mesh->allocVertex(o + s * n), mesh->allocVertex(o - s * n),
                               mesh->allocVertex(o + s * u), mesh->allocVertex(o - s * u),
                               mesh->allocVertex(o + s * v), mesh->allocVertex(o - s * v)};
  static int const kTriangles[8][3] = {{2, 4, 0}, {4, 3, 0}, {3, 5, 0}, {5, 2, 0},
                                       {4, 2, 1}, {2, 5, 1}, {5, 3, 1}, {3, 4, 1}};
  for (auto const& t : kTriangles)
    mesh->allocTriangle(P[t[0]], P[t[1]], P[t[2]]);
  pairOpposites(*mesh);

  zo::vector<TopoMeshVertex> created;
  for (int level = 0; level < levels; ++level) {
    created.clear();
    subdivideOnce(*mesh, created);
    for (TopoMeshVertex c : created) {
      zoLinear::Normal const d(c.point() - o);
      mesh->setPoint(c, o + s * d);
    }
  }
  return mesh;
}

} // namespace zoGeom
