#pragma once

#include "Base/zoLinear/zoLinear.h"

namespace zoGeom {

class CompactMesh;

// A mesh placed by a float affine transform: a point maps as the row vector (x, y, z, 1) times
// the 4 x 3 matrix. The mesh is borrowed and may be null.
struct MeshPlacement {
  zoLinear::AffineMatrixFlt matrix;
  CompactMesh* mesh = nullptr;

  MeshPlacement() = default;
  MeshPlacement(zoLinear::AffineMatrixFlt const& m, CompactMesh* placed)
      : matrix(m), mesh(placed) {}
};

// Which per-vertex array an operation reads. Other values may be passed; readers reject them.
enum MeshChannel : int { MeshChannelPositions = 0, MeshChannelUVs = 2, MeshChannelSTs = 3 };

} // namespace zoGeom
