// Shortest edge paths: Dijkstra's algorithm with an indexed binary min-heap.
//
// The heap is built once over every vertex (the source at 0, the rest at DBL_MAX) with the
// standard heap construction, and a position map from vertex to slot lets a relaxation lower a
// queued distance in place with one sift, so the heap never holds duplicates. Ties follow fixed
// rules (a sift-up moves an entry past an equal parent; a sift-down prefers the left child unless
// the right one is strictly smaller), which fixes the pop order among equal distances and so the
// predecessors. O((V + E) log V) time, O(V) memory allocated once per call.

#include "Geometry/alg/mesh/zoGeomMeshShortestPath.h"

#include <algorithm>
#include <cfloat>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

struct PathQueueEntry {
  int vertex = -1;
  double distance = DBL_MAX;
  int predecessor = -1;
};

class PathQueue {
public:
  // Every vertex queued at DBL_MAX but the source at 0.
  PathQueue(int n, int source) : m_heap(static_cast<std::size_t>(n)), m_slot(n, n) {
    for (int i = 0; i < n; ++i)
      m_heap[static_cast<std::size_t>(i)].vertex = i;
    m_heap[static_cast<std::size_t>(source)].distance = 0.0;
    m_heap[static_cast<std::size_t>(source)].predecessor = source;
    std::make_heap(
        m_heap.begin(), m_heap.end(),
        [](PathQueueEntry const& a, PathQueueEntry const& b) { return a.distance > b.distance; });
    int* slot = m_slot.data();
    for (int s = 0; s < n; ++s)
      slot[m_heap[static_cast<std::size_t>(s)].vertex] = s;
  }

  bool empty() const { return m_heap.empty(); }
  PathQueueEntry const& top() const { return m_heap.front(); }
  // The slot of vertex v, -1 once it has left the heap.
  int slotOf(int v) const { return m_slot.data()[v]; }
  PathQueueEntry& at(int s) { return m_heap[static_cast<std::size_t>(s)]; }

  void heapPopMin() {
    int const last = static_cast<int>(m_heap.size()) - 1;
    heapSwapEntries(0, last);
    m_slot.data()[m_heap[static_cast<std::size_t>(last)].vertex] = -1;
    m_heap.pop_back();
    if (!m_heap.empty())
      heapUpdate(0);
  }

  // After the entry at slot s changed its distance: up past parents it is not greater than, then
  // down from where it stopped. Sifting down there (not at s) is what makes the route relaxed
  // first keep an equal-length target: an equal entry that rose above it sinks back below.
  void heapUpdate(int s) {
    if (s > 0 && !(dist(s) > dist((s - 1) / 2)))
      s = heapSiftUp(s);
    heapSiftDown(s);
  }

private:
  double dist(int s) const { return m_heap[static_cast<std::size_t>(s)].distance; }

  void heapSwapEntries(int a, int b) {
    std::swap(m_heap[static_cast<std::size_t>(a)], m_heap[static_cast<std::size_t>(b)]);
    int* slot = m_slot.data();
    slot[m_heap[static_cast<std::size_t>(a)].vertex] = a;
    slot[m_heap[static_cast<std::size_t>(b)].vertex] = b;
  }

  // The sifts move a hole instead of swapping: the same order, one slot update per step.
  void place(int s, PathQueueEntry const& e) {
    m_heap[static_cast<std::size_t>(s)] = e;
    m_slot.data()[e.vertex] = s;
  }

  // Equal distances move up. Returns the entry's final slot.
  int heapSiftUp(int s) {
    PathQueueEntry const e = m_heap[static_cast<std::size_t>(s)];
    while (s > 0) {
      int const parent = (s - 1) / 2;
      if (e.distance > dist(parent))
        break;
      place(s, m_heap[static_cast<std::size_t>(parent)]);
      s = parent;
    }
    place(s, e);
    return s;
  }

