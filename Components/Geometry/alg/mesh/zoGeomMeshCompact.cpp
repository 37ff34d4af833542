// Vertex compaction: sorts the vertices by a lexicographic key (position, then counted normal and
// UV), finds runs of equal vertices in one pass over the sorted order, and carries the resulting
// many-to-one remap through the mesh. O(V log V) for the sort, linear for the rest.
// What is sorted is an array of packed records (order-preserving integer images of the key
// floats, then the vertex index), not bare indices whose comparator fetches floats from the
// mesh at random: comparisons are a word or two of integers in memory read in sequence, NaN gets
// a place after every number, and the index settles ties, so the order is total and the result
// cannot depend on the sort. On a pool of several threads the sort is two half sorts on two
// threads and a merge that fills the output from both ends at once.
// Exact equality needs no sort of every vertex: a hash pass groups equal keys in linear time and
// the sort orders one record per group (its keys and lowest vertex), which numbers the runs as
// the full sort would, since a run of equal keys is exactly a group.
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilSort.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

IMeshVertexEqualityChecker::~IMeshVertexEqualityChecker() = default;

namespace {

// Every NaN takes this key, above that of +inf.
constexpr std::uint32_t nanKey = 0xFFFFFFFFu;

// An unsigned image of f whose order is the float order, with -0 equal to +0 and NaN after
// every number (all NaNs equal). Two keys are equal exactly when the floats compare equal or
// both are NaN.
inline std::uint32_t floatKey(float f) {
  if (f != f)
    return nanKey;
  if (f == 0.0f)
    f = 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  // Negative floats order backwards as bit patterns and below the positive ones.
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The sort key of one vertex, N float keys followed by its index, packed high half first into
// 64-bit words, so that comparing the words in turn compares (keys, index) lexicographically.
// The index makes every record distinct: equal keys keep the ascending index order, and any
// correct sort, serial or in pieces, yields the same sequence. Vertices are sorted as these
// records rather than as indices into the mesh's arrays, so the sort reads memory in order.
template <int N> struct KeyRecord {
  static constexpr int numWords = N / 2 + 1;
  std::uint64_t words[numWords];

  void set(std::uint32_t const (&keys)[N], int index) {
    std::uint32_t halves[2 * numWords] = {};
    std::copy(keys, keys + N, halves);
    halves[N] = static_cast<std::uint32_t>(index);
    for (int m = 0; m < numWords; ++m)
      words[m] = std::uint64_t(halves[2 * m]) << 32 | halves[2 * m + 1];
  }
  std::uint32_t half(int k) const { return std::uint32_t(words[k / 2] >> (k % 2 ? 0 : 32)); }
  std::uint32_t key(int k) const { return half(k); }
  int index() const { return static_cast<int>(half(N)); }
};

template <int N> struct KeyLess {
  bool operator()(KeyRecord<N> const& a, KeyRecord<N> const& b) const { return from<0>(a, b); }

  template <int M> static bool from(KeyRecord<N> const& a, KeyRecord<N> const& b) {
    if constexpr (M + 1 == KeyRecord<N>::numWords)
      return a.words[M] < b.words[M];
    else
      return a.words[M] < b.words[M] || (a.words[M] == b.words[M] && from<M + 1>(a, b));
  }
};

// Keys of the position, then (N >= 6) the normal, then (N == 8) the UV of vertex v; whether
// none of them is NaN.
template <int N>
inline bool vertexKeys(std::size_t v, float const* xyz, float const* normals, float const* uvs,
                       std::uint32_t (&keys)[N]) {
  for (int k = 0; k < 3; ++k)
    keys[k] = floatKey(xyz[3 * v + k]);
  if constexpr (N >= 6)
    for (int k = 0; k < 3; ++k)
      keys[3 + k] = floatKey(normals[3 * v + k]);
  if constexpr (N == 8)
    for (int k = 0; k < 2; ++k)
      keys[6 + k] = floatKey(uvs[2 * v + k]);
  bool finite = true;
  for (int k = 0; k < N; ++k)
    finite &= keys[k] != nanKey;
  return finite;
}

// The records of every vertex.
template <int N>
void fillKeys(KeyRecord<N>* records, int n, float const* xyz, float const* normals,
              float const* uvs) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t keys[N];
    vertexKeys(static_cast<std::size_t>(i), xyz, normals, uvs, keys);
    records[i].set(keys, i);
  }
}

