// Transforms in place. Float arrays are mapped in contiguous blocks, on the shared pool only
// when the array holds more than 9,999 points (below that the dispatch costs more than the
// work). The affine map is evaluated in single precision with the additions in a fixed order,
// so each point's result is the same whatever the thread count. Normals are carried by the
// inverse transpose of the linear part and renormalised.

#include "Geometry/alg/mesh/zoGeomMeshTransform.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/zoGeomPoolBySizePrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

namespace {

// Points per chunk at the least on the pool.
constexpr int kGrain = 4096;

bool isIdentity(zoLinear::AffineMatrixFlt const& matrix) {
  return zoLinear::equivalent(zoLinear::AffineMatrixFlt::Identity, matrix, zoLinear::epsilonTolFlt);
}

// Only kind 1 may be skipped: a kind 0 transform always runs.
bool isSkippable2d(zoUtil::Transform2d const& t) {
  float const tol = zoLinear::epsilonTolFlt;
  // The tolerance is absolute for scales and offsets alike. A NaN fails its comparison, so such a
  // transform is run, not skipped.
  return t.kind == 1 && std::fabs(t.sx - 1.0f) < tol && std::fabs(t.sy - 1.0f) < tol &&
         std::fabs(t.tx) < tol && std::fabs(t.ty) < tol;
}

// Shared by points and normals, so it makes no identity test of its own; callers that want the
// shortcut test first. The matrix is read as four rows of three: the images of the x, y and z
// axes, then the offset in a[9] to a[11].
void transformPoints(float* points, int n, zoLinear::AffineMatrixFlt const& matrix) {
  if (!points || n < 1)
    return;
  float const* a = matrix.m;
  // The blocks [b, e) do not overlap and a point depends on its own coordinates alone, so the
  // workers need no locking.
  zoUtil::parallelFor(poolBySize(n), n, kGrain, [&](int b, int e, int) {
    for (int i = b; i < e; ++i) {
      float* p = points + 3 * static_cast<long>(i);
      // All three coordinates are copied before the first write, because p[1] and p[2] still need
      // the old x and y. With unit axes and offset (10, 0, 0), the point (1, 2, 3) becomes (11, 2,
      // 3).
      float const x = p[0], y = p[1], z = p[2];
      p[0] = ((x * a[0] + y * a[3]) + z * a[6]) + a[9];
      p[1] = ((x * a[1] + y * a[4]) + z * a[7]) + a[10];
      p[2] = ((x * a[2] + y * a[5]) + z * a[8]) + a[11];
    }
  });
}

void transformPoints2d(float* points, int n, zoUtil::Transform2d const& transform) {
  if (!points || n < 1)
    return;
  zoUtil::parallelFor(poolBySize(n), n, kGrain, [&](int b, int e, int) {
    for (int i = b; i < e; ++i) {
      float* p = points + 2 * static_cast<long>(i);
      transform.apply(p[0], p[1]);
    }
  });
}

// Positions and vertex normals into a notice the caller sends.
void transformPointMesh(PointMesh& mesh, zoLinear::AffineMatrixFlt const& matrix,
                        MeshModification& mod) {
  int const nv = mesh.getNumVertices();
  transformPoints(mesh.getVerticesRaw(), nv, matrix);
  // Vertex normals run parallel to the vertices, so nv is their count too. They depend on the
  // matrix and not on the moved positions.
  if (float* normals = mesh.getNormalsRaw()) {
    meshTransformNormals(normals, nv, matrix);
    mod.normalsModified();
  }
}

// The scale and offset of one axis of changeOfBasis2d.
void changeOfBasisAxis(double fromMin, double fromSize, double toMin, double toSize, float& s,
                       float& t) {
  double const scale = toSize / fromSize;
  // A size of zero or NaN fails the first test and an infinite quotient fails the second; both
  // fall back to scale 1.
  s = fromSize > 0.0 && std::isfinite(scale) ? static_cast<float>(scale) : 1.0f;
  // The offset uses the scale already rounded to float, so that it matches the scale that will be
  // applied. Taking [2, 6] to [10, 20] gives scale 10 / 4 = 2.5 and offset 10 - 2.5 * 2 = 5, which
  // sends 2 to 10 and 6 to 20.
  t = static_cast<float>(toMin - static_cast<double>(s) * fromMin);
}

// Moves the vertices of mixed entities in place, remembering what it has handled. Without that
// memory, a corner shared by two listed faces would be mapped twice: a shift by 1 would move it by
// 2.
class EntityTransformer {
public:
  EntityTransformer(TopoMesh& mesh, zoLinear::AffineMatrix const& matrix)
      : m_mesh(mesh), m_matrix(matrix), m_maxLoop(mesh.numEdges()) {}

