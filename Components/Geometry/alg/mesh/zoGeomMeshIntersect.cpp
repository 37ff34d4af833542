// Crossing triangle pairs of one mesh, or of two placed meshes, by octree candidates, box
// rejection and the exact triangle/triangle test, on a chunked loop over the own triangles.
//
// Candidates. A crossing point x lies on both triangles. Followed down the vertex octree from the
// root, x ends in a leaf's box or in the gap of the deepest inner node whose box holds it (the
// space of its absent children); a triangle through x then meets that box, so it is in the
// leaf's row or in the node's gap list (proof in zoGeomMeshOctreeGaps.cpp). Leaf sharing alone
// misses crossings over empty space (eight vertex clusters at the corners of a cube put the
// crossing of two long triangles near the centre, in no leaf).
// - Self: a triangle's candidates are the triangles of its leaves' rows and of the gap lists it
//   is in; both triangles of a crossing share one of them.
// - Two meshes: x is in a stop (leaf or gap node) of the first octree and its image x' in one of
//   the second. A triangle that is in no gap list lies in the union of its leaves, so x is in
//   one of them, and the gap-mode box walk of the second octree over that leaf's mapped box
//   reaches x''s stop: the leaf pair table. A triangle in some gap list walks the second octree
//   over its own mapped box instead, which holds x' as well.
// Boxes are compared in the second mesh's space with the mapped triangle rounded outward, so
// rounding never drops a pair the exact test accepts. Stamps make each candidate count once per
// triangle. Cost: per triangle the candidates of its stops, box tests for all, the exact test
// for those that overlap.

#include "Geometry/alg/mesh/zoGeomMeshIntersect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "Base/zo/zoReference.h"
#include "Base/zoOS/zoOSDebugChannel.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreeGaps.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

using zoLinear::AffineMatrix;
using zoLinear::Point;

inline Point corner(float const* v, int i) {
  float const* p = v + 3 * static_cast<std::size_t>(i);
  return Point(p[0], p[1], p[2]);
}

// Whether triangle s of (v, t) crosses the triangle of corners c; p, q the crossing segment.
inline bool crosses(Point const* c, float const* v, int const* t, int s, Point& p, Point& q) {
  int const* si = t + 3 * static_cast<std::size_t>(s);
  return intersect(c[0], c[1], c[2], corner(v, si[0]), corner(v, si[1]), corner(v, si[2]), p, q);
}

// The record of segment p-q on triangle tri of (v, t).
inline MeshIntersectPair record(int tri, float const* v, int const* t, Point const& p,
                                Point const& q) {
  MeshIntersectPair on;
  on.start.setFromPoint(tri, v, t, p);
  on.end.setFromPoint(tri, v, t, q);
  return on;
}

inline bool validTriangle(int const* t, int numVertices) {
  return static_cast<unsigned>(t[0]) < static_cast<unsigned>(numVertices) &&
         static_cast<unsigned>(t[1]) < static_cast<unsigned>(numVertices) &&
         static_cast<unsigned>(t[2]) < static_cast<unsigned>(numVertices);
}

// BoundingBox::intersects inline: touching counts; an empty box (min above max) or a NaN bound
// meets nothing.
inline bool overlap(BoundingBox const& a, BoundingBox const& b) {
  float const* x = a.data();
  float const* y = b.data();
  return x[0] <= y[3] && y[0] <= x[3] && x[1] <= y[4] && y[1] <= x[4] && x[2] <= y[5] &&
         y[2] <= x[5];
}

// Whether every set lists its items in ascending order, as the table builders make them.
bool ascending(ArrayOfSets const& sets) {
  for (int i = 0; i < sets.getNumSets(); ++i) {
    int const* items = nullptr;
    int const n = sets.getSet(i, items);
    for (int k = 1; k < n; ++k)
      if (items[k] < items[k - 1])
        return false;
  }
  return true;
}

