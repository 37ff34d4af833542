// Vertex compaction: sorts an index array by a lexicographic key over the raw vertex arrays
// (the vertices themselves never move), finds runs of equal vertices in one pass over the sorted
// order, and carries the resulting many-to-one remap through the mesh. O(V log V) for the sort,
// linear for the rest. On a pool of several threads the sort is two half sorts on two threads
// and a merge that fills the output from both ends at once.
// Unlike a plain float comparison, the key gives NaN a place (after every number), so it is a
// strict weak ordering and the sorts stay within their arrays.
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

IMeshVertexEqualityChecker::~IMeshVertexEqualityChecker() = default;

namespace {

class DefaultMeshVertexEqualityChecker : public IMeshVertexEqualityChecker {
public:
  bool equal(MeshVertex const& a, MeshVertex const& b) override {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};

// -1 when a sorts before b, 1 after, 0 when tied. NaN sorts after every number and ties with
// NaN; everything else is the float order (so -0 ties with +0).
inline int order(float a, float b) {
  if (a < b)
    return -1;
  if (b < a)
    return 1;
  if (a == b)
    return 0;
  bool const aNaN = std::isnan(a), bNaN = std::isnan(b);
  return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
}

// Lexicographic over the first N floats of each record of width W at data.
template <int N, int W = N> inline int orderRecords(float const* data, int i, int j) {
  float const* a = data + static_cast<std::size_t>(i) * W;
  float const* b = data + static_cast<std::size_t>(j) * W;
  for (int k = 0; k < N; ++k)
    if (int const o = order(a[k], b[k]))
      return o;
  return 0;
}

struct VertexCompare {
  float const* xyz;
  bool operator()(int i, int j) const { return orderRecords<3>(xyz, i, j) < 0; }
};

struct VertexNormalCompare {
  float const* xyz;
  float const* normals;
  bool operator()(int i, int j) const {
    if (int const o = orderRecords<3>(xyz, i, j))
      return o < 0;
    return orderRecords<3>(normals, i, j) < 0;
  }
};

struct VertexNormalUVCompare {
  float const* xyz;
  float const* normals;
  float const* uvs;
  bool operator()(int i, int j) const {
    if (int const o = orderRecords<3>(xyz, i, j))
      return o < 0;
    if (int const o = orderRecords<3>(normals, i, j))
      return o < 0;
    return orderRecords<2>(uvs, i, j) < 0;
  }
};

// The sort driver: the standard sort on a one-thread pool, else two pieces sorted on chunks 0
// and 1 and merged from both ends.
template <class Cmp> void sortIndices(int* indices, int n, Cmp cmp) {
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  if (pool.getNumThreads() == 1) {
    if (n > 0)
      std::sort(indices, indices + n, cmp);
    return;
  }
  zoUtil::SMPSortPiecewise<int, Cmp> pieces(indices, n, cmp);
  pool.run(pieces);
  zoUtil::SMPSortMerge<int, Cmp> merge(indices, n, cmp);
  pool.run(merge);
}

inline bool sameFloats(float const* data, int width, int i, int j) {
  float const* a = data + static_cast<std::size_t>(i) * width;
  float const* b = data + static_cast<std::size_t>(j) * width;
  for (int k = 0; k < width; ++k)
    if (!(a[k] == b[k]))
      return false;
  return true;
}

bool isStandardAttribute(zoString::CString const& name) {
  return name == PointMesh::VerticesName || name == PointMesh::NormalsName ||
         name == PointMesh::UVsName || name == PointMesh::STsName ||
         name == PointMesh::ColoursName;
}

} // namespace

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap,
                 IMeshVertexEqualityChecker& checker) {
  int const n = mesh.getNumVertices();
  debugChannel().print("meshCompact: %d vertices, %d triangles\n", n, mesh.getNumTriangles());
  zoOS::StopWatch watch;

  float const* xyz = mesh.getVerticesRaw();
  float const* normals = mesh.getNormalsRaw();
  float const* uvs = reinterpret_cast<float const*>(mesh.getUVs());
  bool const useNormals = normals && !mesh.getNormalsComputed();
  bool const useUVs = useNormals && uvs;

  zo::vector<int> indices(static_cast<std::size_t>(n));
  std::iota(indices.begin(), indices.end(), 0);
  remap.resize(n, n);

  zoUtil::Progress sub;
  progress.subPhase(0.8, sub);
  if (useUVs)
    sortIndices(indices.data(), n, VertexNormalUVCompare{xyz, normals, uvs});
  else if (useNormals)
    sortIndices(indices.data(), n, VertexNormalCompare{xyz, normals});
  else
    sortIndices(indices.data(), n, VertexCompare{xyz});
  debugChannel().print("  sorted vertices: %f s\n", watch.clear());
  progress.subPhase(0.2, sub);

  // One pass over the sorted order. A vertex that joins its predecessor's run overwrites its
  // slot with that predecessor, so every member is tested against the run's first member.
  int* map = remap.data();
  MeshVertex const* vertices = mesh.getVertices();
  int counter = 0;
  for (int k = 0; k < n; ++k) {
    int const c = indices[std::size_t(k)];
    if (k > 0) {
      int const r = indices[std::size_t(k) - 1];
      bool const joins = checker.equal(vertices[r], vertices[c]) &&
                         (!useNormals || sameFloats(normals, 3, r, c)) &&
                         (!useUVs || sameFloats(uvs, 2, r, c));
      if (joins) {
        map[c] = counter - 1;
        indices[std::size_t(k)] = r;
        continue;
      }
    }
    map[c] = counter++;
  }
  debugChannel().print("  initialized remap: %f s\n", watch.clear());
  zo::vector<int>().swap(indices);

  if (counter == n) {
    remap.setSequential();
    return;
  }
  remap.setNumNew(counter);

  bool const hasSTs = mesh.getSTs() != nullptr;
  bool const hasColours = mesh.getColours() != nullptr;
  zo::vector<zoString::CString> named;
  for (int a = 0; MeshAttributes const* attr = mesh.getAttributes(a); ++a)
    if (!isStandardAttribute(attr->getName()))
      named.push_back(attr->getName());

  meshRemapVertexData(mesh, remap);
  debugChannel().print("  remapped vertices: %f s\n", watch.clear());
  // The normals move with the other per-vertex arrays; their line keeps its place in the log.
  if (useNormals)
    debugChannel().print("  remapped normals: %f s\n", watch.clear());

  bool const hasStripsOrFans = mesh.hasTriStrips() || mesh.hasTriFans();
  bool const hasLines = mesh.hasLines();
  bool const hasLineStrips = mesh.hasLineStrips();
  bool const hasPolys = mesh.hasPolys();
  Remap triangleRemap;
  int const dropped = meshRemapVertexIndices(mesh, remap, nullptr, &triangleRemap);

  MeshRemap const meshRemap(remap, dropped > 0 ? &triangleRemap : nullptr);
  MeshModification mod(&mesh, MeshModification::Topology, &meshRemap);
  if (normals)
    mod.normalsModified();
  if (uvs)
    mod.uvsModified();
  if (hasSTs)
    mod.stsModified();
  if (hasColours)
    mod.coloursValid();
  for (zoString::CString const& name : named)
    mod.vertexAttribsModified(name);
  if (hasStripsOrFans)
    mod.stripsAndFansModified();
  if (hasLines)
    mod.linesModified();
  if (hasLineStrips)
    mod.lineStripsModified();
  if (hasPolys)
    mod.polysModified();
  if (dropped > 0)
    mod.trianglesModified();
  mod.triangleNormalsValid();
  mesh.modified(mod);
  debugChannel().print("  remapped triangles: %f s\n", watch.clear());
}

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap) {
  DefaultMeshVertexEqualityChecker checker;
  meshCompact(mesh, progress, remap, checker);
}

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress) {
  Remap remap;
  meshCompact(mesh, progress, remap);
}

} // namespace zoGeom
