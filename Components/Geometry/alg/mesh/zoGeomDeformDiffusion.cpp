// Harmonic deformation from handle displacements: the cotangent Laplacian L (no area weights)
// is assembled once; per deform, L_FF x = -L_FH d is solved for each coordinate by diagonally
// preconditioned conjugate gradients from x = 0, capped at F steps.
// Departures: a boundary vertex's row takes per-edge weights (the cotangents opposite each edge
// in its one or two triangles) rather than wrapping its open fan, which would weight an edge by
// two triangles that do not share it and make L non-symmetric; interior rows are those of the
// ordered fan. Non-finite cotangents (degenerate triangles) count as 0, and a free vertex with
// an empty row gets an identity row, so the solve sees no NaN and no zero diagonal.
#include "Geometry/alg/mesh/zoGeomDeformDiffusion.h"

#include <cmath>
#include <memory>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"
#include "Geometry/alg/solver/zoGeomConjugateGradient.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

// One neighbour of a row: the cotangent from the triangle where it precedes the vertex and the
// one from the triangle where it follows it.
struct RowEntry {
  int column;
  double before;
  double after;
};

double finite(double c) { return std::isfinite(c) ? c : 0.0; }

int cornerOf(MeshTriangle const& t, int v) {
  return t.v0 == v ? 0 : (t.v1 == v ? 1 : (t.v2 == v ? 2 : -1));
}

} // namespace

class DeformImpl : public zo::ImplBase {
public:
  DeformImpl(CompactMesh& mesh, MeshAdjTris const& adjTris, MeshAdjVertices const& adjVertices);

  bool initialize(Array<int> const& handles);
  bool deform(Array<zoLinear::Vector> const& displacements);

private:
  bool fits() const;
  void orderTriangleFan(int v);
  void addCotangentRow(int v);

  CompactMesh& m_mesh;
  MeshAdjTris const& m_adjTris;
  MeshAdjVertices const& m_adjVertices;
  zo::vector<zoLinear::PointFlt> m_rest;
  Array<Cotangents> m_cotangents;
  Array<int> m_handles;
  zo::vector<int> m_fan;
  zo::vector<RowEntry> m_row;
  std::unique_ptr<ConjugateGradient> m_solver;
  SparseMatrix m_L;
  NVector m_rhs[3];
  Remap m_indexMap;
  zo::unordered_map<int, int> m_handlePosition;
  int m_numVertices;
};

DeformImpl::DeformImpl(CompactMesh& mesh, MeshAdjTris const& adjTris,
                       MeshAdjVertices const& adjVertices)
    : m_mesh(mesh), m_adjTris(adjTris), m_adjVertices(adjVertices),
      m_numVertices(mesh.getNumVertices()) {
  MeshVertex const* v = mesh.getVertices();
  m_rest.resize(static_cast<std::size_t>(m_numVertices));
  for (int i = 0; i < m_numVertices; ++i)
    m_rest[i] = zoLinear::PointFlt(v[i].x, v[i].y, v[i].z);
  computeCotangents(mesh, v, m_cotangents);
  m_L.setToZero(m_numVertices);
  if (!fits())
    return;
  for (int i = 0; i < m_numVertices; ++i)
    addCotangentRow(i);
}

bool DeformImpl::fits() const {
  return m_adjTris.getNumVertices() == m_numVertices &&
         m_adjVertices.getNumVertices() == m_numVertices &&
         m_cotangents.size() == m_mesh.getNumTriangles();
}

void DeformImpl::orderTriangleFan(int v) {
  int const* tris = nullptr;
  int const k = m_adjTris.getRow(v, tris);
  int const nt = m_mesh.getNumTriangles();
  MeshTriangle const* t = m_mesh.getTriangles();
  unsigned const nv = static_cast<unsigned>(m_numVertices);
  m_fan.clear();
  // A triangle with a corner outside the mesh takes no part.
  for (int i = 0; i < k; ++i) {
    if (static_cast<unsigned>(tris[i]) >= static_cast<unsigned>(nt))
      continue;
    MeshTriangle const& f = t[tris[i]];
    if (static_cast<unsigned>(f.v0) < nv && static_cast<unsigned>(f.v1) < nv &&
        static_cast<unsigned>(f.v2) < nv && cornerOf(f, v) >= 0)
      m_fan.push_back(tris[i]);
  }
  int const n = static_cast<int>(m_fan.size());
  for (int i = 0; i + 1 < n; ++i) {
    MeshTriangle const& f = t[m_fan[i]];
    int const b = f[(cornerOf(f, v) + 2) % 3];
    for (int j = i + 1; j < n; ++j) {
      MeshTriangle const& e = t[m_fan[j]];
      bool const holds =
          (e.v0 == v && e.v1 == b) || (e.v1 == v && e.v2 == b) || (e.v2 == v && e.v0 == b);
      if (holds) {
        if (j > i + 1)
          std::swap(m_fan[i + 1], m_fan[j]);
        break;
      }
    }
  }
}

