// Catmull-Clark subdivision on the half-edge mesh.
//
// Into a new mesh, one level makes a face point per face, an edge point per edge and a vertex
// point per vertex, then n quads per face of n sides in a breadth-first face order. The quads are
// paired as they are made when the input's twins run opposite ways between two faces (each new
// edge then has exactly the two half-edges meshTwin would join); other inputs go through
// meshTwin. Point tables and the maps of each level are flat arrays indexed by creation id; the
// caller's maps are written once at the end in key order (list order is id order), each
// insertion hinted. Cost per level: O(V + E + F).
// In place, a level splits every edge and then every face with the mesh's own edits, moving the
// old vertices after all their new positions are known; O(E) per level.
// The partial variant copies the selection's one-ring patch and keeps, at each level, only the
// quads around interior vertices. Limit normals follow the scheme's tangent masks.

#include "Geometry/alg/mesh/zoGeomTopoMeshSubdivide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

namespace {

using topo_detail::kNone;
using topo_detail::Records;
using zoLinear::Point;
using zoLinear::Vector;

using FaceMap = zo::map<TopoMeshFace, TopoMeshFace>;
using EdgeMap = zo::map<TopoMeshEdge, TopoMeshEdge>;
using VertexMap = zo::map<TopoMeshVertex, TopoMeshVertex>;

struct Maps {
  FaceMap* faces;
  EdgeMap* edges;
  VertexMap* vertices;
};

// The maps of one or more levels as flat tables by result id: the id of the element of the
// level's input (or of the base mesh, once composed) it descends from, kNone for no entry.
struct LevelMaps {
  zo::vector<std::uint32_t> faces, edges, vertices;
};

void setAt(zo::vector<std::uint32_t>& table, std::uint32_t id, std::uint32_t value);

// The sums for one vertex point, as the interior rule reads them.
struct VertexPointSums {
  double face[3] = {0, 0, 0};
  double mid[3] = {0, 0, 0};
  double p[3] = {0, 0, 0};
  int faces = 0;
  int edges = 0;

  explicit VertexPointSums(Point const& P) : p{P.x, P.y, P.z} {}
  void addMid(Point const& m) {
    add(mid, m);
    ++edges;
  }
  void addFace(Point const& f) {
    add(face, f);
    ++faces;
  }
  static void add(double* s, Point const& q) {
    s[0] += q.x;
    s[1] += q.y;
    s[2] += q.z;
  }

  // (F + 2R + (n - 3) P) / n; P itself when no face was met (a vertex without half-edges).
  Point interiorPoint() const {
    if (faces == 0 || edges == 0)
      return Point(p[0], p[1], p[2]);
    double const n = faces;
    double r[3];
    for (int k = 0; k < 3; ++k)
      r[k] = ((n - 3.0) * p[k] + face[k] / n + 2.0 * (mid[k] / edges)) / n;
    return Point(r[0], r[1], r[2]);
  }
};

// The ring of v into ring when it is one closed fan of all v's half-edges, each twinned: the
// interior case, walked as the ring iterator walks it (ccw: h -> h.prev().twin(), else
// h -> h.twin().next(), from the first edge) without its fan bookkeeping. False otherwise
// (boundary, several fans, no half-edge); the caller then takes the general path.
bool closedRing(TopoMeshVertex v, bool ccw, zo::vector<TopoMeshEdge>& ring) {
  ring.clear();
  TopoMeshEdge const first = v.firstEdge();
  if (!first)
    return false;
  std::size_t const valence = static_cast<std::size_t>(v.valence());
  TopoMeshEdge h = first;
  do {
    if (ring.size() == valence)
      return false;
    ring.push_back(h);
    TopoMeshEdge const t = ccw ? h.prev().twin() : h.twin();
    if (!t || (!ccw && !h.prev().twin()))
      return false;
    h = ccw ? t : t.next();
  } while (h != first);
  return ring.size() == valence;
}

// Weights 1/8, 1/8 and 3/4 on the two boundary neighbours and the vertex.
Point boundaryPoint(Point const& a, Point const& b, Point const& P) {
  return Point((a.x * 0.125 + b.x * 0.125) + 0.75 * P.x, (a.y * 0.125 + b.y * 0.125) + 0.75 * P.y,
               (a.z * 0.125 + b.z * 0.125) + 0.75 * P.z);
}

// The average of the ends and the two face points; the midpoint on a boundary (f2 null).
Point edgePoint(Point const& o, Point const& d, Point const& f1, Point const* f2) {
  if (!f2)
    return zoLinear::combine(o, d);
  return Point((((o.x + d.x) + f1.x) + f2->x) * 0.25, (((o.y + d.y) + f1.y) + f2->y) * 0.25,
               (((o.z + d.z) + f1.z) + f2->z) * 0.25);
}

// The boundary half-edges at v: s the last twinless ring half-edge, r the predecessor of the last
// twinned ring half-edge whose predecessor is twinless. False when either is missing.
bool boundaryPair(TopoMeshVertex v, TopoMeshEdge& r, TopoMeshEdge& s) {
  r = s = TopoMeshEdge();
  for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
    if (!h.twin())
      s = h;
    else if (!h.prev().twin())
      r = h.prev();
  }
  return r && s;
}

