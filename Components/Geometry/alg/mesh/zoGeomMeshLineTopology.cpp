// Boundary line topology: regions of close boundaries, twin pairs, edges, vertices, orientation.
//
// Cost: the line proximity search, then a pass over the close lines of every point for the
// regions; the later stages are linear in the points of the matched ranges, plus logarithmic
// map work per region.
//
// Choices and departures:
// - compute starts from a clean state (regions, cached counts, proximity search, bits).
// - The input contract is checked; a broken one makes compute return false with no regions.
// - A nearest-point lookup that finds nothing (-1) casts no vote, adds nothing to a score, and
//   an edge end left unplaced takes the end of its region's domain at its vertex.
// - A score that is not a finite number (coincident points) ranks last.
// - The regions of a vertex are taken in the order the regions are met, boundary by boundary.
// - The octree and line table stay referenced while the proximity search that reads them lives.

#include "Geometry/alg/mesh/zoGeomMeshLineTopology.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "Geometry/alg/mesh/zoGeomMeshCache.h"
#include "Geometry/alg/mesh/zoGeomMeshLineProximity.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"

namespace zoGeom {

using Region = MeshLineTopology::ProximityRegion;
using RegionList = zo::list<Region>;
using zoUtil::CircularRange;

// Holds the state that the stages share: each stage reads and changes the per-boundary region
// lists in place, and the builder and placer classes below work through a pointer to this object.
// Regions are list nodes, so the addresses kept in twin, next, prev, edges and vertices survive
// sorting, splicing and the removal of other regions. Strips and vertex coordinates are read
// straight from the mesh, which must therefore outlive this object and stay unchanged.
class MeshLineTopology::TopologyImpl : public zo::ImplBase {
public:
  explicit TopologyImpl(CompactMesh const& m);
  // The member references to the octree and line table are released after this body, so the search
  // goes before the data it points to.
  ~TopologyImpl() override { delete proximity; }

  void reset();
  int size(int b) const { return lineStrips.getRowLength(b); }
  int pointVertex(int b, int k) const { return lineStrips.getRow(b)[k]; }
  zoLinear::Point pos(int v) const {
    return zoLinear::Point(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]);
  }
  // The close lines of v as a run of the flat list.
  void closeRun(int v, int const*& begin, int const*& end) const;
  // Visits the regions boundary by boundary in list order. The callback must not erase regions,
  // since the loops hold iterators into the lists; callers that remove pairs collect them first.
  template <class F> void forEachRegion(F&& f) {
    for (RegionList& list : regions)
      for (Region& r : list)
        f(r);
  }

  // Stages 1 to 3.
  void buildProximity(double tol);
  int closestStripPoint(int v, int b) const;
  void collectProximityRegions();
  void scanBoundaryProximity(int b, zo::vector<RegionList>& lists, zo::vector<int>& touched);
  void addCandidate(RegionList& list, Region const& candidate);
  bool mergeRegion(Region& into, Region const& from);
  void normalizeRegionRanges(Region& r);
  void pairTwinRegions();
  bool isMutualTwin(Region const& r, Region const& s) const;
  void linkTwins(Region& r, Region& s);

  CompactMesh const* mesh;
  MeshSequence const& lineStrips;
  SimpleMeshCache cache;
  float const* vertices;
  MeshLineProximity* proximity = nullptr;
  zo::Reference<Octree> octree;
  zo::Reference<OctreeLines> octreeLines;
  // For each vertex, the strip it lies on and, in vertexIndex, its position within that strip. On
  // a valid mesh each vertex lies on exactly one strip, once, so the two arrays invert
  // pointVertex.
  Array<int> vertexBoundary;
  Array<int> vertexIndex;
  zo::vector<RegionList> regions;
  // Edge and vertex counts are cached on the first request after compute; -1 means not counted
  // yet.
  int numEdges = -1;
  int numVertices = -1;
  // One bit per boundary. Two boundaries joined by a twin pair have different bits exactly when
  // the pair is twinReversed, provided computeOrientation succeeded.
  BitVector orientation;
  // The input contract holds.
  bool valid = false;
  // compute has run on a valid mesh.
  bool computed = false;
  // Visit stamps of the boundary scan; unsigned so that they wrap.
  zo::vector<unsigned> stamps;
  unsigned stamp = 1;
};

namespace {

// Serves both as the starting value of minimum searches and as the worst score a region can have.
double const kHuge = DBL_MAX;

// Arc lengths along one boundary, the closing segment excluded.
class BoundaryLength : public zo::ReferenceCount {
public:
  BoundaryLength(MeshLineTopology::TopologyImpl* i, int b) : impl(i), boundary(b) {}
  ~BoundaryLength() override = default;

  // Stores at i the length of the path from point 0 to point i. Segments of length 1, 2 and 3 give
  // 0, 1, 3, 6 and a total of 6.
  void computeBoundaryLength() {
    int const n = impl->size(boundary);
    cumulative.resize(n);
    total = 0.0;
    if (n > 0)
      cumulative[0] = 0.0;
    for (int i = 1; i < n; ++i) {
      double const d = zoLinear::distance(impl->pos(impl->pointVertex(boundary, i - 1)),
                                          impl->pos(impl->pointVertex(boundary, i)));
      cumulative[i] = total + d;
      total += d;
    }
  }

  double rangeLength(CircularRange const& r) const {
    if (r.isWhole())
      return total;
    if (r.isEmpty())
      return 0.0;
    if (r.start <= r.end)
      return cumulative[r.end] - cumulative[r.start];
    // The range wraps past the last point, so the part it leaves out is taken off the total. With
    // lengths 0, 1, 3, 6 the range from 3 to 1 gives 6 - (6 - 1) = 1: the step from point 3 to
    // point 0 counts nothing, and point 0 to point 1 counts 1.
    return total - (cumulative[r.start] - cumulative[r.end]);
  }

