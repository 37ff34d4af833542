// Ray tracers over a vertex octree and its triangle table: one ray, or four rays from one origin
// sharing one walk. Each cast walks the octree depth-first, children nearest first, and tests
// the triangles of every node it stops at (leaf rows, and gap lists where the table has them),
// each triangle once per cast by visit stamps. Cost per cast: the nodes the ray passes and their
// triangles.
//
// Departures from a plain walk, none of which changes an answer:
// - The single ray's walk prunes by distance in nearest mode: a node entered beyond the best hit
//   so far (with a slack of rounding size) holds no nearer hit, since every hit point lies in the
//   box of a stop that lists its triangle. The packet walk prunes the same way per ray.
// - Triangles are copied at construction as (c0, c1 - c0, c2 - c0) in float, the very operands
//   the ray/triangle test forms, so a test reads one record and gives the test's own result,
//   in the order the table's rows first name them, so that a leaf's records lie together.
//   A triangle with a corner outside the vertex array gets NaN operands: it never hits.

#include "Geometry/alg/spatial/zoGeomRayTracer.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

namespace {

// Room for the root plus seven pending siblings per level below it, as the landed walks size
// their stacks, so no octree overflows it.
constexpr int kStackCapacity = 7 * (Octree::MaxDepth - 1) + 1;

// The operands of the ray/triangle test for one triangle.
struct TriRecord {
  float c0[3], e1[3], e2[3];
};

// The operands of triangle k of the mesh; NaN for a corner outside the vertex array.
void layOut(float const* xyz, int const* tri, int V, int k, TriRecord& r) {
  int const a = tri[3 * k], b = tri[3 * k + 1], c = tri[3 * k + 2];
  if (static_cast<unsigned>(a) >= static_cast<unsigned>(V) ||
      static_cast<unsigned>(b) >= static_cast<unsigned>(V) ||
      static_cast<unsigned>(c) >= static_cast<unsigned>(V)) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 3; ++i)
      r.c0[i] = r.e1[i] = r.e2[i] = nan;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    r.c0[i] = xyz[3 * a + i];
    r.e1[i] = xyz[3 * b + i] - xyz[3 * a + i];
    r.e2[i] = xyz[3 * c + i] - xyz[3 * a + i];
  }
}

bool hasNaN(zoLinear::PointFlt const& o, zoLinear::Vector const& d) {
  return std::isnan(o.x) || std::isnan(o.y) || std::isnan(o.z) || std::isnan(d.x) ||
         std::isnan(d.y) || std::isnan(d.z);
}

// What both tracers hold of the mesh and the table. Triangles are renumbered in the order the
// rows (then the gap lists) first name them, and the records and rows follow that numbering, so
// the triangles of one leaf lie together in memory: a cast reads a few runs of records instead
// of scattered ones. Row entries outside [0, T) become -1, which the stamps refuse.
struct TraceData {
  TraceData(Octree const& o, OctreeTris const& t, CompactMesh const* mesh) : octree(&o), tris(&t) {
    if (t.hasGaps())
      gaps = &t;
    if (!mesh)
      return;
    int const T = mesh->getNumTriangles();
    zo::vector<int> id(static_cast<std::size_t>(T), -1);
    int next = 0;
    auto renumber = [&](ArrayOfSets const& sets, zo::vector<int>& out) {
      int const* e = sets.getElements();
      out.resize(static_cast<std::size_t>(sets.getNumElements()));
      for (int i = 0; i < sets.getNumElements(); ++i) {
        int const k = e[i];
        if (static_cast<unsigned>(k) >= static_cast<unsigned>(T)) {
          out[i] = -1;
          continue;
        }
        if (id[k] < 0)
          id[k] = next++;
        out[i] = id[k];
      }
    };
    renumber(t.getData(), rowItems);
    if (gaps)
      renumber(t.getGapData(), gapItems);
    records.resize(static_cast<std::size_t>(next));
    for (int k = 0; k < T; ++k)
      if (id[k] >= 0)
        layOut(mesh->getVerticesRaw(), mesh->getTrianglesRaw(), mesh->getNumVertices(), k,
               records[id[k]]);
    stamps.resize(next);
  }

