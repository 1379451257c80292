// The bound keys at work: while the main window is in the background they
// are taken from the whole desktop, and a press runs the bound command in the
// main window. While it is active (or a dialog of ours is open over it) they
// belong to whatever has the focus. The Back key, pressed in the main window,
// runs its bound commands the same way.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <vector>

class QWidget;

namespace zelkova {

namespace platform {
class SystemHotkeys;
}

class CommandRegistry;
class Settings;

// The key code Back reaches the main window with, as bindings store it.
inline constexpr int kBackKeyCode = 27;

class HotkeyDispatch : public QObject {
  Q_OBJECT
 public:
  // Follows `mainWindow`'s activation and its Back key; a bound command runs
  // through `commands` from the event loop, after the key has been handled.
  // All must outlive this.
  HotkeyDispatch(platform::SystemHotkeys& hotkeys, const Settings& settings, QWidget& mainWindow,
                 CommandRegistry& commands);
  // Gives the keys back.
  ~HotkeyDispatch() override;

  // For a main window that starts out inactive (hidden at start, or shown
  // while another window keeps the focus): its keys are wanted at once.
  void Start();

  // Registers every bound key (identifier = key code, no modifiers) unless
  // that is done already; a key another program holds is left out, silently.
  void RegisterHotkeys();
  // Gives back the keys registered by RegisterHotkeys.
  void UnregisterHotkeys();
  // The settings' bindings changed: the keys held are swapped for the new
  // ones.
  void OnBindingsChanged();
  // The main window became active (true) or inactive (false).
  void OnActivate(bool active);
  // A pressed key (a grabbed one, or Back): later presses still queued are
  // dropped, then every binding of `keyCode` posts its command, unless the
  // main window is disabled.
  void OnHotKey(int identifier, int modifiers, int keyCode);

  bool HotkeysRegistered() const { return registered_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool MainWindowEnabled() const;

  platform::SystemHotkeys& hotkeys_;
  const Settings& settings_;
  QWidget& mainWindow_;
  CommandRegistry& commands_;
  bool registered_ = false;
  // What was registered, so that exactly that is given back even if the
  // bindings changed meanwhile.
  std::vector<quint16> registeredKeys_;
};

}  // namespace zelkova
