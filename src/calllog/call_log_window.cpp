#include "calllog/call_log_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "calllog/call_log_delegate.h"
#include "calllog/call_log_model.h"
#include "platform/call_history.h"
#include "platform/dialler.h"
#include "platform/log_categories.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "shell/command_registry.h"
#include "shell/full_screen.h"
#include "shell/soft_key_bar.h"

namespace zelkova {

namespace {

constexpr int kCallLogDialogId = 131;

// A phone's full-screen client area (QVGA without caption); a desktop
// window starts so.
constexpr int kNaturalWidth = 240;
constexpr int kNaturalHeight = 268;

// The "筛选" popup, in order; 0 is a separator.
constexpr int kFilterMenuCommands[] = {kCmdDial,         kCmdShowNumber,   0,
                                       kCmdFilterAll,    kCmdFilterMissed, kCmdFilterReceived,
                                       kCmdFilterDialled};

// GNOME Calls writes in bursts (a row, then its answer and end stamps); one
// reread after the burst is enough.
constexpr int kRereadDelayMs = 100;

struct FilterCommand {
  int command;
  CallLogFilter filter;
};
constexpr FilterCommand kFilters[] = {
    {kCmdFilterAll, {0, true}},
    {kCmdFilterMissed, {platform::kCallMissed, false}},
    {kCmdFilterReceived, {platform::kCallReceived, false}},
    {kCmdFilterDialled, {platform::kCallDialled, false}},
};

}  // namespace

CallLogWindow::CallLogWindow(const locdb::LocationDatabase& database,
                             platform::CallHistory& history, platform::Dialler& dialler,
                             QWidget* parent)
    : QDialog(parent),
      database_(database),
      history_(history),
      dialler_(dialler),
      list_(new QListView(this)),
      model_(new CallLogModel(this)),
      delegate_(new CallLogDelegate(showNumber_, this)),
      commands_(new CommandRegistry(this)),
      reader_(new QThreadPool(this)) {
  // One read at a time: a history reader is used by one thread at once.
  reader_->setMaxThreadCount(1);
  setObjectName(QStringLiteral("callLogWindow"));
  setWindowTitle(DialogText(kCallLogDialogId, 0).toString());
  setModal(true);

  list_->setObjectName(QStringLiteral("callLogList"));
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row has the same height: long histories lay out at once.
  list_->setUniformItemSizes(true);

  reread_ = new QTimer(this);
  reread_->setSingleShot(true);
  reread_->setInterval(kRereadDelayMs);
  connect(reread_, &QTimer::timeout, this, &CallLogWindow::OnHistoryChanged);
  AddCommands();
}

CallLogWindow::~CallLogWindow() {
  // A read under way still uses the history; its rows are dropped.
  reader_->waitForDone();
}

int CallLogWindow::Run() {
  OnInitDialog();
  return exec();
}

void CallLogWindow::OnInitDialog() {
  if (initialised_) return;
  initialised_ = true;
  CreateMenuBar();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* listArea = new QVBoxLayout;
  listArea->setContentsMargins(1, 1, 1, 1);
  listArea->addWidget(list_);
  layout->addLayout(listArea, 1);
  layout->addWidget(menuBar_);
  list_->setFont(font());

  resize(kNaturalWidth, kNaturalHeight + menuBar_->sizeHint().height());
  InitDialogFullScreen(this);

  Reload(0, true);
  Mark(kCmdFilterAll);
  Watch();
  list_->setFocus();
}

void CallLogWindow::AddCommands() {
  for (const FilterCommand& f : kFilters) {
    commands_->Add(f.command, [this, f] {
      Reload(f.filter.direction, f.filter.all);
      // The mark follows the choice even when the history could not be read.
      Mark(f.command);
      return true;
    });
  }
  for (int command : {int(kCmdOk), int(kCmdCancel), int(kCmdCallLogClose)}) {
    commands_->Add(command, [this] {
      Close();
      return true;
    });
  }
  commands_->Add(kCmdDial, [this] {
    Dial();
    return true;
  });
  commands_->Add(kCmdShowNumber, [this] {
    showNumber_ = !showNumber_;
    list_->viewport()->update();
    return true;
  });
}

void CallLogWindow::CreateMenuBar() {
  filterMenu_ = new QMenu(this);
  filterMenu_->setObjectName(QStringLiteral("callLogMenu"));
  filterGroup_ = new QActionGroup(filterMenu_);
  filterGroup_->setExclusive(true);
  for (int command : kFilterMenuCommands) {
    if (command == 0) {
      filterMenu_->addSeparator();
      continue;
    }
    QAction* action = commands_->Action(command);
    filterMenu_->addAction(action);
    if (command == kCmdShowNumber) action->setCheckable(true);
    if (command >= kCmdFilterAll && command <= kCmdFilterDialled) {
      action->setCheckable(true);
      filterGroup_->addAction(action);
    }
  }
  connect(filterMenu_, &QMenu::aboutToShow, this, &CallLogWindow::OnInitMenuPopup);
  menuBar_ = CreateSoftKeyBar(
      this,
      {.text = LoadResString(kStrCallLogClose), .action = commands_->Action(kCmdCallLogClose)},
      {LoadResString(kStrCallLogFilter), {}, filterMenu_});
}

void CallLogWindow::OnInitMenuPopup() {
  for (QAction* action : filterMenu_->actions()) {
    if (action->data().toInt() == kCmdShowNumber) action->setChecked(showNumber_);
  }
}

void CallLogWindow::Mark(int command) {
  for (QAction* action : filterGroup_->actions()) {
    if (action->data().toInt() == command) action->setChecked(true);
  }
}

int CallLogWindow::MarkedFilter() const {
  const QAction* checked = filterGroup_ ? filterGroup_->checkedAction() : nullptr;
  return checked ? checked->data().toInt() : 0;
}

bool CallLogWindow::OnCommand(int command) { return commands_->Run(command); }

void CallLogWindow::Reload(int direction, bool all) {
  filter_ = {direction, all};
  selectFirst_ = true;
  StartRead();
}

void CallLogWindow::StartRead() {
  if (reading_) {
    readAgain_ = true;
    return;
  }
  reading_ = true;
  // The rows are made on the worker too: the database only changes from
  // commands that wait while this modal window is open.
  reader_->start([this, filter = filter_] {
    auto rows = std::make_shared<std::vector<CallLogRow>>();
    std::string why;
    const bool read = ReadCallLog(history_, database_, filter, *rows, &why);
    QMetaObject::invokeMethod(
        this, [this, read, rows, filter, why] { OnRead(read, std::move(*rows), filter, why); },
        Qt::QueuedConnection);
  });
}

void CallLogWindow::OnRead(bool read, std::vector<CallLogRow> rows, CallLogFilter filter,
                           const std::string& why) {
  reading_ = false;
  if (closing_) return;
  if (!why.empty()) {
    qCWarning(lcCallHistory).noquote()
        << (read ? "left out of the call log:" : "cannot read the call history")
        << QString::fromStdString(why);
  }
  if (readAgain_) {
    readAgain_ = false;
    StartRead();
  }
  // Rows of a filter no longer chosen wait for the read that follows.
  if (filter.direction != filter_.direction || filter.all != filter_.all) return;
  const bool selectFirst = std::exchange(selectFirst_, false);
  if (!read) return;
  qCDebug(lcCallHistory) << "call log:" << rows.size() << "rows";

  const CallLogRow* current = selectFirst ? nullptr : model_->Row(list_->currentIndex());
  const bool hadCurrent = current != nullptr;
  const qint64 currentId = hadCurrent ? current->historyId : 0;
  model_->ReplaceRows(std::move(rows));
  if (model_->rowCount() == 0) return;
  const int row = hadCurrent ? model_->FindHistoryId(currentId) : -1;
  SelectRow(row >= 0 ? row : 0);
}

void CallLogWindow::SelectRow(int row) {
  const QModelIndex index = model_->index(row, 0);
  list_->setCurrentIndex(index);
  list_->scrollTo(index);
}

void CallLogWindow::Dial() {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  const CallLogRow* row = selected.isEmpty() ? nullptr : model_->Row(selected.first());
  // A call without a number (withheld) has nothing to dial.
  if (!row || row->record.number.empty()) return;
  dialler_.Dial(QString::fromStdU16String(row->record.number));
}

void CallLogWindow::Close() {
  closing_ = true;
  model_->ReplaceRows({});
  done(1);
}

void CallLogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F3:  // Talk
      commands_->Post(kCmdDial);
      event->accept();
      return;
    case Qt::Key_Escape:  // Back does nothing here
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CallLogWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close button closes as "关闭" does; closing
  // through done() lands here once more.
  if (!closing_) Close();
  event->accept();
}