  MeshLineTopology::TopologyImpl* impl;
  int boundary;
  Array<double> cumulative;
  double total = 0.0;
};

// Classes of reference slots that all refer to one object; the first slot's object survives.
template <class T> class SlotUnifier {
public:
  using Slot = zo::Reference<T>*;
  using Class = zo::list<Slot>;

  SlotUnifier() = default;
  // Frees the class lists only; the slots belong to regions and edges, and those must stay in
  // place while the unifier is in use.
  ~SlotUnifier() {
    for (Class* c : classes)
      delete c;
  }
  SlotUnifier(SlotUnifier const&) = delete;
  SlotUnifier& operator=(SlotUnifier const&) = delete;

  // Makes every slot in b's class refer to a's object and moves those slots into a's class. Since
  // whole classes move, earlier joins carry over: joining 1 with 2, 3 with 4 and then 2 with 3
  // leaves all four slots on the object of slot 1.
  void unify(Slot a, Slot b) {
    Class* ca = classOf(a);
    Class* cb = classOf(b);
    // Slots already joined must stop here, because the code below walks and then deletes b's class
    // while appending to a's.
    if (ca == cb)
      return;
    for (Slot s : *cb) {
      *s = *a;
      ca->push_back(s);
      classOfSlot[s] = ca;
    }
    // The class has to leave the set before it is deleted, or the destructor would delete it a
    // second time.
    classes.erase(cb);
    delete cb;
  }

private:
  // A slot seen for the first time starts a class of its own with that one slot in it.
  Class* classOf(Slot s) {
    auto it = classOfSlot.find(s);
    if (it != classOfSlot.end())
      return it->second;
    Class* c = new Class(1, s);
    classes.insert(c);
    classOfSlot.emplace(s, c);
    return c;
  }

  zo::map<Slot, Class*> classOfSlot;
  zo::set<Class*> classes;
};

// Stage 4: ranking, claiming, edges and vertices.
class EdgeBuilder {
public:
  explicit EdgeBuilder(MeshLineTopology::TopologyImpl* i) : impl(i) {}

  // The order matters. List positions must exist before the first removal, and lengths before
  // scoring and dropping. The rings are linked after the last removal, so that next and prev
  // cannot point at an erased region, and after the sort, so that they follow the boundary.
  void buildEdgesAndVertices(double tol) {
    indexLists();
    computeBoundaryLengths();
    scoreRegions();
    dropShortPairs(tol);
    buildClaimQueue();
    claimRegions(tol);
    markCircularPairs();
    sortRegionsByDomain();
    linkRegionRings();
    {
      // One unifier serves both calls, so a join between neighbours also reaches the twin ends
      // that were unified when the vertices were created.
      SlotUnifier<MeshLineTopology::Vertex> vertexUnifier;
      createEdgesAndVertices(vertexUnifier);
      joinCloseVertices(tol, vertexUnifier);
    }
    // Points are shared last because the test compares vertex identity, which is settled only once
    // the vertex joins are done.
    SlotUnifier<MeshLineTopology::Point> pointUnifier;
    sharePoints(pointUnifier);
  }

private:
  double length(int b, CircularRange const& r) const { return lengths[b]->rangeLength(r); }

  void indexLists() {
    for (RegionList& list : impl->regions)
      for (auto it = list.begin(); it != list.end(); ++it)
        listPositions.emplace(&*it, it);
  }

  void computeBoundaryLengths() {
    int const n = static_cast<int>(impl->regions.size());
    lengths.reserve(n);
    for (int b = 0; b < n; ++b) {
      lengths.emplace_back(new BoundaryLength(impl, b));
      lengths.back()->computeBoundaryLength();
    }
  }

  // The score is the largest squared distance from a point of the faced range to its closest point
  // on the region's own boundary, divided by the length of that range; lower is better. A largest
  // squared gap of 0.04 over length 2 scores 0.02. Twins share the score computed for whichever is
  // met first, and a range of one point keeps the worst score.
  void scoreRegions() {
    impl->forEachRegion([&](Region& r) {
      if (r.scored)
        return;
      CircularRange const& g = r.ranges.front();
      double score = kHuge;
      if (g.count() > 1) {
        double maxGap = 0.0;
        int const n = g.count();
        for (int s = 0; s < n; ++s) {
          int const w = impl->pointVertex(r.otherBoundary, (g.start + s) % g.size);
          int const c = impl->closestStripPoint(w, r.boundary);
          if (c < 0)
            continue;
          maxGap = std::max(maxGap, zoLinear::distance2(impl->pos(w), impl->pos(c)));
        }
        score = maxGap / length(r.otherBoundary, g);
        // The negated test also catches NaN, as from 0 / 0 on a range of zero length. A NaN score
        // would break the ordering that the queue sort depends on.
        if (!(score <= kHuge))
          score = kHuge;
      }
      r.score = score;
      r.twin->score = score;
      r.scored = true;
      r.twin->scored = true;
    });
  }

  // A pair goes when the stretch faced on either boundary is shorter than 2 * tol: with tol 0.1,
  // lengths 0.15 and 3 drop the pair. The pairs are gathered first because removal would erase the
  // node being visited.
  void dropShortPairs(double tol) {
    zo::set<Region*> marked;
    zo::vector<Region*> pairs;
    impl->forEachRegion([&](Region& r) {
      if (marked.count(&r))
        return;
      Region* t = r.twin;
      double const l1 = length(r.boundary, t->ranges.front());
      double const l2 = length(t->boundary, r.ranges.front());
      if (2.0 * tol > l1 || 2.0 * tol > l2) {
        // Marking both twins enters the pair once. A second entry would make removePair read a
        // region that is already destroyed.
        marked.insert(&r);
        marked.insert(t);
        pairs.push_back(&r);
      }
    });
    for (Region* r : pairs)
      removePair(r);
  }

