// Closest points on a compact mesh by best-first octree search.
//
// Every search takes the vertex octree's nodes nearest first from the query point, measures the
// triangles (or vertices) that each leaf brings, and stops once no unseen one can be nearer than
// the best found. Cost: the leaves within the stop distance and their items, O(log) heap work
// per node.
//
// Stopping. A leaf's box distance bounds only what lies inside the box, and the octree leaves
// space uncovered: children without vertices are absent. A triangle whose nearest point lies in
// such a gap, with its corners in far leaves, is nearer than every leaf that lists it, so "stop
// when the next leaf is farther than the best distance" can miss it. The bounds here add a
// triangle's corner reach: every point of a triangle lies within longest edge / sqrt(3) of a
// corner (an acute triangle's circumradius is a / (2 sin A) with the largest angle A >= 60
// degrees; otherwise the reach is at most half the longest edge), and corners lie in their leaves'
// boxes.
// - MeshClosestPoint walks its own copy of the node tree, each node keyed by box distance minus the
//   largest reach among the triangles that start in a leaf below it. Only triangles that leave
//   their corners' common leaf and meet a gap have a reach, so the keys are plain box distances
//   almost everywhere, and one long triangle slows only the queries near it.
// - The vertex-based search and the nearest-vertex search use the shared nearest-first walk, whose
//   float box distances are measured from the point rounded to float; their bounds carry margins
//   for that rounding, so the stop is safe for the exact distances.

#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Base/zo/zoContainers.h"
#include "Base/zoOS/zoOSDebugChannel.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomBoxTests.h"
#include "Geometry/alg/spatial/zoGeomOctreeClosest.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::PointFlt;

constexpr double kInf = std::numeric_limits<double>::infinity();
// 1 / sqrt(3): the farthest a point of a triangle lies from its nearest corner, per unit of the
// longest edge (see the top of the file).
constexpr double kCornerReach = 0.57735026918962576;
// Rounding of the float box distances: p moves by less than 2^-22 max|p_k| when rounded to float,
// and float arithmetic errs on the distance by less than a factor 1 + 2^-21 (about 2.5 units in
// the last place). FLT_MIN covers squares that fall below float's normal range.
constexpr double kRoundAbs = 0x1p-22;
constexpr double kRoundRel = 1.0 + 0x1p-21;

inline double maxAbs(Point const& p) {
  return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

inline bool isFinite(Point const& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The squared float box distance above which the exact distance from p to the box exceeds dist.
// kInf (never exceeded) for an infinite dist.
inline double floatBoxBound2(double dist, double pScale) {
  if (!(dist < kInf))
    return kInf;
  double const s = (dist + kRoundAbs * pScale) * kRoundRel;
  return s * s + FLT_MIN;
}

// True when a float box distance proves the box farther than the bound: float overflow (above
// FLT_MAX) proves nothing, and neither does a NaN.
inline bool beyond(double boxDistance2, double bound2) {
  return boxDistance2 > bound2 && boxDistance2 <= FLT_MAX;
}

inline bool cornersInRange(int const* tri, int numVertices) {
  return (unsigned)tri[0] < (unsigned)numVertices && (unsigned)tri[1] < (unsigned)numVertices &&
         (unsigned)tri[2] < (unsigned)numVertices;
}

inline Point vertexAt(float const* xyz, int v) {
  float const* q = xyz + 3 * static_cast<long long>(v);
  return Point(q[0], q[1], q[2]);
}

// The octree's nodes as MeshClosestPoint walks them: children are consecutive, in child order,
// and each node carries the largest reach of the triangles that start in a leaf below it.
struct WalkNode {
  BoundingBox box;
  int voxel;          // leaf number, -1 for an inner node
  int firstChild;     // the present children follow one another from here
  unsigned childMask; // bit c set when child c is present
  double reach;
};

struct WalkEntry {
  double key;
  int node;
  bool operator<(WalkEntry const& o) const { return key > o.key; } // std heaps: min on top
};

// Whether two boxes meet, touching included (BoundingBox::intersects for valid boxes, inline).
inline bool meets(BoundingBox const& a, BoundingBox const& b) {
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[k + 3] || b[k] > a[k + 3])
      return false;
  return true;
}

// Distance from p to a float box, in double; 0 inside.
inline double boxDistance(BoundingBox const& b, Point const& p) {
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    double const lo = b[k], hi = b[k + 3];
    double const d = p[k] < lo ? lo - p[k] : (p[k] > hi ? p[k] - hi : 0.0);
    d2 += d * d;
  }
  return std::sqrt(d2);
}

