// The zelkova program: one instance per user, the composition root, the
// event loop.
#include <QApplication>
#include <cstdio>

#include "app/linux_services.h"
#include "app/program.h"
#include "platform/linux/local_single_instance.h"
#include "platform/quit_signals.h"
#include "resources/string_table.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  using namespace zelkova;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zelkova"));
  QApplication::setApplicationDisplayName(LoadResString(kStrProductName));
  QApplication::setDesktopFileName(QStringLiteral(ZELKOVA_APP_ID));
  // The window may be hidden behind the tray icon; only "退出" ends the run.
  QApplication::setQuitOnLastWindowClosed(false);

  platform::LocalSingleInstance instance;
  switch (instance.ClaimOrSignal()) {
    case platform::SingleInstance::Claim::First:
      break;
    case platform::SingleInstance::Claim::Other:
      return 0;
    case platform::SingleInstance::Claim::Failed:
      std::fprintf(stderr, "zelkova: cannot make sure only one instance runs (%s)\n",
                   qPrintable(platform::LocalSingleInstance::DefaultServerName()));
      return 0;
  }

  LinuxServices services;
  Program program(services.Services());
  instance.onShowRequested = [&program] { program.Window().Show(true); };
  // A session logging out or Ctrl+C ends the run as "退出" does.
  platform::QuitSignals quitSignals([&program] { program.Window().close(); });

  program.Start();
  QApplication::exec();
  return 0;
}
