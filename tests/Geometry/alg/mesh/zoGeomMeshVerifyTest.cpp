#include "Geometry/alg/mesh/zoGeomMeshVerify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "Geometry/defs/zoGeomTopoMeshEditorPrivate.h"
#include "support/zoTestMeshes.h"
#include "zoGeomTopoMeshBuild.h"

namespace {

using zoGeom::MeshVerify;
using zoGeom::TopoMesh;
using zoGeomTest::buildTopoMesh;
using zoGeomTest::Polygons;

// Only the named check on.
MeshVerify::Info only(bool MeshVerify::Info::*flag) {
  MeshVerify::Info info;
  info.degenerateCorners = info.duplicateEdges = info.faceLoops = info.sharedVertices =
      info.cornerCounts = false;
  info.*flag = true;
  return info;
}

MeshVerify::Info none() {
  MeshVerify::Info info = only(&MeshVerify::Info::faceLoops);
  info.faceLoops = false;
  return info;
}

// Unit square split along 0-2:  3---2
//                               | / |
//                               0---1
Polygons square() { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}}; }

TEST(MeshVerify, ConsistentMeshesPassEveryCheck) {
  TopoMesh empty;
  EXPECT_TRUE(MeshVerify()(empty, MeshVerify::Info()));
  Polygons const tri{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
  EXPECT_TRUE(MeshVerify()(*buildTopoMesh(tri), MeshVerify::Info()));
  EXPECT_TRUE(MeshVerify()(*buildTopoMesh(square()), MeshVerify::Info()));
  // An isolated vertex has no corners and no edges: 0 = 0.
  auto m = buildTopoMesh(square());
  m->allocVertex(zoLinear::Point(5, 5, 5));
  EXPECT_TRUE(MeshVerify()(*m, MeshVerify::Info()));
}

// Each defect fails its own check and passes the others that cannot see it; all flags off reads
// nothing and passes.
TEST(MeshVerify, EachDefectFailsItsCheck) {
  // Corners 1 and 2 coincide: at corner 0 both edges leave towards (1, 0, 0).
  Polygons const degenerate{{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}}};
  auto d = buildTopoMesh(degenerate);
  EXPECT_FALSE(MeshVerify()(*d, MeshVerify::Info()));
  EXPECT_FALSE(MeshVerify()(*d, only(&MeshVerify::Info::degenerateCorners)));
  MeshVerify::Info others;
  others.degenerateCorners = false;
  EXPECT_TRUE(MeshVerify()(*d, others));

  // Two faces with the edge 2 -> 0 in the same direction.
  Polygons const same{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 0, 3}}};
  EXPECT_FALSE(MeshVerify()(*buildTopoMesh(same), only(&MeshVerify::Info::duplicateEdges)));
  EXPECT_TRUE(MeshVerify()(*buildTopoMesh(same), only(&MeshVerify::Info::faceLoops)));

  // A quad whose loop passes vertex 0 twice: 0 1 0 2 has 3 distinct vertices for 4 corners.
  Polygons const pinched{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 0, 2}}};
  auto p = buildTopoMesh(pinched);
  EXPECT_FALSE(MeshVerify()(*p, only(&MeshVerify::Info::faceLoops)));

  EXPECT_TRUE(MeshVerify()(*d, none()));
  EXPECT_TRUE(MeshVerify()(*p, none()));
}

