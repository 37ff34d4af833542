// Face and region extrusion. A region's rim is found by a breadth-first walk over twins inside
// the region and a walk along its boundary that turns around each rim vertex through the faces
// of the patch. O(region corners * valence) plus, for a region, the final pairing.

#include "Geometry/alg/mesh/zoGeomTopoMeshExtrude.h"

#include "Base/zo/zoReference.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

namespace {

using detail::forEachFaceEdge;

// Working state of one operator() call. Entry i of boundaryVertices is the origin of
// boundaryEdges[i], so the two lists stay parallel in loop order.
class ExtrudeTopoFaceImpl : public zo::ImplBase {
public:
  explicit ExtrudeTopoFaceImpl(TopoMesh& m) : mesh(&m) {}

  // Leaves mesh alone, since it is bound once in the constructor. The rest must be emptied per
  // call because expandRegion appends to boundaryEdges.
  void clear() {
    boundaryVertices.clear();
    regionVertices.clear();
    newVertex.clear();
    boundaryNewVertex.clear();
    boundaryEdges.clear();
  }

  TopoMesh* mesh;
  zo::vector<TopoMeshVertex> boundaryVertices;
  zo::set<TopoMeshVertex> regionVertices;
  zo::map<TopoMeshVertex, TopoMeshVertex> newVertex;
  // The rim's part of newVertex, with the same copies as values.
  zo::map<TopoMeshVertex, TopoMeshVertex> boundaryNewVertex;
  zo::vector<TopoMeshEdge> boundaryEdges;
};

} // namespace

TopoMeshFace extrudeFace(TopoMesh& mesh, TopoMeshFace face, zoLinear::AffineMatrix const& matrix) {
  if (!face || face.mesh() != &mesh || face.isDeleted())
    return TopoMeshFace();
  // Corners are gathered before any edit, because an attached face is deleted before the band is
  // built.
  zo::vector<TopoMeshVertex> o, nv;
  bool attached = false;
  forEachFaceEdge(face, [&](TopoMeshEdge h) {
    o.push_back(h.origin());
    attached = attached || h.twin();
  });
  for (TopoMeshVertex v : o)
    nv.push_back(mesh.allocVertex(v.point() * matrix));
  std::size_t const n = o.size();
  TopoMeshFace cap;
  if (attached) {
    // The quads take over the directed edges o_i to o_i+1 of the deleted face, so they still run
    // against the neighbours' half-edges. With n = 4 and i = 3 the modulo gives (o3, o0, n0, n3),
    // which closes the band.
    mesh.deleteFace(face);
    for (std::size_t i = 0; i < n; ++i)
      mesh.allocQuad(o[i], o[(i + 1) % n], nv[(i + 1) % n], nv[i]);
    cap = mesh.allocFace(nv);
  } else {
    // The face stays and keeps its edges o_i to o_i+1, so each quad runs them backwards. Its far
    // side then goes n_i to n_i+1, which is why the cap lists the moved corners in reverse.
    for (std::size_t i = 0; i < n; ++i)
      mesh.allocQuad(o[(i + 1) % n], o[i], nv[i], nv[(i + 1) % n]);
    cap = mesh.allocFace(zo::vector<TopoMeshVertex>(nv.rbegin(), nv.rend()));
  }
  TopoMeshModification mod(mesh, TopoMeshModification::Topology);
  mesh.modified(mod);
  return cap;
}

