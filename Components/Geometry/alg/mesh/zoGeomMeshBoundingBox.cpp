// Mesh bounding boxes: contiguous vertex blocks on the pool, each with its own box, merged in
// block order on the caller. O(V) work, no allocation beyond one box per block.

#include "Geometry/alg/mesh/zoGeomMeshBoundingBox.h"

#include <cmath>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/spatial/zoGeomTriangleTests.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

namespace {

// Vertices per chunk at the least.
constexpr int kGrain = 4096;

// Extends box by the vertices [begin, end) that the mask keeps.
void extendBox(float const* vertices, BitVector const* mask, int begin, int end, BoundingBox& box) {
  float* b = box.data();
  for (int i = begin; i < end; ++i) {
    if (mask && !mask->test(i))
      continue;
    float const* p = vertices + 3 * static_cast<long>(i);
    for (int k = 0; k < 3; ++k) {
      // An infinity is skipped as a NaN is: a box reaching it would hold no finite split.
      if (!std::isfinite(p[k]))
        continue;
      if (b[k] > p[k])
        b[k] = p[k];
      if (b[k + 3] < p[k])
        b[k + 3] = p[k];
    }
  }
}

// Chunk 0 extended by the others in chunk order, axis by axis: a block whose vertices have a
// NaN in one coordinate has that axis empty and the others not, and its valid axes must still
// count, or the box would depend on the thread count.
BoundingBox mergeChunkBoxes(zo::vector<zoUtil::PaddedSlot<BoundingBox>> const& boxes) {
  BoundingBox result;
  if (boxes.empty())
    return result;
  result = boxes[0].value;
  float* r = result.data();
  for (std::size_t c = 1; c < boxes.size(); ++c) {
    float const* b = boxes[c].value.data();
    for (int k = 0; k < 3; ++k) {
      if (b[k] < r[k])
        r[k] = b[k];
      if (b[k + 3] > r[k + 3])
        r[k + 3] = b[k + 3];
    }
  }
  return result;
}

} // namespace

void meshBoundingBox(PointMesh const& mesh, BitVector const* mask, BoundingBox& box) {
  zoOS::StopWatch watch;
  int const n = mesh.getNumVertices();
  zoUtil::ThreadPool& pool = zoUtil::ThreadPool::get();
  zo::vector<zoUtil::PaddedSlot<BoundingBox>> boxes(
      static_cast<std::size_t>(zoUtil::parallelChunkCount(pool, n, kGrain)));
  float const* vertices = mesh.getVerticesRaw();
  zoUtil::parallelFor(pool, n, kGrain, [&](int b, int e, int chunk) {
    extendBox(vertices, mask, b, e, boxes[static_cast<std::size_t>(chunk)].value);
  });
  box = mergeChunkBoxes(boxes);
  debugChannel().print("meshBoundingBox: %d vertices  %f s\n", n, watch.clear());
}

void meshBoundingBox(PointMesh const& mesh, BoundingBox& box) {
  meshBoundingBox(mesh, nullptr, box);
}

void meshBoundingBox(PointMesh const& mesh, double* min, double* max) {
  BoundingBox box;
  meshBoundingBox(mesh, box);
  for (int k = 0; k < 3; ++k) {
    min[k] = box[k];
    max[k] = box[k + 3];
  }
}

void arrangementBoundingBox(zo::list<MeshPlacement> const& placements, BoundingBox& box) {
  zoOS::StopWatch watch;
  BoundingBox result;
  int count = 0;
  for (MeshPlacement const& placement : placements) {
    ++count;
    if (!placement.mesh)
      continue;
    BoundingBox meshBox;
    meshBoundingBox(*placement.mesh, meshBox);
    meshBox.transform(placement.matrix);
    result.extend(meshBox);
  }
  box = result;
  debugChannel().print("arrangementBoundingBox: %d meshes  %f s\n", count, watch.clear());
}

namespace {

inline void triangleBox(MeshVertex const* vertices, MeshTriangle const& tri, BoundingBox& box) {
  MeshVertex const& a = vertices[tri.v0];
  float* b = box.data();
  for (int k = 0; k < 3; ++k)
    b[k] = b[k + 3] = a[k];
  for (int c = 1; c < 3; ++c) {
    MeshVertex const& p = vertices[tri[c]];
    for (int k = 0; k < 3; ++k) {
      if (b[k] > p[k])
        b[k] = p[k];
      if (b[k + 3] < p[k])
        b[k + 3] = p[k];
    }
  }
}

} // namespace

void meshTriBoundingBoxes(MeshVertex const* vertices, MeshTriangle const* triangles, int n,
                          BoundingBox* boxes) {
  zoOS::StopWatch watch;
  if (vertices && triangles && boxes)
    for (int i = 0; i < n; ++i)
      triangleBox(vertices, triangles[i], boxes[i]);
  debugChannel().print("meshTriBoundingBoxes: %d triangles, %f s\n", n, watch.clear());
}

void meshTriBoundingBox(MeshVertex const* vertices, MeshTriangle const& triangle,
                        BoundingBox& box) {
  triangleBox(vertices, triangle, box);
}

MeshCoord meshTriClosestPt(float const* vertices, int const* triangles, int tri,
                           zoLinear::Point const& p) {
  MeshCoord coord(0.0, 0.0, 0.0, -1);
  coord.project(tri, vertices, triangles, p);
  return coord;
}

zoLinear::Normal meshTriNormal(float const* vertices, int const* triangle) {
  zoLinear::Point c[3];
  for (int i = 0; i < 3; ++i) {
    float const* v = vertices + 3 * static_cast<long>(triangle[i]);
    c[i] = zoLinear::Point(v[0], v[1], v[2]);
  }
  return triNormal(c[0], c[1], c[2]);
}

} // namespace zoGeom
