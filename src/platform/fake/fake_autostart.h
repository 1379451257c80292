// An autostart entry for tests: present or not as the test says; creating
// and removing it succeed or fail as told, and are counted.
#pragma once

#include "platform/autostart.h"

namespace zelkova::platform {

class FakeAutostart : public Autostart {
 public:
  QString EntryPath() const override { return entryPath; }
  bool Exists() const override { return exists; }
  bool Create(const QString& programPath) override {
    ++createCalls;
    createdFor = programPath;
    if (createResult) exists = true;
    return createResult;
  }
  bool Remove() override {
    ++removeCalls;
    if (removeResult) exists = false;
    return removeResult;
  }

  QString entryPath = QStringLiteral("/nonexistent/autostart/zelkova.desktop");
  bool exists = false;
  bool createResult = true;
  bool removeResult = true;
  int createCalls = 0;
  int removeCalls = 0;
  QString createdFor;
};

}  // namespace zelkova::platform
