// Compact meshes from half-edge meshes: vertices numbered afresh (list order, or the order of a
// hash set of the vertices met), faces fanned into triangles or kept as quads, half-edges as
// lines. One pass over the elements; the numbering is a dense array over the TopoMesh's vertex
// ids, which are small creation numbers.

#include "Geometry/alg/mesh/zoGeomMeshConvertTopo.h"

#include <cstdint>

#include "Geometry/alg/mesh/zoGeomTopoMeshFanPrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

using FaceSet = zo::unordered_set<TopoMeshFace, zo::hash<TopoMeshFace>, zo::equal_to<TopoMeshFace>>;
using EdgeSet = zo::unordered_set<TopoMeshEdge, zo::hash<TopoMeshEdge>, zo::equal_to<TopoMeshEdge>>;
using VertexSet =
    zo::unordered_set<TopoMeshVertex, zo::hash<TopoMeshVertex>, zo::equal_to<TopoMeshVertex>>;

void setPosition(MeshVertex& out, TopoMeshVertex v) {
  zoLinear::PointFlt const p(v.point());
  out.set(p.x, p.y, p.z);
}

// The null test comes first because the other two go through the handle. A handle of another mesh
// is refused since its ids could coincide with ids of this one.
bool usable(TopoMeshFace f, TopoMesh const& mesh) {
  return f && f.mesh() == &mesh && !f.isDeleted();
}
bool usable(TopoMeshEdge e, TopoMesh const& mesh) {
  return e && e.mesh() == &mesh && !e.isDeleted();
}

// Triangles a face adds: n - 2, none below three corners.
int fanCount(TopoMeshFace f) { return f.numVertices() >= 3 ? f.numVertices() - 2 : 0; }

// Numbers the vertices of the set in its iteration order; returns the id -> index array.
zo::vector<int> numberSet(VertexSet const& vertices, CompactMesh& result) {
  // The array is sized by the largest id, not by the count: ids 2 and 7 give eight entries, two
  // holding 0 and 1 and the other six -1. The one is added after widening, so the largest 32-bit
  // id does not wrap to zero. An empty set gives an empty array.
  std::uint32_t maxId = 0;
  for (TopoMeshVertex v : vertices)
    maxId = v.id() > maxId ? v.id() : maxId;
  zo::vector<int> indexOfId(vertices.empty() ? 0 : static_cast<std::size_t>(maxId) + 1, -1);
  // The result must already have at least as many vertices as the set, as the loop below writes
  // one position per element.
  MeshVertex* verts = result.getVertices();
  int i = 0;
  for (TopoMeshVertex v : vertices) {
    indexOfId[v.id()] = i;
    setPosition(verts[i], v);
    ++i;
  }
  return indexOfId;
}

} // namespace

// Converts the whole mesh in list order. Faces are walked twice, first to size the triangle array
// and then to fill it; a triangle and a quad, for example, need 1 + 2 = 3 triangles. The caller
// owns the returned mesh.
CompactMesh* meshConvertRep(TopoMesh& mesh) {
  CompactMesh* result = new CompactMesh(mesh.numVertices(), nullptr, nullptr, nullptr, nullptr);
  int numTris = 0;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    numTris += fanCount(f);
  result->resizeTriangleArray(numTris);

  zo::vector<int> indexOfId;
  MeshVertex* verts = result->getVertices();
  int i = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList(), ++i) {
    // The largest id is not known before the walk, so the array grows as needed and ids not met
    // stay at -1.
    if (v.id() >= indexOfId.size())
      indexOfId.resize(static_cast<std::size_t>(v.id()) + 1, -1);
    indexOfId[v.id()] = i;
    setPosition(verts[i], v);
  }
  MeshTriangle* tris = result->getTriangles();
  int t = 0;
  // The return value of writeFan moves the write position on, so it has to agree with fanCount,
  // which sized the array.
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    t += detail::writeFan(f, indexOfId, tris + t);
  return result;
}

