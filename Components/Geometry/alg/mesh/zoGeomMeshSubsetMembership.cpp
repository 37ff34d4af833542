// Subset membership tables of a partition (a triangle-to-subset remap and vertex-to-subsets sets)
// and the edge list of a mesh's triangles. The vertex sets are a counting sort over the subsets'
// vertex lists: count, exclusive prefix sum, fill in list order. The edge list sorts the 3T
// (low, high) pairs as 64-bit keys and packs the distinct ones in place. All linear except the
// sort.
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

constexpr std::uint32_t kSign = 0x80000000u;

} // namespace

void meshTriSubsetMembership(CompactMesh const& mesh,
                             zo::list<zo::Reference<MeshSubset>> const& subsets, Remap& out) {
  int const T = mesh.getNumTriangles();
  Remap map;
  map.resize(T, static_cast<int>(subsets.size()));
  int s = 0;
  for (zo::Reference<MeshSubset> const& subset : subsets) {
    if (subset) {
      int const n = subset->getNumTriangles();
      int const* tris = subset->getTriangles();
      for (int i = 0; i < n; ++i)
        if (inRange(tris[i], T))
          map.set(tris[i], s);
    }
    ++s;
  }
  out.swap(map);
}

void meshVertSubsetMembership(CompactMesh const& mesh,
                              zo::list<zo::Reference<MeshSubset>> const& subsets,
                              ArrayOfSets& out) {
  int const V = mesh.getNumVertices();
  if (V <= 0) {
    ArrayOfSets empty;
    out.swap(empty);
    return;
  }
  std::unique_ptr<int[]> starts(new int[static_cast<std::size_t>(V)]());
  int* st = starts.get();
  long long total = 0;
  for (zo::Reference<MeshSubset> const& subset : subsets) {
    if (!subset)
      continue;
    int const n = subset->getNumVertices();
    int const* verts = subset->getVertices();
    for (int i = 0; i < n; ++i)
      if (inRange(verts[i], V)) {
        ++st[verts[i]];
        ++total;
      }
  }
  // Each listing takes one element, so the table cannot outgrow the subsets' lists, which are
  // themselves int-counted; the guard only keeps a pathological many-subset list from wrapping.
  if (total > 0x7fffffffLL) {
    ArrayOfSets empty;
    out.swap(empty);
    return;
  }
  int sum = 0;
  for (int v = 0; v < V; ++v) {
    int const c = st[v];
    st[v] = sum;
    sum += c;
  }
  std::unique_ptr<int[]> elements(total > 0 ? new int[static_cast<std::size_t>(total)] : nullptr);
  // A per-vertex cursor replaces the search for the first -1 of the set: the same slot, found in
  // O(1).
  std::unique_ptr<int[]> cursor(new int[static_cast<std::size_t>(V)]());
  int* el = elements.get();
  int* cur = cursor.get();
  int s = 0;
  for (zo::Reference<MeshSubset> const& subset : subsets) {
    if (subset) {
      int const n = subset->getNumVertices();
      int const* verts = subset->getVertices();
      for (int i = 0; i < n; ++i) {
        int const v = verts[i];
        if (inRange(v, V))
          el[st[v] + cur[v]++] = s;
      }
    }
    ++s;
  }
  ArrayOfSets sets;
  sets.adopt(V, static_cast<int>(total), starts.release(), elements.release());
  out.swap(sets);
}

void meshTrianglesAsLines(CompactMesh const& mesh, int& numLines, int*& lines) {
  int const T = mesh.getNumTriangles();
  int const* c = mesh.getTrianglesRaw();
  if (T <= 0 || !c) {
    numLines = 0;
    lines = nullptr;
    return;
  }
  std::size_t const n = 3 * static_cast<std::size_t>(T);
  // Pairs as (low << 32 | high) keys with the sign bits flipped, so the unsigned key order is the
  // signed order of low, then high.
  std::unique_ptr<std::uint64_t[]> keys(new std::uint64_t[n]);
  for (std::size_t t = 0; t < static_cast<std::size_t>(T); ++t) {
    int const* tc = c + 3 * t;
    for (int k = 0; k < 3; ++k) {
      int const a = tc[k], b = tc[(k + 1) % 3];
      std::uint32_t const lo = static_cast<std::uint32_t>(std::min(a, b)) ^ kSign;
      std::uint32_t const hi = static_cast<std::uint32_t>(std::max(a, b)) ^ kSign;
      keys[3 * t + k] = static_cast<std::uint64_t>(lo) << 32 | hi;
    }
  }
  std::sort(keys.get(), keys.get() + n);
  int* out = new int[2 * n];
  std::size_t m = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && keys[i] == keys[i - 1])
      continue;
    out[2 * m] = static_cast<int>(static_cast<std::uint32_t>(keys[i] >> 32) ^ kSign);
    out[2 * m + 1] = static_cast<int>(static_cast<std::uint32_t>(keys[i]) ^ kSign);
    ++m;
  }
  numLines = static_cast<int>(m);
  lines = out;
}

} // namespace zoGeom