// Whether L levels from these counts stay inside the id space. The counts are upper bounds of
// what each level adds: vertices V + E + F, half-edges 4E, faces E. The stores of an in-place
// run keep their tombstones, so they start from the store sizes (vs, es, fs) and grow by the
// additions; a new mesh starts empty (vs = es = fs = 0 and the live counts grow alone).
bool idsFit(std::uint64_t v, std::uint64_t e, std::uint64_t f, int levels, bool inPlace,
            std::uint64_t vs = 0, std::uint64_t es = 0, std::uint64_t fs = 0) {
  std::uint64_t const limit = kNone;
  for (int i = 0; i < levels && e > 0; ++i) {
    if (inPlace) {
      vs += e + f;
      es += 3 * e;
      fs += e - (f < e ? f : e);
    }
    std::uint64_t const v2 = v + e + f, e2 = 4 * e, f2 = e;
    v = v2;
    e = e2;
    f = f2;
    if (v >= limit || e >= limit || f >= limit || vs >= limit || es >= limit || fs >= limit)
      return false;
  }
  return true;
}

// Pairs the quads of one level as meshTwin would, from the input's pairs. The quad of input
// half-edge u runs fp -> ep(u) -> vp(dest u) -> ep(next u) (sides 0 to 3, consecutive ids from
// quadOf[u]): side 3 meets side 0 of next u's quad in the same face, and side 1 meets side 2 of
// the quad of the twin's predecessor. Each result edge then has exactly these one or two
// half-edges, as the input's twins are opposite and lie in two faces.
void pairQuads(TopoMesh const& in, TopoMesh& out, zo::vector<std::uint32_t> const& quadOf) {
  for (TopoMeshEdge u = in.firstEdge(); u; u = u.nextInList()) {
    std::uint32_t const q = quadOf[u.id()], qn = quadOf[u.next().id()];
    if (q == kNone)
      continue;
    if (qn != kNone)
      out.setTwins(out.edgeFromId(q + 3), out.edgeFromId(qn));
    if (TopoMeshEdge const t = u.twin()) {
      std::uint32_t const qt = quadOf[t.prev().id()];
      if (qt != kNone)
        out.setTwins(out.edgeFromId(q + 1), out.edgeFromId(qt + 2));
    }
  }
}

