#pragma once

#include <string>

namespace zoGeom {
class CompactMesh;
}

namespace zoTest {

// Reads the 'v' and 'f' lines of an OBJ file into mesh, triangulating each polygon as a fan from
// its first corner. Corners may carry /vt/vn parts; negative indices count back from the last
// vertex read. A face with an index that names no vertex is dropped.
// Returns false, leaving mesh untouched, when the file cannot be read.
bool readObj(std::string const& path, zoGeom::CompactMesh& mesh);

} // namespace zoTest
