// The standing robustness test: every landed operation on the small real meshes and on hostile
// variants of each (support/zoTestHostile.h), on one thread and on all. What must always hold:
// the call returns; a const operation leaves its input as it was; every per-vertex array is as
// long as the vertex count afterwards; the results are the same bits on one thread and on all.
// An operation joins by one entry in kOperations: a name and a function that runs it on the mesh
// and returns the bytes of everything it computed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundaries.h"
#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshCompact.h"
#include "Geometry/alg/mesh/zoGeomMeshComponents.h"
#include "Geometry/alg/mesh/zoGeomMeshComputeCurvature.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshExtract.h"
#include "Geometry/alg/mesh/zoGeomMeshLongestEdge.h"
#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"
#include "Geometry/alg/mesh/zoGeomMeshNormals.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/alg/mesh/zoGeomMeshOctreePartition.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/alg/spatial/zoGeomOctreeIntersect.h"
#include "Geometry/alg/spatial/zoGeomRayTracer.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshBoundaries.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomOctreeTris.h"
#include "Geometry/defs/zoGeomRemap.h"
#include "support/zoTestHostile.h"
#include "support/zoTestMeshes.h"
#include "support/zoTestObj.h"
#include "zoGeomMeshRemapCheck.h"

using namespace zoGeom;

