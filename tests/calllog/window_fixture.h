// A call log window over a small compiled database, a history held in
// memory and a dialler that only records.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>
#include <memory>

#include "../locdb/fixture.h"
#include "calllog/call_log_model.h"
#include "calllog/call_log_window.h"
#include "history_entries.h"
#include "platform/fake/fake_call_history.h"
#include "platform/fake/fake_dialler.h"

namespace zelkova::testing {

class CallLogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Load(kCallLogDatabase);
    ASSERT_TRUE(db.db.loaded());
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
  }
  // Builds the window over `h` (the fake history unless given) and shows it
  // as it is when its dialog has been initialised.
  void Open(platform::CallHistory* h = nullptr) {
    window = std::make_unique<CallLogWindow>(db.db, h ? *h : history, dialler);
    window->OnInitDialog();
    Settle();
    window->show();
    // The soft keys' F1 and F2 reach only the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Waits until the window has the rows of its last read.
  void Settle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Reading(); }, 5'000));
  }
  CallLogModel& Model() { return *window->Model(); }
  int CurrentRow() { return window->List()->currentIndex().row(); }
  std::vector<std::int64_t> Ids() {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < Model().rowCount(); ++i) ids.push_back(Model().Row(i)->historyId);
    return ids;
  }

  locdb::testing::Loaded db;
  platform::FakeCallHistory history{SixCalls()};
  platform::FakeDialler dialler;
  std::unique_ptr<CallLogWindow> window;
};

}  // namespace zelkova::testing
