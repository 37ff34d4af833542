// Disk reparameterization by discrete conformal energy with two pinned boundary vertices (least
// squares conformal maps): cotangent weights on both coordinates plus a 90-degree coupling of u
// and v whose terms cancel across interior edges and remain on the free boundary. Assembly is
// O(V + T + V * caps), the solve at most 2V - 4 conjugate-gradient steps.
// Departures, all for safety: an odd Euler characteristic is rejected (the plain truncated
// division takes a capped Moebius band or a stray vertex for genus 0); the degenerate test is an
// angle sine, not an area, so small meshes keep their triangles; a free vertex without a usable
// triangle gets an identity row instead of an empty one (whose infinite preconditioner entry
// turns every UV into NaN); UVs are written only when finite with positive extents; the solve
// runs on the positions scaled by a power of two to about unit extent, as the solver's breakdown
// test is absolute, so a mesh flattens the same at any scale.
#include "Geometry/alg/mesh/zoGeomMeshReparameterize.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoOS/zoOSAppOutput.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"
#include "Geometry/alg/mesh/zoGeomMeshCutSurface.h"
#include "Geometry/alg/solver/zoGeomConjugateGradient.h"
#include "Geometry/alg/spatial/zoGeomTriangulatePolygon.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

// Does no range check: v must be a vertex of mesh. getMeshGenus rejects triangles with corners
// outside the mesh before loops built from them get here.
zoLinear::Point pointOf(CompactMesh const& mesh, int v) {
  MeshVertex const& p = mesh.getVertices()[v];
  return zoLinear::Point(p.x, p.y, p.z);
}

// Whether the angle between u and v (cross product length given) has a sine below epsilonTol;
// true for a zero or non-finite edge.
bool flatAngle(zoLinear::Vector const& u, zoLinear::Vector const& v, double crossLength) {
  // Written as a negated >= so that a NaN length counts as flat. The separate zero test is needed
  // because a zero edge gives 0 >= 0, which alone would pass, and the callers divide by
  // crossLength.
  return !(crossLength >= zoLinear::epsilonTol * u.length() * v.length()) || crossLength == 0.0;
}

// Exponent e with the largest finite extent of the box of points times 2^-e in (0.5, 1], or 0
// when there is none; a power of two keeps the scaling exact. The extent, not the largest
// coordinate, since the solver's residuals do not depend on where the shape lies.
int solveScaleExponent(zo::vector<zoLinear::Point> const& points) {
  // The bounds start inverted, so an axis without a finite coordinate keeps hi below lo and is
  // skipped when the extent is taken.
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (zoLinear::Point const& p : points) {
    double const c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k)
      if (std::isfinite(c[k])) {
        lo[k] = std::fmin(lo[k], c[k]);
        hi[k] = std::fmax(hi[k], c[k]);
      }
  }
  double extent = 0.0;
  for (int k = 0; k < 3; ++k)
    if (hi[k] > lo[k])
      extent = std::fmax(extent, hi[k] - lo[k]);
  if (!(extent > 0.0) || !std::isfinite(extent))
    return 0;
  int e = 0;
  // frexp gives a fraction in [0.5, 1). Extent 3 is 0.75 * 2^2, so e = 2 and 3 scales to 0.75;
  // extent 4 is 0.5 * 2^3, where e - 1 = 2 is returned and 4 scales to exactly 1.
  double const m = std::frexp(extent, &e);
  return m == 0.5 ? e - 1 : e;
}

} // namespace

// The steps run on m_working, a copy; m_target receives its UVs in writeUvs, at the very end, so a
// failure before that leaves its UVs as they were.
reparameterizeMesh::reparameterizeMesh(CompactMesh& mesh)
    : m_target(&mesh), m_working(mesh), m_output(zoOS::AppOutput::getInstance()) {}

reparameterizeMesh::~reparameterizeMesh() = default;

void reparameterizeMesh::enableMeshCompact(bool enable) { m_compact = enable; }
void reparameterizeMesh::enableMeshCutSurface(bool enable) { m_cut = enable; }

bool reparameterizeMesh::flatten() {
  zoUtil::Progress progress;
  return flatten(progress);
}

