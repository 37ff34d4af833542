// Minimal OBJ reading for tests and benchmarks: positions and faces only.
#include "zoTestObj.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoTest {

bool readObj(std::string const& path, zoGeom::CompactMesh& mesh) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::vector<float> xyz;
  std::vector<int> tris;
  std::vector<int> face;
  std::string line;
  while (std::getline(in, line)) {
    // The blank required after the letter keeps out vn and vt lines.
    if (line.size() < 2 || (line[0] != 'v' && line[0] != 'f') ||
        (line[1] != ' ' && line[1] != '\t'))
      continue;
    std::istringstream words(line.substr(2));
    if (line[0] == 'v') {
      float p[3] = {0.0f, 0.0f, 0.0f};
      // Missing coordinates stay 0 and the vertex still counts, so later indices keep their
      // meaning.
      words >> p[0] >> p[1] >> p[2];
      xyz.insert(xyz.end(), p, p + 3);
      continue;
    }
    // Counts the vertices read so far, so a face naming a vertex further down the file is dropped.
    int const numVertices = static_cast<int>(xyz.size() / 3);
    face.clear();
    bool good = true;
    std::string corner;
    while (words >> corner) {
      // strtol stops at the first slash, so 7/2/3 gives 7; a word without a leading number gives
      // 0, which is rejected below.
      long const i = std::strtol(corner.c_str(), nullptr, 10);
      // With 8 vertices, 3 becomes 2, -1 becomes 7, and -9 becomes -1, which is out of range.
      long const v = i > 0 ? i - 1 : numVertices + i;
      if (i == 0 || v < 0 || v >= numVertices)
        good = false;
      face.push_back(static_cast<int>(v));
    }
    if (!good || face.size() < 3)
      continue;
    // Corners 0 1 2 3 give triangles 0 1 2 and 0 2 3.
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
      tris.push_back(face[0]);
      tris.push_back(face[k]);
      tris.push_back(face[k + 1]);
    }
  }
  mesh.copyVertices(static_cast<int>(xyz.size() / 3), xyz.data());
  mesh.copyTriangles(static_cast<int>(tris.size() / 3), tris.data());
  return true;
}

std::vector<float> readObjVertices(std::string const& path) {
  zoGeom::CompactMesh mesh;
  if (!readObj(path, mesh))
    return {};
  float const* v = mesh.getVerticesRaw();
  return std::vector<float>(v, v + 3 * static_cast<std::size_t>(mesh.getNumVertices()));
}

} // namespace zoTest
