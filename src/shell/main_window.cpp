#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <cstdio>

#include "locdb/app_directory.h"
#include "platform/log_categories.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "shell/about_dialog.h"
#include "shell/command_registry.h"
#include "shell/full_screen.h"
#include "shell/modal.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "shell/soft_key_bar.h"
#include "skin/caller_popup.h"
#include "skin/skin.h"
#include "skin/skin_painting.h"
#include "skin/spoken_text.h"

namespace zelkova {

namespace {

// Where the number field sits (its left and right follow the width).
constexpr int kEditTop = 28;
constexpr int kEditHeight = 18;
constexpr int kEditInitialLeft = 3;
constexpr int kEditInitialWidth = 121;

// Said in the result area when the chosen database cannot be loaded.
constexpr char16_t kNoDatabaseMessage[] = u"未找到号码库: ";

// Said when a database or the user's file could not be read to its end: the
// file, the line and what is wrong there.
QString LoadFailureMessage(const locdb::LoadFailure& failure) {
  using Reason = locdb::LoadFailure::Reason;
  QString what;
  switch (failure.reason) {
    case Reason::ReadError:
      what = QStringLiteral("读取出错");
      break;
    case Reason::PrefixTooLong:
      what = QStringLiteral("前辍超过%1个字符").arg(locdb::MaxPrefixUnits);
      break;
    default:
      return {};
  }
  return QStringLiteral("号码库读取失败: %1 第%2行: %3")
      .arg(QFile::decodeName(QByteArray::fromStdString(failure.path)))
      .arg(failure.line)
      .arg(what);
}

// Menu 102's popup, in order; 0 is a separator.
constexpr int kMenuCommands[] = {kCmdToggleWindow, kCmdAddData, 0, kCmdOptions,
                                 kCmdHotkeys,      kCmdSkins,   0, kCmdCallLog,
                                 kCmdAbout,        kCmdExit};

}  // namespace

MainWindow::MainWindow(const MainWindowParts& parts)
    : parts_(parts),
      settings_(parts.settings),
      commands_(parts.commands),
      tray_(parts.tray),
      popup_(parts.popup),
      locationDb_(parts.database) {
  setObjectName(QStringLiteral("mainWindow"));
}

// The settings, the popup, the database and the tray belong to the
// composition root, which releases them in order after the window.
MainWindow::~MainWindow() = default;

void MainWindow::Create() {
  OnInitDialog();
  Show(!settings_.StartHide);
}

void MainWindow::OnInitDialog() {
  // Telephony set-up (opening every line for the call monitor) joins here.

  CreateMenuBar();

  edit_ = new NumberEdit(this);
  edit_->setGeometry(kEditInitialLeft, kEditTop, kEditInitialWidth, kEditHeight);
  edit_->setFocus();

  font_ = PopupFont();
  edit_->setFont(font_);
  resultSpoken_ = new SpokenText(QStringLiteral("resultText"), this);
  label_ = LoadResString(kStrInputPrompt);
  resultText_.clear();

  ReloadDatabase();

  tray_.SetOwner([this](int mouseMessage) { OnTrayNotify(mouseMessage); });
  tray_.SetIconResource(kTrayIconId);
  tray_.Add();

  setWindowTitle(LoadResString(kStrProductName));
  setWindowIcon(LoadIconResource(kTrayIconId));

  mainSkin_ = std::make_unique<Skin>(this, parts_.osMajorVersion);
  LoadSkins();
  // A dialog's change shows at once, in the window and in the next call.
  connect(&settings_, &Settings::changed, this, [this](SettingsGroups groups) {
    if (groups & SettingsGroup::Database) ReloadDatabase();
    if (groups & SettingsGroup::Skins) LoadSkins();
  });

  edit_->onBackspaceDown = [this] { matches_.Clear(); };
  // Any other change than typing at the end starts the answers afresh.
  edit_->onOtherChange = edit_->onBackspaceDown;
  connect(edit_, &QLineEdit::textChanged, this,
          [this] { OnCommand(kEditId, int(EditNotification::Changed)); });

  hasCallLog_ = parts_.callHistoryExists && parts_.callHistoryExists();
  // Greyed in the menu, and no key runs it either.
  commands_.Action(kCmdCallLog)->setEnabled(hasCallLog_);

  resize(kClientWidth, kClientHeight + menuBar_->sizeHint().height());
  InitDialogFullScreen(this);
}

void MainWindow::CreateMenuBar() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("mainMenu"));
  for (int command : kMenuCommands) {
    if (command == 0) {
      menu_->addSeparator();
    } else {
      menu_->addAction(commands_.Action(command));
    }
  }
  menuBar_ = CreateSoftKeyBar(
      this, {.text = LoadResString(kStrClear), .action = commands_.Action(kCmdClear)},
      {LoadResString(kStrMenu), {}, menu_});
}

