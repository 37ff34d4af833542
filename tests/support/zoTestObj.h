#pragma once

#include <string>
#include <vector>

namespace zoGeom {
class CompactMesh;
}

namespace zoTest {

// Reads the 'v' and 'f' lines of an OBJ file into mesh, triangulating each polygon as a fan from
// its first corner. Corners may carry /vt/vn parts; negative indices count back from the last
// vertex read. A face with an index that names no vertex is dropped.
// Returns false, leaving mesh untouched, when the file cannot be read.
bool readObj(std::string const& path, zoGeom::CompactMesh& mesh);

// The x, y, z of every vertex of an OBJ file, read as readObj reads it; empty when it cannot be.
std::vector<float> readObjVertices(std::string const& path);

} // namespace zoTest