  // A child counts as smaller when not greater; of two, the left unless the right is strictly
  // smaller.
  void heapSiftDown(int s) {
    int const n = static_cast<int>(m_heap.size());
    PathQueueEntry const e = m_heap[static_cast<std::size_t>(s)];
    int const start = s;
    for (;;) {
      int const l = 2 * s + 1, r = l + 1;
      if (l >= n)
        break;
      int c = l;
      if (r < n && dist(r) < dist(l))
        c = r;
      if (dist(c) > e.distance)
        break;
      place(s, m_heap[static_cast<std::size_t>(c)]);
      s = c;
    }
    if (s != start)
      place(s, e);
  }

  zo::vector<PathQueueEntry> m_heap;
  Remap m_slot;
};

// Settles vertices from source until target (-1: all) is settled; distances and predecessors
// hold n entries.
void search(CompactMesh const& mesh, MeshAdjVertices const& adjacency, int source, int target,
            double* distances, int* predecessors) {
  int const n = mesh.getNumVertices();
  MeshVertex const* xyz = mesh.getVertices();
  PathQueue queue(n, source);
  while (!queue.empty()) {
    PathQueueEntry const root = queue.top();
    int const u = root.vertex;
    distances[u] = root.distance;
    predecessors[u] = root.predecessor;
    if (u == target)
      return;
    queue.heapPopMin();
    int const* nb = nullptr;
    int const k = adjacency.getNeighbours(u, nb);
    zoLinear::Point const pu(xyz[u].x, xyz[u].y, xyz[u].z);
    for (int j = 0; j < k; ++j) {
      int const w = nb[j];
      if (static_cast<unsigned>(w) >= static_cast<unsigned>(n))
        continue;
      int const s = queue.slotOf(w);
      if (s < 0)
        continue;
      double const len = zoLinear::distance(pu, zoLinear::Point(xyz[w].x, xyz[w].y, xyz[w].z));
      PathQueueEntry& e = queue.at(s);
      if (e.distance > root.distance + len) {
        e.distance = root.distance + len;
        e.predecessor = u;
        queue.heapUpdate(s);
      }
    }
  }
}

} // namespace

void meshSingleSourceShortestPath(CompactMesh const& mesh, MeshAdjVertices const& adjacency,
                                  int source, Array<double>& distances, Array<int>& predecessors) {
  int const n = mesh.getNumVertices();
  if (static_cast<unsigned>(source) >= static_cast<unsigned>(n)) {
    distances.resize(0);
    predecessors.resize(0);
    return;
  }
  distances.resize(n);
  predecessors.resize(n);
  search(mesh, adjacency, source, -1, distances.data(), predecessors.data());
}

void meshShortestPathBetweenVertices(CompactMesh const& mesh, MeshAdjVertices const& adjacency,
                                     int source, int target, Array<int>& path) {
  int const n = mesh.getNumVertices();
  if (static_cast<unsigned>(source) >= static_cast<unsigned>(n) ||
      static_cast<unsigned>(target) >= static_cast<unsigned>(n)) {
    path.resize(0);
    return;
  }
  zo::vector<double> distances(static_cast<std::size_t>(n), DBL_MAX);
  zo::vector<int> predecessors(static_cast<std::size_t>(n), -1);
  search(mesh, adjacency, source, target, distances.data(), predecessors.data());
  if (source == target) {
    path.resize(2);
    path[0] = path[1] = source;
    return;
  }
  // Each step settles a vertex nearer the source, so the walk ends within n steps; -1 means the
  // target was never reached.
  int count = 2;
  for (int v = predecessors[static_cast<std::size_t>(target)]; v != source; ++count) {
    if (v < 0 || count > n) {
      path.resize(0);
      return;
    }
    v = predecessors[static_cast<std::size_t>(v)];
  }
  path.resize(count);
  path[count - 1] = target;
  int v = target;
  for (int i = count - 2; i > 0; --i) {
    v = predecessors[static_cast<std::size_t>(v)];
    path[i] = v;
  }
  path[0] = source;
}

} // namespace zoGeom