void DeformImpl::addCotangentRow(int v) {
  orderTriangleFan(v);
  MeshTriangle const* t = m_mesh.getTriangles();
  m_row.clear();
  auto entry = [&](int column) -> RowEntry& {
    for (RowEntry& e : m_row)
      if (e.column == column)
        return e;
    m_row.push_back({column, 0.0, 0.0});
    return m_row.back();
  };
  // In fan order, first each triangle's corner before v (the edges of the ordered fan), then
  // the corners after v; in a closed fan both visits find the same neighbours, so the row is
  // the fan's, and an open fan's last edge is weighted by its own triangle only.
  for (int f : m_fan) {
    int const p = cornerOf(t[f], v);
    int const b = t[f][(p + 2) % 3];
    if (b != v)
      entry(b).before += finite(m_cotangents[f][(p + 1) % 3]);
  }
  for (int f : m_fan) {
    int const p = cornerOf(t[f], v);
    int const a = t[f][(p + 1) % 3];
    if (a != v)
      entry(a).after += finite(m_cotangents[f][(p + 2) % 3]);
  }
  double sum = 0.0;
  for (RowEntry const& e : m_row) {
    double const w = e.before + e.after;
    m_L.addToElement(v, e.column, -w);
    sum += w;
  }
  m_L.addToElement(v, v, sum);
}

bool DeformImpl::initialize(Array<int> const& handles) {
  if (!fits())
    return false;
  for (int i = 0; i < handles.size(); ++i)
    if (static_cast<unsigned>(handles[i]) >= static_cast<unsigned>(m_numVertices))
      return false;
  m_handles = handles;
  m_handlePosition.clear();
  m_handlePosition.reserve(static_cast<std::size_t>(handles.size()));
  for (int p = 0; p < handles.size(); ++p)
    m_handlePosition.emplace(handles[p], p);
  int const free = m_numVertices - static_cast<int>(m_handlePosition.size());
  m_solver = std::make_unique<ConjugateGradient>(free);
  SparseMatrix& A = m_solver->A();
  A.copy(m_L, m_handles, m_indexMap);
  // A free vertex without weights (no usable triangle) is solved as x = 0.
  for (int i = 0; i < m_numVertices; ++i) {
    int const r = m_indexMap[i];
    if (r >= 0 && m_L.getElement(i, i) == 0.0)
      A.addToElement(r, r, 1.0);
  }
  m_solver->initDiagonalPreconditioner();
  return true;
}

bool DeformImpl::deform(Array<zoLinear::Vector> const& displacements) {
  if (!m_solver || displacements.size() < m_handles.size() ||
      m_mesh.getNumVertices() != m_numVertices)
    return false;
  int const free = m_solver->A().size();
  for (NVector& b : m_rhs)
    b.setToZero(free);
  for (int i = 0; i < m_numVertices; ++i) {
    int const r = m_indexMap[i];
    if (r < 0)
      continue;
    int const* nb = nullptr;
    int const k = m_adjVertices.getNeighbours(i, nb);
    for (int n = 0; n < k; ++n) {
      auto const h = m_handlePosition.find(nb[n]);
      if (h == m_handlePosition.end())
        continue;
      double const l = m_L.getElement(i, nb[n]);
      zoLinear::Vector const& d = displacements[h->second];
      m_rhs[0][r] -= l * d.x;
      m_rhs[1][r] -= l * d.y;
      m_rhs[2][r] -= l * d.z;
    }
  }

  NVector const zero(free);
  NVector solution[3];
  for (int c = 0; c < 3; ++c) {
    // The solver's breakdown thresholds are absolute: solve for displacements of unit size and
    // scale back, so a mesh at 1e-3 converges as one at 1.
    double const s = m_rhs[c].infinityNorm();
    solution[c].setToZero(free);
    if (!(s > 0.0) || !std::isfinite(s))
      continue;
    for (int r = 0; r < free; ++r)
      m_rhs[c][r] /= s;
    m_solver->initialize(m_rhs[c], zero);
    while (!m_solver->iterate(zoLinear::epsilonTol, zoLinear::epsilonTol).isDone()) {
    }
    solution[c] = m_solver->x();
    for (int r = 0; r < free; ++r)
      solution[c][r] *= s;
  }

  MeshVertex* v = m_mesh.getVertices();
  for (int i = 0; i < m_numVertices; ++i) {
    double d[3] = {0.0, 0.0, 0.0};
    int const r = m_indexMap[i];
    if (r < 0) {
      zoLinear::Vector const& h = displacements[m_handlePosition.find(i)->second];
      d[0] = h.x;
      d[1] = h.y;
      d[2] = h.z;
    } else {
      for (int c = 0; c < 3; ++c)
        d[c] = std::isfinite(solution[c][r]) ? solution[c][r] : 0.0;
    }
    double const p[3] = {m_rest[i].x + d[0], m_rest[i].y + d[1], m_rest[i].z + d[2]};
    v[i].set(p);
  }
  return true;
}

namespace {
DeformImpl& impl(zo::ImplBase* p) { return *static_cast<DeformImpl*>(p); }
} // namespace

DeformDiffusion::DeformDiffusion(CompactMesh& mesh, MeshAdjTris const& adjTris,
                                 MeshAdjVertices const& adjVertices)
    : m_impl(new DeformImpl(mesh, adjTris, adjVertices)), m_owns(true) {}

DeformDiffusion::~DeformDiffusion() {
  if (m_owns)
    delete m_impl;
}

bool DeformDiffusion::initialize(Array<int> const& handles) {
  return impl(m_impl).initialize(handles);
}

bool DeformDiffusion::deform(Array<zoLinear::Vector> const& displacements) {
  return impl(m_impl).deform(displacements);
}

} // namespace zoGeom
