// Silhouettes from per-vertex tangent planes: each vertex's value is its plane (n, -n . p)
// evaluated at the view vector (eye, 1) or (direction, 0), classified against eps, and each
// triangle contributes the segment where the linear interpolation of its corner values
// vanishes. A single pass in triangle order, O(V + T); values are computed once per vertex.
// Edges lying on the silhouette are de-duplicated through the vertex-to-triangle adjacency
// when the caller gives one.

#include "Geometry/alg/mesh/zoGeomMeshSilhouette.h"

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

// One plane per vertex, (a, b, c, d) = (n, -n . p) in float; none without normals.
class DualMesh {
public:
  // Leaves m_planes empty when vertices, positions or normals are missing. numPlanes() is then 0,
  // which makes compute() return before it reads a plane.
  explicit DualMesh(CompactMesh const& mesh) : m_mesh(mesh) {
    int const V = mesh.getNumVertices();
    float const* p = mesh.getVerticesRaw();
    float const* n = mesh.getNormalsRaw();
    if (V <= 0 || !p || !n)
      return;
    m_planes.resize(4 * static_cast<std::size_t>(V));
    for (std::size_t i = 0; i < static_cast<std::size_t>(V); ++i) {
      float const* pi = p + 3 * i;
      float const* ni = n + 3 * i;
      float* q = &m_planes[4 * i];
      q[0] = ni[0];
      q[1] = ni[1];
      q[2] = ni[2];
      // With this d, the plane evaluated at (eye, 1) is n . eye - n . p = n . (eye - p).
      q[3] = -((ni[0] * pi[0] + ni[1] * pi[1]) + ni[2] * pi[2]);
    }
  }
  virtual ~DualMesh() = default;

  int numPlanes() const { return static_cast<int>(m_planes.size() / 4); }
  float const* plane(int i) const { return &m_planes[4 * static_cast<std::size_t>(i)]; }
  CompactMesh const& mesh() const { return m_mesh; }

private:
  CompactMesh const& m_mesh;
  zo::vector<float> m_planes;
};

// Both comparisons are strict, so a value of exactly eps or -eps counts as 0. f is not normalised:
// longer normals or a longer view vector make the same eps a narrower band.
int signOf(float f, float eps) { return f > eps ? 1 : (f < -eps ? -1 : 0); }

} // namespace

// Holds the planes built at construction and the scratch arrays reused by each computation.
// compute() fills either m_points or the caller's coordinates, and meshOutput() turns m_points
// into a mesh.
class MeshSilhouetteImpl : public zo::ImplBase {
public:
  MeshSilhouetteImpl(CompactMesh const& mesh, float eps) : m_dual(mesh), m_eps(eps) {}

  void compute(float const* view, std::deque<MeshCoord>* coords);
  zo::Reference<CompactMesh> meshOutput() const;

  // Neither pointer is owned; null switches the corresponding behaviour off.
  MeshAdjTris const* m_adjacency = nullptr;
  zo::list<int>* m_zeroList = nullptr;

private:
  // A point of a segment: a corner, or the crossing on the edge from corner a to corner b.
  struct End {
    // Corner numbers 0 to 2 within the triangle, not vertex indices. A plain corner uses only a.
    int a, b;
    bool crossing;
  };
  void emit(int t, int const* v, float const* f, End p, End q);
  void append(int t, int const* v, float const* f, End e);

  zo::vector<MeshVertex> m_points;
  // Set only while compute() runs; null sends the points to m_points instead.
  std::deque<MeshCoord>* m_coords = nullptr;
  DualMesh m_dual;
  float m_eps;
  zo::vector<float> m_values;
  zo::vector<signed char> m_signs;
};

// f holds the values at the triangle's three corners, in the same order as v.
void MeshSilhouetteImpl::append(int t, int const* v, float const* f, End e) {
  MeshVertex const* pos = m_dual.mesh().getVertices();
  if (!e.crossing) {
    if (m_coords) {
      double w[3] = {0.0, 0.0, 0.0};
      w[e.a] = 1.0;
      m_coords->emplace_back(w[0], w[1], w[2], t);
    } else {
      m_points.push_back(pos[v[e.a]]);
    }
    return;
  }
  float const fa = f[e.a], fb = f[e.b];
  // Weight of corner a where the interpolated value vanishes. For fa = 1 and fb = -3, w = -3 / -4
  // = 0.75, and 0.75 * 1 + 0.25 * -3 = 0. A crossing joins corners of opposite sign, so the
  // divisor is not 0.
  float const w = fb / (fb - fa);
  if (m_coords) {
    double wt[3] = {0.0, 0.0, 0.0};
    wt[e.a] = static_cast<double>(w);
    wt[e.b] = 1.0 - static_cast<double>(w);
    m_coords->emplace_back(wt[0], wt[1], wt[2], t);
  } else {
    MeshVertex const& pa = pos[v[e.a]];
    MeshVertex const& pb = pos[v[e.b]];
    zoLinear::PointFlt const x = zoLinear::combine(w, zoLinear::PointFlt(pa.x, pa.y, pa.z),
                                                   1.0f - w, zoLinear::PointFlt(pb.x, pb.y, pb.z));
    m_points.emplace_back(x.x, x.y, x.z);
  }
}