// The sort driver: the standard sort on a one-thread pool, else two pieces sorted on chunks 0
// and 1 and merged from both ends.
template <int N> void sortKeys(KeyRecord<N>* records, int n) {
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  if (pool.getNumThreads() == 1) {
    if (n > 0)
      std::sort(records, records + n, KeyLess<N>());
    return;
  }
  zoUtil::SMPSortPiecewise<KeyRecord<N>, KeyLess<N>> pieces(records, n, KeyLess<N>());
  pool.run(pieces);
  zoUtil::SMPSortMerge<KeyRecord<N>, KeyLess<N>> merge(records, n, KeyLess<N>());
  pool.run(merge);
}

// Keys [from, N) of a and b are equal and none is NaN: the floats behind them compare equal.
template <int N> bool equalKeys(KeyRecord<N> const& a, KeyRecord<N> const& b, int from) {
  for (int k = from; k < N; ++k)
    if (a.key(k) != b.key(k) || a.key(k) == nanKey)
      return false;
  return true;
}

// The map entries written below are scattered over the whole map; asking for them this many
// records ahead hides most of the cache misses on large meshes.
constexpr int prefetchDistance = 64;

inline void prefetchForWrite(int* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  (void)p;
#endif
}

// One pass over the sorted records, filling map with the new index of every vertex; returns
// the number of new indices. A vertex joins the current run when it equals the run's first
// member: by checker on the positions and exactly on the other keys, or exactly on every key
// when checker is null (exact float equality is what the keys already tell).
template <int N>
int numberRuns(KeyRecord<N> const* records, int n, MeshVertex const* vertices,
               IMeshVertexEqualityChecker* checker, int* map) {
  int counter = 0;
  int first = 0;
  for (int k = 0; k < n; ++k) {
    KeyRecord<N> const& rec = records[k];
    int const c = rec.index();
    if (k + prefetchDistance < n)
      prefetchForWrite(map + records[k + prefetchDistance].index());
    if (k > 0) {
      KeyRecord<N> const& run = records[first];
      bool const joins =
          checker ? checker->equal(vertices[run.index()], vertices[c]) && equalKeys(run, rec, 3)
                  : equalKeys(run, rec, 0);
      if (joins) {
        map[c] = counter - 1;
        continue;
      }
    }
    first = k;
    map[c] = counter++;
  }
  return counter;
}

// The arrays the keys are read from.
struct KeySource {
  float const* xyz;
  float const* normals;
  float const* uvs;
};

// The bits of f with -0 made +0: equal for two floats exactly when they compare equal, unless
// one is NaN (sameKeys tells).
inline std::uint32_t equalityBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits << 1 == 0 ? 0u : bits;
}

inline bool isNaNBits(std::uint32_t bits) { return (bits & 0x7FFFFFFFu) > 0x7F800000u; }

// The equality bits of vertex v's key floats; whether none is NaN.
template <int N>
inline bool equalityKeys(std::size_t v, KeySource const& src, std::uint32_t (&keys)[N]) {
  for (int k = 0; k < 3; ++k)
    keys[k] = equalityBits(src.xyz[3 * v + k]);
  if constexpr (N >= 6)
    for (int k = 0; k < 3; ++k)
      keys[3 + k] = equalityBits(src.normals[3 * v + k]);
  if constexpr (N == 8)
    for (int k = 0; k < 2; ++k)
      keys[6 + k] = equalityBits(src.uvs[2 * v + k]);
  bool nan = false;
  for (int k = 0; k < N; ++k)
    nan |= isNaNBits(keys[k]);
  return !nan;
}

template <int N> inline bool sameBits(std::uint32_t const (&a)[N], std::uint32_t const* b) {
  std::uint32_t diff = 0;
  for (int k = 0; k < N; ++k)
    diff |= a[k] ^ b[k];
  return diff == 0;
}

template <int N> inline std::uint32_t hashKeys(std::uint32_t const (&keys)[N]) {
  std::uint64_t h = 0;
  for (int k = 0; k < N; ++k)
    h = (h ^ keys[k]) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(h >> 32);
}

