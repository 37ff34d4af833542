#pragma once

// Hostile variants of a mesh, as a demanding user's data holds them, for the standing
// robustness test: each variant carries one kind of damage so that a failure names it.

#include <string>
#include <vector>

#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoTest {

struct HostileMesh {
  std::string name;
  zoGeom::CompactMesh mesh;
};

// The corner values a damaged triangle takes, V being the vertex count: V, V + 100, INT_MAX, -1,
// -5 and INT_MIN, in turn.
int badCorner(int k, int numVertices);

// base as it is, then one variant per damage, the same for the same seed:
// "clean"; "nan vertices" and "inf vertices" (1 % of the vertices, at least one, get a NaN or an
// infinite coordinate); "bad corners" (1 % of the triangles, at least one, get a corner from
// badCorner); "degenerate triangles" (2 % more triangles, at least one: repeated corners, and
// collinear ones through an appended edge midpoint); "duplicated triangles" (1 % repeated at the
// end, at least one); "empty"; "one triangle" (the first triangle and its three corners).
// Only positions and triangles are carried; a base without triangles gives no variant that needs
// one.
std::vector<HostileMesh> hostileVariants(zoGeom::CompactMesh const& base, unsigned seed);

} // namespace zoTest