  void transformEntity(TopoMeshEntity const& entity) {
    if (!entity || entity.mesh() != &m_mesh || m_done.count(entity))
      return;
    switch (entity.kind()) {
    case TopoMeshEntity::Vertex:
      transformVertex(entity.asVertex());
      break;
    case TopoMeshEntity::Edge:
      transformEdge(entity.asEdge());
      break;
    case TopoMeshEntity::Face:
      transformFace(entity.asFace());
      break;
    default:
      break;
    }
  }

private:
  void transformVertex(TopoMeshVertex v) {
    // The insertion doubles as the test: second is false when the vertex is already in the set.
    // Null and deleted vertices are turned away before they can enter it.
    if (!v || v.isDeleted() || !m_done.insert(TopoMeshEntity(v)).second)
      return;
    m_mesh.setPoint(v, v.point() * m_matrix);
  }

  void transformEdge(TopoMeshEdge e) {
    if (!e || e.isDeleted() || m_done.count(TopoMeshEntity(e)))
      return;
    transformVertex(e.origin());
    // The far end of a half-edge is the origin of the next one in its loop. Going through
    // transformVertex leaves an end alone if a neighbouring edge has moved it.
    transformVertex(e.next().origin());
    m_done.insert(TopoMeshEntity(e));
  }

  void transformFace(TopoMeshFace f) {
    if (!f || f.isDeleted())
      return;
    TopoMeshEdge const first = f.firstEdge();
    TopoMeshEdge e = first;
    // A loop longer than all half-edges together can only be a corrupt one.
    for (int steps = 0; e && steps < m_maxLoop; ++steps) {
      transformEdge(e);
      e = e.next();
      // Tested after the step, since e equals first on entry. In a triangle abc the first edge
      // moves a and b, the second just c, and the third nothing.
      if (e == first)
        break;
    }
    m_done.insert(TopoMeshEntity(f));
  }

  TopoMesh& m_mesh;
  zoLinear::AffineMatrix m_matrix;
  int m_maxLoop;
  // Vertices, edges and faces share this set, wrapped as TopoMeshEntity. It lives as long as the
  // transformer, so the marks hold across calls.
  zo::unordered_set<TopoMeshEntity> m_done;
};

} // namespace

void meshTransform(float* points, int n, zoLinear::AffineMatrixFlt const& matrix) {
  if (isIdentity(matrix))
    return;
  transformPoints(points, n, matrix);
}

void meshTransformNormals(float* normals, int n, zoLinear::AffineMatrixFlt const& matrix) {
  if (!normals || n < 1)
    return;
  bool ok = false;
  // The inverse is taken in double precision and narrowed to float for the mapping.
  zoLinear::AffineMatrix const normalMatrix = zoLinear::AffineMatrix(matrix).normalMatrix(ok);
  // transformPoints adds the matrix's offset row as well, so this relies on the normal matrix
  // having none.
  transformPoints(normals, n, zoLinear::AffineMatrixFlt(normalMatrix));
  // The mapping changes lengths: under a uniform scale of 2 the inverse transpose halves a unit
  // normal.
  meshNormalize(normals, n);
}

void meshTransform(PointMesh& mesh, zoLinear::AffineMatrixFlt const& matrix) {
  MeshModification mod(&mesh, MeshModification::Positions, nullptr);
  if (isIdentity(matrix))
    return;
  transformPointMesh(mesh, matrix, mod);
  mesh.modified(mod);
}

void meshTransform(CompactMesh& mesh, zoLinear::AffineMatrixFlt const& matrix) {
  if (isIdentity(matrix))
    return;
  MeshModification mod(&mesh, MeshModification::Positions, nullptr);
  if (mesh.hasTriangleNormals()) {
    meshTransformNormals(mesh.getTriangleNormals(), mesh.getNumTriangles(), matrix);
    mod.triangleNormalsModified();
  }
  // Adds to the same notice, so listeners get one message for positions and both sorts of normals.
  transformPointMesh(mesh, matrix, mod);
  mesh.modified(mod);
}

