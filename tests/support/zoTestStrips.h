#pragma once

// Triangles of strips and fans, compared as oriented triangles, for the strip and remap tests.

#include <algorithm>
#include <array>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeomTest {

using Tri = std::array<int, 3>;

// The triangle turned so that its smallest corner comes first, orientation kept.
inline Tri canonical(int a, int b, int c) {
  if (b < a && b <= c)
    return {b, c, a};
  if (c < a && c < b)
    return {c, a, b};
  return {a, b, c};
}

inline bool degenerate(Tri const& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

// The mesh's triangles, canonical and sorted.
inline zo::vector<Tri> meshTriangles(zoGeom::CompactMesh const& m) {
  zo::vector<Tri> out;
  int const* t = m.getTrianglesRaw();
  for (int i = 0; i < m.getNumTriangles(); ++i)
    out.push_back(canonical(t[3 * i], t[3 * i + 1], t[3 * i + 2]));
  std::sort(out.begin(), out.end());
  return out;
}

// The triangles the strips stand for, by (p(j-2), p(j-1), p(j)) for even j and
// (p(j-1), p(j-2), p(j)) for odd j; without the degenerate ones when asked.
inline zo::vector<Tri> stripTriangles(zoGeom::CompactMesh const& m, bool dropDegenerate) {
  zo::vector<Tri> out;
  zoGeom::MeshSequence const& s = m.getTriStrips();
  int const* p = s.getPoints();
  int at = 0;
  for (int r = 0; r < s.getNumRows(); ++r) {
    int const n = s.getLengths()[r];
    for (int j = 2; j < n; ++j) {
      int const* q = p + at;
      Tri const t =
          j % 2 == 0 ? canonical(q[j - 2], q[j - 1], q[j]) : canonical(q[j - 1], q[j - 2], q[j]);
      if (!dropDegenerate || !degenerate(t))
        out.push_back(t);
    }
    at += n;
  }
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace zoGeomTest