// One level of an input mesh into a new mesh; partial keeps only what surrounds interior vertices.
// maps, when given, are cleared and lead from the new mesh to the input.
TopoMesh* subdivideLevel(TopoMesh const& in, bool partial, LevelMaps* maps) {
  if (maps) {
    maps->faces.clear();
    maps->edges.clear();
    maps->vertices.clear();
  }
  auto out = std::make_unique<TopoMesh>();
  TopoMesh& o = *out;
  std::uint32_t const nv = Records::vertices(in).size();
  std::uint32_t const ne = Records::edges(in).size();
  std::uint32_t const nf = Records::faces(in).size();
  // Null entries: no point made (the partial rules, or an id no live element has).
  zo::vector<TopoMeshVertex> fp(nf), ep(ne), vp(nv);

  // Face points; the partial rule needs two twinned half-edges in a row.
  for (TopoMeshFace f = in.firstFace(); f; f = f.nextInList()) {
    if (partial) {
      bool ok = false;
      TopoMeshEdge const first = f.firstEdge();
      TopoMeshEdge h = first;
      int n = f.numVertices();
      do {
        ok = h.twin() && h.next().twin();
        h = h.next();
      } while (!ok && h != first && --n > 0);
      if (!ok)
        continue;
    }
    fp[f.id()] = o.allocVertex(f.centroid());
  }
  // Edge points, one per edge; the partial rule needs a twin and an interior end.
  // Twins that run opposite ways between two faces (checked here) let the quads be paired as
  // they are made; anything else is left to meshTwin.
  bool pairable = !partial;
  for (TopoMeshEdge h = in.firstEdge(); h; h = h.nextInList()) {
    if (TopoMeshEdge const t = h.twin())
      pairable = pairable && t.twin() == h && t.origin() == h.destination() &&
                 t.destination() == h.origin() && t.face() != h.face();
    if (ep[h.id()])
      continue;
    TopoMeshEdge const t = h.twin();
    TopoMeshVertex const f1 = fp[h.face().id()], f2 = t ? fp[t.face().id()] : TopoMeshVertex();
    if (partial && (!t || !f1 || !f2 || (h.origin().onBoundary() && h.destination().onBoundary())))
      continue;
    Point const p =
        t ? edgePoint(h.origin().point(), h.destination().point(), f1.point(), &f2.point())
          : edgePoint(h.origin().point(), h.destination().point(), Point(), nullptr);
    TopoMeshVertex const m = o.allocVertex(p);
    ep[h.id()] = m;
    if (t)
      ep[t.id()] = m;
  }
  // Vertex points; the partial rule makes them for interior vertices only.
  zo::vector<TopoMeshEdge> ring;
  for (TopoMeshVertex v = in.firstVertex(); v; v = v.nextInList()) {
    Point const P = v.point();
    Point q = P;
    if (closedRing(v, partial, ring)) {
      VertexPointSums sums(P);
      for (TopoMeshEdge h : ring) {
        sums.addMid(zoLinear::combine(P, h.destination().point()));
        if (TopoMeshVertex const f = fp[h.face().id()])
          sums.addFace(f.point());
      }
      q = sums.interiorPoint();
    } else if (!v.onBoundary()) {
      VertexPointSums sums(P);
      for (TopoMeshEdgeVertexIterator it(v, partial); TopoMeshEdge h = it.next();) {
        sums.addMid(zoLinear::combine(h.origin().point(), h.destination().point()));
        if (TopoMeshVertex const f = fp[h.face().id()])
          sums.addFace(f.point());
      }
      q = sums.interiorPoint();
    } else if (partial) {
      continue;
    } else if (v.valence() != 1) {
      TopoMeshEdge r, s;
      if (boundaryPair(v, r, s))
        q = boundaryPoint(r.origin().point(), s.destination().point(), P);
    }
    TopoMeshVertex const nvx = o.allocVertex(q);
    vp[v.id()] = nvx;
    if (maps)
      setAt(maps->vertices, nvx.id(), v.id());
  }
  // Quads, faces in breadth-first order over twins. A quad's second and third sides are the
  // half-edges along the input edges (edge point to vertex point, vertex point to edge point).
  zo::vector<char> visited(nf, 0);
  zo::vector<TopoMeshFace> queue;
  zo::vector<std::uint32_t> quadOf(pairable ? ne : 0, kNone); // first half-edge of u's quad
  auto any = [](TopoMeshFace) { return true; };
  for (TopoMeshFace seed = in.firstFace(); seed; seed = seed.nextInList())
    detail::breadthFirstFaces(seed, visited, queue, any, [&](TopoMeshFace f) {
      TopoMeshVertex const a = fp[f.id()];
      detail::forEachFaceEdge(f, [&](TopoMeshEdge u) {
        TopoMeshEdge const un = u.next();
        TopoMeshVertex const b = ep[u.id()], d = vp[un.origin().id()], e = ep[un.id()];
        if (!a || !b || !d || !e)
          return;
        TopoMeshFace const quad = o.allocQuad(a, b, d, e);
        if (quad && pairable)
          quadOf[u.id()] = quad.firstEdge().id();
        if (quad && maps) {
          setAt(maps->faces, quad.id(), f.id());
          std::uint32_t const q1 = quad.firstEdge().id() + 1;
          setAt(maps->edges, q1, u.id());
          setAt(maps->edges, q1 + 1, un.id());
        }
      });
    });
  if (pairable)
    pairQuads(in, o, quadOf);
  else
    meshTwin(o);
  return out.release();
}