// Runs the stages in a fixed order, each feeding the next: compacted copy and remap, boundary
// loops and genus, outer loop and pinned pair, projected points, numbering of the unknowns, hole
// caps, solve, write-back. The phase fractions add up to 1, so a new stage has to take its share
// from another.
bool reparameterizeMesh::flatten(zoUtil::Progress& progress) {
  zoUtil::Progress sub;
  Remap remap;
  progress.subPhase(0.025, sub);
  sub.setCaption("Copying Mesh");
  prepareMesh(sub, remap);
  if (progress.cancelled())
    return false;

  progress.subPhase(0.1, sub);
  progress.setCaption("Finding Mesh Boundaries");
  zo::vector<zo::vector<boundaryEdge>> loops;
  int genus = getMeshGenus(loops);
  if (progress.cancelled())
    return false;
  m_output->info("- - - MeshReparameterize: genus = %d\n", genus);
  if (genus < 0)
    return false;
  // A handle (genus above 0) or a closed surface (no loops) has to be cut open first, which is
  // done only when cutting is enabled.
  if (genus != 0 || loops.empty()) {
    if (!m_cut)
      return false;
    cutSurface().makeDisk(m_working);
    // getMeshGenus appends to loops, so those of the uncut mesh must go first, or they would be
    // taken for boundaries of the cut one.
    loops.clear();
    genus = getMeshGenus(loops);
    if (genus != 0)
      return false;
  }

  progress.subPhase(0.025, sub);
  progress.setCaption("Getting Extreme Vertices");
  int fixed[2] = {0, 0};
  // outer is the index of the loop left free; the other loops become holes. It is -1 when there is
  // no loop of positive extent, and fixed then still holds its zeros and must not be used.
  int const outer = getExtremeVerts(loops, fixed);
  if (outer < 0) {
    m_output->error("There must be a boundary for the disk, none found. No changes made.\n");
    m_output->info("- - - MeshReparameterize: outerBoundary = %d\n", outer);
    return false;
  }

  progress.subPhase(0.025, sub);
  progress.setCaption("Creating Plane");
  zo::vector<zoLinear::Point> points;
  rotateAndProject(loops[outer], points, fixed);

  progress.subPhase(0.025, sub);
  zo::vector<int> freeIndex;
  buildFreeIndex(freeIndex, fixed);

  progress.subPhase(0.025, sub);
  progress.setCaption("Filling Mesh Holes");
  zo::vector<MeshTriangle> caps;
  fillHoles(loops, outer, freeIndex, caps);

  progress.subPhase(0.75, sub);
  progress.setCaption("Solving");
  zo::vector<zoLinear::Point2> uvs;
  // Non-zero covers both a failed solve (1) and a cancelled one (-1); uvs may then be incomplete.
  if (doCG(uvs, fixed[0], fixed[1], points, freeIndex, caps, sub) != 0 || progress.cancelled())
    return false;
  if (static_cast<int>(uvs.size()) != m_working.getNumVertices())
    return false;

  progress.subPhase(0.025, sub);
  progress.setCaption("Applying to Mesh");
  return writeUvs(uvs, remap);
}

// Leaves in remap, for each vertex of the target, the working vertex whose UV it will receive.
// With m_compact set the compacted copy is accepted as it comes; otherwise it is kept only if the
// number of boundaries did not change.
void reparameterizeMesh::prepareMesh(zoUtil::Progress& progress, Remap& remap) {
  m_working.deleteUVs();
  m_working.deleteNormals();
  meshCompact(m_working, progress, remap);
  if (m_compact)
    return;
  MeshBoundaries working, original;
  meshComputeBoundary(m_working, *m_cache.getAdjTris(m_working), *m_cache.getAdjVertices(m_working),
                      working);
  meshComputeBoundary(*m_target, *m_cache.getAdjTris(*m_target), *m_cache.getAdjVertices(*m_target),
                      original);
  // The boundary count stands in for the topology: a target with one boundary whose copy has none
  // (o = 1, c = 0) was closed by the compaction, so the copy is discarded.
  int const o = original.size(), c = working.size();
  m_output->info("prepareMesh: numBoundaries o = %d, c = %d\n", o, c);
  if (o == c)
    return;
  m_output->info("prepareMesh: compacting changed topology, reverting\n");
  // m_cache was asked for the adjacency of the compacted copy a few lines up, so the change of
  // content is announced as a Topology notice before later stages ask again.
  m_working = *m_target;
  MeshModification mod(&m_working, MeshModification::Topology);
  m_working.modified(mod);
  // The copy now has the target's own vertices, so the identity map replaces the one written by
  // meshCompact.
  int const n = m_working.getNumVertices();
  remap.resize(n, n);
  remap.setSequential();
}