// The vertices of one share of the hash range, grouped by exact key equality: every vertex
// gets the local number of its group in map, and every group keeps its keys (equality bits)
// and its lowest vertex. A vertex with a NaN key is a group of its own, as it equals nothing.
template <int N> struct Groups {
  zo::vector<std::uint32_t> keys; // N per group
  zo::vector<int> firsts;

  // The vertices are list[0, count) (null: 0, 1, ...), ascending, so a group's first member
  // is its lowest.
  void build(int const* list, int count, KeySource const& src, int* map) {
    keys.clear();
    firsts.clear();
    // Open addressing, at most half full; it starts small and doubles, as meshes with many
    // copies have far fewer groups than vertices. A slot holds a group number plus one.
    std::size_t cap = 64;
    while (cap < static_cast<std::size_t>(count) / 4)
      cap *= 2;
    zo::vector<int> table(cap, 0);
    std::size_t mask = cap - 1;
    zo::vector<std::uint64_t> hashes; // per group, for regrowth; noHash: not in the table
    constexpr std::uint64_t noHash = ~std::uint64_t(0);
    std::size_t inTable = 0;
    for (int i = 0; i < count; ++i) {
      int const v = list ? list[i] : i;
      std::uint32_t key[N];
      bool const finite = equalityKeys(static_cast<std::size_t>(v), src, key);
      int const fresh = static_cast<int>(firsts.size());
      int group = fresh;
      std::uint32_t const hash = finite ? hashKeys(key) : 0u;
      if (finite) {
        std::size_t h = hash & mask;
        for (;; h = (h + 1) & mask) {
          int const slot = table[h];
          if (slot == 0) {
            table[h] = fresh + 1;
            ++inTable;
            break;
          }
          if (sameBits(key, keys.data() + static_cast<std::size_t>(slot - 1) * N)) {
            group = slot - 1;
            break;
          }
        }
      }
      if (group == fresh) {
        firsts.push_back(v);
        keys.insert(keys.end(), key, key + N);
        hashes.push_back(finite ? hash : noHash);
        if (2 * inTable > cap) {
          cap *= 2;
          mask = cap - 1;
          table.assign(cap, 0);
          for (std::size_t g = 0; g < hashes.size(); ++g) {
            if (hashes[g] == noHash)
              continue;
            std::size_t r = hashes[g] & mask;
            while (table[r] != 0)
              r = (r + 1) & mask;
            table[r] = static_cast<int>(g) + 1;
          }
        }
      }
      map[v] = group;
    }
  }
};