// One box per triangle; a triangle with a corner outside the vertex array gets the empty box.
void triangleBoxes(CompactMesh const& mesh, std::vector<BoundingBox>& boxes) {
  int const n = mesh.getNumTriangles(), V = mesh.getNumVertices();
  boxes.assign(static_cast<std::size_t>(std::max(n, 0)), BoundingBox());
  float const* v = mesh.getVerticesRaw();
  int const* raw = mesh.getTrianglesRaw();
  zoUtil::parallelFor(zoUtil::ThreadPool::get(), n, 4096, [&](int begin, int end, int) {
    for (int t = begin; t < end; ++t) {
      int const* c = raw + 3 * static_cast<std::size_t>(t);
      if (!validTriangle(c, V))
        continue;
      BoundingBox& box = boxes[static_cast<std::size_t>(t)];
      for (int k = 0; k < 3; ++k)
        box.include(v + 3 * static_cast<std::size_t>(c[k]));
    }
  });
}

// The table with its gap lists: the caller's when it has them, else a completed private copy.
class GapTable {
public:
  OctreeTris const& prepare(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris) {
    if (tris.hasGaps() || octree.getNumVoxels() < 1)
      return tris;
    if (!m_own.hasGaps()) {
      OctreeTris copy(tris.getData());
      computeOctreeGaps(mesh, octree, copy);
      m_own.swap(copy);
    }
    return m_own;
  }

private:
  OctreeTris m_own;
};

// x as a float, beyond float's range the infinity of its sign (a plain cast is undefined there).
inline float toFloat(double x) {
  if (x > FLT_MAX)
    return HUGE_VALF;
  if (x < -FLT_MAX)
    return -HUGE_VALF;
  return static_cast<float>(x);
}

// The box of the n points, each bound moved one float step outward so that it holds the exact
// points.
BoundingBox outwardBox(Point const* c, int n) {
  BoundingBox box;
  for (int i = 0; i < n; ++i)
    box.include(toFloat(c[i].x), toFloat(c[i].y), toFloat(c[i].z));
  for (int k = 0; k < 3; ++k) {
    box[k] = std::nextafter(box[k], -HUGE_VALF);
    box[k + 3] = std::nextafter(box[k + 3], HUGE_VALF);
  }
  return box;
}

// A box mapped by m and rounded outward; the empty box stays empty.
BoundingBox mappedBox(BoundingBox const& box, AffineMatrix const& m) {
  if (box.isEmpty())
    return box;
  Point c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = Point(box[(i & 1) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 4) ? 5 : 2]) * m;
  return outwardBox(c, 8);
}

struct ThreadPart {
  VisitStamps stamps;
  std::deque<MeshIntersectPair> first;
  std::deque<MeshIntersectPair> second;
  std::unique_ptr<OctreeBBoxIntersectIt> walk;
};

// The loops' common frame: per-thread parts, the chunk's triangle range, the merge.
class IntersectLoop : public zoUtil::ThreadedChunkAlg {
public:
  IntersectLoop(int numTriangles, int numMarks) : m_n(numTriangles), m_numMarks(numMarks) {}

  void initialize(int threadCount) override {
    m_parts.clear();
    for (int i = 0; i < threadCount; ++i) {
      m_parts.push_back(std::make_unique<ThreadPart>());
      m_parts.back()->stamps.resize(m_numMarks);
    }
  }
  void execute(int chunk, int thread) override {
    if (cancelled(thread))
      return;
    int const C = getChunkCount();
    int begin, end;
    zoUtil::ThreadedAlg::blockRange(m_n, chunk, C, begin, end);
    ThreadPart& part = *m_parts[static_cast<std::size_t>(thread)];
    for (int t = begin; t < end; ++t) {
      triangle(t, part);
      part.stamps.advance();
    }
    updateProgress(thread, static_cast<double>(chunk) / C);
  }
  void finalize() override {
    for (auto& part : m_parts)
      part->stamps.resize(0);
  }

