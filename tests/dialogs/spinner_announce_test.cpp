// A spinner announces each change of its entry to the accessibility bridge,
// and only a change: run with Qt's AT-SPI bridge active on a private bus.
#include <QAccessible>
#include <QTest>
#include <functional>
#include <vector>

#include "dialogs/spinner.h"
#include "table_rows.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

std::vector<QString>* gHeard = nullptr;
void Hear(QAccessibleEvent* event) {
  if (gHeard && event->type() == QAccessible::ValueChanged) {
    gHeard->push_back(static_cast<QAccessibleValueChangeEvent*>(event)->value().toString());
  }
}

struct AnnounceRow {
  const char* name;
  std::function<void(Spinner*)> change;
  std::vector<QString> heard;
};

class SpinnerAnnounceTest : public ::testing::TestWithParam<AnnounceRow> {};

TEST_P(SpinnerAnnounceTest, EachChangeIsHeardOnce) {
  // The bridge turns active once it has reached the session's accessibility bus.
  ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000));
  Spinner spinner;
  for (const char* text : {"默认", "Blue", "Green"}) spinner.addItem(QString::fromUtf8(text));
  spinner.setCurrentIndex(0);
  std::vector<QString> heard;
  gHeard = &heard;
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(Hear);
  GetParam().change(&spinner);
  QAccessible::installUpdateHandler(previous);
  gHeard = nullptr;
  EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SpinnerAnnounceTest,
    ::testing::Values(
        AnnounceRow{"right_key", [](Spinner* s) { QTest::keyClick(s, Qt::Key_Right); }, {"Blue"}},
        AnnounceRow{
            "left_key_wraps", [](Spinner* s) { QTest::keyClick(s, Qt::Key_Left); }, {"Green"}},
        AnnounceRow{"set_to_the_same_entry", [](Spinner* s) { s->setCurrentIndex(0); }, {}},
        AnnounceRow{"cleared", [](Spinner* s) { s->clear(); }, {""}}),
    RowName());

}  // namespace
}  // namespace zelkova::testing
