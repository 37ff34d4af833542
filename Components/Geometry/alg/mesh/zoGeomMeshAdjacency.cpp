// Adjacency tables of a compact mesh: vertex to triangles, vertex to neighbouring vertices and
// triangle to triangles across shared edges. All three are linear in V + T (for bounded edge
// valence) and give the same tables on any number of threads.
//
// Vertex to triangles is a counting sort (count, exclusive prefix sum, fill). On several threads
// the count and the fill use atomic slots, so a row arrives in any order and is sorted after;
// rows are short, so that is an insertion sort.
// Vertex to vertices walks each vertex's triangle row once. Short rows deduplicate against the
// list gathered so far, long ones by sorting; both keep first-appearance order. Each
// chunk of vertices gathers its rows [k, n1 .. nk] in their final layout, copied in place once
// the offsets are known.
// Triangle to triangles replaces an ordered multimap of edge keys by buckets: each edge goes to
// the bucket of its smaller vertex as (larger vertex, corner 3 t + k), and each bucket is sorted.
// A multimap keeps equal keys in insertion order, which is ascending triangle order, so a sorted
// run of equal keys lists the triangles exactly as the multimap would. One pass over the runs
// records, per edge, its run and how many of its entries belong to other triangles; the rows are
// then counted, summed and filled from the runs.
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

// Meshes up to this many triangles are built on the caller's thread: dispatch would cost more.
constexpr int kSerialTriangles = 9999;

// Rows of up to this many triangles deduplicate by scanning the neighbours gathered so far
// (at most 3 per triangle), which beats sorting for the usual valence of 6.
constexpr int kShortRow = 24;

// The serial counting sort of vertex to triangles runs at some 200 M corners/s; below this many
// triangles, threads incrementing shared counter lines cost more than they give.
constexpr int kSerialAdjTrisTriangles = 1 << 17;

zoUtil::ThreadPool& poolFor(int numTriangles, int serialUpTo = kSerialTriangles) {
  return numTriangles > serialUpTo ? zoUtil::ThreadPool::get()
                                   : zoUtil::ThreadPool::getSingleThreadedPool();
}

// Items per chunk below which splitting further costs more than it gains.
constexpr int kGrain = 4096;

int chunksFor(zoUtil::ThreadPool& pool, int n) {
  return zoUtil::parallelChunkCount(pool, n, kGrain);
}

template <class Body> void parallelFor(zoUtil::ThreadPool& pool, int n, Body&& body) {
  zoUtil::parallelFor(pool, n, kGrain, body);
}

inline void atomicIncrement(int& slot) { __atomic_fetch_add(&slot, 1, __ATOMIC_RELAXED); }
inline int atomicFetchIncrement(int& slot) {
  return __atomic_fetch_add(&slot, 1, __ATOMIC_RELAXED);
}

template <class T> void insertionSort(T* a, int n) {
  for (int i = 1; i < n; ++i) {
    T const x = a[i];
    int j = i;
    for (; j > 0 && x < a[j - 1]; --j)
      a[j] = a[j - 1];
    a[j] = x;
  }
}

template <class T> void sortRow(T* a, int n) {
  if (n <= 32)
    insertionSort(a, n);
  else
    std::sort(a, a + n);
}

// Turns counts[0..n-1] into exclusive prefix sums; returns the total.
long long exclusivePrefix(int* counts, int n) {
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    int const c = counts[i];
    counts[i] = static_cast<int>(sum);
    sum += c;
  }
  return sum;
}

bool valid(int v, int numVertices) {
  return static_cast<unsigned>(v) < static_cast<unsigned>(numVertices);
}

// ---- vertex to triangles ----