TopoMesh* subdivideFullLevel(TopoMesh const& in, LevelMaps* maps) {
  return subdivideLevel(in, false, maps);
}
TopoMesh* subdividePartialLevel(TopoMesh const& in, LevelMaps* maps) {
  return subdivideLevel(in, true, maps);
}
using LevelFn = TopoMesh* (*)(TopoMesh const&, LevelMaps*);

// Leads the entries of m one step further back through p: an entry whose value p maps takes p's
// value, any other entry goes.
void composeEntityMap(zo::vector<std::uint32_t>& m, zo::vector<std::uint32_t> const& p) {
  for (std::uint32_t& x : m)
    x = x < p.size() ? p[x] : kNone;
}

// The several-level procedure over one level's rules; maps may be null. A level without
// half-edges would give the same mesh again, so the levels stop there.
TopoMesh* subdivideLevels(TopoMesh const& base, int levels, LevelFn level, LevelMaps* maps) {
  TopoMesh* cur = level(base, maps);
  LevelMaps before;
  for (int k = 2; k <= levels && cur->numEdges() > 0; ++k) {
    if (maps) {
      before.faces.swap(maps->faces);
      before.edges.swap(maps->edges);
      before.vertices.swap(maps->vertices);
    }
    TopoMesh* next = level(*cur, maps);
    if (maps) {
      composeEntityMap(maps->faces, before.faces);
      composeEntityMap(maps->edges, before.edges);
      composeEntityMap(maps->vertices, before.vertices);
    }
    delete cur;
    cur = next;
  }
  return cur;
}

// Writes the caller's maps from the flat tables, in key order (list order is id order), the
// values taken from the base handles by id.
template <class H>
void writeMap(zo::map<H, H>& out, H first, zo::vector<std::uint32_t> const& table,
              zo::vector<H> const& base) {
  out.clear();
  for (H h = first; h; h = h.nextInList())
    if (h.id() < table.size() && table[h.id()] < base.size() && base[table[h.id()]])
      out.emplace_hint(out.end(), h, base[table[h.id()]]);
}

void writeMaps(TopoMesh const& result, LevelMaps const& lm, zo::vector<TopoMeshFace> const& faces,
               zo::vector<TopoMeshEdge> const& edges, zo::vector<TopoMeshVertex> const& vertices,
               Maps const& out) {
  writeMap(*out.faces, result.firstFace(), lm.faces, faces);
  writeMap(*out.edges, result.firstEdge(), lm.edges, edges);
  writeMap(*out.vertices, result.firstVertex(), lm.vertices, vertices);
}

// Handles of a mesh's elements by id (null for deleted ids).
template <class H> zo::vector<H> handlesById(H first, std::size_t count) {
  zo::vector<H> v(count);
  for (H h = first; h; h = h.nextInList())
    v[h.id()] = h;
  return v;
}