  // The candidates of a stop (renumbered): its row or gap list; an empty table gives none.
  int items(OctreeIterator const& node, int const*& list) const {
    list = nullptr;
    int const* raw = nullptr;
    int n = 0;
    if (node.isLeaf()) {
      int const voxel = node.getVoxel();
      if (voxel < 0 || voxel >= tris->getNumVoxels())
        return 0;
      n = tris->getItems(voxel, raw);
      if (n > 0)
        list = rowItems.data() + (raw - tris->getData().getElements());
      return n;
    }
    if (!gaps || node.getNode() >= gaps->getGapData().getNumSets())
      return 0;
    n = gaps->getGapItems(node.getNode(), raw);
    if (n > 0)
      list = gapItems.data() + (raw - gaps->getGapData().getElements());
    return n;
  }

  Octree const* octree;
  OctreeTris const* tris;
  OctreeItemSets const* gaps = nullptr;
  zo::vector<int> rowItems, gapItems;
  zo::vector<TriRecord> records;
  VisitStamps stamps; // visit() refuses -1
};

class RayTracerImpl : public zo::ImplBase {
public:
  RayTracerImpl(Octree const& o, OctreeTris const& t, CompactMesh const* mesh) : data(o, t, mesh) {}

  bool intersect(zoLinear::PointFlt const& origin, zoLinear::Vector const& dir);

  struct Entry {
    OctreeIterator node;
    float enter;
  };

  TraceData data;
  double distance = FLT_MAX;
  bool findNearest = false;
  Entry stack[kStackCapacity];
};

bool RayTracerImpl::intersect(zoLinear::PointFlt const& origin, zoLinear::Vector const& dir) {
  distance = FLT_MAX;
  if (data.records.empty() || hasNaN(origin, dir))
    return false;
  Ray ray(origin, dir);
  double const* d = &ray.dir.x;
  float const* o = &ray.origin.x;
  // The pruning slack: well above the rounding of a box's float entry parameter.
  OctreeIterator const rootNode = data.octree->getRoot();
  BoundingBox const& root = rootNode.getBox();
  double reach = std::fabs(o[0]) + std::fabs(o[1]) + std::fabs(o[2]);
  for (int k = 0; k < 6; ++k)
    reach += std::fabs(root[k]);
  double const len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double const slack = len > 0.0 ? 1e-5 * reach / len : 0.0;
  int order[8];
  data.octree->getNodeOrdering(ray.dir, order);
  double const minT = zoLinear::epsilonTolFlt;
  bool hit = false;
  float bound = FLT_MAX;
  int top = 0;
  float enter;
  if (detail::raySlabsPass(o, ray.invDir, ray.slab, root.data(), bound, enter))
    stack[top++] = Entry{rootNode, enter};
  while (top > 0) {
    Entry const e = stack[--top];
    if (!(e.enter < bound))
      continue;
    int const* list = nullptr;
    int const n = data.items(e.node, list);
    for (int i = 0; i < n; ++i) {
      int const k = list[i];
      if (!data.stamps.visit(k))
        continue;
      TriRecord const& r = data.records[k];
      double t, u, v;
      if (!detail::twoSidedHit(
              detail::rayTriangleTerms(d, detail::rayTriangleEdges(o, r.c0, r.e1, r.e2)), t, u,
              v) ||
          !(t > minT))
        continue;
      hit = true;
      if (t < ray.t) {
        ray.t = t;
        ray.u = u;
        ray.v = v;
      }
      if (!findNearest) {
        data.stamps.advance();
        return true;
      }
      if (ray.t < distance)
        distance = ray.t;
      double const b = distance + slack;
      bound = b < FLT_MAX ? static_cast<float>(b) : FLT_MAX;
    }
    if (e.node.isLeaf())
      continue;
    for (int c = 7; c >= 0; --c) {
      OctreeIterator child = e.node;
      if (child.descend(order[c]) &&
          detail::raySlabsPass(o, ray.invDir, ray.slab, child.getBox().data(), bound, enter))
        stack[top++] = Entry{child, enter};
    }
  }
  data.stamps.advance();
  return hit;
}

