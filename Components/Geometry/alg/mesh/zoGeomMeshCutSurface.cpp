// Cutting a mesh to a disk. The cut is the complement of a breadth-first dual spanning tree,
// about T/2 edges, so the list scans of the plain method (each chaining step and each wedge
// probe reading the whole list) would cost O(T^2). The chaining keeps per-vertex candidate rows
// in list order and the probes look half-edges up in a sorted table of (from, to) keys, which
// gives the same first-in-list choices in O(T log T). Fans are ordered by quadratic search over
// their few triangles.
#include "Geometry/alg/mesh/zoGeomMeshCutSurface.h"

#include <algorithm>
#include <cstdint>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// Position of v among the corners of t, or -1.
inline int cornerOf(MeshTriangle const& t, int v) {
  return t[0] == v ? 0 : (t[1] == v ? 1 : (t[2] == v ? 2 : -1));
}
// The corner after (before) v in t; -1 when v is no corner.
inline int nextOf(MeshTriangle const& t, int v) {
  int const c = cornerOf(t, v);
  return c < 0 ? -1 : t[(c + 1) % 3];
}
inline int prevOf(MeshTriangle const& t, int v) {
  int const c = cornerOf(t, v);
  return c < 0 ? -1 : t[(c + 2) % 3];
}
// Whether t has w among its corners other than v.
inline bool hasOtherCorner(MeshTriangle const& t, int v, int w) {
  return w != v && cornerOf(t, w) >= 0;
}

inline std::uint64_t edgeKey(int from, int to) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
         static_cast<std::uint32_t>(to);
}

// The (from, to) keys of a cut, sorted, for membership in O(log n).
class EdgeTable {
public:
  template <class It> EdgeTable(It begin, It end) {
    for (It i = begin; i != end; ++i)
      m_keys.push_back(edgeKey(i->from, i->to));
    std::sort(m_keys.begin(), m_keys.end());
  }
  bool contains(int from, int to) const {
    return std::binary_search(m_keys.begin(), m_keys.end(), edgeKey(from, to));
  }

private:
  zo::vector<std::uint64_t> m_keys;
};

// The fan of v copied from adj into scratch and put in rotational order.
int rotationalFan(cutSurface& cut, int v, MeshTriangle* triangles, MeshAdjTris const& adj,
                  zo::vector<int>& scratch) {
  int const* row = nullptr;
  int const count = adj.getRow(v, row);
  scratch.assign(row, row + count);
  if (count > 0)
    cut.sortFanTriangles(v, count, scratch.data(), triangles);
  return count;
}

// Where the wedges of v start, given its rotational fan: at every position whose probe edge is
// listed and, on an open fan, where two neighbours share no edge at v (so both ends of an open
// fan start or end a wedge). Returns the first start, or -1 when the fan is one wedge. Wedges are
// the cyclic runs from one start to the next, the first beginning at the first start, as the
// walk from the first cut gives them.
int wedgeStarts(int v, int const* fan, int count, MeshTriangle const* triangles,
                EdgeTable const& table, zo::vector<char>& starts) {
  starts.assign(count, 0);
  int first = -1;
  for (int k = 0; k < count && count > 1; ++k) {
    MeshTriangle const& t = triangles[fan[k]];
    MeshTriangle const& before = triangles[fan[(k + count - 1) % count]];
    int const shared = nextOf(t, v);
    bool const joined = shared >= 0 && prevOf(before, v) == shared;
    // The probe of the plain walk: the edge to next_k(v) where the triangle before holds it.
    if (!joined || table.contains(v, shared)) {
      starts[k] = 1;
      if (first < 0)
        first = k;
    }
  }
  return first;
}

