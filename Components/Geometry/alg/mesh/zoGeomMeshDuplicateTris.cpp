// Duplicate and degenerate triangles. Degeneracy is one pass over the triangles on the pool,
// per-block lists concatenated in block order. Duplicates come from one sort of records holding
// each triangle's sorted vertex triple and its index (the index permutation carried beside its
// key, so the sort reads no scattered keys), ordered by triple and then index, so each group of
// equal triples starts at its lowest triangle, which is left out. O(T log T).
#include "Geometry/alg/mesh/zoGeomMeshDuplicateTris.h"

#include <algorithm>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshDropTrianglesPrivate.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

// Triangles per block of the degeneracy pass: enough work to outweigh a dispatch.
constexpr int degeneracyGrain = 1 << 14;

// Corner indices are stored in ascending order, so two triangles over the same vertices get the
// same v whatever their starting corner or orientation. The index travels along to name the
// triangle once sorting has moved the record.
struct TriangleKey {
  int v[3];
  int index;
};

// Lexicographic on the sorted triple, then the triangle index, so equal triples come out in one
// order on any split of the sort.
struct TriangleKeyLess {
  bool operator()(TriangleKey const& a, TriangleKey const& b) const {
    if (a.v[0] != b.v[0])
      return a.v[0] < b.v[0];
    if (a.v[1] != b.v[1])
      return a.v[1] < b.v[1];
    if (a.v[2] != b.v[2])
      return a.v[2] < b.v[2];
    return a.index < b.index;
  }
};
TriangleKeyLess const triangleKeyLess{};

// Leaves index out of the test, unlike the ordering above, because the records of a duplicate
// group differ there.
bool sameTriple(TriangleKey const& a, TriangleKey const& b) {
  return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
}

// Exact comparison without a tolerance: corners that are merely close stay distinct, while 0.0 and
// -0.0 count as equal.
bool samePosition(float const* p, float const* q) {
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// The cast turns a negative i into a large unsigned value, so one comparison covers both ends: -1
// becomes 4294967295 with 32-bit ints and fails. n must not be negative.
bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

struct DegenerateLists {
  zo::vector<int> topo, geom;
};

} // namespace

bool meshDuplicateTris(CompactMesh const& mesh, MeshDuplicateTrisResult& result) {
  zoOS::StopWatch watch;
  result.topoDegenerate.clear();
  result.geomDegenerate.clear();
  result.duplicates.clear();
  int const numTris = mesh.getNumTriangles();
  int const numVerts = mesh.getNumVertices();
  int const* tris = mesh.getTrianglesRaw();
  float const* verts = mesh.getVerticesRaw();
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();

  // Sized in full before the parallel pass, so each triangle writes its own element and the blocks
  // need no lock.
  zo::vector<TriangleKey> keys(static_cast<std::size_t>(numTris));
  // The count must come from the same pool, size and grain as the parallelFor below, since its
  // chunk number indexes lists.
  int const chunks = zoUtil::parallelChunkCount(pool, numTris, degeneracyGrain);
  zo::vector<zoUtil::PaddedSlot<DegenerateLists>> lists(static_cast<std::size_t>(chunks));
  zoUtil::parallelFor(pool, numTris, degeneracyGrain, [&](int begin, int end, int chunk) {
    DegenerateLists& out = lists[static_cast<std::size_t>(chunk)].value;
    for (int i = begin; i < end; ++i) {
      int const* t = tris + 3 * static_cast<std::size_t>(i);
      int a = t[0], b = t[1], c = t[2];
      // The index tests come first because the position tests in the else branch read the vertex
      // array with a, b and c. The branch also keeps the two degenerate lists disjoint.
      if (a == b || a == c || b == c || !inRange(a, numVerts) || !inRange(b, numVerts) ||
          !inRange(c, numVerts))
        out.topo.push_back(i);
      else if (samePosition(verts + 3 * static_cast<std::size_t>(a),
                            verts + 3 * static_cast<std::size_t>(b)) ||
               samePosition(verts + 3 * static_cast<std::size_t>(a),
                            verts + 3 * static_cast<std::size_t>(c)) ||
               samePosition(verts + 3 * static_cast<std::size_t>(b),
                            verts + 3 * static_cast<std::size_t>(c)))
        out.geom.push_back(i);
      // Sorts three values with at most two swaps. After this step a <= c, so only b can be out of
      // place, and it is either below a or above c. For example (7, 2, 5) becomes (5, 2, 7), then
      // (2, 5, 7).
      if (c < a)
        std::swap(a, c);
      if (b < a)
        std::swap(a, b);
      else if (c < b)
        std::swap(b, c);
      // Degenerate triangles get a key too: the sort reads all numTris records, and a repeated
      // degenerate triangle is also listed as a duplicate. Out-of-range indices do no harm here,
      // as they are only compared as numbers.
      keys[static_cast<std::size_t>(i)] = TriangleKey{{a, b, c}, i};
    }
  });
  for (auto const& slot : lists) {
    result.topoDegenerate.insert(result.topoDegenerate.end(), slot.value.topo.begin(),
                                 slot.value.topo.end());
    result.geomDegenerate.insert(result.geomDegenerate.end(), slot.value.geom.begin(),
                                 slot.value.geom.end());
  }

  zoUtil::smpSort(pool, keys.data(), numTris, triangleKeyLess);
  // Equal triples are now neighbours, so comparing each record with the one before finds every
  // group. If triangles 4, 9 and 12 share (2, 5, 7), then 9 and 12 are listed and 4 is not.
  for (int k = 1; k < numTris; ++k)
    if (sameTriple(keys[static_cast<std::size_t>(k)], keys[static_cast<std::size_t>(k - 1)]))
      result.duplicates.push_back(keys[static_cast<std::size_t>(k)].index);

  debugChannel().print(
      "meshDuplicateTris:  verts(%d) tris(%d) dup(%d) degenerate(%d) %f s\n", numVerts, numTris,
      static_cast<int>(result.duplicates.size()),
      static_cast<int>(result.topoDegenerate.size() + result.geomDegenerate.size()), watch.clear());
  return !result.duplicates.empty() || !result.topoDegenerate.empty() ||
         !result.geomDegenerate.empty();
}

