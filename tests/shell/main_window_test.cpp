/*
 * Drives the whole main window through the WindowTest fixture. Settings are stored first, Make()
 * then builds the window from them, and keys, mouse events or command numbers go in. The checks
 * read the number field, the match list, the menu and the fixture's tray, which records what is
 * asked of it. Typing is the main path: units added at the end of the field add matches to the
 * list, while Backspace and clearing start it afresh. What passes through the event queue, such as
 * exit or a soft key pressed by its key, needs events processed before it can be checked.
 */
#include <QAccessible>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "locdb/database_source.h"
#include "resources/command_ids.h"
#include "window_fixture.h"

namespace zelkova::testing {
namespace {

// Failure output names the table row.
using testing::PrintTo;

// Keys as typed: digits as themselves, '<' Left, '>' Right, '\b' Backspace.
void Type(QWidget* widget, const std::string& keys) {
  // Each character is a full press and release, delivered before the next one, so the window has
  // handled every earlier key when the next arrives.
  for (char c : keys) {
    switch (c) {
      case '<':
        QTest::keyClick(widget, Qt::Key_Left);
        break;
      case '>':
        QTest::keyClick(widget, Qt::Key_Right);
        break;
      case '\b':
        QTest::keyClick(widget, Qt::Key_Backspace);
        break;
      default:
        QTest::keyClick(widget, c);
        break;
    }
  }
}

// `result` is the whole match list, each match ended by a newline; an empty string means that
// nothing matched.
struct TypingRow {
  const char* name;
  std::string keys;
  QString field;
  QString result;
};

class TypingTest : public WindowTest, public ::testing::WithParamInterface<TypingRow> {};

TEST_P(TypingTest, FieldAndMatchList) {
  Make();
  Type(edit(), GetParam().keys);
  EXPECT_EQ(edit()->text(), GetParam().field);
  EXPECT_EQ(window->ResultText(), GetParam().result);
}

// What 0755 shows. The first line is there from 075 on: matches of a shorter beginning stay as the
// number grows.
const QString kThree = QStringLiteral("短码\n深圳短号\n广东深圳\n");

// The list is not in order of arrival: the entry that 07551 adds goes in before the last line of
// kThree. In the left arrow row a caret that moved would give 0756 instead of 0765.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, TypingTest,
    ::testing::Values(TypingRow{"zero", "0", "0", ""}, TypingRow{"zero_seven", "07", "07", ""},
                      TypingRow{"three_digits", "075", "075", "短码\n"},
                      TypingRow{"four_digits_three_lines", "0755", "0755", kThree},
                      // 07551 adds its 9-unit entry; key 12 keeps the text recorded first.
                      TypingRow{"fifth_digit_keeps_first_text", "07551", "07551",
                                "短码\n深圳短号\n南山九位\n广东深圳\n"},
                      // Backspace empties the list first: the 9-unit entry of 07551 is gone.
                      TypingRow{"backspace_starts_afresh", "07551\b", "0755", kThree},
                      TypingRow{"backspace_on_empty_field", "\b", "", ""},
                      TypingRow{"left_arrow_does_not_move_caret", "076<5", "0765", ""},
                      TypingRow{"right_arrow_does_not_move_caret", "07<>6", "076", ""},
                      // 19 units are looked up; the 20th is kept but not looked up, the
                      // 21st is refused.
                      TypingRow{"nineteen_units", "9999000000000000000", "9999000000000000000",
                                "长号\n"},
                      TypingRow{"twentieth_unit_not_looked_up", "99990000000000000001",
                                "99990000000000000001", "长号\n"},
                      TypingRow{"twenty_first_unit_refused", "999900000000000000012",
                                "99990000000000000001", "长号\n"},
                      TypingRow{"ampersand_kept", "0766", "0766", "A&B\n"}),
    RowName());

// What typing `keys` into a fresh field shows.
QString FreshResult(MainWindow& window, const std::string& keys) {
  // Clears before and after, so neither what was in the field earlier nor these keys can leak into
  // the steps that follow in the same window.
  window.ClearInput();
  Type(window.Edit(), keys);
  const QString result = window.ResultText();
  window.ClearInput();
  return result;
}

// The field changes only by units typed at its end and by Backspace:
// whatever else a user does to it must neither move the caret nor leave the
// answers of an earlier number under a changed one.
struct DisturbRow {
  // `disturb` runs with 0755 in the field, then `typedAfter` is typed; `field` is the text
  // expected in the end.
  const char* name;
  std::function<void(NumberEdit*)> disturb;
  std::string typedAfter;
  QString field;
};

class DisturbTest : public WindowTest, public ::testing::WithParamInterface<DisturbRow> {};

TEST_P(DisturbTest, FieldKeepsItsOrderAndAnswers) {
  Make();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The expected matches come from typing the final text undisturbed into the same window, before
  // anything else happens. The rows therefore need to name only the field's text, and a stale or
  // missing match shows up as a difference.
  const QString expected = FreshResult(*window, GetParam().field.toStdString());
  Type(edit(), "0755");
  GetParam().disturb(edit());
  Type(edit(), GetParam().typedAfter);
  EXPECT_EQ(edit()->text(), GetParam().field);
  EXPECT_EQ(window->ResultText(), expected);
}

// Two pixels from the left edge at half height. In an ordinary line edit a click here puts the
// caret before the first digit, and a 9 typed next would give 90755 instead of 07559.
QPoint BeforeFirstDigit(NumberEdit* edit) { return QPoint(2, edit->height() / 2); }

// Sends the enter event before the drop, as a real drag does. Both events merely point to the mime
// data, so it must live until the second has been delivered.
void DropText(NumberEdit* edit, const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QDragEnterEvent enter(BeforeFirstDigit(edit), Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(edit, &enter);
  QDropEvent drop(QPointF(BeforeFirstDigit(edit)), Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(edit, &drop);
  delete data;
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, DisturbTest,
    ::testing::Values(DisturbRow{"click_before_first_digit",
                                 [](NumberEdit* e) {
                                   QTest::mouseClick(e, Qt::LeftButton, {}, BeforeFirstDigit(e));
                                 },
                                 "9", "07559"},
                      DisturbRow{"double_click_selects_nothing",
                                 [](NumberEdit* e) {
                                   // An ordinary line edit would select the digits on a double
                                   // click, and the 9 typed next would replace them.
                                   QTest::mouseDClick(e, Qt::LeftButton, {}, BeforeFirstDigit(e));
                                 },
                                 "9", "07559"},
                      DisturbRow{"drag_selects_nothing",
                                 [](NumberEdit* e) {
                                   // Pressing before the first digit and releasing near the right
                                   // edge would select the whole number in an ordinary line edit,
                                   // leaving just the 9 after typing.
                                   QTest::mousePress(e, Qt::LeftButton, {}, BeforeFirstDigit(e));
                                   QTest::mouseMove(e, QPoint(e->width() - 2, e->height() / 2));
                                   QTest::mouseRelease(e, Qt::LeftButton, {},
                                                       QPoint(e->width() - 2, e->height() / 2));
                                 },
                                 "9", "07559"},
                      DisturbRow{"middle_click_pastes_nothing",
                                 [](NumberEdit* e) {
                                   // The text goes into the selection and into the ordinary
                                   // clipboard, so a paste from either one would show up as 123 in
                                   // the field.
                                   QGuiApplication::clipboard()->setText(QStringLiteral("123"),
                                                                         QClipboard::Selection);
                                   QGuiApplication::clipboard()->setText(QStringLiteral("123"));
                                   QTest::mouseClick(e, Qt::MiddleButton, {}, BeforeFirstDigit(e));
                                 },
                                 "9", "07559"},
                      DisturbRow{"drop_is_refused",
                                 [](NumberEdit* e) { DropText(e, QStringLiteral("123")); }, "9",
                                 "07559"},
                      DisturbRow{"input_method_commit_is_appended",
                                 [](NumberEdit* e) {
                                   // An input method asking to replace the whole text with "9".
                                   QInputMethodEvent event;
                                   // Start -4 from the caret and length 4 cover all of 0755, so a
                                   // field that obeyed would hold just 9. The commit brings the
                                   // unit itself, which is why this row types nothing afterwards.
                                   event.setCommitString(QStringLiteral("9"), -4, 4);
                                   QApplication::sendEvent(e, &event);
                                 },
                                 "", "07559"},
                      DisturbRow{"text_replaced_another_way_starts_afresh",
                                 [](NumberEdit* e) {
                                   // Typing 1 first puts the match of 07551 into the list.
                                   // setText() then goes back to 0755 without a Backspace, and
                                   // typing 2 must give the matches of 07552 alone, with nothing
                                   // left over from 07551.
                                   Type(e, "1");
                                   e->setText(QStringLiteral("0755"));
                                 },
                                 "2", "07552"}),
    RowName());

TEST_F(WindowTest, ScreenReadersGetTheResultAsPlainText) {
  Make();
  Type(edit(), "0766");
  auto* spoken = window->findChild<QLabel*>(QStringLiteral("resultText"));
  ASSERT_TRUE(spoken);
  // With plain text the label does not try to read database text as markup, so the ampersand of
  // A&B reaches the screen reader as it is.
  EXPECT_EQ(spoken->textFormat(), Qt::PlainText);
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(spoken);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->role(), QAccessible::StaticText);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("A&B\n"));
  window->ClearInput();
  // The interface obtained earlier is asked again: it has to follow the label's text, or a screen
  // reader would go on speaking the old result.
  EXPECT_EQ(access->text(QAccessible::Name), QString());
}

TEST_F(WindowTest, AMissingDatabaseIsSaidUntilOneLoads) {
  auto key = store.CreateKey(QString::fromUtf16(kSettingsKey));
  ASSERT_TRUE(key);
  // Stored before Make(), so the window meets the missing file while it starts.
  key->SetString(QStringLiteral("Database"), gAppDirectory + "gone.dat");
  Make();
  const QString message = QStringLiteral("未找到号码库: ") + gAppDirectory + "gone.dat";
  EXPECT_EQ(window->DatabaseError(), message);
  // With no database the message stands in the place of the matches, and the label for screen
  // readers carries the same text.
  EXPECT_TRUE(window->ShownResult().startsWith(message));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(
                window->findChild<QLabel*>(QStringLiteral("resultText")))
                ->text(QAccessible::Name),
            message + "\n");

