// Renumbering of strip and fan vertices for a FIFO vertex cache of a given size.
//
// One pass over the strip points, the fan points and the corners of any triangle they miss,
// through a FIFO cache whose membership is a flag per old vertex, so a point costs O(1) rather
// than a search of every entry, with the same result for every cache size. The rebuilt triangles
// are matched with the mesh's own through a bucket of the mesh's triangles per smallest corner, so
// their per-triangle data follows and uncovered triangles are found in O(T * valence).

#include "Geometry/alg/mesh/zoGeomMeshRemapStrips.h"

#include <algorithm>
#include <cstring>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// The FIFO cache and the new vertices made so far. An old vertex enters the cache only on a miss,
// so it is held at most once: a flag per old vertex answers what a search of every entry would,
// and the newest copy of each old vertex is kept as it is made. Each point costs O(1) whatever
// the cache size; a cache larger than the points never fills and is not allocated past them.
class FifoNumbering {
public:
  FifoNumbering(int cacheSize, int numVertices, std::size_t numPoints)
      : m_ring(std::min(std::size_t(std::max(0, cacheSize)), numPoints), -1),
        m_held(std::size_t(numVertices), 0), m_newest(std::size_t(numVertices), -1) {
    newToOld.reserve(numPoints);
  }

  // The new number of a point of old vertex v, in [0, numVertices).
  int map(int v) {
    if (m_held[std::size_t(v)])
      return m_newest[std::size_t(v)];
    int const k = static_cast<int>(newToOld.size());
    newToOld.push_back(v);
    m_newest[std::size_t(v)] = k;
    if (!m_ring.empty()) {
      int const out = m_ring[m_next];
      if (out >= 0)
        m_held[std::size_t(out)] = 0;
      m_ring[m_next] = v;
      m_held[std::size_t(v)] = 1;
      m_next = m_next + 1 == m_ring.size() ? 0 : m_next + 1;
    }
    return k;
  }

  zo::vector<int> newToOld;

private:
  zo::vector<int> m_ring;           // old vertex numbers, -1 where empty
  zo::vector<unsigned char> m_held; // per old vertex: in the ring
  zo::vector<int> m_newest;         // per old vertex: its newest copy
  std::size_t m_next = 0;           // the insertion position
};

// Lengths that are non-negative and add up to the points, and points that name vertices.
bool wellFormed(MeshSequence const& seq, int numVertices) {
  long long total = 0;
  int const* lengths = seq.getLengths();
  for (int r = 0; r < seq.getNumRows(); ++r) {
    if (lengths[r] < 0)
      return false;
    total += lengths[r];
  }
  if (total != seq.getNumPoints())
    return false;
  int const* p = seq.getPoints();
  for (int i = 0; i < seq.getNumPoints(); ++i)
    if (p[i] < 0 || p[i] >= numVertices)
      return false;
  return true;
}

// Appends the triangles of the strips, as positions in the point array.
void stripTriangles(MeshSequence const& strips, int offset, zo::vector<int>& out) {
  int const* lengths = strips.getLengths();
  int at = offset;
  for (int r = 0; r < strips.getNumRows(); ++r) {
    for (int j = 2; j < lengths[r]; ++j) {
      int const a = at + j - 2, b = at + j - 1;
      out.push_back(j % 2 == 0 ? a : b);
      out.push_back(j % 2 == 0 ? b : a);
      out.push_back(at + j);
    }
    at += lengths[r];
  }
}

void fanTriangles(MeshSequence const& fans, int offset, zo::vector<int>& out) {
  int const* lengths = fans.getLengths();
  int at = offset;
  for (int r = 0; r < fans.getNumRows(); ++r) {
    for (int j = 2; j < lengths[r]; ++j) {
      out.push_back(at);
      out.push_back(at + j - 1);
      out.push_back(at + j);
    }
    at += lengths[r];
  }
}

// A triangle turned to start at its smallest corner, orientation kept; of two such turns (a
// repeated smallest corner) the one with the smaller second corner. Equal cycles turn alike.
struct Turned {
  int first, second, third;
};

inline Turned turned(int const* c) {
  Turned best{c[0], c[1], c[2]};
  for (int r = 1; r < 3; ++r) {
    Turned const t{c[r], c[(r + 1) % 3], c[(r + 2) % 3]};
    if (t.first < best.first || (t.first == best.first && t.second < best.second))
      best = t;
  }
  return best;
}

