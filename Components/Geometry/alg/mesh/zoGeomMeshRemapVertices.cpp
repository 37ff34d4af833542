// Carrying a vertex renumbering through a compact mesh: every per-vertex array is permuted
// through one scratch array in ascending old order (so the highest old index of a merged group
// wins), and every index list is rewritten in place, dropping the elements that lose a vertex.
// Linear in the data moved; the permutation is a scatter, the index rewrite a gather.
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

// Old vertex index to new, -1 for a dropped vertex or an index the map does not cover.
class IndexMap {
public:
  explicit IndexMap(Remap const& remap)
      : m_map(remap.data()), m_numOld(remap.size()), m_numNew(remap.getNumNew()) {}

  int operator()(int v) const {
    if (static_cast<unsigned>(v) >= static_cast<unsigned>(m_numOld))
      return -1;
    int const r = m_map[v];
    return static_cast<unsigned>(r) < static_cast<unsigned>(m_numNew) ? r : -1;
  }

private:
  int const* m_map;
  int m_numOld;
  int m_numNew;
};

// Scatters n old elements of D floats from src into dst (numNew elements, zero-filled first).
template <int D> void scatter(float const* src, int n, int const* map, int numNew, float* dst) {
  std::fill(dst, dst + static_cast<std::size_t>(numNew) * D, 0.0f);
  for (int j = 0; j < n; ++j) {
    int const r = map[j];
    if (static_cast<unsigned>(r) >= static_cast<unsigned>(numNew))
      continue;
    float const* s = src + static_cast<std::size_t>(j) * D;
    float* d = dst + static_cast<std::size_t>(r) * D;
    for (int k = 0; k < D; ++k)
      d[k] = s[k];
  }
}

void scatterAny(int dim, float const* src, int n, int const* map, int numNew, float* dst) {
  switch (dim) {
  case 1:
    scatter<1>(src, n, map, numNew, dst);
    break;
  case 2:
    scatter<2>(src, n, map, numNew, dst);
    break;
  case 3:
    scatter<3>(src, n, map, numNew, dst);
    break;
  default:
    scatter<4>(src, n, map, numNew, dst);
    break;
  }
}

// Rewrites the rows of seq in place, dropping every row that lost a point.
void remapSequence(MeshSequence& seq, IndexMap const& map) {
  int const numPoints = seq.getNumPoints();
  if (numPoints == 0)
    return;
  int* points = seq.getPoints();
  bool lost = false;
  for (int i = 0; i < numPoints; ++i) {
    points[i] = map(points[i]);
    lost |= points[i] < 0;
  }
  if (!lost)
    return;

  // Keep only the rows whose points all survived; a row's length is capped at the points left,
  // and a negative length counts as 0, as the row-start table reads them.
  int const numRows = seq.getNumRows();
  int* lengths = seq.getLengths();
  int readPoint = 0, writePoint = 0, writeRow = 0;
  for (int row = 0; row < numRows; ++row) {
    int const len = std::min(std::max(0, lengths[row]), numPoints - readPoint);
    bool const keep =
        std::none_of(points + readPoint, points + readPoint + len, [](int p) { return p < 0; });
    if (keep) {
      std::memmove(points + writePoint, points + readPoint, sizeof(int) * std::size_t(len));
      lengths[writeRow++] = len;
      writePoint += len;
    }
    readPoint += len;
  }
  seq.resize(writePoint, writeRow);
}

} // namespace