  // Changing the setting alone loads nothing; ReloadDatabase() does. The message then has to go,
  // and lookups have to work in the same window.
  settings->SetDefaultDatabase();
  window->ReloadDatabase();
  EXPECT_EQ(window->DatabaseError(), QString());
  Type(edit(), "0766");
  EXPECT_EQ(window->ShownResult(), QStringLiteral("A&B\n"));
}

// A database whose reading stops part-way is no database: the window says
// which file and line, and answers nothing from the half read.
TEST_F(WindowTest, ADatabaseThatFailsPartWayIsSaidWithItsLine) {
  const QString path = gAppDirectory + "half.dat";
  const std::string bytes =
      locdb::EncodeDatabase({u";half", u"0766:12:甲", std::u16string(256, u'1') + u":12:乙"}, true);
  {
    // The block closes the file, which writes out its buffered bytes before the window reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
  }
  auto key = store.CreateKey(QString::fromUtf16(kSettingsKey));
  ASSERT_TRUE(key);
  key->SetString(QStringLiteral("Database"), path);
  key.reset();
  Make();
  QFile::remove(path);
  EXPECT_EQ(window->DatabaseError(), QStringLiteral("号码库读取失败: ") + path +
                                         QStringLiteral(" 第3行: 前辍超过255个字符"));
  Type(edit(), "0766");
  // 0766 stands in the good part before the failing line, so an answer here would mean that the
  // half-read entries were kept.
  EXPECT_EQ(window->ShownResult(), window->DatabaseError() + u'\n');
}