  // Erases both regions of a pair from the claim queue and from their boundary lists, which
  // destroys them; the caller's pointers to either are dead afterwards. They leave together so
  // that no remaining region has a twin that is gone.
  void removePair(Region* r) {
    Region* t = r->twin;
    for (Region* x : {r, t}) {
      auto q = queuePositions.find(x);
      // A region may be absent from the queue: short pairs are dropped before it is filled,
      // circular marking runs after it is empty, and a claimed region has already left it.
      if (q != queuePositions.end()) {
        queue.erase(q->second);
        queuePositions.erase(q);
      }
    }
    for (Region* x : {r, t}) {
      auto p = listPositions.find(x);
      if (p == listPositions.end())
        continue;
      auto it = p->second;
      listPositions.erase(p);
      impl->regions[it->boundary].erase(it);
    }
  }

  // Orders all regions by rising score, so the closest matches claim first, and records each queue
  // position after the sort. Every boundary that has points starts out entirely free.
  void buildClaimQueue() {
    impl->forEachRegion([&](Region& r) { queue.push_back(&r); });
    queue.sort([](Region const* a, Region const* b) { return a->score < b->score; });
    for (auto it = queue.begin(); it != queue.end(); ++it)
      queuePositions.emplace(*it, it);
    free.resize(impl->regions.size());
    for (std::size_t b = 0; b < free.size(); ++b) {
      int const n = impl->size(static_cast<int>(b));
      if (n > 0)
        free[b].push_back(CircularRange::whole(n));
    }
  }

  // A region claims the stretch of its own boundary that its twin faces, so the two regions of a
  // pair are tested separately, each against its own boundary's free ranges.
  bool tryClaim(Region const& r, double tol) const {
    CircularRange const& faced = r.twin->ranges.front();
    int sum = 0;
    for (CircularRange const& f : free[r.boundary]) {
      CircularRange const x = f.intersect(faced);
      if (!x.isEmpty())
        sum += x.count();
    }
    if (sum == 0)
      return false;
    int const n = impl->size(r.boundary);
    return length(r.boundary, CircularRange(0, sum - 1, n)) > 2.0 * tol;
  }

  // Greedy claiming: a region that succeeds takes its stretch out of the free ranges, so later
  // regions with worse scores must manage with what is left. Each turn takes at least the front
  // region off the queue; for a failed claim this relies on removePair finding it in
  // queuePositions, without which the loop would not end.
  void claimRegions(double tol) {
    while (!queue.empty()) {
      Region* r = queue.front();
      if (tryClaim(*r, tol)) {
        zoUtil::subtract(free[r->boundary], r->twin->ranges.front());
        queuePositions.erase(r);
        queue.pop_front();
      } else {
        removePair(r);
      }
    }
  }

  // When a region and its twin both cover their whole boundaries, the first such pair in the list
  // is kept as a closed edge, and the boundary's other regions leave together with their twins.
  void markCircularPairs() {
    for (RegionList& list : impl->regions) {
      Region* keep = nullptr;
      for (Region& r : list)
        if (r.domain.isWhole() && r.twin->domain.isWhole()) {
          keep = &r;
          break;
        }
      if (!keep)
        continue;
      keep->circular = true;
      keep->twin->circular = true;
      // Collected before removal because removePair erases from this very list. A region and its
      // twin lie on different boundaries, so no pair can appear here twice.
      zo::vector<Region*> others;
      for (Region& r : list)
        if (&r != keep)
          others.push_back(&r);
      for (Region* r : others)
        removePair(r);
    }
  }

  // Orders the regions by where they start along the boundary, which is what makes list neighbours
  // into boundary neighbours for linkRegionRings.
  void sortRegionsByDomain() {
    for (RegionList& list : impl->regions)
      list.sort([](Region const& a, Region const& b) {
        if (a.domain.start != b.domain.start)
          return a.domain.start < b.domain.start;
        return a.domain.count() < b.domain.count();
      });
  }

  // The last region links back to the first, as the boundaries are treated as closed. A lone
  // region becomes its own next and prev, which later passes test for.
  void linkRegionRings() {
    for (RegionList& list : impl->regions) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        auto nx = std::next(it);
        Region* n = nx == list.end() ? &list.front() : &*nx;
        it->next = n;
        n->prev = &*it;
      }
    }
  }

  static void createEdge(Region& r) {
    r.edge = new MeshLineTopology::Edge(&r);
    r.edge->firstPoint = new MeshLineTopology::Point();
    r.edge->secondPoint = new MeshLineTopology::Point();
  }

  // Creates the edges of a region and its twin together, so the twin's later visit returns at
  // once. Other regions start with four separate vertices that are unified into two, one for each
  // end of the pair.
  void createEdgesAndVertices(SlotUnifier<MeshLineTopology::Vertex>& u) {
    impl->forEachRegion([&](Region& r) {
      if (r.edge)
        return;
      Region& t = *r.twin;
      createEdge(r);
      createEdge(t);
      if (r.circular) {
        // A circular edge starts and ends at the same point and has no vertices.
        r.edge->firstPoint = r.edge->secondPoint;
        t.edge->firstPoint = t.edge->secondPoint;
        return;
      }
      r.firstVertex = new MeshLineTopology::Vertex(&r);
      r.secondVertex = new MeshLineTopology::Vertex(&r);
      t.firstVertex = new MeshLineTopology::Vertex(&t);
      t.secondVertex = new MeshLineTopology::Vertex(&t);
      // twinReversed means that both stretches run the same way in space, so first meets first.
      // Otherwise they run against each other, and the first end of one lies opposite the second
      // end of the other.
      if (r.twinReversed) {
        u.unify(&r.firstVertex, &t.firstVertex);
        u.unify(&r.secondVertex, &t.secondVertex);
      } else {
        u.unify(&r.firstVertex, &t.secondVertex);
        u.unify(&r.secondVertex, &t.firstVertex);
      }
    });
  }

  // Joins the end of a region to the start of the next one along the boundary when the stretches
  // their twins face there overlap, or when the path between them is shorter than tol. If one
  // stretch ends at point 10 and the next starts at point 12, the length from 10 to 12 decides.
  void joinCloseVertices(double tol, SlotUnifier<MeshLineTopology::Vertex>& u) {
    impl->forEachRegion([&](Region& q) {
      if (q.circular)
        return;
      Region* r = q.next;
      if (r == &q)
        return;
      // Comparing only the facing halves keeps the two junctions apart when a boundary has just
      // two regions, each being the other's next.
      CircularRange const a = q.twin->ranges.front().secondHalf();
      CircularRange const c = r->twin->ranges.front().firstHalf();
      bool join = !a.intersect(c).isEmpty();
      if (!join)
        join = length(q.boundary, CircularRange(a.end, c.start, a.size)) < tol;
      if (join)
        u.unify(&q.secondVertex, &r->firstVertex);
    });
  }

  // Neighbouring edges that meet in one vertex also share one point object, so they end at the
  // same boundary point once it is placed.
  void sharePoints(SlotUnifier<MeshLineTopology::Point>& u) {
    impl->forEachRegion([&](Region& p) {
      if (p.circular)
        return;
      Region* q = p.next;
      if (q != &p && q->firstVertex == p.secondVertex)
        u.unify(&p.edge->secondPoint, &q->edge->firstPoint);
    });
  }

  MeshLineTopology::TopologyImpl* impl;
  zo::vector<zo::Reference<BoundaryLength>> lengths;
  zo::map<Region*, zo::list<Region*>::iterator> queuePositions;
  zo::list<Region*> queue;
  // For each boundary, the ranges of points that no region has claimed yet.
  zo::vector<zo::vector<CircularRange>> free;
  // Where each region sits in its boundary's list, so that a pair can leave directly.
  zo::unordered_map<Region*, RegionList::iterator> listPositions;
};

