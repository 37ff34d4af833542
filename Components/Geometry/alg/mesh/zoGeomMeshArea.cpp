// Surface area: half the summed cross-product lengths of the triangles' edge vectors, in double
// for positions (after the placement's linear part) and as a float 2D cross product for UVs and
// STs. One contiguous block of triangles per pool thread, each with its own partial sum; the
// partials are added in thread order, so a fixed thread count gives a fixed result. O(T).
#include "Geometry/alg/mesh/zoGeomMeshArea.h"

#include <cmath>
#include <memory>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

bool isAreaChannel(int channel) {
  return channel == MeshChannelPositions || channel == MeshChannelUVs ||
         channel == MeshChannelSTs;
}

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

class MeshAreaAlg : public zoUtil::ThreadedAlg {
public:
  // uvs: the 2D channel's array, null for positions.
  MeshAreaAlg(zoLinear::AffineMatrixFlt const& matrix, int channel, int const* triangles,
              float const* positions, float const* uvs, int numTriangles, int numVertices)
      : m_matrix(matrix), m_channel(channel), m_triangles(triangles), m_positions(positions),
        m_uvs(uvs), m_numTriangles(numTriangles), m_numVertices(numVertices) {}

  void initialize(int count) override {
    m_count = count;
    m_partials.reset(new double[static_cast<std::size_t>(count)]());
  }

  void execute(int chunk, int count) override {
    int begin, end;
    blockRange(m_numTriangles, chunk, count, begin, end);
    double sum = 0.0;
    int const V = m_numVertices;
    for (int t = begin; t < end; ++t) {
      int const* c = m_triangles + 3 * static_cast<std::size_t>(t);
      int const a = c[0], b = c[1], d = c[2];
      if (!inRange(a, V) || !inRange(b, V) || !inRange(d, V))
        continue;
      if (m_channel == MeshChannelPositions) {
        float const* pa = m_positions + 3 * static_cast<std::size_t>(a);
        float const* pb = m_positions + 3 * static_cast<std::size_t>(b);
        float const* pc = m_positions + 3 * static_cast<std::size_t>(d);
        zoLinear::Vector const e1 =
            zoLinear::Vector(double(pb[0]) - double(pa[0]), double(pb[1]) - double(pa[1]),
                             double(pb[2]) - double(pa[2])) *
            m_matrix;
        zoLinear::Vector const e2 =
            zoLinear::Vector(double(pc[0]) - double(pa[0]), double(pc[1]) - double(pa[1]),
                             double(pc[2]) - double(pa[2])) *
            m_matrix;
        sum += zoLinear::length(zoLinear::cross(e1, e2));
      } else {
        float const* ua = m_uvs + 2 * static_cast<std::size_t>(a);
        float const* ub = m_uvs + 2 * static_cast<std::size_t>(b);
        float const* uc = m_uvs + 2 * static_cast<std::size_t>(d);
        float const twice = (ub[0] - ua[0]) * (uc[1] - ua[1]) - (uc[0] - ua[0]) * (ub[1] - ua[1]);
        sum += std::fabs(twice);
      }
    }
    m_partials[chunk] = sum * 0.5;
  }

  double total() const {
    double sum = 0.0;
    for (int k = 0; k < m_count; ++k)
      sum += m_partials[k];
    return sum;
  }

private:
  zoLinear::AffineMatrix m_matrix;
  int m_channel;
  int const* m_triangles;
  float const* m_positions;
  float const* m_uvs;
  int m_numTriangles;
  int m_numVertices;
  int m_count = 0;
  std::unique_ptr<double[]> m_partials;
};

float placedArea(CompactMesh const* mesh, zoLinear::AffineMatrixFlt const& matrix,
                 MeshChannel channel) {
  if (!mesh || !isAreaChannel(channel))
    return 0.0f;
  float const* uvs = nullptr;
  if (channel == MeshChannelUVs) {
    uvs = reinterpret_cast<float const*>(mesh->getUVs());
    if (!uvs)
      return 0.0f;
  } else if (channel == MeshChannelSTs) {
    uvs = reinterpret_cast<float const*>(mesh->getSTs());
    if (!uvs)
      return 0.0f;
  }
  int const T = mesh->getNumTriangles();
  if (T <= 0)
    return 0.0f;
  MeshAreaAlg alg(matrix, channel, mesh->getTrianglesRaw(), mesh->getVerticesRaw(), uvs, T,
                  mesh->getNumVertices());
  zoUtil::ThreadPool::get().run(alg);
  return static_cast<float>(alg.total());
}

}  // namespace

float meshArea(MeshPlacement const& placement, MeshChannel channel) {
  return placedArea(placement.mesh, placement.matrix, channel);
}

float meshArea(CompactMesh const& mesh, MeshChannel channel) {
  return placedArea(&mesh, zoLinear::AffineMatrixFlt::Identity, channel);
}

float meshArea(zo::list<MeshPlacement> const& placements, MeshChannel channel,
               zo::vector<float>& fractions) {
  fractions.clear();
  if (!isAreaChannel(channel))
    return 0.0f;
  fractions.assign(placements.size(), 0.0f);
  float total = 0.0f;
  std::size_t i = 0;
  for (MeshPlacement const& p : placements) {
    float const a = meshArea(p, channel);
    fractions[i++] = a;
    total += a;
  }
  if (std::fabs(total) < zoLinear::epsilonTolFlt)
    return 0.0f;
  float const inv = 1.0f / total;
  for (float& f : fractions)
    f *= inv;
  return total;
}

}  // namespace zoGeom