bool fullLevelsFit(TopoMesh const& mesh, int levels) {
  return idsFit(static_cast<std::uint64_t>(mesh.numVertices()),
                static_cast<std::uint64_t>(mesh.numEdges()),
                static_cast<std::uint64_t>(mesh.numFaces()), levels, false);
}

// Grows a by-id table to hold id.
void setAt(zo::vector<std::uint32_t>& table, std::uint32_t id, std::uint32_t value) {
  if (id >= table.size())
    table.resize(static_cast<std::size_t>(id) + 1, kNone);
  table[id] = value;
}

// One level in place. faceOf and edgeOf, when given, hold by id the face (half-edge) of the call
// that each face (half-edge along an edge of the call) descends from, kNone for none.
void subdivideLevelInPlace(TopoMesh& mesh, zo::vector<std::uint32_t>* faceOf,
                           zo::vector<std::uint32_t>* edgeOf) {
  // One half-edge per edge: the smaller of a twin pair, every boundary half-edge.
  zo::vector<TopoMeshEdge> splits;
  splits.reserve(static_cast<std::size_t>(mesh.numEdges()) / 2 + 1);
  for (TopoMeshEdge h = mesh.firstEdge(); h; h = h.nextInList()) {
    TopoMeshEdge const t = h.twin();
    if (!t || h < t)
      splits.push_back(h);
  }
  zo::vector<TopoMeshFace> faces;
  faces.reserve(static_cast<std::size_t>(mesh.numFaces()));
  zo::vector<Point> centroid(Records::faces(mesh).size());
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    faces.push_back(f);
    centroid[f.id()] = f.centroid();
  }
  // Vertices made from here on are this level's edge points and face centres.
  std::uint32_t const firstNew = Records::vertices(mesh).size();
  auto isEdgePoint = [firstNew](TopoMeshVertex v) { return v.id() >= firstNew; };

  for (TopoMeshEdge e : splits) {
    TopoMeshEdge const t = e.twin();
    Point const p = edgePoint(e.origin().point(), e.destination().point(), centroid[e.face().id()],
                              t ? &centroid[t.face().id()] : nullptr);
    mesh.subdivideEdge(e, p);
    if (edgeOf && e.id() < edgeOf->size() && (*edgeOf)[e.id()] != kNone) {
      setAt(*edgeOf, e.next().id(), (*edgeOf)[e.id()]);
      if (t)
        setAt(*edgeOf, e.twin().id(), t.id() < edgeOf->size() ? (*edgeOf)[t.id()] : kNone);
    }
  }
  // New positions of the old vertices, read two steps along the split edges.
  zo::vector<std::pair<TopoMeshVertex, Point>> moves;
  moves.reserve(static_cast<std::size_t>(mesh.numVertices()));
  zo::vector<TopoMeshEdge> ring;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList()) {
    if (isEdgePoint(v))
      break; // list order is id order: the rest are this level's
    Point const P = v.point();
    Point q = P;
    if (closedRing(v, false, ring)) {
      VertexPointSums sums(P);
      for (TopoMeshEdge h : ring) {
        sums.addMid(zoLinear::combine(P, h.next().next().origin().point()));
        sums.addFace(centroid[h.face().id()]);
      }
      q = sums.interiorPoint();
    } else if (!v.onBoundary()) {
      VertexPointSums sums(P);
      for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
        sums.addMid(zoLinear::combine(P, h.next().next().origin().point()));
        sums.addFace(centroid[h.face().id()]);
      }
      q = sums.interiorPoint();
    } else if (v.valence() != 1) {
      TopoMeshEdge r, s;
      if (boundaryPair(v, r, s))
        q = boundaryPoint(r.prev().origin().point(), s.next().next().origin().point(), P);
    }
    moves.emplace_back(v, q);
  }
  for (auto const& mv : moves)
    mesh.setPoint(mv.first, mv.second);

  zo::vector<zoLinear::Point> centre(1);
  for (TopoMeshFace f : faces) {
    std::uint32_t const value = faceOf && f.id() < faceOf->size() ? (*faceOf)[f.id()] : kNone;
    TopoMeshEdge q = f.firstEdge();
    if (!isEdgePoint(q.origin()))
      q = q.next();
    TopoMeshVertex const a = q.origin(), b = q.next().next().origin();
    TopoMeshEdge const g0 = q.next().next();
    centre[0] = centroid[f.id()];
    TopoMeshFace const R = mesh.subdivideFace(f, a, b, centre);
    if (!R)
      continue;
    if (faceOf)
      setAt(*faceOf, R.id(), value);
    TopoMeshVertex const c = R.firstEdge().destination();
    TopoMeshEdge g = g0.prev();
    for (int k = f.numVertices() / 2 - 2; k > 0; --k) {
      TopoMeshVertex const x = g.next().next().next().origin();
      TopoMeshEdge const cut = mesh.subdivideFace(f, c, x);
      if (!cut)
        break;
      if (faceOf)
        setAt(*faceOf, cut.twin().face().id(), value);
      g = cut;
    }
  }
}

} // namespace

