#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshPrimitives.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestDebugCapture.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestRemapCheck.h"
#include "support/zoTestTopoMeshCheck.h"

using namespace zoGeom;

namespace {

using Corner = std::array<float, 3>;
using TriangleByPosition = std::array<Corner, 3>;

// Grid of C x R unit squares in z = 0. Vertex (i, j) is i + j (C + 1); square (i, j), with
// corners a = (i, j), b = a + x, c = a + y, d = a + x + y, is split into triangles
// 2 (i + j C) = (a, b, d) and 2 (i + j C) + 1 = (a, d, c), both facing +z.
// Per-vertex data is linear in the position, so interpolation can be checked exactly: UV (x, y),
// normal +z, colour (x, y, 0.5, 1), and "tag" = the vertex's index at construction.
// Triangle normals +z; two lines, both through the grid's interior.
struct Grid {
  int C, R;
  CompactMesh mesh;

  Grid(int c, int r) : C(c), R(r), mesh((c + 1) * (r + 1)) {
    for (int j = 0; j <= R; ++j)
      for (int i = 0; i <= C; ++i)
        mesh.getVertices()[vertex(i, j)].set(float(i), float(j), 0.0f);
    std::vector<int> tris;
    for (int j = 0; j < R; ++j)
      for (int i = 0; i < C; ++i) {
        int const a = vertex(i, j), b = a + 1, cc = a + C + 1, d = cc + 1;
        tris.insert(tris.end(), {a, b, d, a, d, cc});
      }
    mesh.copyTriangles(C * R * 2, tris.data());
    mesh.allocNormalArray();
    mesh.allocUVArray();
    mesh.allocColourArray();
    float* tag = mesh.allocAttributes(zoGeomTest::tagName(), 1)->getData();
    for (int k = 0; k < mesh.getNumVertices(); ++k) {
      MeshVertex const& p = mesh.getVertices()[k];
      mesh.getNormals()[k].set(0.0f, 0.0f, 1.0f);
      mesh.getUVs()[k].set(p.x, p.y);
      mesh.getColours()[k] = MeshColour(p.x, p.y, 0.5f, 1.0f);
      tag[k] = float(k);
    }
    float* tn = mesh.allocTriangleNormalArray();
    for (int t = 0; t < mesh.getNumTriangles(); ++t) {
      tn[3 * t] = tn[3 * t + 1] = 0.0f;
      tn[3 * t + 2] = 1.0f;
    }
    mesh.resizeLineArray(2);
    mesh.getLines()[0].set(vertex(1, 1), vertex(2, 2));
    mesh.getLines()[1].set(vertex(0, 0), vertex(C, R));
  }
  int vertex(int i, int j) const { return i + j * (C + 1); }
  // The triangles of squares [i0, i1) x [j0, j1) and their corners.
  void region(int i0, int i1, int j0, int j1, BitVector& tris, BitVector& verts) const {
    tris = BitVector(mesh.getNumTriangles());
    verts = BitVector(mesh.getNumVertices());
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i)
        for (int k = 0; k < 2; ++k) {
          int const t = 2 * (i + j * C) + k;
          tris.set(t);
          for (int c = 0; c < 3; ++c)
            verts.set(mesh.getTriangles()[t][c]);
        }
  }
};

Corner cornerOf(CompactMesh const& m, int v) {
  MeshVertex const& p = m.getVertices()[v];
  return {p.x, p.y, p.z};
}

// Triangles as corner positions, each rotated to start at its smallest corner (orientation
// kept), so that meshes equal up to renumbering compare equal.
std::multiset<TriangleByPosition> trianglesByPosition(CompactMesh const& m) {
  std::multiset<TriangleByPosition> out;
  for (int t = 0; t < m.getNumTriangles(); ++t) {
    TriangleByPosition tri;
    for (int c = 0; c < 3; ++c)
      tri[c] = cornerOf(m, m.getTriangles()[t][c]);
    int first = 0;
    for (int c = 1; c < 3; ++c)
      if (tri[c] < tri[first])
        first = c;
    out.insert({tri[first], tri[(first + 1) % 3], tri[(first + 2) % 3]});
  }
  return out;
}

std::multiset<std::array<Corner, 2>> linesByPosition(CompactMesh const& m) {
  std::multiset<std::array<Corner, 2>> out;
  for (int l = 0; l < m.getNumLines(); ++l)
    out.insert({cornerOf(m, m.getLines()[l].v0), cornerOf(m, m.getLines()[l].v1)});
  return out;
}