void MainWindow::Show(bool show) {
  if (show) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget::show();
    raise();
    activateWindow();
  } else {
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
  }
}

void MainWindow::ReloadDatabase() {
  // The answers of the old database go with it.
  matches_.Clear();
  const QString userFile = parts_.appDirectory + QString::fromLatin1(UserFileName);
  locdb::LoadFailure failure;
  const bool loaded =
      locdb::ReloadDatabase(locationDb_, QFile::encodeName(userFile).toStdString(),
                            QFile::encodeName(settings_.Database).toStdString(), &failure);
  // Never a silent empty window: the user learns which file is missing, or
  // where in which file reading stopped.
  databaseError_ = LoadFailureMessage(failure);
  if (!loaded && databaseError_.isEmpty()) {
    databaseError_ = QString::fromUtf16(kNoDatabaseMessage) + settings_.Database;
  }
  if (!loaded) {
    std::fprintf(stderr, "zelkova: cannot load the location database %s\n",
                 qPrintable(settings_.Database));
  }
  if (databaseError_.isEmpty()) {
    qCInfo(lcDatabase) << "loaded" << settings_.Database << "and" << userFile;
  } else {
    qCWarning(lcDatabase).noquote() << databaseError_;
  }
  ResultChanged();
}

QString MainWindow::ShownResult() const {
  if (databaseError_.isEmpty()) return resultText_;
  return databaseError_ + u'\n' + resultText_;
}

void MainWindow::LoadSkins() {
  popup_.LoadSkin(settings_.BubbleSkinName);
  mainSkin_->Load(settings_.SkinName, false, SkinKind::WindowSkin);
  ResultChanged();
  update();
}

void MainWindow::ResultChanged() {
  if (!mainSkin_ || !resultSpoken_) return;
  resultSpoken_->setText(ShownResult());
  resultSpoken_->setGeometry(ToQRect(mainSkin_->DesTextRect));
  update(ToQRect(mainSkin_->DesTextRect));
}

bool MainWindow::OnCommand(int command, int notification) {
  if (command == kEditId) {
    if (notification == int(EditNotification::Changed)) LookupInput();
    return true;
  }
  return commands_.Run(command);
}

int MainWindow::RunModal(QDialog& dialog) { return ExecOverOwner(dialog, this); }

bool MainWindow::OnSize(int width, int height) {
  if (width == 0 || height == 0) return true;
  const QRect old = edit_->geometry();
  const int left = width * 5 / 100;
  const int right = width * 95 / 100 - 2;
  edit_->setGeometry(left, old.top(), right - left, old.height());
  edit_->update();
  return false;
}

void MainWindow::OnTrayNotify(int mouseMessage) {
  // A modal dialog of ours is open: it must be finished first.
  if (!isEnabled() || QApplication::activeModalWidget()) return;
  if (mouseMessage == int(platform::TrayMouse::ButtonDown) ||
      mouseMessage == int(platform::TrayMouse::DoubleClick)) {
    Show(true);
  }
}

void MainWindow::ShowAbout() {
  AboutDialog about(this);
  RunModal(about);
}

QRect MainWindow::ClientRect() const {
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return QRect(0, 0, width(), std::max(0, height() - bar));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRect client = ClientRect();
  if (menuBar_) {
    menuBar_->setGeometry(0, client.bottom() + 1, width(), height() - client.height());
  }
  if (edit_) OnSize(client.width(), client.height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  tray_.Remove();
  event->accept();
  hide();
  QCoreApplication::quit();
}

}  // namespace zelkova
