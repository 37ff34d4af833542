// Manifold test and repair. Each vertex's triangles are rotated to start at the vertex and
// their spokes counted in a small linear table: a spoke used by more than two triangles is an
// over-used edge; otherwise triangles sharing a spoke vertex are grouped, and two or more groups
// make a bad vertex. One reused fan record per call, so the test is linear in the corners for
// bounded valence. The repairs delete the surplus triangles of over-used edges (keeping the two
// whose third corners are the best connected) or split bad vertices, one fan per new vertex.
#include "Geometry/alg/mesh/zoGeomMeshManifold.h"

#include <algorithm>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshDropTrianglesPrivate.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

using Edge = std::pair<int, int>;

struct SpokeCount {
  int lo, hi, count;
};

struct FanTriangle {
  int index; // the triangle in the mesh
  int p, q;  // its corners after v, in order
  int label; // its group
};

// The triangles around one vertex, reused from vertex to vertex.
class VertexFan {
public:
  explicit VertexFan(CompactMesh const& mesh)
      : m_tris(mesh.getTrianglesRaw()), m_numTris(mesh.getNumTriangles()) {}

  // The incident triangles of v in adjacency order, each rotated to (v, p, q).
  void buildVertexFan(MeshAdjTris const& adjacency, int v) {
    m_vertex = v;
    m_fan.clear();
    m_groups = 0;
    int const* row;
    int const n = adjacency.getRow(v, row);
    for (int k = 0; k < n; ++k) {
      int const t = row[k];
      if (t < 0 || t >= m_numTris)
        continue;
      int const* c = m_tris + 3 * static_cast<std::size_t>(t);
      int const at = c[0] == v ? 0 : c[1] == v ? 1 : c[2] == v ? 2 : -1;
      if (at < 0)
        continue;
      m_fan.push_back({t, c[(at + 1) % 3], c[(at + 2) % 3], 0});
    }
  }

  int size() const { return static_cast<int>(m_fan.size()); }
  FanTriangle const& operator[](int i) const { return m_fan[static_cast<std::size_t>(i)]; }
  int groups() const { return m_groups; }

  // Counts the spokes (v, p) and (v, q) of the fan; true when none is used more than twice.
  // overused: when not null, every over-used spoke is appended to it as (min, max).
  bool countFanEdges(zo::vector<Edge>* overused) {
    m_spokes.clear();
    if (m_spokes.capacity() < 2 * m_fan.size())
      m_spokes.reserve(2 * m_fan.size());
    for (FanTriangle const& f : m_fan) {
      addSpoke(f.p);
      addSpoke(f.q);
    }
    bool ok = true;
    for (SpokeCount const& s : m_spokes)
      if (s.count > 2) {
        ok = false;
        if (overused)
          overused->emplace_back(s.lo, s.hi);
      }
    return ok;
  }

  // Groups the fan's triangles by shared spoke vertices; true when there are fewer than two
  // groups. At most one merge per triangle, which joins all groups when every spoke is shared
  // by at most two triangles (the only case the grouping is used in).
  bool fanIsConnected() {
    int const n = size();
    if (n <= 1)
      return true;
    int largest = -1;
    for (int j = 0; j < n; ++j) {
      FanTriangle& fj = m_fan[static_cast<std::size_t>(j)];
      int first = -1;
      for (int i = 0; i < j && first < 0; ++i)
        if (touch(m_fan[static_cast<std::size_t>(i)], fj))
          first = i;
      if (first < 0) {
        fj.label = ++largest;
        continue;
      }
      int const c = m_fan[static_cast<std::size_t>(first)].label;
      fj.label = c;
      for (int i = first + 1; i < j; ++i) {
        int const a = m_fan[static_cast<std::size_t>(i)].label;
        if (a == c || !touch(m_fan[static_cast<std::size_t>(i)], fj))
          continue;
        int const lo = std::min(a, c), hi = std::max(a, c);
        for (int k = 0; k < j; ++k) {
          int& l = m_fan[static_cast<std::size_t>(k)].label;
          if (l == hi)
            l = lo;
          else if (l > hi)
            --l;
        }
        fj.label = lo;
        --largest;
        break;
      }
    }
    m_groups = largest + 1;
    return m_groups < 2;
  }

private:
  static bool touch(FanTriangle const& a, FanTriangle const& b) {
    return a.p == b.p || a.p == b.q || a.q == b.p || a.q == b.q;
  }