// Stage 5: edge ends and vertex positions.
class VertexPlacer {
public:
  explicit VertexPlacer(MeshLineTopology::TopologyImpl* i) : impl(i) {}

  // Places the edge ends first, then averages them into vertex positions. Each region contributes
  // both of its ends, so a point shared by two neighbouring edges counts twice in the mean.
  void placeVertices(double tol) {
    collectVertexRegions();
    computeVertexSpans();
    zo::unordered_set<MeshLineTopology::Point*> placed;
    impl->forEachRegion([&](Region& r) {
      if (r.circular) {
        r.edge->firstPoint->boundary = r.boundary;
        r.edge->firstPoint->index = 0;
        return;
      }
      for (bool first : {true, false}) {
        MeshLineTopology::Point* p = (first ? r.edge->firstPoint : r.edge->secondPoint).get();
        // A shared point is placed once, by the first region that reaches it. Its index suits both
        // edges because points are shared only between neighbours on the same boundary.
        if (placed.insert(p).second)
          placePoint(r, first, p, tol);
      }
    });
    impl->forEachRegion([&](Region& r) {
      if (r.circular)
        return;
      r.firstVertex->addEdgePoint(
          impl->pos(impl->pointVertex(r.boundary, r.edge->firstPoint->index)));
      r.secondVertex->addEdgePoint(
          impl->pos(impl->pointVertex(r.boundary, r.edge->secondPoint->index)));
    });
  }

private:
  struct Info {
    zo::vector<Region*> regions; // distinct, in the order met
    zo::vector<std::pair<int, CircularRange>> spans;

    // Finds or adds the span of boundary b. The pointer holds only until a later call adds another
    // span, which may move the vector's storage.
    CircularRange* span(int b) {
      for (auto& s : spans)
        if (s.first == b)
          return &s.second;
      spans.emplace_back(b, CircularRange());
      return &spans.back().second;
    }
  };

  // Lists the regions that touch each vertex. A region with both ends at one vertex is entered
  // once, and a circular region has no vertices to enter.
  void collectVertexRegions() {
    impl->forEachRegion([&](Region& r) {
      for (MeshLineTopology::Vertex* v : {r.firstVertex.get(), r.secondVertex.get()}) {
        if (!v)
          continue;
        zo::vector<Region*>& list = info[v].regions;
        if (std::find(list.begin(), list.end(), &r) == list.end())
          list.push_back(&r);
      }
    });
  }

  // Narrows the span to its overlap with s; a negative start marks a span not set yet. If the two
  // are disjoint, the shorter of the two gaps between them, end points included, becomes the span.
  // On 100 points, 10..20 and 30..40 leave 20..30 with 11 points rather than 40..10 with 71.
  static void meetSpan(CircularRange& span, CircularRange const& s) {
    if (span.start < 0) {
      span = s;
      return;
    }
    CircularRange const x = span.intersect(s);
    if (!x.isEmpty()) {
      span = x;
      return;
    }
    CircularRange const g1(span.end, s.start, s.size);
    CircularRange const g2(s.end, span.start, s.size);
    span = g1.count() < g2.count() ? g1 : g2;
  }

  // For each vertex and boundary, meets the halves of the region domains that end at the vertex.
  // The result is the stretch of that boundary in which placePoint looks for a junction.
  void computeVertexSpans() {
    for (auto& entry : info) {
      MeshLineTopology::Vertex* v = entry.first;
      Info& in = entry.second;
      for (Region* r : in.regions) {
        CircularRange* span = in.span(r->boundary);
        if (r->circular) {
          meetSpan(*span, r->domain);
          continue;
        }
        if (r->firstVertex.get() == v)
          meetSpan(*span, r->domain.firstHalf());
        if (r->secondVertex.get() == v)
          meetSpan(*span, r->domain.secondHalf());
      }
    }
  }