void wedgesOfFan(int v, int const* fan, int count, MeshTriangle const* triangles,
                 EdgeTable const& table, zo::vector<zo::vector<int>>& wedges,
                 zo::vector<char>& starts) {
  wedges.clear();
  if (count <= 0)
    return;
  int const first = wedgeStarts(v, fan, count, triangles, table, starts);
  if (first < 0) {
    wedges.emplace_back(fan, fan + count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    int const k = (first + i) % count;
    if (starts[k])
      wedges.emplace_back();
    wedges.back().push_back(fan[k]);
  }
}

// Copies vertex src's entry of every per-vertex array, and its selection bit, to dst.
void copyVertexData(CompactMesh& mesh, int src, int dst) {
  for (int a = 0; a < mesh.getNumAttributes(); ++a) {
    MeshAttributes* attr = mesh.getAttributes(a);
    float* data = attr ? attr->getData() : nullptr;
    if (!data)
      continue;
    int const dim = attr->getDimension();
    std::copy(data + static_cast<std::size_t>(src) * dim,
              data + static_cast<std::size_t>(src + 1) * dim,
              data + static_cast<std::size_t>(dst) * dim);
  }
  BitVector& sel = mesh.getSelectedVertices();
  if (sel.test(src))
    sel.set(dst);
}

struct Renaming {
  int triangle, from, to;
};

// Grows the vertex array to newCount, copies each new vertex's source data, then renames in
// recorded order the first corner equal to from.
void applyRenamings(CompactMesh& mesh, MeshTriangle* triangles, int newCount,
                    zo::vector<int> const& sources, zo::vector<Renaming> const& renamings) {
  int const oldCount = mesh.getNumVertices();
  if (newCount <= oldCount)
    return;
  mesh.resizeVertexArray(newCount);
  for (int i = oldCount; i < newCount; ++i)
    copyVertexData(mesh, sources[i - oldCount], i);
  for (Renaming const& r : renamings) {
    int const c = cornerOf(triangles[r.triangle], r.from);
    if (c >= 0)
      triangles[r.triangle][c] = r.to;
  }
}

bool validCorners(CompactMesh const& mesh) {
  int const n = mesh.getNumVertices();
  MeshTriangle const* tris = mesh.getTriangles();
  for (int t = 0; t < mesh.getNumTriangles(); ++t)
    for (int c = 0; c < 3; ++c)
      if (tris[t][c] < 0 || tris[t][c] >= n)
        return false;
  return true;
}

} // namespace