namespace {

// The bytes of values, appended: results compare bit for bit, NaNs included.
struct Bytes {
  std::string s;
  template <class T> Bytes& add(T const* p, long n) {
    if (p && n > 0)
      s.append(reinterpret_cast<char const*>(p), static_cast<std::size_t>(n) * sizeof(T));
    return *this;
  }
  template <class T> Bytes& add(T const& v) { return add(&v, 1); }
};

// Everything of a mesh an operation may touch: positions, triangles, every per-vertex array,
// lines and both selections.
std::string meshBytes(CompactMesh const& m) {
  Bytes b;
  b.add(m.getNumVertices()).add(m.getNumTriangles());
  b.add(m.getVerticesRaw(), 3L * m.getNumVertices());
  b.add(m.getTrianglesRaw(), 3L * m.getNumTriangles());
  for (int a = 0; MeshAttributes const* attr = m.getAttributes(a); ++a) {
    b.s += attr->getName().c_str();
    b.add(attr->getData(), static_cast<long>(attr->getNumElements()) * attr->getDimension());
  }
  b.add(m.getTriangleNormals(), m.getTriangleNormals() ? 3L * m.getNumTriangles() : 0);
  b.add(m.getNumLines()).add(reinterpret_cast<int const*>(m.getLines()), 2L * m.getNumLines());
  for (BitVector const* sel : {&m.getSelectedTriangles(), &m.getSelectedVertices()})
    b.add(sel->size()).add(sel->getWords(), sel->getNumWords());
  return b.s;
}

// A few query points spread over the mesh's box and just outside it.
std::vector<zoLinear::Point> queryPoints(CompactMesh const& m) {
  BoundingBox box;
  meshBoundingBox(m, box);
  std::vector<zoLinear::Point> out;
  if (!box.isValid())
    return {zoLinear::Point(0, 0, 0)};
  for (int k = 0; k < 8; ++k) {
    double const f[3] = {(k & 1) ? 1.1 : -0.1, (k & 2) ? 0.7 : 0.3, (k & 4) ? 0.9 : 0.45};
    out.emplace_back(box[0] + f[0] * (double(box[3]) - box[0]),
                     box[1] + f[1] * (double(box[4]) - box[1]),
                     box[2] + f[2] * (double(box[5]) - box[2]));
  }
  return out;
}

// Every third triangle, and the vertex bits of their corners in range.
void selectSome(CompactMesh& m) {
  BitVector& t = m.getSelectedTriangles();
  BitVector& v = m.getSelectedVertices();
  t = BitVector(m.getNumTriangles());
  v = BitVector(m.getNumVertices());
  for (int i = 0; i < m.getNumTriangles(); i += 3) {
    t.set(i);
    for (int c = 0; c < 3; ++c) {
      int const k = m.getTriangles()[i][c];
      if (k >= 0 && k < m.getNumVertices())
        v.set(k);
    }
  }
}

std::string tempObj() {
  return (std::filesystem::temp_directory_path() /
          ("zoRobust-" + std::to_string(getpid()) + ".obj"))
      .string();
}

// The octree of the mesh's vertices in their box, as the cache builds it.
void vertexOctree(CompactMesh const& m, Octree& out) {
  BoundingBox box;
  meshBoundingBox(m, box);
  Octree built(m.getNumVertices(), m.getVerticesRaw(), box, true, 8);
  out.swap(built);
}

// Both vertex adjacencies of a mesh.
struct Adjacency {
  explicit Adjacency(CompactMesh const& m) {
    meshAdjTris(m, tris);
    meshAdjVertices(m, tris, vertices);
  }
  MeshAdjTris tris;
  MeshAdjVertices vertices;
};

struct Operation {
  char const* name;
  bool isConst; // the input must come back unchanged
  std::string (*run)(CompactMesh& mesh);
};

Operation const kOperations[] = {
    {"meshBoundingBox", true,
     [](CompactMesh& m) {
       BoundingBox box;
       meshBoundingBox(m, box);
       return Bytes().add(box.data(), 6).s;
     }},
    {"meshArea", true,
     [](CompactMesh& m) { return Bytes().add(meshArea(m, MeshChannelPositions)).s; }},
    {"meshLongestEdge", true, [](CompactMesh& m) { return Bytes().add(meshLongestEdge(m)).s; }},
    {"adjacency and components", true,
     [](CompactMesh& m) {
       Adjacency const adjacency(m);
       MeshAdjTris const& adj = adjacency.tris;
       MeshAdjVertices const& adjV = adjacency.vertices;
       MeshTriAdjTris triAdj;
       meshTriAdjTris(m, triAdj);
       Bytes b;
       for (int v = 0; v < adj.getNumVertices(); ++v) {
         int const* row;
         b.add(row, adj.getRow(v, row));
         b.add(row, adjV.getNeighbours(v, row));
       }
       for (int t = 0; t < triAdj.getNumTriangles(); ++t) {
         int const* row;
         b.add(row, triAdj.getRow(t, row));
       }
       Array<int> labels;
       b.add(meshComponents(m, adj, &labels)).add(labels.data(), labels.size());
       return b.s;
     }},
    {"meshComputeBoundary", true,
     [](CompactMesh& m) {
       Adjacency const adj(m);
       MeshBoundaries loops;
       meshComputeBoundary(m, adj.tris, adj.vertices, loops);
       Bytes b;
       for (int i = 0; i < loops.size(); ++i)
         b.add(loops.getLength(i)).add(loops.getStart(i), loops.getLength(i));
       return b.s;
     }},
    {"meshCurvature", true,
     [](CompactMesh& m) {
       // On a copy given normals: the curvature needs them and must not change the mesh.
       CompactMesh withNormals = m;
       meshComputeNormals(withNormals);
       Adjacency const adj(withNormals);
       std::string const before = meshBytes(withNormals);
       std::vector<float> values(static_cast<std::size_t>(m.getNumVertices()));
       Bytes b;
       for (MeshCurvature kind : {MeshCurvatureMean, MeshCurvatureGaussian}) {
         meshCurvature(withNormals, adj.tris, adj.vertices, zoLinear::AffineMatrixFlt::Identity,
                       kind, values.data());
         b.add(values.data(), static_cast<long>(values.size()));
       }
       EXPECT_EQ(meshBytes(withNormals), before);
       Array<Cotangents> cot;
       computeCotangents(m, m.getVertices(), cot);
       return b.add(cot.data(), cot.size()).s;
     }},
    {"closest point", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshClosestPoint query(m, octree, tris);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         MeshCoord c(0, 0, 0, -7), d(0, 0, 0, -7);
         b.add(query.compute(p, &c)).add(c.triangle);
         b.add(meshClosestPoint(m, octree, adj, p, &d)).add(d.triangle);
         b.add(meshClosestVertex2(m, octree, p));
       }
       return b.s;
     }},
    {"ray walk", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         Ray const ray(zoLinear::PointFlt(float(p.x), float(p.y), float(p.z)),
                       zoLinear::Vector(0.3, -0.2, 1.0));
         int leaves = 0;
         for (OctreeRayIntersectIt it(octree, ray); it.valid() && leaves < 100000; it.next())
           b.add(it.get().getVoxel()), ++leaves;
       }
       return b.s;
     }},
    {"ray tracers", true,
     [](CompactMesh& m) {
       Octree octree;
       vertexOctree(m, octree);
       OctreeTris tris;
       computeOctreeTris(m, octree, tris);
       RayTracer single(octree, tris, &m);
       QuadRayTracer packets(octree, tris, &m);
       Bytes b;
       for (zoLinear::Point const& p : queryPoints(m)) {
         zoLinear::PointFlt const o(float(p.x), float(p.y), float(p.z));
         for (bool nearest : {true, false}) {
           single.setFindNearestHit(nearest);
           b.add(single.intersect(o, zoLinear::Vector(0.3, -0.2, 1.0)));
           b.add(single.intersectionDist());
           zoLinear::VectorFlt const d(0.3f, -0.2f, 1.0f), e(-1.0f, 0.1f, 0.0f);
           QuadRay q(o, d, e, d, e, nearest);
           packets.intersect(q);
           b.add(q.hitBits).add(q.hitDist, 4);
         }
       }
       return b.s;
     }},
    {"OBJ round trip", true,
     [](CompactMesh& m) {
       std::string const path = tempObj();
       bool const written = meshWriteObj(m, zoOS::Filename(path.c_str()));
       CompactMesh back;
       bool const read = written && meshReadObj(back, zoOS::Filename(path.c_str()));
       std::filesystem::remove(path);
       if (read) { // what was written reads back bitwise
         EXPECT_EQ(Bytes().add(back.getVerticesRaw(), 3L * back.getNumVertices()).s,
                   Bytes().add(m.getVerticesRaw(), 3L * m.getNumVertices()).s);
       }
       return Bytes().add(written).add(read).s;
     }},
    {"meshExtract", true,
     [](CompactMesh& m) {
       CompactMesh copy = m;
       selectSome(copy);
       CompactMesh dst;
       meshExtract(dst, copy);
       return meshBytes(dst);
     }},
    {"meshComputeNormals", false,
     [](CompactMesh& m) {
       meshComputeNormals(m);
       meshComputeTriangleNormals(m);
       return std::string();
     }},
    {"meshTransform", false,
     [](CompactMesh& m) {
       zoLinear::AffineMatrixFlt matrix = zoLinear::AffineMatrixFlt::Identity;
       matrix[0] = 2.0f;
       matrix[1] = 0.5f;
       meshTransform(m, matrix);
       return std::string();
     }},
    {"meshCompact", false,
     [](CompactMesh& m) {
       zoUtil::Progress progress;
       Remap remap;
       meshCompact(m, progress, remap);
       return Bytes().add(remap.data(), remap.size()).add(remap.getNumNew()).s;
     }},
    {"MeshDeleteSelected", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshDeleteSelected deleter(m);
       deleter();
       EXPECT_EQ(m.getSelectedTriangles().size(), m.getNumTriangles());
       EXPECT_EQ(m.getSelectedVertices().size(), m.getNumVertices());
       return std::string();
     }},
    {"MeshModifyRep unedited", false,
     [](CompactMesh& m) {
       selectSome(m);
       MeshAdjTris adj;
       meshAdjTris(m, adj);
       MeshModifyRep rep(m, adj);
       rep.extract();
       Array<int> remap;
       rep.merge(remap, nullptr);
       for (int t = 0; t < m.getNumTriangles(); ++t)
         for (int c = 0; c < 3; ++c)
           EXPECT_TRUE(m.getTriangles()[t][c] >= 0 && m.getTriangles()[t][c] < m.getNumVertices());
       return Bytes().add(remap.data(), remap.size()).s;
     }},
};