// Every vertex of m has the data the grid gives its position (UV, normal, colour), and every
// triangle the normal +z.
void expectLinearData(CompactMesh const& m) {
  for (int k = 0; k < m.getNumVertices(); ++k) {
    MeshVertex const& p = m.getVertices()[k];
    EXPECT_EQ(m.getUVs()[k].u, p.x) << k;
    EXPECT_EQ(m.getUVs()[k].v, p.y) << k;
    EXPECT_EQ(m.getNormals()[k].z, 1.0f) << k;
    EXPECT_EQ(m.getColours()[k].r, p.x) << k;
    EXPECT_EQ(m.getColours()[k].g, p.y) << k;
  }
  for (int t = 0; t < m.getNumTriangles(); ++t)
    EXPECT_EQ(m.getTriangleNormals()[3 * t + 2], 1.0f) << t;
}

float tagOf(CompactMesh const& m, int v) {
  return m.getAttributes(zoGeomTest::tagName())->element(v)[0];
}

std::vector<std::string> lines(std::string const& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    out.push_back(l + "\n");
  return out;
}

// Whether the log holds lines matching the formats, in this order (other lines may come between).
bool logHasInOrder(std::string const& text, std::vector<std::string> const& formats) {
  std::size_t f = 0;
  for (std::string const& l : lines(text))
    if (f < formats.size() && zoTest::matchesFormat(l, formats[f]))
      ++f;
  return f == formats.size();
}

struct RegionCase {
  char const* name;
  int i0, i1, j0, j1; // squares of a 4 x 3 grid
  int interior;       // region vertices all of whose triangles are in the region
};

RegionCase const kRegions[] = {{"whole grid", 0, 4, 0, 3, 20},
                               {"interior patch", 1, 3, 1, 2, 0},
                               {"patch on the boundary", 0, 2, 0, 2, 4}};

} // namespace

// ---- extract ----

TEST(MeshConvertRep, ExtractBuildsTheRegionWithMapsBothWays) {
  for (RegionCase const& rc : kRegions) {
    SCOPED_TRACE(rc.name);
    Grid g(4, 3);
    MeshAdjTris adj;
    meshAdjTris(g.mesh, adj);
    BitVector tris, verts;
    g.region(rc.i0, rc.i1, rc.j0, rc.j1, tris, verts);
    MeshConvertRep rep(g.mesh, tris, verts, adj);
    // The region is copied: later changes of the caller's bits do not matter.
    tris.clearAll();
    verts.clearAll();
    zoTest::DebugCapture log(debugChannel());
    TopoMesh* topo = rep.extract();
    EXPECT_TRUE(zoTest::matchesFormat(lines(log.text()).back(), "MeshConvertRep::extract: %f s\n"))
        << log.text();

    BitVector wantTris, wantVerts;
    g.region(rc.i0, rc.i1, rc.j0, rc.j1, wantTris, wantVerts);
    ASSERT_EQ(topo->numFaces(), wantTris.count());
    ASSERT_EQ(topo->numVertices(), wantVerts.count());
    EXPECT_EQ(zoTest::checkTopoMesh(*topo), "");
    // A patch of w x h squares has w (h + 1) + (w + 1) h + w h = 3 w h + w + h edges, 2 (w + h)
    // of them on its boundary, so 2 (3 w h - w - h) half-edges are twinned.
    int const w = rc.i1 - rc.i0, h = rc.j1 - rc.j0;
    int twinned = 0;
    for (TopoMeshEdge e = topo->firstEdge(); e; e = e.nextInList())
      twinned += e.twin() ? 1 : 0;
    EXPECT_EQ(twinned, 2 * (3 * w * h - w - h));

    for (int v = 0; v < g.mesh.getNumVertices(); ++v) {
      TopoMeshVertex const tv = rep.getTopoMeshVertex(v);
      EXPECT_EQ(bool(tv), wantVerts.test(v)) << v;
      if (tv) {
        EXPECT_EQ(rep.getCompactMeshIndex(tv), v);
        EXPECT_EQ(zoLinear::PointFlt(tv.point()).x, g.mesh.getVertices()[v].x);
        EXPECT_EQ(zoLinear::PointFlt(tv.point()).y, g.mesh.getVertices()[v].y);
      }
    }
    for (TopoMeshFace f = topo->firstFace(); f; f = f.nextInList()) {
      int const t = rep.getCompactMeshIndex(f);
      ASSERT_TRUE(wantTris.test(t));
      TopoMeshEdge e = f.firstEdge();
      for (int c = 0; c < 3; ++c, e = e.next())
        EXPECT_EQ(rep.getCompactMeshIndex(e.origin()), g.mesh.getTriangles()[t][c]);
    }
    // Elements made after extract are not mapped.
    TopoMeshVertex const extra = topo->allocVertex(zoLinear::Point(9, 9, 9));
    EXPECT_EQ(rep.getCompactMeshIndex(extra), -1);
    EXPECT_EQ(rep.getCompactMeshIndex(TopoMeshFace()), -1);
  }
}