// What a query reads of a triangle before measuring it, in one place: the box of its corners
// (float, as the corners are) and whether its corners are in range. Two records per cache line.
struct TriRecord {
  float lo[3];
  float hi[3];
  int inRange;
  int unused;
};

TriRecord triRecord(float const* xyz, int const* tri, int numVertices) {
  TriRecord r{};
  r.inRange = cornersInRange(tri, numVertices);
  if (!r.inRange)
    return r;
  float const* a = xyz + 3 * static_cast<long long>(tri[0]);
  float const* b = xyz + 3 * static_cast<long long>(tri[1]);
  float const* c = xyz + 3 * static_cast<long long>(tri[2]);
  for (int k = 0; k < 3; ++k) {
    float lo = a[k] < b[k] ? a[k] : b[k];
    float hi = a[k] < b[k] ? b[k] : a[k];
    r.lo[k] = c[k] < lo ? c[k] : lo;
    r.hi[k] = c[k] > hi ? c[k] : hi;
  }
  return r;
}

// Squared distance from p to the box of a triangle's corners, in double; 0 inside.
inline double triBoxDistance2(TriRecord const& r, Point const& p) {
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    double const lo = r.lo[k], hi = r.hi[k];
    double const d = p[k] < lo ? lo - p[k] : (p[k] > hi ? p[k] - hi : 0.0);
    d2 += d * d;
  }
  return d2;
}

class ClosestPointContext : public zo::ImplBase {
public:
  ClosestPointContext(CompactMesh const& mesh, Octree const& octree)
      : numTriangles(mesh.getNumTriangles()), marks(numTriangles) {
    float const* xyz = mesh.getVerticesRaw();
    int const* t = mesh.getTrianglesRaw();
    if (numTriangles > 0 && xyz && t) {
      records.resize(static_cast<size_t>(numTriangles));
      int const nv = mesh.getNumVertices();
      zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
      zoUtil::parallelFor(pool, numTriangles, 1 << 14, [&](int begin, int end, int) {
        for (int i = begin; i < end; ++i)
          records[static_cast<size_t>(i)] = triRecord(xyz, t + 3 * static_cast<long long>(i), nv);
      });
    }
    zo::vector<OctreeIterator> its;
    buildNodes(octree, its);
    setReaches(mesh, its);
  }

  int numTriangles;
  // One mark per triangle; read as int, the stamp runs 1 .. 2147483647, -2147483648 .. -2, and
  // a wrap onto -1 clears every mark and restarts at 1.
  VisitStamps marks;
  zo::vector<TriRecord> records; // per triangle
  zo::vector<WalkNode> nodes;
  // Largest coordinate magnitude of the octree's box, which scales the rounding allowance.
  double scale = 0.0;
  // Some vertex lies outside the box of the leaf holding it (an octree of other points or of
  // another box): no bound holds, and queries visit every leaf.
  bool exhaustive = false;
  zo::vector<WalkEntry> heap;

private:
  void buildNodes(Octree const& octree, zo::vector<OctreeIterator>& its) {
    if (octree.getNumVoxels() <= 0)
      return;
    its.push_back(octree.getRoot());
    nodes.push_back(WalkNode{its[0].getBox(), its[0].getVoxel(), 0, 0u, 0.0});
    for (size_t i = 0; i < its.size(); ++i) {
      nodes[i].firstChild = static_cast<int>(its.size());
      for (int c = 0; c < 8; ++c) {
        OctreeIterator child = its[i];
        if (!child.descend(c))
          continue;
        its.push_back(child);
        nodes.push_back(WalkNode{child.getBox(), child.getVoxel(), 0, 0u, 0.0});
        nodes[i].childMask |= 1u << c;
      }
    }
    BoundingBox const& root = nodes[0].box;
    for (int k = 0; k < 6; ++k)
      scale = std::fmax(scale, std::fabs(static_cast<double>(root[k])));
  }

