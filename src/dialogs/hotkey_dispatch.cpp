#include "dialogs/hotkey_dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/system_hotkeys.h"
#include "shell/command_registry.h"
#include "shell/settings.h"

namespace zelkova {

HotkeyDispatch::HotkeyDispatch(platform::SystemHotkeys& hotkeys, const Settings& settings,
                               QWidget& mainWindow, CommandRegistry& commands)
    : hotkeys_(hotkeys), settings_(settings), mainWindow_(mainWindow), commands_(commands) {
  setObjectName(QStringLiteral("hotkeyDispatch"));
  mainWindow_.installEventFilter(this);
  connect(&settings_, &Settings::changed, this, [this](SettingsGroups groups) {
    if (groups & SettingsGroup::Hotkeys) OnBindingsChanged();
  });
}

HotkeyDispatch::~HotkeyDispatch() {
  mainWindow_.removeEventFilter(this);
  UnregisterHotkeys();
}

void HotkeyDispatch::Start() {
  if (!mainWindow_.isActiveWindow()) OnActivate(false);
}

bool HotkeyDispatch::MainWindowEnabled() const {
  // A modal dialog of ours over the main window disables it; one that did
  // not still blocks it.
  return mainWindow_.isEnabled() && !QApplication::activeModalWidget();
}

void HotkeyDispatch::RegisterHotkeys() {
  if (registered_) return;
  for (const HotkeyBinding& binding : settings_.Hotkeys) {
    if (hotkeys_.Register(this, binding.keyCode, 0, binding.keyCode) ==
        platform::HotkeyResult::Registered) {
      registeredKeys_.push_back(binding.keyCode);
    }
  }
  registered_ = true;
}

void HotkeyDispatch::UnregisterHotkeys() {
  if (!registered_) return;
  for (quint16 keyCode : registeredKeys_) hotkeys_.Unregister(this, keyCode);
  registeredKeys_.clear();
  registered_ = false;
}

void HotkeyDispatch::OnBindingsChanged() {
  // Unregistered, the new bindings are taken when the window next goes to
  // the background.
  if (!registered_) return;
  UnregisterHotkeys();
  RegisterHotkeys();
}

void HotkeyDispatch::OnActivate(bool active) {
  if (active) {
    UnregisterHotkeys();
  } else if (MainWindowEnabled()) {
    RegisterHotkeys();
  }
}

void HotkeyDispatch::OnHotKey(int, int, int keyCode) {
  // A held or quickly repeated key runs its command once per handled press.
  QCoreApplication::removePostedEvents(this, platform::HotkeyEvent::Type());
  if (!MainWindowEnabled()) return;
  for (const HotkeyBinding& binding : settings_.Hotkeys) {
    if (binding.keyCode == keyCode) commands_.Post(binding.command);
  }
}

bool HotkeyDispatch::event(QEvent* event) {
  if (event->type() == platform::HotkeyEvent::Type()) {
    const auto* hotkey = static_cast<const platform::HotkeyEvent*>(event);
    OnHotKey(hotkey->identifier, hotkey->modifiers, hotkey->keyCode);
    return true;
  }
  return QObject::event(event);
}

bool HotkeyDispatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &mainWindow_) {
    if (event->type() == QEvent::WindowActivate) OnActivate(true);
    if (event->type() == QEvent::WindowDeactivate) OnActivate(false);
    // Back comes as the active window's own key, not as a grab; its
    // bindings run here all the same, under the same rules. It never closes
    // the window.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      OnHotKey(kBackKeyCode, 0, kBackKeyCode);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelkova
