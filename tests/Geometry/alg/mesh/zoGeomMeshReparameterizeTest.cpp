#include "Geometry/alg/mesh/zoGeomMeshReparameterize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Base/zoOS/zoOSAppOutput.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomMeshConcatenate.h"
#include "support/zoTestMeshCheck.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "support/zoTestQualityFixtures.h"
#include "support/zoTestSurfaces.h"

using namespace zoGeom;

namespace {

// Captures the application output for one test.
class OutputCapture {
public:
  OutputCapture() {
    zoOS::AppOutput::getInstance()->setSink(
        [this](zoOS::AppOutput::Level level, std::string const& text) {
          (level == zoOS::AppOutput::Error ? errors : infos).push_back(text);
        });
  }
  ~OutputCapture() { zoOS::AppOutput::getInstance()->setSink(nullptr); }
  bool saw(std::string const& text) const {
    return std::find(infos.begin(), infos.end(), text) != infos.end() ||
           std::find(errors.begin(), errors.end(), text) != errors.end();
  }
  std::vector<std::string> infos, errors;
};

void scale(CompactMesh& mesh, float s) {
  for (int i = 0; i < mesh.getNumVertices(); ++i) {
    MeshVertex& p = mesh.getVertices()[i];
    p.set(p.x * s, p.y * s, p.z * s);
  }
}

// UVs all finite, in [0, 1], the longer side spanning exactly 0 to 1 (when nothing was cut: the
// copies a cut adds take part in the scaling but are not the target's).
void expectUnitSquare(CompactMesh const& mesh, bool spans = true) {
  ASSERT_NE(mesh.getUVs(), nullptr);
  float umin = 1, umax = 0, vmin = 1, vmax = 0;
  for (int i = 0; i < mesh.getNumVertices(); ++i) {
    MeshUV const& uv = mesh.getUVs()[i];
    ASSERT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v)) << i;
    umin = std::min(umin, uv.u);
    umax = std::max(umax, uv.u);
    vmin = std::min(vmin, uv.v);
    vmax = std::max(vmax, uv.v);
  }
  EXPECT_GE(umin, -1e-6f);
  EXPECT_GE(vmin, -1e-6f);
  EXPECT_LE(umax, 1.0f + 1e-6f);
  EXPECT_LE(vmax, 1.0f + 1e-6f);
  if (spans) {
    EXPECT_NEAR(std::max(umax - umin, vmax - vmin), 1.0f, 1e-6f);
  }
}

// A 4 x 2 grid of unit squares tilted out of the xy plane about the x axis by 30 degrees and
// about z by 20: flat, so the conformal map is a similarity of the grid's own coordinates.
CompactMesh tiltedGrid(float s) {
  CompactMesh mesh;
  mesh.resizeVertexArray(15);
  int const nx = 4, ny = 2;
  double const a = 0.5235987755982988, b = 0.3490658503988659;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      double const x = i, y = j * std::cos(a), z = j * std::sin(a);
      double const X = x * std::cos(b) - y * std::sin(b), Y = x * std::sin(b) + y * std::cos(b);
      mesh.getVertices()[j * (nx + 1) + i].set(float(s * X), float(s * Y), float(s * z));
    }
  std::vector<int> corners;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int const p = j * (nx + 1) + i, q = p + 1, r = p + nx + 1, t = r + 1;
      corners.insert(corners.end(), {p, q, t, p, t, r});
    }
  mesh.copyTriangles(int(corners.size() / 3), corners.data());
  return mesh;
}

// Annulus of radii 1 and 2: rings of 12 vertices, ring 0 inside, triangles facing +z.
CompactMesh annulus() {
  CompactMesh mesh;
  int const seg = 12, rings = 3;
  mesh.resizeVertexArray(seg * rings);
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      double const t = 2 * 3.14159265358979 * i / seg, r = 1.0 + 0.5 * j;
      mesh.getVertices()[j * seg + i].set(float(r * std::cos(t)), float(r * std::sin(t)), 0.0f);
    }
  std::vector<int> corners;
  for (int j = 0; j + 1 < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      int const a = j * seg + i, b = j * seg + (i + 1) % seg, c = a + seg, d = b + seg;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  mesh.copyTriangles(int(corners.size() / 3), corners.data());
  return mesh;
}

} // namespace

