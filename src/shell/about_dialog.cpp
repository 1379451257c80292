/*
 * Builds the About box in its constructor: the icon on the left, two lines of description and the
 * product name beside it, and a soft-key bar below. The OK key calls accept(), which ends the
 * modal run started by the main window.
 */
#include "shell/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "shell/full_screen.h"
#include "shell/soft_key_bar.h"
#include "shell/tray_icon.h"

namespace zelkova {

namespace {
constexpr int kAboutDialogId = 108;
constexpr char16_t kAboutLine1[] = u"手机/区号/邮编/身份证/";
constexpr char16_t kAboutLine2[] = u"来电归属地查询";
}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(DialogText(kAboutDialogId, 0).toString());
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  icon->setPixmap(LoadIconResource(kAboutIconId).pixmap(32, 32));
  auto* text =
      new QLabel(QString::fromUtf16(kAboutLine1) + u'\n' + QString::fromUtf16(kAboutLine2), this);
  text->setObjectName(QStringLiteral("aboutText"));
  // Plain text keeps Qt from guessing whether the string is rich text.
  text->setTextFormat(Qt::PlainText);
  auto* product = new QLabel(LoadResString(kStrProductName), this);
  product->setObjectName(QStringLiteral("aboutProduct"));
  product->setTextFormat(Qt::PlainText);

  // Soft-key bar 112: one key, "确定", which Enter presses too.
  QWidget* bar = CreateSoftKeyBar(this, {LoadResString(kStrOk), [this] { accept(); }});
  // The bar comes back as a plain QWidget, so its key is found by object name, which must match
  // the one the bar gives it.
  bar->findChild<QPushButton*>(QStringLiteral("softKeyLeft"))->setDefault(true);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(text);
  texts->addWidget(product);
  // Takes the spare height, so both labels stay at the top beside the icon.
  texts->addStretch();
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(bar);

  InitDialogFullScreen(this);
}

}  // namespace zelkova
