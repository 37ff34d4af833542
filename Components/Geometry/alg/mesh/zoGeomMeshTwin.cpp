// Half-edge pairing. Every twinless half-edge is keyed by its two end vertices, smaller handle
// first; the keys are sorted by (lo, hi) and neighbouring equal keys are joined.
//
// The sort is a counting sort on lo (vertex ids are dense creation numbers) followed by a
// comparison sort on hi inside each lo group; that gives the same order as a full sort on
// (lo, hi), with the order among equal keys left open as before, in O(E + V) for the usual
// small groups. Only the half-edge ids are kept between the passes: a group's hi keys are read
// back from the mesh when the group is sorted, which halves the scratch memory, and the records
// are swept and paired through TopoMeshRecordView rather than through handles.

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

using HalfEdge = TopoMeshRecordView::HalfEdge;
constexpr std::uint32_t kNone = TopoMeshRecordView::kNoId;

struct Record {
  std::uint32_t hi;
  std::uint32_t edge;
};

// Groups at most this long are sorted by insertion, which beats a general sort on the few
// half-edges a vertex usually starts.
constexpr std::size_t kInsertionSortMax = 16;

// Calls visit(lo, hi, h) for every twinless half-edge h, face by face in list order, each loop
// from the face's first half-edge.
template <class F> void forEachTwinless(TopoMeshRecordView const& view, F&& visit) {
  view.forEachFace([&](std::uint32_t, std::uint32_t first, std::uint32_t numCorners) {
    std::uint32_t h = first;
    HalfEdge r = view.edge(h);
    for (std::uint32_t k = 0; k < numCorners; ++k) {
      std::uint32_t const nx = r.next;
      HalfEdge const rn = view.edge(nx);
      if (r.twin == kNone) {
        std::uint32_t const a = r.origin, b = rn.origin;
        visit(a < b ? a : b, a < b ? b : a, h);
      }
      h = nx;
      r = rn;
    }
  });
}

} // namespace

void meshTwin(TopoMesh& mesh) {
  zoOS::StopWatch watch;
  TopoMeshRecordView view(mesh);
  std::uint32_t const numIds = view.numVertexIds();
  // Counting pass: start[lo + 1] counts the records of lo.
  zo::vector<std::uint32_t> start(static_cast<std::size_t>(numIds) + 1, 0);
  std::size_t count = 0;
  forEachTwinless(view, [&](std::uint32_t lo, std::uint32_t, std::uint32_t) {
    ++start[lo + 1];
    ++count;
  });
  bool linked = false;
  if (count > 1) {
    for (std::uint32_t v = 1; v <= numIds; ++v)
      start[v] += start[v - 1];
    // Left uninitialised: the scatter writes every slot once. Afterwards start[lo] is the end of
    // lo's group, which is where the group of lo + 1 begins.
    std::unique_ptr<std::uint32_t[]> ids(new std::uint32_t[count]);
    forEachTwinless(
        view, [&](std::uint32_t lo, std::uint32_t, std::uint32_t h) { ids[start[lo]++] = h; });
    Record small[kInsertionSortMax];
    zo::vector<Record> large;
    std::uint32_t groupBegin = 0;
    for (std::uint32_t g = 0; g < numIds; ++g) {
      std::uint32_t const groupEnd = start[g];
      std::size_t const n = groupEnd - groupBegin;
      std::uint32_t const* const gid = ids.get() + groupBegin;
      groupBegin = groupEnd;
      if (n < 2)
        continue;
      Record* b = small;
      if (n > kInsertionSortMax) {
        large.resize(n);
        b = large.data();
      }
      for (std::size_t i = 0; i < n; ++i) {
        HalfEdge const r = view.edge(gid[i]);
        std::uint32_t const o = r.origin, d = view.edge(r.next).origin;
        b[i] = Record{o < d ? d : o, gid[i]};
      }
      Record* const e = b + n;
      if (n <= kInsertionSortMax) {
        for (Record* i = b + 1; i < e; ++i) {
          Record const r = *i;
          Record* j = i;
          for (; j > b && (j - 1)->hi > r.hi; --j)
            *j = *(j - 1);
          *j = r;
        }
      } else {
        std::sort(b, e, [](Record const& x, Record const& y) { return x.hi < y.hi; });
      }
      for (std::size_t j = 0; j + 1 < n;) {
        // Both are live and twinless: each half-edge is in one group once and the pairs are
        // disjoint, so this is what setTwins would do.
        if (b[j + 1].hi == b[j].hi) {
          view.pairTwinless(b[j].edge, b[j + 1].edge);
          linked = true;
          j += 2;
        } else {
          ++j;
        }
      }
    }
  }
  if (linked) {
    TopoMeshModification mod(mesh, TopoMeshModification::Topology);
    mesh.modified(mod);
  }
  debugChannel().print("meshTwin: %d vertices: %f s\n", mesh.numVertices(), watch.stop());
}

} // namespace zoGeom