bool cutSurface::sameTriangle(int const* a, int const* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

int cutSurface::orientVertices(int v, int const* corners, int* out) {
  int start = 2;
  if (corners[0] == v)
    start = 0;
  else if (corners[1] == v)
    start = 1;
  for (int i = 0; i < 3; ++i)
    out[i] = corners[(start + i) % 3];
  return out[2];
}

bool cutSurface::boundaryVertex(MeshBoundaries boundaries, int v) {
  for (int i = 0; i < boundaries.size(); ++i)
    for (int const* p = boundaries.getStart(i); p && p != boundaries.getEnd(i); ++p)
      if (*p == v)
        return true;
  return false;
}

bool cutSurface::boundaryTriangle(int t, MeshTriangle* triangles, int const* fan, int count,
                                  int /*v*/) {
  int const b = triangles[t][1], c = triangles[t][2];
  int matches = 0;
  for (int i = 0; i < count; ++i) {
    MeshTriangle const& q = triangles[fan[i]];
    if ((q[1] == b && q[2] == c) || (q[1] == c && q[2] == b))
      ++matches;
  }
  return matches == 1;
}

void cutSurface::pushNeighbor(int edge, int neighbour, int t, int* corners, bool* visited,
                              int* neighbours, zo::list<itineraryItem>& queue) {
  neighbours[edge] = neighbour;
  if (!visited[neighbour]) {
    int const x = corners[edge], y = corners[(edge + 1) % 3];
    queue.push_back({neighbour, t, x, y, x, y});
  }
}

void cutSurface::checkNeighborhood(int t, MeshAdjTris const& adj, MeshTriangle* triangles,
                                   bool* visited, zo::list<itineraryItem>& queue,
                                   zo::list<itineraryItem>& out) {
  int corners[3] = {triangles[t][0], triangles[t][1], triangles[t][2]};
  int const a = corners[0], b = corners[1], c = corners[2];
  int neighbours[3] = {-1, -1, -1};
  int const* row = nullptr;
  int count = adj.getRow(a, row);
  for (int i = 0; i < count && (neighbours[0] < 0 || neighbours[2] < 0); ++i) {
    int const q = row[i];
    if (sameTriangle(&triangles[q][0], corners))
      continue;
    if (neighbours[2] < 0 && nextOf(triangles[q], a) == c)
      pushNeighbor(2, q, t, corners, visited, neighbours, queue);
    else if (neighbours[0] < 0 && prevOf(triangles[q], a) == b)
      pushNeighbor(0, q, t, corners, visited, neighbours, queue);
  }
  count = adj.getRow(b, row);
  for (int i = 0; i < count; ++i) {
    int const q = row[i];
    if (sameTriangle(&triangles[q][0], corners))
      continue;
    if (prevOf(triangles[q], b) == c) {
      pushNeighbor(1, q, t, corners, visited, neighbours, queue);
      break;
    }
  }
  for (int e = 0; e < 3; ++e)
    if (neighbours[e] < 0) {
      int const x = corners[e], y = corners[(e + 1) % 3];
      out.push_back({-1, t, x, y, x, y});
    }
}

void cutSurface::findUnresolvedBoundary(zo::list<itineraryItem>& out, MeshTriangle* triangles,
                                        int numTriangles, MeshAdjTris& adj) {
  if (numTriangles <= 0 || adj.getNumVertices() <= 0)
    return;
  zo::vector<char> flags(numTriangles, 0);
  bool* visited = reinterpret_cast<bool*>(flags.data());
  zo::list<itineraryItem> queue;
  int const* seed = nullptr;
  int const seedCount = adj.getRow(0, seed);
  for (int i = 0; i < seedCount; ++i)
    visited[seed[i]] = true;
  for (int i = 0; i < seedCount; ++i)
    checkNeighborhood(seed[i], adj, triangles, visited, queue, out);
  while (!queue.empty()) {
    itineraryItem const item = queue.front();
    if (visited[item.otherTriangle]) {
      out.push_back(item);
      out.push_back({item.triangle, item.otherTriangle, item.to, item.from, item.to, item.from});
    } else {
      visited[item.otherTriangle] = true;
      checkNeighborhood(item.otherTriangle, adj, triangles, visited, queue, out);
    }
    queue.pop_front();
  }
}

void cutSurface::sortFanTriangles(int v, int count, int* fan, MeshTriangle* triangles) {
  for (int a = 0; a + 1 < count; ++a) {
    int const want = prevOf(triangles[fan[a]], v);
    int found = -1;
    for (int k = a + 1; k < count && found < 0; ++k)
      if (want >= 0 && nextOf(triangles[fan[k]], v) == want)
        found = k;
    if (found >= 0) {
      std::swap(fan[a + 1], fan[found]);
      continue;
    }
    // Open fan: put this end last and order the rest backwards from it.
    std::swap(fan[a], fan[count - 1]);
    for (int k = count - 1; k >= 1; --k) {
      int const back = nextOf(triangles[fan[k]], v);
      for (int j = k - 1; j >= 0; --j)
        if (back >= 0 && prevOf(triangles[fan[j]], v) == back) {
          std::swap(fan[k - 1], fan[j]);
          break;
        }
    }
    return;
  }
}

void cutSurface::sequenceEdges(zo::list<itineraryItem>& in, zo::list<itineraryItem>& out,
                               MeshTriangle* triangles, MeshAdjTris const& adj) {
  if (in.empty())
    return;
  using Iter = zo::list<itineraryItem>::iterator;
  // Candidate rows: the items leaving each vertex, in list order.
  int maxVertex = 0;
  for (itineraryItem const& item : in)
    maxVertex = std::max(maxVertex, std::max(item.from, item.to));
  zo::vector<int> starts(static_cast<std::size_t>(maxVertex) + 2, 0);
  for (itineraryItem const& item : in)
    if (item.from >= 0)
      ++starts[item.from + 1];
  for (std::size_t i = 1; i < starts.size(); ++i)
    starts[i] += starts[i - 1];
  zo::vector<Iter> rows(in.size());
  zo::vector<char> taken(in.size(), 0);
  {
    zo::vector<int> fill(starts.begin(), starts.end() - 1);
    for (Iter i = in.begin(); i != in.end(); ++i)
      if (i->from >= 0)
        rows[fill[i->from]++] = i;
  }
  zo::vector<int> candidates;
  zo::vector<int> fan;
  auto take = [&](int position) {
    taken[position] = 1;
    out.splice(out.end(), in, rows[position]);
  };

  itineraryItem record = in.front();
  if (record.from < 0) {
    out.splice(out.end(), in, in.begin());
    return;
  }
  // The front item is the first of its vertex's row.
  take(starts[record.from]);
  while (!in.empty()) {
    int const v = record.to;
    candidates.clear();
    if (v >= 0 && v <= maxVertex)
      for (int p = starts[v]; p < starts[v + 1]; ++p)
        if (!taken[p])
          candidates.push_back(p);
    if (candidates.empty())
      break; // nothing continues the chain (non-manifold input)
    int chosen = -1;
    auto twinOfRecord = [&](int p) {
      return rows[p]->otherTriangle == record.triangle && rows[p]->triangle == record.otherTriangle;
    };
    if (candidates.size() == 1) {
      chosen = candidates[0];
    } else if (candidates.size() == 2 && twinOfRecord(candidates[0])) {
      chosen = candidates[1];
    } else if (candidates.size() == 2 && twinOfRecord(candidates[1])) {
      chosen = candidates[0];
    } else {
      int const count = v < adj.getNumVertices() ? rotationalFan(*this, v, triangles, adj, fan) : 0;
      int start = count - 1;
      for (int k = count - 1; k >= 0; --k)
        if (prevOf(triangles[fan[k]], v) == record.from) {
          start = k;
          break;
        }
      for (int i = 0; i < count && chosen < 0; ++i) {
        int const k = ((start - i) % count + count) % count;
        int const w = nextOf(triangles[fan[k]], v);
        for (int p : candidates)
          if (rows[p]->to == w) {
            chosen = p;
            break;
          }
      }
      if (chosen < 0)
        chosen = candidates[0];
    }
    record.from = rows[chosen]->from;
    record.to = rows[chosen]->to;
    take(chosen);
  }
}

void cutSurface::getFirstCCEdge(MeshTriangle* triangles, int v, int* fan, int k, int count,
                                itineraryItem& probe) {
  probe.from = v;
  MeshTriangle const& t = triangles[fan[k]];
  MeshTriangle const& before = triangles[fan[(k + count - 1) % count]];
  int const next = nextOf(t, v);
  probe.to = hasOtherCorner(before, v, next) ? next : prevOf(t, v);
}

bool cutSurface::listContainsEdge(itineraryItem& item, zo::list<itineraryItem>& list) {
  for (itineraryItem const& i : list)
    if (i.from == item.from && i.to == item.to)
      return true;
  return false;
}

void cutSurface::extractVertices(zo::list<itineraryItem>& list, zo::set<int>& vertices) {
  for (itineraryItem const& i : list) {
    vertices.insert(i.from);
    vertices.insert(i.to);
  }
}

void cutSurface::sortEdgePartitions(int v, zo::list<itineraryItem>& cut, MeshTriangle* triangles,
                                    MeshAdjTris const& adj, zo::vector<zo::vector<int>>& wedges) {
  wedges.clear();
  if (v < 0 || v >= adj.getNumVertices())
    return;
  EdgeTable const table(cut.begin(), cut.end());
  zo::vector<int> fan;
  zo::vector<char> starts;
  int const count = rotationalFan(*this, v, triangles, adj, fan);
  wedgesOfFan(v, fan.data(), count, triangles, table, wedges, starts);
}

void cutSurface::processCut(zo::list<itineraryItem>& cut, MeshTriangle* triangles,
                            MeshAdjTris const& adj, CompactMesh& mesh) {
  zo::vector<int> vertices;
  vertices.reserve(2 * cut.size());
  for (itineraryItem const& i : cut) {
    vertices.push_back(i.from);
    vertices.push_back(i.to);
  }
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  EdgeTable const table(cut.begin(), cut.end());
  int const oldCount = mesh.getNumVertices();
  int next = oldCount;
  zo::vector<int> sources;
  zo::vector<Renaming> renamings;
  zo::vector<int> fan;
  zo::vector<char> starts;
  for (int v : vertices) {
    if (v < 0 || v >= adj.getNumVertices() || v >= oldCount)
      continue;
    int const count = rotationalFan(*this, v, triangles, adj, fan);
    int const first = count > 0 ? wedgeStarts(v, fan.data(), count, triangles, table, starts) : -1;
    if (first < 0)
      continue;
    // Wedge 0 keeps v; each later wedge gets the next new index.
    int index = v;
    for (int i = 0; i < count; ++i) {
      int const k = (first + i) % count;
      if (starts[k] && i > 0) {
        sources.push_back(v);
        index = next++;
      }
      if (index != v)
        renamings.push_back({fan[k], v, index});
    }
  }
  applyRenamings(mesh, triangles, next, sources, renamings);
}

void cutSurface::makeDisk(CompactMesh& mesh) {
  int const numTriangles = mesh.getNumTriangles();
  if (numTriangles == 0 || mesh.getNumVertices() == 0 || !validCorners(mesh))
    return;
  MeshAdjTris adj;
  meshAdjTris(mesh, adj);
  MeshTriangle* triangles = mesh.getTriangles();
  zo::list<itineraryItem> unresolved, chained;
  findUnresolvedBoundary(unresolved, triangles, numTriangles, adj);
  if (unresolved.empty())
    return;
  sequenceEdges(unresolved, chained, triangles, adj);
  int const before = mesh.getNumVertices();
  processCut(chained, triangles, adj, mesh);
  if (mesh.getNumVertices() == before)
    return;
  MeshModification mod(&mesh, MeshModification::Topology);
  mod.verticesModified();
  mod.trianglesModified();
  mesh.modified(mod);
}

void cutSurface::updateVertReferences(zo::list<itineraryItem>& chain, MeshTriangle* triangles,
                                      CompactMesh& mesh) {
  int const oldCount = mesh.getNumVertices();
  int next = oldCount;
  zo::set<int> seen;
  itineraryItem* previous = nullptr;
  for (itineraryItem& item : chain) {
    if (!seen.insert(item.from).second) {
      item.newFrom = next;
      if (previous)
        previous->newTo = next;
      ++next;
    }
    previous = &item;
  }
  if (next == oldCount)
    return;
  zo::vector<int> sources(next - oldCount, -1);
  zo::vector<Renaming> renamings;
  for (itineraryItem const& item : chain) {
    if (item.newFrom != item.from && item.newFrom >= oldCount && item.from >= 0 &&
        item.from < oldCount) {
      sources[item.newFrom - oldCount] = item.from;
      renamings.push_back({item.triangle, item.from, item.newFrom});
    }
    if (item.newTo != item.to && item.newTo >= oldCount)
      renamings.push_back({item.triangle, item.to, item.newTo});
  }
  for (int& s : sources)
    if (s < 0)
      s = 0;
  int const numTriangles = mesh.getNumTriangles();
  renamings.erase(std::remove_if(renamings.begin(), renamings.end(),
                                 [&](Renaming const& r) {
                                   return r.triangle < 0 || r.triangle >= numTriangles;
                                 }),
                  renamings.end());
  applyRenamings(mesh, triangles, next, sources, renamings);
}

void cutSurface::processSingleCurveCut(zo::list<itineraryItem>& curve, MeshTriangle* triangles,
                                       MeshAdjTris const& adj, CompactMesh& mesh,
                                       MeshCache& cache) {
  if (curve.empty())
    return;
  int const oldCount = mesh.getNumVertices();
  for (itineraryItem const& item : curve)
    if (item.from < 0 || item.from >= oldCount || item.to < 0 || item.to >= oldCount ||
        item.from >= adj.getNumVertices() || item.to >= adj.getNumVertices())
      return;
  MeshBoundaries boundaries;
  meshComputeBoundary(mesh, *cache.getAdjTris(mesh), *cache.getAdjVertices(mesh), boundaries);
  int next = oldCount;
  zo::vector<int> sources;
  zo::vector<Renaming> renamings;
  zo::vector<int> fan;
  auto newIndex = [&](int source) {
    sources.push_back(source);
    return next++;
  };
  // Walks the fan from position i by step (+1 or -1, cyclically), renaming v to index, and stops
  // after the first triangle for which done() holds, or after one turn.
  auto walk = [&](int v, int index, int count, int i, int step, auto const& done) {
    for (int n = 0; n < count; ++n) {
      int const k = ((i + step * n) % count + count) % count;
      renamings.push_back({fan[k], v, index});
      if (done(k))
        break;
    }
  };

  // The first fan position whose triangle has w among its corners other than v and whose next
  // triangle has it too (alsoNext) or has not; -1 when there is none.
  auto findPosition = [&](int v, int w, int count, bool alsoNext) {
    for (int i = 0; i < count; ++i)
      if (hasOtherCorner(triangles[fan[i]], v, w) &&
          hasOtherCorner(triangles[fan[(i + 1) % count]], v, w) == alsoNext)
        return i;
    return -1;
  };

  // Whether fan position b follows position a across an edge at v. The walks at the path's ends
  // stop at the open end of the fan (a mesh-boundary edge), so they rename the whole side;
  // boundaryTriangle holds for nearly every triangle (it finds t itself) and would stop them
  // after one.
  auto joined = [&](int v, int a, int b) {
    int const shared = prevOf(triangles[fan[a]], v);
    return a != b && shared >= 0 && nextOf(triangles[fan[b]], v) == shared;
  };

  itineraryItem& first = curve.front();
  int const s = first.from;
  if (boundaryVertex(boundaries, s)) {
    first.newFrom = newIndex(s);
    int const count = rotationalFan(*this, s, triangles, adj, fan);
    int const i = findPosition(s, first.to, count, true);
    if (i >= 0)
      walk(s, first.newFrom, count, i, -1,
           [&](int k) { return !joined(s, (k + count - 1) % count, k); });
  }
  auto it = curve.begin();
  int p = it->from;
  for (++it; it != curve.end(); ++it) {
    int const e = it->from, q = it->to;
    int const count = rotationalFan(*this, e, triangles, adj, fan);
    int const i = findPosition(e, p, count, false);
    if (i >= 0) {
      it->newFrom = newIndex(e);
      walk(e, it->newFrom, count, i, 1,
           [&](int k) { return hasOtherCorner(triangles[fan[k]], e, q); });
    }
    p = e;
  }
  itineraryItem& last = curve.back();
  int const d = last.to;
  if (boundaryVertex(boundaries, d)) {
    last.newTo = newIndex(d);
    int const count = rotationalFan(*this, d, triangles, adj, fan);
    int const i = findPosition(d, last.from, count, false);
    if (i >= 0)
      walk(d, last.newTo, count, i, 1, [&](int k) { return !joined(d, k, (k + 1) % count); });
  }
  applyRenamings(mesh, triangles, next, sources, renamings);
}

void cutSurface::makeSingleCurveCut(zo::list<itineraryItem>& curve, CompactMesh& mesh,
                                    MeshCache& cache) {
  if (mesh.getNumVertices() == 0)
    return;
  zo::Reference<MeshAdjVertices> adjVertices = cache.getAdjVertices(mesh);
  int a = 0;
  for (int i = 0; i < 4; ++i) {
    int const* neighbours = nullptr;
    if (a >= adjVertices->getNumVertices() || adjVertices->getNeighbours(a, neighbours) < 1)
      return;
    int const b = neighbours[0];
    curve.push_back({0, 0, a, b, a, b});
    a = b;
  }
}

} // namespace zoGeom