void meshTransform2d(float* points, int n, zoUtil::Transform2d const& transform) {
  if (isSkippable2d(transform))
    return;
  transformPoints2d(points, n, transform);
}

void meshTransform2d(PointMesh& mesh, zoString::CString const& name,
                     zoUtil::Transform2d const& transform) {
  if (isSkippable2d(transform))
    return;
  MeshAttributes* attributes = mesh.getAttributes(name);
  if (!attributes || attributes->getDimension() != 2)
    return;
  MeshModification mod(&mesh, MeshModification::Data, nullptr);
  transformPoints2d(attributes->getData(), attributes->getNumElements(), transform);
  if (name == PointMesh::UVsName)
    mod.uvsModified();
  else if (name == PointMesh::STsName)
    mod.stsModified();
  else
    mod.vertexAttribsModified(name);
  mesh.modified(mod);
}

zoUtil::Transform2d changeOfBasis2d(zoLinear::Range2d const& from, zoLinear::Range2d const& to) {
  zoUtil::Transform2d t;
  // Set ahead of the empty test so that the fallback is of kind 0 too. isSkippable2d accepts kind
  // 1 alone, so meshTransform2d runs this result even when it is the identity.
  t.kind = 0;
  if (from.isEmpty() || to.isEmpty())
    return t;
  zoLinear::Vector2 const fromSize = from.size();
  zoLinear::Vector2 const toSize = to.size();
  changeOfBasisAxis(from.lo.x, fromSize.x, to.lo.x, toSize.x, t.sx, t.tx);
  changeOfBasisAxis(from.lo.y, fromSize.y, to.lo.y, toSize.y, t.sy, t.ty);
  return t;
}

void meshTransform(TopoMesh& mesh, zoLinear::AffineMatrix const& matrix) {
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
    mesh.setPoint(v, v.point() * matrix);
  TopoMeshModification mod(&mesh, TopoMeshModification::Positions);
  mesh.modified(mod);
}

void meshTransform(TopoMesh& mesh, zo::vector<TopoMeshEntity> const& entities,
                   zoLinear::AffineMatrix const& matrix) {
  // One transformer serves the whole list; a new one per entity would forget which shared vertices
  // have moved.
  EntityTransformer transformer(mesh, matrix);
  for (TopoMeshEntity const& entity : entities)
    transformer.transformEntity(entity);
  TopoMeshModification mod(&mesh, TopoMeshModification::Positions);
  mesh.modified(mod);
}

void meshSwap(CompactMesh& a, CompactMesh& b) {
  a.swap(b);
  MeshModification modA(&a, MeshModification::Topology, nullptr);
  MeshModification modB(&b, MeshModification::Topology, nullptr);
  // Names are gathered from both meshes because a swap can take an attribute away as well as bring
  // one. If just one mesh had "uvs", both notices name it.
  for (CompactMesh const* m : {&a, &b})
    for (zoString::CString const& name : m->getAttributeNames()) {
      modA.vertexAttribsModified(name);
      modB.vertexAttribsModified(name);
    }
  // The conditions join both meshes with "or", so they give the same answer before and after the
  // swap.
  auto markBoth = [&](bool either, void (MeshModification::*mark)()) {
    if (either) {
      (modA.*mark)();
      (modB.*mark)();
    }
  };
  markBoth(a.hasPolys() || b.hasPolys(), &MeshModification::polysModified);
  markBoth(a.hasTriStrips() || b.hasTriStrips() || a.hasTriFans() || b.hasTriFans(),
           &MeshModification::stripsAndFansModified);
  markBoth(a.hasTriangleNormals() || b.hasTriangleNormals(),
           &MeshModification::triangleNormalsModified);
  markBoth(a.hasLines() || b.hasLines(), &MeshModification::linesModified);
  markBoth(a.hasLineStrips() || b.hasLineStrips(), &MeshModification::lineStripsModified);
  // Both notices are complete before the first is sent, so a listener on a that looks at b already
  // finds the swapped content.
  a.modified(modA);
  b.modified(modB);
}

} // namespace zoGeom
