#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The windowless platform says so each time a popup is shaped or raised;
// the tests check shapes on the widgets themselves.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest sets this; test discovery and hand runs get the same windowless
  // platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