  // Replaces out with the parts' deques in thread order, emptying each.
  void merge(std::deque<MeshIntersectPair>& out, bool second) {
    out.clear();
    for (auto& part : m_parts) {
      std::deque<MeshIntersectPair>& d = second ? part->second : part->first;
      out.insert(out.end(), d.begin(), d.end());
      std::deque<MeshIntersectPair>().swap(d);
    }
  }

protected:
  virtual void triangle(int t, ThreadPart& part) = 0;
  std::vector<std::unique_ptr<ThreadPart>> m_parts;

private:
  int m_n;
  int m_numMarks;
};

// Per triangle t, the triangles before it in t's rows and gap lists.
class SelfIntersectAlg final : public IntersectLoop {
public:
  SelfIntersectAlg(CompactMesh const& mesh, OctreeTris const& tris, bool ascendingLists,
                   ArrayOfSets const& triLeaves, ArrayOfSets const& triGaps,
                   std::vector<BoundingBox> const& boxes)
      : IntersectLoop(mesh.getNumTriangles(), mesh.getNumTriangles()), m_tris(tris),
        m_ascending(ascendingLists), m_triLeaves(triLeaves), m_triGaps(triGaps), m_boxes(boxes),
        m_v(mesh.getVerticesRaw()), m_t(mesh.getTrianglesRaw()) {}

private:
  void triangle(int t, ThreadPart& part) override {
    int const* leaves = nullptr;
    int const* gaps = nullptr;
    int const nl = m_triLeaves.getSet(t, leaves);
    int const ng = m_triGaps.getSet(t, gaps);
    if (nl + ng == 0)
      return;
    BoundingBox const& box = m_boxes[static_cast<std::size_t>(t)];
    if (box.isEmpty())
      return; // a corner outside the vertex array: a table made elsewhere may still list it
    int const* ti = m_t + 3 * static_cast<std::size_t>(t);
    Point const c[3] = {corner(m_v, ti[0]), corner(m_v, ti[1]), corner(m_v, ti[2])};
    std::size_t const n = m_boxes.size();
    auto candidates = [&](int count, int const* items) {
      for (int k = 0; k < count; ++k) {
        int const s = items[k];
        if (s >= t) {
          if (m_ascending)
            break; // the rest of the list is above t too
          continue;
        }
        // The box test first: it rejects most candidates, and only the survivors need a mark.
        // An index beyond the mesh (a table of another mesh) is no candidate.
        if (static_cast<std::size_t>(s) >= n ||
            !overlap(box, m_boxes[static_cast<std::size_t>(s)]) || !part.stamps.visit(s))
          continue;
        int const* si = m_t + 3 * static_cast<std::size_t>(s);
        if (ti[0] == si[0] || ti[0] == si[1] || ti[0] == si[2] || ti[1] == si[0] ||
            ti[1] == si[1] || ti[1] == si[2] || ti[2] == si[0] || ti[2] == si[1] || ti[2] == si[2])
          continue;
        Point p, q;
        if (!crosses(c, m_v, m_t, s, p, q))
          continue;
        part.first.push_back(record(t, m_v, m_t, p, q));
        part.first.push_back(record(s, m_v, m_t, p, q));
      }
    };
    for (int i = 0; i < nl; ++i) {
      int const* row = nullptr;
      int const count = m_tris.getItems(leaves[i], row);
      candidates(count, row);
    }
    for (int i = 0; i < ng; ++i) {
      int const* list = nullptr;
      int const count = m_tris.getGapItems(gaps[i], list);
      candidates(count, list);
    }
  }

  OctreeTris const& m_tris;
  bool m_ascending;
  ArrayOfSets const& m_triLeaves;
  ArrayOfSets const& m_triGaps;
  std::vector<BoundingBox> const& m_boxes;
  float const* m_v;
  int const* m_t;
};

