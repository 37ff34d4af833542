// libFuzzer target for the plain text readers meshRead (compact and half-edge): any bytes must
// read without a crash, a hang or unbounded memory. A compact mesh read must hold indices within
// its vertices and come back unchanged through meshWrite; a half-edge mesh read must pair into a
// mesh whose faces all have three or more corners.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/zoOS/zoOSFilename.h"
#include "Geometry/alg/mesh/zoGeomMeshText.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomTopoMesh.h"
#include "zoFuzzSupport.h"

namespace {

using zoFuzz::check;

zoFuzz::ScratchFiles const& scratch() {
  static zoFuzz::ScratchFiles files("zoFuzzTextRead", ".txt");
  return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& in = scratch().in;
  if (!scratch().put(data, size))
    return 0;

  zoGeom::TopoMesh topo;
  zoGeom::meshRead(topo, zoOS::Filename(in.c_str()));
  for (zoGeom::TopoMeshFace fc = topo.firstFace(); fc; fc = fc.nextInList())
    check(fc.numVertices() >= 3);

  // A mesh the reader must replace: a failed read leaves this one triangle.
  zoGeom::MeshVertex const corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  zoGeom::CompactMesh mesh(3, corners, nullptr, nullptr, nullptr);
  int const tri[3] = {0, 1, 2};
  mesh.copyTriangles(1, tri);
  zoGeom::meshRead(mesh, zoOS::Filename(in.c_str()));
  int const nv = mesh.getNumVertices();
  int const* t = mesh.getTrianglesRaw();
  for (int k = 0; k < 3 * mesh.getNumTriangles(); ++k)
    check(t[k] >= 0 && t[k] < nv);

  std::string const& out = scratch().out;
  zoGeom::meshWrite(mesh, zoOS::Filename(out.c_str()));
  zoGeom::CompactMesh back;
  zoGeom::meshRead(back, zoOS::Filename(out.c_str()));
  check(back.getNumVertices() == nv);
  check(back.getNumTriangles() == mesh.getNumTriangles());
  // NaN coordinates read back as NaN but never compare equal: compare the bits of the others.
  float const* a = mesh.getVerticesRaw();
  float const* b = back.getVerticesRaw();
  for (int k = 0; k < 3 * nv; ++k)
    check(a[k] != a[k] ? b[k] != b[k] : std::memcmp(&a[k], &b[k], sizeof(float)) == 0);
  if (mesh.getNumTriangles())
    check(std::memcmp(back.getTrianglesRaw(), t,
                      sizeof(int) * 3 * std::size_t(mesh.getNumTriangles())) == 0);
  return 0;
}