TopoMesh* computeSubdivMesh(TopoMesh& mesh, int levels, FaceMap& faceMap, EdgeMap& edgeMap,
                            VertexMap& vertexMap) {
  if (levels < 1 || !fullLevelsFit(mesh, levels))
    return nullptr;
  LevelMaps lm;
  TopoMesh* result = subdivideLevels(mesh, levels, subdivideFullLevel, &lm);
  writeMaps(*result, lm, handlesById(mesh.firstFace(), Records::faces(mesh).size()),
            handlesById(mesh.firstEdge(), Records::edges(mesh).size()),
            handlesById(mesh.firstVertex(), Records::vertices(mesh).size()),
            Maps{&faceMap, &edgeMap, &vertexMap});
  return result;
}

TopoMesh* computeSubdivMesh(TopoMesh& mesh, int levels) {
  if (levels < 1 || !fullLevelsFit(mesh, levels))
    return nullptr;
  return subdivideLevels(mesh, levels, subdivideFullLevel, nullptr);
}

namespace {

void subdivideInPlace(TopoMesh& mesh, int levels, FaceMap* faceMap, EdgeMap* edgeMap,
                      zo::unordered_set<TopoMeshVertex>* vertices) {
  zo::vector<std::uint32_t> faceOf, edgeOf;
  bool const withMaps = faceMap != nullptr;
  if (withMaps) {
    faceMap->clear();
    edgeMap->clear();
    vertices->clear();
    faceOf.assign(Records::faces(mesh).size(), kNone);
    edgeOf.assign(Records::edges(mesh).size(), kNone);
    for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
      faceOf[f.id()] = f.id();
    for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
      edgeOf[e.id()] = e.id();
    vertices->reserve(static_cast<std::size_t>(mesh.numVertices()));
    for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
      vertices->insert(v);
  }
  zo::vector<TopoMeshFace> faceHandles;
  zo::vector<TopoMeshEdge> edgeHandles;
  if (withMaps) {
    // The values are handles of the call; ids of its elements are kept here to rebuild them.
    for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
      faceHandles.push_back(f);
    for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
      edgeHandles.push_back(e);
  }
  bool const fits = levels >= 1 && idsFit(static_cast<std::uint64_t>(mesh.numVertices()),
                                          static_cast<std::uint64_t>(mesh.numEdges()),
                                          static_cast<std::uint64_t>(mesh.numFaces()), levels, true,
                                          Records::vertices(mesh).size(),
                                          Records::edges(mesh).size(), Records::faces(mesh).size());
  if (fits)
    for (int k = 0; k < levels && mesh.numEdges() > 0; ++k)
      subdivideLevelInPlace(mesh, withMaps ? &faceOf : nullptr, withMaps ? &edgeOf : nullptr);
  if (!withMaps)
    return;
  // Handles of the call by id: both lists are in id order.
  auto faceById = [&](std::uint32_t id) {
    auto it = std::lower_bound(faceHandles.begin(), faceHandles.end(), id,
                               [](TopoMeshFace h, std::uint32_t x) { return h.id() < x; });
    return it != faceHandles.end() && it->id() == id ? *it : TopoMeshFace();
  };
  auto edgeById = [&](std::uint32_t id) {
    auto it = std::lower_bound(edgeHandles.begin(), edgeHandles.end(), id,
                               [](TopoMeshEdge h, std::uint32_t x) { return h.id() < x; });
    return it != edgeHandles.end() && it->id() == id ? *it : TopoMeshEdge();
  };
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    if (f.id() < faceOf.size() && faceOf[f.id()] != kNone)
      faceMap->emplace_hint(faceMap->end(), f, faceById(faceOf[f.id()]));
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList())
    if (e.id() < edgeOf.size() && edgeOf[e.id()] != kNone)
      edgeMap->emplace_hint(edgeMap->end(), e, edgeById(edgeOf[e.id()]));
}

} // namespace