// What the two-mesh loop reads: the own mesh's tables and the second mesh's, mapped.
struct TwoMeshes {
  CompactMesh const* mesh1;
  CompactMesh const* mesh2;
  Octree const* octree2;
  OctreeTris const* tris2;
  ArrayOfSets const* triLeaves1;
  ArrayOfSets const* triGaps1;
  std::vector<BoundingBox> const* boxes1;
  // Set per leaf of octree 1: the stops of octree 2 its mapped box meets, a leaf as its voxel
  // and an inner node n as numVoxels2 + n.
  ArrayOfSets leafPairs;
  // The box of each stop of octree 2, by code: a pair whose stop misses a triangle's box adds
  // nothing for that triangle.
  std::vector<BoundingBox> stopBoxes2;
  std::vector<BoundingBox> boxes2;
  AffineMatrix matrix;
  AffineMatrix inverse;
  bool invertible = true;
};

// The stops of octree 2 that a box walk in gap mode reaches, coded as in leafPairs.
inline int stopCode(OctreeIterator const& it, int numVoxels2) {
  return it.isLeaf() ? it.getVoxel() : numVoxels2 + it.getNode();
}

// Per triangle a of mesh 1, the triangles of mesh 2 in the stops its crossings can lie in.
class IntersectAlg final : public IntersectLoop {
public:
  explicit IntersectAlg(TwoMeshes const& d)
      : IntersectLoop(d.mesh1->getNumTriangles(), d.mesh2->getNumTriangles()), m_d(d),
        m_v1(d.mesh1->getVerticesRaw()), m_t1(d.mesh1->getTrianglesRaw()),
        m_v2(d.mesh2->getVerticesRaw()), m_t2(d.mesh2->getTrianglesRaw()),
        m_numVoxels2(d.tris2->getNumVoxels()) {}

  void initialize(int threadCount) override {
    IntersectLoop::initialize(threadCount);
    for (auto& part : m_parts) {
      part->walk = std::make_unique<OctreeBBoxIntersectIt>(*m_d.octree2);
      part->walk->setGaps(m_d.tris2);
    }
  }

private:
  void triangle(int a, ThreadPart& part) override {
    int const* leaves = nullptr;
    int const* gaps = nullptr;
    int const nl = m_d.triLeaves1->getSet(a, leaves);
    int const ng = m_d.triGaps1->getSet(a, gaps);
    if (nl + ng == 0 || (*m_d.boxes1)[static_cast<std::size_t>(a)].isEmpty())
      return;
    int const* ai = m_t1 + 3 * static_cast<std::size_t>(a);
    Point const c[3] = {corner(m_v1, ai[0]) * m_d.matrix, corner(m_v1, ai[1]) * m_d.matrix,
                        corner(m_v1, ai[2]) * m_d.matrix};
    BoundingBox const box = outwardBox(c, 3);
    auto candidates = [&](int count, int const* items) {
      for (int k = 0; k < count; ++k) {
        int const b = items[k];
        if (static_cast<std::size_t>(b) >= m_d.boxes2.size() ||
            !overlap(box, m_d.boxes2[static_cast<std::size_t>(b)]) || !part.stamps.visit(b))
          continue;
        Point p, q;
        if (!crosses(c, m_v2, m_t2, b, p, q))
          continue;
        part.second.push_back(record(b, m_v2, m_t2, p, q));
        MeshIntersectPair on;
        onOwn(a, c, p, on.start);
        onOwn(a, c, q, on.end);
        part.first.push_back(on);
      }
    };
    if (ng > 0) {
      // Over empty space the leaves do not hold all of a: walk octree 2 over a itself.
      OctreeBBoxIntersectIt& walk = *part.walk;
      for (walk.reset(box); walk.valid(); walk.next()) {
        int const* items = nullptr;
        int const count = m_d.tris2->getNodeItems(walk.get(), items);
        candidates(count, items);
      }
      return;
    }
    for (int i = 0; i < nl; ++i) {
      int const* stops = nullptr;
      int const ns = m_d.leafPairs.getSet(leaves[i], stops);
      for (int j = 0; j < ns; ++j) {
        int const* items = nullptr;
        int const code = stops[j];
        if (!overlap(box, m_d.stopBoxes2[static_cast<std::size_t>(code)]))
          continue;
        int const count = code < m_numVoxels2 ? m_d.tris2->getItems(code, items)
                                              : m_d.tris2->getGapItems(code - m_numVoxels2, items);
        candidates(count, items);
      }
    }
  }