// numberRuns for exact equality without sorting every vertex: equal keys are grouped by
// hashing in linear time, then only one record per group is sorted. Groups are runs of equal
// keys whose first member is their lowest vertex, so the sorted groups number the vertices
// exactly as the runs of the full sort do. On several threads the vertices are first dealt to
// shares of the hash range, in ascending order within each, and the shares grouped in
// parallel.
template <int N> int numberExact(KeySource const& src, int n, int* map) {
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  int const grain = 1 << 15;
  int const chunks = zoUtil::parallelChunkCount(pool, n, grain);
  // Dealing costs a pass and a scatter: worth it on large meshes only.
  int const numShares = chunks <= 1 || n < (1 << 19) ? 1 : 4 * pool.getNumThreads();
  zo::vector<Groups<N>> shares(static_cast<std::size_t>(numShares));
  zo::vector<int> list; // the vertices of every share, share after share
  zo::vector<int> shareStart(static_cast<std::size_t>(numShares) + 1, 0);
  if (numShares == 1) {
    shares[0].build(nullptr, n, src, map);
  } else {
    // Deal the vertices by hash: count per chunk and share, then place, each chunk after the
    // chunks before it within every share.
    auto shareOf = [&](int v) {
      std::uint32_t key[N];
      equalityKeys(static_cast<std::size_t>(v), src, key);
      return static_cast<int>((std::uint64_t(hashKeys(key)) * unsigned(numShares)) >> 32);
    };
    std::size_t const cs = static_cast<std::size_t>(chunks) * numShares;
    zo::vector<int> counts(cs, 0);
    zoUtil::parallelFor(pool, n, grain, [&](int begin, int end, int chunk) {
      int* c = counts.data() + static_cast<std::size_t>(chunk) * numShares;
      for (int v = begin; v < end; ++v) {
        int const s = shareOf(v);
        map[v] = s;
        ++c[s];
      }
    });
    int total = 0;
    for (int s = 0; s < numShares; ++s) {
      shareStart[static_cast<std::size_t>(s)] = total;
      for (int c = 0; c < chunks; ++c) {
        int& cnt = counts[static_cast<std::size_t>(c) * numShares + s];
        int const here = cnt;
        cnt = total;
        total += here;
      }
    }
    shareStart[static_cast<std::size_t>(numShares)] = total;
    list.resize(static_cast<std::size_t>(n));
    zoUtil::parallelFor(pool, n, grain, [&](int begin, int end, int chunk) {
      int* c = counts.data() + static_cast<std::size_t>(chunk) * numShares;
      for (int v = begin; v < end; ++v)
        list[static_cast<std::size_t>(c[map[v]]++)] = v;
    });
    zoUtil::parallelFor(pool, numShares, 1, [&](int begin, int end, int) {
      for (int s = begin; s < end; ++s) {
        int const from = shareStart[static_cast<std::size_t>(s)];
        shares[static_cast<std::size_t>(s)].build(
            list.data() + from, shareStart[static_cast<std::size_t>(s) + 1] - from, src, map);
      }
    });
  }
  // One record per group; groups numbered share after share.
  zo::vector<int> groupStart(static_cast<std::size_t>(numShares) + 1, 0);
  for (int s = 0; s < numShares; ++s)
    groupStart[static_cast<std::size_t>(s) + 1] =
        groupStart[static_cast<std::size_t>(s)] +
        static_cast<int>(shares[static_cast<std::size_t>(s)].firsts.size());
  int const numGroups = groupStart[static_cast<std::size_t>(numShares)];
  std::unique_ptr<KeyRecord<N>[]> records(new KeyRecord<N>[static_cast<std::size_t>(numGroups)]);
  zoUtil::parallelFor(pool, numShares, 1, [&](int begin, int end, int) {
    for (int s = begin; s < end; ++s) {
      Groups<N> const& g = shares[static_cast<std::size_t>(s)];
      int const base = groupStart[static_cast<std::size_t>(s)];
      for (std::size_t k = 0; k < g.firsts.size(); ++k) {
        std::uint32_t key[N];
        vertexKeys(static_cast<std::size_t>(g.firsts[k]), src.xyz, src.normals, src.uvs, key);
        records[static_cast<std::size_t>(base) + k].set(key, g.firsts[k]);
      }
      if (numShares > 1) {
        int const from = shareStart[static_cast<std::size_t>(s)];
        int const to = shareStart[static_cast<std::size_t>(s) + 1];
        for (int i = from; i < to; ++i)
          map[list[static_cast<std::size_t>(i)]] += base;
      }
    }
  });
  shares.clear();
  sortKeys(records.get(), numGroups);
  // The new index of every group, then of every vertex.
  zo::vector<int> rank(static_cast<std::size_t>(numGroups));
  for (int k = 0; k < numGroups; ++k)
    rank[static_cast<std::size_t>(map[records[static_cast<std::size_t>(k)].index()])] = k;
  zoUtil::parallelFor(pool, n, 1 << 16, [&](int begin, int end, int) {
    for (int v = begin; v < end; ++v)
      map[v] = rank[static_cast<std::size_t>(map[v])];
  });
  return numGroups;
}

// Sorts the vertices by the key of N floats and numbers their runs into map; returns the
// number of new indices.
template <int N>
int numberVertices(CompactMesh const& mesh, IMeshVertexEqualityChecker* checker,
                   zoUtil::Progress& progress, zoOS::StopWatch& watch, int* map) {
  int const n = mesh.getNumVertices();
  if (!checker) {
    KeySource const src{mesh.getVerticesRaw(), mesh.getNormalsRaw(),
                        reinterpret_cast<float const*>(mesh.getUVs())};
    zoUtil::Progress sub;
    progress.subPhase(1.0, sub);
    int const counter = numberExact<N>(src, n, map);
    debugChannel().print("  sorted vertices: %f s\n", watch.clear());
    debugChannel().print("  initialized remap: %f s\n", watch.clear());
    return counter;
  }
  std::unique_ptr<KeyRecord<N>[]> records(new KeyRecord<N>[static_cast<std::size_t>(n)]);
  fillKeys(records.get(), n, mesh.getVerticesRaw(), mesh.getNormalsRaw(),
           reinterpret_cast<float const*>(mesh.getUVs()));
  zoUtil::Progress sub;
  progress.subPhase(0.8, sub);
  sortKeys(records.get(), n);
  debugChannel().print("  sorted vertices: %f s\n", watch.clear());
  progress.subPhase(0.2, sub);
  int const counter = numberRuns(records.get(), n, mesh.getVertices(), checker, map);
  debugChannel().print("  initialized remap: %f s\n", watch.clear());
  return counter;
}

