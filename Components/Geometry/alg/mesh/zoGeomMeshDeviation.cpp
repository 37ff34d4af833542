// Deviation between meshes: each source vertex is carried into the target's frame, its closest
// point on the target found through the target's octree, and the offset measured back in the
// world frame; the sign compares the offset with the vertex's own (world) normal. One contiguous
// block of source vertices per pool thread, each with its own closest-point query. O(V log T)
// for well-spread meshes.
#include "Geometry/alg/mesh/zoGeomMeshDeviation.h"

#include <cfloat>

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Base/zoOS/zoOSStopWatch.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

namespace {
// Vertices between two polls of cancellation and progress.
constexpr int pollInterval = 200;
} // namespace

// Holds the inputs of the current run. calculate fills the source fields before starting the pool
// and the workers only read them, so runs on one object must not overlap. The workers write only
// to the deviations array, each within its own block.
class MeshDeviation::MeshDeviationImpl : public zoUtil::ThreadedAlg, public zo::ImplBase {
public:
  // The target's inverse is computed once here and reused by every run; the normal matrix is just
  // a placeholder until calculate sets it from the source.
  MeshDeviationImpl(CompactMesh const& target, zoLinear::AffineMatrix const& targetMatrix,
                    Octree const& octree, OctreeTris const& octreeTris)
      : m_targetMatrix(targetMatrix), m_targetInverse(targetMatrix.inverse()),
        m_normalMatrix(zoLinear::AffineMatrix::identity), m_target(target), m_octree(octree),
        m_octreeTris(octreeTris) {}

  void calculate(CompactMesh const* source, zoLinear::AffineMatrix const& sourceMatrix,
                 float* deviations, bool selectedOnly, bool flipSign) {
    zoOS::StopWatch watch;
    m_source = source;
    m_deviations = deviations;
    m_selectedOnly = selectedOnly;
    m_flipSign = flipSign;
    // Points are multiplied from the left, so this applies the source matrix first and then the
    // target's inverse: source local to world to target local.
    m_matrix = sourceMatrix * m_targetInverse;
    bool ok;
    // Built from the source matrix alone, because the sign test compares normal and offset in the
    // world frame.
    m_normalMatrix = sourceMatrix.normalMatrix(ok);
    // execute dereferences source without a check, so null or empty input must be stopped here.
    if (source && deviations && source->getNumVertices() > 0)
      zoUtil::ThreadPool::get().run(*this);
    debugChannel().print("   meshDeviation: %f s\n", watch.clear());
  }

  void execute(int chunk, int count) override {
    zoOS::StopWatch watch;
    int begin, end;
    blockRange(m_source->getNumVertices(), chunk, count, begin, end);
    int const blockSize = end - begin;
    float const* positions = m_source->getVerticesRaw();
    float const* normals = m_source->getNormalsRaw();
    float const* targetPositions = m_target.getVerticesRaw();
    int const* targetTriangles = m_target.getTrianglesRaw();
    BitVector const* selection = nullptr;
    // With no bit set the pointer stays null and every vertex is measured.
    if (m_selectedOnly && m_source->getSelectedVertices().count() > 0)
      selection = &m_source->getSelectedVertices();
    MeshClosestPoint closest(m_target, m_octree, m_octreeTris);
    for (int i = 0; i < blockSize; ++i) {
      int const v = begin + i;
      // Also true at i = 0, so a cancelled run stops before its first query. A block of 500 polls
      // at 0, 200 and 400 and reports 0, 0.4 and 0.8.
      if (i % pollInterval == 0) {
        if (cancelled(chunk))
          break;
        updateProgress(chunk, double(i) / blockSize);
      }
      if (selection && !selection->test(v)) {
        m_deviations[v] = FLT_MAX;
        continue;
      }
      // Widened before multiplying, since 3 * v overflows a 32-bit int from v = 715827883 on.
      float const* pv = positions + 3 * static_cast<std::size_t>(v);
      zoLinear::Point const p = zoLinear::Point(pv[0], pv[1], pv[2]) * m_matrix;
      // A fresh coordinate per vertex: a search that finds nothing leaves it untouched.
      MeshCoord coord(0.0, 0.0, 0.0, -1);
      // This distance is in the target's frame and stays only when the search misses; a hit
      // overwrites it below.
      m_deviations[v] = static_cast<float>(closest.compute(p, &coord));
      if (!coord.valid())
        continue;
      zoLinear::Point const q = coord.evaluate(targetPositions, targetTriangles);
      // The offset goes back to world before it is measured: with a target scaled by 2, a local
      // offset of 0.5 is a distance of 1.
      zoLinear::Vector const w = (p - q) * m_targetMatrix;
      double d = zoLinear::length(w);
      if (normals) {
        float const* nv = normals + 3 * static_cast<std::size_t>(v);
        zoLinear::Vector const nn = zoLinear::Vector(nv[0], nv[1], nv[2]) * m_normalMatrix;
        // w points from the target to the vertex. Normal (0, 0, 1) with w = (0, 0, -2) gives -2,
        // or 2 with the flip; a zero dot product counts as positive.
        if (zoLinear::dot(nn, w) < 0.0)
          d = -d;
        if (m_flipSign)
          d = -d;
      }
      m_deviations[v] = static_cast<float>(d);
    }
    debugChannel().print("   meshDeviation thread time: %d %f \n", chunk, watch.clear());
  }

private:
  CompactMesh const* m_source = nullptr;
  zoLinear::AffineMatrix m_matrix;
  zoLinear::AffineMatrix m_targetMatrix;
  zoLinear::AffineMatrix m_targetInverse;
  zoLinear::AffineMatrix m_normalMatrix;
  CompactMesh const& m_target;
  Octree const& m_octree;
  OctreeTris const& m_octreeTris;
  float* m_deviations = nullptr;
  bool m_selectedOnly = false;
  bool m_flipSign = false;
};

MeshDeviation::MeshDeviation(CompactMesh const& target, zoLinear::AffineMatrix const& targetMatrix,
                             Octree const& octree, OctreeTris const& octreeTris,
                             zoUtil::Progress* progress)
    : m_impl(new MeshDeviationImpl(target, targetMatrix, octree, octreeTris)), m_owns(true) {
  // Must precede the first calculate, whose workers poll and report through it.
  m_impl->setProgress(progress);
}

MeshDeviation::~MeshDeviation() {
  if (m_owns)
    delete m_impl;
}

void MeshDeviation::calculate(CompactMesh const* source, zoLinear::AffineMatrix& sourceMatrix,
                              float* deviations, bool selectedOnly, bool flipSign) {
  m_impl->calculate(source, sourceMatrix, deviations, selectedOnly, flipSign);
}

} // namespace zoGeom