TEST(MeshConvertRep, CopyKeepsTheWeightsAndSwapsTheTriangleForItsFace) {
  Grid g(3, 3);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris, verts;
  g.region(1, 2, 1, 2, tris, verts); // triangles 8 and 9
  MeshConvertRep rep(g.mesh, tris, verts, adj);
  rep.extract();
  // Weights that are not short decimals, to show they pass bit for bit.
  MeshCoord const inside(0.1, 0.7, 1.0 / 3.0, 9);
  TopoMeshCoord const c = rep.copy(inside);
  ASSERT_TRUE(bool(c.face));
  EXPECT_EQ(rep.getCompactMeshIndex(c.face), 9);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(c.w[k], inside.weights[k]);
  for (int t : {0, 17, -1, 99}) {
    TopoMeshCoord out(TopoMeshFace(), 5, 5, 5);
    rep.copy(out, MeshCoord(0.2, 0.3, 0.5, t));
    EXPECT_FALSE(bool(out.face)) << t;
    EXPECT_EQ(out.w[0] + out.w[1] + out.w[2], 0.0) << t;
  }
  // The face set form follows the set's order.
  zo::unordered_set<TopoMeshFace> faces = {c.face};
  Array<int> idx;
  rep.getCompactMeshIndices(faces, idx);
  ASSERT_EQ(idx.size(), 1);
  EXPECT_EQ(idx[0], 9);
  zo::vector<TopoMeshVertex> vs = {rep.getTopoMeshVertex(g.vertex(1, 1)), TopoMeshVertex()};
  rep.getCompactMeshIndices(vs, idx);
  ASSERT_EQ(idx.size(), 2);
  EXPECT_EQ(idx[0], g.vertex(1, 1));
  EXPECT_EQ(idx[1], -1);
}

TEST(MeshConvertRep, SelectionConstructorsTakeTheRegionAtConstruction) {
  Grid g(2, 2);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  g.mesh.getSelectedTriangles().resize(g.mesh.getNumTriangles());
  g.mesh.getSelectedVertices().resize(g.mesh.getNumVertices());
  g.mesh.getSelectedTriangles().set(0);
  for (int c = 0; c < 3; ++c)
    g.mesh.getSelectedVertices().set(g.mesh.getTriangles()[0][c]);
  MeshConvertRep rep(g.mesh, adj);
  CompactMesh const unselected(g.mesh.getNumVertices());
  MeshConvertRep none(unselected, adj);
  g.mesh.getSelectedTriangles().set(5);
  EXPECT_EQ(rep.extract()->numFaces(), 1);
  EXPECT_EQ(rep.extract()->numVertices(), 3); // a second call hands back the same mesh
  EXPECT_EQ(none.extract()->numVertices(), 0);
}

// Region triangles that cannot be faces (a repeated corner, a corner outside the mesh) get none
// and leave the region: merge keeps the first in front, renumbered, while the deletion drops the
// second, which names no vertex. A corner missing from the vertex subset joins the region.
TEST(MeshModifyRep, TrianglesWithFewerThanThreeCornersStayOutOfTheRegion) {
  Grid g(2, 1);
  int const bad[] = {0, 0, 1, 1, 4, 77};
  int const t0 = g.mesh.getNumTriangles();
  g.mesh.resizeTriangleArray(t0 + 2);
  g.mesh.getTriangles()[t0].set(bad[0], bad[1], bad[2]);
  g.mesh.getTriangles()[t0 + 1].set(bad[3], bad[4], bad[5]);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris(g.mesh.getNumTriangles(), true);
  BitVector verts(g.mesh.getNumVertices()); // only corners of triangle 0, less vertex 4
  verts.set(0);
  verts.set(1);
  MeshModifyRep rep(g.mesh, tris, verts, adj);
  TopoMesh* topo = rep.extract();
  EXPECT_EQ(topo->numFaces(), t0);
  EXPECT_EQ(topo->numVertices(), g.mesh.getNumVertices());
  EXPECT_EQ(zoTest::checkTopoMesh(*topo), "");
  Array<int> remap;
  rep.merge(remap, nullptr);
  ASSERT_EQ(g.mesh.getNumTriangles(), t0 + 1);
  MeshTriangle const& deg = g.mesh.getTriangles()[0];
  EXPECT_EQ(deg.v0, remap[0]);
  EXPECT_EQ(deg.v1, remap[0]);
  EXPECT_EQ(deg.v2, remap[1]);
  EXPECT_EQ(cornerOf(g.mesh, remap[1]), (Corner{1.0f, 0.0f, 0.0f}));
  // Vertices 2, 3 and 5 only have region triangles: they were copied to the end, then deleted.
  EXPECT_EQ(remap.size(), 9);
  EXPECT_EQ(g.mesh.getNumVertices(), 6);
  zoGeomTest::SurfaceReport const now = zoGeomTest::surfaceReport(g.mesh, false);
  EXPECT_EQ(now.faces, t0 + 1);
}

