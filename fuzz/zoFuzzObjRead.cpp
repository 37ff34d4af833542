// libFuzzer target for meshReadObj: any bytes must read without a crash, a hang or unbounded
// memory, into a mesh whose every face index names a vertex. A file that reads as triangles must
// also come back unchanged through meshWriteObj.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshObj.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "zoFuzzSupport.h"

namespace {

using zoFuzz::check;

zoFuzz::ScratchFiles const& scratch() {
  static zoFuzz::ScratchFiles files("zoFuzzObjRead", ".obj");
  return files;
}

// Every triangle and polygon corner names a vertex.
void checkIndices(zoGeom::CompactMesh const& m) {
  int const nv = m.getNumVertices();
  int const* t = m.getTrianglesRaw();
  for (int k = 0; k < 3 * m.getNumTriangles(); ++k)
    check(t[k] >= 0 && t[k] < nv);
  zoGeom::MeshSequence const& polys = m.getPolys();
  long corners = 0;
  for (int r = 0; r < polys.getNumRows(); ++r) {
    check(polys.getRowLength(r) >= 3);
    corners += polys.getRowLength(r);
  }
  check(corners == polys.getNumPoints());
  int const* p = polys.getPoints();
  for (int k = 0; k < polys.getNumPoints(); ++k)
    check(p[k] >= 0 && p[k] < nv);
  check(m.getNumTriangles() == 0 || polys.getNumRows() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& in = scratch().in;
  if (!scratch().put(data, size))
    return 0;

  zoGeom::CompactMesh mesh;
  check(zoGeom::meshReadObj(mesh, zoOS::Filename(in.c_str())));
  checkIndices(mesh);
  if (mesh.getNumPolys() != 0)
    return 0;

  std::string const& out = scratch().out;
  check(zoGeom::meshWriteObj(mesh, zoOS::Filename(out.c_str())));
  zoGeom::CompactMesh back;
  check(zoGeom::meshReadObj(back, zoOS::Filename(out.c_str())));
  check(back.getNumVertices() == mesh.getNumVertices());
  check(back.getNumTriangles() == mesh.getNumTriangles());
  if (mesh.getNumVertices())
    check(std::memcmp(back.getVerticesRaw(), mesh.getVerticesRaw(),
                      sizeof(float) * 3 * std::size_t(mesh.getNumVertices())) == 0);
  if (mesh.getNumTriangles())
    check(std::memcmp(back.getTrianglesRaw(), mesh.getTrianglesRaw(),
                      sizeof(int) * 3 * std::size_t(mesh.getNumTriangles())) == 0);
  return 0;
}
