// What a screen reader gets from a spinner: its kind, its entry as its name
// and value, the label that names it, and turning through its increase and
// decrease actions.
#include "dialogs/spinner.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "table_rows.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// Holds a spinner with three entries and a label as its buddy. No entry is made current, so each
// test starts with nothing selected.
class SpinnerAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&parent);
    label = new QLabel(QStringLiteral("来电皮肤:"), &parent);
    spinner = new Spinner(&parent);
    // The buddy is the link from which the label relation is found. Without it the spinner would
    // have no label to report.
    label->setBuddy(spinner);
    layout->addWidget(label);
    layout->addWidget(spinner);
    for (const char* text : {"默认", "Blue", "Green"}) spinner->addItem(QString::fromUtf8(text));
    access = QAccessible::queryAccessibleInterface(spinner);
    ASSERT_TRUE(access);
  }

  // Owns the label and the spinner, which are deleted with it.
  QWidget parent;
  QLabel* label = nullptr;
  Spinner* spinner = nullptr;
  // Belongs to Qt's accessibility cache, so the fixture must not delete it.
  QAccessibleInterface* access = nullptr;
};

TEST_F(SpinnerAccessTest, IsAComboBoxLabelledByItsBuddy) {
  EXPECT_EQ(access->role(), QAccessible::ComboBox);
  EXPECT_TRUE(access->state().focusable);
  const auto labels = access->relations(QAccessible::Label);
  // Stops before first() is called on an empty list.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.first().first->object(), label);
  // Nothing current: nothing to say.
  EXPECT_EQ(access->text(QAccessible::Name), QString());
}

// A start entry, one way of turning, and the text expected afterwards. A start of -1 means that
// nothing is current.
struct TurnRow {
  const char* name;
  int start;
  std::function<void(Spinner*, QAccessibleInterface*)> turn;
  const char* heard;
};

class SpinnerTurnTest : public SpinnerAccessTest, public ::testing::WithParamInterface<TurnRow> {};

TEST_P(SpinnerTurnTest, NameAndValueFollowTheEntry) {
  spinner->setCurrentIndex(GetParam().start);
  GetParam().turn(spinner, access);
  const QString heard = QString::fromUtf8(GetParam().heard);
  // The spinner's own text is checked first, which tells a wrong turn from a right turn that is
  // wrongly reported.
  EXPECT_EQ(spinner->currentText(), heard);
  EXPECT_EQ(access->text(QAccessible::Name), heard);
  EXPECT_EQ(access->text(QAccessible::Value), heard);
}

// Checks that the action is on offer before doing it, so a row cannot pass on an action that a
// screen reader would never be shown.
void Action(QAccessibleInterface* access, const QString& action) {
  ASSERT_TRUE(access->actionInterface());
  ASSERT_TRUE(access->actionInterface()->actionNames().contains(action));
  access->actionInterface()->doAction(action);
}

// Turning goes round at both ends: left from 0 reaches "Green" at 2, and an increase from 2
// reaches "默认" at 0. A decrease from -1 also lands on the last entry.
INSTANTIATE_TEST_SUITE_P(
    Turns, SpinnerTurnTest,
    ::testing::Values(
        TurnRow{"right_key", 0,
                [](Spinner* s, QAccessibleInterface*) { QTest::keyClick(s, Qt::Key_Right); },
                "Blue"},
        TurnRow{"left_key_wraps_to_the_last", 0,
                [](Spinner* s, QAccessibleInterface*) { QTest::keyClick(s, Qt::Key_Left); },
                "Green"},
        TurnRow{"set_by_the_program", 0,
                [](Spinner* s, QAccessibleInterface*) { s->setCurrentIndex(2); }, "Green"},
        TurnRow{"increase_action_wraps_to_the_first", 2,
                [](Spinner*, QAccessibleInterface* a) {
                  Action(a, QAccessibleActionInterface::increaseAction());
                },
                "默认"},
        TurnRow{"decrease_action_from_nothing_current", -1,
                [](Spinner*, QAccessibleInterface* a) {
                  Action(a, QAccessibleActionInterface::decreaseAction());
                },
                "Green"}),
    RowName());

TEST_F(SpinnerAccessTest, ADisabledSpinnerOffersNoTurnAndIgnoresOne) {
  spinner->setCurrentIndex(0);
  spinner->setEnabled(false);
  EXPECT_FALSE(access->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::increaseAction()));
  // Done directly, although it is not on offer, to show that it is ignored as well. If it took
  // effect, the entry would move from "默认" to "Blue".
  access->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("默认"));
}

}  // namespace
}  // namespace zelkova::testing
