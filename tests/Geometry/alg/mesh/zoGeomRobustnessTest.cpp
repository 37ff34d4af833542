// The standing robustness test: every landed operation on the small real meshes and on hostile
// variants of each (support/zoTestHostile.h), on one thread and on all. What must always hold:
// the call returns; a const operation leaves its input as it was; every per-vertex array is as
// long as the vertex count afterwards; the results are the same bits on one thread and on all.
// An operation joins by one entry in kOperations: a name and a function that runs it on the mesh
// and returns the bytes of everything it computed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomDeformDiffusion.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaryConvex.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshCharacteristics.h"
#include "Geometry/alg/mesh/zoGeomMeshCircleIntersect.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPtOnLine.h"
#include "Geometry/alg/mesh/zoGeomMeshCollar.h"
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"
#include "Geometry/alg/mesh/zoGeomMeshComponents.h"
#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"
#include "Geometry/alg/mesh/zoGeomMeshConcatenate.h"
#include "Geometry/alg/mesh/zoGeomMeshCut.h"
#include "Geometry/alg/mesh/zoGeomMeshCutSurface.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshDeviation.h"
#include "Geometry/alg/mesh/zoGeomMeshDihedralAngles.h"
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"
#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/alg/mesh/zoGeomMeshExtractLine.h"
#include "Geometry/alg/mesh/zoGeomMeshHoleFill.h"
#include "Geometry/alg/mesh/zoGeomMeshInterpolate.h"
#include "Geometry/alg/mesh/zoGeomMeshIntersect.h"
#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"
#include "Geometry/alg/mesh/zoGeomMeshLineTopology.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"
#include "Geometry/alg/mesh/zoGeomMeshMassCalculator.h"
#include "Geometry/alg/mesh/zoGeomMeshMerge.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshOffset.h"
#include "Geometry/alg/mesh/zoGeomMeshOrient.h"
#include "Geometry/alg/mesh/zoGeomMeshOrthoProj.h"
#include "Geometry/alg/mesh/zoGeomMeshPartition.h"
#include "Geometry/alg/mesh/zoGeomMeshPtInside.h"
#include "Geometry/alg/mesh/zoGeomMeshReduce.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapStrips.h"
#include "Geometry/alg/mesh/zoGeomMeshRepair.h"
#include "Geometry/alg/mesh/zoGeomMeshReparameterize.h"
#include "Geometry/alg/mesh/zoGeomMeshReverseWinding.h"
#include "Geometry/alg/mesh/zoGeomMeshShortestPath.h"
#include "Geometry/alg/mesh/zoGeomMeshSilhouette.h"
#include "Geometry/alg/mesh/zoGeomMeshSmooth.h"
#include "Geometry/alg/mesh/zoGeomMeshSplit.h"
#include "Geometry/alg/mesh/zoGeomMeshStitch.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/alg/mesh/zoGeomMeshText.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/alg/mesh/zoGeomMeshTriStrip.h"
#include "Geometry/alg/mesh/zoGeomMeshTriangulate.h"
#include "Geometry/alg/projective/zoGeomMeshRayIntersectScreen.h"
#include "Geometry/alg/projective/zoGeomMeshScanConverter.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTracer.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshCurve.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestHostile.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestRemapCheck.h"

using namespace zoGeom;

namespace {

// The bytes of values, appended: results compare bit for bit, NaNs included.
struct Bytes {
  std::string s;
  // A null pointer or a count of zero or less appends nothing, so an absent array and an empty one
  // give the same bytes. Where the difference matters the caller adds a count or a mark of its
  // own.
  template <class T> Bytes& add(T const* p, long n) {
    if (p && n > 0)
      s.append(reinterpret_cast<char const*>(p), static_cast<std::size_t>(n) * sizeof(T));
    return *this;
  }
  // The whole object representation is copied, padding included, and padding may differ between
  // two equal results. A struct with padding therefore needs its own overload, and a non-template
  // one such as that for MeshCoord wins over this template.
  template <class T> Bytes& add(T const& v) { return add(&v, 1); }
  // Weights and triangle only: the struct's padding is not the result's.
  Bytes& add(MeshCoord const& c) { return add(c.weights, 3).add(c.triangle); }
};

// Everything of a mesh an operation may touch: positions, triangles, every per-vertex array,
// lines and both selections.
std::string meshBytes(CompactMesh const& m) {
  // The counts go in first, so that two meshes whose arrays have different lengths but happen to
  // run together into the same bytes still compare as different.
  Bytes b;
  b.add(m.getNumVertices()).add(m.getNumTriangles());
  b.add(m.getVerticesRaw(), 3L * m.getNumVertices());
  b.add(m.getTrianglesRaw(), 3L * m.getNumTriangles());
  // The index runs until getAttributes returns null. The name is stored before the values, so a
  // renamed or reordered attribute shows up as a change even when the numbers are the same.
  for (int a = 0; MeshAttributes const* attr = m.getAttributes(a); ++a) {
    b.s += attr->getName().c_str();
    b.add(attr->getData(), static_cast<long>(attr->getNumElements()) * attr->getDimension());
  }
  b.add(m.getTriangleNormals(), m.getTriangleNormals() ? 3L * m.getNumTriangles() : 0);
  // Each line is read as two ints, hence 2 * getNumLines() values behind the line count.
  b.add(m.getNumLines()).add(reinterpret_cast<int const*>(m.getLines()), 2L * m.getNumLines());
  for (BitVector const* sel : {&m.getSelectedTriangles(), &m.getSelectedVertices()})
    b.add(sel->size()).add(sel->getWords(), sel->getNumWords());
  return b.s;
}

// A few query points spread over the mesh's box and just outside it.
std::vector<zoLinear::Point> queryPoints(CompactMesh const& m) {
  BoundingBox box;
  meshBoundingBox(m, box);
  std::vector<zoLinear::Point> out;
  // Without a valid box there is nothing to spread points over, so the origin is the one query.
  // The list is therefore never empty, and callers may read points[0].
  if (!box.isValid())
    return {zoLinear::Point(0, 0, 0)};
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose one of two fractions per axis: k = 0 gives (-0.1, 0.3, 0.45) and k = 7
    // gives (1.1, 0.7, 0.9). On a box from 0 to 10 in x the points lie at x = -1 or x = 11, a
    // tenth of the width beyond the box.
    double const f[3] = {(k & 1) ? 1.1 : -0.1, (k & 2) ? 0.7 : 0.3, (k & 4) ? 0.9 : 0.45};
    out.emplace_back(box[0] + f[0] * (double(box[3]) - box[0]),
                     box[1] + f[1] * (double(box[4]) - box[1]),
                     box[2] + f[2] * (double(box[5]) - box[2]));
  }
  return out;
}

// Every third triangle, and the vertex bits of their corners in range.
void selectSome(CompactMesh& m) {
  BitVector& t = m.getSelectedTriangles();
  BitVector& v = m.getSelectedVertices();
  // Both selections are replaced by vectors of the present counts, so bits from an earlier
  // selection do not survive and the sizes fit the mesh.
  t = BitVector(m.getNumTriangles());
  v = BitVector(m.getNumVertices());
  // With 7 triangles this selects 0, 3 and 6.
  for (int i = 0; i < m.getNumTriangles(); i += 3) {
    t.set(i);
    for (int c = 0; c < 3; ++c) {
      int const k = m.getTriangles()[i][c];
      // A hostile variant may name a vertex that does not exist, and setting its bit would write
      // outside the vector.
      if (k >= 0 && k < m.getNumVertices())
        v.set(k);
    }
  }
}

// The process id keeps test processes that run at the same time apart. Within one process the name
// for an extension is the same each time, so a caller has to remove its file before the next
// operation uses the name; the operations run one after another.
std::string tempFile(char const* extension) {
  return (std::filesystem::temp_directory_path() /
          ("zoRobust-" + std::to_string(getpid()) + extension))
      .string();
}

std::string tempObj() { return tempFile(".obj"); }

// A sequence's lengths and points (strips and fans are not in meshBytes).
std::string sequenceBytes(MeshSequence const& s) {
  // The row count and the lengths come before the points, so the same points cut into rows
  // differently do not compare equal.
  return Bytes()
      .add(s.getNumRows())
      .add(s.getLengths(), s.getNumRows())
      .add(s.getPoints(), s.getNumPoints())
      .s;
}