// Looks for a repeated corner index only. A triangle that is flat in space but has three different
// corners passes here and is skipped later by setupTriangle.
bool reparameterizeMesh::testDegenerate(int t, int* corners) {
  if (corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2])
    return false;
  m_output->error("Found degenerate triangle %d (%d,%d,%d), mesh not changed. \n", t, corners[0],
                  corners[1], corners[2]);
  return true;
}

// Returns the genus, or -1 for a mesh that cannot be handled. loops is appended to just before the
// successful return, so on -1 it is as the caller gave it.
int reparameterizeMesh::getMeshGenus(zo::vector<zo::vector<boundaryEdge>>& loops) {
  int const T = m_working.getNumTriangles(), V = m_working.getNumVertices();
  MeshTriangle* triangles = m_working.getTriangles();
  // Corners are validated before the adjacency and boundaries are built, as later stages index
  // vertex arrays with them unchecked.
  for (int t = 0; t < T; ++t) {
    int corners[3] = {triangles[t][0], triangles[t][1], triangles[t][2]};
    if (testDegenerate(t, corners)) {
      m_output->info("getMeshGenus: testDegenerate == true\n");
      return -1;
    }
    for (int c = 0; c < 3; ++c)
      if (corners[c] < 0 || corners[c] >= V) {
        m_output->info("getMeshGenus: triangle %d has a corner outside the mesh\n", t);
        return -1;
      }
  }
  MeshBoundaries b;
  meshComputeBoundary(m_working, *m_cache.getAdjTris(m_working), *m_cache.getAdjVertices(m_working),
                      b);
  m_output->info("getMeshGenus: numBoundaries %d \n", b.size());
  int B = 0;
  for (int i = 0; i < b.size(); ++i) {
    // Fewer than three edges enclose no polygon, so such a loop could neither be capped nor give a
    // plane.
    if (b.getLength(i) <= 2) {
      m_output->info("getMeshGenus: boundary length < 3 \n");
      return -1;
    }
    B += b.getLength(i);
  }
  m_output->info("getMeshGenus: numBoundaryEdges %d \n", B);
  m_output->info("getMeshGenus: numVertices %d \n", V);
  m_output->info("getMeshGenus: numTriangles %d \n", T);
  // 3T counts an interior edge twice and a boundary edge once; adding B makes both count twice. A
  // square of two triangles has T = 2 and B = 4, so E = (4 + 6) / 2 = 5.
  long long const E = (static_cast<long long>(B) + 3LL * T) / 2;
  m_output->info("getMeshGenus: numEdges %d \n", static_cast<int>(E));
  // Each boundary is counted as one extra face, as if capped, so disks and spheres give the same
  // value: the square yields 1 + 4 + 2 - 5 = 2, genus 0, and a closed torus yields 0, genus 1.
  long long const chi = b.size() + static_cast<long long>(V) + T - E;
  m_output->info("getMeshGenus: chi = %d + %d + %d - %d = %d \n", b.size(), V, T,
                 static_cast<int>(E), static_cast<int>(chi));
  // Integer division rounds towards zero, so chi = 1 and chi = 3 both come out as 0 and need the
  // parity test below. Two separate disks give chi = 4 and genus -1, which is refused at once.
  int const genus = static_cast<int>((2 - chi) / 2);
  m_output->info("getMeshGenus: genus = ( 2 - %d ) / 2 = %d \n", static_cast<int>(chi), genus);
  if (genus < 0) {
    m_output->info("getMeshGenus: genus = %d \n", genus);
    return -1;
  }
  // An odd count belongs to no closed orientable surface (a capped Moebius band, stray vertices).
  if (chi % 2 != 0) {
    m_output->info("getMeshGenus: chi = %d is odd \n", static_cast<int>(chi));
    return -1;
  }
  for (int i = 0; i < b.size(); ++i) {
    int const n = b.getLength(i);
    int const* p = b.getStart(i);
    // Edge k starts at boundary point k and the last edge returns to the first point. fillHoles
    // relies on this: a polygon corner number is also an edge number in the loop.
    zo::vector<boundaryEdge> loop(n);
    for (int k = 0; k < n; ++k)
      loop[k] = {p[k], p[(k + 1) % n]};
    loops.push_back(std::move(loop));
  }
  return genus;
}

