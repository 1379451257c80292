// A notification area for tests: counts the calls, answers as told and lets
// a test tap the icon.
#pragma once

#include "platform/notification_area.h"

namespace zelkova::platform {

class FakeNotificationArea : public NotificationArea {
 public:
  bool Add(const QIcon& icon) override {
    ++addCalls;
    if (addResult) {
      shown = true;
      shownIcon = icon;
    }
    return addResult;
  }
  bool Modify(const QIcon& icon) override {
    ++modifyCalls;
    if (modifyResult) shownIcon = icon;
    return modifyResult;
  }
  bool Delete() override {
    ++deleteCalls;
    if (deleteResult) shown = false;
    return deleteResult;
  }
  void Tap(TrayMouse mouse) {
    if (onMouse) onMouse(mouse);
  }

  bool addResult = true;
  bool modifyResult = true;
  bool deleteResult = true;
  int addCalls = 0;
  int modifyCalls = 0;
  int deleteCalls = 0;
  bool shown = false;
  QIcon shownIcon;
};

}  // namespace zelkova::platform