  // atFirst: the point at the domain's start, at r's first vertex.
  void placePoint(Region& r, bool atFirst, MeshLineTopology::Point* p, double tol) {
    Info& in = info[(atFirst ? r.firstVertex : r.secondVertex).get()];
    int index = -1;
    // Regions reach a vertex together with their twins, so their number is even: 2 is the plain
    // end of a single pair, while 4 or more form a junction that needs the search below.
    if (in.regions.size() / 2 == 1) {
      CircularRange const& front = r.ranges.front();
      CircularRange const& back = r.ranges.back();
      int k;
      // Picks the point of the other boundary opposite this end. For a faced range 5..9, the first
      // end takes 5 if the twin is reversed and 9 if not; the second end takes the other one. The
      // closest point on this boundary then becomes the edge end.
      if (atFirst)
        k = r.twinReversed ? front.start : back.end;
      else
        k = r.twinReversed ? back.end : front.start;
      int const c = impl->closestStripPoint(impl->pointVertex(r.otherBoundary, k), r.boundary);
      if (c >= 0)
        index = impl->vertexIndex[c];
    } else {
      CircularRange const span = *in.span(r.boundary);
      zo::vector<int> others;
      for (Region* x : in.regions)
        if (x->boundary != r.boundary &&
            std::find(others.begin(), others.end(), x->boundary) == others.end())
          others.push_back(x->boundary);
      // At a junction, takes the point of the span with the smallest sum of squared distances to
      // the closest points on the other boundaries that meet there. Of equal sums the first along
      // the span wins.
      double bestCost = kHuge;
      int const n = span.start < 0 ? 0 : span.count();
      for (int s = 0; s < n; ++s) {
        int const i = (span.start + s) % span.size;
        int const w = impl->pointVertex(r.boundary, i);
        zoLinear::Point const pw = impl->pos(w);
        double cost = 0.0;
        for (int o : others) {
          int const c = impl->closestStripPoint(w, o);
          // A boundary with no point close to w adds a fixed amount, so that its absence does not
          // count as a perfect match.
          cost += c < 0 ? 2.0 * tol : zoLinear::distance2(pw, impl->pos(c));
        }
        if (cost < bestCost) {
          bestCost = cost;
          index = i;
        }
      }
    }
    if (index < 0)
      index = atFirst ? r.domain.start : r.domain.end;
    p->boundary = r.boundary;
    p->index = index;
  }

  MeshLineTopology::TopologyImpl* impl;
  zo::unordered_map<MeshLineTopology::Vertex*, Info> info;
};

// Stage 6: a breadth-first two-colouring of the boundaries by their twin pairs.
class OrientationBuilder {
public:
  explicit OrientationBuilder(MeshLineTopology::TopologyImpl* i) : impl(i), o(i->orientation) {}

  // Gives each boundary a bit such that, with the marked ones flipped, twins run in opposite
  // directions. Returns false when the pairs contradict each other; the edges and vertices built
  // earlier remain.
  bool computeOrientation() {
    int const n = static_cast<int>(impl->regions.size());
    o.resize(n);
    o.clearAll();
    if (n == 1)
      return true;
    buildTwinMap();
    if (!checkConsistentReversal())
      return false;
    visited.resize(n);
    queue.resize(n);
    for (int i = 0; i < n; ++i)
      if (!visited.test(i) && !propagateOrientation(i))
        return false;
    // Inverting every bit keeps the relation within each pair, so the smaller set can be the one
    // marked: 3 of 5 set becomes 2 of 5, while 2 of 4 stays.
    if (o.count() > n / 2)
      o.invert();
    return true;
  }

private:
  void buildTwinMap() {
    impl->forEachRegion([&](Region& r) { twinMap[r.boundary][r.otherBoundary].push_back(&r); });
  }

  // All pairs between the same two boundaries must agree on reversal. This is what lets
  // propagateOrientation look at the front region alone.
  bool checkConsistentReversal() const {
    for (auto const& b : twinMap)
      for (auto const& c : b.second)
        for (Region const* r : c.second)
          if (r->twinReversed != c.second.front()->twinReversed)
            return false;
    return true;
  }

  // Spreads the bits from boundary s to every boundary reachable through twin pairs. A boundary is
  // marked visited as it is queued, so it enters once and n slots are enough; tail is the index of
  // the last entry, hence the inclusive loop test.
  bool propagateOrientation(int s) {
    visited.set(s);
    int head = 0;
    int tail = 0;
    queue[0] = s;
    while (head <= tail) {
      int const b = queue[head++];
      bool const f = o.test(b);
      auto found = twinMap.find(b);
      if (found == twinMap.end())
        continue;
      for (auto const& entry : found->second) {
        int const c = entry.first;
        // Bits must be equal for a pair that is not reversed and differ for a reversed one. An
        // unvisited boundary still has a clear bit, so setting it resolves a mismatch; a mismatch
        // with a visited one closes a contradictory cycle, such as three boundaries joined by
        // three reversed pairs.
        bool const consistent = (f == o.test(c)) == !entry.second.front()->twinReversed;
        if (visited.test(c)) {
          if (!consistent)
            return false;
          continue;
        }
        if (!consistent)
          o.set(c);
        visited.set(c);
        queue[++tail] = c;
      }
    }
    return true;
  }

  MeshLineTopology::TopologyImpl* impl;
  BitVector& o;
  zo::map<int, zo::map<int, zo::list<Region*>>> twinMap;
  BitVector visited;
  Array<int> queue;
};

} // namespace

// ---- TopologyImpl ----