  // Whether the triangle (corners c0, c1, c2, box b) meets a part of the root box that no leaf
  // covers: the box of an absent child.
  bool meetsGap(BoundingBox const& b, float const* c0, float const* c1, float const* c2) const {
    if (!b.isValid())
      return false;
    TriangleBoxTest const tri(c0, c1, c2);
    // While b lies strictly on one side of every split plane, it meets one child only.
    int start = 0;
    while (nodes[start].voxel < 0) {
      WalkNode const& n = nodes[start];
      int c = 0;
      bool straddles = false;
      for (int k = 0; k < 3 && !straddles; ++k) {
        float const mid = Octree::splitValue(n.box[k], n.box[k + 3]);
        if (b[k] > mid)
          c |= 1 << k;
        else
          straddles = !(b[k + 3] < mid);
      }
      if (straddles)
        break;
      if (!(n.childMask >> c & 1u)) {
        BoundingBox const cb = Octree::childBox(n.box, c);
        return meets(cb, b) && tri.meets(cb);
      }
      start = n.firstChild + countChildBits(n.childMask & ((1u << c) - 1u));
    }
    int stack[8 * Octree::MaxDepth + 8];
    int top = 0;
    stack[top++] = start;
    while (top > 0) {
      WalkNode const& n = nodes[stack[--top]];
      if (n.voxel >= 0)
        continue;
      unsigned const meeting = childBoxesMeeting(n.box, b);
      for (int c = 0; c < 8; ++c) {
        if (!(meeting >> c & 1u))
          continue;
        if (!(n.childMask >> c & 1u)) {
          if (tri.meets(Octree::childBox(n.box, c)))
            return true;
          continue;
        }
        stack[top++] = n.firstChild + countChildBits(n.childMask & ((1u << c) - 1u));
      }
    }
    return false;
  }

  // A triangle whose box meets no gap lies in the union of the leaf boxes it meets, all of which
  // list it; so does a triangle inside one leaf box. Any other triangle is reached through the
  // leaf holding its corner nearest to its nearest point, which lies within the corner reach of
  // that point: the leaf and every node above it carry the reach.
  void setReaches(CompactMesh const& mesh, zo::vector<OctreeIterator> const& its) {
    int const nv = mesh.getNumVertices();
    float const* xyz = mesh.getVerticesRaw();
    int const* tris = mesh.getTrianglesRaw();
    if (nodes.empty() || numTriangles <= 0 || nv <= 0 || !xyz || !tris)
      return;

    // Node of the leaf holding each vertex inside its box; -1 when none does.
    zo::vector<int> leafOf(static_cast<size_t>(nv), -1);
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].voxel < 0)
        continue;
      int const* pts = its[i].getPoints();
      for (int k = 0, n = its[i].getNumPoints(); k < n; ++k) {
        int const v = pts[k];
        if ((unsigned)v < (unsigned)nv &&
            nodes[i].box.contains(xyz + 3 * static_cast<long long>(v)))
          leafOf[v] = static_cast<int>(i);
      }
    }

    zo::vector<double> own(nodes.size(), 0.0);
    for (int t = 0; t < numTriangles; ++t) {
      int const* tri = tris + 3 * static_cast<long long>(t);
      if (!cornersInRange(tri, nv))
        continue;
      int const l0 = leafOf[tri[0]], l1 = leafOf[tri[1]], l2 = leafOf[tri[2]];
      if (l0 >= 0 && l0 == l1 && l0 == l2)
        continue;
      Point const a = vertexAt(xyz, tri[0]), b = vertexAt(xyz, tri[1]), c = vertexAt(xyz, tri[2]);
      // A non-finite corner gives a non-finite distance and a degenerate triangle no coordinate:
      // neither is ever found, so neither needs a reach.
      if (!isFinite(a) || !isFinite(b) || !isFinite(c))
        continue;
      MeshCoord probe;
      if (!probe.project(t, xyz, tris, a))
        continue;
      if (l0 < 0 || l1 < 0 || l2 < 0) {
        exhaustive = true;
        return;
      }
      BoundingBox box;
      for (int e = 0; e < 3; ++e)
        box.include(xyz + 3 * static_cast<long long>(tri[e]));
      if (!meetsGap(box, xyz + 3 * static_cast<long long>(tri[0]),
                    xyz + 3 * static_cast<long long>(tri[1]),
                    xyz + 3 * static_cast<long long>(tri[2])))
        continue;
      double const e2 = std::fmax(zoLinear::distance2(a, b),
                                  std::fmax(zoLinear::distance2(b, c), zoLinear::distance2(c, a)));
      double const r = kCornerReach * std::sqrt(e2);
      for (int l : {l0, l1, l2})
        own[l] = std::fmax(own[l], r);
    }
    // Children follow their parent, so one backward pass gathers each subtree's largest reach.
    for (size_t i = nodes.size(); i-- > 0;) {
      double r = own[i];
      WalkNode const& n = nodes[i];
      for (int j = 0, nc = countChildBits(n.childMask); j < nc; ++j)
        r = std::fmax(r, nodes[n.firstChild + j].reach);
      nodes[i].reach = r;
    }
  }
};