// Chooses the loop with the longest side of its axis-aligned box and pins the two vertices at the
// ends of that side. Sides of 4, 2, 0 beat 3, 3, 1, and the pair then lies along x. On equal sizes
// the earlier loop wins.
int reparameterizeMesh::getExtremeVerts(zo::vector<zo::vector<boundaryEdge>>& loops, int* fixed) {
  int outer = -1;
  double best = 0.0;
  for (std::size_t l = 0; l < loops.size(); ++l) {
    zo::vector<boundaryEdge> const& loop = loops[l];
    if (loop.empty())
      continue;
    int lo[3], hi[3];
    double lov[3], hiv[3];
    zoLinear::Point const p0 = pointOf(m_working, loop[0].start);
    for (int a = 0; a < 3; ++a) {
      lo[a] = hi[a] = loop[0].start;
      lov[a] = hiv[a] = p0[a];
    }
    for (boundaryEdge const& e : loop) {
      zoLinear::Point const p = pointOf(m_working, e.start);
      for (int a = 0; a < 3; ++a) {
        if (p[a] > hiv[a]) {
          hiv[a] = p[a];
          hi[a] = e.start;
        }
        if (p[a] < lov[a]) {
          lov[a] = p[a];
          lo[a] = e.start;
        }
      }
    }
    double const d[3] = {std::fabs(hiv[0] - lov[0]), std::fabs(hiv[1] - lov[1]),
                         std::fabs(hiv[2] - lov[2])};
    int const axis = d[0] >= d[1] && d[0] >= d[2] ? 0 : (d[1] >= d[0] && d[1] >= d[2] ? 1 : 2);
    // best starts at 0, so a loop collapsed to a point is not chosen. The winning extent is
    // therefore positive and the two pinned vertices differ, which buildFreeIndex and the system
    // size depend on.
    if (d[axis] > best) {
      best = d[axis];
      outer = static_cast<int>(l);
      fixed[0] = lo[axis];
      fixed[1] = hi[axis];
    }
  }
  return outer;
}

// Builds the rotation that turns the plane of the outer loop to face Z, so that x and y of a
// rotated point serve as its flat position. d joins the two pinned vertices.
zoLinear::AffineMatrix reparameterizeMesh::determineRotMatrix(zo::vector<boundaryEdge>& loop,
                                                              int const* fixed) {
  zoLinear::Vector const d = pointOf(m_working, fixed[0]) - pointOf(m_working, fixed[1]);
  zoLinear::Vector n(0.0, 0.0, 0.0);
  std::size_t const count = loop.size();
  if (count > 2)
    for (std::size_t k = 0; k < count; ++k) {
      zoLinear::Point const s = pointOf(m_working, loop[k].start);
      zoLinear::Point const e = pointOf(m_working, loop[k].end);
      zoLinear::Point const prev = pointOf(m_working, loop[(k + count - 1) % count].start);
      // Sums the cross products of successive edges, so dents partly cancel and the dominant side
      // wins. For the square (0,0), (1,0), (1,1), (0,1) every corner adds -1 in z, giving n = (0,
      // 0, -4).
      n += zoLinear::cross(e - s, s - prev);
    }
  zoLinear::Normal planeNormal;
  if (zoLinear::Normal(n).isValid()) {
    if (zoLinear::isParallel(n, d, zoLinear::parallelTol)) {
      m_output->info("Parameterization: calculated planeNormal is (anti-)parallel to the vector "
                     "between the fixed vertices of the 3D-boundary.  Choosing a random "
                     "orthogonal vector instead.\n");
      // With n along d, subtracting the projection below would leave almost nothing to normalise,
      // so a direction perpendicular to d is taken.
      planeNormal = d.orthogonalVector();
    } else {
      m_output->info("Parameterization: calculated planeNormal is good.  Using orthogonal "
                     "component.\n");
      // Removing the part along d makes the normal perpendicular to d. After the rotation d then
      // lies in the XY plane, and the pinned vertices keep their distance from each other when z
      // is ignored.
      planeNormal = n - zoLinear::project(n, d);
    }
  } else {
    m_output->info("Parameterization: failed to calculateD planeNormal.  Choosing Z-axis "
                   "instead.\n");
    // Reached when the loop has fewer than three edges or its products cancel out; rotating Z onto
    // Z leaves the points where they are.
    planeNormal = zoLinear::Normal::unitZ;
  }
  zoLinear::AffineMatrix m(1.0);
  m.rotate(planeNormal, zoLinear::Normal::unitZ);
  return m;
}

