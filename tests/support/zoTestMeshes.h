#pragma once

#include <string>

namespace zoTest {

// Folder of the real meshes: the ZOGEOM_MESH_DIR environment variable when set and not empty,
// else the folder configured at build time (../shared/data/meshes by default).
std::string meshDir();

// Full path of a mesh of that folder; an empty string when the folder is absent.
std::string meshPath(std::string const& name);

} // namespace zoTest

// Skips the current test, with a clear message, when the real meshes are not there.
#define ZO_REQUIRE_MESHES()                                                                        \
  do {                                                                                             \
    if (zoTest::meshPath("bunny.obj").empty())                                                     \
      GTEST_SKIP() << "real meshes not found in " << zoTest::meshDir()                             \
                   << " (set ZOGEOM_MESH_DIR)";                                                    \
  } while (0)
