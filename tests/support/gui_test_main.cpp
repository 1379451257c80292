#include "gui_test_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace zelkova::testing {
namespace {

// The windowless platform says so each time a window is shaped or raised;
// the tests check such things on the widgets themselves.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int RunGuiTests(int argc, char** argv,
                const std::function<bool(const QString& appDirectory)>& prepare) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest sets this; test discovery and hand runs get the same platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);

  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot make a temporary home: %s\n", qPrintable(home.errorString()));
    return 2;
  }
  for (const char* dir : {"app", "config", "data", "runtime"}) QDir(home.path()).mkpath(dir);
  QFile::setPermissions(home.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("ZELKOVA_HOME", QFile::encodeName(home.path() + "/app"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));
  if (prepare && !prepare(home.path() + "/app/")) return 2;

  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace zelkova::testing