// Rotates every working vertex, not just the loop, and keeps z: setupTriangle needs the true 3D
// angles, which a rotation preserves, while x and y give the pinned values and the solver's
// starting guess.
void reparameterizeMesh::rotateAndProject(zo::vector<boundaryEdge>& loop,
                                          zo::vector<zoLinear::Point>& points, int const* fixed) {
  zoLinear::AffineMatrix const m = determineRotMatrix(loop, fixed);
  int const V = m_working.getNumVertices();
  points.reserve(points.size() + V);
  for (int v = 0; v < V; ++v)
    points.push_back(pointOf(m_working, v) * m);
}

// Closes each loop except outer with triangles over its existing vertices. The caps go to the
// solver and are not added to m_working; without them hole edges would act as free boundary. The
// return value is the number of loops, not of caps.
int reparameterizeMesh::fillHoles(zo::vector<zo::vector<boundaryEdge>>& loops, int outer,
                                  zo::vector<int> const& /*freeIndex*/,
                                  zo::vector<MeshTriangle>& caps) {
  zo::vector<zoLinear::Point> polygon;
  zo::vector<int> indices;
  for (std::size_t l = 0; l < loops.size(); ++l) {
    if (static_cast<int>(l) == outer)
      continue;
    zo::vector<boundaryEdge> const& loop = loops[l];
    polygon.clear();
    for (boundaryEdge const& e : loop)
      polygon.push_back(pointOf(m_working, e.start));
    triangulatePolygon(polygon, indices, nullptr, nullptr);
    // Corners are taken in reverse, so polygon triangle (0, 1, 2) becomes the loop vertices 2, 1,
    // 0. The winding matters: the coupling terms of setupTriangle cancel on an edge only if its
    // two triangles run along it in opposite directions.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3)
      caps.emplace_back(loop[indices[k + 2]].start, loop[indices[k + 1]].start,
                        loop[indices[k]].start);
  }
  return static_cast<int>(loops.size());
}

// Same as writeUvs, but whether the UVs were accepted is not reported.
void reparameterizeMesh::applyUvsToMesh(zo::vector<zoLinear::Point2>& uvs, Remap const& remap) {
  writeUvs(uvs, remap);
}

