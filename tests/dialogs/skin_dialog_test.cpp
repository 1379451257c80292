// The skin dialog as the user meets it: the lists it opens on, what OK and
// cancel store, and the "测试" previews.
#include "dialogs/skin_dialog.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_fixture.h"
#include "dialogs/spinner.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "shell/settings.h"
#include "skin/skin.h"
#include "skin/skinned_popup.h"

namespace zelkova::testing {
namespace {

constexpr int kOsVersion = 6;

// Holds a temporary application folder with two skins, Blue and Green, and settings kept in fakes,
// so each test starts from the same lists and from unconfigured skins.
class SkinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    app = dir.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(app + "skins"));
    // A 60 x 30 popup at 7,8: a preview of it is told from the built-in one.
    Skin("Blue", "[Zelkova Skin SP]\nDialogLeft=7\nDialogTop=8\nDialogWidth=60\nDialogHeight=30\n");
    Skin("Green", "[Zelkova Skin SP]\n");
    // Built here and not as a plain member, because the application path is known only once the
    // temporary folder exists.
    settings = std::make_unique<Settings>(store, autostart, app);
  }
  // A skin is a .cfg and a .bmp with the same base name. The picture is 60 x 30, the size that
  // Blue's settings give.
  void Skin(const QString& name, const QByteArray& cfg) {
    ASSERT_TRUE(WriteBytes(app + "skins/" + name + ".cfg", cfg));
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(app + "skins/" + name + ".bmp", "BMP"));
  }
  QString Path(const QString& name) { return app + "skins/" + name + ".cfg"; }

  // Runs the dialog, lets the steps act on it and returns its result. The steps of each test end
  // by closing the dialog, with a key or with reject().
  int Run(std::function<void(SkinDialog*)> steps) {
    return RunDriven<SkinDialog>([&] { return SkinDialog::Run(*settings, kOsVersion, nullptr); },
                                 steps);
  }

  QTemporaryDir dir;
  QString app;
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  // Declared after the store and the autostart, so it is destroyed before the two objects it was
  // built on.
  std::unique_ptr<Settings> settings;
};

// EXPECT is used because ASSERT cannot return from a function with a result. A missing list is
// reported by name and null goes back to the caller.
Spinner* List(QWidget* dialog, const char* name) {
  auto* list = dialog->findChild<Spinner*>(QLatin1String(name));
  EXPECT_TRUE(list) << name;
  return list;
}