// Every triangle of the mesh as a row of its three corners.
MeshSequence triangleRows(CompactMesh const& m) {
  MeshSequence rows;
  // The sizes are the number of points first and the number of rows second: 4 triangles give 12
  // points in 4 rows.
  rows.resize(3 * m.getNumTriangles(), m.getNumTriangles());
  for (int t = 0; t < m.getNumTriangles(); ++t)
    rows.getLengths()[t] = 3;
  if (m.getNumTriangles() > 0)
    std::copy(m.getTrianglesRaw(), m.getTrianglesRaw() + 3 * m.getNumTriangles(), rows.getPoints());
  // The lengths were written straight into the array, so row starts held from before must be
  // dropped before a row is looked up.
  rows.clearRowStarts();
  return rows;
}

// A line mesh's own arrays, or a mark for none.
std::string lineMeshBytes(zo::Reference<CompactMesh> const& m) {
  // An empty mesh still yields its zero counts, so the word for a null reference cannot be
  // mistaken for it.
  return m ? meshBytes(*m) + sequenceBytes(m->getLineStrips()) : std::string("null");
}

// The octree of the mesh's vertices in their box, as the cache builds it.
void vertexOctree(CompactMesh const& m, Octree& out) {
  BoundingBox box;
  meshBoundingBox(m, box);
  Octree built(m.getNumVertices(), m.getVerticesRaw(), box, true, 8);
  // The tree is built on the side and swapped in, so whatever the caller's octree held before goes
  // away with the local one.
  out.swap(built);
}

using zoGeomTest::Adjacency;

// For an edit that only deletes, copies or renumbers vertices and triangles: every vertex of
// after carries all of before's data of the vertex its tag names, and with sameTriangles every
// triangle of after, read through the tags, is one of before's, corners in the same order.
void expectDataFollowsTag(CompactMesh const& before, CompactMesh const& after, bool sameTriangles) {
  MeshAttributes const* tag = after.getAttributes(zoGeomTest::tagName());
  // An ASSERT leaves only this helper, not the operation that called it: the failure is recorded
  // and the operation goes on to return its bytes.
  ASSERT_NE(tag, nullptr);
  std::vector<int> old(static_cast<std::size_t>(after.getNumVertices()));
  for (int i = 0; i < after.getNumVertices(); ++i) {
    // The tag holds the old vertex index as a float in its first component. It is checked against
    // before's vertex count ahead of its use as an index below.
    old[std::size_t(i)] = static_cast<int>(tag->element(i)[0]);
    ASSERT_TRUE(old[std::size_t(i)] >= 0 && old[std::size_t(i)] < before.getNumVertices()) << i;
    for (int a = 0; MeshAttributes const* from = before.getAttributes(a); ++a) {
      // The attribute is looked up by name and not by position, so an edit may store the
      // attributes in another order but may not lose one.
      MeshAttributes const* to = after.getAttributes(from->getName());
      ASSERT_NE(to, nullptr) << from->getName().c_str();
      // The comparison is on bytes: a NaN matches the same NaN, which == would deny, and -0 does
      // not pass for 0.
      EXPECT_EQ(0, std::memcmp(to->element(i), from->element(old[std::size_t(i)]),
                               sizeof(float) * std::size_t(from->getDimension())))
          << from->getName().c_str() << " of vertex " << i;
    }
  }
  if (!sameTriangles)
    return;
  // The old triangles are sorted for the binary search. The check goes one way: each triangle of
  // after must occur in before, while deleted triangles are not reported.
  std::vector<std::array<int, 3>> had;
  for (int t = 0; t < before.getNumTriangles(); ++t)
    had.push_back(
        {before.getTriangles()[t][0], before.getTriangles()[t][1], before.getTriangles()[t][2]});
  std::sort(had.begin(), had.end());
  for (int t = 0; t < after.getNumTriangles(); ++t) {
    std::array<int, 3> was;
    for (int c = 0; c < 3; ++c) {
      int const k = after.getTriangles()[t][c];
      // The corner indexes old in the next step, so a corner out of range has to end the check
      // here.
      ASSERT_TRUE(k >= 0 && k < after.getNumVertices()) << "triangle " << t;
      // If the corners (0, 1, 2) carry the tags 7, 8 and 2, the triangle looked for is (7, 8, 2).
      // The rotation (8, 2, 7) would not be found, although it is the same triangle geometrically.
      was[std::size_t(c)] = old[std::size_t(k)];
    }
    EXPECT_TRUE(std::binary_search(had.begin(), had.end(), was)) << "triangle " << t;
  }
}

// run is a plain function pointer, so an entry can only be a lambda without captures. It receives
// a copy of the case's mesh and may edit it freely unless isConst is set.
struct Operation {
  char const* name;
  bool isConst; // the input must come back unchanged
  std::string (*run)(CompactMesh& mesh);
};