// The mesh's triangles grouped by their smallest corner, each entry holding its other two
// corners so a lookup reads no triangle array.
class TriangleBuckets {
public:
  TriangleBuckets(int const* tris, int numTriangles, int numVertices)
      : m_starts(std::size_t(numVertices) + 1, 0), m_members(std::size_t(numTriangles)),
        m_taken(numTriangles) {
    for (int t = 0; t < numTriangles; ++t)
      ++m_starts[std::size_t(turned(tris + 3 * t).first) + 1];
    for (std::size_t v = 1; v < m_starts.size(); ++v)
      m_starts[v] += m_starts[v - 1];
    zo::vector<int> fill(m_starts.begin(), m_starts.end() - 1);
    for (int t = 0; t < numTriangles; ++t) {
      Turned const c = turned(tris + 3 * t);
      m_members[std::size_t(fill[std::size_t(c.first)]++)] = Member{c.second, c.third, t};
    }
  }

  // The mesh triangle equal to c as a cycle, one not taken yet when there is one; -1 for none.
  int take(int const* c) {
    Turned const key = turned(c);
    int found = -1;
    for (int i = m_starts[std::size_t(key.first)]; i < m_starts[std::size_t(key.first) + 1]; ++i) {
      Member const& m = m_members[std::size_t(i)];
      if (m.second != key.second || m.third != key.third)
        continue;
      if (!m_taken.test(m.tri)) {
        m_taken.set(m.tri);
        return m.tri;
      }
      if (found < 0)
        found = m.tri;
    }
    return found;
  }

  bool taken(int t) const { return m_taken.test(t); }

private:
  struct Member {
    int second, third, tri;
  };

  zo::vector<int> m_starts;
  zo::vector<Member> m_members;
  BitVector m_taken;
};

// Renumbers points to the first copy of each vertex; false, changing nothing, when one names a
// vertex that has none.
bool renumberToFirstCopy(int* points, int n, zo::vector<int> const& firstCopy) {
  for (int i = 0; i < n; ++i)
    if (points[i] < 0 || std::size_t(points[i]) >= firstCopy.size() ||
        firstCopy[std::size_t(points[i])] < 0)
      return false;
  for (int i = 0; i < n; ++i)
    points[i] = firstCopy[std::size_t(points[i])];
  return true;
}

} // namespace

