// Welding placed meshes into one: every vertex, in a fixed visiting order, becomes a new
// representative unless a k-d tree finds an earlier representative inside its tolerance box
// (an L-infinity ball); each vertex maps to a representative inside its box and the triangles
// are rewritten through the maps. O(N log^2 N) for N vertices in all.
// A table of the representatives' exact coordinates answers the points that repeat one (most
// points of an unwelded mesh) without a tree search.
// Departures: placed positions are computed once per mesh, and the map of a vertex is the
// representative its insertion search met (or itself), not a second search after all insertions:
// that halves the searches, and a vertex whose box holds nothing (a NaN position) keeps its own
// representative instead of representative 0.
#include "Geometry/alg/mesh/zoGeomMeshMerge.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomKDTree.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

// Insertion visits a mesh in this many interleaved passes (p, p + 100, ...), which spreads the
// representatives of one mesh over its whole extent early.
constexpr int kPasses = 100;

// One mesh taking part: its placed positions and its map to the representatives.
struct Part {
  CompactMesh const* mesh = nullptr;
  zo::vector<float> placedStore; // empty when the stored positions are used as they are
  float const* placed = nullptr;
  int numVertices = 0;
  zo::vector<int> map;
};

// The representatives by their exact coordinates (open addressing over rep indices, grown by
// doubling): a point equal to a representative lies in that one's box, so it needs no tree
// search. Unwelded meshes repeat each position several times, so most points end here.
class ExactPositions {
public:
  void clear() {
    m_slots.assign(1024, -1);
    m_used = 0;
  }
  // A representative at exactly q, or -1.
  int find(float const* q, zo::vector<float> const& reps) const {
    std::size_t const mask = m_slots.size() - 1;
    for (std::size_t i = hash(q) & mask;; i = (i + 1) & mask) {
      int const r = m_slots[i];
      if (r < 0)
        return -1;
      float const* p = reps.data() + 3 * static_cast<std::size_t>(r);
      if (sameBits(p, q))
        return r;
    }
  }
  void add(int rep, zo::vector<float> const& reps) {
    if (2 * (m_used + 1) > m_slots.size())
      grow(reps);
    place(rep, reps);
    ++m_used;
  }

private:
  static std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  }
  static bool sameBits(float const* p, float const* q) {
    return bits(p[0]) == bits(q[0]) && bits(p[1]) == bits(q[1]) && bits(p[2]) == bits(q[2]);
  }
  static std::size_t hash(float const* q) {
    std::uint64_t h = bits(q[0]) * 0x9E3779B97F4A7C15ull;
    h ^= bits(q[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= bits(q[2]) * 0x165667B19E3779F9ull + (h >> 31);
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void place(int rep, zo::vector<float> const& reps) {
    std::size_t const mask = m_slots.size() - 1;
    std::size_t i = hash(reps.data() + 3 * static_cast<std::size_t>(rep)) & mask;
    while (m_slots[i] >= 0)
      i = (i + 1) & mask;
    m_slots[i] = rep;
  }
  void grow(zo::vector<float> const& reps) {
    zo::vector<int> old;
    old.swap(m_slots);
    m_slots.assign(2 * old.size(), -1);
    for (int r : old)
      if (r >= 0)
        place(r, reps);
  }

  zo::vector<int> m_slots;
  std::size_t m_used = 0;
};

void place(Part& part, zoLinear::AffineMatrixFlt const& matrix) {
  part.numVertices = part.mesh ? part.mesh->getNumVertices() : 0;
  float const* xyz = part.mesh ? part.mesh->getVerticesRaw() : nullptr;
  if (!xyz)
    part.numVertices = 0;
  if (part.numVertices == 0 ||
      zoLinear::equivalent(matrix, zoLinear::AffineMatrixFlt::Identity, zoLinear::epsilonTolFlt)) {
    part.placed = xyz;
    return;
  }
  float const* m = matrix.m;
  part.placedStore.resize(3 * static_cast<std::size_t>(part.numVertices));
  float* out = part.placedStore.data();
  for (int i = 0; i < part.numVertices; ++i) {
    float const x = xyz[3 * i], y = xyz[3 * i + 1], z = xyz[3 * i + 2];
    out[3 * i] = ((x * m[0] + y * m[3]) + z * m[6]) + m[9];
    out[3 * i + 1] = ((x * m[1] + y * m[4]) + z * m[7]) + m[10];
    out[3 * i + 2] = ((x * m[2] + y * m[5]) + z * m[8]) + m[11];
  }
  part.placed = out;
}

} // namespace

class MeshMergeImpl : public zo::ImplBase {
public:
  MeshMergeImpl(CompactMesh& mesh, zo::list<MeshPlacement> const& sources, float tolerance)
      : m_mesh(&mesh), m_sources(&sources), m_tolerance(tolerance) {
    count();
  }

  void merge(zoUtil::Progress& progress);

private:
  void count();
  void mergeVertices(zoUtil::Progress& progress);
  void insert(Part& part, zoUtil::Progress& child);
  void mapVertices(Part& part, zoUtil::Progress& child);
  void box(float const* q, float b[6]) const {
    for (int d = 0; d < 3; ++d) {
      b[d] = q[d] - m_tolerance;
      b[d + 3] = q[d] + m_tolerance;
    }
  }

  CompactMesh* m_mesh;
  zo::list<MeshPlacement> const* m_sources;
  float m_tolerance;
  int m_totalVertices = 0;
  int m_totalTriangles = 0;
  // The destination first, then the sources in list order.
  zo::list<Part> m_parts;

  KDTree m_tree;
  ExactPositions m_exact;
  zo::vector<float> m_reps;
  int m_numReps = 0;
  int m_repsFromDestination = 0;
};

void MeshMergeImpl::count() {
  m_totalVertices = m_mesh->getNumVertices();
  m_totalTriangles = m_mesh->getNumTriangles();
  for (MeshPlacement const& s : *m_sources)
    if (s.mesh) {
      m_totalVertices += s.mesh->getNumVertices();
      m_totalTriangles += s.mesh->getNumTriangles();
    }
}

void MeshMergeImpl::insert(Part& part, zoUtil::Progress& child) {
  int const n = part.numVertices;
  float const* q = part.placed;
  part.map.assign(static_cast<std::size_t>(n), 0);
  float b[6];
  for (int p = 0; p < kPasses; ++p) {
    for (int i = p; i < n; i += kPasses) {
      float const* qi = q + 3 * static_cast<std::size_t>(i);
      bool const finite = std::isfinite(qi[0]) && std::isfinite(qi[1]) && std::isfinite(qi[2]);
      // A representative at exactly qi lies in its box (for a tolerance of 0 or more).
      bool const exact = finite && m_tolerance >= 0.0f;
      int found = exact ? m_exact.find(qi, m_reps) : -1;
      if (found >= 0) {
        part.map[i] = found;
        continue;
      }
      box(qi, b);
      found = m_tree.search(m_reps.data(), b);
      if (found >= 0) {
        part.map[i] = found;
        continue;
      }
      float* r = m_reps.data() + 3 * static_cast<std::size_t>(m_numReps);
      r[0] = qi[0];
      r[1] = qi[1];
      r[2] = qi[2];
      m_tree.insert(m_reps.data(), m_numReps);
      if (exact)
        m_exact.add(m_numReps, m_reps);
      part.map[i] = m_numReps++;
    }
    child.set(static_cast<double>(p + 1) / kPasses);
  }
}

void MeshMergeImpl::mapVertices(Part& part, zoUtil::Progress& child) {
  // The insertion already gave every vertex a representative inside its box (the one it met,
  // or itself), which is what a second search would answer too, so the map is kept as it is.
  (void)part;
  child.set(1.0);
}

void MeshMergeImpl::mergeVertices(zoUtil::Progress& progress) {
  double const n = m_totalVertices > 0 ? m_totalVertices : 1;
  double const w1 = 3.0 / (5.0 * n), w2 = 2.0 / (5.0 * n);
  m_tree = KDTree(m_totalVertices);
  m_exact.clear();
  m_reps.assign(3 * static_cast<std::size_t>(m_totalVertices), 0.0f);
  m_numReps = 0;
  zoUtil::Progress child;
  zoOS::StopWatch watch;

  bool first = true;
  for (Part& part : m_parts) {
    progress.subPhase(part.numVertices * w1, child);
    insert(part, child);
    if (first) {
      m_repsFromDestination = m_numReps;
      debugChannel().print("    mergeVertices: inserted dest: %g s\n", watch.clear());
    } else {
      debugChannel().print("    mergeVertices:  insert a src: %g s\n", watch.clear());
    }
    first = false;
  }
  first = true;
  for (Part& part : m_parts) {
    progress.subPhase(part.numVertices * w2, child);
    mapVertices(part, child);
    debugChannel().print(first ? "    mergeVertices:  remapped dest: %g s\n"
                               : "    mergeVertices:  remapped a src: %g s\n",
                         watch.clear());
    first = false;
  }
}

void MeshMergeImpl::merge(zoUtil::Progress& progress) {
  debugChannel().print("MeshMerge:  %d source meshes\n", static_cast<int>(m_sources->size()));
  count();
  zoOS::StopWatch watch;

  // A source that is the destination is read as the destination was before the merge.
  std::unique_ptr<CompactMesh> destCopy;
  m_parts.clear();
  m_parts.emplace_back();
  m_parts.back().mesh = m_mesh;
  place(m_parts.back(), zoLinear::AffineMatrixFlt::Identity);
  for (MeshPlacement const& s : *m_sources) {
    m_parts.emplace_back();
    Part& part = m_parts.back();
    part.mesh = s.mesh;
    if (s.mesh == m_mesh) {
      if (!destCopy)
        destCopy = std::make_unique<CompactMesh>(*m_mesh);
      part.mesh = destCopy.get();
    }
    place(part, s.matrix);
  }
  // The destination's placed positions alias its vertex array, which the weld replaces.
  {
    Part& d = m_parts.front();
    if (d.placed && d.placedStore.empty())
      d.placedStore.assign(d.placed, d.placed + 3 * static_cast<std::size_t>(d.numVertices));
    d.placed = d.placedStore.empty() ? nullptr : d.placedStore.data();
  }

  mergeVertices(progress);
  debugChannel().print("  mergeVertices: %f s\n", watch.clear());

  // The destination's own data and index lists follow its map.
  CompactMesh& mesh = *m_mesh;
  Part const& dest = m_parts.front();
  detail::CarriedData carried(mesh);
  MeshModification mod(&mesh, MeshModification::Topology);
  Remap destRemap(dest.numVertices, m_numReps);
  for (int i = 0; i < dest.numVertices; ++i)
    destRemap.set(i, dest.map[i]);
  // Source triangles bring no triangle normals.
  if (m_totalTriangles > mesh.getNumTriangles() && mesh.hasTriangleNormals()) {
    mesh.deleteTriangleNormals();
    carried.triangleNormals = false;
    mod.triangleNormalsModified();
  }
  bool const carry = m_numReps == m_repsFromDestination;
  if (carry && meshRemapVertexData(mesh, destRemap)) {
    carried.markDataValid(mod);
    if (m_numReps > 0)
      std::copy(m_reps.begin(), m_reps.begin() + 3 * static_cast<std::ptrdiff_t>(m_numReps),
                mesh.getVerticesRaw());
  } else {
    // Source vertices bring no data of their kind: the destination's arrays would be partial.
    zo::vector<zoString::CString> names;
    for (zoString::CString const& name : mesh.getAttributeNames())
      if (!(name == PointMesh::VerticesName))
        names.push_back(name);
    for (zoString::CString const& name : names) {
      mesh.deleteAttributes(name);
      mod.vertexAttribsModified(name);
    }
    mesh.copyVertices(m_numReps, m_reps.data());
    mesh.getSelectedVertices().clearAll();
  }
  meshRemapVertexIndices(mesh, destRemap);

  // mergeTriangles: the sources' triangles follow, rewritten through their maps; a triangle
  // with a corner outside its mesh has no representative and is left out.
  int written = mesh.getNumTriangles();
  mesh.resizeTriangleArray(m_totalTriangles);
  int* out = mesh.getTrianglesRaw();
  bool skipFirst = true;
  for (Part const& part : m_parts) {
    if (skipFirst) {
      skipFirst = false;
      continue;
    }
    int const nt = part.mesh ? part.mesh->getNumTriangles() : 0;
    int const* in = nt > 0 ? part.mesh->getTrianglesRaw() : nullptr;
    for (int t = 0; t < nt; ++t) {
      int const* c = in + 3 * static_cast<std::size_t>(t);
      if (static_cast<unsigned>(c[0]) >= static_cast<unsigned>(part.numVertices) ||
          static_cast<unsigned>(c[1]) >= static_cast<unsigned>(part.numVertices) ||
          static_cast<unsigned>(c[2]) >= static_cast<unsigned>(part.numVertices))
        continue;
      int* o = out + 3 * static_cast<std::size_t>(written++);
      o[0] = part.map[c[0]];
      o[1] = part.map[c[1]];
      o[2] = part.map[c[2]];
    }
  }
  mesh.resizeTriangleArray(written);
  debugChannel().print("  mergeTriangles: %f s\n", watch.clear());

  m_parts.clear();
  m_tree.clear();
  zo::vector<float>().swap(m_reps);
  carried.markIndexListsModified(mod);
  mesh.modified(mod);
}

namespace {
MeshMergeImpl& impl(zo::ImplBase* p) { return *static_cast<MeshMergeImpl*>(p); }
} // namespace

MeshMerge::MeshMerge(CompactMesh& mesh, zo::list<MeshPlacement> const& sources, float tolerance)
    : m_impl(new MeshMergeImpl(mesh, sources, tolerance)), m_owns(true) {}

MeshMerge::~MeshMerge() {
  if (m_owns)
    delete m_impl;
}

void MeshMerge::merge(zoUtil::Progress& progress) { impl(m_impl).merge(progress); }

} // namespace zoGeom
