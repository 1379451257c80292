// The Linux implementations of the platform services a run uses, chosen in
// one place: the only code above platform/ that knows them.
#pragma once

#include <memory>

#include "app/program.h"
#include "platform/linux/call_history_sqlite.h"
#include "platform/linux/dbus_desktop_notifications.h"
#include "platform/linux/desktop_dialler.h"
#include "platform/linux/file_settings_store.h"
#include "platform/linux/modem_manager_telephony.h"
#include "platform/linux/system_tray_area.h"
#include "platform/linux/wayland_layer_overlay.h"
#include "platform/linux/x11_foreground_caption.h"
#include "platform/linux/x11_hotkeys.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/vibration.h"

namespace zelkova {

class LinuxServices {
 public:
  // Resolves the application directory and asks the kernel's version once.
  LinuxServices();

  ProgramServices Services();

 private:
  platform::FileSettingsStore settingsStore_;
  platform::SystemTrayArea notificationArea_;
  platform::XdgAutostart autostart_;
  platform::X11Hotkeys hotkeys_;
  // GNOME Calls' and the Plasma dialer's histories, merged.
  std::unique_ptr<platform::CallHistory> callHistory_;
  platform::DesktopDialler dialler_;
  platform::ModemManagerTelephony telephony_;
  platform::X11ForegroundCaption foregroundCaption_;
  platform::DBusDesktopNotifications notifications_;
  std::unique_ptr<platform::Vibrator> vibrator_;
  // Only in a Wayland session.
  std::unique_ptr<platform::WaylandLayerOverlay> callerOverlay_;
  QString appDirectory_;
  int osMajorVersion_;
  bool waylandSession_;
};

}  // namespace zelkova