  // The coordinate on own triangle a of the crossing point p (mesh 2's space). A singular matrix
  // has no inverse: barycentric weights survive affine maps, so take them on the mapped corners.
  void onOwn(int a, Point const* mapped, Point const& p, MeshCoord& out) const {
    if (m_d.invertible) {
      out.setFromPoint(a, m_v1, m_t1, p * m_d.inverse);
      return;
    }
    float const xyz[9] = {float(mapped[0].x), float(mapped[0].y), float(mapped[0].z),
                          float(mapped[1].x), float(mapped[1].y), float(mapped[1].z),
                          float(mapped[2].x), float(mapped[2].y), float(mapped[2].z)};
    int const idx[3] = {0, 1, 2};
    out.setFromPoint(0, xyz, idx, p);
    out.triangle = a;
  }

  TwoMeshes const& m_d;
  float const* m_v1;
  int const* m_t1;
  float const* m_v2;
  int const* m_t2;
  int m_numVoxels2;
};

// Pairs (leaf of octree 1, stop of octree 2) for every leaf and every stop of the gap-mode walk
// over the leaf's mapped box, on the shared pool; grouped per leaf in walk order.
void buildLeafPairs(Octree const& octree1, TwoMeshes& d) {
  std::vector<OctreeIterator> leaves;
  for (OctreeLeafIterator it(octree1); it.valid(); it.next())
    leaves.push_back(it.get());
  int const n = static_cast<int>(leaves.size());
  int const numVoxels2 = d.tris2->getNumVoxels();
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  int const chunks = zoUtil::parallelChunkCount(pool, n, 256);
  std::vector<zoUtil::PaddedSlot<std::vector<int>>> parts(static_cast<std::size_t>(chunks));
  zoUtil::parallelFor(pool, n, 256, [&](int begin, int end, int chunk) {
    std::vector<int>& out = parts[static_cast<std::size_t>(chunk)].value;
    OctreeBBoxIntersectIt walk(*d.octree2);
    walk.setGaps(d.tris2);
    for (int i = begin; i < end; ++i) {
      OctreeIterator const& leaf = leaves[static_cast<std::size_t>(i)];
      BoundingBox const box = mappedBox(leaf.getBox(), d.matrix); // the walk reads it
      for (walk.reset(box); walk.valid(); walk.next()) {
        out.push_back(leaf.getVoxel());
        out.push_back(stopCode(walk.get(), numVoxels2));
      }
    }
  });
  std::vector<int> pairs;
  for (auto& part : parts)
    pairs.insert(pairs.end(), part.value.begin(), part.value.end());
  d.leafPairs.assignFromPairs(octree1.getNumVoxels(), static_cast<int>(pairs.size() / 2),
                              pairs.data());
  d.stopBoxes2.assign(static_cast<std::size_t>(numVoxels2) + d.octree2->getNumNodes(),
                      BoundingBox());
  BoundingBox const root2 = d.octree2->getBoundingBox();
  OctreeBBoxIntersectIt all(*d.octree2);
  all.setGaps(d.tris2);
  for (all.reset(root2); all.valid(); all.next())
    d.stopBoxes2[static_cast<std::size_t>(stopCode(all.get(), numVoxels2))] = all.get().getBox();
}

} // namespace

class MeshIntersectImpl : public zo::ImplBase {
public:
  MeshIntersectImpl(CompactMesh const& mesh, Octree const& octree, OctreeTris const& octreeTris)
      : m_mesh(mesh), m_octree(octree), m_octreeTris(octreeTris) {
    triangleBoxes(mesh, m_boxes);
  }

