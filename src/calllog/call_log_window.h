// The call log window: the device's call history, two lines per call on a
// background coloured by direction, filtered by direction from the "筛选"
// soft key, and the Talk key or "呼叫" dials the selected number. It follows
// the history while it is open; the files are read on a worker thread, as a
// phone app may hold them locked for a while.
#pragma once

#include <QDialog>

#include "calllog/call_log_rows.h"

class QActionGroup;
class QFileSystemWatcher;
class QListView;
class QMenu;
class QThreadPool;
class QTimer;

namespace zelkova {

namespace platform {
class CallHistory;
class Dialler;
}  // namespace platform

class CallLogDelegate;
class CallLogModel;
class CommandRegistry;

class CallLogWindow : public QDialog {
  Q_OBJECT
 public:
  // Everything given must outlive the window.
  CallLogWindow(const locdb::LocationDatabase& database, platform::CallHistory& history,
                platform::Dialler& dialler, QWidget* parent = nullptr);
  ~CallLogWindow() override;

  // Sets the window up and runs it modally over its parent; returns when it
  // has been closed (result 1).
  int Run();

  // Sets the window up: soft keys, the list, every call read, "全部"
  // marked. Run does this first; tests call it and show the window.
  void OnInitDialog();
  // Reads the history again and shows it with this filter, the first row
  // selected; the rows stay as they were when it cannot be read. The rows
  // come once the read is done (see Reading).
  void Reload(int direction, bool all);
  // Dials the selected row's number as it was logged.
  void Dial();
  // A soft-key, menu or key command, through the window's own registry of
  // commands; false for a command of no meaning here.
  bool OnCommand(int command);

  // The parts, for tests.
  QListView* List() const { return list_; }
  CallLogModel* Model() const { return model_; }
  QMenu* FilterMenu() const { return filterMenu_; }
  bool ShowNumber() const { return showNumber_; }
  // The filter command that carries the radio mark.
  int MarkedFilter() const;
  // True while a read of the history is under way or asked for.
  bool Reading() const { return reading_ || readAgain_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddCommands();
  void CreateMenuBar();
  void Mark(int command);
  void OnInitMenuPopup();
  void Close();
  // Watches the history files (and their write-ahead logs once they exist),
  // and their folders, or the nearest above one that does not exist yet.
  void Watch();
  void OnHistoryChanged();
  // Reads the history and makes its rows on the worker; a read asked for
  // while one runs follows it.
  void StartRead();
  void OnRead(bool read, std::vector<CallLogRow> rows, CallLogFilter filter,
              const std::string& why);
  void SelectRow(int row);

  const locdb::LocationDatabase& database_;
  platform::CallHistory& history_;
  platform::Dialler& dialler_;
  bool showNumber_ = false;
  bool initialised_ = false;
  bool closing_ = false;
  bool reading_ = false;
  bool readAgain_ = false;
  // The next rows select the first one (a new filter) instead of the call
  // that was selected.
  bool selectFirst_ = false;
  // The filter last chosen; a change in the history rereads with it.
  CallLogFilter filter_;
  QListView* const list_;
  CallLogModel* const model_;
  CallLogDelegate* const delegate_;
  // The commands of this window ("关闭", "呼叫", "显示号码", the filters):
  // the soft key, the menu and the Talk key run them through it.
  CommandRegistry* const commands_;
  QWidget* menuBar_ = nullptr;
  QMenu* filterMenu_ = nullptr;
  QActionGroup* filterGroup_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* reread_ = nullptr;
  QThreadPool* const reader_;
};

}  // namespace zelkova
