// Surface area: half the summed cross-product lengths of the triangles' edge vectors, in double
// for positions (after the placement's linear part) and as a float 2D cross product for UVs and
// STs. Fixed blocks of triangles, spread over the pool, each with its own partial sum; the
// partials are added in block order, so the result is the same on any thread count. O(T).
#include "Geometry/alg/mesh/zoGeomMeshArea.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilThreadPool.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {

namespace {

bool isAreaChannel(int channel) {
  return channel == MeshChannelPositions || channel == MeshChannelUVs || channel == MeshChannelSTs;
}

bool inRange(int i, int n) { return static_cast<unsigned>(i) < static_cast<unsigned>(n); }

// Triangles per partial sum. The blocks do not depend on the pool, so neither does the total.
constexpr int kBlock = 4096;

// Twice the summed area of triangles [begin, end); uvs is the 2D channel's array, null for
// positions.
double twiceArea(zoLinear::AffineMatrix const& matrix, int const* triangles, float const* positions,
                 float const* uvs, int numVertices, int begin, int end) {
  double sum = 0.0;
  int const V = numVertices;
  for (int t = begin; t < end; ++t) {
    int const* c = triangles + 3 * static_cast<std::size_t>(t);
    int const a = c[0], b = c[1], d = c[2];
    if (!inRange(a, V) || !inRange(b, V) || !inRange(d, V))
      continue;
    if (!uvs) {
      float const* pa = positions + 3 * static_cast<std::size_t>(a);
      float const* pb = positions + 3 * static_cast<std::size_t>(b);
      float const* pc = positions + 3 * static_cast<std::size_t>(d);
      zoLinear::Vector const e1 =
          zoLinear::Vector(double(pb[0]) - double(pa[0]), double(pb[1]) - double(pa[1]),
                           double(pb[2]) - double(pa[2])) *
          matrix;
      zoLinear::Vector const e2 =
          zoLinear::Vector(double(pc[0]) - double(pa[0]), double(pc[1]) - double(pa[1]),
                           double(pc[2]) - double(pa[2])) *
          matrix;
      sum += zoLinear::length(zoLinear::cross(e1, e2));
    } else {
      float const* ua = uvs + 2 * static_cast<std::size_t>(a);
      float const* ub = uvs + 2 * static_cast<std::size_t>(b);
      float const* uc = uvs + 2 * static_cast<std::size_t>(d);
      float const twice = (ub[0] - ua[0]) * (uc[1] - ua[1]) - (uc[0] - ua[0]) * (ub[1] - ua[1]);
      sum += std::fabs(twice);
    }
  }
  return sum;
}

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
  zoLinear::AffineMatrix const m(matrix);
  int const* triangles = mesh->getTrianglesRaw();
  float const* positions = mesh->getVerticesRaw();
  int const V = mesh->getNumVertices();
  int const blocks = T / kBlock + (T % kBlock != 0);
  zo::vector<double> partials(static_cast<std::size_t>(blocks), 0.0);
  zoUtil::parallelFor(zoUtil::ThreadPool::get(), blocks, 1, [&](int b, int e, int) {
    for (int k = b; k < e; ++k)
      partials[static_cast<std::size_t>(k)] =
          twiceArea(m, triangles, positions, uvs, V, k * kBlock, std::min(T, (k + 1) * kBlock)) *
          0.5;
  });
  double sum = 0.0;
  for (double p : partials)
    sum += p;
  return static_cast<float>(sum);
}

} // namespace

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

} // namespace zoGeom
