// The call log window driven as a user drives it: opening, the filters and
// their radio mark, "显示号码" and its check mark, Back, the Talk key and
// "呼叫", closing, and a history that grows while the window is open.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "history_file.h"
#include "platform/call_history_merge.h"
#include "platform/linux/call_history_sqlite.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "table_rows.h"
#include "window_fixture.h"

namespace zelkova::testing {
namespace {

// Table rows print as their names in failure output.
using ::zelkova::testing::PrintTo;

// Finds an action by the command id kept in its data, so the lookup does not depend on texts or
// positions. It gives nullptr for a command not in the menu; the tests use the result unchecked
// and so must pass one that is.
QAction* MenuAction(CallLogWindow& w, int command) {
  for (QAction* a : w.FilterMenu()->actions()) {
    if (a->data().toInt() == command) return a;
  }
  return nullptr;
}

TEST_F(CallLogWindowTest, OpensOnEveryCallWithTheFirstSelected) {
  Open();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("通话记录"));
  EXPECT_EQ(window->findChild<QPushButton*>("softKeyLeft")->text(), QStringLiteral("关闭"));
  EXPECT_EQ(window->findChild<QPushButton*>("softKeyRight")->text(), QStringLiteral("筛选"));
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(CurrentRow(), 0);
  // Qt keeps the current index and the selection apart, so a current row 0 does not by itself
  // prove that the row is selected.
  EXPECT_TRUE(window->List()->selectionModel()->isRowSelected(0, {}));
  // Focus is demanded only when the window is active, since a widget in an inactive window cannot
  // hold it.
  EXPECT_TRUE(window->List()->hasFocus() || !window->isActiveWindow());
  EXPECT_EQ(window->MarkedFilter(), kCmdFilterAll);
  EXPECT_FALSE(window->ShowNumber());
}

TEST_F(CallLogWindowTest, MenuHoldsItsItemsInOrder) {
  Open();
  QStringList texts;
  for (QAction* a : window->FilterMenu()->actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts,
            (QStringList{"呼叫", "显示号码", "-", "全部", "未接来电", "已接来电", "拨出电话"}));
}

TEST_F(CallLogWindowTest, DirectionWordsAreTheStringTable) {
  // The rows carry the words without Qt; they must be the table's.
  EXPECT_EQ(ResString(kStrMissed).toString().toStdU16String(), DirectionWord(0));
  EXPECT_EQ(ResString(kStrReceived).toString().toStdU16String(), DirectionWord(1));
  EXPECT_EQ(ResString(kStrDialled).toString().toStdU16String(), DirectionWord(2));
}

struct FilterRow {
  const char* name;
  int command;
  std::vector<std::int64_t> ids;
  // The check over the rows uses this as its loop condition too, so 0 skips that check.
  int colourTag;  // of every row; 0 for several
};

class FilterTest : public CallLogWindowTest, public ::testing::WithParamInterface<FilterRow> {};

TEST_P(FilterTest, ShowsOnlyThatDirection) {
  Open();
  // The window opens on every call, so the "all" row would pass without its command doing anything
  // if the filter were not moved away first. For "dialled" this makes the second trigger a repeat
  // of the same filter.
  MenuAction(*window, kCmdFilterDialled)->trigger();  // somewhere else first
  MenuAction(*window, GetParam().command)->trigger();
  Settle();
  EXPECT_EQ(Ids(), GetParam().ids);
  EXPECT_EQ(window->MarkedFilter(), GetParam().command);
  EXPECT_TRUE(MenuAction(*window, GetParam().command)->isChecked());
  for (int i = 0; i < Model().rowCount() && GetParam().colourTag; ++i) {
    EXPECT_EQ(Model().Row(i)->colourTag, GetParam().colourTag) << "row " << i;
  }
  // Changing the filter puts the current row back on the first one.
  EXPECT_EQ(CurrentRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterTest,
                         ::testing::Values(FilterRow{"all", kCmdFilterAll, {6, 5, 4, 3, 2, 1}, 0},
                                           FilterRow{"missed", kCmdFilterMissed, {5, 1}, 1},
                                           FilterRow{"received", kCmdFilterReceived, {4, 2}, 3},
                                           FilterRow{"dialled", kCmdFilterDialled, {6, 3}, 2}),
                         ::zelkova::testing::RowName());

TEST_F(CallLogWindowTest, FilterWithoutCallsLeavesNothingSelected) {
  // Directions 1 and 2 only, so the missed filter reads successfully and finds nothing. Unlike a
  // failed read, that empties the list.
  history.entries = {Call(1, 1, u"13800138000", 0, 10), Call(2, 2, u"13800138000", 5, 10)};
  Open();
  MenuAction(*window, kCmdFilterMissed)->trigger();
  Settle();
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_FALSE(window->List()->selectionModel()->hasSelection());
  EXPECT_EQ(window->MarkedFilter(), kCmdFilterMissed);
}

TEST_F(CallLogWindowTest, HistoryThatCannotOpenKeepsTheRowsButMovesTheMark) {
  Open();
  // Set after Open, so the first pass has filled the list. The mark follows the command while the
  // rows stay those of the last good read, so the two may disagree: "received" is marked above six
  // calls of all directions.
  history.failOpen = true;
  MenuAction(*window, kCmdFilterReceived)->trigger();
  Settle();
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(window->MarkedFilter(), kCmdFilterReceived);
}

TEST_F(CallLogWindowTest, HistoryThatNeverOpensGivesAnEmptyWindow) {
  // Set before Open, so there are no earlier rows to keep and the list starts empty.
  history.failOpen = true;
  Open();
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_EQ(window->MarkedFilter(), kCmdFilterAll);
  QTest::keyClick(window->List(), Qt::Key_F3);
  // Lets queued events run before the check, so that a call placed with a delay would be seen as
  // well.
  QApplication::processEvents();
  EXPECT_TRUE(dialler.numbers.isEmpty());
}

// The check mark of "显示号码" as the popup shows it, read as the popup
// opens (from the right soft key, F2); the popup is closed again.
bool CheckMarkWhenOpened(CallLogWindow& w) {
  // Set by the two connected lambdas, which capture these by reference.
  bool seen = false, checked = false, clicked = false;
  // aboutToShow comes before the popup is on screen, so the mark is read at that point but the
  // menu cannot be closed yet. The zero timer puts the close off until the event loop runs again,
  // with the popup open.
  const auto opened = QObject::connect(w.FilterMenu(), &QMenu::aboutToShow, &w, [&] {
    seen = true;
    checked = MenuAction(w, kCmdShowNumber)->isChecked();
    QTimer::singleShot(0, w.FilterMenu(), &QMenu::close);
  });
  // A key press animates the soft key; the next press counts only after it.
  const auto* key = w.findChild<QPushButton*>("softKeyRight");
  const auto done = QObject::connect(key, &QPushButton::clicked, &w, [&] { clicked = true; });
  // The windowless platform gives no window the focus back after a popup.
  w.activateWindow();
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a bool.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 5'000));
  QTest::keyClick(&w, Qt::Key_F2);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return seen && clicked && !w.FilterMenu()->isVisible(); }, 5'000))
      << "the popup did not open and close";
  // The window outlives this call, and the lambdas hold references to its local variables. Left
  // connected, the next opening of the menu would write to variables that no longer exist.
  QObject::disconnect(opened);
  QObject::disconnect(done);
  return checked;
}

TEST_F(CallLogWindowTest, ShowNumberTogglesAndItsMarkFollows) {
  Open();
  EXPECT_FALSE(CheckMarkWhenOpened(*window));
  MenuAction(*window, kCmdShowNumber)->trigger();
  EXPECT_TRUE(window->ShowNumber());
  EXPECT_TRUE(CheckMarkWhenOpened(*window));
  // This toggle goes to the window directly and not through the action, so the mark read next has
  // to come from the window's own state. The true result says that the command was taken.
  EXPECT_TRUE(window->OnCommand(kCmdShowNumber));
  EXPECT_FALSE(window->ShowNumber());
  EXPECT_FALSE(CheckMarkWhenOpened(*window));
}

TEST_F(CallLogWindowTest, BackDoesNothing) {
  Open();
  // Row 2 rather than the first, so that a reset of the selection would show.
  window->List()->setCurrentIndex(Model().index(2, 0));
  // QDialog rejects and hides itself on Escape by default. The key is sent to the list and to the
  // window, because either may be the one that receives it.
  QTest::keyClick(window->List(), Qt::Key_Escape);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Model().rowCount(), 6);
  EXPECT_EQ(CurrentRow(), 2);
  EXPECT_TRUE(dialler.numbers.isEmpty());
}