void MeshDuplicateTrisResult::getBadTriangles(CompactMesh const& mesh,
                                              zo::vector<int>& triangles) const {
  triangles.clear();
  if (duplicates.empty() && topoDegenerate.empty() && geomDegenerate.empty())
    return;
  int const numTris = mesh.getNumTriangles();
  BitVector bits(numTris);
  for (zo::vector<int> const* list : {&topoDegenerate, &geomDegenerate, &duplicates})
    for (int t : *list)
      if (inRange(t, numTris))
        bits.set(t);
  triangles.reserve(static_cast<std::size_t>(bits.count()));
  for (int t = bits.nextSet(0); t >= 0; t = bits.nextSet(t + 1))
    triangles.push_back(t);
}

void meshRemoveDuplicateTris(CompactMesh& mesh, MeshAdjTris const& adjacency,
                             MeshDuplicateTrisResult const& result) {
  if (result.duplicates.empty() && result.topoDegenerate.empty() && result.geomDegenerate.empty())
    return;
  debugChannel().print("zoGeom::meshRemoveDuplicateTris\n");
  debugChannel().print("           vertices(%d) triangles(%d)\n", mesh.getNumVertices(),
                       mesh.getNumTriangles());
  zoOS::StopWatch watch;
  int const numTris = mesh.getNumTriangles();
  // The bits merge the lists, so a triangle named twice counts once. If triangles 3 and 8 are both
  // (1, 1, 4), the lists hold three entries but two bits are set, and both triangles go.
  BitVector drop(numTris);
  for (zo::vector<int> const* list :
       {&result.duplicates, &result.topoDegenerate, &result.geomDegenerate})
    for (int t : *list)
      if (inRange(t, numTris))
        drop.set(t);
  debugChannel().print("  selected %d duplicate/degenerate tris: %f s\n", drop.count(),
                       watch.clear());
  // When every listed index was out of range, drop is empty and this call returns without changing
  // the mesh.
  detail::dropTrianglesKeepingSelection(mesh, adjacency, drop);
}

void meshRemoveDuplicateTris(CompactMesh& mesh, MeshAdjTris const& adjacency) {
  MeshDuplicateTrisResult result;
  if (meshDuplicateTris(mesh, result))
    meshRemoveDuplicateTris(mesh, adjacency, result);
}

} // namespace zoGeom