bool meshRemapVertexData(PointMesh& mesh, Remap const& remap) {
  int const n = mesh.getNumVertices();
  if (remap.size() != n || remap.getNumNew() > n)
    return false;
  int const numNew = remap.getNumNew();
  int const* map = remap.data();

  int maxDim = 0;
  for (int a = 0; MeshAttributes const* attr = mesh.getAttributes(a); ++a)
    maxDim = std::max(maxDim, attr->getDimension());
  // The scatter zero-fills what it uses, so the scratch starts uninitialised.
  std::unique_ptr<float[]> scratch(
      new float[static_cast<std::size_t>(numNew) * std::size_t(maxDim)]);

  for (int a = 0; MeshAttributes* attr = mesh.getAttributes(a); ++a) {
    int const dim = attr->getDimension();
    float const* data = attr->getData();
    // Every attribute holds n elements; one that holds fewer is read only as far as it goes.
    int const count = std::min(n, attr->getNumElements());
    if (!data)
      continue;
    scatterAny(dim, data, count, map, numNew, scratch.get());
    attr->resize(numNew);
    if (numNew > 0)
      std::copy(scratch.get(), scratch.get() + std::ptrdiff_t(numNew) * dim, attr->getData());
  }

  BitVector& selected = mesh.getSelectedVertices();
  if (selected.count() > 0) {
    BitVector carried(numNew);
    for (int j = selected.nextSet(0); j >= 0; j = selected.nextSet(j + 1)) {
      int const r = j < n ? map[j] : -1;
      if (static_cast<unsigned>(r) < static_cast<unsigned>(numNew))
        carried.set(r);
    }
    selected.swap(carried);
  }
  mesh.resizeVertexArray(numNew);
  return true;
}

int meshRemapVertexIndices(CompactMesh& mesh, Remap const& remap, BitVector const* dropTriangles,
                           Remap* triangleRemap) {
  IndexMap const map(remap);

  // Triangles, compacted forwards in place with their normals and selection bits.
  int const numTris = mesh.getNumTriangles();
  BitVector& selected = mesh.getSelectedTriangles();
  // The drop set may be the selection itself, which the compaction rewrites.
  BitVector dropCopy;
  if (dropTriangles == &selected) {
    dropCopy = selected;
    dropTriangles = &dropCopy;
  }
  if (triangleRemap)
    triangleRemap->resize(numTris, 0);
  int* triMap = triangleRemap ? triangleRemap->data() : nullptr;
  MeshTriangle* tris = mesh.getTriangles();
  float* triNormals = mesh.getTriangleNormals();
  bool const carrySelection = selected.count() > 0;
  int kept = 0;
  for (int t = 0; t < numTris; ++t) {
    int const a = map(tris[t].v0), b = map(tris[t].v1), c = map(tris[t].v2);
    if (a < 0 || b < 0 || c < 0 || (dropTriangles && dropTriangles->test(t)))
      continue;
    tris[kept].set(a, b, c);
    if (kept != t) {
      if (triNormals)
        std::copy(triNormals + 3 * std::size_t(t), triNormals + 3 * std::size_t(t) + 3,
                  triNormals + 3 * std::size_t(kept));
      if (carrySelection) {
        if (selected.test(t))
          selected.set(kept);
        else
          selected.clear(kept);
      }
    }
    if (triMap)
      triMap[t] = kept;
    ++kept;
  }
  if (kept != numTris)
    mesh.resizeTriangleArray(kept);
  if (triangleRemap)
    triangleRemap->setNumNew(kept);

  // Lines.
  int const numLines = mesh.getNumLines();
  MeshLine* lines = mesh.getLines();
  int keptLines = 0;
  for (int l = 0; l < numLines; ++l) {
    int const a = map(lines[l].v0), b = map(lines[l].v1);
    if (a >= 0 && b >= 0)
      lines[keptLines++].set(a, b);
  }
  if (keptLines != numLines)
    mesh.resizeLineArray(keptLines);

  remapSequence(mesh.getLineStrips(), map);
  remapSequence(mesh.getTriStrips(), map);
  remapSequence(mesh.getTriFans(), map);
  remapSequence(mesh.getPolys(), map);
  return numTris - kept;
}

bool meshApplyVertexRemap(CompactMesh& mesh, Remap const& remap, Remap* triangleRemap) {
  if (!meshRemapVertexData(mesh, remap))
    return false;
  meshRemapVertexIndices(mesh, remap, nullptr, triangleRemap);
  return true;
}

} // namespace zoGeom