// Shifts the solution to start at (0, 0) and scales it into the unit square, then hands it to the
// target. The tests come before the first write, so a refusal leaves the target's UVs untouched.
bool reparameterizeMesh::writeUvs(zo::vector<zoLinear::Point2> const& uvs, Remap const& remap) {
  if (uvs.empty())
    return false;
  double umin = uvs[0].x, umax = uvs[0].x, vmin = uvs[0].y, vmax = uvs[0].y;
  for (zoLinear::Point2 const& p : uvs) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    umin = std::fmin(umin, p.x);
    umax = std::fmax(umax, p.x);
    vmin = std::fmin(vmin, p.y);
    vmax = std::fmax(vmax, p.y);
  }
  // One factor for both axes keeps the shape: u from 2 to 6 and v from 1 to 3 give min(1/4, 1/2) =
  // 0.25, so u fills 0 to 1 and v 0 to 0.5. A zero extent divides to infinity here and is refused
  // by the next test.
  double const s = std::fmin(1.0 / (umax - umin), 1.0 / (vmax - vmin));
  if (!(umax > umin) || !(vmax > vmin) || !std::isfinite(s))
    return false;
  int const n = m_target->getNumVertices();
  int const count = static_cast<int>(uvs.size());
  // Checked in a pass of its own, before any array is allocated or overwritten. Target vertices
  // that share a working vertex receive the same UV.
  for (int i = 0; i < n; ++i)
    if (remap(i) < 0 || remap(i) >= count)
      return false;
  MeshUV* out = m_target->getUVs() ? m_target->getUVs() : m_target->allocUVArray();
  for (int i = 0; out && i < n; ++i) {
    zoLinear::Point2 const& p = uvs[remap(i)];
    out[i] = MeshUV(static_cast<float>((p.x - umin) * s), static_cast<float>((p.y - vmin) * s));
  }
  // Announces a data change limited to the UVs; the target's triangles and vertices have not
  // moved.
  MeshModification mod(m_target, MeshModification::Data);
  mod.uvsModified();
  m_target->modified(mod);
  return true;
}

// Numbers the unknowns without gaps and marks the pinned vertices with -1. With V = 5 and vertices
// 1 and 3 pinned the result is 0, -1, 1, -1, 2. The pinned pair must be two different vertices, or
// the count would not match the 2V - 4 unknowns of doCG.
void reparameterizeMesh::buildFreeIndex(zo::vector<int>& freeIndex, int const* fixed) {
  int const V = m_working.getNumVertices();
  freeIndex.assign(V, -1);
  int next = 0;
  for (int v = 0; v < V; ++v)
    if (v != fixed[0] && v != fixed[1])
      freeIndex[v] = next++;
}

// Adds what triangle (a, b, c) contributes to the two equations of corner a: row 2*ia for u and
// 2*ia + 1 for v. ia must be a free index; ib and ic may be -1 for a pinned corner. The rows of b
// and c are filled when those vertices have their turn in doCG.
void reparameterizeMesh::setupTriangle(ConjugateGradient& cg, NVector& b, int const& ia,
                                       int const& ib, int const& ic, zoLinear::Point const& pa,
                                       zoLinear::Point const& pb, zoLinear::Point const& pc) {
  zoLinear::Vector const ca = pa - pc, cb = pb - pc, ba = pa - pb, bc = pc - pb;
  double const crossC = zoLinear::cross(ca, cb).length();
  double const crossB = zoLinear::cross(ba, bc).length();
  zoLinear::Vector const ab = pb - pa, ac = pc - pa;
  double const crossA = zoLinear::cross(ab, ac).length();
  // Every angle is tested, so the rows of all three corners skip the same triangles.
  if (flatAngle(ca, cb, crossC) || flatAngle(ba, bc, crossB) || flatAngle(ab, ac, crossA))
    return;
  // The cotangent is the dot product over the cross length: 0 at a right angle, negative at an
  // obtuse one. cotC, opposite edge ab, weights b, and cotB, opposite edge ac, weights c.
  double const cotC = zoLinear::dot(ca, cb) / crossC;
  double const cotB = zoLinear::dot(ba, bc) / crossB;
  // The diagonal gets the sum of both weights, so the weighted part of the row is zero when a, b
  // and c share one value.
  double const w = cotC + cotB;
  SparseMatrix& A = cg.A();
  A.addToElement(2 * ia, 2 * ia, w);
  A.addToElement(2 * ia + 1, 2 * ia + 1, w);
  if (ib >= 0) {
    // A right angle at c leaves out the entry instead of storing a near zero. The diagonal above
    // is added regardless, which lets doCG tell from it whether a triangle was used.
    if (std::fabs(cotC) >= zoLinear::epsilonTol) {
      A.addToElement(2 * ia, 2 * ib, -cotC);
      A.addToElement(2 * ia + 1, 2 * ib + 1, -cotC);
    }
    // Coupling of u and v. The neighbour across edge ab, wound the same way, sees b in the role of
    // c and adds the opposite sign: -1 + 1 = 0. On the outer boundary there is no neighbour, so
    // the term stays.
    A.addToElement(2 * ia, 2 * ib + 1, -1.0);
    A.addToElement(2 * ia + 1, 2 * ib, 1.0);
  } else {
    // A pinned b is a known value, so its terms move to the right side with the sign turned: -cotC
    // * u - v in the u row becomes + cotC * u + v here. pb.x and pb.y are its u and v.
    b[2 * ia] += cotC * pb.x + pb.y;
    b[2 * ia + 1] += cotC * pb.y - pb.x;
  }
  if (ic >= 0) {
    if (std::fabs(cotB) >= zoLinear::epsilonTol) {
      A.addToElement(2 * ia, 2 * ic, -cotB);
      A.addToElement(2 * ia + 1, 2 * ic + 1, -cotB);
    }
    A.addToElement(2 * ia, 2 * ic + 1, 1.0);
    A.addToElement(2 * ia + 1, 2 * ic, -1.0);
  } else {
    // The same move for a pinned c, whose coupling signs are the reverse of those of b.
    b[2 * ia] += cotB * pc.x - pc.y;
    b[2 * ia + 1] += cotB * pc.y + pc.x;
  }
}

