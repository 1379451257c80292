/*
 * Registers one handler per command id, each holding the window as a plain pointer and returning a
 * bool to the registry.
 */
#include "shell/window_commands.h"

#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"

namespace zelkova {

void AddWindowCommands(CommandRegistry& commands, MainWindow& window) {
  MainWindow* const w = &window;
  commands.Add(kCmdOk, [w] {
    w->Show(false);
    return true;
  });
  commands.Add(kCmdExit, [w] {
    // Closing is the one way out, whoever asks for it.
    QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    // The close is only queued, so it runs from the event loop after this handler has returned.
    return true;
  });
  commands.Add(kCmdAbout, [w] {
    w->ShowAbout();
    return true;
  });
  commands.Add(kCmdClear, [w] {
    w->ClearInput();
    return true;
  });
  commands.Add(kCmdSoftOk, [w] { return w->LookupInput(); });
  commands.Add(kCmdToggleWindow, [w] {
    w->Show(!w->isVisible());
    return false;
  });
}

}  // namespace zelkova