// ---- merge ----

// An edit that changes nothing rewrites the region: the mesh is the same up to renumbering,
// with its per-vertex data and lines; the region's triangles move to the end.
TEST(MeshModifyRep, UneditedRegionsMergeBackUnchanged) {
  for (RegionCase const& rc : kRegions) {
    SCOPED_TRACE(rc.name);
    Grid g(4, 3);
    MeshAdjTris adj;
    meshAdjTris(g.mesh, adj);
    BitVector tris, verts;
    g.region(rc.i0, rc.i1, rc.j0, rc.j1, tris, verts);
    CompactMesh const before = g.mesh;
    MeshModifyRep rep(g.mesh, tris, verts, adj);
    TopoMesh* topo = rep.extract();
    zoGeomTest::NoticeRecorder notices(g.mesh);
    zoTest::DebugCapture log(debugChannel());
    Array<int> remap;
    ArrayMap<TopoMeshVertex, int> vertexIndex;
    vertexIndex.append(TopoMeshVertex(), 123); // stale content is replaced
    rep.merge(remap, &vertexIndex);

    EXPECT_EQ(g.mesh.getNumVertices(), before.getNumVertices());
    EXPECT_EQ(trianglesByPosition(g.mesh), trianglesByPosition(before));
    EXPECT_EQ(linesByPosition(g.mesh), linesByPosition(before));
    expectLinearData(g.mesh);
    // The remap covers the old vertices, then the interior ones' copies; over the old ones it is
    // a bijection carrying every vertex, with its data, to its new place.
    int const v0 = before.getNumVertices();
    ASSERT_EQ(remap.size(), v0 + rc.interior);
    for (int j = v0; j < remap.size(); ++j) {
      ASSERT_GE(remap[j], 0);
      EXPECT_EQ(remap[static_cast<int>(tagOf(g.mesh, remap[j]))], remap[j]);
    }
    std::vector<int> hits(static_cast<std::size_t>(g.mesh.getNumVertices()), 0);
    for (int k = 0; k < v0; ++k) {
      ASSERT_GE(remap[k], 0) << k;
      ++hits[static_cast<std::size_t>(remap[k])];
      EXPECT_EQ(cornerOf(g.mesh, remap[k]), cornerOf(before, k)) << k;
      EXPECT_EQ(tagOf(g.mesh, remap[k]), float(k)) << k;
    }
    EXPECT_EQ(hits, std::vector<int>(hits.size(), 1));
    // Triangles outside the region keep their order in front; the region's come after.
    int const outside = before.getNumTriangles() - tris.count();
    int k = 0;
    for (int t = 0; t < before.getNumTriangles(); ++t) {
      if (tris.test(t))
        continue;
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.mesh.getTriangles()[k][c], remap[before.getTriangles()[t][c]]) << t;
      ++k;
    }
    EXPECT_EQ(k, outside);
    // The vertex map sends every TopoMesh vertex to the vertex at its position.
    ASSERT_EQ(vertexIndex.size(), topo->numVertices());
    for (TopoMeshVertex v = topo->firstVertex(); v; v = v.nextInList()) {
      int const i = vertexIndex.find(v);
      ASSERT_GE(i, 0);
      zoLinear::PointFlt const p(v.point());
      EXPECT_EQ(cornerOf(g.mesh, i), (Corner{p.x, p.y, p.z}));
    }
    EXPECT_EQ(g.mesh.getSelectedTriangles().count(), 0);
    EXPECT_EQ(g.mesh.getSelectedVertices().count(), 0);
    // Sized to the counts, so that a later set() selects.
    EXPECT_EQ(g.mesh.getSelectedTriangles().size(), g.mesh.getNumTriangles());
    EXPECT_EQ(g.mesh.getSelectedVertices().size(), g.mesh.getNumVertices());
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].type, MeshModification::Topology);
    EXPECT_TRUE(notices.notices[0].hasRemap);
    EXPECT_TRUE(notices.notices[0].uvsValid);
    EXPECT_TRUE(
        logHasInOrder(log.text(), {"meshDeleteSelected:  vertices %d(%d)  triangles %d(%d)\n",
                                   "MeshModifyRep::merge(): %f s\n"}))
        << log.text();
  }
}

