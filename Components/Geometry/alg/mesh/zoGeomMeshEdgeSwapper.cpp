// Edge flips on a TopoMesh under veto criteria, and the passes that apply them.
//
// A pass costs one shouldSwap per candidate edge plus O(valence) per flip (TopoMesh::swapEdge).
// Repeated passes run until one flips nothing, but at most kMaxPasses of them: criteria such as
// preserveFeatures or preventFoldover alone allow an edge and its flip alike, and on flat regions
// the passes then never run out of flips. Nor do they settle into a short cycle that could be
// recognised: half-edges keep their handles while their ends move, the visiting order goes with
// the handles, and on an 8 x 8 grid no state recurs within 10^5 passes.

#include "Geometry/alg/mesh/zoGeomMeshEdgeSwapper.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

using zoLinear::Normal;
using zoLinear::Point;
using zoLinear::Vector;

// 2.5 degrees in radians: the largest change of a signed dihedral angle a flip may make.
constexpr double kFeatureAngleLimit = 0.04363323129985824;
// 90 degrees: new triangles whose normals are further apart fold over each other.
constexpr double kFoldoverLimit = 1.5707963267948966;
// The most passes of one call. Sweeps that end by themselves settle in a few passes: the
// Delaunay test on a grid of a million triangles ends in 5 passes with vertices moved by half a
// cell, and in 13 with vertices moved by a whole cell in all three axes. The limit leaves a wide
// margin above that, and a call that would never run out of flips ends after 1000 sweeps.
constexpr int kMaxPasses = 1000;

// The unit normal of (p, q, r) by the right-hand rule; invalid for a degenerate triangle.
Normal triangleNormal(Point const& p, Point const& q, Point const& r) {
  return Normal(zoLinear::cross(r - q, p - q));
}

// The four corners of e's quad: e = A->B in (A, B, C), its twin B->A in (B, A, D).
struct Quad {
  Point a, b, c, d;
};

bool quadOf(TopoMeshEdge e, Quad& q) {
  if (!e || e.isDeleted())
    return false;
  TopoMeshEdge const t = e.twin();
  if (!t)
    return false;
  q.a = e.vertex().point();
  q.b = e.next().vertex().point();
  q.c = e.prev().vertex().point();
  q.d = t.prev().vertex().point();
  return true;
}

// The angle between the normals of (p, q, r) and (q, p, s), negative when s lies above the
// plane of (p, q, r); false when either triangle is degenerate.
bool signedDihedral(Point const& p, Point const& q, Point const& r, Point const& s, double& out) {
  Normal const n1 = triangleNormal(p, q, r);
  Normal const n2 = triangleNormal(q, p, s);
  if (!n1.isValid() || !n2.isValid())
    return false;
  double a = zoLinear::angle(n1, n2);
  if (zoLinear::isAbove(s, zoLinear::Plane(p, n1), zoLinear::epsilonTol))
    a = -a;
  out = a;
  return true;
}

// The angle at v between the directions towards p and q.
double cornerAngle(Point const& v, Point const& p, Point const& q) {
  Normal u, w;
  u = p - v;
  w = q - v;
  return zoLinear::angle(u, w);
}

int wholeMeshPass(TopoMesh& mesh, MeshEdgeSwapper& swapper) {
  int flips = 0;
  // swapEdge keeps every handle, so the walk goes on from e whatever was flipped.
  for (TopoMeshEdge e = mesh.firstEdge(); e; e = e.nextInList()) {
    TopoMeshEdge const t = e.twin();
    if (t && e < t && swapper.shouldSwap(e) && mesh.swapEdge(e))
      ++flips;
  }
  return flips;
}

int setPass(TopoMesh& mesh, zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> const& edges,
            MeshEdgeSwapper& swapper) {
  int flips = 0;
  for (TopoMeshEdge e : edges) {
    if (e.mesh() != &mesh || e.isDeleted() || !e.twin())
      continue;
    if (swapper.shouldSwap(e) && mesh.swapEdge(e))
      ++flips;
  }
  return flips;
}

void notify(TopoMesh& mesh, int flips) {
  if (flips > 0) {
    TopoMeshModification mod(mesh, TopoMeshModification::Topology);
    mesh.modified(mod);
  }
}

