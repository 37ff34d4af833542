#include <cstdio>

#include "Geometry/alg/mesh/zoGeomMeshArea.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

// The README's host example: read an OBJ file given on the command line and print its area.
// Without an argument it only proves that the installed package compiles and links.
int main(int argc, char** argv) {
  zoGeom::CompactMesh mesh;
  if (argc > 1 && !zoGeom::meshReadObj(mesh, argv[1]))
    return 1;
  std::printf("%d triangles, area %g\n", mesh.getNumTriangles(),
              zoGeom::meshArea(mesh, zoGeom::MeshChannelPositions));
  return 0;
}
