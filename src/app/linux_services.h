// The Linux implementations of the platform services a run uses, chosen in
// one place: the only code above platform/ that knows them.
#pragma once

#include "app/program.h"
#include "platform/linux/file_settings_store.h"
#include "platform/linux/system_tray_area.h"
#include "platform/linux/xdg_autostart.h"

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
  QString appDirectory_;
  int osMajorVersion_;
};

}  // namespace zelkova