  void addSpoke(int other) {
    int const lo = std::min(m_vertex, other), hi = std::max(m_vertex, other);
    for (SpokeCount& s : m_spokes)
      if (s.lo == lo && s.hi == hi) {
        ++s.count;
        return;
      }
    m_spokes.push_back({lo, hi, 1});
  }

  int const* m_tris;
  int m_numTris;
  int m_vertex = -1;
  zo::vector<FanTriangle> m_fan;
  zo::vector<SpokeCount> m_spokes;
  int m_groups = 0;
};

// Deletes all but two triangles of every over-used edge; returns the number deleted.
int removeOverusedEdgeTriangles(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                MeshManifoldResult const& result) {
  int const numTris = mesh.getNumTriangles();
  int const* tris = mesh.getTrianglesRaw();
  BitVector drop(numTris);
  VertexFan fan(mesh);
  zo::vector<Edge> spokes;
  struct Candidate {
    int key, triangle;
  };
  zo::vector<Candidate> candidates;
  for (Edge const& bad : result.badEdges) {
    fan.buildVertexFan(adjacency, bad.first);
    spokes.clear();
    fan.countFanEdges(&spokes);
    for (Edge const& s : spokes) {
      candidates.clear();
      int const* row;
      int const n = adjacency.getRow(s.first, row);
      for (int k = 0; k < n; ++k) {
        int const t = row[k];
        // A row lists a triangle once per corner at the vertex: count it once.
        if (t < 0 || t >= numTris || (k > 0 && row[k - 1] == t))
          continue;
        int const* c = tris + 3 * static_cast<std::size_t>(t);
        if (c[0] != s.second && c[1] != s.second && c[2] != s.second)
          continue;
        int key = 0;
        for (int j = 0; j < 3; ++j)
          if (c[j] != s.first && c[j] != s.second) {
            key = adjacency.getRowSize(c[j]);
            break;
          }
        candidates.push_back({key, t});
      }
      // The best connected third corners last; of equal keys the lower triangle last, so it
      // stays and the result does not hang on the sort.
      std::sort(candidates.begin(), candidates.end(), [](Candidate const& a, Candidate const& b) {
        return a.key != b.key ? a.key < b.key : a.triangle > b.triangle;
      });
      for (std::size_t k = 0; k + 2 < candidates.size(); ++k)
        drop.set(candidates[k].triangle);
    }
  }
  return detail::dropTrianglesKeepingSelection(mesh, adjacency, drop);
}

