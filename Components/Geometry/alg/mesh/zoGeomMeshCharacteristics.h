#pragma once

// The quality report of one compact mesh: six yes/no tests, each run on demand and remembered with
// its detailed result until reset, reported as two masks (tests performed, tests passed). Mesh
// repair holds one report per mesh, asks the tests in a fixed order, reads the results to pick a
// repair and then calls reset(MeshCharacteristics::All).
//
// Test bits:
//   GoodTriangles     1     meshDuplicateTris finds no duplicate, topologically or geometrically
//                           degenerate triangle
//   Manifold          2     meshManifold finds no bad vertex and no bad edge
//   Oriented          4     meshOriented
//   NonIntersecting   8     MeshIntersect::selfIntersect finds no crossing pair
//   GoodAngles        0x10  meshFindAnglesLessThan at the requested limit finds no edge
//   TopoGoodTriangles 0x20  no duplicate and no topologically degenerate triangle (geometrically
//                           degenerate ones allowed)
//
// check(mask) runs the requested tests not yet performed in the order 2, 4, 1, 0x20, 8, 0x10
// (0x10 also whenever the limit differs from its last run). The good-triangles search serves
// bits 1 and 0x20 at once: its verdict for 0x20 is taken from the same result. The report does
// not watch the mesh: after an edit, reset the bits (the owned cache itself forgets the mesh's
// derived data when the mesh announces the change). Used by one thread at a time; the searches
// run on the shared pool.

#include <memory>

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

class CompactMesh;
class MeshCache;
struct MeshDihedralAnglesResult;
struct MeshDuplicateTrisResult;
struct MeshManifoldResult;

class ZO_GEOMALG_API MeshCharacteristics : public zo::ReferenceCount {
public:
  enum : int {
    GoodTriangles = 1,
    Manifold = 2,
    Oriented = 4,
    NonIntersecting = 8,
    GoodAngles = 0x10,
    TopoGoodTriangles = 0x20,
    All = 63
  };

  // Keeps mesh by reference (it must outlive the report) and owns a new SimpleMeshCache. No test
  // performed; both angle limits 15 degrees.
  explicit MeshCharacteristics(CompactMesh const& mesh);
  ~MeshCharacteristics() override;
  MeshCharacteristics(MeshCharacteristics const&) = delete;
  MeshCharacteristics& operator=(MeshCharacteristics const&) = delete;

  // Uses cache (not owned, kept alive by the caller) from now on; deletes the owned one.
  void setCache(MeshCache& cache);
  // The cache in use; repair takes the mesh's adjacency from it.
  MeshCache& getCache();

  int getTestsPerformed() const { return m_performed; }
  int getTestsPassed() const { return m_passed; }

  // The stored results of tests 1 / 0x20, 2 and 0x10; null before the test ran and after a reset
  // that released it (a reset of 1 or of 0x20 releases the shared duplicate result).
  MeshDuplicateTrisResult const* getDuplicateTrisResult() const { return m_duplicates.get(); }
  MeshManifoldResult const* getManifoldResult() const { return m_manifold.get(); }
  MeshDihedralAnglesResult const* getGoodAnglesResult() const { return m_goodAngles.get(); }
  // The triangles of the crossing pairs of the last intersection run, sized to the triangle
  // count; empty when none was found, before test 8 and after its reset.
  BitVector const& getIntersectingTriangles() const { return m_intersecting; }

  // Counts read from the stored results; -1 when the test that fills the result has not run.
  // Bad vertices and bad edges of the manifold result (test 2).
  int getNumNonManifoldVertices() const;
  int getNumNonManifoldEdges() const;
  // Twice the edges of the good-angles result (test 0x10): two triangles per edge.
  int getNumFoldedTriangles() const;
  // The distinct triangles of the duplicate result's three lists (test 1 or 0x20), counted once
  // per search.
  int getNumBadTriangles() const;

  // The self-intersection search on the cache's octree and triangle table; fills
  // getIntersectingTriangles and returns true when no two triangles cross. The masks stay.
  bool computeIntersection();

  // Runs the tests of mask not yet performed (order above) and returns mask & tests passed.
  int check(int mask);
  // check(bit) != 0 for one test each.
  bool checkGoodTriangles();
  bool checkManifold();
  bool checkOriented();
  bool checkNonIntersecting();
  bool checkTopoGoodTriangles();
  // Sets the limit in degrees (an edge folded to at most it fails) and checks bit 0x10: the
  // search runs again when the limit differs from its last run's (a NaN limit always does).
  bool checkGoodAngles(double angleDegrees);

  // Forgets the tests of mask: their results are released and their bits cleared in both masks.
  // The angle limits stay.
  void reset(int mask);

private:
  // The duplicate search behind bits 1 and 0x20: a new result; bit 1 passed when nothing was
  // found, bit 0x20 when no duplicate and no topologically degenerate triangle was, each
  // cleared otherwise.
  void searchDuplicates();

  CompactMesh const& m_mesh;
  MeshCache* m_cache;
  bool m_ownsCache;
  int m_passed = 0;
  int m_performed = 0;
  double m_lastAngle = 15.0;
  double m_angle = 15.0;
  std::unique_ptr<MeshManifoldResult> m_manifold;
  std::unique_ptr<MeshDuplicateTrisResult> m_duplicates;
  std::unique_ptr<MeshDihedralAnglesResult> m_goodAngles;
  BitVector m_intersecting;
  mutable int m_numBadTriangles = -1;
};

} // namespace zoGeom
