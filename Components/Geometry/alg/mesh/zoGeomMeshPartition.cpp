// Partitions of a mesh's triangles into subsets.
//
// MeshPartition grows each piece breadth-first from the lowest untaken triangle through the
// vertex-to-triangle adjacency until it holds size - 3 vertices (a triangle adds at most three,
// so a piece ends below size). A cursor per queued vertex remembers how far its adjacency row
// was searched, and the scan for a new start only moves forward, so the whole partition is
// O(V + T).
//
// polygonalPartition moves the triangles of every split polygon into one subset, then rebuilds
// every subset and splits it into its edge-connected components by breadth-first search. A
// position map per triangle makes each move O(1) (swap with the last entry of the list).

#include "Geometry/alg/mesh/zoGeomMeshPartition.h"

#include <algorithm>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshSubsetMembership.h"
#include "Geometry/alg/spatial/zoGeomInvertRemap.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

class SubsetGrower {
public:
  SubsetGrower(CompactMesh const& mesh, MeshAdjTris const& adjacency)
      : m_numTriangles(mesh.getNumTriangles()), m_numVertices(mesh.getNumVertices()),
        m_triangles(mesh.getTrianglesRaw()), m_vertices(static_cast<std::size_t>(m_numVertices)),
        m_tris(static_cast<std::size_t>(m_numTriangles)),
        m_queue(static_cast<std::size_t>(m_numVertices)),
        m_rowCursor(static_cast<std::size_t>(m_numVertices), 0), m_taken(m_numTriangles),
        m_inSubset(m_numVertices), m_adjacency(adjacency) {}

  int numVertices() const { return m_numVertexCount; }
  int numTriangles() const { return m_numTriCount; }

  // The next untaken triangle around the queued vertices, else by index; -1 when none is left.
  int nextTriangle() {
    while (m_head < m_tail) {
      int const v = m_queue[static_cast<std::size_t>(m_head)];
      int const* row = nullptr;
      int const n = m_adjacency.getRow(v, row);
      int& at = m_rowCursor[static_cast<std::size_t>(v)];
      for (; at < n; ++at) {
        int const t = row[at];
        if (static_cast<unsigned>(t) < static_cast<unsigned>(m_numTriangles) && !m_taken.test(t))
          return t;
      }
      ++m_head;
    }
    for (; m_cursor < m_numTriangles; ++m_cursor)
      if (!m_taken.test(m_cursor))
        return m_cursor;
    return -1;
  }

  void addTriangle(int t) {
    m_taken.set(t);
    m_tris[static_cast<std::size_t>(m_numTriCount++)] = t;
    int const* c = m_triangles + 3 * static_cast<std::size_t>(t);
    for (int k = 0; k < 3; ++k) {
      int const v = c[k];
      if (static_cast<unsigned>(v) >= static_cast<unsigned>(m_numVertices) || m_inSubset.test(v))
        continue;
      m_inSubset.set(v);
      m_vertices[static_cast<std::size_t>(m_numVertexCount++)] = v;
      m_queue[static_cast<std::size_t>(m_tail++)] = v;
    }
  }

  // The current subset, then a fresh one.
  zo::Reference<MeshSubset> take() {
    zo::Reference<MeshSubset> s(
        new MeshSubset(m_numVertexCount, m_vertices.data(), m_numTriCount, m_tris.data()));
    for (int i = 0; i < m_numVertexCount; ++i)
      m_inSubset.clear(m_vertices[static_cast<std::size_t>(i)]);
    m_numVertexCount = m_numTriCount = 0;
    m_head = m_tail = 0;
    return s;
  }

private:
  int const m_numTriangles;
  int const m_numVertices;
  int const* const m_triangles;
  int m_cursor = 0;
  int m_numVertexCount = 0;
  zo::vector<int> m_vertices;
  int m_numTriCount = 0;
  zo::vector<int> m_tris;
  zo::vector<int> m_queue;
  int m_head = 0;
  int m_tail = 0;
  // Untaken triangles before a row's cursor were taken since: rows are searched once overall.
  zo::vector<int> m_rowCursor;
  BitVector m_taken;
  BitVector m_inSubset;
  MeshAdjTris const& m_adjacency;
};