TEST_F(CallLogWindowTest, TalkKeyDialsTheSelectedNumberAsLogged) {
  Open();
  // Row 4 is call 2, whose number was logged with brackets and a space.
  window->List()->setCurrentIndex(Model().index(4, 0));
  QTest::keyClick(window->List(), Qt::Key_F3);
  QApplication::processEvents();
  // An ASSERT, because the next line takes the first URI. The number is handed on unchanged, while
  // in the tel: URI the brackets become %28 and %29 and the space %20.
  ASSERT_EQ(dialler.numbers, QStringList{"(010) 1234-5678"});
  EXPECT_EQ(dialler.uris[0].toString(QUrl::FullyEncoded), "tel:%28010%29%201234-5678");
}

TEST_F(CallLogWindowTest, CallItemDialsToo) {
  Open();
  // Two steps down from row 0 reach row 2, call 4.
  QTest::keyClick(window->List(), Qt::Key_Down);
  QTest::keyClick(window->List(), Qt::Key_Down);
  ASSERT_EQ(CurrentRow(), 2);
  MenuAction(*window, kCmdDial)->trigger();
  // No events are processed in between: the menu command has to dial before trigger returns.
  EXPECT_EQ(dialler.numbers, QStringList{"13800138000"});
}

TEST_F(CallLogWindowTest, NothingToDial) {
  Open();
  // A call without a number.
  window->List()->setCurrentIndex(Model().index(1, 0));
  QTest::keyClick(window->List(), Qt::Key_F3);
  QApplication::processEvents();
  // No rows at all.
  history.entries.clear();
  // Choosing the current filter again reads the history anew, and that is what takes the rows away
  // after the entries have been cleared.
  MenuAction(*window, kCmdFilterAll)->trigger();
  Settle();
  QTest::keyClick(window->List(), Qt::Key_F3);
  QApplication::processEvents();
  EXPECT_TRUE(dialler.numbers.isEmpty());
}