MeshLineTopology::TopologyImpl::TopologyImpl(CompactMesh const& m)
    : mesh(&m), lineStrips(m.getLineStrips()), vertices(m.getVerticesRaw()) {
  int const nv = m.getNumVertices();
  int const ns = lineStrips.getNumRows();
  int const np = lineStrips.getNumPoints();
  vertexBoundary.resize(nv);
  vertexIndex.resize(nv);
  // -1 marks a vertex that no strip has used yet, so a value of 0 or more found during the walk
  // reveals a duplicate.
  std::fill(vertexBoundary.data(), vertexBoundary.data() + nv, -1);
  regions.reserve(ns);
  valid = np == nv;
  int total = 0;
  for (int i = 0; i < ns && valid; ++i) {
    int const len = lineStrips.getLengths()[i];
    // Comparing with the points that remain avoids an overflowing sum and keeps the row from being
    // read past the end of the point array.
    if (len < 0 || len > np - total) {
      valid = false;
      break;
    }
    int const* row = lineStrips.getPoints() + total;
    for (int k = 0; k < len; ++k) {
      int const v = row[k];
      if (v < 0 || v >= nv || vertexBoundary[v] >= 0) {
        valid = false;
        break;
      }
      vertexBoundary[v] = i;
      vertexIndex[v] = k;
    }
    total += len;
  }
  // With no vertex repeated, a total equal to the vertex count means that every vertex is on a
  // strip, and vertexBoundary can be used as an index without a check.
  valid = valid && total == nv;
  MeshLine const* lines = m.getLines();
  for (int l = 0, nl = m.getNumLines(); l < nl && valid; ++l)
    valid = lines[l].v0 >= 0 && lines[l].v0 < nv && lines[l].v1 >= 0 && lines[l].v1 < nv;
}

// The search is deleted before the octree and line table it points to are released. Clearing the
// lists destroys the regions that earlier edges and vertices refer to, so objects a caller kept
// from a previous compute must not be used again.
void MeshLineTopology::TopologyImpl::reset() {
  delete proximity;
  proximity = nullptr;
  octree = nullptr;
  octreeLines = nullptr;
  regions.clear();
  computed = false;
  numEdges = -1;
  numVertices = -1;
  orientation.resize(0);
}

// Gives an empty run, both pointers null, when there is no proximity search or v has no set. The
// last set has no following start, so it ends at the element count.
void MeshLineTopology::TopologyImpl::closeRun(int v, int const*& begin, int const*& end) const {
  begin = end = nullptr;
  if (!proximity)
    return;
  ArrayOfSets const& sets = proximity->closeLines;
  if (v < 0 || v >= sets.getNumSets())
    return;
  int const* starts = sets.getStarts();
  int const* elements = sets.getElements();
  begin = elements + starts[v];
  end = elements + (v + 1 < sets.getNumSets() ? starts[v + 1] : sets.getNumElements());
}

void MeshLineTopology::TopologyImpl::buildProximity(double tol) {
  octree = cache.getOctree(*mesh, 32);
  octreeLines = cache.getOctreeLines(*mesh);
  proximity = new MeshLineProximity(*mesh, *octree, *octreeLines);
  proximity->compute(tol);
}

// Returns a mesh vertex, not a position on the strip; callers convert it with vertexIndex. It
// tries both ends of each line close to v whose first vertex is on strip b, and gives -1 if there
// is none. The result is the nearest such line end, not the nearest point along a line.
int MeshLineTopology::TopologyImpl::closestStripPoint(int v, int b) const {
  int best = -1;
  double bestDistance = kHuge;
  int const* begin;
  int const* end;
  closeRun(v, begin, end);
  if (begin == end)
    return -1;
  MeshLine const* lines = mesh->getLines();
  zoLinear::Point const pv = pos(v);
  for (int const* l = begin; l != end; ++l) {
    MeshLine const& line = lines[*l];
    if (vertexBoundary[line.v0] != b)
      continue;
    for (int w : {line.v0, line.v1}) {
      double const d = zoLinear::distance2(pv, pos(w));
      if (d < bestDistance) {
        bestDistance = d;
        best = w;
      }
    }
  }
  return best;
}

// Builds each boundary's regions in one scan with one list per other boundary. Splicing empties
// those lists for the next boundary, and sorting the touched ones puts the regions in order of the
// other boundary's index. Ranges are normalized after the scan because the gap test needs the
// finished domains.
void MeshLineTopology::TopologyImpl::collectProximityRegions() {
  int const n = lineStrips.getNumRows();
  zo::vector<RegionList> lists(n);
  zo::vector<int> touched;
  stamps.assign(n, 0u);
  stamp = 1;
  for (int b = 0; b < n; ++b) {
    touched.clear();
    scanBoundaryProximity(b, lists, touched);
    regions.emplace_back();
    RegionList& list = regions.back();
    std::sort(touched.begin(), touched.end());
    for (int c : touched)
      list.splice(list.end(), lists[c]);
    for (Region& r : list)
      normalizeRegionRanges(r);
  }
}

void MeshLineTopology::TopologyImpl::scanBoundaryProximity(int b, zo::vector<RegionList>& lists,
                                                           zo::vector<int>& touched) {
  int const n = size(b);
  MeshLine const* lines = mesh->getLines();
  for (int k = 0; k < n; ++k) {
    int const v = pointVertex(b, k);
    // Stamping the boundary itself keeps it from being matched with its own lines, so a region's
    // two boundaries always differ.
    stamps[b] = stamp;
    int const* begin;
    int const* end;
    closeRun(v, begin, end);
    for (int const* l = begin; l != end; ++l) {
      int const c = vertexBoundary[lines[*l].v0];
      if (stamps[c] == stamp)
        continue;
      stamps[c] = stamp;
      int const w = closestStripPoint(v, c);
      if (w < 0)
        continue;
      int const m = vertexIndex[w];
      if (lists[c].empty())
        touched.push_back(c);
      // Each point yields at most one candidate per other boundary, one point long on both sides:
      // point 7 whose closest point on c is 3 gives domain 7..7 and range 3..3. Longer regions
      // arise from merging.
      addCandidate(lists[c], Region(b, CircularRange(k, k, n), c, CircularRange(m, m, size(c))));
    }
    // After a wrap to 0, old stamps could equal new ones and hide boundaries, so all are cleared
    // and counting restarts at 1.
    if (++stamp == 0u) {
      std::fill(stamps.begin(), stamps.end(), 0u);
      stamp = 1;
    }
  }
}

