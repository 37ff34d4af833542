/*
 * Works out mesh paths afresh on each call; a name that stat cannot find gives an empty string,
 * even when the folder exists.
 */
#include "support/zoTestMeshes.h"

#include <sys/stat.h>

#include <cstdlib>

namespace zoTest {

std::string meshDir() {
  char const* dir = std::getenv("ZOGEOM_MESH_DIR");
  return dir && *dir ? std::string(dir) : std::string(ZOGEOM_MESH_DIR);
}

std::string meshPath(std::string const& name) {
  std::string path = meshDir() + "/" + name;
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? path : std::string();
}

} // namespace zoTest
