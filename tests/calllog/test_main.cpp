// The call log window tests run on the windowless platform, in a home of
// their own, in China Standard Time (written so that no zone files are
// needed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

namespace {

void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);
  qputenv("TZ", "CST-8");
  tzset();

  QTemporaryDir home;
  if (!home.isValid()) return 2;
  for (const char* dir : {"config", "data"}) QDir(home.path()).mkpath(dir);
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));

  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
