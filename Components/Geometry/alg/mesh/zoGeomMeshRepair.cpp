// Mesh repair: a fixed order of report checks, one repair per failing check, the report reset
// after every step. The orientation fixer's visited set (MeshOrient::visited, read when
// MeshOrient::oriented is false) is the Moebius strip deleted by the following step.
#include "Geometry/alg/mesh/zoGeomMeshRepair.h"

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"
#include "Geometry/alg/mesh/zoGeomMeshOrient.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

// Whether a step that deletes triangles or splits vertices did anything.
struct Counts {
  // Snapshot of the two sizes a deletion or a vertex split alters. repair() compares one taken
  // before the step with one taken after it; a step that only moves data or flips triangles looks
  // unchanged here, which is why the orientation branches set changed themselves.
  explicit Counts(CompactMesh const& m)
      : vertices(m.getNumVertices()), triangles(m.getNumTriangles()) {}
  bool operator!=(Counts const& o) const {
    return vertices != o.vertices || triangles != o.triangles;
  }
  int vertices, triangles;
};

} // namespace

MeshRepair::MeshRepair(CompactMesh& mesh)
    : m_mesh(mesh), m_characteristics(new MeshCharacteristics(mesh)) {}

MeshRepair::~MeshRepair() = default;

void MeshRepair::setMinGoodAngle(double angle) { minGoodAngle = angle; }

zo::Reference<MeshCharacteristics> MeshRepair::getCharacteristics() { return m_characteristics; }

// Swaps the report but leaves m_orientationTried and m_mobiusStrip alone, so an orientation
// already attempted still counts as attempted under the new report.
void MeshRepair::setCharacteristics(zo::Reference<MeshCharacteristics> characteristics) {
  m_characteristics = characteristics;
}

void MeshRepair::checkGoodAngles(bool enable) {
  m_goodAnglesEnabled = enable;
  if (!enable)
    m_characteristics->reset(MeshCharacteristics::GoodAngles);
}

void MeshRepair::checkSelfIntersection(bool enable) {
  m_selfIntersectionEnabled = enable;
  if (!enable)
    m_characteristics->reset(MeshCharacteristics::NonIntersecting);
}

bool MeshRepair::needsRepair() {
  MeshCharacteristics& c = *m_characteristics;
  // The first failing check ends the test, so later and dearer checks do not run on a mesh that
  // already fails an earlier one.
  if (!c.checkGoodTriangles() || !c.checkManifold() || !c.checkOriented())
    return true;
  if (m_selfIntersectionEnabled && !c.checkNonIntersecting())
    return true;
  return m_goodAnglesEnabled && !c.checkGoodAngles(minGoodAngle);
}

// Walks the checks in the same order as the branches of repair(); the two must be edited together,
// or repairAll would ask for a step that repair() does not take.
bool MeshRepair::canRepair() {
  MeshCharacteristics& c = *m_characteristics;
  if (!c.checkGoodTriangles() || !c.checkManifold())
    return true;
  // An unoriented mesh is decided here alone: once orienting was tried and the strip cannot be
  // removed, the answer is false even if an optional check further down would fail.
  if (!c.checkOriented())
    return !m_orientationTried || isMobiusStripRemovable();
  if (m_selfIntersectionEnabled && !c.checkNonIntersecting())
    return true;
  return m_goodAnglesEnabled && !c.checkGoodAngles(minGoodAngle);
}

bool MeshRepair::hasMobiusStrip() {
  return m_orientationTried && !m_characteristics->checkOriented();
}

bool MeshRepair::isMobiusStripRemovable() {
  // Both bounds are strict about leaving something: with 10 triangles a strip of 1 to 9 qualifies,
  // while 0 (nothing recorded) and 10 (the whole mesh) do not.
  int const n = m_mobiusStrip.count();
  return n >= 1 && n < m_mesh.getNumTriangles();
}

