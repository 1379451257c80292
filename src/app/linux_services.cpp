#include "app/linux_services.h"

#include <QFile>

#include "locdb/app_directory.h"
#include "platform/call_history_file.h"
#include "platform/kernel_version.h"

namespace zelkova {

LinuxServices::LinuxServices()
    : appDirectory_(QFile::decodeName(QByteArray::fromStdString(GetAppDirectory()))),
      osMajorVersion_(platform::KernelMajorVersion()) {}

ProgramServices LinuxServices::Services() {
  return ProgramServices{
      .settingsStore = settingsStore_,
      .notificationArea = notificationArea_,
      .autostart = autostart_,
      .callHistoryExists = &platform::CallHistoryExists,
      .appDirectory = appDirectory_,
      .osMajorVersion = osMajorVersion_,
  };
}

}  // namespace zelkova