class QuadRayTracerImpl : public zo::ImplBase {
public:
  QuadRayTracerImpl(Octree const& o, OctreeTris const& t, CompactMesh const* mesh)
      : data(o, t, mesh), walk(o) {
    walk.setGaps(data.gaps);
  }

  void intersect(QuadRay& packet);

  TraceData data;
  OctreeQuadRayIntersectIt walk;
};

void QuadRayTracerImpl::intersect(QuadRay& p) {
  if (data.records.empty())
    return;
  walk.reset(p, false);
  float const* o = &p.origin.x;
  bool const nearest = p.findNearest;
  for (; walk.valid(); walk.next()) {
    int const* list = nullptr;
    int const n = data.items(walk.get(), list);
    for (int i = 0; i < n; ++i) {
      int const k = list[i];
      if (!data.stamps.visit(k))
        continue;
      TriRecord const& r = data.records[k];
      detail::RayTriangleEdges const g = detail::rayTriangleEdges(o, r.c0, r.e1, r.e2);
      for (int j = 0; j < 4; ++j) {
        if (!nearest && (p.hitBits >> j & 1))
          continue;
        double t, u, v;
        if (!detail::twoSidedHit(detail::rayTriangleTerms(&p.dir[j].x, g), t, u, v) ||
            !(t > zoLinear::epsilonTol))
          continue;
        p.hitBits |= 1 << j;
        float const tf = static_cast<float>(t);
        if (tf < p.hitDist[j])
          p.hitDist[j] = tf;
      }
      if (!nearest && p.hitBits == 0xF) {
        data.stamps.advance();
        return;
      }
    }
  }
  data.stamps.advance();
}

// The rays of a packet without a NaN in origin or direction; the others meet nothing.
int finiteRays(QuadRay const& p) {
  int live = 0;
  for (int i = 0; i < 4; ++i)
    live |= hasNaN(p.origin, p.dir[i]) ? 0 : 1 << i;
  return live;
}

// The packet's slab test: bit i set when ray i is live and enters the box before its hit
// distance.
int quadRayBoxMask(QuadRay const& p, BoundingBox const& box, int live) {
  int mask = 0;
  float enter;
  for (int i = 0; i < 4; ++i) {
    if (!(live >> i & 1) || (!p.findNearest && (p.hitBits >> i & 1)))
      continue;
    if (detail::raySlabsPass(&p.origin.x, p.invDir[i], p.slab[i], box.data(), p.hitDist[i], enter))
      mask |= 1 << i;
  }
  return mask;
}

} // namespace

// QuadRay -------------------------------------------------------------------------------------

QuadRay::QuadRay(zoLinear::PointFlt const& o, zoLinear::VectorFlt const& d0,
                 zoLinear::VectorFlt const& d1, zoLinear::VectorFlt const& d2,
                 zoLinear::VectorFlt const& d3, bool nearest)
    : origin(o), findNearest(nearest) {
  zoLinear::VectorFlt const* d[4] = {&d0, &d1, &d2, &d3};
  meanDir = zoLinear::VectorFlt((((d0.x + d1.x) + d2.x) + d3.x) * 0.25f,
                                (((d0.y + d1.y) + d2.y) + d3.y) * 0.25f,
                                (((d0.z + d1.z) + d2.z) + d3.z) * 0.25f);
  for (int i = 0; i < 4; ++i) {
    dir[i] = zoLinear::Vector(*d[i]);
    for (int k = 0; k < 3; ++k) {
      invDir[i][k] = 1.0f / (*d[i])[k];
      bool const negative = invDir[i][k] < 0.0f; // a NaN takes the non-negative pair
      slab[i][2 * k] = negative ? k + 3 : k;
      slab[i][2 * k + 1] = negative ? k : k + 3;
    }
    hitDist[i] = FLT_MAX;
  }
}

void QuadRay::setBackfaceCullDistance(float distance) {
  zoGeom::setBackfaceCullDistance(static_cast<double>(distance));
}

// OctreeQuadRayIntersectIt --------------------------------------------------------------------