// Candidates arrive in rising point order, so only the last region is tried for growth; otherwise
// a new one starts.
void MeshLineTopology::TopologyImpl::addCandidate(RegionList& list, Region const& candidate) {
  if (list.empty() || !mergeRegion(list.back(), candidate)) {
    list.push_back(candidate);
    return;
  }
  // A run that reaches the end of the boundary may continue in the region at its start, which is
  // then absorbed. With a single region, back and front are the same object, so it must not be
  // merged and popped.
  if (list.size() > 1 && mergeRegion(list.back(), list.front()))
    list.pop_front();
}

bool MeshLineTopology::TopologyImpl::mergeRegion(Region& into, Region const& from) {
  if (into.boundary != from.boundary || into.otherBoundary != from.otherBoundary)
    return false;
  if (!into.domain.merge(from.domain))
    return false;
  // Ranges are added only once the domains have joined, so a refused merge leaves the list of
  // ranges as it was.
  for (CircularRange const& r : from.ranges)
    zoUtil::merge(into.ranges, r);
  return true;
}

// Fills the gaps between faced ranges where every skipped point of the other boundary has its
// closest point inside this region's domain. This matters when the other boundary has more points
// than this one, so that some are nobody's closest point: a region left with several ranges cannot
// become a twin.
void MeshLineTopology::TopologyImpl::normalizeRegionRanges(Region& r) {
  zo::vector<CircularRange>& ranges = r.ranges;
  if (ranges.size() < 2)
    return;
  std::sort(ranges.begin(), ranges.end(), [](CircularRange const& a, CircularRange const& b) {
    if (a.start != b.start)
      return a.start < b.start;
    return a.count() < b.count();
  });
  zo::vector<CircularRange> merged;
  std::size_t const n = ranges.size();
  for (std::size_t i = 0; i < n; ++i) {
    CircularRange const& q = ranges[i];
    CircularRange const& next = ranges[(i + 1) % n];
    zoUtil::merge(merged, q);
    // The gap runs from the point after q to the point before the next range, and the last range
    // is followed by the first. Adding the size keeps the end from going negative: with size 10
    // and a next start of 0 it is 9.
    CircularRange const gap(q.end + 1, next.start + q.size - 1, q.size);
    if (gap.isEmpty())
      continue;
    bool fill = true;
    int const count = gap.count();
    for (int s = 0; s < count && fill; ++s) {
      int const w = pointVertex(r.otherBoundary, (gap.start + s) % gap.size);
      int const c = closestStripPoint(w, r.boundary);
      fill = c >= 0 && r.domain.contains(vertexIndex[c]);
    }
    if (fill)
      zoUtil::merge(merged, gap);
  }
  ranges.swap(merged);
}

// Pairs each region with the first unpaired mutual region on the boundary it faces, then drops the
// regions of this boundary that found none. The test is symmetric, so a region dropped here could
// not have been paired when the other boundary has its turn.
void MeshLineTopology::TopologyImpl::pairTwinRegions() {
  int const n = static_cast<int>(regions.size());
  for (int b = 0; b < n; ++b) {
    for (Region& r : regions[b]) {
      if (r.paired)
        continue;
      for (Region& s : regions[r.otherBoundary]) {
        if (s.otherBoundary == r.boundary && !s.paired && isMutualTwin(r, s)) {
          linkTwins(r, s);
          break;
        }
      }
    }
    regions[b].remove_if([](Region const& r) { return !r.paired; });
  }
}

// Each region must face a single range lying within the other's domain, and both or neither must
// cover a whole boundary. Later stages rely on this when they read ranges.front() as the entire
// faced stretch.
bool MeshLineTopology::TopologyImpl::isMutualTwin(Region const& r, Region const& s) const {
  return r.ranges.size() == 1 && s.ranges.size() == 1 && r.domain.contains(s.ranges.front()) &&
         s.domain.contains(r.ranges.front()) && r.domain.isWhole() == s.domain.isWhole();
}

// Besides linking the two, finds their relative direction by vote: each step along the other
// boundary is compared with the step that follows its closest point on this one. Four steps
// against opposing ones give -4, so twinReversed is false; a tie or no votes also gives false.
void MeshLineTopology::TopologyImpl::linkTwins(Region& r, Region& s) {
  r.twin = &s;
  s.twin = &r;
  r.paired = s.paired = true;
  int votes = 0;
  for (CircularRange const& g : r.ranges) {
    int const steps = g.count() - 1;
    for (int s2 = 0; s2 < steps; ++s2) {
      int const j = (g.start + s2) % g.size;
      int const w0 = pointVertex(r.otherBoundary, j);
      int const w1 = pointVertex(r.otherBoundary, (j + 1) % g.size);
      int const c = closestStripPoint(w0, r.boundary);
      if (c < 0)
        continue;
      int const i = vertexIndex[c];
      // The step after the domain's last point would leave the region, so it casts no vote.
      if (!r.domain.contains(i) || i == r.domain.end)
        continue;
      int const i2 = (i + 1) % r.domain.size;
      double const t = zoLinear::dot(pos(pointVertex(r.boundary, i2)) - pos(c), pos(w1) - pos(w0));
      if (t < 0.0)
        --votes;
      else
        ++votes;
    }
  }
  r.twinReversed = s.twinReversed = votes > 0;
}

// ---- TopologyAlg ----

MeshLineTopology::TopologyAlg::TopologyAlg(CompactMesh const& mesh)
    : m_impl(new TopologyImpl(mesh)), m_owns(true) {}

MeshLineTopology::TopologyAlg::~TopologyAlg() {
  if (m_owns)
    delete m_impl;
}

