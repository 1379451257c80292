// Reads arbitrary bytes as a settings file. Nothing may crash or read out of
// bounds; a refusal names a line of the input; whatever is read, once written,
// reads back as the same tree and is written again byte for byte.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/settings_file.h"

namespace {

using zelkova::platform::FormatSettingsFile;
using zelkova::platform::ParseSettingsFile;
using zelkova::platform::RegistryTree;
using zelkova::platform::SettingsFileError;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "settings_file_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SettingsFileError error;
  const std::optional<RegistryTree> tree = ParseSettingsFile(bytes, &error);
  if (!tree) {
    if (error.reason.isEmpty()) Fail("a refusal without a reason");
    if (error.line < 1 || error.line > bytes.count('\n') + 1) Fail("a refusal outside the input");
    return 0;
  }

  // Keys and values are unique by their case-blind names, so each is found
  // as itself.
  for (const auto& key : tree->keys()) {
    if (tree->FindKey(key.path) != &key) Fail("a key not found by its own path");
    for (const auto& value : key.values) {
      if (key.FindValue(value.name) != &value) Fail("a value not found by its own name");
    }
  }

  const QByteArray written = FormatSettingsFile(*tree);
  SettingsFileError again;
  const std::optional<RegistryTree> reread = ParseSettingsFile(written, &again);
  if (!reread) {
    std::fprintf(stderr, "line %d: %s\n", again.line, again.reason.toUtf8().constData());
    Fail("a written file is refused");
  }
  if (!(*reread == *tree)) Fail("a written file reads back as another tree");
  if (FormatSettingsFile(*reread) != written) Fail("writing twice gives other bytes");
  return 0;
}