OctreeQuadRayIntersectIt::OctreeQuadRayIntersectIt(Octree const& octree)
    : m_order{0, 1, 2, 3, 4, 5, 6, 7}, m_octree(&octree), m_capacity(kStackCapacity),
      m_stack(new Entry[kStackCapacity]()) {}

OctreeQuadRayIntersectIt::OctreeQuadRayIntersectIt(Octree const& octree, QuadRay& ray)
    : OctreeQuadRayIntersectIt(octree) {
  reset(ray, false);
}

OctreeQuadRayIntersectIt::~OctreeQuadRayIntersectIt() { delete[] m_stack; }

void OctreeQuadRayIntersectIt::reset(QuadRay& ray, bool ordered) {
  m_ray = &ray;
  if (ordered)
    m_octree->getNodeOrdering(zoLinear::Vector(ray.meanDir), m_order);
  else
    for (int i = 0; i < 8; ++i)
      m_order[i] = i;
  m_count = 0;
  m_reporting = false;
  m_live = finiteRays(ray);
  push(m_octree->getRoot());
  if (m_count > 0 && !m_stack[0].node.isLeaf())
    advance();
}

void OctreeQuadRayIntersectIt::push(OctreeIterator const& node) {
  if (!m_ray || m_count >= m_capacity)
    return;
  int const mask = quadRayBoxMask(*m_ray, node.getBox(), m_live);
  if (mask != 0)
    m_stack[m_count++] = Entry{node, mask};
}

bool OctreeQuadRayIntersectIt::valid() const { return m_reporting || m_count > 0; }

OctreeIterator OctreeQuadRayIntersectIt::get() const {
  if (m_reporting)
    return m_reported.node;
  return m_count > 0 ? m_stack[m_count - 1].node : OctreeIterator();
}

void OctreeQuadRayIntersectIt::next() {
  if (valid())
    advance();
}

void OctreeQuadRayIntersectIt::setGaps(OctreeItemSets const* table) { m_gaps = table; }

// Pops the current leaf, then expands inner nodes until a leaf is on top or the stack is empty;
// in gap mode an inner node with a gap list is reported after its children are pushed.
void OctreeQuadRayIntersectIt::advance() {
  if (m_reporting)
    m_reporting = false;
  else if (m_count > 0 && m_stack[m_count - 1].node.isLeaf())
    --m_count;
  while (m_count > 0) {
    Entry const e = m_stack[m_count - 1];
    if (e.node.isLeaf())
      return;
    --m_count;
    for (int i = 7; i >= 0; --i) {
      OctreeIterator child = e.node;
      if (child.descend(m_order[i]))
        push(child);
    }
    if (m_gaps && e.node.getNode() < m_gaps->getGapData().getNumSets() &&
        m_gaps->getNumGapItems(e.node.getNode()) > 0) {
      m_reported = e;
      m_reporting = true;
      return;
    }
  }
}

// RayTracer -----------------------------------------------------------------------------------

RayTracer::RayTracer(Octree const& octree, OctreeTris const& tris, CompactMesh const* mesh)
    : m_impl(new RayTracerImpl(octree, tris, mesh)) {}
RayTracer::~RayTracer() { delete m_impl; }
void RayTracer::setFindNearestHit(bool nearest) {
  static_cast<RayTracerImpl*>(m_impl)->findNearest = nearest;
}
bool RayTracer::intersect(zoLinear::PointFlt const& origin, zoLinear::Vector const& dir) {
  return static_cast<RayTracerImpl*>(m_impl)->intersect(origin, dir);
}
double RayTracer::intersectionDist() const {
  return static_cast<RayTracerImpl const*>(m_impl)->distance;
}

// QuadRayTracer -------------------------------------------------------------------------------

QuadRayTracer::QuadRayTracer(Octree const& octree, OctreeTris const& tris, CompactMesh const* mesh)
    : m_impl(new QuadRayTracerImpl(octree, tris, mesh)) {}
QuadRayTracer::~QuadRayTracer() { delete m_impl; }
void QuadRayTracer::intersect(QuadRay& ray) {
  static_cast<QuadRayTracerImpl*>(m_impl)->intersect(ray);
}

} // namespace zoGeom
