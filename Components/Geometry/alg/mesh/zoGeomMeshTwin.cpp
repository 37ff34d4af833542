// Half-edge pairing. Every twinless half-edge is keyed by its two end vertices, smaller handle
// first; the keys are sorted by (lo, hi) and neighbouring equal keys are joined.
//
// The sort is a counting sort on lo (vertex ids are dense creation numbers) followed by a
// comparison sort on hi inside each lo group; that gives the same order as a full sort on
// (lo, hi), with the order among equal keys left open as before, in O(E + V) for the usual
// small groups.

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

// The lo vertex is implied by the group a record sits in.
struct Record {
  std::uint32_t hi;
  std::uint32_t edge;
};

// Groups at most this long are sorted by insertion, which beats a general sort on the few
// half-edges a vertex usually starts.
constexpr std::size_t kInsertionSortMax = 16;

template <class F> void forEachTwinless(TopoMesh& mesh, F&& visit) {
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList()) {
    TopoMeshEdge const first = f.firstEdge();
    TopoMeshEdge h = first;
    int const n = f.numVertices();
    for (int i = 0; i < n; ++i) {
      TopoMeshEdge const nx = h.next();
      if (!h.twin()) {
        std::uint32_t const a = h.origin().id(), b = nx.origin().id();
        visit(a < b ? a : b, a < b ? b : a, h.id());
      }
      h = nx;
    }
  }
}

} // namespace

void meshTwin(TopoMesh& mesh) {
  zoOS::StopWatch watch;
  // Counting pass: the size of every lo group.
  zo::vector<std::uint32_t> start;
  std::size_t count = 0;
  forEachTwinless(mesh, [&](std::uint32_t lo, std::uint32_t, std::uint32_t) {
    if (lo >= start.size())
      start.resize(std::max<std::size_t>(lo + 1, start.size() * 2), 0);
    ++start[lo];
    ++count;
  });
  bool linked = false;
  if (count > 1) {
    start.push_back(0);
    std::uint32_t sum = 0;
    for (std::uint32_t& s : start) {
      std::uint32_t const c = s;
      s = sum;
      sum += c;
    }
    // Left uninitialised: the scatter writes every record once.
    std::unique_ptr<Record[]> records(new Record[count]);
    zo::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    forEachTwinless(mesh, [&](std::uint32_t lo, std::uint32_t hi, std::uint32_t h) {
      records[fill[lo]++] = Record{hi, h};
    });
    fill = zo::vector<std::uint32_t>();
    for (std::size_t g = 0; g + 1 < start.size(); ++g) {
      Record* const b = records.get() + start[g];
      Record* const e = records.get() + start[g + 1];
      std::size_t const n = static_cast<std::size_t>(e - b);
      if (n < 2)
        continue;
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
        if (b[j + 1].hi == b[j].hi && !mesh.edgeFromId(b[j].edge).twin()) {
          mesh.setTwins(mesh.edgeFromId(b[j].edge), mesh.edgeFromId(b[j + 1].edge));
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