// Runs the stages in order, each relying on the one before. False means either a rejected input,
// with no edges, or boundaries that cannot be oriented consistently, with the edges and vertices
// still available.
bool MeshLineTopology::TopologyAlg::compute(double tol) {
  TopologyImpl& impl = *m_impl;
  impl.reset();
  int const n = impl.lineStrips.getNumRows();
  // An infinite tolerance would list every line for every vertex.
  if (!impl.valid || std::isinf(tol)) {
    // Empty lists and clear bits keep the accessors usable after a rejected input: boundaries
    // report no edge and the counts are 0.
    impl.regions.resize(n);
    impl.orientation.resize(n);
    return false;
  }
  impl.computed = true;
  // Without lines there is no search, closeRun gives empty runs, and the stages below end up with
  // no regions.
  if (impl.mesh->getNumLines() > 0)
    impl.buildProximity(tol);
  impl.collectProximityRegions();
  impl.pairTwinRegions();
  {
    EdgeBuilder builder(&impl);
    builder.buildEdgesAndVertices(tol);
  }
  {
    VertexPlacer placer(&impl);
    placer.placeVertices(tol);
  }
  OrientationBuilder orient(&impl);
  return orient.computeOrientation();
}

BitVector const& MeshLineTopology::TopologyAlg::getOrientation() const {
  return m_impl->orientation;
}

int MeshLineTopology::TopologyAlg::getNumBoundaries() const {
  return m_impl->lineStrips.getNumRows();
}

// Each region has its own edge, so a twin pair counts as two. Before a successful start of compute
// the count is returned without being cached.
int MeshLineTopology::TopologyAlg::getNumEdges() {
  TopologyImpl& impl = *m_impl;
  if (impl.numEdges < 0) {
    int n = 0;
    impl.forEachRegion([&](Region const& r) { n += r.edge ? 1 : 0; });
    if (!impl.computed)
      return n;
    impl.numEdges = n;
  }
  return impl.numEdges;
}

// Vertices are shared between regions, so distinct objects are counted; circular edges contribute
// none.
int MeshLineTopology::TopologyAlg::getNumVertices() {
  TopologyImpl& impl = *m_impl;
  if (impl.numVertices < 0) {
    zo::unordered_set<Vertex*> seen;
    impl.forEachRegion([&](Region const& r) {
      if (r.circular)
        return;
      if (r.firstVertex)
        seen.insert(r.firstVertex.get());
      if (r.secondVertex)
        seen.insert(r.secondVertex.get());
    });
    int const n = static_cast<int>(seen.size());
    if (!impl.computed)
      return n;
    impl.numVertices = n;
  }
  return impl.numVertices;
}

zo::Reference<MeshLineTopology::Edge> MeshLineTopology::TopologyAlg::getFirstEdgeOnBoundary(int b) {
  TopologyImpl& impl = *m_impl;
  if (b < 0 || b >= static_cast<int>(impl.regions.size()))
    return nullptr;
  for (Region& r : impl.regions[b])
    if (r.edge)
      return r.edge;
  return nullptr;
}

// ---- Edge, Vertex ----

int MeshLineTopology::Edge::getBoundary() { return region->boundary; }
bool MeshLineTopology::Edge::isCircular() { return region->circular; }
bool MeshLineTopology::Edge::isLinear() { return !region->circular; }
bool MeshLineTopology::Edge::isTwinReversed() { return region->twinReversed; }

zo::Reference<MeshLineTopology::Edge> MeshLineTopology::Edge::getTwin() {
  return region->twin ? region->twin->edge : nullptr;
}

namespace {

// The edge of the first region with one along the ring link from r, r itself last.
zo::Reference<MeshLineTopology::Edge> nearestEdge(Region* r, Region* Region::*link) {
  // The walk stops after r itself, so on a boundary with one edge the next and the previous edge
  // are that edge.
  for (Region* x = r->*link; x; x = x->*link) {
    if (x->edge)
      return x->edge;
    if (x == r)
      break;
  }
  return nullptr;
}

} // namespace

zo::Reference<MeshLineTopology::Edge> MeshLineTopology::Edge::getNextOnBoundary() {
  return nearestEdge(region, &Region::next);
}

zo::Reference<MeshLineTopology::Edge> MeshLineTopology::Edge::getPrevOnBoundary() {
  return nearestEdge(region, &Region::prev);
}

zo::Reference<MeshLineTopology::Vertex> MeshLineTopology::Edge::getFirstVertex() {
  return region->firstVertex;
}

zo::Reference<MeshLineTopology::Vertex> MeshLineTopology::Edge::getSecondVertex() {
  return region->secondVertex;
}

zo::Reference<MeshLineTopology::Edge> MeshLineTopology::Vertex::getFirstEdge() {
  return region->edge;
}

// Keeps a running mean without storing the points. Values 0, 3 and 6 give 0, then 1.5, then 2/3 *
// 1.5 + 1/3 * 6 = 3.
void MeshLineTopology::Vertex::addVertexPoint(zoLinear::Point const& p) {
  int const n = ++pointCount;
  if (n == 1)
    position = p;
  else
    position = zoLinear::combine(1.0 - 1.0 / n, position, 1.0 / n, p);
}

void MeshLineTopology::Vertex::addEdgePoint(zoLinear::Point const& p) {
  ++edgePointCount;
  addVertexPoint(p);
}

// ---- EdgeIterator ----

MeshLineTopology::EdgeIterator::EdgeIterator(TopologyAlg& a)
    : alg(&a), numBoundaries(a.getNumBoundaries()), boundary(0) {
  findFrom(0);
}

// Moves to the first boundary from b onwards that has an edge. If there is none, edge stays null
// and boundary equals numBoundaries, which is the end state that next() leaves alone.
void MeshLineTopology::EdgeIterator::findFrom(int b) {
  edge = nullptr;
  for (boundary = b; boundary < numBoundaries; ++boundary) {
    firstEdge = alg->getFirstEdgeOnBoundary(boundary);
    if (firstEdge) {
      edge = firstEdge;
      return;
    }
  }
}

// Follows the ring of the current boundary; coming back to firstEdge means the boundary is
// finished, and the search goes on with the one after it.
void MeshLineTopology::EdgeIterator::next() {
  if (boundary >= numBoundaries || !edge)
    return;
  edge = edge->getNextOnBoundary();
  if (edge && edge != firstEdge)
    return;
  findFrom(boundary + 1);
}

} // namespace zoGeom