// Splitting an interior edge of the region at its midpoint (both faces re-triangulated) adds a
// vertex and two triangles; the new vertex's data is interpolated along the edge.
TEST(MeshModifyRep, EdgeSplitMergesIntoAValidMesh) {
  Grid g(4, 3);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris, verts;
  g.region(1, 3, 0, 2, tris, verts);
  CompactMesh const before = g.mesh;
  zoGeomTest::SurfaceReport const was = zoGeomTest::surfaceReport(before, false);
  MeshModifyRep rep(g.mesh, tris, verts, adj);
  TopoMesh* topo = rep.extract();
  // The diagonal of square (1, 0): from (1, 0) to (2, 1), between triangles 2 and 3.
  TopoMeshEdge const e =
      topo->findEdge(rep.getTopoMeshVertex(g.vertex(1, 0)), rep.getTopoMeshVertex(g.vertex(2, 1)));
  ASSERT_TRUE(bool(e));
  TopoMeshFace const f1 = e.face(), f2 = e.twin().face();
  TopoMeshVertex const m = topo->subdivideEdge(e, zoLinear::Point(1.5, 0.5, 0.0));
  for (TopoMeshFace f : {f1, f2}) {
    TopoMeshEdge const h = f.adjacent(m);
    ASSERT_TRUE(bool(topo->subdivideFace(f, m, h.next().next().origin())));
  }
  ASSERT_EQ(zoTest::checkTopoMesh(*topo), "");

  zoGeomTest::NoticeRecorder notices(g.mesh);
  Array<int> remap;
  ArrayMap<TopoMeshVertex, int> vertexIndex;
  rep.merge(remap, &vertexIndex);

  EXPECT_EQ(g.mesh.getNumVertices(), before.getNumVertices() + 1);
  EXPECT_EQ(g.mesh.getNumTriangles(), before.getNumTriangles() + 2);
  zoGeomTest::SurfaceReport const now = zoGeomTest::surfaceReport(g.mesh, false);
  EXPECT_TRUE(now.oriented());
  EXPECT_EQ(now.boundaryEdges, was.boundaryEdges);
  EXPECT_EQ(now.euler(), was.euler());
  EXPECT_DOUBLE_EQ(zoGeomTest::surfaceArea(g.mesh), zoGeomTest::surfaceArea(before));
  expectLinearData(g.mesh); // the midpoint's UV and colour are its position, exactly
  // Old vertices all survive. Appended were the copies of the interior vertices (2, 0) and
  // (2, 1), then the new one.
  int const v0 = before.getNumVertices();
  ASSERT_EQ(remap.size(), v0 + 3);
  for (int k = 0; k < v0; ++k)
    EXPECT_EQ(tagOf(g.mesh, remap[k]), float(k)) << k;
  EXPECT_EQ(remap[v0], remap[g.vertex(2, 0)]);
  EXPECT_EQ(remap[v0 + 1], remap[g.vertex(2, 1)]);
  int const mi = vertexIndex.find(m);
  ASSERT_GE(mi, 0);
  EXPECT_EQ(remap[v0 + 2], mi);
  EXPECT_EQ(cornerOf(g.mesh, mi), (Corner{1.5f, 0.5f, 0.0f}));
  // The tag is linear data too: the mean of the edge's ends.
  EXPECT_EQ(tagOf(g.mesh, mi), 0.5f * (float(g.vertex(1, 0)) + float(g.vertex(2, 1))));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].type, MeshModification::Topology);
  EXPECT_TRUE(notices.notices[0].hasRemap);
}