// Gives every fan after the first of each bad vertex a new vertex; returns the number added.
// All fans are grouped on the unchanged triangles before any corner is rewritten, as a rewrite
// at one vertex changes the spoke vertices another vertex's grouping reads.
int splitNonManifoldVertices(CompactMesh& mesh, MeshAdjTris const& adjacency,
                             MeshManifoldResult const& result) {
  int const numVerts = mesh.getNumVertices();
  BitVector const& bad = result.badVertices;
  VertexFan fan(mesh);
  struct Rewrite {
    int triangle, vertex, replacement;
  };
  zo::vector<Rewrite> rewrites;
  zo::vector<std::pair<int, int>> copies; // (old vertex, new vertex)
  int next = numVerts;
  for (int v = bad.nextSet(0); v >= 0 && v < numVerts; v = bad.nextSet(v + 1)) {
    fan.buildVertexFan(adjacency, v);
    if (!fan.countFanEdges(nullptr) || fan.fanIsConnected())
      continue;
    for (int i = 0; i < fan.size(); ++i)
      if (fan[i].label > 0)
        rewrites.push_back({fan[i].index, v, next + fan[i].label - 1});
    for (int k = 0; k < fan.groups() - 1; ++k)
      copies.emplace_back(v, next + k);
    next += fan.groups() - 1;
  }
  int const added = next - numVerts;
  if (added == 0)
    return 0;

  mesh.resizeVertexArray(next);
  int* tris = mesh.getTrianglesRaw();
  for (Rewrite const& r : rewrites) {
    int* c = tris + 3 * static_cast<std::size_t>(r.triangle);
    for (int j = 0; j < 3; ++j)
      if (c[j] == r.vertex)
        c[j] = r.replacement;
  }
  // Each new vertex is a copy of v in every per-vertex array, positions included.
  for (int a = 0; a < mesh.getNumAttributes(); ++a) {
    MeshAttributes* attr = mesh.getAttributes(a);
    float* data = attr->getData();
    std::size_t const dim = static_cast<std::size_t>(attr->getDimension());
    if (!data || attr->getNumElements() < next)
      continue;
    for (auto const& c : copies)
      std::copy(data + c.first * dim, data + (c.first + 1) * dim, data + c.second * dim);
  }
  BitVector& selected = mesh.getSelectedVertices();
  for (auto const& c : copies)
    if (selected.test(c.first))
      selected.set(c.second);
  MeshModification mod(&mesh, MeshModification::Topology);
  mesh.modified(mod);
  return added;
}

// One step; returns whether it changed the mesh.
bool repairStep(CompactMesh& mesh, MeshAdjTris const& adjacency, MeshManifoldResult const& result) {
  if (!result.badEdges.empty())
    return removeOverusedEdgeTriangles(mesh, adjacency, result) > 0;
  if (result.badVertices.count() > 0)
    return splitNonManifoldVertices(mesh, adjacency, result) > 0;
  return false;
}

} // namespace

void meshManifold(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                  MeshManifoldResult& result) {
  zoOS::StopWatch watch;
  int const numVerts = mesh.getNumVertices();
  result.badVertices.resize(0);
  result.badVertices.resize(numVerts);
  result.badEdges.clear();
  int const rows = std::min(numVerts, adjacency.getNumVertices());
  VertexFan fan(mesh);
  for (int v = 0; v < rows; ++v) {
    if (adjacency.getRowSize(v) < 2)
      continue;
    fan.buildVertexFan(adjacency, v);
    fan.countFanEdges(&result.badEdges);
  }
  std::sort(result.badEdges.begin(), result.badEdges.end());
  result.badEdges.erase(std::unique(result.badEdges.begin(), result.badEdges.end()),
                        result.badEdges.end());
  if (result.badEdges.empty())
    for (int v = 0; v < rows; ++v) {
      if (adjacency.getRowSize(v) < 2)
        continue;
      fan.buildVertexFan(adjacency, v);
      if (!fan.fanIsConnected())
        result.badVertices.set(v);
    }
  debugChannel().print("meshManifold:  vertices %d  triangles %d: %f s\n"
                       "               badVertexAdj(%d) badEdgeAdj(%d)\n",
                       numVerts, mesh.getNumTriangles(), watch.clear(), result.badVertices.count(),
                       static_cast<int>(result.badEdges.size()));
}

void meshMakeManifold(CompactMesh& mesh, MeshAdjTris const& adjacency,
                      MeshManifoldResult const& result) {
  repairStep(mesh, adjacency, result);
}

void meshMakeManifold(CompactMesh& mesh) {
  for (;;) {
    MeshAdjTris adjacency;
    meshAdjTris(mesh, adjacency);
    MeshManifoldResult result;
    meshManifold(mesh, adjacency, result);
    if (!repairStep(mesh, adjacency, result))
      return;
  }
}

} // namespace zoGeom