ArrayOfSets buildAdjTris(int V, int T, int const* c, zoUtil::ThreadPool& pool) {
  if (V <= 0)
    return ArrayOfSets();
  std::unique_ptr<int[]> starts(new int[static_cast<std::size_t>(V)]());
  int* st = starts.get();
  bool const serial = chunksFor(pool, T) == 1;
  if (serial) {
    for (long long k = 0, n = 3LL * T; k < n; ++k)
      if (valid(c[k], V))
        ++st[c[k]];
  } else {
    parallelFor(pool, T, [&](int b, int e, int) {
      for (long long k = 3LL * b, n = 3LL * e; k < n; ++k)
        if (valid(c[k], V))
          atomicIncrement(st[c[k]]);
    });
  }
  long long const total = exclusivePrefix(st, V);
  std::unique_ptr<int[]> elements(total > 0 ? new int[static_cast<std::size_t>(total)] : nullptr);
  int* el = elements.get();
  std::unique_ptr<int[]> cursors(new int[static_cast<std::size_t>(V)]());
  int* cur = cursors.get();
  if (serial) {
    for (int t = 0; t < T; ++t)
      for (int j = 0; j < 3; ++j) {
        int const v = c[3LL * t + j];
        if (valid(v, V))
          el[st[v] + cur[v]++] = t;
      }
  } else {
    parallelFor(pool, T, [&](int b, int e, int) {
      for (int t = b; t < e; ++t)
        for (int j = 0; j < 3; ++j) {
          int const v = c[3LL * t + j];
          if (valid(v, V))
            el[st[v] + atomicFetchIncrement(cur[v])] = t;
        }
    });
    // Arrival order differs from run to run; the serial table is ascending.
    parallelFor(pool, V, [&](int b, int e, int) {
      for (int v = b; v < e; ++v)
        sortRow(el + st[v], cur[v]);
    });
  }
  ArrayOfSets sets;
  sets.adopt(V, static_cast<int>(total), starts.release(), elements.release());
  return sets;
}

// ---- vertex to vertices ----

// Gathers v's distinct neighbours in first-appearance order. Short rows deduplicate by scanning
// what was gathered; long ones sort (vertex, position) pairs and keep each vertex's first
// position, which needs scratch of the row's size rather than a V-sized stamp array per chunk.
class NeighbourCollector {
public:
  NeighbourCollector(int V, int T, int const* c, MeshAdjTris const& adj)
      : m_V(V), m_T(T), m_c(c), m_adj(adj) {}

  // Writes the neighbours of v into out (room for 3 * row length) and returns their count.
  int collect(int v, int* out) {
    int const* tris;
    int const n = m_adj.getRow(v, tris);
    int k = 0;
    if (n <= kShortRow) {
      for (int i = 0; i < n; ++i) {
        int const t = tris[i];
        if (!valid(t, m_T))
          continue;
        int const* tc = m_c + 3LL * t;
        for (int j = 0; j < 3; ++j) {
          int const u = tc[j];
          if (u == v || !valid(u, m_V))
            continue;
          int m = 0;
          while (m < k && out[m] != u)
            ++m;
          if (m == k)
            out[k++] = u;
        }
      }
      return k;
    }
    // Candidates in walk order, then sorted by vertex and position: the first of each vertex's
    // run is its first appearance.
    int numCandidates = 0;
    for (int i = 0; i < n; ++i) {
      int const t = tris[i];
      if (!valid(t, m_T))
        continue;
      int const* tc = m_c + 3LL * t;
      for (int j = 0; j < 3; ++j)
        if (tc[j] != v && valid(tc[j], m_V))
          out[numCandidates++] = tc[j];
    }
    m_pairs.resize(static_cast<std::size_t>(numCandidates));
    for (int i = 0; i < numCandidates; ++i)
      m_pairs[static_cast<std::size_t>(i)] =
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(out[i])) << 32) |
          static_cast<std::uint32_t>(i);
    std::sort(m_pairs.begin(), m_pairs.end());
    m_first.assign(static_cast<std::size_t>(numCandidates), 0);
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
      if (i == 0 || (m_pairs[i] >> 32) != (m_pairs[i - 1] >> 32))
        m_first[static_cast<std::uint32_t>(m_pairs[i])] = 1;
    for (int i = 0; i < numCandidates; ++i)
      if (m_first[static_cast<std::size_t>(i)])
        out[k++] = out[i];
    return k;
  }

