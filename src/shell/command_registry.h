// One action per command id: what the command does and whether it may run
// now. The main window's menu and soft keys, the bound keys (Back among them)
// and the dialogs' commands all run commands through here, so a disabled
// command does nothing whichever way it is asked for.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <vector>

class QAction;

namespace zelkova {

class CommandRegistry : public QObject {
  Q_OBJECT
 public:
  // The command's result: true when it was handled (the toggle answers
  // false, as the window's command table always did).
  using Handler = std::function<bool()>;

  explicit CommandRegistry(QObject* parent = nullptr);
  ~CommandRegistry() override;

  // The action of `command`, made on first use: named "command<n>" with n as
  // its data, its text the string table's menu text for n (else string n).
  // It does nothing until a handler is set.
  QAction* Action(int command);
  // Sets the handler of `command` (replacing any earlier one) and returns
  // its action.
  QAction* Add(int command, Handler handler);
  // Whether `command` has a handler.
  bool Handles(int command) const;
  // Whether `command` has a handler and its action is enabled.
  bool IsEnabled(int command) const;
  // The commands with an action, ascending.
  std::vector<int> Commands() const;

  // Runs `command` now: false when it has no handler or is disabled, else
  // the handler's result.
  bool Run(int command);
  // Runs `command` from the event loop, after what is being handled now;
  // whether it is enabled is asked then.
  void Post(int command);

 private:
  struct Entry {
    QAction* action = nullptr;
    Handler handler;
  };
  std::map<int, Entry> entries_;
};

}  // namespace zelkova
