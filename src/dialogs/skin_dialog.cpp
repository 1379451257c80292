/*
 * Lets the user choose one skin for the popup and one for the window from two lists with the same
 * entries, and try either beforehand. OnInitDialog fills entries_ and both lists in step, so a
 * list index is also an index into entries_ when OnOk and Preview ask SkinChoicePath for a path.
 * The settings are written only in OnOk; a preview works from the path alone, so cancelling has
 * nothing to undo.
 */
#include "dialogs/skin_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/plain_label.h"
#include "dialogs/skin_choice.h"
#include "dialogs/spinner.h"
#include "resources/string_table.h"
#include "shell/full_screen.h"
#include "shell/modal.h"
#include "shell/settings.h"
#include "shell/soft_key_bar.h"
#include "skin/skinned_popup.h"

namespace zelkova {

namespace {

constexpr int kSkinDialogId = 110;
constexpr int kPopupTestId = 1132;
constexpr int kWindowTestId = 1133;
constexpr char16_t kPopupSkinLabel[] = u"来电皮肤:";
constexpr char16_t kWindowSkinLabel[] = u"系统皮肤:";
// The sample texts of a preview.
constexpr char16_t kSampleDescription[] = u"This is only for test";
constexpr char16_t kSampleNumber[] = u"1234567890";

QPushButton* TestButton(QWidget* parent, int id, const char* name) {
  auto* button = new QPushButton(DialogText(kSkinDialogId, id).toString(), parent);
  button->setObjectName(QLatin1String(name));
  // A focused "测试" takes Enter itself; elsewhere Enter is the dialog's OK.
  button->setAutoDefault(true);
  return button;
}

Spinner* SkinList(QWidget* parent, const char* name) {
  auto* list = new Spinner(parent);
  list->setObjectName(QLatin1String(name));
  return list;
}

}  // namespace

SkinDialog::SkinDialog(Settings& settings, int osMajorVersion, QWidget* owner)
    : QDialog(owner),
      settings_(settings),
      appDirectory_(settings.AppDirectory()),
      osMajorVersion_(osMajorVersion),
      popupSkinList_(SkinList(this, "popupSkinList")),
      popupTest_(TestButton(this, kPopupTestId, "popupSkinTest")),
      windowSkinList_(SkinList(this, "windowSkinList")),
      windowTest_(TestButton(this, kWindowTestId, "windowSkinTest")) {
  setObjectName(QStringLiteral("skinDialog"));
  setWindowTitle(DialogText(kSkinDialogId, 0).toString());
  setModal(true);

  // The list is passed, not a path, so the preview shows whichever entry is current at the moment
  // of the click.
  connect(popupTest_, &QPushButton::clicked, this, [this] { Preview(popupSkinList_); });
  connect(windowTest_, &QPushButton::clicked, this, [this] { Preview(windowSkinList_); });

  // The stretch pushes the button to the end of its row. The row is created without a parent;
  // addLayout on the controls takes ownership of it.
  auto testRow = [](QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
  };
  auto* controls = new QVBoxLayout;
  controls->addWidget(PlainLabel(this, kPopupSkinLabel, popupSkinList_));
  controls->addWidget(popupSkinList_);
  controls->addLayout(testRow(popupTest_));
  controls->addWidget(PlainLabel(this, kWindowSkinLabel, windowSkinList_));
  controls->addWidget(windowSkinList_);
  controls->addLayout(testRow(windowTest_));
  controls->addStretch();

  // Soft-key bar 109: "确定" and "取消".
  QWidget* bar = CreateSoftKeyBar(
      this, LoadResString(kStrOk), [this] { OnOk(); }, LoadResString(kStrCancel),
      [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls, 1);
  layout->addWidget(bar);

  // Each call starts from the widget the previous one ended on, which is what joins them into one
  // chain.
  setTabOrder(popupSkinList_, popupTest_);
  setTabOrder(popupTest_, windowSkinList_);
  setTabOrder(windowSkinList_, windowTest_);

  // Has to follow the layout and connections, as it fills the lists and sets the focus.
  OnInitDialog();
}

void SkinDialog::OnInitDialog() {
  InitDialogFullScreen(this);
  entries_ = SkinListEntries(appDirectory_);
  for (const QString& entry : entries_) {
    popupSkinList_->addItem(entry);
    windowSkinList_->addItem(entry);
  }
  // The entries must be in the lists before an index is set. BubbleSkinName belongs to the popup
  // list and SkinName to the window list, and OnOk writes them back in the same pairing. A
  // configured skin that matches no entry opens on entry 0, so pressing OK then stores the
  // built-in skin.
  popupSkinList_->setCurrentIndex(SelectSkinEntry(entries_, settings_.BubbleSkinName));
  windowSkinList_->setCurrentIndex(SelectSkinEntry(entries_, settings_.SkinName));
  popupSkinList_->setFocus();
}

void SkinDialog::OnOk() {
  // Both lists are read before either field changes.
  const QString popupSkin = SkinChoicePath(appDirectory_, entries_, popupSkinList_->currentIndex());
  const QString windowSkin =
      SkinChoicePath(appDirectory_, entries_, windowSkinList_->currentIndex());
  settings_.BubbleSkinName = popupSkin;
  settings_.SkinName = windowSkin;
  // Sent once, after both fields are set, so whoever is told finds the new pair and not a mixture.
  settings_.NotifyChanged(SettingsGroup::Skins);
  done(kAccepted);
}

void SkinDialog::Preview(const Spinner* list) {
  const QString path = SkinChoicePath(appDirectory_, entries_, list->currentIndex());
  // Remembered before the popup appears, because the popup takes the focus away. It is null when
  // no widget had the focus, hence the test at the end.
  QWidget* const focus = focusWidget();
  // The popup is local, so it is destroyed when this method returns and every test starts with a
  // new one.
  SkinnedPopup preview(osMajorVersion_);
  preview.ShowPreview(QString::fromUtf16(kSampleDescription), QString::fromUtf16(kSampleNumber),
                      path, this);
  // The preview took the keyboard; the keys belong to this dialog again.
  activateWindow();
  if (focus) focus->setFocus();
}

// Replaces QDialog's own result with kCancelled and leaves the settings untouched.
void SkinDialog::reject() { done(kCancelled); }

void SkinDialog::keyPressEvent(QKeyEvent* event) {
  // Qt sets KeypadModifier for the Enter key of the numeric pad, so both Enter keys count as
  // plain. With Ctrl, Alt or Shift held the key goes on to QDialog.
  const bool plain =
      event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    OnOk();
    event->accept();
    return;
  }
  // Escape gets here too, and QDialog answers it with reject(), so it cancels this dialog.
  QDialog::keyPressEvent(event);
}

// Blocks until the dialog ends. Every result other than kAccepted is reported as kCancelled.
int SkinDialog::Run(Settings& settings, int osMajorVersion, QWidget* owner) {
  SkinDialog dialog(settings, osMajorVersion, owner);
  return ExecOverOwner(dialog, owner) == kAccepted ? kAccepted : kCancelled;
}

}  // namespace zelkova