void CallLogWindow::Watch() {
  const std::vector<std::string> paths = history_.FilePaths();
  if (paths.empty()) return;
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
      Watch();
      reread_->start();
    });
    // The write-ahead log comes and goes with the phone app; a file that
    // appears has news in it.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
      const int before = watcher_->files().size();
      Watch();
      if (watcher_->files().size() > before) reread_->start();
    });
  }
  QStringList files, folders;
  for (const std::string& each : paths) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(each));
    files << path << path + QStringLiteral("-wal");
    // The phone app makes its folder when it first runs, maybe after the
    // window opened: until then the nearest folder above it is watched.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
      const QString parent = QFileInfo(folder).absolutePath();
      if (parent == folder) break;
      folder = parent;
    }
    if (!folders.contains(folder)) folders << folder;
  }
  // Folders first: a file made meanwhile is then either seen below or told.
  for (const QString& watched : watcher_->directories()) {
    if (!folders.contains(watched)) watcher_->removePath(watched);
  }
  for (const QString& folder : folders) {
    if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) {
      watcher_->addPath(folder);
    }
  }
  for (const QString& file : files) {
    if (!watcher_->files().contains(file) && QFileInfo(file).isFile()) watcher_->addPath(file);
  }
}

void CallLogWindow::OnHistoryChanged() { StartRead(); }

}  // namespace zelkova