void computeSubdivMeshInPlace(TopoMesh& mesh, int levels, FaceMap& faceMap, EdgeMap& edgeMap,
                              zo::unordered_set<TopoMeshVertex>& vertices) {
  subdivideInPlace(mesh, levels, &faceMap, &edgeMap, &vertices);
}

void computeSubdivMeshInPlace(TopoMesh& mesh, int levels) {
  subdivideInPlace(mesh, levels, nullptr, nullptr, nullptr);
}

TopoMesh* computePartialSubdivMesh(zo::unordered_set<TopoMeshEntity>& selection, int levels,
                                   FaceMap& faceMap, EdgeMap& edgeMap, VertexMap& vertexMap) {
  if (levels < 1)
    return nullptr;
  zo::unordered_set<TopoMeshEntity> seeds;
  zo::vector<TopoMeshVertex> seedVertices;
  for (TopoMeshEntity const& x : selection) {
    if (x.kind() == TopoMeshEntity::Vertex)
      seedVertices.push_back(x.asVertex());
    else if (x.kind() == TopoMeshEntity::Edge || x.kind() == TopoMeshEntity::Face)
      seeds.insert(x);
  }
  getAdjacentVertices(seeds, seedVertices);
  zo::unordered_set<TopoMeshEntity> ring;
  for (TopoMeshVertex v : seedVertices)
    getAdjacentEntities(v, ring);
  zo::vector<TopoMeshVertex> patchVertices;
  getAdjacentVertices(ring, patchVertices);
  zo::vector<TopoMeshFace> ringFaces;
  std::uint64_t corners = 0;
  for (TopoMeshEntity const& x : ring)
    if (x.kind() == TopoMeshEntity::Face) {
      ringFaces.push_back(x.asFace());
      corners += static_cast<std::uint64_t>(x.asFace().numVertices());
    }
  // The set's order is a hash order; handle order makes the result's numbering reproducible.
  std::sort(ringFaces.begin(), ringFaces.end(), zo::less<TopoMeshFace>());
  if (!idsFit(patchVertices.size(), corners, ringFaces.size(), levels, false))
    return nullptr;

  TopoMesh patch;
  zo::unordered_map<TopoMeshVertex, TopoMeshVertex> toPatch;
  zo::vector<TopoMeshVertex> patchToVertex;
  zo::vector<TopoMeshFace> patchToFace;
  zo::vector<TopoMeshEdge> patchToEdge;
  toPatch.reserve(patchVertices.size());
  for (TopoMeshVertex v : patchVertices) {
    TopoMeshVertex const pv = patch.allocVertex(v.point());
    toPatch.emplace(v, pv);
    patchToVertex.push_back(v);
  }
  zo::vector<TopoMeshVertex> fc;
  for (TopoMeshFace f : ringFaces) {
    fc.clear();
    detail::forEachFaceEdge(f, [&](TopoMeshEdge h) { fc.push_back(toPatch[h.origin()]); });
    TopoMeshFace const pf = patch.allocFace(fc);
    if (!pf)
      continue;
    patchToFace.push_back(f); // patch face ids count from 0 in allocation order
    TopoMeshEdge ph = pf.firstEdge();
    TopoMeshEdge h = f.firstEdge();
    for (int k = pf.numVertices(); k > 0; --k, ph = ph.next(), h = h.next()) {
      if (ph.id() >= patchToEdge.size())
        patchToEdge.resize(static_cast<std::size_t>(ph.id()) + 1);
      patchToEdge[ph.id()] = h;
    }
  }
  meshTwin(patch);

  // The patch maps by patch id lead the result's maps on to the selected mesh.
  LevelMaps lm;
  TopoMesh* result = subdivideLevels(patch, levels, subdividePartialLevel, &lm);
  writeMaps(*result, lm, patchToFace, patchToEdge, patchToVertex,
            Maps{&faceMap, &edgeMap, &vertexMap});
  return result;
}

