/*
 * Compares a text dump of a 2 x 2 grid taken before and after three calls, and counts the notices
 * sent meanwhile, so that a change which leaves the dump equal can still show up as a notice.
 */
#include <gtest/gtest.h>

#include "Geometry/alg/mesh/zoGeomTopoMeshPave.h"
#include "support/zoTestTopoMeshCheck.h"
#include "zoGeomTopoMeshBuild.h"

using namespace zoGeom;
using namespace zoGeomTest;

// The entry point reports success and changes nothing, whatever the integer.
TEST(TopoMeshPave, ReturnsTrueAndChangesNothing) {
  auto m = buildTopoMesh(quadGrid(2, 2));
  zo::vector<TopoMeshVertex> loop{nthVertex(*m, 0), nthVertex(*m, 1)};
  zo::map<TopoMeshVertex, zoLinear::Normal> normals;
  std::string const before = zoTest::dumpTopoMesh(*m);
  zoTest::TopoNoticeCounter notices(*m);
  TopoMeshPaveImprintBoundary pave(loop, normals);
  for (int k : {0, -1, 7})
    EXPECT_TRUE(pave(*m, k));
  EXPECT_EQ(zoTest::dumpTopoMesh(*m), before);
  EXPECT_EQ(notices.count(), 0);
}
