// A folder of the fuzzer's own for the files it writes each run, in memory
// where /dev/shm can be written, made once per process.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline const std::string& FuzzWorkDir() {
  static const std::string dir = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/zelkova-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made) + "/";
  }();
  return dir;
}
