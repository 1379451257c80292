/*
 * A view over HotkeyMapping, which holds the rows, the capture state and the binding rules. Keys
 * reach it by three routes: grabbed hotkeys through event(), keys pressed on the list through
 * eventFilter(), and Back elsewhere through keyPressEvent(). After each of these the handler calls
 * Refresh, which copies the mapping's state back into the widgets. Run waits for the dialog to
 * end, then saves the settings and announces the change, on which HotkeyDispatch swaps any keys it
 * holds.
 */
#include "dialogs/hotkey_dialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/hotkey_keys.h"
#include "platform/system_hotkeys.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "shell/full_screen.h"
#include "shell/modal.h"
#include "shell/save_settings.h"
#include "shell/settings.h"
#include "shell/soft_key_bar.h"

namespace zelkova {

namespace {

// The hint above the list is control 1089 of the dialog.
constexpr int kHintControl = 1089;

// Phones of this screen size draw a line under the hint.
constexpr QSize kSeparatorScreen(240, 320);

}  // namespace

HotkeyDialog::HotkeyDialog(Settings& settings, platform::SystemHotkeys& hotkeys, QWidget* owner)
    : QDialog(owner),
      mapping_(settings, hotkeys, this),
      hint_(new QLabel(this)),
      list_(new QTreeWidget(this)),
      note_(new QLabel(this)) {
  setObjectName(QStringLiteral("hotkeyDialog"));
  setWindowTitle(DialogText(kDialogId, 0).toString());
  setModal(true);

  hint_->setObjectName(QStringLiteral("hint"));
  hint_->setTextFormat(Qt::PlainText);
  hint_->setText(DialogText(kDialogId, kHintControl).toString());

  list_->setObjectName(QStringLiteral("hotkeyList"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({LoadResString(kStrFunctionColumn), LoadResString(kStrHotkeyColumn)});
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // With stretching on, the header would size the last column itself and override the width
  // LayOutColumns gives it.
  list_->header()->setStretchLastSection(false);
  // The filter sees the list's keys and resizes before the list does, so a key can be used for a
  // capture and withheld from the list.
  list_->installEventFilter(this);

  note_->setObjectName(QStringLiteral("note"));
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);

  QWidget* softKeys = CreateSoftKeyBar(
      this, LoadResString(kStrHotkeyDone), [this] { OnFinish(kCmdHotkeysDone); },
      LoadResString(kStrHotkeyReset), [this] { OnReset(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(hint_);
  layout->addWidget(list_, 1);
  layout->addWidget(note_);
  layout->addWidget(softKeys);

  mapping_.Init();
  // Items are added in row order and the list is not sorted, so an item's index is its row number;
  // Refresh and the currentItemChanged handler rely on that. The key column stays empty until
  // Refresh fills it. A command without a matching function gets an empty label.
  for (const HotkeyMapping::Row& row : mapping_.Rows()) {
    QString label;
    for (const BindableFunction& function : BindableFunctions()) {
      if (function.command == row.command) label = LoadResString(function.labelId);
    }
    auto* item = new QTreeWidgetItem(list_, {label, QString()});
    item->setData(0, Qt::UserRole, int(row.command));
  }
  // Done before the signal is connected, so restoring the mapping's own row is not reported back
  // to it. A negative row means there is none to select.
  if (mapping_.CurrentRow() >= 0) {
    list_->setCurrentItem(list_->topLevelItem(mapping_.CurrentRow()));
  }
  // The current item is null when the list has none, which the mapping is told as -1.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    mapping_.SetCurrentRow(current ? list_->indexOfTopLevelItem(current) : -1);
  });
  connect(list_, &QWidget::customContextMenuRequested, this, &HotkeyDialog::OnContextMenu);
  Refresh();
  list_->setFocus();

  // 240 wide and 320 * 3 / 4 = 240 high.
  resize(kSeparatorScreen.width(), kSeparatorScreen.height() * 3 / 4);
  InitDialogFullScreen(this);
}

HotkeyDialog::~HotkeyDialog() = default;

int HotkeyDialog::Run(Settings& settings, platform::SystemHotkeys& hotkeys, QWidget* owner) {
  int result = kCmdCancel;
  {
    // The inner block destroys the dialog, and its mapping with it, before the settings are saved
    // and the change is announced; nothing of the capture is left when listeners react.
    HotkeyDialog dialog(settings, hotkeys, owner);
    // The owner stays disabled while the bindings change, so it registers
    // none of them meanwhile.
    result = ExecOverOwner(dialog, owner);
  }
  SaveSettingsOrTell(settings, owner);
  // Bound for this run even when they could not be kept.
  settings.NotifyChanged(SettingsGroup::Hotkeys);
  return result;
}

// Call this after anything that may change the mapping, as the widgets do not follow it by
// themselves. The loop stops at the shorter of rows and items. An empty note is hidden, which
// leaves its space to the list.
void HotkeyDialog::Refresh() {
  const auto& rows = mapping_.Rows();
  for (int i = 0; i < int(rows.size()) && i < list_->topLevelItemCount(); ++i) {
    list_->topLevelItem(i)->setText(1, KeyName(rows[std::size_t(i)].keyCode));
  }
  hint_->setText(LoadResString(mapping_.HintId()));
  const QString note = mapping_.Note();
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
}

void HotkeyDialog::LayOutColumns() {
  // Room for the vertical scroll bar is set aside even while it is not shown, so its appearance
  // does not push the columns out of view. With a list 240 wide, a frame of 1 and a bar of 14, 224
  // remain: 224 / 3 = 74, giving columns of 148 and 74 with 2 pixels over.
  const int width = list_->width() - 2 * list_->frameWidth() -
                    list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  list_->setColumnWidth(0, 2 * (width / 3));
  list_->setColumnWidth(1, width / 3);
}

bool HotkeyDialog::event(QEvent* event) {
  if (event->type() == platform::HotkeyEvent::Type()) {
    // The type test above is what makes this cast valid.
    const auto* hotkey = static_cast<const platform::HotkeyEvent*>(event);
    mapping_.OnHotKey(hotkey->identifier, hotkey->keyCode);
    Refresh();
    return true;
  }
  return QDialog::event(event);
}

// Returning true withholds a key from the list. Enter and Back end here, so Enter does not
// activate an item and Back does not travel on to keyPressEvent, where OnBack would run a second
// time. A resize is passed on, since the list still has to lay itself out.
bool HotkeyDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::Resize) {
    LayOutColumns();
  } else if (event->type() == QEvent::KeyPress) {
    // The list gets every key, the action key and Back included.
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        mapping_.OnListKey(kActionKeyCode);
        Refresh();
        return true;
      case Qt::Key_Escape:
        mapping_.OnBack();
        Refresh();
        return true;
      // The capture has to end before the list handles the key: an arrow key then moves the
      // current row with no capture pending.
      default:
        // Any other key ends a capture and then does what it does in a list.
        mapping_.OnListKey(0);
        Refresh();
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Reached when the focus is outside the list, for example on a soft key. QDialog's own handling of
// Escape would reject the dialog without calling Finish.
void HotkeyDialog::keyPressEvent(QKeyEvent* event) {
  // Back belongs to the dialog: it never closes it.
  if (event->key() == Qt::Key_Escape) {
    mapping_.OnBack();
    Refresh();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The visibility test keeps a dialog already hidden by done() from finishing twice and overwriting
// its result. QDialog::closeEvent is not called, because it would reject and lose kCmdOk.
void HotkeyDialog::closeEvent(QCloseEvent* event) {
  // Closing the window keeps what it shows, as "完成" does; a reset has
  // already emptied the settings.
  if (isVisible()) OnFinish(kCmdOk);
  event->accept();
}

void HotkeyDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  const QScreen* screen = this->screen();
  if (!screen || screen->size() != kSeparatorScreen) return;
  QPainter painter(this);
  // QRect::bottom() is the last row inside the label, so a hint at top 2 with height 16 has bottom
  // 17 and the line lands on 18, just below it.
  const int y = hint_->geometry().bottom() + 1;
  painter.drawLine(0, y, width(), y);
}

// The position is relative to the viewport, hence the mapping from there. Dismissing the menu
// returns null and changes nothing. The key cleared is that of the mapping's current row, which
// follows the list's current item through the connected signal.
void HotkeyDialog::OnContextMenu(const QPoint& position) {
  if (list_->selectedItems().isEmpty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("hotkeyMenu"));
  SizeMenuForTouch(&menu);
  QAction* unbind = menu.addAction(MenuText(kCmdUnbindKey).toString());
  unbind->setObjectName(QStringLiteral("command%1").arg(kCmdUnbindKey));
  // The choice is taken here, not sent back as a command.
  if (menu.exec(list_->viewport()->mapToGlobal(position)) == unbind) {
    mapping_.ClearCurrentKey();
    Refresh();
  }
}

// Finish comes first, because done() ends the modal loop and Run then saves the settings. The
// command becomes the value Run returns.
void HotkeyDialog::OnFinish(int command) {
  mapping_.Finish();
  done(command);
}

// Does not call done(), so the dialog stays open, shows the rows as Reset left them and can take
// new bindings.
void HotkeyDialog::OnReset() {
  mapping_.Reset();
  Refresh();
}

}  // namespace zelkova