// The one typed read of MeshClosestPoint's implementation pointer.
ClosestPointContext& contextOf(zo::ImplBase* context) {
  return *static_cast<ClosestPointContext*>(context);
}

} // namespace

// MeshClosestPoint --------------------------------------------------------------------------------

MeshClosestPoint::MeshClosestPoint(CompactMesh const& mesh, Octree const& octree,
                                   OctreeTris const& tris)
    : m_mesh(mesh), m_octree(octree), m_tris(tris),
      m_context(new ClosestPointContext(mesh, octree)), m_owns(true) {}

MeshClosestPoint::~MeshClosestPoint() {
  if (m_owns)
    delete m_context;
}

int MeshClosestPoint::getStamp() const {
  return static_cast<int>(contextOf(m_context).marks.stamp());
}

void MeshClosestPoint::setStamp(int stamp) {
  contextOf(m_context).marks.setStamp(static_cast<std::uint32_t>(stamp));
}

// Best-first over the nodes keyed by (box distance - reach). A child's key is never below its
// parent's (its box lies inside, its reach is no larger), so once the smallest pending key
// exceeds the best distance, every unvisited leaf's key does, and by the reach argument above no
// unexamined triangle is nearer. Keys are in double from the exact point; the allowance eps
// covers their rounding.
double MeshClosestPoint::compute(Point const& p, MeshCoord* coord) {
  ClosestPointContext& ctx = contextOf(m_context);
  double best2 = DBL_MAX;
  float const* xyz = m_mesh.getVerticesRaw();
  int const* tris = m_mesh.getTrianglesRaw();
  if (isFinite(p) && xyz && tris && !ctx.nodes.empty()) {
    double const eps = 0x1p-40 * (maxAbs(p) + ctx.scale);
    double best = kInf;
    double skip2 = kInf;
    VisitStamps& marks = ctx.marks;
    WalkNode const* nodes = ctx.nodes.data();
    zo::vector<WalkEntry>& heap = ctx.heap;
    heap.clear();
    heap.push_back(WalkEntry{boxDistance(nodes[0].box, p) - nodes[0].reach, 0});
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end());
      WalkEntry const e = heap.back();
      heap.pop_back();
      if (e.key > best + eps && !ctx.exhaustive)
        break;
      WalkNode const& n = nodes[e.node];
      if (n.voxel < 0) {
        for (int j = 0, nc = countChildBits(n.childMask); j < nc; ++j) {
          WalkNode const& ch = nodes[n.firstChild + j];
          heap.push_back(WalkEntry{boxDistance(ch.box, p) - ch.reach, n.firstChild + j});
          std::push_heap(heap.begin(), heap.end());
        }
        continue;
      }
      int const* row = nullptr;
      int const count = m_tris.getTriangles(n.voxel, row);
      for (int i = 0; i < count; ++i) {
        int const t = row[i];
        if (!marks.visit(t))
          continue;
        TriRecord const& r = ctx.records[static_cast<size_t>(t)];
        if (!r.inRange)
          continue;
        // The triangle's box is a cheap lower bound: most triangles of a leaf end here.
        if (triBoxDistance2(r, p) > skip2)
          continue;
        MeshCoord const c = meshTriClosestPt(xyz, tris, t, p);
        if (!c.valid())
          continue;
        double const d2 = zoLinear::distance2(p, c.evaluate(xyz, tris));
        if (d2 < best2) {
          best2 = d2;
          best = std::sqrt(d2);
          skip2 = (best + eps) * (best + eps);
          if (coord)
            *coord = c;
        }
      }
    }
  }
  double const result = std::sqrt(best2);
  ctx.marks.advance();
  return result;
}

// Vertex-based search -----------------------------------------------------------------------------