TEST_F(CallLogWindowTest, CloseKeyEndsWithOneAndDropsTheRows) {
  Open();
  // A spy records only what is emitted after its construction, so it has to exist before the key
  // is pressed.
  QSignalSpy finished(window.get(), &QDialog::finished);
  QTest::keyClick(window.get(), Qt::Key_F1);
  // The soft key is animated before it acts, so the window does not close within the key press
  // itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5'000));
  EXPECT_EQ(window->result(), 1);
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0][0].toInt(), 1);
  EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(CallLogWindowTest, WindowManagerCloseIsClose) {
  Open();
  window->close();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  // QDialog turns a plain close into a reject, with result 0. This window must end with 1 here
  // too, as it does with its close key.
  EXPECT_EQ(window->result(), 1);
  EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(CallLogWindowTest, RunIsModalAndReturnsOne) {
  // Made by hand instead of through Open, because Run shows the window itself and returns only
  // once it has closed.
  window = std::make_unique<CallLogWindow>(db.db, history, dialler);
  bool sawRows = false;
  // Queued before Run and fired inside its event loop, the only place where the test can act while
  // Run blocks. The nested waits keep that loop turning until the six rows have arrived.
  QTimer::singleShot(0, window.get(), [&] {
    sawRows = window->isModal() && QTest::qWaitFor([&] { return Model().rowCount() == 6; }, 5'000);
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window.get())) QTest::keyClick(window.get(), Qt::Key_F1);
  });
  // A deadline in case the close key is lost.
  QTimer::singleShot(5000, window.get(), [&] { window->done(99); });
  // If the deadline strikes first, done(99) makes Run return 99, so the test fails here instead of
  // hanging.
  EXPECT_EQ(window->Run(), 1);
  EXPECT_TRUE(sawRows);
}

// ---- Following the history file ----

class FollowTest : public CallLogWindowTest {
 protected:
  // The base fixture is set up first, then a history file of three calls, ids 1 to 3: missed
  // (incoming, no answer time), received and dialled. The writer stays open afterwards, so the
  // tests can go on writing while the window reads.
  void SetUp() override {
    CallLogWindowTest::SetUp();
    path = dir / "records.db";
    writer = std::make_unique<HistoryWriter>(path);
    writer->Create(Schema::Current, Journal::Wal);
    writer->AddCall("13912345678", true, "2024-05-01T01:00:00Z", std::nullopt,
                    "2024-05-01T01:00:10Z");
    writer->AddCall("(010) 1234-5678", true, "2024-05-01T02:00:00Z", "2024-05-01T02:00:05Z",
                    "2024-05-01T02:10:00Z");
    writer->AddCall("075512345678", false, "2024-05-01T03:00:00Z", "2024-05-01T03:00:05Z",
                    "2024-05-01T03:01:00Z");
  }
  // Declared before the writer and so destroyed after it: the database is closed while its folder
  // still stands.
  locdb::testing::TempDir dir;
  std::string path;
  std::unique_ptr<HistoryWriter> writer;
};