// Appends exactly two points, so the output stays a sequence of pairs; meshOutput() relies on
// that.
void MeshSilhouetteImpl::emit(int t, int const* v, float const* f, End p, End q) {
  append(t, v, f, p);
  append(t, v, f, q);
}

// Segments run with the positive side on their left, seen from the side where the triangle's
// corners run counter-clockwise. The branches below swap the two ends to keep this.
void MeshSilhouetteImpl::compute(float const* view, std::deque<MeshCoord>* coords) {
  m_points.clear();
  m_coords = coords;
  if (coords)
    coords->clear();
  CompactMesh const& mesh = m_dual.mesh();
  // Also 0 for a mesh without normals, in which case the cleared output is the result.
  int const V = std::min(m_dual.numPlanes(), mesh.getNumVertices());
  int const T = mesh.getNumTriangles();
  int const* tris = mesh.getTrianglesRaw();
  if (V <= 0 || T <= 0) {
    m_coords = nullptr;
    return;
  }
  m_values.resize(static_cast<std::size_t>(V));
  m_signs.resize(static_cast<std::size_t>(V));
  for (int i = 0; i < V; ++i) {
    float const* q = m_dual.plane(i);
    float const fi = ((q[0] * view[0] + q[1] * view[1]) + q[2] * view[2]) + q[3] * view[3];
    m_values[static_cast<std::size_t>(i)] = fi;
    m_signs[static_cast<std::size_t>(i)] = static_cast<signed char>(signOf(fi, m_eps));
  }
  auto valid = [V](int i) { return static_cast<unsigned>(i) < static_cast<unsigned>(V); };
  BitVector visited(T);
  for (int t = 0; t < T; ++t) {
    int const* v = tris + 3 * static_cast<std::size_t>(t);
    // Must come before the sign lookups, which index by these vertices. The unsigned comparison
    // rejects negative indices too.
    if (!valid(v[0]) || !valid(v[1]) || !valid(v[2]))
      continue;
    int const s[3] = {m_signs[v[0]], m_signs[v[1]], m_signs[v[2]]};
    // D[k] is the sign change along the edge from corner k to corner k + 1; 2 or -2 means that
    // edge is crossed strictly between its ends. c counts such edges and is at most 2.
    int const D[3] = {s[1] - s[0], s[2] - s[1], s[0] - s[2]};
    int const c = (D[0] == 2 || D[0] == -2) + (D[1] == 2 || D[1] == -2) + (D[2] == 2 || D[2] == -2);
    int const S = s[0] + s[1] + s[2];
    // A sum of 3 or -3 misses the silhouette, and 2 or -2 touches it at a single corner, which
    // gives no segment.
    if (c == 0 && (S == 2 || S == -2 || S == 3 || S == -3))
      continue;
    float const f[3] = {m_values[static_cast<std::size_t>(v[0])],
                        m_values[static_cast<std::size_t>(v[1])],
                        m_values[static_cast<std::size_t>(v[2])]};
    if (c == 1) {
      // One crossed edge leaves the opposite corner at 0. Signs (1, -1, 0) give e = 0 and z = 2:
      // the segment runs from the crossing on edge 0-1 to corner 2.
      int const e = (D[2] == 2 || D[2] == -2) ? 2 : ((D[1] == 2 || D[1] == -2) ? 1 : 0);
      int const z = (e + 2) % 3;
      End const X{e, (e + 1) % 3, true}, Z{z, z, false};
      if (s[e] == -1)
        emit(t, v, f, Z, X);
      else
        emit(t, v, f, X, Z);
    } else if (c >= 2) {
      // L is the corner whose sign differs from the other two; both crossed edges meet there.
      // Signs (1, 1, -1) give L = 2, P = 1, N = 0. Their sum is also 1, so this case has to be
      // tested before the S branch.
      int const L = s[2] == s[0] ? 1 : (s[1] == s[2] ? 0 : 2);
      int const P = (L + 2) % 3, N = (L + 1) % 3;
      if (s[L] == -1)
        emit(t, v, f, End{P, L, true}, End{L, N, true});
      else if (m_coords)
        emit(t, v, f, End{L, N, true}, End{P, L, true});
      else
        emit(t, v, f, End{N, L, true}, End{L, P, true});
    } else if (S == 1 || S == -1) {
      // Two corners are 0 and l starts the edge between them; m is the sign of the third corner.
      // Signs (1, 0, 0) give l = 1 and m = 1.
      int const l = D[1] == 0 ? 1 : (D[2] == 0 ? 2 : 0);
      int const m = s[(l + 2) % 3];
      if (visited.test(t))
        continue;
      visited.set(t);
      if (m_adjacency) {
        int adj = -1, corner = -1;
        if (!getSharedEdgeAdjacentTriangle(t, l, mesh.getTriangles(), *m_adjacency, adj, corner))
          continue;
        if (adj < 0 || adj >= T || visited.test(adj))
          continue;
        // Marked before the sign test, so the neighbour does not examine the same edge again when
        // the loop reaches it, whether or not a segment comes out.
        visited.set(adj);
        int const third = tris[3 * static_cast<std::size_t>(adj) + (corner + 2) % 3];
        if (!valid(third))
          continue;
        int const ms = m_signs[static_cast<std::size_t>(third)];
        // The edge separates the two sides only if the neighbour's third corner has the opposite
        // sign.
        if (ms == 0 || ms == m)
          continue;
      }
      End const A{l, l, false}, B{(l + 1) % 3, (l + 1) % 3, false};
      if (m == 1)
        emit(t, v, f, A, B);
      else
        emit(t, v, f, B, A);
    } else if (m_zeroList) {
      // All three corners are 0 here, the one combination left.
      m_zeroList->push_back(t);
    } else {
      for (int k = 0; k < 3; ++k)
        emit(t, v, f, End{k, k, false}, End{(k + 1) % 3, (k + 1) % 3, false});
    }
  }
  m_coords = nullptr;
}