QStringList Entries(const Spinner* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

TEST_F(SkinDialogTest, BothListsOpenOnTheConfiguredSkins) {
  settings->BubbleSkinName = Path("Green");
  // An empty name is how the built-in skin is stored, so this list has to open on "默认".
  settings->SkinName.clear();
  SkinDialog dialog(*settings, kOsVersion, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("皮肤选择"));
  auto* popup = List(&dialog, "popupSkinList");
  auto* window = List(&dialog, "windowSkinList");
  EXPECT_EQ(Entries(popup), Entries(window));
  // The skins come in directory order, which is not fixed, so they are sorted before comparing.
  // Entry 0 is checked on its own.
  QStringList sorted = Entries(popup).mid(1);
  sorted.sort();
  EXPECT_EQ(Entries(popup).first(), QStringLiteral("默认"));
  EXPECT_EQ(sorted, (QStringList{"Blue", "Green"}));
  EXPECT_EQ(popup->currentText(), QStringLiteral("Green"));
  EXPECT_EQ(window->currentText(), QStringLiteral("默认"));

  QStringList texts;
  // Labels are gathered before buttons, so the expected list follows that grouping and not the
  // layout. An extra label or button would fail the comparison too.
  for (auto* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (auto* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  EXPECT_EQ(texts, (QStringList{"来电皮肤:", "系统皮肤:", "测试", "测试", "确定", "取消"}));
}

TEST_F(SkinDialogTest, ScreenReadersHearEachListsSkinAndLabel) {
  // The two lists get different skins, so an interface that answered for the wrong list would be
  // noticed.
  settings->BubbleSkinName = Path("Green");
  settings->SkinName.clear();
  SkinDialog dialog(*settings, kOsVersion, nullptr);
  const struct {
    const char* list;
    QString label;
    QString skin;
  } rows[] = {{"popupSkinList", QStringLiteral("来电皮肤:"), QStringLiteral("Green")},
              {"windowSkinList", QStringLiteral("系统皮肤:"), QStringLiteral("默认")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.list);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(List(&dialog, row.list));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::ComboBox);
    EXPECT_EQ(access->text(QAccessible::Name), row.skin);
    const auto labels = access->relations(QAccessible::Label);
    // Stops before first() is called on an empty list.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->text(QAccessible::Name), row.label);
  }
}

TEST_F(SkinDialogTest, OkWithoutChangesStoresTheSamePathsAgain) {
  settings->BubbleSkinName = Path("Green");
  settings->SkinName = Path("Blue");
  // Return pressed inside a list counts as OK. The stored paths have to survive the trip through
  // the entry text: Green's path becomes "Green" and then the same path again.
  const int result = Run(
      [](SkinDialog* dialog) { QTest::keyClick(List(dialog, "popupSkinList"), Qt::Key_Return); });
  EXPECT_EQ(result, SkinDialog::kAccepted);
  EXPECT_EQ(settings->BubbleSkinName, Path("Green"));
  EXPECT_EQ(settings->SkinName, Path("Blue"));
}

TEST_F(SkinDialogTest, OkStoresFullPathsAndDefaultAsEmpty) {
  settings->BubbleSkinName = Path("Green");
  settings->SkinName.clear();
  QString popupChoice, windowChoice;
  const int result = Run([&](SkinDialog* dialog) {
    auto* popup = List(dialog, "popupSkinList");
    auto* window = List(dialog, "windowSkinList");
    // Round to "默认" from Green, whichever place Green has.
    for (int step = 0; step < 50 && popup->currentIndex() != 0; ++step)
      QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Left);  // wraps to the last skin
    // The last skin may be Blue or Green, depending on the directory order, so the expected path
    // is built from what the list shows.
    windowChoice = window->currentText();
    popupChoice = popup->currentText();
    // F1 is OK here. The choices are read before it, while the dialog is still open.
    PressAndWait(dialog, Qt::Key_F1, [&] { return !dialog->isVisible(); });
  });
  EXPECT_EQ(result, SkinDialog::kAccepted);
  EXPECT_EQ(popupChoice, QStringLiteral("默认"));
  EXPECT_EQ(settings->BubbleSkinName, QString());
  EXPECT_EQ(settings->SkinName, Path(windowChoice));
  EXPECT_EQ(store.persistCount(), 0);  // saving is the main window's part
}

TEST_F(SkinDialogTest, CancelAndBackStoreNothing) {
  settings->BubbleSkinName = Path("Green");
  // Both keys run against the same settings. That works because the first round must leave them as
  // they were.
  for (Qt::Key key : {Qt::Key_F2, Qt::Key_Escape}) {
    const int result = Run([&](SkinDialog* dialog) {
      // Both lists are moved first, so that a dialog which stored on cancel would change the
      // settings.
      QTest::keyClick(List(dialog, "popupSkinList"), Qt::Key_Right);
      QTest::keyClick(List(dialog, "windowSkinList"), Qt::Key_Right);
      PressAndWait(dialog, key, [&] { return !dialog->isVisible(); });
    });
    EXPECT_EQ(result, SkinDialog::kCancelled);
    EXPECT_EQ(settings->BubbleSkinName, Path("Green"));
    EXPECT_EQ(settings->SkinName, QString());
  }
}

TEST_F(SkinDialogTest, TabVisitsListsAndTestButtonsInOrder) {
  QStringList visited;
  Run([&](SkinDialog* dialog) {
    // There are four stops. The fifth round shows that Tab comes back to the first one.
    for (int i = 0; i < 5; ++i) {
      visited << dialog->focusWidget()->objectName();
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }
    dialog->reject();
  });
  EXPECT_EQ(visited, (QStringList{"popupSkinList", "popupSkinTest", "windowSkinList",
                                  "windowSkinTest", "popupSkinList"}));
}

// Which test button to press, after turning which list to which entry.
struct PreviewRow {
  const char* name;
  const char* button;
  const char* list;
  QString entry;  // the entry to preview
  QSize size;     // the preview's size
};

// SkinDialogTest is already a Test, so the parameter comes from WithParamInterface. TestWithParam
// would bring in a second Test base.
class PreviewTest : public SkinDialogTest, public ::testing::WithParamInterface<PreviewRow> {};

TEST_P(PreviewTest, ShowsTheEntryAsAPopupUntilAKey) {
  QSize shown;
  QString description, number;
  bool previewed = false;
  Run([&](SkinDialog* dialog) {
    auto* list = List(dialog, GetParam().list);
    for (int step = 0; step < 50 && list->currentText() != GetParam().entry; ++step)
      QTest::keyClick(list, Qt::Key_Right);
    // The watch must exist before the click: the preview opens and is closed again while click()
    // runs, and handled() is checked straight after.
    ModalWatch preview(
        [&](QWidget* modal) {
          // Another modal widget, such as the dialog itself, is not the preview and is passed
          // over.
          if (modal->objectName() != QLatin1String("skinnedPopupWindow")) return false;
          // The size is taken before the key, because the key ends the preview.
          shown = modal->size();
          previewed = true;
          QTest::keyClick(modal, Qt::Key_5);
          return true;
        },
        dialog);
    dialog->findChild<QPushButton*>(GetParam().button)->click();
    EXPECT_TRUE(preview.handled());
    dialog->reject();
  });
  EXPECT_TRUE(previewed);
  EXPECT_EQ(shown, GetParam().size);
}

// Blue is 60 x 30 from either button, so the window list's button previews a popup as well. In the
// last row the list already stands on "默认" and is not turned.
INSTANTIATE_TEST_SUITE_P(
    SkinDialog, PreviewTest,
    ::testing::Values(
        PreviewRow{"popup_skin", "popupSkinTest", "popupSkinList", "Blue", {60, 30}},
        PreviewRow{"window_skin_as_a_popup", "windowSkinTest", "windowSkinList", "Blue", {60, 30}},
        PreviewRow{"default_is_the_built_in_popup",
                   "windowSkinTest",
                   "windowSkinList",
                   "默认",
                   {kBuiltInPopupWidth, kBuiltInPopupHeight}}),
    RowName());

}  // namespace
}  // namespace zelkova::testing
