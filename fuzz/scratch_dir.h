#pragma once
// A private folder for the files of one fuzzing process, in memory when the machine offers it:
// the editor's save syncs every file, which costs a disk round trip per input on a real disk.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string MakeScratchDir(const std::string& prefix) {
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::string path = std::string(base) + "/" + prefix + "_XXXXXX";
    if (::mkdtemp(path.data())) return path;
  }
  std::abort();
}
