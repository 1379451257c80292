#include "app/linux_services.h"

#include <QFile>
#include <QGuiApplication>

#include "locdb/app_directory.h"
#include "platform/call_history_file.h"
#include "platform/kernel_version.h"
#include "platform/linux/vibrator_choice.h"

namespace zelkova {

namespace {

// Under Wayland (XWayland included) the compositor alone decides what is on
// top, so the caller popup may stay behind the phone app.
bool IsWaylandSession() {
  return QGuiApplication::platformName() == QLatin1String("wayland") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

}  // namespace

LinuxServices::LinuxServices()
    : callHistory_(platform::DeviceCallHistory()),
      vibrator_(platform::ChooseVibrator()),
      appDirectory_(QFile::decodeName(QByteArray::fromStdString(GetAppDirectory()))),
      osMajorVersion_(platform::KernelMajorVersion()),
      waylandSession_(IsWaylandSession()) {
  // Qt under Xwayland would still map the popup as a plain window; the
  // overlay speaks to the compositor directly either way.
  if (waylandSession_) callerOverlay_ = std::make_unique<platform::WaylandLayerOverlay>();
}

ProgramServices LinuxServices::Services() {
  return ProgramServices{
      .settingsStore = settingsStore_,
      .notificationArea = notificationArea_,
      .autostart = autostart_,
      .hotkeys = hotkeys_,
      .telephony = telephony_,
      .foregroundCaption = foregroundCaption_,
      .notifications = notifications_,
      .vibrator = *vibrator_,
      .callHistory = *callHistory_,
      .dialler = dialler_,
      .callHistoryExists = &platform::CallHistoryExists,
      .appDirectory = appDirectory_,
      .osMajorVersion = osMajorVersion_,
      .waylandSession = waylandSession_,
      .callerOverlay = callerOverlay_.get(),
  };
}

}  // namespace zelkova