void MeshRepair::selectMobiusStrip() {
  m_mesh.clearSelection();
  // Works on a copy fitted to the current triangle count, so m_mobiusStrip itself stays as
  // recorded.
  BitVector strip = m_mobiusStrip;
  strip.resize(m_mesh.getNumTriangles());
  m_mesh.getSelectedTriangles() = strip;
  zo::Reference<MeshAdjTris> adj = m_characteristics->getCache().getAdjTris(m_mesh);
  MeshSelect(m_mesh, *adj).selectVerticesFromTriangles();
}

bool MeshRepair::repair() {
  MeshCharacteristics& c = *m_characteristics;
  // Taken before the step edits the mesh and held by reference until the end, since the repairs
  // below read the adjacency of the mesh as it was checked.
  zo::Reference<MeshAdjTris> adj = c.getCache().getAdjTris(m_mesh);
  Counts const before(m_mesh);
  bool changed = false;
  if (!c.checkGoodTriangles()) {
    if (MeshDuplicateTrisResult const* r = c.getDuplicateTrisResult())
      meshRemoveDuplicateTris(m_mesh, *adj, *r);
    changed = Counts(m_mesh) != before;
  } else if (!c.checkManifold()) {
    if (MeshManifoldResult const* r = c.getManifoldResult())
      meshMakeManifold(m_mesh, *adj, *r);
    changed = Counts(m_mesh) != before;
  } else if (!c.checkOriented()) {
    // First visit: try to orient. This counts as a change even if no triangle flips, because the
    // flag has moved on and the next call takes the other branch, so the loop in repairAll still
    // advances.
    if (!m_orientationTried) {
      MeshOrient orient(m_mesh, *adj);
      orient.orient();
      m_orientationTried = true;
      m_mobiusStrip = BitVector();
      if (!orient.oriented) {
        m_mobiusStrip = orient.visited;
        // A strip covering the whole mesh is forgotten, which makes isMobiusStripRemovable() false
        // and ends the repair instead of deleting everything.
        if (m_mobiusStrip.count() >= m_mesh.getNumTriangles())
          m_mobiusStrip = BitVector();
      }
      changed = true;
    } else {
      if (!isMobiusStripRemovable())
        return false;
      selectMobiusStrip();
      MeshDeleteSelected deleter(m_mesh);
      deleter();
      // Clearing the flag and the strip lets the next step orient what is left; the old bits
      // number triangles that the deletion has renumbered.
      m_orientationTried = false;
      m_mobiusStrip = BitVector();
      changed = true;
    }
  } else if (m_selfIntersectionEnabled && !c.checkNonIntersecting()) {
    m_mesh.clearSelection();
    BitVector selection = c.getIntersectingTriangles();
    selection.resize(m_mesh.getNumTriangles());
    m_mesh.getSelectedTriangles() = selection;
    MeshSelect(m_mesh, *adj).selectVerticesFromTriangles();
    MeshDeleteSelected deleter(m_mesh);
    deleter();
    changed = Counts(m_mesh) != before;
  } else if (m_goodAnglesEnabled && !c.checkGoodAngles(minGoodAngle)) {
    zo::vector<int> triangles;
    if (MeshDihedralAnglesResult const* r = c.getGoodAnglesResult())
      r->getAdjacentTriangles(m_mesh, *adj, triangles);
    MeshDeleteSelected deleter(m_mesh);
    deleter(*adj, triangles);
    changed = Counts(m_mesh) != before;
  } else {
    return false;
  }
  // The results describe the mesh before the step, so they are dropped even when changed is false;
  // the two early returns above skip this because they touched nothing.
  c.reset(MeshCharacteristics::All);
  return changed;
}

bool MeshRepair::repairOnce() { return canRepair() ? repair() : false; }

bool MeshRepair::repairAll(bool* clean) {
  bool any = false;
  while (canRepair()) {
    // A step without effect would be chosen again for ever, as the same check would fail again;
    // the break ends the loop there.
    if (!repair())
      break;
    any = true;
  }
  if (clean)
    *clean = !needsRepair();
  return any;
}

} // namespace zoGeom
