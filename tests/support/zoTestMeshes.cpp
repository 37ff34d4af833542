#include "support/zoTestMeshes.h"

#include <sys/stat.h>

namespace zoTest {

std::string meshDir() { return ZOGEOM_MESH_DIR; }

std::string meshPath(std::string const& name) {
  std::string path = meshDir() + "/" + name;
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? path : std::string();
}

} // namespace zoTest
