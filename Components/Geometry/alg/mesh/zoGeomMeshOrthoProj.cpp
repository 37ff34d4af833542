// Orthographic projection of a mesh's vertices: the first two columns of an affine transform
// applied to each position, one contiguous block of vertices per pool thread. O(V), 12 bytes
// read and 8 written per vertex.
#include "Geometry/alg/mesh/zoGeomMeshOrthoProj.h"

#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

namespace {

class MeshOrthoProj : public zoUtil::ThreadedAlg {
public:
  MeshOrthoProj(zoLinear::AffineMatrixFlt const& matrix, float* out, float const* in,
                int numVertices)
      : m_matrix(matrix), m_out(out), m_in(in), m_numVertices(numVertices) {}

  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_numVertices, chunk, count, begin, end);
    float const* m = m_matrix.m;
    float const* p = m_in + 3 * static_cast<std::size_t>(begin);
    float* o = m_out + 2 * static_cast<std::size_t>(begin);
    for (int k = begin; k < end; ++k, p += 3, o += 2) {
      float const x = p[0], y = p[1], z = p[2];
      o[0] = x * m[0] + y * m[3] + z * m[6] + m[9];
      o[1] = x * m[1] + y * m[4] + z * m[7] + m[10];
    }
  }

private:
  zoLinear::AffineMatrixFlt m_matrix;
  float* m_out;
  float const* m_in;
  int m_numVertices;
};

} // namespace

float* meshOrthoProj(CompactMesh const& mesh, zoLinear::AffineMatrixFlt const& matrix) {
  zoOS::StopWatch watch;
  int const numVertices = mesh.getNumVertices();
  float* out = new float[2 * static_cast<std::size_t>(numVertices)];
  if (numVertices > 0) {
    MeshOrthoProj alg(matrix, out, mesh.getVerticesRaw(), numVertices);
    zoUtil::ThreadPool::get().run(alg);
  }
  debugChannel().print("meshOrthoProj: vertices %d: %f s\n", numVertices, watch.clear());
  return out;
}

} // namespace zoGeom
