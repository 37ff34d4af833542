// The quality report: each test runs its search once, keeps the result and sets its bits.
//
// The good-triangles search answers bit 0x20 as well: a mesh whose only defect is a
// geometrically degenerate triangle fails bit 1 and passes bit 0x20 from the same result, so
// the order in which the two are asked never changes a verdict.

#include "Geometry/alg/mesh/zoGeomMeshCharacteristics.h"

#include <deque>

#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"
#include "Geometry/alg/mesh/zoGeomMeshIntersect.h"
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"
#include "Geometry/alg/mesh/zoGeomMeshOrient.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

MeshCharacteristics::MeshCharacteristics(CompactMesh const& mesh)
    : m_mesh(mesh), m_cache(new SimpleMeshCache), m_ownsCache(true) {}

// Defined here rather than in the header because the unique_ptr members need the complete result
// structs to delete them, and the header only forward-declares those.
MeshCharacteristics::~MeshCharacteristics() {
  reset(All);
  if (m_ownsCache)
    delete m_cache;
  m_ownsCache = false;
  m_cache = nullptr;
}

void MeshCharacteristics::setCache(MeshCache& cache) {
  // The comparison keeps setCache(getCache()) from deleting the very cache about to be stored. In
  // that case the object lives on, but the caller owns it from here.
  if (m_ownsCache && m_cache != &cache)
    delete m_cache;
  m_ownsCache = false;
  m_cache = &cache;
}

MeshCache& MeshCharacteristics::getCache() { return *m_cache; }

int MeshCharacteristics::getNumNonManifoldVertices() const {
  return m_manifold ? m_manifold->badVertices.count() : -1;
}

int MeshCharacteristics::getNumNonManifoldEdges() const {
  return m_manifold ? static_cast<int>(m_manifold->badEdges.size()) : -1;
}

// This counts edge sides, not distinct triangles: three folded edges give 6, even when one
// triangle borders two of them.
int MeshCharacteristics::getNumFoldedTriangles() const {
  return m_goodAngles ? 2 * static_cast<int>(m_goodAngles->edges.size()) : -1;
}

int MeshCharacteristics::getNumBadTriangles() const {
  if (!m_duplicates)
    return -1;
  // A negative count means the present result has not been counted yet. The list is gathered on
  // the first call and only its size is kept, so later calls cost nothing.
  if (m_numBadTriangles < 0) {
    zo::vector<int> bad;
    m_duplicates->getBadTriangles(m_mesh, bad);
    m_numBadTriangles = static_cast<int>(bad.size());
  }
  return m_numBadTriangles;
}

bool MeshCharacteristics::computeIntersection() {
  // A run describes the mesh as it is now: nothing of an earlier run stays set.
  m_intersecting.resize(0);
  std::deque<MeshIntersectPair> pairs;
  {
    // The references hold the octree and triangle table through the search, and the block releases
    // them before the result bits are written.
    zo::Reference<Octree> const octree = m_cache->getOctree(m_mesh, -1);
    zo::Reference<OctreeTris> const tris = m_cache->getOctreeTris(m_mesh);
    zoUtil::Progress progress;
    MeshIntersect(m_mesh, *octree, *tris).selfIntersect(progress, pairs);
  }
  if (pairs.empty())
    return true;
  m_intersecting.resize(m_mesh.getNumTriangles());
  for (MeshIntersectPair const& pair : pairs)
    m_intersecting.set(pair.start.triangle);
  return false;
}

void MeshCharacteristics::searchDuplicates() {
  // The previous result is destroyed here, so a pointer taken earlier from getDuplicateTrisResult
  // dangles after a new search.
  m_duplicates = std::make_unique<MeshDuplicateTrisResult>();
  m_numBadTriangles = -1;
  // Both verdicts come from this result; a bit 1 left passed by an earlier topological search
  // must not outlive it.
  m_passed &= ~(GoodTriangles | TopoGoodTriangles);
  // A true return means something was found; only then are the separate lists needed to tell the
  // two verdicts apart.
  if (!meshDuplicateTris(m_mesh, *m_duplicates)) {
    m_passed |= GoodTriangles | TopoGoodTriangles;
    m_numBadTriangles = 0;
  } else if (m_duplicates->duplicates.empty() && m_duplicates->topoDegenerate.empty()) {
    m_passed |= TopoGoodTriangles;
  }
}