// Deleting an interior vertex merges its star into one polygon, written back as a fan; the
// vertex maps to -1. Reported or not, the result is the same (not reporting asserts in debug).
TEST(MeshModifyRep, VertexDeletionMergesIntoAValidMesh) {
  for (bool report : {true, false}) {
    SCOPED_TRACE(report ? "reported" : "not reported");
    Grid g(4, 3);
    MeshAdjTris adj;
    meshAdjTris(g.mesh, adj);
    BitVector tris, verts;
    g.region(0, 3, 0, 3, tris, verts);
    CompactMesh const before = g.mesh;
    zoGeomTest::SurfaceReport const was = zoGeomTest::surfaceReport(before, false);
    int const gone = g.vertex(1, 1);
    MeshModifyRep rep(g.mesh, tris, verts, adj);
    TopoMesh* topo = rep.extract();
    TopoMeshVertex const v = rep.getTopoMeshVertex(gone);
    ASSERT_EQ(v.valence(), 6);
    if (report) {
      // Through the rep's signal client, the way edits report their deletions.
      zoRTB::SignalArg<TopoMeshVertex> removed;
      removed.addCallback(new zoRTB::FunctionArgMember<TopoMeshVertex, MeshModifyRep>(
                              &rep, &MeshModifyRep::removeVertex),
                          rep.signalClient);
      removed.emit(v);
      EXPECT_FALSE(bool(rep.getTopoMeshVertex(gone)));
      rep.removeVertex(v); // twice is harmless
    }
    TopoMeshFace const hole = topo->deleteVertex(v);
    ASSERT_TRUE(bool(hole));
    ASSERT_EQ(hole.numVertices(), 6);

    zoGeomTest::NoticeRecorder notices(g.mesh);
    Array<int> remap;
    if (report) {
      rep.merge(remap, nullptr);
    } else {
      EXPECT_DEBUG_DEATH(rep.merge(remap, nullptr), "not reported with removeVertex");
#ifndef NDEBUG
      continue; // the merge ran in the child process only
#endif
    }
    EXPECT_EQ(g.mesh.getNumVertices(), before.getNumVertices() - 1);
    EXPECT_EQ(g.mesh.getNumTriangles(), before.getNumTriangles() - 2);
    zoGeomTest::SurfaceReport const now = zoGeomTest::surfaceReport(g.mesh, false);
    EXPECT_TRUE(now.oriented());
    EXPECT_EQ(now.boundaryEdges, was.boundaryEdges);
    EXPECT_EQ(now.euler(), was.euler());
    EXPECT_DOUBLE_EQ(zoGeomTest::surfaceArea(g.mesh), zoGeomTest::surfaceArea(before));
    // Copies of the interior vertices (the region's 3 x 4 vertex columns) but the deleted one.
    ASSERT_EQ(remap.size(), before.getNumVertices() + 11);
    for (int k = 0; k < before.getNumVertices(); ++k) {
      if (k == gone) {
        EXPECT_EQ(remap[k], -1);
        continue;
      }
      ASSERT_GE(remap[k], 0) << k;
      EXPECT_EQ(tagOf(g.mesh, remap[k]), float(k)) << k;
    }
    // The line through the deleted vertex is gone; the other one is kept.
    EXPECT_EQ(g.mesh.getNumLines(), 1);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_TRUE(notices.notices[0].hasRemap);
  }
}

// A region vertex also used outside the region keeps its slot: edited, it takes the new
// position; reported and deleted, it stays with its old one.
TEST(MeshModifyRep, BoundaryVerticesKeepTheirSlot) {
  Grid g(4, 3);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris, verts;
  g.region(1, 3, 1, 2, tris, verts);
  int const moved = g.vertex(1, 1), removed = g.vertex(3, 2);
  MeshModifyRep rep(g.mesh, tris, verts, adj);
  TopoMesh* topo = rep.extract();
  topo->setPoint(rep.getTopoMeshVertex(moved), zoLinear::Point(1.25, 1.0, 0.5));
  TopoMeshVertex const r = rep.getTopoMeshVertex(removed);
  rep.removeVertex(r);
  topo->deleteVertex(r);
  Array<int> remap;
  rep.merge(remap, nullptr);
  EXPECT_EQ(remap[moved], moved); // nothing before it was deleted
  EXPECT_EQ(cornerOf(g.mesh, remap[moved]), (Corner{1.25f, 1.0f, 0.5f}));
  ASSERT_GE(remap[removed], 0);
  EXPECT_EQ(cornerOf(g.mesh, remap[removed]), (Corner{3.0f, 2.0f, 0.0f}));
  EXPECT_EQ(tagOf(g.mesh, remap[removed]), float(removed));
}