// An entry's bytes are compared between two runs with different thread counts. They must therefore
// not depend on the order in which threads finish or on memory that was never written, which is
// why some entries sort their results or preset their outputs.
Operation const kOperations[] = {
    {"meshBoundingBox", true,
     [](CompactMesh& m) {
       BoundingBox box;
       meshBoundingBox(m, box);
       return Bytes().add(box.data(), 6).s;
     }},
    {"meshArea", true,
     [](CompactMesh& m) { return Bytes().add(meshArea(m, MeshChannelPositions)).s; }},
    {"meshLongestEdge", true, [](CompactMesh& m) { return Bytes().add(meshLongestEdge(m)).s; }},
    {"adjacency and components", true,
     [](CompactMesh& m) {
       Adjacency const adjacency(m);
       MeshAdjTris const& adj = adjacency.tris;
       MeshAdjVertices const& adjV = adjacency.vertices;
       MeshTriAdjTris triAdj;
       meshTriAdjTris(m, triAdj);
       Bytes b;
       for (int v = 0; v < adj.getNumVertices(); ++v) {
         int const* row;
         b.add(row, adj.getRow(v, row));
         b.add(row, adjV.getNeighbours(v, row));
       }
       for (int t = 0; t < triAdj.getNumTriangles(); ++t) {
         int const* row;
         b.add(row, triAdj.getRow(t, row));
       }
       Array<int> labels;
       // meshComponents fills labels before the second add reads them, because C++17 evaluates a
       // chain of calls from left to right. Other entries that record a return value and an output
       // parameter in one chain rely on the same rule.
       b.add(meshComponents(m, adj, &labels)).add(labels.data(), labels.size());
       return b.s;
     }},
    {"meshComputeBoundary", true,
     [](CompactMesh& m) {
       Adjacency const adj(m);
       MeshBoundaries loops;
       meshComputeBoundary(m, adj.tris, adj.vertices, loops);
       Bytes b;
       // The length goes before the vertices of each loop, so that two loops of 3 and one loop of
       // 6 do not give the same bytes.
       for (int i = 0; i < loops.size(); ++i)
         b.add(loops.getLength(i)).add(loops.getStart(i), loops.getLength(i));
       return b.s;
     }},
    {"meshCurvature", true,
     [](CompactMesh& m) {
       // On a copy given normals: the curvature needs them and must not change the mesh.
       CompactMesh withNormals = m;
       meshComputeNormals(withNormals);
       Adjacency const adj(withNormals);
       std::string const before = meshBytes(withNormals);
       // One buffer serves both kinds of curvature. It starts at zero, so an element that a call
       // leaves alone still has a defined value in the bytes.
       std::vector<float> values(static_cast<std::size_t>(m.getNumVertices()));
       Bytes b;
       for (MeshCurvature kind : {MeshCurvatureMean, MeshCurvatureGaussian}) {
         meshCurvature(withNormals, adj.tris, adj.vertices, zoLinear::AffineMatrixFlt::Identity,
                       kind, values.data());
         b.add(values.data(), static_cast<long>(values.size()));
       }
       // The test's own check for const operations sees only m, so the copy that the curvature
       // really read has to be compared here.
       EXPECT_EQ(meshBytes(withNormals), before);
       Array<Cotangents> cot;
       computeCotangents(m, m.getVertices(), cot);
       return b.add(cot.data(), cot.size()).s;
     }},
    {"closest point", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshClosestPoint query(m, octree, tris);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         // Triangle -7 is no valid index. If a search finds nothing and leaves the coordinate
         // alone, the preset goes into the bytes instead of an undefined value.
         MeshCoord c(0, 0, 0, -7), d(0, 0, 0, -7);
         b.add(query.compute(p, &c)).add(c.triangle);
         b.add(meshClosestPoint(m, octree, adj, p, &d)).add(d.triangle);
         b.add(meshClosestVertex2(m, octree, p));
       }
       return b.s;
     }},
    {"MeshIntersect", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       zoUtil::Progress progress;
       std::deque<MeshIntersectPair> self, p1, p2;
       MeshIntersect query(m, octree, tris);
       // The mesh is first intersected with itself, then with itself under the shift, so two kinds
       // of result come from one query object.
       query.selfIntersect(progress, self);
       zoLinear::AffineMatrix shift;
       shift.m[9] = 0.25;
       query.intersect(m, octree, tris, shift, progress, p1, p2);
       // The order across pairs follows the threads' chunks: compare sorted pairs.
       std::vector<std::pair<int, int>> pairs;
       // The entries of self are read two at a time, the first giving its start triangle and the
       // second its end triangle. The bound i + 1 keeps an odd last entry from being read as half
       // a pair.
       for (std::size_t i = 0; i + 1 < self.size(); i += 2)
         pairs.push_back({self[i].start.triangle, self[i + 1].end.triangle});
       // -1 - t turns triangle 0 into -1 and triangle 4 into -5, so pairs from the second query
       // have a negative first member and stay apart from those of the self-intersection in the
       // sorted list. The loop stops at the shorter list.
       for (std::size_t i = 0; i < p1.size() && i < p2.size(); ++i)
         pairs.push_back({-1 - p1[i].end.triangle, p2[i].start.triangle});
       std::sort(pairs.begin(), pairs.end());
       Bytes b;
       // The raw sizes are recorded too, since the loops above drop an entry without a partner.
       b.add(static_cast<int>(self.size())).add(static_cast<int>(p1.size() + p2.size()));
       return b.add(pairs.data(), static_cast<long>(pairs.size())).s;
     }},
    {"MeshCharacteristics", true,
     [](CompactMesh& m) {
       MeshCharacteristics report(m);
       Bytes b;
       // check runs before the getters of the same report are read, here and in the lines that
       // follow.
       b.add(report.check(63)).add(report.getNumBadTriangles());
       b.add(report.getNumNonManifoldEdges()).add(report.getNumFoldedTriangles());
       return b.add(report.getIntersectingTriangles().count()).s;
     }},
    {"MeshPartition and polygonalPartition", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshPartition partition(m, adj, 10);
       zo::list<zo::Reference<MeshSubset>> const subsets = partition.partition();
       // One polygon per pair of triangles, so some polygons straddle subsets.
       CompactMesh withPolys = m;
       // Rounding up gives an odd last triangle its own polygon: 7 triangles make 4 polygons, with
       // triangle 6 alone in polygon 3.
       withPolys.resizePolyArrays(0, (m.getNumTriangles() + 1) / 2);
       Remap toPolygon(m.getNumTriangles(), (m.getNumTriangles() + 1) / 2);
       for (int t = 0; t < m.getNumTriangles(); ++t)
         toPolygon.set(t, t / 2);
       MeshTriAdjTris triAdj;
       meshTriAdjTris(m, triAdj);
       Bytes b;
       // The subsets are recorded as first made and again after polygonalPartition has adapted
       // them to the polygons, so a difference in either step shows up.
       for (auto const& list : {subsets, polygonalPartition(withPolys, toPolygon, triAdj, subsets)})
         for (auto const& s : list)
           b.add(s->getVertices(), s->getNumVertices())
               .add(s->getTriangles(), s->getNumTriangles());
       return b.s;
     }},
    {"shortest paths", true,
     [](CompactMesh& m) {
       Adjacency const adj(m);
       Array<double> dist;
       Array<int> pred, path;
       // Vertex 0 is the source even if the mesh has no vertices. The path below is then asked for
       // from 0 to -1, and both calls still have to return.
       meshSingleSourceShortestPath(m, adj.vertices, 0, dist, pred);
       meshShortestPathBetweenVertices(m, adj.vertices, 0, m.getNumVertices() - 1, path);
       return Bytes()
           .add(dist.data(), dist.size())
           .add(pred.data(), pred.size())
           .add(path.data(), path.size())
           .s;
     }},
    {"line proximity", true,
     [](CompactMesh& m) {
       // The triangle edges as the line array of a copy.
       CompactMesh lines = m;
       int n = 0;
       int* edges = nullptr;
       // meshTrianglesAsLines allocates the array and hands it over. It is copied into the line
       // array, which must already have n lines, and is then freed with delete[].
       meshTrianglesAsLines(m, n, edges);
       lines.resizeLineArray(n);
       std::copy(edges, edges + 2 * n, lines.getLinesRaw());
       delete[] edges;
       Octree octree;
       vertexOctree(lines, octree);
       OctreeLines table;
       meshOctreeLines(lines, octree, table);
       BoundingBox box;
       meshBoundingBox(m, box);
       // The distance is 5 % of the box's diagonal, so that it fits the scale of the mesh; without
       // a valid box it is 1.
       double const d = box.isValid() ? 0.05 * box.diagonalLength() : 1.0;
       MeshLineProximity batch(lines, octree, table);
       batch.compute(d);
       Bytes b;
       b.add(batch.closeLines.getStarts(), batch.closeLines.getNumSets());
       b.add(batch.closeLines.getElements(), batch.closeLines.getNumElements());
       b.add(batch.checkLineStripsClose(0, 0));
       // The same lines, octree and table serve a second algorithm, which answers for one vertex
       // at a time through a context instead of filling one table for all.
       MeshLineProximity2::Alg alg(lines, octree, table);
       alg.compute(static_cast<float>(d));
       zo::Reference<MeshLineProximity2::Context> ctx = alg.allocContext();
       // The loop starts one before the first vertex and ends one after the last, so indices out
       // of range are asked for at both ends.
       for (int v = -1; v <= lines.getNumVertices(); ++v) {
         int const* close = nullptr;
         b.add(close, alg.getCloseLines(*ctx, v, close));
       }
       return b.s;
     }},
    {"MeshClosestPtOnLine", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       // The corners of the first triangles, in order, as one polyline.
       MeshSequence line;
       // At most ten triangles are used: 2 triangles give 6 points. The last corner of one
       // triangle and the first of the next need not share an edge, so the polyline may jump
       // across the mesh.
       int const n = std::min(30, 3 * m.getNumTriangles());
       line.resize(n, 1);
       if (n > 0) {
         line.getLengths()[0] = n;
         std::copy(m.getTrianglesRaw(), m.getTrianglesRaw() + n, line.getPoints());
       }
       line.clearRowStarts();
       MeshClosestPtOnLine const closest(m, adj, line);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         MeshCoord const c = closest(p);
         b.add(c.weights, 3).add(c.triangle);
       }
       return b.s;
     }},
    {"interpolation", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       Bytes b;
       int const T = m.getNumTriangles();
       // With 12 triangles the indices are -1, 0, 6, 11 and 12: both ends, the middle and one step
       // outside on each side. With none, all five are out of range.
       for (int t : {-1, 0, T / 2, T - 1, T}) {
         // The UV starts at a value of its own, so a call that refuses the triangle and writes
         // nothing still leaves defined bytes.
         MeshUV uv(-1.0f, -1.0f);
         meshInterpolate(m, t, 0.25f, 0.5f, uv);
         // The second coordinate lies on triangle 1 where there is one, so the two halves usually
         // sit on different triangles and the adjacency is needed to join them.
         MeshCoord const c = meshCoordInterpolate(m, adj, 0.5, MeshCoord(0.2, 0.3, 0.5, t), 0.5,
                                                  MeshCoord(1, 0, 0, T > 1 ? 1 : 0), 1e-6);
         b.add(uv.u).add(uv.v).add(c.weights, 3).add(c.triangle);
       }
       return b.s;
     }},
    {"point inside, ray hit, ray closest point", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshPtInside inside(m, octree, tris, 1e-6);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         b.add(inside.evaluate(p));
         // The eight corners make a thin pencil round p: 0.01 to each side in x and y, and from 5
         // below to 5 above in z.
         zoLinear::Point c[8];
         for (int k = 0; k < 8; ++k)
           c[k] = p + zoLinear::Vector((k & 1) ? 0.01 : -0.01, ((k + 1) & 2) ? 0.01 : -0.01,
                                       k < 4 ? -5.0 : 5.0);
         zoLinear::PointFlt hit;
         // As in the closest point entry, -7 stands in the bytes if the call leaves the triangle
         // alone.
         int tri = -7;
         b.add(meshRayIntersect(m, octree, adj, Frustum(c), hit, &tri)).add(tri);
         zoLinear::Line const line(p, zoLinear::Vector(0.3, -0.2, 1.0));
         b.add(meshRayClosestPt(m, meshLongestEdge(m), octree, adj, line, p).triangle);
       }
       return b.s;
     }},
    {"circle intersection", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       MeshCircleIntersect query(m, octree, tris, 1e-6);
       // One vector is handed to each query in turn, and its content after the last query is what
       // gets compared.
       zo::vector<zoLinear::Point> points;
       for (zoLinear::Point const& p : queryPoints(m))
         query(zoLinear::Plane(p, zoLinear::Normal(0.2, 0.3, 1.0)), 0.4, points);
       return Bytes().add(points.data(), static_cast<long>(points.size())).s;
     }},
    {"collar", true,
     [](CompactMesh& m) {
       Adjacency const adj(m);
       MeshBoundaries loops;
       meshComputeBoundary(m, adj.tris, adj.vertices, loops);
       MeshCollar collar(m, adj.tris, loops);
       // A vertex's coordinate on its first triangle.
       auto at = [&](int v) {
         // For vertex 7 on the triangle (3, 7, 9) the comparisons give the weights (0, 1, 0). A
         // vertex without triangles has no such coordinate and gets triangle -1, which the collar
         // must cope with.
         int const* row = nullptr;
         if (adj.tris.getRow(v, row) == 0)
           return MeshCoord(1, 0, 0, -1);
         int const* t = m.getTrianglesRaw() + 3 * row[0];
         return MeshCoord(t[0] == v, t[1] == v, t[2] == v, row[0]);
       };
       Bytes b;
       zo::vector<MeshCollar::Point> frames;
       MeshCollar::Params params;
       params.computeCurvature = true;
       // What the collar prints is swallowed until GetCapturedStdout. GoogleTest allows one
       // capture of stdout at a time, so nothing between the two calls may return early.
       testing::internal::CaptureStdout();
       // Four loops at most, to bound the time on meshes with many holes.
       for (int i = 0; i < loops.size() && i < 4; ++i) {
         int const n = loops.getLength(i);
         if (n < 2)
           continue;
         // The two ends lie half a loop apart: for 6 vertices they are entries 0 and 3. A loop of
         // fewer than two has no second vertex and is skipped above.
         MeshCoord const from = at(loops.get(i, 0)), to = at(loops.get(i, n / 2));
         b.add(collar.getDistance(from, to, i, true));
         collar.getPoints(from, to, params, i, false, frames);
         b.add(frames.data(), static_cast<long>(frames.size()));
       }
       zo::vector<MeshCoord> coords;
       for (int t = 0; t < m.getNumTriangles() && t < 6; ++t)
         coords.push_back(MeshCoord(0.3, 0.3, 0.4, t));
       if (!coords.empty()) {
         // The curve is open and runs through up to six triangles in index order, whether or not
         // they are neighbours.
         MeshCurve const curve(coords, false);
         frames.clear();
         collar.getPoints(params, curve, frames);
         collar.getPoints(coords.front(), coords.back(), params, curve, frames);
         b.add(frames.data(), static_cast<long>(frames.size()));
       }
       testing::internal::GetCapturedStdout();
       return b.s;
     }},
    {"ray walk", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         // The iterator takes its origin in single precision, so the query point is narrowed to
         // float.
         Ray const ray(zoLinear::PointFlt(float(p.x), float(p.y), float(p.z)),
                       zoLinear::Vector(0.3, -0.2, 1.0));
         int leaves = 0;
         // The cap ends a walk that never becomes invalid, so a faulty step gives a wrong result
         // and not a test that hangs. The voxel of each leaf is recorded in the order of the walk.
         for (OctreeRayIntersectIt it(octree, ray); it.valid() && leaves < 100000; it.next())
           b.add(it.get().getVoxel()), ++leaves;
       }
       return b.s;
     }},
    {"ray tracers", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       RayTracer single(octree, tris, &m);
       QuadRayTracer packets(octree, tris, &m);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         zoLinear::PointFlt const o(float(p.x), float(p.y), float(p.z));
         // Each origin is traced for the nearest hit and then with that switched off. The mode
         // stays set on the tracer, so it has to be set again for each ray.
         for (bool nearest : {true, false}) {
           single.setFindNearestHit(nearest);
           b.add(single.intersect(o, zoLinear::Vector(0.3, -0.2, 1.0)));
           b.add(single.intersectionDist());
           zoLinear::VectorFlt const d(0.3f, -0.2f, 1.0f), e(-1.0f, 0.1f, 0.0f);
           // The packet holds four directions from one origin, d and e twice each, so four
           // distances are recorded after its hit bits.
           QuadRay q(o, d, e, d, e, nearest);
           packets.intersect(q);
           b.add(q.hitBits).add(q.hitDist, 4);
         }
       }
       return b.s;
     }},
    {"OBJ round trip", true,
     [](CompactMesh& m) {
       std::string const path = tempObj();
       bool const written = meshWriteObj(m, zoOS::Filename(path.c_str()));
       CompactMesh back;
       // Reading is tried only if writing succeeded, since the file would otherwise be missing or
       // incomplete.
       bool const read = written && meshReadObj(back, zoOS::Filename(path.c_str()));
       // std::filesystem::remove returns false for a file that is not there, so this also holds
       // when nothing was written.
       std::filesystem::remove(path);
       if (read) { // what was written reads back bitwise
         EXPECT_EQ(Bytes().add(back.getVerticesRaw(), 3L * back.getNumVertices()).s,
                   Bytes().add(m.getVerticesRaw(), 3L * m.getNumVertices()).s);
       }
       return Bytes().add(written).add(read).s;
     }},
    {"MeshLineTopology", true,
     [](CompactMesh& m) {
       // The mesh's positions as closed strips of three vertices each (the last may be shorter).
       int const nv = m.getNumVertices();
       CompactMesh lines(nv);
       std::copy(m.getVerticesRaw(), m.getVerticesRaw() + 3L * nv, lines.getVerticesRaw());
       // Rounding up counts the short last strip: 7 vertices make 3 strips of 3, 3 and 1.
       int const ns = (nv + 2) / 3;
       lines.resizeLineStripArrays(nv, ns);
       lines.resizeLineArray(nv);
       for (int v = 0; v < nv; ++v) {
         int const first = v - v % 3, n = std::min(3, nv - first);
         lines.getLineStripPoints()[v] = v;
         // The remainder by n closes each strip. In the strip from 3, vertex 4 joins 5 and vertex
         // 5 joins 3 again; with 7 vertices the strip from 6 has n = 1, and its line runs from 6
         // to itself.
         lines.getLines()[v] = MeshLine(v, first + (v - first + 1) % n);
       }
       for (int i = 0; i < ns; ++i)
         lines.getLineStripLengths()[i] = std::min(3, nv - 3 * i);
       lines.getLineStrips().clearRowStarts();
       BoundingBox box;
       meshBoundingBox(m, box);
       // The tolerance is 5 % of the box's width in x, or 1 without a valid box.
       double const tol = box.isValid() ? 0.05 * (double(box[3]) - box[0]) : 1.0;
       MeshLineTopology::TopologyAlg alg(lines);
       Bytes b;
       b.add(alg.compute(tol)).add(alg.getNumEdges()).add(alg.getNumVertices());
       b.add(alg.getOrientation().getWords(), alg.getOrientation().getNumWords());
       for (MeshLineTopology::EdgeIterator it(alg); it.isValid(); it.next())
         b.add(it.edge->getBoundary())
             .add(it.edge->firstPoint->index)
             .add(it.edge->secondPoint->index);
       return b.s;
     }},
    {"meshExtract", true,
     [](CompactMesh& m) {
       CompactMesh copy = m;
       // The selection is part of meshBytes, so selecting on m itself would break the promise that
       // this entry leaves its input alone.
       selectSome(copy);
       CompactMesh dst;
       meshExtract(dst, copy);
       return meshBytes(dst);
     }},
    {"meshComputeNormals", false,
     [](CompactMesh& m) {
       meshComputeNormals(m);
       meshComputeTriangleNormals(m);
       // There is nothing to return beyond the mesh: the test appends the bytes of the edited mesh
       // to each result, so the normals are compared there.
       return std::string();
     }},
    {"meshTransform", false,
     [](CompactMesh& m) {
       zoLinear::AffineMatrixFlt matrix = zoLinear::AffineMatrixFlt::Identity;
       // The two changed entries make the matrix neither a rotation nor a uniform scale.
       matrix[0] = 2.0f;
       matrix[1] = 0.5f;
       meshTransform(m, matrix);
       return std::string();
     }},
    {"meshCompact", false,
     [](CompactMesh& m) {
       zoUtil::Progress progress;
       Remap remap;
       meshCompact(m, progress, remap);
       // The remap and its new count are recorded besides the mesh, so a differing renumbering is
       // seen even where the compacted arrays agree.
       return Bytes().add(remap.data(), remap.size()).add(remap.getNumNew()).s;
     }},
    {"MeshDeleteSelected", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshDeleteSelected deleter(m);
       deleter();
       // The selections drive the deletion and must shrink with the mesh, or later bits would name
       // triangles and vertices that are gone.
       EXPECT_EQ(m.getSelectedTriangles().size(), m.getNumTriangles());
       EXPECT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
       return std::string();
     }},
    {"MeshModifyRep unedited", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshModifyRep rep(m, adj);
       // merge is called right after extract, with no edit between them, so whatever changes in
       // the mesh comes from the round trip itself.
       rep.extract();
       Array<int> remap;
       rep.merge(remap, nullptr);
       // Whatever corners the variant came in with, those left after the merge must all name an
       // existing vertex.
       for (int t = 0; t < m.getNumTriangles(); ++t)
         for (int c = 0; c < 3; ++c)
           EXPECT_TRUE(m.getTriangles()[t][c] >= 0 && m.getTriangles()[t][c] < m.getNumVertices());
       return Bytes().add(remap.data(), remap.size()).s;
     }},
    {"meshHoleFill", false,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshAdjVertices adjVertices;
       meshAdjVertices(m, adj, adjVertices);
       MeshBoundaries boundaries;
       meshComputeBoundary(m, adj, adjVertices, boundaries);
       // Two boundaries give the list -1, 2, 0, 1: the first two entries name no boundary, and the
       // fill must get past them to reach the real ones.
       zo::list<int> holes = {-1, boundaries.size()};
       for (int i = 0; i < boundaries.size(); ++i)
         holes.push_back(i);
       zoUtil::Progress progress;
       int const filled = meshHoleFill(m, adj, adjVertices, boundaries, holes, HoleFair, progress);
       return Bytes().add(filled).s;
     }},
    {"meshReduceToFraction", false,
     [](CompactMesh& m) {
       zoUtil::Progress progress;
       zo::vector<zoLinear::Point> removed;
       meshReduceToFraction(m, 0.3, progress, removed);
       return Bytes().add(removed.data(), static_cast<long>(removed.size())).s;
     }},
    {"meshReduceWithTolerance", false,
     [](CompactMesh& m) {
       // 1 % of the finite vertices' extent.
       double lo = HUGE_VAL, hi = -HUGE_VAL;
       // The three axes share one range. With x from 0 to 2 and y and z from -1 to 1 it is -1 to
       // 2, and the tolerance 0.03. A NaN or an infinity is left out, since either would spoil the
       // extent.
       for (int i = 0; i < 3 * m.getNumVertices(); ++i)
         if (std::isfinite(m.getVerticesRaw()[i])) {
           lo = std::min(lo, double(m.getVerticesRaw()[i]));
           hi = std::max(hi, double(m.getVerticesRaw()[i]));
         }
       zoUtil::Progress progress;
       zo::vector<zoLinear::Point> removed;
       // If no coordinate is finite, lo stays above hi; if all are equal, they coincide. Both
       // cases give a tolerance of 0.
       double const tolerance = hi > lo ? 0.01 * (hi - lo) : 0.0;
       double const deviation = meshReduceWithTolerance(m, tolerance, progress, removed);
       // A NaN deviation fails both comparisons, so it is caught here as well as a value above the
       // tolerance.
       EXPECT_TRUE(deviation >= 0.0 && deviation <= tolerance);
       return Bytes().add(deviation).add(removed.data(), static_cast<long>(removed.size())).s;
     }},
    {"MeshMerge", false,
     [](CompactMesh& m) {
       CompactMesh const copy = m;
       zoLinear::AffineMatrixFlt shift = zoLinear::AffineMatrixFlt::Identity;
       shift[9] = 0.25f;
       // m is target and source at once, so the merge must not overwrite what it has yet to read.
       // The copy is taken before the merge and given the same shift, so each of its vertices
       // coincides with one of m's. The cast is there because a placement takes a pointer to a
       // non-const mesh.
       zo::list<MeshPlacement> sources{MeshPlacement(shift, const_cast<CompactMesh*>(&copy)),
                                       MeshPlacement(shift, &m)};
       zoUtil::Progress progress;
       MeshMerge(m, sources, 1e-3f).merge(progress);
       for (int t = 0; t < m.getNumTriangles(); ++t)
         for (int c = 0; c < 3; ++c)
           EXPECT_TRUE(m.getTriangles()[t][c] >= 0 && m.getTriangles()[t][c] < m.getNumVertices());
       return std::string();
     }},
    {"meshConcatenate", true,
     [](CompactMesh& m) {
       zoLinear::AffineMatrixFlt mirror = zoLinear::AffineMatrixFlt::Identity;
       // Mirroring x makes the determinant -1 and turns the triangles over, while the identity has
       // +1, so the list holds one placement of each kind for testDeterminants.
       mirror[0] = -1.0f;
       zo::list<MeshPlacement> list{MeshPlacement(mirror, &m),
                                    MeshPlacement(zoLinear::AffineMatrixFlt::Identity, &m)};
       zo::vector<bool> flags;
       testDeterminants(list, flags);
       CompactMesh dst;
       meshConcatenate(dst, list, nullptr, &flags);
       return meshBytes(dst);
     }},
    {"meshSmoothLaplacian and meshSmoothBilateral", false,
     [](CompactMesh& m) {
       selectSome(m);
       // One adjacency serves both smoothers: it depends on the triangles, and smoothing moves
       // vertices only.
       Adjacency const adjacency(m);
       zoUtil::Progress progress;
       meshSmoothLaplacian(m, adjacency.vertices, progress);
       meshSmoothBilateral(m, adjacency.vertices, 0.5, progress);
       return std::string();
     }},
    {"DeformDiffusion", false,
     [](CompactMesh& m) {
       Adjacency const adjacency(m);
       DeformDiffusion deform(m, adjacency.tris, adjacency.vertices);
       int const n = m.getNumVertices();
       // A mesh of fewer than two vertices gets no handles at all, which the deformer must accept
       // or refuse without failing.
       Array<int> handles(n > 1 ? 3 : 0);
       // The handles are the first, middle and last vertex: 0, 4 and 8 for 9 vertices. With 2
       // vertices they are 0, 0 and 1, so a handle given twice occurs too.
       for (int k = 0; k < handles.size(); ++k)
         handles[k] = (k * (n - 1)) / 2;
       Array<zoLinear::Vector> d(handles.size());
       for (int k = 0; k < d.size(); ++k)
         d[k] = zoLinear::Vector(0.1 * k, 0.0, -0.2);
       // deform runs only if initialize accepted the handles; otherwise the flag is false and the
       // displacements go unused.
       bool const ok = deform.initialize(handles) && deform.deform(d);
       return Bytes().add(ok).s;
     }},
    {"MeshOffset", true,
     [](CompactMesh& m) {
       Adjacency const adjacency(m);
       MeshBoundaries boundaries;
       meshComputeBoundary(m, adjacency.tris, adjacency.vertices, boundaries);
       Octree octree;
       vertexOctree(m, octree);
       MeshOffset offset(m, octree, boundaries, adjacency.tris, 0.05);
       Array<int> vertexMap, offsetMap;
       // calculate hands over a new mesh, which the unique_ptr frees. Both results are
       // dereferenced below without a test, so a null return would end the run even for an empty
       // mesh.
       std::unique_ptr<CompactMesh> shell(offset.calculate(vertexMap, offsetMap));
       std::unique_ptr<CompactMesh> surface(offset.calculate(false));
       return meshBytes(*shell) + meshBytes(*surface) +
              Bytes().add(offsetMap.data(), offsetMap.size()).s;
     }},
    {"meshTriangulate", true,
     [](CompactMesh& m) {
       // The triangles as three-corner polygons of a copy without triangles.
       CompactMesh copy = m;
       int const n = copy.getNumTriangles();
       // The order matters: the polygon arrays are filled from the triangle array, and only then
       // is that array cut to zero. n was read beforehand, since the triangle count is 0
       // afterwards.
       copy.resizePolyArrays(3 * n, n);
       if (n > 0) {
         std::fill(copy.getPolySizes(), copy.getPolySizes() + n, 3);
         std::copy(copy.getTrianglesRaw(), copy.getTrianglesRaw() + 3 * n, copy.getPolyIndices());
       }
       copy.getPolys().clearRowStarts();
       copy.resizeTriangleArray(0);
       Remap remap;
       meshTriangulate(copy, remap);
       Bytes b;
       // For each new triangle the polygon it came from is recorded, so the mapping is compared
       // along with the triangles.
       for (int t = 0; t < remap.size(); ++t)
         b.add(remap[t]);
       return meshBytes(copy) + b.s;
     }},
    {"meshOrthoProj", true,
     [](CompactMesh& m) {
       zoLinear::AffineMatrixFlt matrix;
       matrix[3] = 0.5f, matrix[9] = -1.0f;
       // The call returns a new array of two floats per vertex, and the array form of unique_ptr
       // frees it with delete[].
       std::unique_ptr<float[]> p(meshOrthoProj(m, matrix));
       return Bytes().add(p.get(), 2L * m.getNumVertices()).s;
     }},
    {"meshSplit", true,
     [](CompactMesh& m) {
       zo::vector<CompactMesh*> pieces;
       // The pieces belong to the caller, who deletes each once its bytes are taken. They are
       // joined in the order returned, so a different order counts as a different result.
       meshSplit(m, 8, pieces);
       std::string out;
       for (CompactMesh* p : pieces) {
         out += meshBytes(*p);
         delete p;
       }
       return out;
     }},
    {"meshBoundaryMakeConvex", false,
     [](CompactMesh& m) {
       zo::vector<int> boundary;
       int const result = meshBoundaryMakeConvex(m, boundary);
       return meshBytes(m) + Bytes().add(result).add(boundary.data(), boundary.size()).s;
     }},
    {"cutSurface::makeDisk", false,
     [](CompactMesh& m) {
       cutSurface().makeDisk(m);
       return meshBytes(m);
     }},
    {"reparameterizeMesh::flatten", false,
     [](CompactMesh& m) {
       bool const ok = reparameterizeMesh(m).flatten();
       return Bytes().add(ok).s + meshBytes(m);
     }},
    {"meshStitch", false,
     [](CompactMesh& m) {
       SimpleMeshCache cache;
       // The tolerance is a quarter of the longest edge, so the stitching has the mesh's own
       // scale. The cache stays alive through the call that uses its adjacency and boundaries.
       bool const ok = meshStitch(m, cache.getAdjTris(m), cache.getBoundaries(m),
                                  0.25 * meshLongestEdge(m), 0.1);
       return Bytes().add(ok).s + meshBytes(m);
     }},
    {"meshReverseWinding", false,
     [](CompactMesh& m) {
       // Three ways of turning triangles over run in a row: the whole mesh, the selected third,
       // and from the middle triangle through the adjacency. The adjacency is built only after the
       // first two flips, so it describes the triangles as they then stand.
       meshReverseWinding(m, true);
       selectSome(m);
       meshReverseSelectedWinding(m);
       Adjacency const adjacency(m);
       meshReverseWinding(m, adjacency.tris, m.getNumTriangles() / 2);
       return meshBytes(m);
     }},
    {"MeshRepair::repairAll", false,
     [](CompactMesh& m) {
       MeshRepair repair(m);
       // The self-intersection check is switched on before repairAll, so this entry covers that
       // step as well.
       repair.checkSelfIntersection(true);
       bool clean = false;
       bool const any = repair.repairAll(&clean);
       return Bytes().add(any).add(clean).s + meshBytes(m);
     }},
    {"meshCut", false,
     [](CompactMesh& m) {
       // Everything selected: a loop inside triangle 0 (refused, leaving the mesh) and a curve
       // round triangle 0's corners through its edge midpoints, cut where those edges are inner.
       m.getSelectedTriangles() = BitVector(m.getNumTriangles(), true);
       m.getSelectedVertices() = BitVector(m.getNumVertices(), true);
       BoundingBox box;
       meshBoundingBox(m, box);
       // The extents are widened to double before they are subtracted.
       double const size = box.isValid()
                               ? std::hypot(double(box[3]) - box[0], double(box[4]) - box[1],
                                            double(box[5]) - box[2])
                               : 1.0;
       // An infinite, NaN or zero size cannot scale the tolerance, so the fixed 1e-6 takes over.
       double const tol = std::isfinite(size) && size > 0.0 ? 1e-6 * size : 1e-6;
       Bytes b;
       // The first point is repeated at the end, which closes the loop. The second curve starts at
       // corner 0 and stops at corner 2, so it stays open.
       std::deque<std::deque<MeshCoord>> const loop = {
           {MeshCoord(0.6, 0.2, 0.2, 0), MeshCoord(0.2, 0.6, 0.2, 0), MeshCoord(0.2, 0.2, 0.6, 0),
            MeshCoord(0.6, 0.2, 0.2, 0)}};
       std::deque<std::deque<MeshCoord>> const round = {
           {MeshCoord(1, 0, 0, 0), MeshCoord(0.5, 0.5, 0, 0), MeshCoord(0, 1, 0, 0),
            MeshCoord(0, 0.5, 0.5, 0), MeshCoord(0, 0, 1, 0)}};
       for (auto const* curves : {&loop, &round}) {
         // The adjacency is built anew for each curve, because the first cut may have changed the
         // triangles it describes.
         MeshAdjTris adj;
         meshAdjTris(m, adj);
         CompactMeshCutResult const r = meshCut(m, adj, *curves, tol);
         b.add(static_cast<int>(r.getStatus())).add(r.getProblemPoint());
       }
       return b.s;
     }},
    {"meshFindAnglesLessThan and meshMaxDihedralAngle", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       Bytes b;
       // The limits take in both ends of the range, 0 and 180 degrees, and one ordinary angle
       // between them.
       for (double degrees : {0.0, 30.0, 180.0}) {
         MeshDihedralAnglesResult result;
         meshFindAnglesLessThan(m, adj, degrees, result);
         zo::vector<int> triangles;
         result.getAdjacentTriangles(m, adj, triangles);
         b.add(result.edges.data(), static_cast<long>(result.edges.size()));
         b.add(triangles.data(), static_cast<long>(triangles.size()));
       }
       return b.add(meshMaxDihedralAngle(m, adj)).s;
     }},
    {"MeshDeviation", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       zoUtil::Progress progress;
       MeshDeviation deviation(m, zoLinear::AffineMatrix(), octree, tris, &progress);
       zoLinear::AffineMatrix shift;
       shift.m[9] = 0.25;
       // Unselected vertices of the copy keep the caller's value only where no thread reached.
       CompactMesh selected = m;
       selectSome(selected);
       // -1 marks a vertex that calculate did not write. The second buffer is a copy made before
       // the first call, so it starts from the same marks.
       std::vector<float> all(static_cast<std::size_t>(m.getNumVertices()), -1.0f);
       std::vector<float> some = all;
       deviation.calculate(&m, shift, all.data(), false, false);
       deviation.calculate(&selected, shift, some.data(), true, true);
       return Bytes()
           .add(all.data(), static_cast<long>(all.size()))
           .add(some.data(), static_cast<long>(some.size()))
           .s;
     }},
    {"MeshMassCalculator", true,
     [](CompactMesh& m) {
       // The calculator shares the meshes it is given: a copy, with a null entry beside it.
       zo::Reference<CompactMesh> copy(new CompactMesh(m));
       zo::list<zo::Reference<CompactMesh>> meshes{copy, nullptr, copy};
       MeshMassCalculator mass(meshes);
       Bytes b;
       double x = 0, y = 0, z = 0;
       b.add(mass.calculateArea()).add(mass.calculateVolume());
       mass.calculateCentroid(x, y, z);
       b.add(x).add(y).add(z);
       // The cast lets the loop pass each axis value from 0 to 3; both moments are recorded for
       // each.
       for (int axis = 0; axis <= 3; ++axis) {
         auto const a = static_cast<MeshMassCalculator::Axis>(axis);
         mass.calculateFirstMom(x, y, z, a);
         b.add(x).add(y).add(z);
         mass.calculateSecondMom(x, y, z, a);
         b.add(x).add(y).add(z);
       }
       EXPECT_EQ(meshBytes(*copy), meshBytes(m)) << "the calculator changed its mesh";
       return b.s;
     }},
    {"meshManifold and meshMakeManifold", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshManifoldResult result;
       meshManifold(m, adj, result);
       Bytes b;
       b.add(result.badVertices.size())
           .add(result.badVertices.getWords(), result.badVertices.getNumWords());
       b.add(result.badEdges.data(), static_cast<long>(result.badEdges.size()));
       // This copy is taken after the selection and before the edit, so it holds the data that the
       // vertices of the result must still carry.
       CompactMesh const before = m;
       meshMakeManifold(m);
       EXPECT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
       // The triangles can be followed through the tags only if every corner named a vertex to
       // begin with. One corner out of range switches that part off, while the data of each vertex
       // is still compared.
       bool valid = true;
       for (int i = 0; i < 3 * before.getNumTriangles(); ++i)
         valid = valid && before.getTrianglesRaw()[i] >= 0 &&
                 before.getTrianglesRaw()[i] < before.getNumVertices();
       expectDataFollowsTag(before, m, valid);
       return b.s;
     }},
    {"MeshOrient, meshOriented and meshMakeOriented", false,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       Bytes b;
       // The answer is taken before the flips and again after them, so both the test and the
       // repair are covered.
       b.add(meshOriented(m, adj));
       MeshOrient orient(m, adj);
       orient.orient();
       b.add(orient.oriented).add(orient.orientable).add(orient.conflictTriangle);
       b.add(orient.visited.size()).add(orient.visited.getWords(), orient.visited.getNumWords());
       // The flips keep the adjacency valid, so a second repair may use it.
       return b.add(meshMakeOriented(m, adj)).add(meshOriented(m, adj)).s;
     }},
    {"meshDuplicateTris and meshRemoveDuplicateTris", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshDuplicateTrisResult result;
       Bytes b;
       // The lists in result hold triangle indices of the mesh as it is now, so nothing may
       // renumber the triangles before meshRemoveDuplicateTris has used them.
       b.add(meshDuplicateTris(m, result));
       zo::vector<int> bad;
       result.getBadTriangles(m, bad);
       for (zo::vector<int> const* list :
            {&result.duplicates, &result.topoDegenerate, &result.geomDegenerate, &bad})
         b.add(static_cast<int>(list->size())).add(list->data(), static_cast<long>(list->size()));
       CompactMesh const before = m;
       meshRemoveDuplicateTris(m, adj, result);
       // Removal must keep the corner order of the triangles that stay, so they are looked up as
       // well.
       expectDataFollowsTag(before, m, true);
       EXPECT_EQ(m.getSelectedTriangles().size(), m.getNumTriangles());
       EXPECT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
       return b.s;
     }},
    {"MeshSilhouette", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       std::vector<zoLinear::Point> const points = queryPoints(m);
       zoLinear::PointFlt const eye(float(points[0].x), float(points[0].y), float(points[0].z));
       zoLinear::VectorFlt const direction(0.3f, -0.2f, 1.0f);
       Bytes b;
       // The second round switches on the duplicate edge detection and the list of zero triangles,
       // so the silhouette is traced with and without both.
       for (bool detect : {false, true}) {
         MeshSilhouette silhouette(m, 1e-4f);
         zo::list<int> zeroTriangles;
         if (detect) {
           silhouette.setAdjacentTrianglesForDuplicateEdgeDetection(adj);
           silhouette.setZeroCrossingTriangleList(&zeroTriangles);
         }
         b.s += lineMeshBytes(silhouette.computePersp(eye));
         b.s += lineMeshBytes(silhouette.computeOrtho(direction));
         std::deque<MeshCoord> coords;
         silhouette.computePerspOnMesh(eye, coords);
         // The points are copied out before the next call, because the same deque is passed to the
         // orthographic trace.
         std::vector<MeshCoord> flat(coords.begin(), coords.end());
         silhouette.computeOrthoOnMesh(direction, coords);
         flat.insert(flat.end(), coords.begin(), coords.end());
         // A coordinate on triangle -2 ends the points, so a missing point cannot be made up for
         // by the triangle numbers that follow.
         flat.emplace_back(0, 0, 0, -2);
         for (MeshCoord const& c : flat)
           b.add(c);
         for (int t : zeroTriangles)
           b.add(t);
       }
       return b.s;
     }},
    {"MeshTriStrip", false,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshTriStrip strips(m, adj);
       Bytes b;
       // A limit of 8 forces many short strips, and 2^30 is in effect no limit. With stitching off
       // and on that makes four runs of one object, each read from the mesh before the next
       // replaces it.
       for (int maxLength : {8, 1 << 30}) {
         for (bool stitch : {false, true}) {
           strips.computeStrips(maxLength, stitch);
           b.s += sequenceBytes(m.getTriStrips()) + sequenceBytes(m.getTriFans());
         }
       }
       return b.s;
     }},
    {"meshRemapStripsAndFans", false,
     [](CompactMesh& m) {
       // Strips of a first pass, stitched, then a small cache, so that vertices get copies.
       {
         // The block ends the life of this adjacency before the remapping, which may add vertices
         // that it does not know.
         MeshAdjTris adj;
         meshAdjTris(m, adj);
         MeshTriStrip(m, adj).computeStrips(12, true);
       }
       // A mesh with a corner outside it is refused as it is; any other gets only valid ones.
       auto const cornersValid = [&m] {
         for (int i = 0; i < 3 * m.getNumTriangles(); ++i)
           if (m.getTrianglesRaw()[i] < 0 || m.getTrianglesRaw()[i] >= m.getNumVertices())
             return false;
         return true;
       };
       bool const validBefore = cornersValid();
       CompactMesh const before = m;
       meshRemapStripsAndFans(m, 4);
       // Valid corners must stay valid, and a mesh with a bad corner must keep it, as it is
       // refused and not mended.
       EXPECT_EQ(cornersValid(), validBefore);
       expectDataFollowsTag(before, m, false);
       EXPECT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
       return sequenceBytes(m.getTriStrips()) + sequenceBytes(m.getTriFans());
     }},
    {"meshWrite and meshRead round trip", true,
     [](CompactMesh& m) {
       std::string const path = tempFile(".txt");
       meshWrite(m, zoOS::Filename(path.c_str()));
       CompactMesh back;
       meshRead(back, zoOS::Filename(path.c_str()));
       std::filesystem::remove(path);
       // A mesh without triangles, or one that comes back with another number of them, is not
       // compared in detail; its counts still go into the result.
       if (back.getNumTriangles() == m.getNumTriangles() && back.getNumTriangles() > 0) {
         // What was written reads back: the triangles exactly, the positions bitwise where finite.
         EXPECT_EQ(Bytes().add(back.getTrianglesRaw(), 3L * back.getNumTriangles()).s,
                   Bytes().add(m.getTrianglesRaw(), 3L * m.getNumTriangles()).s);
         EXPECT_EQ(back.getNumVertices(), m.getNumVertices());
         // The loop keeps to the smaller vertex count. A mismatch has already failed above, and
         // reading on would run past the shorter array.
         for (int i = 0; i < 3 * std::min(m.getNumVertices(), back.getNumVertices()); ++i) {
           float const a = m.getVerticesRaw()[i], c = back.getVerticesRaw()[i];
           // Text does not carry the payload of a NaN, so any NaN is accepted for a NaN.
           // Everything else must match in its bits, which also tells -0 from 0.
           EXPECT_TRUE(std::isnan(a) ? std::isnan(c) : std::memcmp(&a, &c, sizeof a) == 0) << i;
         }
       }
       return Bytes().add(back.getNumVertices()).add(back.getNumTriangles()).s;
     }},
    {"meshExtractLine, meshExtractLines and meshConvertLine", true,
     [](CompactMesh& m) {
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       int const T = m.getNumTriangles();
       Bytes b;
       // A curve through the first triangles' centres, and one ending on a triangle not there.
       zo::vector<MeshCoord> coords;
       for (int t = 0; t < std::min(T, 20); ++t)
         coords.emplace_back(0.2, 0.3, 0.5, t);
       for (bool closed : {false, true})
         b.s += lineMeshBytes(meshExtractLine(m, MeshCurve(coords, closed)));
       // The last triangle is T - 1, so this point lies on a triangle one past the end, and the
       // same curve is extracted again with it.
       coords.emplace_back(1, 0, 0, T);
       b.s += lineMeshBytes(meshExtractLine(m, MeshCurve(coords, false)));
       MeshSequence const rows = triangleRows(m);
       // With 12 rows the indices are -1, 0, 6, 11 and 12, the first and last naming no row.
       for (int row : {-1, 0, T / 2, T - 1, T}) {
         b.s += lineMeshBytes(meshExtractLine(m, rows, row, row % 2 == 0));
         zo::Reference<MeshCurve> const curve = meshConvertLine(m, adj, rows, row);
         if (curve) {
           for (MeshCoord const& c : curve->getCoords())
             b.add(c);
         }
         // This flag is added for each row, so a null curve and a curve without points remain
         // different in the bytes.
         b.add(static_cast<bool>(curve));
       }
       for (bool closed : {false, true})
         b.s += lineMeshBytes(meshExtractLines(m, rows, closed));
       return b.s;
     }},
    {"meshRayIntersectScreen", true,
     [](CompactMesh& m) {
       // The box's x and y onto the screen square [-1, 1]^2; pick lines straight down.
       BoundingBox box;
       meshBoundingBox(m, box);
       zoLinear::ProjMatrixFlt screen;
       // A box that is flat in x or y would make the divisions below divide by zero, so the matrix
       // is then left as constructed.
       if (box.isValid() && box[3] > box[0] && box[4] > box[1]) {
         // For x from 2 to 6 the scale is 0.5 and the offset -1 - 2 * 0.5 = -2, so x = 2 lands on
         // -1 and x = 6 on 1.
         screen.m[0] = 2.0f / (box[3] - box[0]);
         screen.m[5] = 2.0f / (box[4] - box[1]);
         screen.m[12] = -1.0f - box[0] * screen.m[0];
         screen.m[13] = -1.0f - box[1] * screen.m[5];
       }
       // Origins above the box at a few places over it (the origin itself without a box).
       std::vector<zoLinear::Point> origins{zoLinear::Point(0, 0, 0)};
       // At 0.3 the origin is 30 % along x and 70 % along y. It starts half the box's height above
       // the top, and the extra 1e-3 keeps it above a mesh that is flat in z.
       if (box.isValid())
         for (double f : {0.3, 0.5, 0.7})
           origins.emplace_back(box[0] + f * (double(box[3]) - box[0]),
                                box[1] + (1.0 - f) * (double(box[4]) - box[1]),
                                box[5] + 0.5 * (double(box[5]) - box[2]) + 1e-3);
       Bytes b;
       zoLinear::Vector const down(0.05, -0.03, -1.0), none;
       for (zoLinear::Point const& p : origins) {
         zoLinear::Line const line(p, down);
         zoLinear::ParamLine const param(p, down);
         for (MeshCoord const& c :
              {meshRayIntersectScreen(m, screen, line),
               meshRayIntersectScreen(m, screen, 0, 0, 1, line),
               meshRayIntersectScreen(m, screen, 0, 0, 1, param),
               meshRayIntersectScreen(m, screen, -1, 1, 0, param),
               meshRayIntersectScreen(m, screen, 0, 0, 1, zoLinear::ParamLine(p, none))})
           b.add(c);
       }
       return b.s;
     }},
    {"MeshScanConverter on UVs and on the positions", true,
     [](CompactMesh& m) {
       // The given UVs where there are any, then x and y over the box: the tagged UVs are
       // collinear, the positions carry the variants' damage into the unit square.
       BoundingBox box;
       meshBoundingBox(m, box);
       zo::vector<MeshUV> fromPositions;
       // A box without width or height cannot be scaled to the unit square; fromPositions then
       // stays empty and the second scan is skipped.
       if (box.isValid() && box[3] > box[0] && box[4] > box[1])
         for (int v = 0; v < m.getNumVertices(); ++v)
           fromPositions.emplace_back((m.getVertices()[v].x - box[0]) / (box[3] - box[0]),
                                      (m.getVertices()[v].y - box[1]) / (box[4] - box[1]));
       Bytes b;
       MeshScanConverter scan(16, 12, 0.5f);
       // The callback is a plain function, so the byte buffer reaches it through the user pointer.
       // The samples of a triangle are appended while it is scanned, and the scan's own return
       // value comes after them.
       scan.setPointSampleCB(
           [](void* user, int i, int j, float u, float v) {
             static_cast<Bytes*>(user)->add(i).add(j).add(u).add(v);
           },
           &b);
       int const V = m.getNumVertices();
       // A mesh may have no UVs. The pointer is then null, and the loop over the triangles ends
       // before it begins.
       MeshUV const* const given = m.getUVs();
       MeshUV const* const scaled = fromPositions.empty() ? nullptr : fromPositions.data();
       for (MeshUV const* uvs : {given, scaled}) {
         for (int t = 0; uvs && t < m.getNumTriangles(); ++t) {
           MeshTriangle const& tri = m.getTriangles()[t];
           MeshVertex corners[3];
           bool inRange = true;
           for (int c = 0; c < 3 && inRange; ++c) {
             // The corner is tested before it indexes the UVs, and the first bad corner drops the
             // whole triangle.
             inRange = tri[c] >= 0 && tri[c] < V;
             if (inRange)
               corners[c] = MeshVertex(uvs[tri[c]].u, uvs[tri[c]].v, 0.0f);
           }
           if (inRange)
             b.add(scan.scanTriangle(corners[0], corners[1], corners[2]));
         }
         // The -1 closes each source, so samples lost from one cannot be hidden by samples of the
         // other.
         b.add(-1);
       }
       return b.s;
     }},
};