// A performed bit is set whatever the verdict, so a failed test is not repeated either. With
// Manifold passed and Oriented failed, check(6) returns 2 while both bits count as performed.
int MeshCharacteristics::check(int mask) {
  if ((mask & Manifold) && !(m_performed & Manifold)) {
    m_manifold = std::make_unique<MeshManifoldResult>();
    zo::Reference<MeshAdjTris> const adj = m_cache->getAdjTris(m_mesh);
    meshManifold(m_mesh, *adj, *m_manifold);
    if (m_manifold->badVertices.count() == 0 && m_manifold->badEdges.empty())
      m_passed |= Manifold;
    m_performed |= Manifold;
  }
  if ((mask & Oriented) && !(m_performed & Oriented)) {
    zo::Reference<MeshAdjTris> const adj = m_cache->getAdjTris(m_mesh);
    if (meshOriented(m_mesh, *adj))
      m_passed |= Oriented;
    m_performed |= Oriented;
  }
  if ((mask & GoodTriangles) && !(m_performed & GoodTriangles)) {
    searchDuplicates();
    // Marking both bits makes the next block skip its search, so check(0x21) on a fresh report
    // searches once.
    m_performed |= GoodTriangles | TopoGoodTriangles;
  }
  if ((mask & TopoGoodTriangles) && !(m_performed & TopoGoodTriangles)) {
    searchDuplicates();
    // Only 0x20 is recorded, so a later request for bit 1 searches again and replaces the result.
    m_performed |= TopoGoodTriangles;
  }
  if ((mask & NonIntersecting) && !(m_performed & NonIntersecting)) {
    if (computeIntersection())
      m_passed |= NonIntersecting;
    m_performed |= NonIntersecting;
  }
  if (mask & GoodAngles) {
    // This early return is sound only because the angle test comes last; a test placed after it
    // would be skipped whenever the stored angle verdict is reused.
    if ((m_performed & GoodAngles) && m_lastAngle == m_angle)
      return mask & m_passed;
    m_goodAngles = std::make_unique<MeshDihedralAnglesResult>();
    zo::Reference<MeshAdjTris> const adj = m_cache->getAdjTris(m_mesh);
    meshFindAnglesLessThan(m_mesh, *adj, m_angle, *m_goodAngles);
    // Unlike the other bits, this one can be tested again without a reset, so failure must clear
    // it: a mesh may pass at 15 degrees and fail at 30.
    if (m_goodAngles->edges.empty())
      m_passed |= GoodAngles;
    else
      m_passed &= ~GoodAngles;
    m_lastAngle = m_angle;
    m_performed |= GoodAngles;
  }
  return mask & m_passed;
}

bool MeshCharacteristics::checkGoodTriangles() { return check(GoodTriangles) != 0; }
bool MeshCharacteristics::checkManifold() { return check(Manifold) != 0; }
bool MeshCharacteristics::checkOriented() { return check(Oriented) != 0; }
bool MeshCharacteristics::checkNonIntersecting() { return check(NonIntersecting) != 0; }
bool MeshCharacteristics::checkTopoGoodTriangles() { return check(TopoGoodTriangles) != 0; }

bool MeshCharacteristics::checkGoodAngles(double angleDegrees) {
  // The limit persists: after checkGoodAngles(30), a plain check(All) also tests at 30.
  m_angle = angleDegrees;
  return check(GoodAngles) != 0;
}

void MeshCharacteristics::reset(int mask) {
  // Resetting just one of the two bits keeps the other's verdict in the masks, while
  // getNumBadTriangles returns -1 until the next search.
  if (mask & (GoodTriangles | TopoGoodTriangles)) {
    m_duplicates.reset();
    m_numBadTriangles = -1;
  }
  if (mask & Manifold)
    m_manifold.reset();
  if (mask & NonIntersecting)
    m_intersecting.resize(0);
  if (mask & GoodAngles)
    m_goodAngles.reset();
  // Most blocks of check only ever set a passed bit, so it has to be cleared together with the
  // performed bit for a repeated test to be able to fail.
  m_passed &= ~mask;
  m_performed &= ~mask;
}

} // namespace zoGeom