template <class Pass> int repeatPasses(TopoMesh& mesh, Pass&& pass) {
  // Wide, as a run to the pass limit on a large mesh can flip more than an int counts.
  std::int64_t total = 0;
  int passes = 0;
  for (;;) {
    int const flips = pass();
    ++passes;
    total += flips;
    if (flips == 0)
      break;
    if (passes == kMaxPasses) {
      debugChannel().print("meshSwapEdgesRepeatedly: stopped at the limit of %d passes\n",
                           kMaxPasses);
      break;
    }
  }
  int const result = total > INT_MAX ? INT_MAX : static_cast<int>(total);
  notify(mesh, result);
  return result;
}

} // namespace

MeshEdgeSwapper::MeshEdgeSwapper() : vetoSignal(nullptr) {}

MeshEdgeSwapper::~MeshEdgeSwapper() { delete vetoSignal; }

zoRTB::SignalBase& MeshEdgeSwapper::getVetoSignal() {
  if (!vetoSignal)
    vetoSignal = new zoRTB::SignalBase;
  return *vetoSignal;
}

void MeshEdgeSwapper::clearVetoSignal() {
  delete vetoSignal;
  vetoSignal = nullptr;
}

bool MeshEdgeSwapper::shouldSwap(TopoMeshEdge e) {
  if (!vetoSignal || !e || e.isDeleted() || !e.twin() || !vetoSignal->isConnected())
    return false;
  bool veto = false;
  // The signal is untyped, so a callback of another kind is passed over rather than miscalled.
  vetoSignal->walk([&](zoRTB::FunctionBase* fn) {
    if (auto* f = dynamic_cast<VetoFunction*>(fn))
      (*f)(e, veto);
  });
  return !veto;
}

void MeshEdgeSwapper::preserveBoundary(TopoMeshEdge e, bool& veto) {
  if (!e || e.isDeleted() || !e.twin()) {
    veto = true;
    return;
  }
  if ((e.vertex().onBoundary() && e.next().vertex().onBoundary()) ||
      (e.prev().vertex().onBoundary() && e.twin().prev().vertex().onBoundary()))
    veto = true;
}

void MeshEdgeSwapper::preserveFeatures(TopoMeshEdge e, bool& veto) {
  Quad q;
  double a1 = 0.0, a2 = 0.0;
  if (!quadOf(e, q) || !signedDihedral(q.a, q.b, q.c, q.d, a1) ||
      !signedDihedral(q.d, q.c, q.a, q.b, a2)) {
    veto = true;
    return;
  }
  // Written as a negation so that a difference that is not a number vetoes too.
  if (!(std::fabs(a1 - a2) < kFeatureAngleLimit))
    veto = true;
}

void MeshEdgeSwapper::preventFoldover(TopoMeshEdge e, bool& veto) {
  Quad q;
  if (!quadOf(e, q)) {
    veto = true;
    return;
  }
  Normal const n1 = triangleNormal(q.c, q.d, q.b);
  Normal const n2 = triangleNormal(q.a, q.d, q.c);
  if (!n1.isValid() || !n2.isValid() || zoLinear::angle(n1, n2) > kFoldoverLimit)
    veto = true;
}

void MeshEdgeSwapper::minimizeOppositeAngleSum(TopoMeshEdge e, bool& veto) {
  Quad q;
  if (!quadOf(e, q)) {
    veto = true;
    return;
  }
  double const acb = cornerAngle(q.c, q.a, q.b);
  double const adb = cornerAngle(q.d, q.a, q.b);
  double const cbd = cornerAngle(q.b, q.c, q.d);
  double const cad = cornerAngle(q.a, q.c, q.d);
  if (cbd + cad >= acb + adb)
    veto = true;
}

int meshSwapEdgesOnce(TopoMesh& mesh, MeshEdgeSwapper& swapper) {
  int const flips = wholeMeshPass(mesh, swapper);
  notify(mesh, flips);
  return flips;
}

int meshSwapEdgesRepeatedly(TopoMesh& mesh, MeshEdgeSwapper& swapper) {
  return repeatPasses(mesh, [&]() { return wholeMeshPass(mesh, swapper); });
}

int meshSwapEdgesOnce(TopoMesh& mesh, zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> const& edges,
                      MeshEdgeSwapper& swapper) {
  int const flips = setPass(mesh, edges, swapper);
  notify(mesh, flips);
  return flips;
}

int meshSwapEdgesRepeatedly(TopoMesh& mesh,
                            zo::set<TopoMeshEdge, zo::less<TopoMeshEdge>> const& edges,
                            MeshEdgeSwapper& swapper) {
  return repeatPasses(mesh, [&]() { return setPass(mesh, edges, swapper); });
}

} // namespace zoGeom