// The small real meshes; the large ones add time, not cases.
char const* const kMeshes[] = {
    "cube-shuffled.obj", "degtri_sliding.obj", "tetra_intersected_by_triangle.obj",
    "open_cube.obj",     "torus_quad.obj",     "obj-cases/spider.obj",
    "elephant.obj"};

} // namespace

// Each variant goes through each operation twice, in a first pass on one thread and a second on
// all. The results are kept in running order and compared at the end, so both passes must visit
// cases and operations in the same order.
TEST(Robustness, EveryOperationOnHostileVariantsOfRealMeshes) {
  ZO_REQUIRE_MESHES();
  std::vector<zoTest::HostileMesh> cases;
  std::vector<std::string> files;
  for (char const* file : kMeshes) {
    CompactMesh base;
    // A mesh that cannot be read ends the whole test, since its variants would otherwise be
    // missing without notice.
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(file), base)) << file;
    for (zoTest::HostileMesh& variant : zoTest::hostileVariants(base, 14)) {
      // Per-vertex data of every kind, so that its length can be checked after each edit.
      zoGeomTest::addTaggedVertexData(variant.mesh, false);
      // cases and files grow together, so index i names both a variant and the mesh it came from.
      cases.push_back(variant);
      files.push_back(file);
    }
  }
  // The thread count changes once per pass: resizing the pool is slow next to the operations.
  std::vector<std::string> results[2];
  for (int pass = 0; pass < 2; ++pass) {
    // A count of 1 gives the single thread and 0 asks for all of them, as the trace text below
    // says.
    zoUtil::ThreadPool::setSharedThreadCount(pass == 0 ? 1 : 0);
    for (std::size_t i = 0; i < cases.size(); ++i)
      for (Operation const& op : kOperations) {
        SCOPED_TRACE(testing::Message() << files[i] << ", " << cases[i].name << ", " << op.name
                                        << (pass == 0 ? ", one thread" : ", all threads"));
        // Each operation starts from a fresh copy, so the damage or repair of one does not reach
        // the next.
        CompactMesh mesh = cases[i].mesh;
        std::string const before = meshBytes(mesh);
        std::string result = op.run(mesh);
        if (op.isConst) {
          EXPECT_EQ(meshBytes(mesh), before) << "a const operation changed its input";
        }
        // The length of each per-vertex array is checked after const operations too, against the
        // vertex count that the operation left behind.
        for (int a = 0; MeshAttributes const* attr = mesh.getAttributes(a); ++a)
          EXPECT_EQ(attr->getNumElements(), mesh.getNumVertices()) << attr->getName().c_str();
        // The final mesh is stored with the returned bytes, so an operation that returns an empty
        // string is still compared between the passes.
        results[pass].push_back(result + meshBytes(mesh));
      }
  }
  // The pool is shared by the process, so it is set back explicitly and does not depend on which
  // pass came last.
  zoUtil::ThreadPool::setSharedThreadCount(0);
  std::size_t k = 0;
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (Operation const& op : kOperations) {
      // The strings hold raw bytes of whole meshes. Comparing them inside EXPECT_TRUE keeps them
      // out of the failure message, which names the file, the variant and the operation instead.
      EXPECT_TRUE(results[0][k] == results[1][k])
          << files[i] << ", " << cases[i].name << ", " << op.name << ": one thread and all differ";
      // k counts in the order of the push_back calls: operation j of case i is entry i * (number
      // of operations) + j in both lists.
      ++k;
    }
}
