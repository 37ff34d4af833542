// Triangle strips for rendering: a greedy cover, O(T) trials.
//
// Each strip starts at the first triangle not yet covered and is the best of three trials, one per
// edge of that triangle, grown by walking across the edge between the last two points to the
// neighbour that holds it the other way (so every triangle keeps its orientation). The trial's
// triangles are marked with visit stamps, so no mark array is cleared per trial; the neighbour is
// found among the triangles of the edge's first vertex in the adjacency. Stitching joins strips by
// repeating the last point and the next first point, keeping every strip at an even position.

#include "Geometry/alg/mesh/zoGeomMeshTriStrip.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// One trial strip: room for maxLength points and the maxLength - 2 triangles they cover.
struct StripTrial {
  zo::vector<int> points;
  zo::vector<int> triangles;
  int count = 0;

  void reserve(int maxLength) {
    points.resize(std::size_t(maxLength));
    triangles.resize(std::size_t(maxLength - 2));
  }
};

// The chosen strips, one after the other, or one stitched strip.
struct StripBuilder {
  zo::vector<int> points;
  zo::vector<int> lengths;
  bool stitch = false;

  void append(StripTrial const& trial) {
    int const* p = trial.points.data();
    int const m = trial.count;
    if (!stitch || lengths.empty()) {
      points.insert(points.end(), p, p + m);
      lengths.push_back(m);
      return;
    }
    // An odd count repeats the new first point once more, so the strip starts at an even position
    // and keeps its orientation.
    int const last = points.back();
    int const before = static_cast<int>(points.size());
    points.push_back(last);
    points.push_back(p[0]);
    if (before % 2 == 1)
      points.push_back(p[0]);
    points.insert(points.end(), p, p + m);
    lengths.back() += static_cast<int>(points.size()) - before;
  }
};

} // namespace

class MeshTriStripImpl : public zo::ImplBase {
public:
  MeshTriStripImpl(CompactMesh& m, MeshAdjTris const& adj)
      : mesh(&m), adjacency(&adj), triangles(m.getTrianglesRaw()), used(m.getNumTriangles()) {}

  void computeStrips(int maxLength, bool stitch);

  CompactMesh* mesh;
  MeshAdjTris const* adjacency;
  int const* triangles;
  BitVector used;

private:
  int grow(StripTrial& trial, int s, int k, int maxLength);
  // The triangle across the edge a -> b that holds it as b -> a, and its corner holding b; -1
  // when there is none.
  int across(int a, int b, int& corner) const;

  int m_numTriangles = 0;
  VisitStamps m_stamps;
};

int MeshTriStripImpl::across(int a, int b, int& corner) const {
  int const* tris = nullptr;
  int const n = adjacency->getRow(a, tris);
  for (int i = 0; i < n; ++i) {
    int const t = tris[i];
    if (t < 0 || t >= m_numTriangles)
      continue;
    int const* c = triangles + 3 * t;
    for (int k = 0; k < 3; ++k) {
      if (c[k] == b && c[(k + 1) % 3] == a) {
        corner = k;
        return t;
      }
    }
  }
  return -1;
}

int MeshTriStripImpl::grow(StripTrial& trial, int s, int k, int maxLength) {
  int const* c = triangles + 3 * s;
  trial.points[0] = c[(k + 2) % 3];
  trial.points[1] = c[k];
  trial.points[2] = c[(k + 1) % 3];
  trial.triangles[0] = s;
  trial.count = 3;
  m_stamps.visit(s);
  int current = s;
  while (trial.count < maxLength) {
    c = triangles + 3 * current;
    int kn = 0;
    int const next = across(c[k], c[(k + 1) % 3], kn);
    if (next < 0 || used.test(next) || m_stamps.isVisited(next))
      break;
    int const* cn = triangles + 3 * next;
    trial.points[std::size_t(trial.count)] = cn[(kn + 2) % 3];
    trial.triangles[std::size_t(trial.count - 2)] = next;
    m_stamps.visit(next);
    ++trial.count;
    current = next;
    k = (trial.count % 2 == 0 ? kn + 2 : kn + 1) % 3;
  }
  m_stamps.advance();
  return trial.count;
}

void MeshTriStripImpl::computeStrips(int maxLength, bool stitch) {
  zoOS::StopWatch watch;
  // The triangles as they are now; a second call starts from nothing covered.
  triangles = mesh->getTrianglesRaw();
  m_numTriangles = mesh->getNumTriangles();
  int const T = m_numTriangles;
  used.resize(0);
  used.resize(T);
  m_stamps.resize(T);
  // Below 3 the first triangle's points would not fit; past T + 2 no strip can grow.
  maxLength = std::max(3, static_cast<int>(std::min<long long>(maxLength, (long long)T + 2)));

  StripTrial trials[3];
  if (T > 0)
    for (StripTrial& trial : trials)
      trial.reserve(maxLength);
  StripBuilder builder;
  builder.stitch = stitch;
  builder.points.reserve(std::size_t(T) * (stitch ? 4 : 3) / 2 + 8);

  int n = 0;
  while (used.count() < T) {
    while (used.test(n))
      ++n;
    int const c = grow(trials[0], n, 0, maxLength);
    int const d = c < maxLength ? grow(trials[1], n, 1, maxLength) : 0;
    int const e = c < maxLength && d < maxLength ? grow(trials[2], n, 2, maxLength) : 0;
    StripTrial const& best = c > d && c > e ? trials[0] : d > c && d > e ? trials[1] : trials[2];
    builder.append(best);
    for (int i = 0; i < best.count - 2; ++i)
      used.set(best.triangles[std::size_t(i)]);
  }

  mesh->resizeTriFanArrays(0, 0);
  int const P = static_cast<int>(builder.points.size());
  int const S = static_cast<int>(builder.lengths.size());
  mesh->resizeTriStripArrays(P, S);
  if (P > 0)
    std::memcpy(mesh->getTriStripPoints(), builder.points.data(), sizeof(int) * std::size_t(P));
  if (S > 0)
    std::memcpy(mesh->getTriStripLengths(), builder.lengths.data(), sizeof(int) * std::size_t(S));
  mesh->getTriStrips().clearRowStarts();

  MeshModification change(mesh, MeshModification::Data);
  change.stripsAndFansModified();
  mesh->modified(change);

  double const compactness = P > 0 ? 2.0 * mesh->getNumVertices() / P : 1.0;
  debugChannel().print("MeshTriStrip: triangles(%d) compactness(%f): %f s\n", T, compactness,
                       watch.stop());
}

MeshTriStrip::MeshTriStrip(CompactMesh& mesh, MeshAdjTris const& adjacency)
    : m_impl(new MeshTriStripImpl(mesh, adjacency)), m_owns(true) {}

MeshTriStrip::~MeshTriStrip() {
  if (m_owns)
    delete m_impl;
}

void MeshTriStrip::computeStrips(int maxLength, bool stitch) {
  static_cast<MeshTriStripImpl*>(m_impl)->computeStrips(maxLength, stitch);
}

} // namespace zoGeom
