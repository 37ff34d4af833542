#pragma once

#include "Base/zo/zoContainers.h"

namespace zoGeom {

class CompactMesh;
class MeshSubset;

// meshExtract with the old-to-new vertex table kept by the caller, for callers that extract
// many subsets of one source: scratch is sized to the source's vertex count and filled with -1
// when it is not already that size, and comes back all -1, so each call costs its subset only.
void meshExtract(CompactMesh& dst, CompactMesh const& src, MeshSubset const& subset,
                 zo::vector<int>& scratch);

} // namespace zoGeom
