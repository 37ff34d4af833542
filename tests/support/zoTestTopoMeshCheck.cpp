/*
 * Walks a half-edge mesh through its vertex, edge and face lists and turns what it finds into text
 * or a number. The checker collects faults in a report instead of stopping at the first, and its
 * passes depend on order: the vertex pass opens a tally per vertex, the edge pass fills it, and
 * the last pass compares it with valences and rings. The dump and the Euler count read the same
 * lists but check nothing, so they expect a mesh whose links hold.
 */
#include "support/zoTestTopoMeshCheck.h"

#include <sstream>

#include "Base/zo/zoContainers.h"

namespace zoTest {

using namespace zoGeom;

namespace {

struct Report {
  std::ostringstream out;
  int faults = 0;
  template <class... A> void fail(A const&... parts) {
    // Counts every fault but writes only the first eight, so one broken link that upsets many
    // elements doesn't flood the message.
    if (faults++ < 8) {
      (out << ... << parts);
      out << "\n";
    }
  }
};

// A handle is live when it is non-null, belongs to this very mesh and isn't deleted; the null test
// comes first because the others go through the handle.
bool live(TopoMeshEdge e, TopoMesh const& m) { return e && e.mesh() == &m && !e.isDeleted(); }
bool live(TopoMeshVertex v, TopoMesh const& m) { return v && v.mesh() == &m && !v.isDeleted(); }
bool live(TopoMeshFace f, TopoMesh const& m) { return f && f.mesh() == &m && !f.isDeleted(); }

} // namespace

std::string checkTopoMesh(TopoMesh const& mesh, bool sameDirectionTwins) {
  Report r;
  zo::unordered_map<TopoMeshVertex, int> outCount;
  int nv = 0, ne = 0, nf = 0;
  std::uint32_t lastId = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList(), ++nv) {
    if (!live(v, mesh))
      r.fail("vertex list holds a dead vertex ", v.id());
    // Ids must rise strictly, which also catches a repeated element. The count guard keeps the
    // first element of a list from being compared with the last id of the list before.
    if (nv > 0 && v.id() <= lastId)
      r.fail("vertex list out of order at ", v.id());
    lastId = v.id();
    // Enter the vertex even if no half-edge leaves it, so that the last pass also checks isolated
    // vertices.
    outCount[v] = 0;
  }
  for (TopoMeshEdge h = mesh.firstEdge(); h; h = h.nextInList(), ++ne) {
    if (ne > 0 && h.id() <= lastId)
      r.fail("edge list out of order at ", h.id());
    lastId = h.id();
    if (!live(h, mesh)) {
      r.fail("edge list holds a dead half-edge ", h.id());
      continue;
    }
    // The tests below go through both neighbours, so a dead one ends the checks of this half-edge.
    if (!live(h.next(), mesh) || !live(h.prev(), mesh)) {
      r.fail("half-edge ", h.id(), " links to a dead successor or predecessor");
      continue;
    }
    if (h.next().prev() != h || h.prev().next() != h)
      r.fail("half-edge ", h.id(), ": next/prev not inverse");
    if (!live(h.face(), mesh))
      r.fail("half-edge ", h.id(), " has a dead face");
    if (h.next().face() != h.face())
      r.fail("half-edge ", h.id(), " and its successor lie in different faces");
    if (!live(h.origin(), mesh))
      r.fail("half-edge ", h.id(), " has a dead origin");
    else
      ++outCount[h.origin()];
    if (h.origin() == h.destination())
      r.fail("half-edge ", h.id(), " is a loop");
    // No twin means a border and is accepted. For h from 3 to 5, a twin from 5 to 3 passes; one
    // from 3 to 5 passes only with sameDirectionTwins.
    if (TopoMeshEdge t = h.twin()) {
      if (!live(t, mesh))
        r.fail("half-edge ", h.id(), " has a dead twin");
      else if (t == h || t.twin() != h)
        r.fail("half-edge ", h.id(), ": twin not symmetric");
      else if (t.origin() == h.origin()
                   ? !sameDirectionTwins || t.destination() != h.destination()
                   : (t.origin() != h.destination() || t.destination() != h.origin()))
        r.fail("half-edge ", h.id(), ": twin does not join the same two vertices the other way");
    }
  }
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList(), ++nf) {
    if (nf > 0 && f.id() <= lastId)
      r.fail("face list out of order at ", f.id());
    lastId = f.id();
    if (!live(f, mesh)) {
      r.fail("face list holds a dead face ", f.id());
      continue;
    }
    TopoMeshEdge const first = f.firstEdge();
    if (!live(first, mesh) || first.face() != f) {
      r.fail("face ", f.id(), ": first edge not in the face");
      continue;
    }
    int n = 0;
    TopoMeshEdge h = first;
    // The bound ends the walk when the next links never lead back to first; n is then numEdges() +
    // 1 and can't pass as a proper cycle.
    do {
      ++n;
      h = h.next();
    } while (h != first && n <= mesh.numEdges());
    if (n != f.numVertices() || n < 3)
      r.fail("face ", f.id(), ": cycle of ", n, " half-edges, corner count ", f.numVertices());
  }
  if (nv != mesh.numVertices() || ne != mesh.numEdges() || nf != mesh.numFaces())
    r.fail("counts ", mesh.numVertices(), "/", mesh.numEdges(), "/", mesh.numFaces(), " but lists ",
           nv, "/", ne, "/", nf);
  for (auto const& [v, count] : outCount) {
    if (v.valence() != count)
      r.fail("vertex ", v.id(), ": valence ", v.valence(), " but ", count, " half-edges leave it");
    TopoMeshEdge const fe = v.firstEdge();
    // The first edge must be null exactly when no half-edge leaves the vertex.
    if ((count == 0) != !fe || (fe && (!live(fe, mesh) || fe.origin() != v)))
      r.fail("vertex ", v.id(), ": first edge does not leave it");
    for (bool dir : {false, true}) {
      zo::unordered_set<TopoMeshEdge> seen;
      TopoMeshEdgeVertexIterator it(v, dir);
      while (TopoMeshEdge h = it.next()) {
        // A failed insert means the ring came round again, so breaking here also ends a ring that
        // would never finish.
        if (h.origin() != v || !seen.insert(h).second) {
          r.fail("vertex ", v.id(), ": ring (", dir, ") repeats or leaves the vertex");
          break;
        }
      }
      if (static_cast<int>(seen.size()) != count)
        r.fail("vertex ", v.id(), ": ring (", dir, ") gave ", seen.size(), " of ", count);
    }
  }
  // With 11 faults, eight are described and this line reports 3 more.
  if (r.faults > 8)
    r.out << "... " << (r.faults - 8) << " more\n";
  return r.out.str();
}