// Only the old region goes: what the caller had selected elsewhere stays selected, renumbered.
TEST(MeshModifyRep, SelectionOutsideTheRegionSurvives) {
  Grid g(4, 3);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris, verts;
  g.region(1, 3, 1, 3, tris, verts);
  CompactMesh& m = g.mesh;
  m.getSelectedTriangles().resize(m.getNumTriangles());
  m.getSelectedVertices().resize(m.getNumVertices());
  // Square (0, 0) and the far corner vertex outside; a triangle and a vertex inside.
  for (int t : {0, 1, 2 * (2 + 1 * 4)})
    m.getSelectedTriangles().set(t);
  for (int v : {g.vertex(4, 3), g.vertex(2, 2)})
    m.getSelectedVertices().set(v);
  std::multiset<TriangleByPosition> wantTris;
  for (int t : {0, 1}) {
    CompactMesh one(m);
    one.copyTriangles(1, m.getTrianglesRaw() + 3 * t);
    wantTris.insert(*trianglesByPosition(one).begin());
  }
  MeshModifyRep rep(m, tris, verts, adj);
  rep.extract();
  Array<int> remap;
  rep.merge(remap, nullptr);

  EXPECT_EQ(m.getNumTriangles(), 24);
  ASSERT_EQ(m.getSelectedTriangles().size(), m.getNumTriangles());
  ASSERT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
  CompactMesh selected(m);
  std::vector<int> sel;
  for (int t = 0; t < m.getNumTriangles(); ++t)
    if (m.getSelectedTriangles().test(t))
      sel.insert(sel.end(), m.getTrianglesRaw() + 3 * t, m.getTrianglesRaw() + 3 * t + 3);
  selected.copyTriangles(static_cast<int>(sel.size() / 3), sel.data());
  EXPECT_EQ(trianglesByPosition(selected), wantTris);
  ASSERT_EQ(m.getSelectedVertices().count(), 1);
  EXPECT_TRUE(m.getSelectedVertices().test(remap[g.vertex(4, 3)]));

  // With the selection as the region, both selections end empty.
  MeshAdjTris adj2;
  meshAdjTris(m, adj2);
  m.getSelectedVertices().clearAll();
  m.getSelectedVertices().set(m.getTriangles()[0][0]);
  m.getSelectedVertices().set(m.getTriangles()[0][1]);
  m.getSelectedVertices().set(m.getTriangles()[0][2]);
  m.getSelectedVertices().set(m.getTriangles()[1][2]);
  MeshModifyRep own(m, adj2);
  own.extract();
  own.merge();
  EXPECT_EQ(m.getSelectedTriangles().count(), 0);
  EXPECT_EQ(m.getSelectedVertices().count(), 0);
  EXPECT_EQ(m.getNumTriangles(), 24);
}

// Regions the deleter would leave alone (no triangles) or empty out entirely (every triangle)
// still merge consistently, with a remap, and never duplicate or lose vertices.
TEST(MeshModifyRep, RegionsWithoutDeletableTrianglesStillGiveARemap) {
  struct Case {
    char const* name;
    bool regionTriangles; // every triangle in the region (else none)
    bool regionIsolated;  // the isolated vertex in the region
    bool deleteFaces;     // the edit deletes every face
    int copies;           // interior vertices, appended as copies
  };
  for (Case const& c : {Case{"empty region", false, false, false, 0},
                        Case{"isolated vertex only", false, true, false, 1},
                        Case{"every triangle, no face left", true, false, true, 9}}) {
    SCOPED_TRACE(c.name);
    Grid g(2, 2);
    CompactMesh& m = g.mesh;
    int const iso = m.getNumVertices();
    m.resizeVertexArray(iso + 1);
    m.getVertices()[iso].set(7.0f, 7.0f, 7.0f);
    m.getAttributes(zoGeomTest::tagName())->element(iso)[0] = float(iso);
    MeshAdjTris adj;
    meshAdjTris(m, adj);
    BitVector tris(m.getNumTriangles(), c.regionTriangles);
    BitVector verts(m.getNumVertices());
    if (c.regionIsolated)
      verts.set(iso);
    CompactMesh const before = m;
    MeshModifyRep rep(m, tris, verts, adj);
    TopoMesh* topo = rep.extract();
    if (c.deleteFaces) {
      zo::vector<TopoMeshFace> faces;
      for (TopoMeshFace f = topo->firstFace(); f; f = f.nextInList())
        faces.push_back(f);
      for (TopoMeshFace f : faces)
        topo->deleteFace(f);
    }
    zoGeomTest::NoticeRecorder notices(m);
    Array<int> remap;
    ArrayMap<TopoMeshVertex, int> vertexIndex;
    rep.merge(remap, &vertexIndex);

    EXPECT_EQ(m.getNumVertices(), before.getNumVertices());
    EXPECT_EQ(m.getNumTriangles(), c.deleteFaces ? 0 : before.getNumTriangles());
    ASSERT_EQ(remap.size(), before.getNumVertices() + c.copies);
    for (int k = 0; k < before.getNumVertices(); ++k) {
      ASSERT_GE(remap[k], 0) << k;
      EXPECT_EQ(cornerOf(m, remap[k]), cornerOf(before, k)) << k;
      EXPECT_EQ(tagOf(m, remap[k]), float(k)) << k;
    }
    EXPECT_EQ(vertexIndex.size(), topo->numVertices());
    bool const changes = c.regionIsolated || c.regionTriangles;
    EXPECT_EQ(notices.notices.size(), changes ? 1u : 0u);
    if (!changes) {
      EXPECT_EQ(trianglesByPosition(m), trianglesByPosition(before));
    }
  }
}