private:
  int m_V, m_T;
  int const* m_c;
  MeshAdjTris const& m_adj;
  zo::vector<std::uint64_t> m_pairs;
  zo::vector<unsigned char> m_first;
};

// ---- triangle to triangles ----

// An edge entry in its smaller vertex's bucket: the larger vertex in the high half and the
// corner 3 t + k of the edge's start in the low half, so a sorted bucket runs by key, then by
// triangle.
inline std::uint64_t entry(int hi, int corner) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32) |
         static_cast<std::uint32_t>(corner);
}
inline int cornerOf(std::uint64_t e) { return static_cast<int>(static_cast<std::uint32_t>(e)); }

// Edge k of a triangle runs from corner k to corner (k+1) mod 3. The three edges are at once the
// keys the triangle holds and the keys its row asks for.
inline bool edgeOf(int const* tc, int k, int V, int& lo, int& hi) {
  int const a = tc[k], b = tc[k == 2 ? 0 : k + 1];
  lo = a < b ? a : b;
  hi = a < b ? b : a;
  return lo >= 0 && hi < V;
}

// Per edge k of every triangle t, at 3 t + k: where the run of its key starts in the sorted
// buckets, and how many entries of that run belong to other triangles.
struct EdgeRuns {
  std::unique_ptr<std::uint64_t[]> entries;
  std::unique_ptr<int[]> runStart;
  std::unique_ptr<int[]> others;
};

EdgeRuns buildEdgeRuns(int V, int T, int const* c, zoUtil::ThreadPool& pool) {
  EdgeRuns er;
  std::unique_ptr<int[]> starts(new int[static_cast<std::size_t>(V) + 1]());
  int* st = starts.get();
  bool const serial = chunksFor(pool, T) == 1;
  parallelFor(pool, T, [&](int b, int e, int) {
    for (int t = b; t < e; ++t)
      for (int k = 0; k < 3; ++k) {
        int lo, hi;
        if (edgeOf(c + 3LL * t, k, V, lo, hi)) {
          if (serial)
            ++st[lo];
          else
            atomicIncrement(st[lo]);
        }
      }
  });
  long long const total = exclusivePrefix(st, V);
  st[V] = static_cast<int>(total);
  er.entries.reset(new std::uint64_t[static_cast<std::size_t>(total) + 1]);
  std::uint64_t* en = er.entries.get();
  {
    std::unique_ptr<int[]> cursors(new int[static_cast<std::size_t>(V)]());
    int* cur = cursors.get();
    parallelFor(pool, T, [&](int b, int e, int) {
      for (int t = b; t < e; ++t)
        for (int k = 0; k < 3; ++k) {
          int lo, hi;
          if (edgeOf(c + 3LL * t, k, V, lo, hi))
            en[st[lo] + (serial ? cur[lo]++ : atomicFetchIncrement(cur[lo]))] =
                entry(hi, 3 * t + k);
        }
    });
  }
  // Edges with an endpoint out of range keep others = 0.
  er.runStart.reset(new int[3 * static_cast<std::size_t>(T)]);
  er.others.reset(new int[3 * static_cast<std::size_t>(T)]());
  int* runStart = er.runStart.get();
  int* others = er.others.get();
  parallelFor(pool, V, [&](int b, int e, int) {
    for (int v = b; v < e; ++v) {
      std::uint64_t* const first = en + st[v];
      std::uint64_t* const last = en + st[v + 1];
      sortRow(first, static_cast<int>(last - first));
      for (std::uint64_t* run = first; run < last;) {
        std::uint64_t const key = *run >> 32;
        std::uint64_t* runEnd = run + 1;
        while (runEnd < last && (*runEnd >> 32) == key)
          ++runEnd;
        int const f = static_cast<int>(runEnd - run);
        // A triangle's own entries in a run are adjacent: the run is sorted by corner.
        for (std::uint64_t* p = run; p < runEnd;) {
          int const t = cornerOf(*p) / 3;
          std::uint64_t* q = p + 1;
          while (q < runEnd && cornerOf(*q) / 3 == t)
            ++q;
          int const own = static_cast<int>(q - p);
          for (; p < q; ++p) {
            runStart[cornerOf(*p)] = static_cast<int>(run - en);
            others[cornerOf(*p)] = f - own;
          }
        }
        run = runEnd;
      }
    }
  });
  return er;
}