class MeshPartitionImpl : public zo::ImplBase {
public:
  MeshPartitionImpl(CompactMesh const& mesh, MeshAdjTris const& adjacency, int size)
      : m_mesh(mesh), m_adjacency(adjacency), m_size(size), m_limit(size - 3),
        m_grower(mesh, adjacency), m_remaining(mesh.getNumTriangles()) {}

  zo::Reference<MeshSubset> nextSubMesh() {
    if (m_remaining <= 0)
      return zo::Reference<MeshSubset>();
    while (m_grower.numVertices() < m_limit) {
      int const t = m_grower.nextTriangle();
      if (t < 0)
        break;
      m_grower.addTriangle(t);
      --m_remaining;
    }
    // Triangles without a valid corner add no vertex, so the count of triangles decides.
    if (m_grower.numTriangles() == 0)
      return zo::Reference<MeshSubset>();
    return m_grower.take();
  }

  CompactMesh const& m_mesh;
  MeshAdjTris const& m_adjacency;
  int const m_size;
  int const m_limit;
  SubsetGrower m_grower;
  int m_remaining;
};

void appendSortedVertices(CompactMesh const& mesh, int const* tris, int n, zo::vector<int>& out) {
  out.clear();
  int const* t = mesh.getTrianglesRaw();
  unsigned const V = static_cast<unsigned>(mesh.getNumVertices());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      int const v = t[3 * static_cast<std::size_t>(tris[i]) + k];
      if (static_cast<unsigned>(v) < V)
        out.push_back(v);
    }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

class PolygonalPartitioner {
public:
  PolygonalPartitioner(CompactMesh const& mesh, Remap const& triangleToPolygon,
                       MeshTriAdjTris const& adjacency,
                       zo::list<zo::Reference<MeshSubset>> const& subsets)
      : m_mesh(mesh), m_triangleToPolygon(triangleToPolygon), m_adjacency(adjacency),
        m_subsets(subsets) {}

