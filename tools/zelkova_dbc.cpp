// zelkova-dbc: compiles a database source into a scrambled database file and
// prints a database back as its source.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "locdb/database_source.h"
#include "locdb/database_stats.h"
#include "locdb/record_file_builder.h"
#include "tool_io.h"

namespace {

using zelkova::locdb::ConvertResult;

int Usage() {
  std::cerr << "usage: zelkova-dbc build SOURCE OUT.dat\n"
               "       zelkova-dbc dump FILE.dat\n"
               "       zelkova-dbc records SOURCE TABLE OUT.bin\n"
               "       zelkova-dbc stats FILE.dat\n";
  return 2;
}

// Reads a whole file, or says why not.
bool Read(const std::string& path, std::string& text) {
  if (zelkova::tools::ReadWholeFile(path, text)) return true;
  std::cerr << "zelkova-dbc: cannot read " << path << ": " << std::strerror(errno) << "\n";
  return false;
}

// Writes a whole file atomically, or says why not.
bool Write(const std::string& path, const std::string& bytes) {
  if (zelkova::tools::WriteFileAtomically(path, bytes)) return true;
  std::cerr << "zelkova-dbc: cannot write " << path << ": " << std::strerror(errno) << "\n";
  return false;
}

int Build(const std::string& sourcePath, const std::string& outPath) {
  std::string source;
  if (!Read(sourcePath, source)) return 1;
  ConvertResult result = zelkova::locdb::CompileSource(source);
  if (result.error) {
    std::cerr << sourcePath << ":" << result.error->line << ": " << result.error->reason << "\n";
    return 1;
  }
  return Write(outPath, result.output) ? 0 : 1;
}

int Dump(const std::string& path) {
  std::string bytes;
  if (!Read(path, bytes)) return 1;
  ConvertResult result = zelkova::locdb::DumpDatabase(bytes);
  if (result.error) {
    std::cerr << path << ": " << result.error->reason << "\n";
    return 1;
  }
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Packs a record file from a table of number ranges and names; its layout and
// name indices come from the [binfile] lines of SOURCE that name OUT.bin's
// file name, so the file always fits the database compiled from SOURCE.
int Records(const std::string& sourcePath, const std::string& tablePath,
            const std::string& outPath) {
  std::string source;
  std::string table;
  if (!Read(sourcePath, source) || !Read(tablePath, table)) return 1;
  const std::string fileName = outPath.substr(outPath.find_last_of('/') + 1);
  const zelkova::locdb::RecordSource layout = zelkova::locdb::ReadRecordSource(source, fileName);
  if (layout.error) {
    std::cerr << sourcePath << ":" << layout.error->line << ": " << layout.error->reason << "\n";
    return 1;
  }
  const zelkova::locdb::RecordTable rows = zelkova::locdb::ReadRecordTable(table, layout.names);
  if (rows.error) {
    std::cerr << tablePath << ":" << rows.error->line << ": " << rows.error->reason << "\n";
    return 1;
  }
  const zelkova::locdb::RecordFileResult result =
      zelkova::locdb::BuildRecordFile(layout.layouts, rows.rows);
  if (result.error) {
    std::cerr << (result.errorInSource ? sourcePath : tablePath) << ":" << result.error->line
              << ": " << result.error->reason << "\n";
    return 1;
  }
  return Write(outPath, result.bytes) ? 0 : 1;
}

// Prints what a database answers: name tables, record files (records with a
// city, a province only, only a carrier, nothing), entry lines by kind, sizes.
int Stats(const std::string& path) {
  std::string bytes;
  if (!Read(path, bytes)) return 1;
  const ConvertResult source = zelkova::locdb::DumpDatabase(bytes);
  if (source.error) {
    std::cerr << path << ": " << source.error->reason << "\n";
    return 1;
  }
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  const zelkova::locdb::DatabaseStats stats =
      zelkova::locdb::ComputeStats(source.output, [&](const std::string& name) {
        std::string file;
        return zelkova::tools::ReadWholeFile(dir + name, file) ? std::optional(file) : std::nullopt;
      });
  if (stats.error) {
    std::cerr << path << ": " << *stats.error << "\n";
    return 1;
  }
  std::cout << "title: " << stats.title << "\n"
            << "names: " << stats.provinces << " provinces, " << stats.cities << " cities, "
            << stats.cards << " cards\n";
  for (const zelkova::locdb::RecordFileStats& f : stats.recordFiles) {
    std::cout << f.fileName << ": "
              << (f.bytes ? std::to_string(*f.bytes) + " bytes" : std::string("missing"))
              << "; records with a city " << f.withCity << ", with a province only "
              << f.provinceOnly << ", with only a carrier " << f.cardOnly << ", with no name "
              << f.noName << ", unreadable " << f.unreadable << "\n";
  }
  std::cout << "area codes: " << stats.areaCodes << "\n"
            << "identity-card regions: " << stats.identityCards << "\n"
            << "other entries: " << stats.otherEntries << "\n"
            << path.substr(path.find_last_of('/') + 1) << ": " << bytes.size() << " bytes\n";
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return Dump(argv[2]);
  if (command == "records" && argc == 5) return Records(argv[2], argv[3], argv[4]);
  if (command == "stats" && argc == 3) return Stats(argv[2]);
  if (command == "--help" || command == "-h") {
    Usage();
    return 0;
  }
  return Usage();
}