TEST_F(FollowTest, NewCallAppearsAndTheSelectionStays) {
  platform::SqliteCallHistory file(path);
  Open(&file);
  ASSERT_EQ(Ids(), (std::vector<std::int64_t>{3, 2, 1}));
  // Neither the first row nor the last, so keeping the call can be told from keeping the row
  // number and from going back to the top.
  window->List()->setCurrentIndex(Model().index(1, 0));  // call 2

  const std::int64_t id =
      writer->AddCall("13800138000", true, "2024-05-01T04:00:00Z", std::nullopt, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 4; }, 5'000));
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{id, 3, 2, 1}));
  // The new call goes in above and pushes call 2 from row 1 to row 2; the selection follows the
  // id, not the position.
  EXPECT_EQ(Model().Row(CurrentRow())->historyId, 2);

  // The call is answered and ends: its row is updated in place.
  writer->Exec("UPDATE calls SET answered = '2024-05-01T04:00:05Z' WHERE id = 4");
  // Written after the answer time, so a pass that sees the end also sees the answer, and the word
  // can be checked as soon as the duration is right.
  writer->SetEnd(id, "2024-05-01T04:01:05Z");
  // The duration runs from the start, ringing included: 04:00:00 to 04:01:05 is 01:05, while
  // counting from the answer would give 01:00.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Model().Row(0)->record.duration == u"01:05"; }, 5'000));
  EXPECT_EQ(QString::fromStdU16String(Model().Row(0)->record.directionAndPlace),
            QStringLiteral("已接 移动"));
}

TEST_F(FollowTest, KeepsTheFilter) {
  platform::SqliteCallHistory file(path);
  Open(&file);
  MenuAction(*window, kCmdFilterMissed)->trigger();
  Settle();
  ASSERT_EQ(Ids(), (std::vector<std::int64_t>{1}));
  // A dialled call goes in first and must not show up. Had the window fallen back to every call,
  // it would hold five rows and the wait for two would fail.
  writer->AddCall("13800138000", false, "2024-05-01T04:00:00Z", std::nullopt,
                  "2024-05-01T04:00:30Z");
  const std::int64_t missed = writer->AddCall("13800138000", true, "2024-05-01T05:00:00Z",
                                              std::nullopt, "2024-05-01T05:00:30Z");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 2; }, 5'000));
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{missed, 1}));
  EXPECT_EQ(window->MarkedFilter(), kCmdFilterMissed);
  EXPECT_EQ(CurrentRow(), 1);  // still call 1
}