// Collects the triangles around vertex a, first from the mesh and then from the caps, and adds
// each to the rows of a. a must be free, since ia is used as a row number.
void reparameterizeMesh::setupVertexCG(MeshAdjTris const& adj, ConjugateGradient& cg, NVector& b,
                                       int a, zo::vector<int> const& freeIndex,
                                       zo::vector<zoLinear::Point> const& points,
                                       zo::vector<MeshTriangle> const& caps) {
  int const ia = freeIndex[a];
  auto add = [&](int vb, int vc) {
    setupTriangle(cg, b, ia, freeIndex[vb], freeIndex[vc], points[a], points[vb], points[vc]);
  };
  MeshTriangle const* triangles = m_working.getTriangles();
  int const* row = nullptr;
  int const count = a < adj.getNumVertices() ? adj.getRow(a, row) : 0;
  for (int i = 0; i < count; ++i) {
    MeshTriangle const& t = triangles[row[i]];
    // Turns the triangle so that a comes first without changing its winding: for (7, 4, 9) and a =
    // 4, c is 1 and the call is add(9, 7). Swapping the two would flip the coupling signs.
    int const c = t[0] == a ? 0 : (t[1] == a ? 1 : 2);
    add(t[(c + 1) % 3], t[(c + 2) % 3]);
  }
  for (MeshTriangle const& t : caps)
    for (int c = 0; c < 3; ++c)
      if (t[c] == a) {
        add(t[(c + 1) % 3], t[(c + 2) % 3]);
        break;
      }
}