CompactMesh*
meshConvertRep(TopoMesh& mesh,
               zo::map<TopoMeshVertex, zoLinear::Normal, zo::less<TopoMeshVertex>>& normals,
               FaceSet const& faces) {
  // A set, so that a corner shared by several faces becomes one vertex: two triangles with a
  // common edge give four vertices, not six.
  VertexSet vertices;
  int numTris = 0;
  for (TopoMeshFace f : faces) {
    // Faces skipped here bring in no vertices, so the result has no points that come only from
    // them.
    if (!usable(f, mesh) || f.numVertices() < 3)
      continue;
    TopoMeshEdge e = f.firstEdge();
    for (int k = 0; k < f.numVertices(); ++k, e = e.next())
      vertices.insert(e.origin());
    numTris += fanCount(f);
  }
  CompactMesh* result =
      new CompactMesh(static_cast<int>(vertices.size()), nullptr, nullptr, nullptr, nullptr);
  result->resizeTriangleArray(numTris);
  zo::vector<int> const indexOfId = numberSet(vertices, *result);
  // An empty map means no normal array is allocated at all; the overload without normals relies on
  // this.
  if (!normals.empty()) {
    if (MeshNormal* out = result->allocNormalArray())
      for (TopoMeshVertex v : vertices) {
        auto const it = normals.find(v);
        // A vertex without an entry is passed over, and its normal stays as allocNormalArray left
        // it.
        if (it == normals.end())
          continue;
        out[indexOfId[v.id()]].set(static_cast<float>(it->second.x),
                                   static_cast<float>(it->second.y),
                                   static_cast<float>(it->second.z));
      }
  }
  MeshTriangle* tris = result->getTriangles();
  int t = 0;
  for (TopoMeshFace f : faces)
    if (usable(f, mesh))
      t += detail::writeFan(f, indexOfId, tris + t);
  return result;
}

CompactMesh* meshConvertRep(TopoMesh& mesh, FaceSet const& faces) {
  // The normals parameter is a non-const reference and cannot bind to a temporary, hence the named
  // empty map.
  zo::map<TopoMeshVertex, zoLinear::Normal, zo::less<TopoMeshVertex>> none;
  return meshConvertRep(mesh, none, faces);
}

// Makes one line per usable half-edge, from origin to destination. Nothing here merges a half-edge
// with its twin, so a set holding both gives two lines over the same two vertices. The caller owns
// the result.
CompactMesh* meshConvertRep(TopoMesh& mesh, EdgeSet const& edges) {
  VertexSet vertices;
  int numLines = 0;
  for (TopoMeshEdge e : edges) {
    if (!usable(e, mesh))
      continue;
    vertices.insert(e.origin());
    vertices.insert(e.destination());
    ++numLines;
  }
  CompactMesh* result =
      new CompactMesh(static_cast<int>(vertices.size()), nullptr, nullptr, nullptr, nullptr);
  zo::vector<int> const indexOfId = numberSet(vertices, *result);
  result->resizeLineArray(numLines);
  MeshLine* lines = result->getLines();
  int k = 0;
  // The same test as in the counting loop, over an unchanged set, so exactly numLines entries are
  // written.
  for (TopoMeshEdge e : edges)
    if (usable(e, mesh))
      lines[k++].set(indexOfId[e.origin().id()], indexOfId[e.destination().id()]);
  return result;
}

// Keeps faces as quads and reports which face and vertex each polygon and index came from. One
// face without exactly four corners makes it return null with both output maps untouched; a mesh
// without faces still gives a result, with no polygons.
CompactMesh* meshConvertRepQuad(
    TopoMesh const& mesh,
    zo::unordered_map<int, TopoMeshFace, zo::hash<int>, zo::equal_to<int>>& faceOfPolygon,
    ArrayMap<TopoMeshVertex, int>& vertexIndex) {
  // Checked before anything is built, so a refusal leaves nothing behind.
  int numFaces = 0;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList(), ++numFaces)
    if (f.numVertices() != 4)
      return nullptr;

  CompactMesh* result = new CompactMesh(mesh.numVertices(), nullptr, nullptr, nullptr, nullptr);
  result->resizePolyArrays(4 * numFaces, numFaces);
  // Entries from an earlier call are dropped, since append would otherwise add behind them.
  vertexIndex = ArrayMap<TopoMeshVertex, int>();
  vertexIndex.reserve(mesh.numVertices());
  zo::vector<int> indexOfId;
  MeshVertex* verts = result->getVertices();
  int i = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList(), ++i) {
    if (v.id() >= indexOfId.size())
      indexOfId.resize(static_cast<std::size_t>(v.id()) + 1, -1);
    indexOfId[v.id()] = i;
    setPosition(verts[i], v);
    vertexIndex.append(v, i);
  }
  // List order is handle order.
  vertexIndex.setSorted(true);

  int* sizes = result->getPolySizes();
  int* corners = result->getPolyIndices();
  faceOfPolygon.clear();
  int k = 0;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList(), ++k) {
    sizes[k] = 4;
    TopoMeshEdge e = f.firstEdge();
    // Face k owns the slots 4k to 4k + 3, so face 2 fills 8 to 11, starting from the origin of its
    // first edge.
    for (int c = 0; c < 4; ++c, e = e.next())
      corners[4 * k + c] = indexOfId[e.origin().id()];
    faceOfPolygon[k] = f;
  }
  return result;
}

} // namespace zoGeom
