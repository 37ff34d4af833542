#pragma once

// What the libFuzzer targets share: scratch files for readers that take a file name, and a check
// that stops the run.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zoFuzz {

// Each input goes through files of this process, in memory-backed /dev/shm when there is one,
// removed when the process ends.
struct ScratchFiles {
  std::string in, out;
  ScratchFiles(char const* target, char const* extension) {
    char const* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string const stem = std::string(dir) + "/" + target + "-" + std::to_string(getpid());
    in = stem + "-in" + extension;
    out = stem + "-out" + extension;
  }
  ~ScratchFiles() {
    std::remove(in.c_str());
    std::remove(out.c_str());
  }
  // Writes the input to the file in; false when it cannot be written.
  bool put(std::uint8_t const* data, std::size_t size) const {
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f)
      return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
  }
};

inline void check(bool ok) {
  if (!ok)
    __builtin_trap();
}

} // namespace zoFuzz