void meshRemapStripsAndFans(CompactMesh& mesh, int cacheSize) {
  zoOS::StopWatch watch;
  MeshSequence& strips = mesh.getTriStrips();
  MeshSequence& fans = mesh.getTriFans();
  int const S = strips.getNumPoints();
  int const F = fans.getNumPoints();
  int const V0 = mesh.getNumVertices();
  int const T0 = mesh.getNumTriangles();
  int const* oldTris = mesh.getTrianglesRaw();
  bool trianglesOk = true;
  for (int i = 0; i < 3 * T0 && trianglesOk; ++i)
    trianglesOk = oldTris[i] >= 0 && oldTris[i] < V0;
  if (!wellFormed(strips, V0) || !wellFormed(fans, V0) || !trianglesOk) {
    debugChannel().print("meshRemapStripsAndFans: strips, fans or triangles outside the mesh, "
                         "mesh left unchanged\n");
    return;
  }

  // Point positions: strips, then fans, then corners of the triangles they miss.
  zo::vector<int> oldPoints;
  oldPoints.reserve(std::size_t(S) + std::size_t(F));
  if (S > 0)
    oldPoints.insert(oldPoints.end(), strips.getPoints(), strips.getPoints() + S);
  if (F > 0)
    oldPoints.insert(oldPoints.end(), fans.getPoints(), fans.getPoints() + F);
  zo::vector<int> corners; // triangles as positions in oldPoints
  stripTriangles(strips, 0, corners);
  fanTriangles(fans, S, corners);

  // The mesh triangle each rebuilt one is, -1 for none.
  std::size_t const numBuilt = corners.size() / 3;
  zo::vector<int> source(numBuilt, -1);
  {
    TriangleBuckets buckets(oldTris, T0, V0);
    int c[3];
    for (std::size_t t = 0; t < numBuilt; ++t) {
      for (int k = 0; k < 3; ++k)
        c[k] = oldPoints[std::size_t(corners[3 * t + std::size_t(k)])];
      source[t] = buckets.take(c);
    }
    for (int t = 0; t < T0; ++t) {
      if (buckets.taken(t))
        continue;
      for (int k = 0; k < 3; ++k) {
        corners.push_back(static_cast<int>(oldPoints.size()));
        oldPoints.push_back(oldTris[3 * t + k]);
      }
      source.push_back(t);
    }
  }

  FifoNumbering numbering(cacheSize, V0, oldPoints.size());
  zo::vector<int> newPoints(oldPoints.size());
  for (std::size_t i = 0; i < oldPoints.size(); ++i)
    newPoints[i] = numbering.map(oldPoints[i]);
  zo::vector<int> const& newToOld = numbering.newToOld;
  int const V1 = static_cast<int>(newToOld.size());

  // Per-vertex data, gathered from copies of the old arrays.
  int const numAttributes = mesh.getNumAttributes();
  zo::vector<zo::vector<float>> oldData(static_cast<std::size_t>(numAttributes));
  for (int a = 0; a < numAttributes; ++a) {
    MeshAttributes const* attr = mesh.getAttributes(a);
    if (attr->getData() && attr->getNumElements() == V0)
      oldData[std::size_t(a)].assign(attr->getData(),
                                     attr->getData() + std::size_t(V0) * attr->getDimension());
  }
  BitVector const oldSelected = mesh.getSelectedVertices();
  mesh.resizeVertexArray(V1);
  for (int a = 0; a < numAttributes; ++a) {
    MeshAttributes* attr = mesh.getAttributes(a);
    float* out = attr->getData();
    zo::vector<float> const& in = oldData[std::size_t(a)];
    if (!out || in.empty())
      continue;
    std::size_t const dim = std::size_t(attr->getDimension());
    for (int i = 0; i < V1; ++i)
      std::memcpy(out + dim * std::size_t(i),
                  in.data() + dim * std::size_t(newToOld[std::size_t(i)]), sizeof(float) * dim);
  }
  BitVector& selected = mesh.getSelectedVertices();
  selected.clearAll();
  for (int i = 0; i < V1; ++i)
    if (oldSelected.test(newToOld[std::size_t(i)]))
      selected.set(i);

  // Triangles, with the normals and selection of the mesh triangles they are.
  zo::vector<float> oldNormals;
  if (mesh.hasTriangleNormals() && mesh.getTriangleNormals())
    oldNormals.assign(mesh.getTriangleNormals(), mesh.getTriangleNormals() + 3 * std::size_t(T0));
  BitVector const oldTriSelected = mesh.getSelectedTriangles();
  int const T1 = static_cast<int>(source.size());
  mesh.resizeTriangleArray(T1);
  int* tris = mesh.getTrianglesRaw();
  for (std::size_t i = 0; i < corners.size(); ++i)
    tris[i] = newPoints[std::size_t(corners[i])];
  BitVector& triSelected = mesh.getSelectedTriangles();
  triSelected.clearAll();
  float* normals = oldNormals.empty() ? nullptr : mesh.getTriangleNormals();
  for (int t = 0; t < T1; ++t) {
    int const s = source[std::size_t(t)];
    if (oldTriSelected.test(s))
      triSelected.set(t);
    if (normals)
      for (int k = 0; k < 3; ++k)
        normals[3 * t + k] = s >= 0 ? oldNormals[3 * std::size_t(s) + std::size_t(k)] : 0.0f;
  }

  if (S > 0)
    std::memcpy(strips.getPoints(), newPoints.data(), sizeof(int) * std::size_t(S));
  if (F > 0)
    std::memcpy(fans.getPoints(), newPoints.data() + S, sizeof(int) * std::size_t(F));

  MeshModification change(&mesh, MeshModification::Topology);
  // Lines, line strips and polygons take the first copy of their vertices.
  zo::vector<int> firstCopy(std::size_t(V0), -1);
  for (int i = V1 - 1; i >= 0; --i)
    firstCopy[std::size_t(newToOld[std::size_t(i)])] = i;
  if (mesh.getNumLines() > 0) {
    if (!renumberToFirstCopy(mesh.getLinesRaw(), 2 * mesh.getNumLines(), firstCopy))
      mesh.resizeLineArray(0);
    change.linesModified();
  }
  if (!mesh.getLineStrips().empty()) {
    MeshSequence& seq = mesh.getLineStrips();
    if (!renumberToFirstCopy(seq.getPoints(), seq.getNumPoints(), firstCopy))
      seq.clear();
    change.lineStripsModified();
  }
  if (!mesh.getPolys().empty()) {
    MeshSequence& seq = mesh.getPolys();
    if (!renumberToFirstCopy(seq.getPoints(), seq.getNumPoints(), firstCopy))
      seq.clear();
    change.polysModified();
  }

  change.verticesModified();
  change.trianglesModified();
  change.stripsAndFansModified();
  detail::CarriedData(mesh).markDataModified(change);
  mesh.modified(change);

  double const ratio = V0 > 0 ? double(V1) / V0 : 1.0;
  debugChannel().print("meshRemapStripsAndFans: vertex increased %f, %f s\n", ratio, watch.stop());
}

} // namespace zoGeom
