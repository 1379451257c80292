/*
 * Shows the options as check boxes, a seconds field and a database list, and writes them back on
 * OK. The constructor builds the controls and then loads them from the settings. OnOk gathers them
 * into an OptionsChoice, has ApplyOptionsChoice check and store it, arranges the start-up entry
 * and saves. A refused value or a failed save leaves the dialog open; otherwise the result tells
 * the caller whether to reload the database. Each database entry carries its file name as item
 * data, which must stay in place until the dialog is certain to end.
 */
#include "dialogs/options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <tuple>

#include "dialogs/options_rules.h"
#include "dialogs/plain_label.h"
#include "dialogs/spinner.h"
#include "platform/autostart.h"
#include "resources/string_table.h"
#include "shell/full_screen.h"
#include "shell/modal.h"
#include "shell/save_settings.h"
#include "shell/settings.h"
#include "shell/soft_key_bar.h"

namespace zelkova {

namespace {

constexpr int kOptionsDialogId = 113;
constexpr int kAutoRunId = 1007;
constexpr int kCallShowId = 1008;
constexpr int kStartHideId = 1009;
constexpr int kPhoneAlertId = 1010;
constexpr int kConnectAlertId = 1011;
constexpr char16_t kSecondsBefore[] = u"每分钟的第";
constexpr char16_t kSecondsAfter[] = u"秒";
constexpr char16_t kDatabaseLabel[] = u"数据库:";
constexpr char16_t kAutostartFailed[] = u"无法更改开机自动运行的设置:\n%1";
// The seconds field is read up to this many units.
constexpr int kMaxSecondsUnits = 259;

// The caption is looked up by control id among the dialog's texts. Being a free function, it can
// be called from the constructor's initialiser list.
QCheckBox* CheckBox(QWidget* parent, int id, const char* name) {
  auto* box = new QCheckBox(DialogText(kOptionsDialogId, id).toString(), parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

}  // namespace

// The control pointers are const, so the controls have to be created in the initialiser list; the
// body only configures and arranges them.
OptionsDialog::OptionsDialog(Settings& settings, platform::Autostart& autostart,
                             QString programPath, QWidget* owner)
    : QDialog(owner),
      settings_(settings),
      autostart_(autostart),
      programPath_(std::move(programPath)),
      autoRun_(CheckBox(this, kAutoRunId, "autoRun")),
      callShow_(CheckBox(this, kCallShowId, "callShow")),
      startHide_(CheckBox(this, kStartHideId, "startHide")),
      phoneAlert_(CheckBox(this, kPhoneAlertId, "phoneAlert")),
      secondPerMin_(new QLineEdit(this)),
      connectAlert_(CheckBox(this, kConnectAlertId, "connectAlert")),
      databaseList_(new Spinner(this)) {
  setObjectName(QStringLiteral("optionsDialog"));
  setWindowTitle(DialogText(kOptionsDialogId, 0).toString());
  setModal(true);

  secondPerMin_->setObjectName(QStringLiteral("secondPerMin"));
  // Lets through digits only, but also an empty field or 0. The range 1 to 59 is checked on OK by
  // ApplyOptionsChoice.
  secondPerMin_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  secondPerMin_->setInputMethodHints(Qt::ImhDigitsOnly);
  secondPerMin_->setMaxLength(kMaxSecondsUnits);
  // Limits what is visible, not what can be typed. With a zero 8 pixels wide the field is at most
  // 8 * 6 + 12 = 60 pixels; longer text scrolls.
  secondPerMin_->setMaximumWidth(secondPerMin_->fontMetrics().horizontalAdvance(u'0') * 6 + 12);
  databaseList_->setObjectName(QStringLiteral("databaseList"));

  auto* seconds = new QHBoxLayout;
  seconds->addWidget(PlainLabel(this, kSecondsBefore));
  seconds->addWidget(secondPerMin_);
  seconds->addWidget(PlainLabel(this, kSecondsAfter));
  seconds->addStretch();

  auto* controls = new QVBoxLayout;
  controls->addWidget(autoRun_);
  controls->addWidget(callShow_);
  controls->addWidget(startHide_);
  controls->addWidget(phoneAlert_);
  controls->addLayout(seconds);
  controls->addWidget(connectAlert_);
  controls->addWidget(PlainLabel(this, kDatabaseLabel, databaseList_));
  controls->addWidget(databaseList_);
  controls->addStretch();

  // Soft-key bar 109: "确定" and "取消".
  QWidget* bar = CreateSoftKeyBar(
      this, LoadResString(kStrOk), [this] { OnOk(); }, LoadResString(kStrCancel),
      [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  // The stretch factor gives spare height to the controls, which keeps the bar at the bottom.
  layout->addLayout(controls, 1);
  layout->addWidget(bar);

  // The order of the controls is the order of the keys.
  setTabOrder(autoRun_, callShow_);
  setTabOrder(callShow_, startHide_);
  setTabOrder(startHide_, phoneAlert_);
  setTabOrder(phoneAlert_, secondPerMin_);
  setTabOrder(secondPerMin_, connectAlert_);
  setTabOrder(connectAlert_, databaseList_);

  // Comes last because it sets the values and the focus of the controls built above.
  OnInitDialog();
}

OptionsDialog::~OptionsDialog() = default;

// Adds the entries in the order of the returned files, so the selected index of ListDatabases is
// also valid in the list. This holds only while the list starts out empty. Titles need not be
// unique; the file name in the item data is what identifies a choice.
int OptionsDialog::FillDatabaseList() {
  const DatabaseList databases = ListDatabases(settings_.AppDirectory(), settings_.Database);
  for (const DatabaseFile& file : databases.files)
    databaseList_->addItem(file.title, file.fileName);
  return databases.selected;
}

// The entries and their titles stay, only the data goes. Afterwards the current entry would read
// as an empty file name, so call this only when OnOk will not read the list again.
void OptionsDialog::FreeDatabaseList() {
  for (int i = 0; i < databaseList_->count(); ++i) databaseList_->setItemData(i, {});
}

void OptionsDialog::OnInitDialog() {
  InitDialogFullScreen(this);

  autoRun_->setChecked(settings_.AutoRun != 0);
  callShow_->setChecked(settings_.CallShow != 0);
  startHide_->setChecked(settings_.StartHide != 0);
  phoneAlert_->setChecked(settings_.PhoneAlert != 0);
  connectAlert_->setChecked(settings_.ConnectAlert != 0);
  secondPerMin_->setText(QString::number(settings_.SecondPerMin));

  // The argument is evaluated first, so the entries are already in the list when the index is set.
  databaseList_->setCurrentIndex(FillDatabaseList());
  autoRun_->setFocus();
}

// Changes the settings in memory first and saves them afterwards. Each early return leaves the
// dialog open with the file names still in the list, so OK can be pressed again.
void OptionsDialog::OnOk() {
  OptionsChoice choice;
  choice.secondsText = secondPerMin_->text();
  choice.autoRun = autoRun_->isChecked();
  choice.callShow = callShow_->isChecked();
  choice.startHide = startHide_->isChecked();
  choice.phoneAlert = phoneAlert_->isChecked();
  choice.connectAlert = connectAlert_->isChecked();
  // Without a current entry databaseFile stays unset, which ApplyOptionsChoice answers by setting
  // the default database and asking for a reload.
  if (const int current = databaseList_->currentIndex(); current >= 0) {
    choice.databaseFile = databaseList_->itemData(current).toString();
  }

  // What OK changes, put back when it cannot be kept: the running program
  // must not act on options the next start will not have.
  const auto kept = std::tuple(settings_.SecondPerMin, settings_.StartHide, settings_.CallShow,
                               settings_.PhoneAlert, settings_.ConnectAlert, settings_.Database);
  // The tuple above holds copies, not references, so it still has the old values once this call
  // has written the new ones.
  const OptionsOk outcome = ApplyOptionsChoice(choice, settings_);
  // Refused is returned before any setting is written, so there is nothing to put back here.
  if (outcome == OptionsOk::Refused) {
    secondPerMin_->setFocus();
    return;
  }

  // ApplyOptionsChoice has already stored the user's choice in AutoRun, which decides here between
  // creating and removing the entry. A failure does not stop the OK; it is kept in arranged and
  // reported after the save.
  const bool arranged = settings_.AutoRun ? autostart_.Create(programPath_) : autostart_.Remove();
  // The record says what the session will really do at the next start.
  settings_.AutoRun = autostart_.Exists() ? 1 : 0;

  // Not saved: the dialog stays open so the user can try again or cancel.
  if (!SaveSettingsOrTell(settings_, this)) {
    // std::tie assigns by position, so the fields must stand in the same order as in kept.
    // Swapping two flags would still compile and exchange their values.
    std::tie(settings_.SecondPerMin, settings_.StartHide, settings_.CallShow, settings_.PhoneAlert,
             settings_.ConnectAlert, settings_.Database) = kept;
    // AutoRun still follows the start-up entry, which may have changed.
    settings_.NotifyChanged(SettingsGroup::Options);
    return;
  }
  // From here on the dialog is certain to end. Dropping the names before the save would leave a
  // second OK without a file to choose.
  FreeDatabaseList();
  // The Database group is announced only when the database changed or was reset. The explicit
  // SettingsGroups gives the single flag the type of a combined set.
  settings_.NotifyChanged(outcome == OptionsOk::Reload
                              ? SettingsGroup::Options | SettingsGroup::Database
                              : SettingsGroups(SettingsGroup::Options));
  // By now the other options are saved and announced, so this only informs the user and the dialog
  // still closes.
  if (!arranged) {
    QMessageBox box(QMessageBox::Warning, LoadResString(kStrErrorCaption),
                    QString::fromUtf16(kAutostartFailed).arg(autostart_.EntryPath()),
                    QMessageBox::Ok, this);
    // The text contains a file path, which Qt's automatic format detection could take for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  done(outcome == OptionsOk::Reload ? kReload : kUnchanged);
}

// Ends with kUnchanged instead of QDialog's own Rejected (0), so a cancel and an OK that keeps the
// database look the same to the caller.
void OptionsDialog::reject() {
  FreeDatabaseList();
  done(kUnchanged);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Back is taken from the shell and does nothing here.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Qt marks the Enter key of the numeric pad with KeypadModifier, so that counts as plain
      // Enter. Enter with Ctrl, Alt or Shift goes on to QDialog.
      if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        OnOk();
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  // Escape must not get this far, because QDialog would turn it into reject().
  QDialog::keyPressEvent(event);
}

// The dialog lives only for the length of this call. Every result other than kReload is reported
// as kUnchanged, so callers have just two cases to handle.
int OptionsDialog::Run(Settings& settings, platform::Autostart& autostart,
                       const QString& programPath, QWidget* owner) {
  OptionsDialog dialog(settings, autostart, programPath, owner);
  return ExecOverOwner(dialog, owner) == kReload ? kReload : kUnchanged;
}

}  // namespace zelkova