// Broken links, as a faulty edit could leave them: a loop that never returns to its first
// half-edge, a null next, a half-edge naming another face, a vertex missing from its ring. The
// verifier must end with false on each, not hang or read past the records.
TEST(MeshVerify, BrokenLinksFailAndEnd) {
  using Ed = zoGeom::TopoMeshEditor;
  auto firstOf = [](TopoMesh& m, int faceIndex) {
    zoGeom::TopoMeshFace f = m.firstFace();
    for (int i = 0; i < faceIndex; ++i)
      f = f.nextInList();
    return f.firstEdge();
  };
  std::vector<bool MeshVerify::Info::*> const walking = {
      &MeshVerify::Info::duplicateEdges, &MeshVerify::Info::faceLoops,
      &MeshVerify::Info::sharedVertices, &MeshVerify::Info::cornerCounts};
  {
    // Face 0's third half-edge jumps into face 1's loop, which never returns to face 0's start.
    auto m = buildTopoMesh(square());
    zoGeom::TopoMeshEdge const a = firstOf(*m, 0), b = firstOf(*m, 1);
    Ed(*m).E(a.next().next().id()).next = b.id();
    for (auto flag : walking)
      EXPECT_FALSE(MeshVerify()(*m, only(flag)));
  }
  {
    auto m = buildTopoMesh(square());
    zoGeom::TopoMeshEdge const a = firstOf(*m, 0);
    Ed(*m).E(a.next().id()).next = zoGeom::topo_detail::kNone;
    for (auto flag : walking)
      EXPECT_FALSE(MeshVerify()(*m, only(flag)));
    EXPECT_FALSE(MeshVerify()(*m, only(&MeshVerify::Info::degenerateCorners)));
  }
  {
    auto m = buildTopoMesh(square());
    zoGeom::TopoMeshEdge const a = firstOf(*m, 0), b = firstOf(*m, 1);
    Ed(*m).E(a.id()).face = b.face().id();
    EXPECT_FALSE(MeshVerify()(*m, only(&MeshVerify::Info::faceLoops)));
  }
  {
    // Vertex 2's half-edge of face 1 leaves its out list: face 1 is no longer met around the
    // vertex it shares with face 0, and the vertex has one edge fewer than corners.
    auto m = buildTopoMesh(square());
    zoGeom::TopoMeshEdge const b = firstOf(*m, 1).next(); // 2 -> 3 in face (0, 2, 3)
    ASSERT_EQ(b.origin().point(), zoLinear::Point(1, 1, 0));
    Ed(*m).removeOut(b.origin().id(), b.id());
    EXPECT_FALSE(MeshVerify()(*m, only(&MeshVerify::Info::sharedVertices)));
    EXPECT_FALSE(MeshVerify()(*m, only(&MeshVerify::Info::cornerCounts)));
  }
}

TEST(MeshVerify, RealMeshes) {
  ZO_REQUIRE_MESHES();
  struct Case {
    char const* name;
    bool MeshVerify::Info::*failing; // null: passes every check
  };
  Case const cases[] = {
      {"cube-shuffled.obj", &MeshVerify::Info::duplicateEdges},
      {"degtri_sliding.obj", &MeshVerify::Info::degenerateCorners},
      {"bunny.obj", nullptr},
      {"elephant.obj", nullptr},
      {"elephant-with-holes.obj", nullptr},
      {"mech-holes-shark.obj", nullptr},
      {"ChineseDragon-10kv.obj", nullptr},
      {"mannequin-devil.obj", nullptr},
      {"knot1.obj", nullptr},
      {"open_cube.obj", nullptr},
      {"cube_quad.obj", nullptr},
      {"torus_quad.obj", nullptr},
  };
  for (Case const& c : cases) {
    Polygons p;
    ASSERT_TRUE(zoGeomTest::readObjPolygons(zoTest::meshPath(c.name), p)) << c.name;
    auto m = buildTopoMesh(p);
    if (c.failing) {
      EXPECT_FALSE(MeshVerify()(*m, only(c.failing))) << c.name;
      EXPECT_FALSE(MeshVerify()(*m, MeshVerify::Info())) << c.name;
    } else {
      EXPECT_TRUE(MeshVerify()(*m, MeshVerify::Info())) << c.name;
    }
  }
}

TEST(MeshVerify, CompactEntryPointDoesNothing) {
  zoGeom::CompactMesh mesh;
  zoGeom::meshVerify(mesh);
  EXPECT_EQ(mesh.getNumVertices(), 0);
}

} // namespace