TEST_F(WindowTest, ClearSoftKeyEmptiesFieldAndResult) {
  Make();
  window->show();
  window->activateWindow();
  Type(edit(), "0755");
  ASSERT_EQ(window->ResultText(), kThree);
  auto* clear = window->findChild<QPushButton*>(QStringLiteral("softKeyLeft"));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->text(), QStringLiteral("清除"));
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(edit()->text(), QString());
  EXPECT_EQ(window->ResultText(), QString());
  // The click must not leave the focus on the button: the next number can be typed at once.
  EXPECT_EQ(window->focusWidget(), edit());
  // The list was emptied too: typing again starts afresh.
  Type(edit(), "07551\b");
  EXPECT_EQ(window->ResultText(), kThree);
}

TEST_F(WindowTest, F1PressesTheLeftSoftKey) {
  Make();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Type(edit(), "0755");
  QTest::keyClick(edit(), Qt::Key_F1);
  // A soft key pressed by its key shows itself pressed for a moment first.
  QDeadlineTimer deadline(5000);
  // Ends as soon as the field is empty, or at the deadline, in which case the checks below fail.
  while (!edit()->text().isEmpty() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(edit()->text(), QString());
  EXPECT_EQ(window->ResultText(), QString());
}

TEST_F(WindowTest, MenuHoldsTheTenItemsInOrder) {
  Make();
  auto* button = window->findChild<QPushButton*>(QStringLiteral("softKeyRight"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), QStringLiteral("菜单"));
  EXPECT_EQ(button->menu(), window->Menu());
  QStringList texts;
  for (QAction* action : window->Menu()->actions()) {
    // Separators have no text to compare, so each is written as a dash. The ten items are eight
    // commands and two separators.
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(texts, (QStringList{"最小化", "增加数据", "-", "首选项", "热键", "皮肤", "-",
                                "通话记录", "关于", "退出"}));
}

struct CallLogRow {
  const char* name;
  bool historyExists;
};
class CallLogItemTest : public WindowTest, public ::testing::WithParamInterface<CallLogRow> {};

TEST_P(CallLogItemTest, GreyedWithoutHistory) {
  callHistory = GetParam().historyExists;
  Make();
  // Emitted by hand in place of opening the menu: the call log item is checked as it would stand
  // when the menu appears, without a popup that waits for the user.
  emit window->Menu()->aboutToShow();
  QAction* callLog = commands->Action(kCmdCallLog);
  ASSERT_TRUE(window->Menu()->actions().contains(callLog));
  EXPECT_EQ(callLog->isEnabled(), GetParam().historyExists);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CallLogItemTest,
                         ::testing::Values(CallLogRow{"no_history", false},
                                           CallLogRow{"history", true}),
                         RowName());

// `left` and `right` count only when `moved` is true; the other rows expect the field to stay
// exactly where it was. `result` is what OnSize() must return: false after laying out, true when a
// side is zero.
struct SizeRow {
  const char* name;
  int width, height;
  bool moved;
  int left, right;
  bool result;
};
class OnSizeTest : public WindowTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(OnSizeTest, LaysOutTheField) {
  Make();
  const SizeRow& row = GetParam();
  window->OnSize(300, 300);  // a known starting place, unlike every row
  const QRect before = edit()->geometry();
  EXPECT_EQ(window->OnSize(row.width, row.height), row.result);
  const QRect after = edit()->geometry();
  EXPECT_EQ(after.top(), before.top());
  EXPECT_EQ(after.height(), before.height());
  if (row.moved) {
    EXPECT_EQ(after.left(), row.left);
    // QRect::right() is one less than left plus width, so the exclusive edge is added up by hand:
    // at width 176 the field runs from 8 to 165 and is 157 wide.
    EXPECT_EQ(after.left() + after.width(), row.right);  // right edge exclusive
  } else {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, OnSizeTest,
                         ::testing::Values(SizeRow{"width_176", 176, 200, true, 8, 165, false},
                                           SizeRow{"width_240", 240, 268, true, 12, 226, false},
                                           SizeRow{"width_zero", 0, 200, false, 0, 0, true},
                                           SizeRow{"height_zero", 176, 0, false, 0, 0, true}),
                         RowName());

TEST_F(WindowTest, ResizingTheWindowLaysOutTheField) {
  Make();
  // The same edges as the row of width 176 although the height differs: the field's left and right
  // follow from the width alone. Here the size arrives through the window's own resize event
  // instead of a direct call.
  window->resize(176, 300);
  QApplication::processEvents();
  EXPECT_EQ(edit()->geometry().left(), 8);
  EXPECT_EQ(edit()->geometry().left() + edit()->geometry().width(), 165);
}

TEST_F(WindowTest, ToggleCommandShowsAndHides) {
  Make();
  ASSERT_TRUE(window->isVisible());
  // False does not mean that nothing happened: the toggle runs and still answers false, so only
  // the visibility tells whether it worked.
  EXPECT_FALSE(window->OnCommand(kCmdToggleWindow));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->OnCommand(kCmdToggleWindow));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, OkHidesAndKeepsRunning) {
  Make();
  EXPECT_TRUE(window->OnCommand(kCmdOk));
  EXPECT_FALSE(window->isVisible());
  // The tray icon has to stay, since a tap on it brings the hidden window back.
  EXPECT_TRUE(tray.shown);
}

TEST_F(WindowTest, CommandsWithoutHandlerAndUnknownOnesDoNothing) {
  Make();
  Type(edit(), "0755");
  // The dialogs' commands are the program's; alone, the window has none.
  for (int command : {kCmdOptions, kCmdHotkeys, kCmdSkins, kCmdCallLog, kCmdAddData}) {
    EXPECT_FALSE(window->OnCommand(command)) << command;
  }
  EXPECT_FALSE(window->OnCommand(12345));
  EXPECT_TRUE(window->isVisible());
  // None of the refused commands may touch what was typed.
  EXPECT_EQ(edit()->text(), QStringLiteral("0755"));
}

TEST_F(WindowTest, ExitRemovesTheTrayIconAndClosesTheWindow) {
  Make();
  ASSERT_TRUE(tray.shown);
  EXPECT_TRUE(window->OnCommand(kCmdExit));
  // Posted, like any close request.
  EXPECT_TRUE(window->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(tray.shown);
  // Exactly one removal, even though both the exit command and the closing it leads to are
  // involved.
  EXPECT_EQ(tray.deleteCalls, 1);
}

TEST_F(WindowTest, ClosingAHiddenWindowTakesTheSamePath) {
  SetStoredDword("StartHide", 1);
  Make();
  ASSERT_FALSE(window->isVisible());
  // QWidget::close() sends its close event to a hidden widget too, and at once, so the icon is
  // gone without showing the window or processing events.
  window->close();
  EXPECT_FALSE(tray.shown);
}

TEST_F(WindowTest, StartHideLeavesOnlyTheTrayIcon) {
  SetStoredDword("StartHide", 1);
  Make();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(tray.shown);
  EXPECT_EQ(tray.addCalls, 1);
  EXPECT_FALSE(tray.shownIcon.isNull());
  // The title is set even though the window has never been shown.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Zelkova"));
}

// `modalOpen` puts a modal dialog over the window before the tap, and `shown` says whether the
// window must be visible after it.
struct TapRow {
  const char* name;
  platform::TrayMouse mouse;
  bool modalOpen;
  bool shown;
};
class TrayTapTest : public WindowTest, public ::testing::WithParamInterface<TapRow> {};

TEST_P(TrayTapTest, ShowsTheHiddenWindow) {
  Make();
  // Hidden first, so that only the tap can make it visible.
  window->Show(false);
  QDialog modal(window.get());
  if (GetParam().modalOpen) {
    modal.setModal(true);
    // show() returns at once, where exec() would wait for the dialog to close and the tap would
    // never come.
    modal.show();
  }
  tray.Tap(GetParam().mouse);
  EXPECT_EQ(window->isVisible(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, TrayTapTest,
    ::testing::Values(TapRow{"click", platform::TrayMouse::ButtonDown, false, true},
                      TapRow{"double_click", platform::TrayMouse::DoubleClick, false, true},
                      TapRow{"other_button", platform::TrayMouse::Other, false, false},
                      TapRow{"modal_dialog_open", platform::TrayMouse::ButtonDown, true, false}),
    RowName());

TEST_F(WindowTest, BackWithoutBindingDoesNothing) {
  Make();
  QTest::keyClick(edit(), Qt::Key_Escape);
  // Gives anything the key may have posted, such as a close request, the chance to run before the
  // window is checked.
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, AboutShowsItsTextsModally) {
  Make();
  QStringList seen;
  bool disabledMeanwhile = false;
  // The About command returns only after its dialog is closed, so the dialog has to be examined
  // from inside its event loop. The timer is set beforehand and fires once that loop runs. With no
  // dialog open it returns early, `seen` stays empty and the comparison below fails.
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    if (!about) return;
    seen << about->windowTitle();
    for (auto* label : about->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) seen << label->text();
    }
    auto* ok = about->findChild<QPushButton*>(QStringLiteral("softKeyLeft"));
    if (ok) seen << ok->text();
    // Qt's own modality blocks input without changing isEnabled(), so this shows that the window
    // itself was disabled. It must be enabled again once the dialog is gone.
    disabledMeanwhile = !window->isEnabled();
    // Closes the dialog; without this click OnCommand() would not come back.
    if (ok) ok->click();
  });
  EXPECT_TRUE(window->OnCommand(kCmdAbout));
  EXPECT_EQ(seen,
            (QStringList{"关于", "手机/区号/邮编/身份证/\n来电归属地查询", "Zelkova", "确定"}));
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace zelkova::testing