int const* cornersOf(CompactMesh const& mesh) { return mesh.getTrianglesRaw(); }

} // namespace

void meshAdjTris(CompactMesh const& mesh, MeshAdjTris& out) {
  zoOS::StopWatch watch;
  int const V = mesh.getNumVertices();
  int T = mesh.getNumTriangles();
  int const* c = cornersOf(mesh);
  // More corners than an int can index cannot be listed; such a mesh gets an empty table.
  if (!c || T < 0 || T > INT_MAX / 3)
    T = 0;
  MeshAdjTris table(buildAdjTris(V, T, c, poolFor(T, kSerialAdjTrisTriangles)));
  out.swap(table);
  debugChannel().print("MeshAdjTris: %d vertices %d triangles %f\n", V, mesh.getNumTriangles(),
                       watch.stop());
}

void meshAdjVertices(CompactMesh const& mesh, MeshAdjTris const& adjacency, MeshAdjVertices& out) {
  zoOS::StopWatch watch;
  int const V = std::max(mesh.getNumVertices(), 0);
  int T = mesh.getNumTriangles();
  int const* c = cornersOf(mesh);
  if (!c || T < 0)
    T = 0;
  std::unique_ptr<int[]> offsets(new int[static_cast<std::size_t>(V) + 1]());
  int* off = offsets.get();
  zoUtil::ThreadPool& pool = poolFor(T);
  // One walk per vertex: each chunk of vertices gathers its rows [k, n1 .. nk] one after another,
  // which is exactly their layout in the final array, so they are copied there in one piece.
  int const chunks = chunksFor(pool, V);
  // The chunks' buffers grow twice per vertex: each header sits on a line of its own.
  zo::vector<zoUtil::PaddedSlot<zo::vector<int>>> gathered(static_cast<std::size_t>(chunks));
  zo::vector<int> chunkMax(static_cast<std::size_t>(chunks), 0);
  parallelFor(pool, V, [&](int b, int e, int chunk) {
    NeighbourCollector collector(V, T, c, adjacency);
    zo::vector<int>& rows = gathered[static_cast<std::size_t>(chunk)].value;
    // Room for a closed manifold's rows, k = 6 on average; larger rows grow the buffer.
    rows.reserve(static_cast<std::size_t>(e - b) * 8);
    int m = 0;
    for (int v = b; v < e; ++v) {
      std::size_t const at = rows.size();
      rows.resize(at + 1 + 3 * static_cast<std::size_t>(adjacency.getRowSize(v)));
      int const k = collector.collect(v, rows.data() + at + 1);
      rows[at] = k;
      rows.resize(at + 1 + static_cast<std::size_t>(k));
      off[v] = k;
      m = std::max(m, k);
    }
    chunkMax[static_cast<std::size_t>(chunk)] = m;
  });
  int maxCount = 0;
  for (int m : chunkMax)
    maxCount = std::max(maxCount, m);
  // Each row takes its count plus one slot for the count itself.
  long long sum = 0;
  for (int v = 0; v < V; ++v) {
    int const k = off[v];
    off[v] = static_cast<int>(sum);
    sum += k + 1;
  }
  // A mesh gives sum <= V + 6 T; only a caller's oversized adjacency can pass the int range, and
  // then no table is built.
  MeshAdjVertices table;
  if (sum <= INT_MAX) {
    std::unique_ptr<int[]> rows(new int[static_cast<std::size_t>(sum) + 1]);
    int* r = rows.get();
    parallelFor(pool, V, [&](int b, int, int chunk) {
      zo::vector<int> const& g = gathered[static_cast<std::size_t>(chunk)].value;
      std::copy(g.begin(), g.end(), r + off[b]);
    });
    MeshAdjVertices built(V, maxCount, offsets.release(), rows.release());
    table.swap(built);
  }
  out.swap(table);
  debugChannel().print("MeshAdjVertices: %d vertices, %d triangles: %f s\n", V,
                       mesh.getNumTriangles(), watch.stop());
}