// The small real meshes; the large ones add time, not cases.
char const* const kMeshes[] = {"cube-shuffled.obj",  "degtri_sliding.obj",
                               "tetra_intersected_by_triangle.obj", "open_cube.obj",
                               "torus_quad.obj",     "obj-cases/spider.obj",
                               "elephant.obj"};

} // namespace

TEST(Robustness, EveryOperationOnHostileVariantsOfRealMeshes) {
  ZO_REQUIRE_MESHES();
  std::vector<zoTest::HostileMesh> cases;
  std::vector<std::string> files;
  for (char const* file : kMeshes) {
    CompactMesh base;
    ASSERT_TRUE(zoTest::readObj(zoTest::meshPath(file), base)) << file;
    for (zoTest::HostileMesh& variant : zoTest::hostileVariants(base, 14)) {
      // Per-vertex data of every kind, so that its length can be checked after each edit.
      zoGeomTest::addTaggedVertexData(variant.mesh, false);
      cases.push_back(variant);
      files.push_back(file);
    }
  }
  // The thread count changes once per pass: resizing the pool is slow next to the operations.
  std::vector<std::string> results[2];
  for (int pass = 0; pass < 2; ++pass) {
    zoUtil::ThreadPool::setSharedThreadCount(pass == 0 ? 1 : 0);
    for (std::size_t i = 0; i < cases.size(); ++i)
      for (Operation const& op : kOperations) {
        SCOPED_TRACE(testing::Message() << files[i] << ", " << cases[i].name << ", " << op.name
                                        << (pass == 0 ? ", one thread" : ", all threads"));
        CompactMesh mesh = cases[i].mesh;
        std::string const before = meshBytes(mesh);
        std::string result = op.run(mesh);
        if (op.isConst) {
          EXPECT_EQ(meshBytes(mesh), before) << "a const operation changed its input";
        }
        for (int a = 0; MeshAttributes const* attr = mesh.getAttributes(a); ++a)
          EXPECT_EQ(attr->getNumElements(), mesh.getNumVertices()) << attr->getName().c_str();
        results[pass].push_back(result + meshBytes(mesh));
      }
  }
  zoUtil::ThreadPool::setSharedThreadCount(0);
  std::size_t k = 0;
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (Operation const& op : kOperations) {
      EXPECT_TRUE(results[0][k] == results[1][k])
          << files[i] << ", " << cases[i].name << ", " << op.name << ": one thread and all differ";
      ++k;
    }
}