TopoMesh* computePartialSubdivMesh(zo::unordered_set<TopoMeshEntity>& selection, int levels) {
  FaceMap f;
  EdgeMap e;
  VertexMap v;
  return computePartialSubdivMesh(selection, levels, f, e, v);
}

namespace {

// The area-weighted normal of a face (Newell's sum over its corners).
Vector faceNormal(TopoMeshFace f) {
  Vector n;
  detail::forEachFaceEdge(f, [&](TopoMeshEdge h) {
    Point const& a = h.origin().point();
    Point const& b = h.destination().point();
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  });
  return n;
}

} // namespace

void computeSubdivMeshNormals(TopoMesh const& mesh,
                              zo::map<TopoMeshVertex, zoLinear::Normal>& normals) {
  normals.clear();
  double const pi = 3.14159265358979323846;
  // The ring's neighbours e_i and diagonal corners f_i, from the (half-edge, face) pairs of the
  // counter-clockwise ring (getAdjacentEntities' order), read once per vertex.
  zo::vector<Vector> e, f;
  zo::vector<double> cs;
  zo::vector<TopoMeshEdge> ring;
  int csFor = -1;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList()) {
    e.clear();
    f.clear();
    bool open = false;
    if (closedRing(v, true, ring)) {
      for (TopoMeshEdge h : ring) {
        TopoMeshEdge const hn = h.next();
        e.push_back(hn.origin().point().asVector());
        f.push_back(hn.next().origin().point().asVector());
      }
    } else {
      for (TopoMeshEdgeVertexIterator it(v, true); TopoMeshEdge h = it.next();) {
        open = open || !h.twin() || !h.prev().twin();
        TopoMeshEdge const hn = h.next();
        e.push_back(hn.origin().point().asVector());
        f.push_back(hn.next().origin().point().asVector());
      }
    }
    zoLinear::Normal normal;
    int const n = static_cast<int>(e.size());
    if (open) {
      // The masks need a closed ring; an open one gets the mean plane of its faces.
      Vector sum;
      for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();)
        sum += faceNormal(h.face());
      normal = zoLinear::Normal(sum);
    } else if (n > 0) {
      if (n != csFor) {
        cs.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
          cs[i] = std::cos(2.0 * pi * i / n);
        csFor = n;
      }
      double const c1 = std::cos(2.0 * pi / n);
      double const A = 1.0 + c1 + std::cos(pi / n) * std::sqrt(2.0 * (9.0 + c1));
      Vector a1, a2, b1, b2;
      for (int i = 0; i < n; ++i) {
        int const j = i + 1 < n ? i + 1 : 0;
        double const ci = cs[i], wi = cs[i] + cs[j];
        a1 += ci * e[i];
        a2 += ci * e[j];
        b1 += wi * f[i];
        b2 += wi * f[j];
      }
      Vector const t1 = A * a1 + b1, t2 = A * a2 + b2;
      normal = zoLinear::Normal(zoLinear::cross(t1, t2));
    }
    normals.emplace_hint(normals.end(), v, normal);
  }
}

} // namespace zoGeom