zo::Reference<CompactMesh> MeshSilhouetteImpl::meshOutput() const {
  zo::Reference<CompactMesh> out(new CompactMesh());
  int const n = static_cast<int>(m_points.size());
  if (n == 0)
    return out;
  out->resizeVertexArray(n);
  MeshVertex* v = out->getVertices();
  for (int i = 0; i < n; ++i)
    v[i] = m_points[static_cast<std::size_t>(i)];
  // Strip k joins points 2k and 2k + 1; six points give three strips. Points are not shared
  // between segments.
  out->resizeLineStripArrays(n, n / 2);
  int* lengths = out->getLineStripLengths();
  int* points = out->getLineStripPoints();
  for (int k = 0; k < n / 2; ++k)
    lengths[k] = 2;
  for (int i = 0; i < n; ++i)
    points[i] = i;
  return out;
}

namespace {
// The unchecked cast holds because the constructor stores nothing but a MeshSilhouetteImpl in
// m_impl.
MeshSilhouetteImpl& impl(zo::ImplBase* p) { return *static_cast<MeshSilhouetteImpl*>(p); }
} // namespace

MeshSilhouette::MeshSilhouette(CompactMesh const& mesh, float eps)
    : m_impl(new MeshSilhouetteImpl(mesh, eps)) {}

MeshSilhouette::~MeshSilhouette() { delete m_impl; }

void MeshSilhouette::setAdjacentTrianglesForDuplicateEdgeDetection(MeshAdjTris const& adjacency) {
  impl(m_impl).m_adjacency = &adjacency;
}

void MeshSilhouette::setZeroCrossingTriangleList(zo::list<int>* list) {
  impl(m_impl).m_zeroList = list;
}

zo::Reference<CompactMesh> MeshSilhouette::computePersp(zoLinear::PointFlt const& eye) {
  float const view[4] = {eye.x, eye.y, eye.z, 1.0f};
  impl(m_impl).compute(view, nullptr);
  return impl(m_impl).meshOutput();
}

zo::Reference<CompactMesh> MeshSilhouette::computeOrtho(zoLinear::VectorFlt const& direction) {
  // The last component 0 drops the plane's offset, so f = n . direction whatever the vertex
  // position.
  float const view[4] = {direction.x, direction.y, direction.z, 0.0f};
  impl(m_impl).compute(view, nullptr);
  return impl(m_impl).meshOutput();
}

void MeshSilhouette::computePerspOnMesh(zoLinear::PointFlt const& eye,
                                        std::deque<MeshCoord>& coords) {
  float const view[4] = {eye.x, eye.y, eye.z, 1.0f};
  impl(m_impl).compute(view, &coords);
}

void MeshSilhouette::computeOrthoOnMesh(zoLinear::VectorFlt const& direction,
                                        std::deque<MeshCoord>& coords) {
  float const view[4] = {direction.x, direction.y, direction.z, 0.0f};
  impl(m_impl).compute(view, &coords);
}

} // namespace zoGeom