void meshTriAdjTris(CompactMesh const& mesh, MeshTriAdjTris& out) {
  zoOS::StopWatch watch;
  int const V = std::max(mesh.getNumVertices(), 0);
  int T = mesh.getNumTriangles();
  int const* c = cornersOf(mesh);
  if (!c || T < 0 || T > INT_MAX / 3)
    T = 0;
  ArrayOfSets sets;
  if (T > 0) {
    zoUtil::ThreadPool& pool = poolFor(T);
    EdgeRuns const er = buildEdgeRuns(V, T, c, pool);
    std::uint64_t const* en = er.entries.get();
    int const* runStart = er.runStart.get();
    int const* others = er.others.get();
    std::unique_ptr<int[]> starts(new int[static_cast<std::size_t>(T)]);
    int* st = starts.get();
    parallelFor(pool, T, [&](int b, int e, int) {
      for (int t = b; t < e; ++t)
        st[t] = others[3LL * t] + others[3LL * t + 1] + others[3LL * t + 2];
    });
    long long const total = exclusivePrefix(st, T);
    if (total <= INT_MAX) {
      std::unique_ptr<int[]> elements(total > 0 ? new int[static_cast<std::size_t>(total)]
                                                : nullptr);
      int* el = elements.get();
      parallelFor(pool, T, [&](int b, int e, int) {
        for (int t = b; t < e; ++t) {
          int* o = el + st[t];
          for (int k = 0; k < 3; ++k) {
            // The run's other triangles, in order; t's own entries are skipped.
            std::uint64_t const* p = en + runStart[3LL * t + k];
            for (int n = others[3LL * t + k]; n > 0; ++p) {
              int const u = cornerOf(*p) / 3;
              if (u != t) {
                *o++ = u;
                --n;
              }
            }
          }
        }
      });
      sets.adopt(T, static_cast<int>(total), starts.release(), elements.release());
    }
  }
  MeshTriAdjTris table(std::move(sets));
  out.swap(table);
  debugChannel().print("MeshTriAdjTris: %d vertices %d triangles %f\n", mesh.getNumVertices(),
                       mesh.getNumTriangles(), watch.stop());
}

bool getSharedEdgeAdjacentTriangle(int const& tri, int edge, MeshTriangle const* triangles,
                                   MeshAdjTris const& adjacency, int& adjacentTri, int& corner) {
  corner = -1;
  if (!triangles || tri < 0 || edge < 0 || edge > 2)
    return false;
  int const a = triangles[tri][edge];
  int const b = triangles[tri][edge == 2 ? 0 : edge + 1];
  int const* row;
  int const n = adjacency.getRow(a, row);
  for (int i = 0; i < n; ++i) {
    int const t = row[i];
    if (t == tri || t < 0)
      continue;
    for (int j = 0; j < 3; ++j)
      if (triangles[t][j] == b) {
        corner = j;
        adjacentTri = t;
        return true;
      }
  }
  return false;
}

void sortAdjTris(int vertex, int n, int const* tris, MeshTriangle const* triangles,
                 zo::vector<int>& out) {
  if (n < 1 || !tris) {
    out.clear();
    return;
  }
  out.assign(tris, tris + n);
  if (!triangles)
    return;
  for (int i = 0; i + 1 < n; ++i) {
    MeshTriangle const& t = triangles[out[i]];
    int const c = t[0] == vertex ? 0 : t[1] == vertex ? 1 : 2;
    int const a = t[c];
    int const b = t[(c + 2) % 3];
    for (int m = i + 1; m < n; ++m) {
      MeshTriangle const& u = triangles[out[m]];
      if ((u[0] == a && u[1] == b) || (u[1] == a && u[2] == b) || (u[2] == a && u[0] == b)) {
        if (m > i + 1)
          std::swap(out[i + 1], out[m]);
        break;
      }
    }
  }
}

} // namespace zoGeom