  // The own table with gap lists and its inverses, built at the first query.
  OctreeTris const& prepare() {
    OctreeTris const& tris = m_gapTable.prepare(m_mesh, m_octree, m_octreeTris);
    if (!m_triLeaves.hasSets()) {
      int const n = m_mesh.getNumTriangles();
      m_triLeaves.assignInverse(n, tris.getData());
      m_triGaps.assignInverse(n, tris.getGapData());
      m_ascending = ascending(tris.getData()) && ascending(tris.getGapData());
    }
    return tris;
  }

  CompactMesh const& m_mesh;
  Octree const& m_octree;
  OctreeTris const& m_octreeTris;
  std::vector<BoundingBox> m_boxes;
  GapTable m_gapTable;
  ArrayOfSets m_triLeaves;
  ArrayOfSets m_triGaps;
  bool m_ascending = false;
};

MeshIntersect::MeshIntersect(CompactMesh const& mesh, Octree const& octree,
                             OctreeTris const& octreeTris)
    : m_impl(new MeshIntersectImpl(mesh, octree, octreeTris)), m_owns(true) {}

MeshIntersect::~MeshIntersect() {
  if (m_owns)
    delete m_impl;
}

void MeshIntersect::selfIntersect(zoUtil::Progress& progress,
                                  std::deque<MeshIntersectPair>& pairs) {
  MeshIntersectImpl& impl = *static_cast<MeshIntersectImpl*>(m_impl);
  zoOS::StopWatch watch;
  OctreeTris const& tris = impl.prepare();
  SelfIntersectAlg alg(impl.m_mesh, tris, impl.m_ascending, impl.m_triLeaves, impl.m_triGaps,
                       impl.m_boxes);
  alg.setProgress(progress);
  zoUtil::ThreadPool::get().run(alg);
  alg.merge(pairs, false);
  debugChannel().print(
      "zoGeom::meshSelfIntersect: %d triangles\n    %d tri/tri intersections\n    %f s\n",
      impl.m_mesh.getNumTriangles(), static_cast<int>(pairs.size()), watch.stop());
}

void MeshIntersect::intersect(CompactMesh const& mesh2, Octree const& octree2,
                              OctreeTris const& octreeTris2, AffineMatrix const& matrix,
                              zoUtil::Progress& progress, std::deque<MeshIntersectPair>& pairs1,
                              std::deque<MeshIntersectPair>& pairs2) {
  MeshIntersectImpl& impl = *static_cast<MeshIntersectImpl*>(m_impl);
  BoundingBox const root1 = mappedBox(impl.m_octree.getBoundingBox(), matrix);
  if (impl.m_octree.getNumVoxels() < 1 || octree2.getNumVoxels() < 1 ||
      !root1.intersects(octree2.getBoundingBox())) {
    pairs1.clear();
    pairs2.clear();
    debugChannel().print("zoGeom::meshIntersect: bboxes don't overlap\n");
    return;
  }
  zoOS::StopWatch watch;
  impl.prepare();
  GapTable table2;
  TwoMeshes d;
  d.mesh1 = &impl.m_mesh;
  d.mesh2 = &mesh2;
  d.octree2 = &octree2;
  d.tris2 = &table2.prepare(mesh2, octree2, octreeTris2);
  d.triLeaves1 = &impl.m_triLeaves;
  d.triGaps1 = &impl.m_triGaps;
  d.boxes1 = &impl.m_boxes;
  d.matrix = matrix;
  d.inverse = matrix;
  d.invertible = d.inverse.invert();
  buildLeafPairs(impl.m_octree, d);
  triangleBoxes(mesh2, d.boxes2);
  IntersectAlg alg(d);
  alg.setProgress(progress);
  zoUtil::ThreadPool::get().run(alg);
  alg.merge(pairs1, false);
  alg.merge(pairs2, true);
  debugChannel().print("meshIntersect: triangles1(%d) triangles2(%d)\n    %d intersections, %f s\n",
                       impl.m_mesh.getNumTriangles(), mesh2.getNumTriangles(),
                       static_cast<int>(pairs1.size()), watch.stop());
}

} // namespace zoGeom