// The flat result is a similarity of the grid (distances in one ratio), at every scale.
TEST(Reparameterize, PlanarPatchComesBackUpToSimilarity) {
  for (float s : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE(s);
    CompactMesh mesh = tiltedGrid(s);
    reparameterizeMesh r(mesh);
    ASSERT_TRUE(r.flatten());
    expectUnitSquare(mesh);
    // One ratio of UV distance to grid distance for every pair (vertices 0 and 1 are 1 apart).
    MeshUV const u0 = mesh.getUVs()[0], u1 = mesh.getUVs()[1];
    double const ratio = std::hypot(u0.u - u1.u, u0.v - u1.v);
    EXPECT_GT(ratio, 0.2);
    for (int i = 0; i < 15; ++i)
      for (int k = i + 1; k < 15; ++k) {
        double const gi = i % 5, gj = i / 5, hi = k % 5, hj = k / 5;
        double const d = std::hypot(gi - hi, gj - hj);
        MeshUV const a = mesh.getUVs()[i], b = mesh.getUVs()[k];
        EXPECT_NEAR(std::hypot(a.u - b.u, a.v - b.v), ratio * d, 1e-4);
      }
  }
}

TEST(Reparameterize, DiskGetsUnitSquareUVs) {
  ZO_REQUIRE_MESHES();
  for (float s : {1e-3f, 1.0f}) {
    SCOPED_TRACE(s);
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("mannequin-devil.obj"), mesh));
    scale(mesh, s);
    reparameterizeMesh r(mesh);
    ASSERT_TRUE(r.flatten());
    expectUnitSquare(mesh);
  }
}