std::string dumpTopoMesh(TopoMesh const& mesh) {
  std::ostringstream out;
  // 17 significant digits tell any two different doubles apart, so even the smallest move of a
  // vertex shows in the dump.
  out.precision(17);
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
    out << "v" << v.id() << " (" << v.point().x << "," << v.point().y << "," << v.point().z
        << ") first " << (v.firstEdge() ? int(v.firstEdge().id()) : -1) << " valence "
        << v.valence() << "\n";
  // Null links print as -1.
  auto id = [](TopoMeshEdge e) { return e ? int(e.id()) : -1; };
  for (TopoMeshEdge h = mesh.firstEdge(); h; h = h.nextInList())
    out << "e" << h.id() << " o" << h.origin().id() << " n" << id(h.next()) << " p" << id(h.prev())
        << " t" << id(h.twin()) << " f" << h.face().id() << "\n";
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    out << "f" << f.id() << " first " << id(f.firstEdge()) << " n" << f.numVertices() << "\n";
  return out.str();
}

int eulerCharacteristic(TopoMesh const& mesh) {
  int twinless = 0;
  for (TopoMeshEdge h = mesh.firstEdge(); h; h = h.nextInList())
    if (!h.twin())
      ++twinless;
  // Twin pairs count once, twinless half-edges once each. Two triangles sharing an edge have 6
  // half-edges, 4 of them twinless: (6 - 4) / 2 + 4 = 5 edges, and 4 - 5 + 2 = 1.
  int const edges = (mesh.numEdges() - twinless) / 2 + twinless;
  return mesh.numVertices() - edges + mesh.numFaces();
}

} // namespace zoTest
