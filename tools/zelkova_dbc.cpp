// zelkova-dbc: compiles a database source into a scrambled database file and
// prints a database back as its source.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "database_source.h"
#include "tool_io.h"

namespace {

using zelkova::locdb::ConvertResult;

int Usage() {
  std::cerr << "usage: zelkova-dbc build SOURCE OUT.dat\n"
               "       zelkova-dbc dump FILE.dat\n";
  return 2;
}

int Build(const std::string& sourcePath, const std::string& outPath) {
  std::string source;
  if (!zelkova::tools::ReadWholeFile(sourcePath, source)) {
    std::cerr << "zelkova-dbc: cannot read " << sourcePath << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ConvertResult result = zelkova::locdb::CompileSource(source);
  if (result.error) {
    std::cerr << sourcePath << ":" << result.error->line << ": " << result.error->reason << "\n";
    return 1;
  }
  if (!zelkova::tools::WriteFileAtomically(outPath, result.output)) {
    std::cerr << "zelkova-dbc: cannot write " << outPath << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::string& path) {
  std::string bytes;
  if (!zelkova::tools::ReadWholeFile(path, bytes)) {
    std::cerr << "zelkova-dbc: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ConvertResult result = zelkova::locdb::DumpDatabase(bytes);
  if (result.error) {
    std::cerr << path << ": " << result.error->reason << "\n";
    return 1;
  }
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  if (command == "--help" || command == "-h") {
    Usage();
    return 0;
  }
  return Usage();
}