  zo::list<zo::Reference<MeshSubset>> run() {
    int const T = m_mesh.getNumTriangles();
    Remap membership;
    meshTriSubsetMembership(m_mesh, m_subsets, membership);
    ArrayOfSets polygonTris;
    invertRemap(m_triangleToPolygon, polygonTris);

    // Working lists; pos[t] is t's place in the list of its member subset.
    zo::vector<zo::vector<int>> lists(m_subsets.size());
    zo::vector<int> pos(static_cast<std::size_t>(T), -1);
    std::size_t i = 0;
    for (auto const& s : m_subsets) {
      zo::vector<int>& list = lists[i];
      if (s) {
        for (int j = 0; j < s->getNumTriangles(); ++j) {
          int const t = s->getTriangles()[j];
          if (static_cast<unsigned>(t) >= static_cast<unsigned>(T))
            continue;
          if (membership[t] == static_cast<int>(i) && pos[static_cast<std::size_t>(t)] < 0)
            pos[static_cast<std::size_t>(t)] = static_cast<int>(list.size());
          list.push_back(t);
        }
      }
      ++i;
    }

    bool changed = false;
    zo::vector<std::pair<int, int>> moves;
    for (int p = 0, np = m_mesh.getNumPolys(); p < np; ++p) {
      int const* tris = nullptr;
      int const n = polygonTris.getSet(p, tris);
      int first = -1;
      bool split = false;
      for (int j = 0; j < n; ++j) {
        int const s = membership[tris[j]];
        if (s < 0 || tris[j] >= T)
          continue;
        if (first < 0)
          first = s;
        else if (s != first)
          split = true;
      }
      if (!split)
        continue;
      changed = true;
      // The target is the first position in the hash set's order; the others follow in that
      // order, each with its triangles in polygon order.
      zo::unordered_set<int> positions;
      for (int j = 0; j < n; ++j)
        if (tris[j] < T && membership[tris[j]] >= 0)
          positions.insert(membership[tris[j]]);
      zo::unordered_map<int, int> rank;
      for (int s : positions)
        rank.emplace(s, static_cast<int>(rank.size()));
      int const target = *positions.begin();
      moves.clear();
      for (int j = 0; j < n; ++j) {
        int const t = tris[j];
        if (t >= T)
          continue;
        int const s = membership[t];
        if (s >= 0 && s != target)
          moves.emplace_back(rank[s], t);
      }
      std::stable_sort(moves.begin(), moves.end(),
                       [](std::pair<int, int> const& a, std::pair<int, int> const& b) {
                         return a.first < b.first;
                       });
      for (auto const& m : moves)
        moveTriangle(m.second, target, lists, membership, pos);
    }
    if (!changed)
      return m_subsets;

    zo::list<zo::Reference<MeshSubset>> result;
    BitVector member(T), visited(T);
    zo::vector<int> component, queue, vertices;
    for (zo::vector<int> const& list : lists) {
      for (int t : list)
        member.set(t);
      for (int start : list) {
        if (visited.test(start))
          continue;
        component.clear();
        queue.assign(1, start);
        for (std::size_t head = 0; head < queue.size(); ++head) {
          int const t = queue[head];
          if (visited.test(t))
            continue;
          visited.set(t);
          component.push_back(t);
          int const* nb = nullptr;
          int const k = m_adjacency.getRow(t, nb);
          for (int j = 0; j < k; ++j)
            if (member.test(nb[j]) && !visited.test(nb[j]))
              queue.push_back(nb[j]);
        }
        appendSortedVertices(m_mesh, component.data(), static_cast<int>(component.size()),
                             vertices);
        result.push_back(zo::Reference<MeshSubset>(
            new MeshSubset(static_cast<int>(vertices.size()), vertices.data(),
                           static_cast<int>(component.size()), component.data())));
      }
      for (int t : list) {
        member.clear(t);
        visited.clear(t);
      }
    }
    return result;
  }

private:
  // Moves t from its member subset's list to target's: the list's last entry takes its place.
  static void moveTriangle(int t, int target, zo::vector<zo::vector<int>>& lists, Remap& membership,
                           zo::vector<int>& pos) {
    int const s = membership[t];
    zo::vector<int>& from = lists[static_cast<std::size_t>(s)];
    int const at = pos[static_cast<std::size_t>(t)];
    int const last = from.back();
    from[static_cast<std::size_t>(at)] = last;
    int const lastAt = static_cast<int>(from.size()) - 1;
    if (membership[last] == s && pos[static_cast<std::size_t>(last)] == lastAt)
      pos[static_cast<std::size_t>(last)] = at;
    from.pop_back();
    zo::vector<int>& to = lists[static_cast<std::size_t>(target)];
    pos[static_cast<std::size_t>(t)] = static_cast<int>(to.size());
    to.push_back(t);
    membership.set(t, target);
  }

  CompactMesh const& m_mesh;
  Remap const& m_triangleToPolygon;
  MeshTriAdjTris const& m_adjacency;
  zo::list<zo::Reference<MeshSubset>> const& m_subsets;
};

} // namespace

MeshPartition::MeshPartition(CompactMesh const& mesh, MeshAdjTris const& adjacency, int size)
    : m_impl(new MeshPartitionImpl(mesh, adjacency, size)), m_owns(true) {}

MeshPartition::~MeshPartition() {
  if (m_owns)
    delete m_impl;
}

zo::Reference<MeshSubset> MeshPartition::nextSubMesh() {
  return static_cast<MeshPartitionImpl*>(m_impl)->nextSubMesh();
}

zo::list<zo::Reference<MeshSubset>> MeshPartition::partition() {
  MeshPartitionImpl& impl = *static_cast<MeshPartitionImpl*>(m_impl);
  zoOS::StopWatch watch;
  zo::list<zo::Reference<MeshSubset>> result;
  while (impl.m_remaining > 0) {
    zo::Reference<MeshSubset> s = impl.nextSubMesh();
    if (!s)
      break;
    result.push_back(s);
  }
  debugChannel().print("MeshPartition: computed %d subsets of size %d in %f s\n",
                       static_cast<int>(result.size()), impl.m_size, watch.stop());
  return result;
}

zo::list<zo::Reference<MeshSubset>>
polygonalPartition(CompactMesh const& mesh, Remap const& triangleToPolygon,
                   MeshTriAdjTris const& triangleAdjacency,
                   zo::list<zo::Reference<MeshSubset>> const& subsets) {
  return PolygonalPartitioner(mesh, triangleToPolygon, triangleAdjacency, subsets).run();
}

} // namespace zoGeom