TEST_F(FollowTest, SelectedCallGoneSelectsTheFirst) {
  platform::SqliteCallHistory file(path);
  Open(&file);
  // The last row, so after the deletion its row number no longer exists.
  window->List()->setCurrentIndex(Model().index(2, 0));  // call 1
  writer->Exec("DELETE FROM calls WHERE id = 1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 2; }, 5'000));
  EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(FollowTest, HistoryStartedAfterTheWindowOpened) {
  // GNOME Calls not running: its log is folded into the file and gone.
  writer.reset();
  // SQLite removes the "-wal" file when the last connection closes. The test makes sense only from
  // that state: the window must then notice a log that did not exist when it opened.
  ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
  platform::SqliteCallHistory file(path);
  Open(&file);
  ASSERT_EQ(Model().rowCount(), 3);
  // It starts and records a call.
  writer = std::make_unique<HistoryWriter>(path);
  // No Create this time: the file exists and keeps its WAL mode. The new call may therefore reach
  // only the fresh "-wal" file and leave the main file as it was.
  writer->AddCall("13800138000", true, "2024-05-01T04:00:00Z", std::nullopt,
                  "2024-05-01T04:00:30Z");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 4; }, 5'000));
}

// A phone app run for the first time after the window opened makes its
// folder (and maybe the data folder above it) and its history there.
struct FirstRunRow {
  const char* name;
  const char* file;  // below the data folder
  // Chooses which app's tables the test writes; it has to match the kind of file named above.
  bool dialer;
  bool dataFolderExists;
};

class FirstRunTest : public CallLogWindowTest, public ::testing::WithParamInterface<FirstRunRow> {
 protected:
  locdb::testing::TempDir dir;
};

TEST_P(FirstRunTest, HistoryMadeInANewFolderIsFollowed) {
  const std::string data = dir / "share";
  if (GetParam().dataFolderExists) std::filesystem::create_directory(data);
  std::vector<std::unique_ptr<platform::CallHistory>> parts;
  // Neither the files nor their folders exist yet. Both parts are built on paths alone, and the
  // window must open empty on them instead of failing.
  parts.push_back(std::make_unique<platform::SqliteCallHistory>(data + "/calls/records.db"));
  parts.push_back(std::make_unique<platform::DialerCallHistory>(std::vector<std::string>{
      data + "/plasma-dialer/calls.sqlite", data + "/plasmaphonedialer/calls.sqlite"}));
  platform::MergedCallHistory device(std::move(parts));
  Open(&device);
  ASSERT_EQ(Model().rowCount(), 0);

  const std::string path = data + "/" + GetParam().file;
  // When the data folder is missing too, this makes two levels at once, so watching the direct
  // parent of the file would not be enough.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  HistoryWriter writer(path);
  // Both branches write the same received call of 61 s from the same number, so the checks below
  // hold for either app.
  if (GetParam().dialer) {
    writer.Exec(kDialerSchema);
    HistoryWriter::DialerCall call;
    call.number = "13800138000";
    call.duration = 61;
    call.startedAt = "2024-05-01T12:00:00.000";
    writer.AddDialerCall(call);
  } else {
    writer.Create(Schema::Current, Journal::Wal);
    writer.AddCall("13800138000", true, "2024-05-01T04:00:00Z", "2024-05-01T04:00:01Z",
                   "2024-05-01T04:01:01Z");
  }
  // Nothing in the test asks the window to read again; the row has to come from its own following
  // of the paths.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 1; }, 5'000));
  EXPECT_EQ(QString::fromStdU16String(Model().Row(0)->record.directionAndPlace),
            QStringLiteral("已接 移动"));
  EXPECT_EQ(Model().Row(0)->record.duration, u"01:01");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FirstRunTest,
    ::testing::Values(FirstRunRow{"GnomeCalls", "calls/records.db", false, true},
                      FirstRunRow{"Dialer", "plasma-dialer/calls.sqlite", true, true},
                      FirstRunRow{"OlderDialer", "plasmaphonedialer/calls.sqlite", true, true},
                      FirstRunRow{"NoDataFolderYet", "calls/records.db", false, false}),
    ::zelkova::testing::RowName());

TEST_F(FollowTest, DialerCallsMergeInAndAreFollowed) {
  const std::string dialerPath = dir / "calls.sqlite";
  HistoryWriter dialer(dialerPath);
  dialer.Exec(kDialerSchema);
  HistoryWriter::DialerCall missed;
  missed.number = "13800138000";
  missed.attempt = 10;
  missed.startedAt = "2024-05-01T10:30:00.000";  // local time: 02:30 UTC
  dialer.AddDialerCall(missed);
  std::vector<std::unique_ptr<platform::CallHistory>> parts;
  parts.push_back(std::make_unique<platform::SqliteCallHistory>(path));
  parts.push_back(
      std::make_unique<platform::DialerCallHistory>(std::vector<std::string>{dialerPath}));
  platform::MergedCallHistory merged(std::move(parts));
  Open(&merged);
  // The second part's ids are shifted by 2^48 so that they cannot collide with the first part's:
  // the dialer's row 1 becomes 281474976710657, while call 1 of the other file stays 1.
  const std::int64_t dialerId = std::int64_t{1} << 48;
  // Sorted by start across both files: 03:00, 02:30, 02:00 and 01:00 UTC.
  ASSERT_EQ(Ids(), (std::vector<std::int64_t>{3, dialerId + 1, 2, 1}));
  EXPECT_EQ(QString::fromStdU16String(Model().Row(1)->record.directionAndPlace),
            QStringLiteral("未接 移动"));

  // The dialer logs a call that has ended while the window is open.
  HistoryWriter::DialerCall dialled = missed;
  // An outgoing call has no ringing count; its length comes from the duration, 61 s or 01:01.
  dialled.direction = 2;
  dialled.attempt = 0;
  dialled.duration = 61;
  dialled.startedAt = "2024-05-01T12:00:00.000";
  dialer.AddDialerCall(dialled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Model().rowCount() == 5; }, 5'000));
  EXPECT_EQ(Model().Row(0)->historyId, dialerId + 2);
  EXPECT_EQ(Model().Row(0)->record.duration, u"01:01");
  EXPECT_EQ(QString::fromStdU16String(Model().Row(0)->record.directionAndPlace),
            QStringLiteral("拨出 移动"));
  // The selection was never touched since opening, and still it stays with call 3, now in row 1,
  // rather than moving to the new first row.
  EXPECT_EQ(Model().Row(CurrentRow())->historyId, 3);
}

}  // namespace
}  // namespace zelkova::testing