// Builds and solves the system for the free vertices and appends one UV per working vertex to uvs.
// Returns 0 when done, 1 for arrays that are too short or a solve that broke down, and -1 when
// cancelled.
int reparameterizeMesh::doCG(zo::vector<zoLinear::Point2>& uvs, int fixed0, int fixed1,
                             zo::vector<zoLinear::Point>& points, zo::vector<int> const& freeIndex,
                             zo::vector<MeshTriangle> const& caps, zoUtil::Progress& progress) {
  zo::Reference<MeshAdjTris> adj = m_cache.getAdjTris(m_working);
  int const V = m_working.getNumVertices();
  if (static_cast<int>(points.size()) < V || static_cast<int>(freeIndex.size()) < V)
    return 1;
  // Matrix entries depend on angles and do not change with the scale; the right side and the
  // solution do. The solution is therefore multiplied by 2^e again when the UVs are collected.
  int const e = solveScaleExponent(points);
  zo::vector<zoLinear::Point> scaled(points);
  for (zoLinear::Point& p : scaled)
    p = zoLinear::Point(std::ldexp(p.x, -e), std::ldexp(p.y, -e), std::ldexp(p.z, -e));
  // Two unknowns for each vertex except the two pinned ones: V = 5 gives 6.
  int const n = 2 * V - 4;
  NVector x0(n), b(n);
  for (int i = 0; i < n; ++i)
    b[i] = 0.0;
  ConjugateGradient cg(n);
  zoUtil::Progress sub;

  progress.subPhase(0.1, sub);
  for (int j = 0; j < V; ++j) {
    sub.set(static_cast<double>(j) / V);
    if (sub.cancelled())
      break;
    int const k = freeIndex[j];
    if (k < 0)
      continue;
    // The projected position is the starting guess for the iteration.
    x0[2 * k] = scaled[j].x;
    x0[2 * k + 1] = scaled[j].y;
    setupVertexCG(*adj, cg, b, j, freeIndex, scaled, caps);
    double diagonal = 0.0;
    // Testing the u row is enough, since setupTriangle adds both diagonal entries of a vertex
    // together.
    if (!cg.A().getElement(2 * k, 2 * k, diagonal)) {
      // No usable triangle: the identity row keeps the start value.
      cg.A().addToElement(2 * k, 2 * k, 1.0);
      cg.A().addToElement(2 * k + 1, 2 * k + 1, 1.0);
      b[2 * k] = scaled[j].x;
      b[2 * k + 1] = scaled[j].y;
    }
  }
  // A cancelled assembly leaves rows empty, so it must not reach the solver.
  if (progress.cancelled())
    return -1;

  progress.subPhase(0.8, sub);
  // Incomplete Cholesky is used only for an M-matrix, where the factorisation is known not to
  // break down. An obtuse angle can make an off-diagonal entry positive, and the boundary coupling
  // does so too; the diagonal preconditioner serves then.
  if (cg.A().isMMatrix())
    cg.initIncompleteCholeskyPreconditioner();
  else
    cg.initDiagonalPreconditioner();
  cg.initialize(b, x0);
  int j = 0;
  // In exact arithmetic conjugate gradients end within n steps, hence the limit. Running out of
  // steps is not treated as an error: the x reached so far is used.
  do {
    if (sub.cancelled())
      break;
    if (j % 100 == 0)
      sub.set(n > 0 ? static_cast<double>(j) / n : 0.0);
    // The n > 100 test also keeps n / 20 at 5 or more, so the modulus cannot divide by zero. The
    // message runs from 5 towards 95 percent, with 50 at j = n / 2.
    if (n > 100 && j % (n / 20) == 0)
      m_output->info(
          "Parameterization %5.1f%% complete\n",
          static_cast<double>(static_cast<float>(j) / static_cast<float>(n) * 90.0f + 5.0f));
    ConjugateGradient::Status status = cg.iterate(zoLinear::epsilonTol, zoLinear::epsilonTol);
    ++j;
    if (status.isDone()) {
      // The matrix is not positive definite along the search direction, so x is not a minimum and
      // no UVs are produced. Other finishing codes are accepted and logged.
      if (status.code() == ConjugateGradient::NegativeCurvature) {
        m_output->info(
            "Parameterization: CG FAILED - negative curvature detected in quadratic form\n");
        sub.set(1.0);
        return 1;
      }
      m_output->info("Parameterization: CG finished, code = %d\n", static_cast<int>(status.code()));
      sub.set(1.0);
      break;
    }
  } while (j < n);
  if (progress.cancelled())
    return -1;

  progress.subPhase(0.1, sub);
  NVector const& x = cg.x();
  uvs.reserve(uvs.size() + V);
  for (int k = 0; k < V; ++k) {
    if (k % 100 == 0) {
      sub.set(static_cast<double>(k) / V);
      if (sub.cancelled())
        break;
    }
    int const m = freeIndex[k];
    // Pinned vertices take their unscaled projected position, the same values that entered the
    // right side divided by 2^e. Free ones are scaled back to match: with e = 2 a solved 0.75
    // becomes 3.
    if (m < 0 || k == fixed0 || k == fixed1)
      uvs.emplace_back(points[k].x, points[k].y);
    else
      uvs.emplace_back(std::ldexp(x[2 * m], e), std::ldexp(x[2 * m + 1], e));
  }
  if (progress.cancelled())
    return -1;
  return 0;
}

} // namespace zoGeom
