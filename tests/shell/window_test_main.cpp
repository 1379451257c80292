// The main window tests run in a private application directory holding a
// small database compiled at start, on the windowless platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "locdb/database_source.h"
#include "window_fixture.h"

namespace {

// Entries chosen so that every step of typing 07551 changes the match list
// differently (see the typing table in main_window_test.cpp).
constexpr char kDatabaseSource[] =
    ";Main window test database\n"
    "[content]\n"
    "075:5:短码\n"
    "0755:8:深圳短号\n"
    "0755:12:广东深圳\n"
    "07551:12:深圳南山\n"
    "07551:9:南山九位\n"
    "9999:19:长号\n"
    "0766:12:A&B\n";

void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

namespace zelkova::testing {
QString gAppDirectory;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);

  QTemporaryDir home;
  if (!home.isValid()) return 2;
  // Nothing of the real user's: application directory, settings, history.
  for (const char* dir : {"app", "config", "data", "runtime"}) QDir(home.path()).mkpath(dir);
  QFile::setPermissions(home.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("ZELKOVA_HOME", QFile::encodeName(home.path() + "/app"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));
  zelkova::testing::gAppDirectory = home.path() + "/app/";

  const zelkova::locdb::ConvertResult compiled = zelkova::locdb::CompileSource(kDatabaseSource);
  if (compiled.error) {
    fprintf(stderr, "test database refused at line %d\n", int(compiled.error->line));
    return 2;
  }
  QFile db(zelkova::testing::gAppDirectory + "86.dat");
  if (!db.open(QIODevice::WriteOnly) ||
      db.write(compiled.output.data(), qint64(compiled.output.size())) !=
          qint64(compiled.output.size())) {
    return 2;
  }
  db.close();

  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
