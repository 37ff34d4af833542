/*
 * Builds damaged copies of a base mesh, each named after its damage. The base's vertices and
 * triangles are read once into constant vectors; a variant edits its own copies of them and copyOf
 * turns the result into a mesh, so no damage leaks into the next variant. One generator, seeded by
 * the caller, picks the victims in sequence, so adding or moving a draw changes the variants built
 * after it.
 */
#include "support/zoTestHostile.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <random>

namespace zoTest {

namespace {

using zoGeom::CompactMesh;
using zoGeom::MeshTriangle;
using zoGeom::MeshVertex;

// 1 % (or the given share) of n, at least one when n > 0.
int share(int n, int percent) { return n > 0 ? std::max(1, n * percent / 100) : 0; }

CompactMesh copyOf(std::vector<MeshVertex> const& v, std::vector<MeshTriangle> const& t) {
  CompactMesh m(static_cast<int>(v.size()), v.empty() ? nullptr : v.data(), nullptr, nullptr,
                nullptr);
  m.resizeTriangleArray(static_cast<int>(t.size()));
  std::copy(t.begin(), t.end(), m.getTriangles());
  return m;
}

} // namespace

// Cycles with period six: k = 8 gives 8 % 6 = 2, hence INT_MAX.
int badCorner(int k, int numVertices) {
  switch (k % 6) {
  case 0:
    return numVertices;
  case 1:
    return numVertices + 100;
  case 2:
    return INT_MAX;
  case 3:
    return -1;
  case 4:
    return -5;
  default:
    return INT_MIN;
  }
}

std::vector<HostileMesh> hostileVariants(CompactMesh const& base, unsigned seed) {
  int const V = base.getNumVertices();
  int const T = base.getNumTriangles();
  std::vector<MeshVertex> const v(base.getVertices(), base.getVertices() + V);
  std::vector<MeshTriangle> const t(base.getTriangles(), base.getTriangles() + T);
  std::mt19937 rng(seed);
  // n must be above 0, since the remainder by zero is undefined; the V > 0 and T > 0 blocks ensure
  // it.
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  float const inf = std::numeric_limits<float>::infinity();
  float const nan = std::numeric_limits<float>::quiet_NaN();

  std::vector<HostileMesh> out;
  out.push_back({"clean", copyOf(v, t)});
  if (V > 0) {
    std::vector<MeshVertex> nv = v, iv = v;
    // Draws may repeat, so the share is an upper bound on the damaged vertices. The two lists draw
    // separately and are usually hit at different vertices.
    for (int k = 0; k < share(V, 1); ++k) {
      nv[pick(V)][k % 3] = nan;
      iv[pick(V)][k % 3] = k % 2 ? -inf : inf;
    }
    out.push_back({"nan vertices", copyOf(nv, t)});
    out.push_back({"inf vertices", copyOf(iv, t)});
  }
  if (T > 0) {
    std::vector<MeshTriangle> bt = t;
    for (int k = 0; k < share(T, 1); ++k)
      bt[pick(T)][k % 3] = badCorner(k, V);
    out.push_back({"bad corners", copyOf(v, bt)});

    std::vector<MeshVertex> dv = v;
    std::vector<MeshTriangle> dt = t;
    for (int k = 0; k < share(T, 2); ++k) {
      // Refers into t, not dt, whose storage may move when triangles are appended.
      MeshTriangle const& s = t[pick(T)];
      if (k % 2 == 0) {
        MeshTriangle r;
        r.set(s[0], s[k % 3 == 0 ? 0 : 1], s[2]);
        dt.push_back(r);
      } else {
        // Corners a, the midpoint of a-b and b: finite and collinear.
        MeshVertex const& a = v[s[0]];
        MeshVertex const& b = v[s[1]];
        MeshVertex m;
        m.set(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
        dv.push_back(m);
        MeshTriangle r;
        // The midpoint was just appended, so the last index of dv names it.
        r.set(s[0], static_cast<int>(dv.size()) - 1, s[1]);
        dt.push_back(r);
      }
    }
    out.push_back({"degenerate triangles", copyOf(dv, dt)});

    std::vector<MeshTriangle> ut = t;
    for (int k = 0; k < share(T, 1); ++k)
      ut.push_back(t[pick(T)]);
    out.push_back({"duplicated triangles", copyOf(v, ut)});

    MeshTriangle const& f = t[0];
    // Out-of-range corners would read outside v, so such a first triangle gives no variant.
    bool const usable = f[0] >= 0 && f[0] < V && f[1] >= 0 && f[1] < V && f[2] >= 0 && f[2] < V;
    if (usable) {
      std::vector<MeshVertex> const ov = {v[f[0]], v[f[1]], v[f[2]]};
      MeshTriangle r;
      r.set(0, 1, 2);
      out.push_back({"one triangle", copyOf(ov, {r})});
    }
  }
  out.push_back({"empty", CompactMesh()});
  return out;
}

} // namespace zoTest
