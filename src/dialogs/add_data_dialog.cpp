/*
 * Shows three text fields over a soft-key bar and passes their texts to UserEntryAdder, which
 * checks and stores them; the window turns the outcome into emptied fields or a message. DoModal
 * builds the file path, keeps the dialog on the stack and blocks until it closes. An entry takes
 * effect during OnAdd, so closing has nothing left to commit and DoModal ignores the result. The
 * soft key, Enter and the window frame all close through reject().
 */
#include "dialogs/add_data_dialog.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/plain_label.h"
#include "locdb/app_directory.h"
#include "resources/string_table.h"
#include "shell/full_screen.h"
#include "shell/modal.h"
#include "shell/soft_key_bar.h"
#include "skin/text_units.h"

namespace zelkova {

namespace {

constexpr int kAddDataDialogId = 180;
constexpr char16_t kPrefixLabel[] = u"前辍:(如010或北京)";
constexpr char16_t kLengthLabel[] = u"号码总长度";
constexpr char16_t kDescriptionLabel[] = u"号码描述(北京...)";
constexpr char16_t kPrefixEmpty[] = u"前辍不能为空!";
constexpr char16_t kPrefixUnstorable[] =
    u"前辍不能含有冒号(:)、减号(-)或换行,也不能以分号(;)或方括号([)开头!";
constexpr char16_t kDescriptionUnstorable[] = u"号码描述不能含有冒号(:)或换行!";
constexpr char16_t kNotSaved[] =
    u"无法写入%1,这条数据没有保存!\n它在本次运行中仍然有效,重新启动后将不再存在。";

// The limit counts UTF-16 units, like the cuts UserEntryAdder makes with the same constants, so
// what the user sees in a field is what gets checked.
QLineEdit* Field(QWidget* parent, const char* name, int maxUnits) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setMaxLength(maxUnits);
  return field;
}

}  // namespace

AddDataDialog::AddDataDialog(locdb::LocationDatabase& database, std::string userFilePath,
                             const QString& initialPrefix, QWidget* owner)
    : QDialog(owner),
      adder_(database, std::move(userFilePath)),
      prefix_(Field(this, "prefix", kMaxPrefixUnits)),
      length_(Field(this, "totalLength", kMaxLengthUnits)),
      description_(Field(this, "description", kMaxDescriptionUnits)) {
  setObjectName(QStringLiteral("addDataDialog"));
  setWindowTitle(DialogText(kAddDataDialogId, 0).toString());
  setModal(true);

  // The pattern keeps out anything but digits while typing, yet it lets an empty text, "0" or "99"
  // through; the range 1 to 20 is checked in UserEntryAdder::Add. The input method hint merely
  // suggests a digit keyboard and enforces nothing.
  length_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  length_->setInputMethodHints(Qt::ImhDigitsOnly);

  auto* controls = new QVBoxLayout;
  controls->addWidget(PlainLabel(this, kPrefixLabel, prefix_));
  controls->addWidget(prefix_);
  controls->addWidget(PlainLabel(this, kLengthLabel, length_));
  controls->addWidget(length_);
  controls->addWidget(PlainLabel(this, kDescriptionLabel, description_));
  controls->addWidget(description_);
  controls->addStretch();

  // Soft-key bar 202: "增加" and "取消".
  QWidget* bar = CreateSoftKeyBar(
      this, LoadResString(kStrAddEntry), [this] { OnAdd(); }, LoadResString(kStrCancel),
      [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls, 1);
  layout->addWidget(bar);

  setTabOrder(prefix_, length_);
  setTabOrder(length_, description_);

  InitDialogFullScreen(this);
  if (!initialPrefix.isEmpty()) prefix_->setText(LeftUnits(initialPrefix, kMaxPrefixUnits));
  prefix_->setFocus();
}

// The prefix and description errors move the focus to the field at fault after the message box has
// been dismissed, because ShowError blocks until then. Clearing happens in the Added case alone,
// so a refused entry can be corrected without typing it again.
void AddDataDialog::OnAdd() {
  switch (adder_.Add(prefix_->text(), length_->text(), description_->text())) {
    case AddDataResult::Added:
      prefix_->clear();
      length_->clear();
      description_->clear();
      prefix_->setFocus();
      return;
    case AddDataResult::LengthOutOfRange:
      ShowError(LoadResString(kStrLengthError));
      return;
    case AddDataResult::PrefixEmpty:
      ShowError(QString::fromUtf16(kPrefixEmpty));
      prefix_->setFocus();
      return;
    case AddDataResult::PrefixUnstorable:
      ShowError(QString::fromUtf16(kPrefixUnstorable));
      prefix_->setFocus();
      return;
    case AddDataResult::DescriptionUnstorable:
      ShowError(QString::fromUtf16(kDescriptionUnstorable));
      description_->setFocus();
      return;
    case AddDataResult::NotSaved:
      // The fields keep the entry so it can be added again once the file
      // can be written.
      ShowError(QString::fromUtf16(kNotSaved).arg(
          QFile::decodeName(QByteArray::fromStdString(adder_.userFilePath()))));
      return;
  }
}

void AddDataDialog::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, LoadResString(kStrErrorCaption), text, QMessageBox::Ok,
                  this);
  box.setObjectName(QStringLiteral("addDataError"));
  // The text may contain a file path; as plain text, a '<' or '&' in it is shown as it stands and
  // not taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Result 0 equals QDialog::Rejected. Text typed but not yet added is dropped without a question.
void AddDataDialog::reject() { done(0); }

void AddDataDialog::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries KeypadModifier, so it has to count as unmodified too.
  // Enter with Shift or Ctrl falls through to QDialog.
  const bool plain =
      event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Escape:
      // Back deletes in the field that has the focus; it never closes.
      if (auto* field = qobject_cast<QLineEdit*>(focusWidget())) field->backspace();
      // Accepted even when no text field has the focus; passed on to QDialog, Escape would reject
      // the dialog.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The action key closes the dialog, as "取消" does.
      if (plain) {
        reject();
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(event);
}

// The directory and the file name are joined as they are, so "/data/" gives "/data/user.dat" while
// "/data" would give "/datauser.dat". encodeName turns the path into the bytes the file system
// uses; OnAdd reverses this with decodeName when it names the file in a message.
void AddDataDialog::DoModal(QWidget* owner, locdb::LocationDatabase& database,
                            const QString& appDirectory, const QString& initialPrefix) {
  AddDataDialog dialog(database,
                       QFile::encodeName(appDirectory + QLatin1String(UserFileName)).toStdString(),
                       initialPrefix, owner);
  ExecOverOwner(dialog, owner);
}

}  // namespace zelkova