double meshClosestPoint(CompactMesh const& mesh, Octree const& octree, MeshAdjTris const& adjTris,
                        Point const& p, double edgeLength, double bound2,
                        BoundingBox const* vertexBoxes, MeshCoord* coord) {
  double best2 = bound2 >= 0.0 ? bound2 : 0.0;
  int const nv = mesh.getNumVertices();
  int const nt = mesh.getNumTriangles();
  float const* xyz = mesh.getVerticesRaw();
  int const* tris = mesh.getTrianglesRaw();
  if (!isFinite(p) || nv <= 0 || nt <= 0 || !xyz || !tris)
    return std::sqrt(best2);

  // An unreached vertex lies in an unvisited leaf, so farther than the stop distance; a triangle
  // with all corners unreached is then farther than (stop distance - its corner reach). A vertex
  // whose box is beyond the best distance is skipped: its triangles lie beyond it too. So the walk
  // stops once leaves are farther than best distance + the longest edge's corner reach.
  double const reach = edgeLength >= 0.0 ? kCornerReach * edgeLength : kInf;
  double const pScale = maxAbs(p);
  PointFlt const pf(p);
  double stop2 = floatBoxBound2(std::sqrt(best2) + reach, pScale);
  double skip2 = floatBoxBound2(std::sqrt(best2), pScale);

  zo::vector<int> vertexMark(static_cast<size_t>(nv), 0);
  zo::vector<int> triangleMark(static_cast<size_t>(nt), 0);
  int const* points = octree.getPointIndices();
  for (OctreeClosestIt it(octree, p); it.valid(); it.next()) {
    if (beyond(it.getDistance2(), stop2))
      break;
    OctreeIterator const leaf = it.get();
    for (int k = leaf.getPointBegin(), end = leaf.getPointEnd(); k < end; ++k) {
      int const v = points[k];
      if ((unsigned)v >= (unsigned)nv || vertexMark[v])
        continue;
      vertexMark[v] = 1;
      int const* around = nullptr;
      int const count = adjTris.getRow(v, around);
      double b2;
      if (vertexBoxes) {
        b2 = vertexBoxes[v].distance2(pf);
      } else {
        BoundingBox box;
        for (int j = 0; j < count; ++j) {
          int const t = around[j];
          if ((unsigned)t >= (unsigned)nt)
            continue;
          int const* tri = tris + 3 * static_cast<long long>(t);
          if (!cornersInRange(tri, nv))
            continue;
          for (int e = 0; e < 3; ++e)
            box.include(xyz + 3 * static_cast<long long>(tri[e]));
        }
        b2 = box.distance2(pf);
      }
      if (beyond(b2, skip2))
        continue;
      for (int j = 0; j < count; ++j) {
        int const t = around[j];
        if ((unsigned)t >= (unsigned)nt || triangleMark[t])
          continue;
        triangleMark[t] = 1;
        if (!cornersInRange(tris + 3 * static_cast<long long>(t), nv))
          continue;
        MeshCoord const c = meshTriClosestPt(xyz, tris, t, p);
        if (!c.valid())
          continue;
        double const d2 = zoLinear::distance2(p, c.evaluate(xyz, tris));
        if (d2 < best2) {
          if (coord)
            *coord = c;
          best2 = d2;
          stop2 = floatBoxBound2(std::sqrt(best2) + reach, pScale);
          skip2 = floatBoxBound2(std::sqrt(best2), pScale);
        }
      }
    }
  }
  return std::sqrt(best2);
}

double meshClosestPoint(CompactMesh const& mesh, Octree const& octree, MeshAdjTris const& adjTris,
                        Point const& p, MeshCoord* coord) {
  return meshClosestPoint(mesh, octree, adjTris, p, meshLongestEdge(mesh), DBL_MAX, nullptr, coord);
}

// Nearest vertex ----------------------------------------------------------------------------------

double meshClosestVertex2(CompactMesh const& mesh, Octree const& octree, Point const& p) {
  zoOS::StopWatch watch;
  int const nv = mesh.getNumVertices();
  float const* xyz = mesh.getVerticesRaw();
  double best2 = DBL_MAX;
  if (nv > 0 && xyz && isFinite(p)) {
    // A vertex lies in its leaf's box, so a leaf beyond the best distance holds none nearer.
    double const pScale = maxAbs(p);
    double stop2 = kInf;
    BitVector visited(nv);
    int const* points = octree.getPointIndices();
    for (OctreeClosestIt it(octree, p); it.valid(); it.next()) {
      if (beyond(it.getDistance2(), stop2))
        break;
      OctreeIterator const leaf = it.get();
      for (int k = leaf.getPointBegin(), end = leaf.getPointEnd(); k < end; ++k) {
        int const v = points[k];
        if ((unsigned)v >= (unsigned)nv || visited.test(v))
          continue;
        visited.set(v);
        double const d2 = zoLinear::distance2(p, vertexAt(xyz, v));
        if (d2 < best2) {
          best2 = d2;
          stop2 = floatBoxBound2(std::sqrt(best2), pScale);
        }
      }
    }
  }
  debugChannel().print("   meshClosestVertex: %f s\n", watch.clear());
  return best2;
}

} // namespace zoGeom