TEST(MeshModifyRep, ExtractAndMergePrintTheirTimingLines) {
  Grid g(2, 2);
  MeshAdjTris adj;
  meshAdjTris(g.mesh, adj);
  BitVector tris, verts;
  g.region(0, 1, 0, 1, tris, verts);
  MeshModifyRep rep(g.mesh, tris, verts, adj);
  zoTest::DebugCapture log(debugChannel());
  rep.extract();
  rep.merge();
  EXPECT_TRUE(logHasInOrder(log.text(),
                            {"MeshConvertRep::extract: %f s\n", "MeshModifyRep::extract: %f s\n",
                             "MeshModifyRep::merge(): %f s\n"}))
      << log.text();
  // A second merge writes nothing.
  int const n = g.mesh.getNumTriangles();
  Array<int> remap;
  rep.merge(remap, nullptr);
  EXPECT_EQ(g.mesh.getNumTriangles(), n);
  EXPECT_EQ(remap.size(), g.mesh.getNumVertices());
}

// A triangle outside the region with a bad corner is deleted by the merge, whatever the bad
// value: never renumbered into a vertex the merge appends.
//  4 x 4 grid, 25 vertices; the region is the ring of vertex 6 = (1, 1), its 6 triangles and 7
//  corners; triangle 31 = (18, 24, 23) in square (3, 3) gets a bad corner 0. V = 25 used to
//  name the first appended vertex once the ring's interior vertex 6 got its copy.
// Expected: the mesh comes back as before, less triangle 31, every corner in [0, V) and both
// selections sized to the final counts.
TEST(MeshModifyRep, TrianglesWithBadCornersOutsideTheRegionAreDeleted) {
  for (int bad : {25, 125, INT_MAX, -1, -5, INT_MIN}) {
    SCOPED_TRACE(bad);
    Grid g(4, 4);
    MeshAdjTris adj;
    meshAdjTris(g.mesh, adj);
    BitVector tris(g.mesh.getNumTriangles()), verts(g.mesh.getNumVertices());
    int const* row;
    for (int i = 0, n = adj.getRow(6, row); i < n; ++i) {
      tris.set(row[i]);
      for (int c = 0; c < 3; ++c)
        verts.set(g.mesh.getTriangles()[row[i]][c]);
    }
    ASSERT_EQ(tris.count(), 6);
    // Triangle 31 is the last one: the expected mesh is the grid cut to 31 triangles.
    CompactMesh expected = g.mesh;
    expected.resizeTriangleArray(31);
    g.mesh.getTriangles()[31][0] = bad;
    MeshModifyRep rep(g.mesh, tris, verts, adj);
    rep.extract();
    rep.merge();

    ASSERT_EQ(g.mesh.getNumTriangles(), 31);
    for (int t = 0; t < g.mesh.getNumTriangles(); ++t)
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(g.mesh.getTriangles()[t][c], 0);
        ASSERT_LT(g.mesh.getTriangles()[t][c], g.mesh.getNumVertices());
      }
    EXPECT_EQ(trianglesByPosition(g.mesh), trianglesByPosition(expected));
    EXPECT_EQ(g.mesh.getNumVertices(), 25);
    EXPECT_EQ(g.mesh.getSelectedTriangles().size(), g.mesh.getNumTriangles());
    EXPECT_EQ(g.mesh.getSelectedVertices().size(), g.mesh.getNumVertices());
  }
}