bool expandRegion(TopoMesh&, zo::unordered_set<TopoMeshFace> const& region,
                  zo::unordered_set<TopoMeshFace>& patch, zo::vector<TopoMeshEdge>& boundary) {
  zo::unordered_set<TopoMeshFace> visited;
  TopoMeshEdge m;
  std::size_t corners = 0;
  if (!region.empty() && *region.begin()) {
    zo::vector<TopoMeshFace> queue{*region.begin()};
    for (std::size_t head = 0; head < queue.size(); ++head) {
      TopoMeshFace const g = queue[head];
      // Faces are marked when taken from the queue, not when added, so one reached over two edges
      // may be queued twice; the second is dropped here.
      if (!visited.insert(g).second)
        continue;
      corners += static_cast<std::size_t>(g.numVertices());
      forEachFaceEdge(g, [&](TopoMeshEdge u) {
        TopoMeshEdge const t = u.twin();
        if (t && region.count(t.face())) {
          if (!visited.count(t.face()))
            queue.push_back(t.face());
        } else if (!m) {
          // The first half-edge without a neighbour in the region starts the boundary walk.
          m = u;
        }
      });
    }
  }
  patch.swap(visited);
  if (m) {
    // Each step turns around one rim vertex; no loop is longer than the patch's half-edges.
    boundary.push_back(m);
    TopoMeshEdge cur = m;
    for (std::size_t k = 0; k < corners; ++k) {
      TopoMeshEdge next = cur.next();
      // Turns around cur's end vertex until a half-edge has no twin in the patch. For two quads
      // sharing one edge, cur.next() may be the shared edge; its twin's next is then the rim edge,
      // and the loop has 6 of the 8 corners' half-edges.
      for (std::size_t turn = 0; turn <= corners; ++turn) {
        TopoMeshEdge const t = next.twin();
        if (!t || !patch.count(t.face()))
          break;
        next = t.next();
      }
      if (next == m)
        break;
      boundary.push_back(next);
      cur = next;
    }
  }
  // Equal sizes suffice, as the walk only enters faces of region; an empty region gives true.
  return patch.size() == region.size();
}

ExtrudeTopoFace::ExtrudeTopoFace(TopoMesh& mesh)
    : m_impl(new ExtrudeTopoFaceImpl(mesh)), m_owns(true) {}

ExtrudeTopoFace::~ExtrudeTopoFace() {
  if (m_owns)
    delete m_impl;
}

void ExtrudeTopoFace::operator()(zo::unordered_set<TopoMeshFace>& faces,
                                 zo::unordered_set<TopoMeshFace>& newFaces,
                                 zoLinear::AffineMatrix const& matrix) {
  auto& d = static_cast<ExtrudeTopoFaceImpl&>(*m_impl);
  TopoMesh& mesh = *d.mesh;
  d.clear();
  newFaces.clear();
  for (TopoMeshFace f : faces)
    forEachFaceEdge(f, [&](TopoMeshEdge h) {
      d.regionVertices.insert(h.origin());
      d.regionVertices.insert(h.destination());
    });
  for (TopoMeshVertex v : d.regionVertices)
    d.newVertex.emplace_hint(d.newVertex.end(), v, mesh.allocVertex(v.point()));
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshFace f : faces) {
    corners.clear();
    forEachFaceEdge(f, [&](TopoMeshEdge h) { corners.push_back(d.newVertex[h.origin()]); });
    if (TopoMeshFace const copy = mesh.allocFace(corners))
      newFaces.insert(copy);
  }
  zo::unordered_set<TopoMeshFace> patch;
  expandRegion(mesh, faces, patch, d.boundaryEdges);
  for (TopoMeshEdge e : d.boundaryEdges) {
    d.boundaryVertices.push_back(e.origin());
    d.boundaryNewVertex[e.origin()] = d.newVertex[e.origin()];
  }
  bool attached = false;
  // Has to be read while the region's faces, and so their half-edges, still exist.
  for (TopoMeshEdge e : d.boundaryEdges)
    attached = attached || e.twin();
  if (attached) {
    for (TopoMeshFace f : faces)
      mesh.deleteFace(f);
    faces.clear();
  }
  std::size_t const k = d.boundaryVertices.size();
  for (std::size_t i = 0; i < k; ++i) {
    TopoMeshVertex const b0 = d.boundaryVertices[i], b1 = d.boundaryVertices[(i + 1) % k];
    mesh.allocQuad(b0, b1, d.boundaryNewVertex[b1], d.boundaryNewVertex[b0]);
  }
  // Moving each copied vertex once, through the map, keeps one shared by several faces from being
  // transformed repeatedly.
  for (auto const& kv : d.newVertex)
    mesh.setPoint(kv.second, kv.second.point() * matrix);
  meshTwin(mesh);
}

} // namespace zoGeom
