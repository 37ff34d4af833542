// Smoothing of the selected vertices in one Jacobi pass (new positions gathered in a scratch list
// and written at the end): Laplacian (mean of the neighbours) or bilateral (a step along the
// vertex normal by a distance- and height-weighted mean height of the sigma-neighbourhood, as in
// bilateral mesh denoising). The bilateral flood marks vertices with unsigned visit stamps, so no
// per-vertex clearing happens per query. Single-threaded, as the progress polling is.
#include "Geometry/alg/mesh/zoGeomMeshSmooth.h"

#include <cmath>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Base/zoUtil/zoUtilProgress.h"
#include "Geometry/alg/mesh/zoGeomVisitStamps.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

// Cancellation is polled once per this many selected vertices.
constexpr int kPollEvery = 1000;

struct NewPosition {
  int vertex;
  float x, y, z;
};

// Runs one pass: compute(j, out) gives the new position of selected vertex j. Returns false,
// leaving the mesh as it was, when cancelled.
template <class Compute>
bool smoothPass(CompactMesh& mesh, zoUtil::Progress& progress, Compute&& compute) {
  BitVector const& selected = mesh.getSelectedVertices();
  int const n = mesh.getNumVertices();
  int const total = selected.count();
  zo::vector<NewPosition> moved;
  moved.reserve(static_cast<std::size_t>(total));
  int done = 0;
  for (int j = 0; j < n; ++j) {
    if (done % kPollEvery == 0) {
      if (progress.cancelled())
        return false;
      if (total > 0)
        progress.set(static_cast<double>(done + 1) / total);
    }
    if (j >= selected.size() || !selected.test(j))
      continue;
    NewPosition p{j, 0.0f, 0.0f, 0.0f};
    compute(j, p);
    moved.push_back(p);
    ++done;
  }
  MeshVertex* v = mesh.getVertices();
  for (NewPosition const& p : moved)
    v[p.vertex].set(p.x, p.y, p.z);
  MeshModification mod(&mesh, MeshModification::Positions);
  mesh.modified(mod);
  return true;
}

bool fits(CompactMesh const& mesh, MeshAdjVertices const& adjacency) {
  return adjacency.getNumVertices() == mesh.getNumVertices() && mesh.getNumVertices() > 0;
}

} // namespace

void meshSmoothLaplacian(CompactMesh& mesh, MeshAdjVertices const& adjacency,
                         zoUtil::Progress& progress) {
  if (!fits(mesh, adjacency) && mesh.getNumVertices() > 0)
    return;
  int const n = mesh.getNumVertices();
  MeshVertex const* v = mesh.getVertices();
  smoothPass(mesh, progress, [&](int j, NewPosition& out) {
    int const* nb = nullptr;
    int const k = adjacency.getNeighbours(j, nb);
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    int used = 0;
    for (int i = 0; i < k; ++i) {
      if (static_cast<unsigned>(nb[i]) >= static_cast<unsigned>(n))
        continue;
      sx += v[nb[i]].x;
      sy += v[nb[i]].y;
      sz += v[nb[i]].z;
      ++used;
    }
    if (used == 0) {
      // The mean of no positions: the vertex stays.
      out.x = v[j].x;
      out.y = v[j].y;
      out.z = v[j].z;
      return;
    }
    float const f = static_cast<float>(used);
    out.x = sx / f;
    out.y = sy / f;
    out.z = sz / f;
  });
}

void meshSmoothBilateral(CompactMesh& mesh, MeshAdjVertices const& adjacency, double sigma,
                         zoUtil::Progress& progress) {
  MeshNormal const* normals = mesh.getNormals();
  if (!normals || (!fits(mesh, adjacency) && mesh.getNumVertices() > 0))
    return;
  int const n = mesh.getNumVertices();
  MeshVertex const* v = mesh.getVertices();
  double const c = 1.0 / (2.0 * sigma * sigma);
  double const radius2 = sigma * sigma;
  VisitStamps stamps(n);
  struct Item {
    int vertex;
    double d2;
  };
  zo::vector<Item> stack;
  zo::vector<double> dist2, heights;
  // Room for a typical neighbourhood up front.
  stack.reserve(1000);
  dist2.reserve(1000);
  heights.reserve(1000);

  smoothPass(mesh, progress, [&](int j, NewPosition& out) {
    zoLinear::Point const p(v[j].x, v[j].y, v[j].z);
    zoLinear::Normal const normal(normals[j].x, normals[j].y, normals[j].z);
    zoLinear::Plane const plane(p, normal);
    out.x = v[j].x;
    out.y = v[j].y;
    out.z = v[j].z;

    stamps.advance();
    stamps.visit(j);
    stack.clear();
    dist2.clear();
    heights.clear();
    auto pushNeighbours = [&](int of) {
      int const* nb = nullptr;
      int const k = adjacency.getNeighbours(of, nb);
      for (int i = 0; i < k; ++i) {
        int const q = nb[i];
        if (!stamps.visit(q))
          continue;
        double const dx = v[q].x - p.x, dy = v[q].y - p.y, dz = v[q].z - p.z;
        double const d2 = (dx * dx + dy * dy) + dz * dz;
        if (d2 <= radius2)
          stack.push_back({q, d2});
      }
    };
    pushNeighbours(j);
    while (!stack.empty()) {
      Item const top = stack.back();
      stack.pop_back();
      dist2.push_back(top.d2);
      heights.push_back(
          plane.eval(zoLinear::Point(v[top.vertex].x, v[top.vertex].y, v[top.vertex].z)));
      pushNeighbours(top.vertex);
    }

    std::size_t const m = heights.size();
    if (m == 0)
      return;
    double mean = 0.0;
    for (double h : heights)
      mean += h;
    mean /= static_cast<double>(m);
    double var = 0.0;
    for (double h : heights)
      var += (h - mean) * (h - mean);
    var /= static_cast<double>(m);
    if (!(std::fabs(var) >= zoLinear::epsilonTol))
      return;
    double W = 0.0, H = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      double const w = std::exp(-dist2[i] * c) * std::exp(-heights[i] * heights[i] / (2.0 * var));
      W += w;
      H += w * heights[i];
    }
    if (!(std::fabs(W) >= zoLinear::epsilonTol))
      return;
    double const t = H / W;
    out.x = static_cast<float>(p.x + t * normal.x);
    out.y = static_cast<float>(p.y + t * normal.y);
    out.z = static_cast<float>(p.z + t * normal.z);
  });
}

} // namespace zoGeom