bool isStandardAttribute(zoString::CString const& name) {
  return name == PointMesh::VerticesName || name == PointMesh::NormalsName ||
         name == PointMesh::UVsName || name == PointMesh::STsName || name == PointMesh::ColoursName;
}

// The checker of the two- and three-argument forms: positions equal exactly as floats, so a NaN
// coordinate makes a vertex unequal to everything. The sorted keys already tell exactly this, so
// the run pass reads the keys instead of calling it once per vertex.
class DefaultMeshVertexEqualityChecker : public IMeshVertexEqualityChecker {
public:
  bool equal(MeshVertex const& a, MeshVertex const& b) override {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};

// Whether a triangle has a corner outside [0, V); a scan on the shared pool.
bool hasCornerOutside(CompactMesh const& mesh) {
  MeshTriangle const* tris = mesh.getTriangles();
  unsigned const numVerts = static_cast<unsigned>(mesh.getNumVertices());
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  int const n = mesh.getNumTriangles();
  int const grain = 1 << 14;
  zo::vector<zoUtil::PaddedSlot<bool>> found(
      static_cast<std::size_t>(zoUtil::parallelChunkCount(pool, n, grain)));
  zoUtil::parallelFor(pool, n, grain, [&](int begin, int end, int chunk) {
    bool bad = false;
    for (int t = begin; t < end; ++t)
      for (int c = 0; c < 3; ++c)
        bad |= static_cast<unsigned>(tris[t][c]) >= numVerts;
    found[static_cast<std::size_t>(chunk)].value = bad;
  });
  for (auto const& f : found)
    if (f.value)
      return true;
  return false;
}

// The whole operation.
void compact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap,
             IMeshVertexEqualityChecker& equality) {
  // Null: decide by the keys alone.
  IMeshVertexEqualityChecker* const checker =
      dynamic_cast<DefaultMeshVertexEqualityChecker*>(&equality) ? nullptr : &equality;
  int const n = mesh.getNumVertices();
  debugChannel().print("meshCompact: %d vertices, %d triangles\n", n, mesh.getNumTriangles());
  zoOS::StopWatch watch;

  float const* normals = mesh.getNormalsRaw();
  float const* uvs = reinterpret_cast<float const*>(mesh.getUVs());
  bool const useNormals = normals && !mesh.getNormalsComputed();
  bool const useUVs = useNormals && uvs;

  remap.resize(n, n);
  // The key: position (3 floats), then normal (6), then UV (8).
  int const counter = useUVs ? numberVertices<8>(mesh, checker, progress, watch, remap.data())
                      : useNormals
                          ? numberVertices<6>(mesh, checker, progress, watch, remap.data())
                          : numberVertices<3>(mesh, checker, progress, watch, remap.data());

  if (counter == n) {
    remap.setSequential();
    // Triangles with a corner outside the vertex range go whether or not anything merges.
    if (!hasCornerOutside(mesh))
      return;
  }
  remap.setNumNew(counter);

  bool const hasSTs = mesh.getSTs() != nullptr;
  bool const hasColours = mesh.getColours() != nullptr;
  zo::vector<zoString::CString> named;
  for (int a = 0; MeshAttributes const* attr = mesh.getAttributes(a); ++a)
    if (!isStandardAttribute(attr->getName()))
      named.push_back(attr->getName());

  if (counter < n)
    meshRemapVertexData(mesh, remap);
  debugChannel().print("  remapped vertices: %f s\n", watch.clear());
  // The normals move with the other per-vertex arrays; their line keeps its place in the log.
  if (useNormals)
    debugChannel().print("  remapped normals: %f s\n", watch.clear());

  detail::CarriedData const carried(mesh);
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
  carried.markIndexListsModified(mod);
  if (dropped > 0)
    mod.trianglesModified();
  mod.triangleNormalsValid();
  mesh.modified(mod);
  debugChannel().print("  remapped triangles: %f s\n", watch.clear());
}

} // namespace

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap,
                 IMeshVertexEqualityChecker& checker) {
  compact(mesh, progress, remap, checker);
}

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress, Remap& remap) {
  DefaultMeshVertexEqualityChecker checker;
  compact(mesh, progress, remap, checker);
}

void meshCompact(CompactMesh& mesh, zoUtil::Progress& progress) {
  Remap remap;
  meshCompact(mesh, progress, remap);
}

} // namespace zoGeom
