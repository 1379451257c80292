// A test database: source text compiled and written where a test needs it.
#pragma once

#include <QFile>
#include <QString>
#include <cstdio>
#include <string_view>

#include "locdb/database_source.h"

namespace zelkova::testing {

// False, saying why on stderr, when the source is refused or the file
// cannot be written.
inline bool WriteCompiledDatabase(const QString& path, std::string_view source) {
  const locdb::ConvertResult compiled = locdb::CompileSource(source);
  if (compiled.error) {
    std::fprintf(stderr, "test database refused at line %d\n", int(compiled.error->line));
    return false;
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(compiled.output.data(), qint64(compiled.output.size())) ==
             qint64(compiled.output.size()) &&
         file.flush();
}

}  // namespace zelkova::testing