// The solve is linear and homogeneous in the positions, so scale changes nothing. By a power of
// two the float positions scale exactly and the UVs match bit for bit; by 1e-3 and 1e3 they
// differ by rounding, which the stop at a residual near 5e-5 lets reach about 2e-5 (with the
// solver's absolute tests on the raw positions: 2e-3 at 1e-3, 1e-6 at 2^10). Every scale ends
// the solve for the same reason.
TEST(Reparameterize, ScaleDoesNotChangeTheFlattening) {
  ZO_REQUIRE_MESHES();
  CompactMesh reference;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("mannequin-devil.obj"), reference));
  std::string finish;
  auto flatten = [&finish](CompactMesh& mesh) {
    OutputCapture out;
    bool const ok = reparameterizeMesh(mesh).flatten();
    finish.clear();
    for (std::string const& s : out.infos)
      if (s.rfind("Parameterization: CG finished, code = ", 0) == 0)
        finish = s;
    return ok;
  };
  ASSERT_TRUE(flatten(reference));
  std::string const referenceFinish = finish;
  EXPECT_FALSE(referenceFinish.empty());
  struct Case {
    float scale;
    float tolerance;
  } const cases[] = {{1.0f / 1024, 0.0f}, {1024.0f, 0.0f}, {1e-3f, 1e-4f}, {1e3f, 1e-4f}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.scale);
    CompactMesh mesh;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("mannequin-devil.obj"), mesh));
    scale(mesh, c.scale);
    ASSERT_TRUE(flatten(mesh));
    EXPECT_EQ(finish, referenceFinish);
    float worst = 0.0f;
    for (int i = 0; i < mesh.getNumVertices(); ++i) {
      MeshUV const& a = mesh.getUVs()[i];
      MeshUV const& b = reference.getUVs()[i];
      worst = std::max({worst, std::fabs(a.u - b.u), std::fabs(a.v - b.v)});
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// Two loops, genus 0: the outer ring (extent 4) pins its extreme x vertices 24 and 30, the
// inner loop of 12 gets 10 cap triangles, and the flattening succeeds.
TEST(Reparameterize, AnnulusCapsItsInnerLoop) {
  CompactMesh mesh = annulus();
  {
    reparameterizeMesh r(mesh);
    zo::vector<zo::vector<boundaryEdge>> loops;
    EXPECT_EQ(r.getMeshGenus(loops), 0);
    ASSERT_EQ(loops.size(), 2u);
    int fixed[2];
    int const outer = r.getExtremeVerts(loops, fixed);
    EXPECT_EQ(loops[outer].size(), 12u);
    EXPECT_EQ(loops[outer][0].start, 24);
    EXPECT_EQ(fixed[0], 30);
    EXPECT_EQ(fixed[1], 24);
    zo::vector<MeshTriangle> caps;
    EXPECT_EQ(r.fillHoles(loops, outer, {}, caps), 2);
    EXPECT_EQ(caps.size(), 10u);
  }
  reparameterizeMesh r(mesh);
  ASSERT_TRUE(r.flatten());
  expectUnitSquare(mesh);
}

// A closed cube is cut first; real closed meshes of genus 0 and 3 too.
TEST(Reparameterize, ClosedSurfacesAreCutFirst) {
  CompactMesh cube;
  zoGeomTest::buildWeldedCube(cube);
  {
    CompactMesh copy = cube;
    reparameterizeMesh r(copy);
    r.enableMeshCutSurface(false);
    EXPECT_FALSE(r.flatten());
    EXPECT_EQ(copy.getUVs(), nullptr);
  }
  reparameterizeMesh r(cube);
  ASSERT_TRUE(r.flatten());
  expectUnitSquare(cube, false);
  ZO_REQUIRE_MESHES();
  CompactMesh elephant;
  ASSERT_TRUE(zoTest::readObj(zoTest::meshPath("elephant.obj"), elephant));
  reparameterizeMesh re(elephant);
  ASSERT_TRUE(re.flatten());
  expectUnitSquare(elephant, false);
}

// A vertex whose only triangle is flat (it sits on the middle of a boundary edge) has no usable
// triangle: it keeps its start value instead of turning every UV into NaN.
TEST(Reparameterize, VertexWithoutUsableTriangleKeepsItsStart) {
  CompactMesh mesh = tiltedGrid(1.0f);
  int const m = mesh.getNumVertices();
  MeshVertex const a = mesh.getVertices()[0], b = mesh.getVertices()[1];
  mesh.resizeVertexArray(m + 1);
  mesh.getVertices()[m].set(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
  int const n = mesh.getNumTriangles();
  mesh.resizeTriangleArray(n + 1);
  mesh.getTriangles()[n].set(1, 0, m);
  reparameterizeMesh r(mesh);
  ASSERT_TRUE(r.flatten());
  expectUnitSquare(mesh);
}

// Every failure names itself and leaves the target without UVs.
TEST(Reparameterize, FailuresLeaveTheTargetUnchanged) {
  CompactMesh twoCubes, cube, moebius, stray, repeated;
  zoGeomTest::buildWeldedCube(cube);
  CompactMesh shifted = cube;
  for (int i = 0; i < 8; ++i)
    shifted.getVertices()[i].x += 5.0f;
  std::vector<float> xyz;
  std::vector<int> corners;
  for (CompactMesh const* c : {&cube, &shifted}) {
    int const base = int(xyz.size() / 3);
    for (int i = 0; i < 8; ++i)
      xyz.insert(xyz.end(), {c->getVertices()[i].x, c->getVertices()[i].y, c->getVertices()[i].z});
    for (int t = 0; t < 12; ++t)
      for (int k = 0; k < 3; ++k)
        corners.push_back(base + c->getTriangles()[t][k]);
  }
  twoCubes = zoGeomTest::meshFromCorners(xyz, corners);
  zoGeomTest::buildMoebius(8, moebius);
  stray = tiltedGrid(1.0f);
  stray.resizeVertexArray(stray.getNumVertices() + 1);
  stray.getVertices()[stray.getNumVertices() - 1].set(9.0f, 9.0f, 9.0f);
  repeated = zoGeomTest::meshFromCorners({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 1});

  struct Case {
    char const* name;
    CompactMesh* mesh;
    char const* message;
  } const cases[] = {
      {"two spheres: chi 4", &twoCubes, "getMeshGenus: genus = -1 \n"},
      // The twisted seam's edges run the same way in both triangles, so the boundary walk
      // breaks the band's edge into short loops before chi is reached.
      {"Moebius band", &moebius, "getMeshGenus: boundary length < 3 \n"},
      {"disk and a stray vertex: chi 3", &stray, "getMeshGenus: chi = 3 is odd \n"},
      {"repeated corner", &repeated, "Found degenerate triangle 0 (0,1,1), mesh not changed. \n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    OutputCapture out;
    zoGeomTest::NoticeLog log(*c.mesh);
    reparameterizeMesh r(*c.mesh);
    EXPECT_FALSE(r.flatten());
    EXPECT_TRUE(out.saw(c.message));
    EXPECT_EQ(c.mesh->getUVs(), nullptr);
    EXPECT_TRUE(log.types.empty());
  }
}

// The Part's progress and solver messages; a cancelled caller gets false and no UVs.
TEST(Reparameterize, SolverMessagesAndCancellation) {
  CompactMesh mesh = tiltedGrid(1.0f);
  {
    OutputCapture out;
    reparameterizeMesh r(mesh);
    ASSERT_TRUE(r.flatten());
    EXPECT_TRUE(out.saw("- - - MeshReparameterize: genus = 0\n"));
    bool finished = false;
    for (std::string const& s : out.infos)
      finished |= s.rfind("Parameterization: CG finished, code = ", 0) == 0;
    EXPECT_TRUE(finished);
  }
  CompactMesh other = tiltedGrid(1.0f);
  zoUtil::Progress progress;
  progress.cancel();
  reparameterizeMesh r(other);
  EXPECT_FALSE(r.flatten(progress));
  EXPECT_EQ(other.getUVs(), nullptr);
}
