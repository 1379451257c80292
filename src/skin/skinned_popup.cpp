/*
 * Shows a skin preview as a modal dialog and paints it. ShowPreview stores the clipped texts,
 * creates the window, lets OnInitDialog load the skin and start the timer, then blocks in exec().
 * A key, a click and the timeout lead to Close, which ends that loop while it runs; the window is
 * deleted once exec() has returned. The window keeps a raw pointer back to its popup, so it is
 * detached before it is destroyed.
 */
#include "skin/skinned_popup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "resources/string_table.h"
#include "skin/skin_painting.h"
#include "skin/spoken_text.h"
#include "skin/text_units.h"

namespace zelkova {

PopupWindow::PopupWindow(SkinnedPopup* popup, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::FramelessWindowHint),
      popup_(popup),
      spokenNumber_(new SpokenText(QStringLiteral("popupNumber"), this)),
      spokenDescription_(new SpokenText(QStringLiteral("popupDescription"), this)) {
  setObjectName(QStringLiteral("skinnedPopupWindow"));
  setFont(PopupFont());
}

void PopupWindow::SetSpokenTexts(const QString& numberText, const QString& descriptionText) {
  spokenNumber_->setText(numberText);
  spokenDescription_->setText(descriptionText);
}

// The labels paint nothing and let the mouse through, so both can cover the whole window without
// hiding the skin or swallowing clicks.
void PopupWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  spokenNumber_->setGeometry(rect());
  spokenDescription_->setGeometry(rect());
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (popup_) popup_->OnKeyDown();
}

void PopupWindow::paintEvent(QPaintEvent* event) {
  if (!popup_) return;
  QPainter painter(this);
  popup_->Paint(painter, event->rect());
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
  // Every key counts, Escape included; nothing goes to QDialog's handling.
  event->accept();
  if (popup_) popup_->OnKeyDown();
}

SkinnedPopup::SkinnedPopup(int osMajorVersion)
    : numberLabel_(LoadResString(kStrNumberLabel)),
      descriptionLabel_(LoadResString(kStrDescriptionLabel)),
      osMajorVersion_(osMajorVersion) {}

SkinnedPopup::~SkinnedPopup() {
  // Members are destroyed in reverse order, skin_ before window_. Cutting the link first keeps a
  // late window event from reaching a popup that is already half gone.
  if (window_) window_->Detach();
}

QString SkinnedPopup::Clipped(const QString& text) { return LeftUnits(text, kMaxPopupTextUnits); }

void SkinnedPopup::ShowPreview(const QString& descriptionText, const QString& numberText,
                               const QString& cfgPath, QWidget* owner) {
  descriptionText_ = Clipped(descriptionText);
  numberText_ = Clipped(numberText);
  cfgPath_ = cfgPath;
  DestroyWindow();
  window_ = std::make_unique<PopupWindow>(this, owner, Qt::Dialog);
  window_->setModal(true);
  window_->SetSpokenTexts(numberText_, descriptionText_);
  if (!OnInitDialog(window_.get())) {
    DestroyWindow();
    return;
  }
  inModalLoop_ = true;
  window_->exec();
  inModalLoop_ = false;
  if (timer_) timer_->stop();
  if (window_) window_->Detach();
  window_.reset();
}

bool SkinnedPopup::OnInitDialog(PopupWindow* window) {
  font_ = window->font();
  skin_ = std::make_unique<Skin>(window, osMajorVersion_);
  skin_->Load(cfgPath_, true, SkinKind::PopupSkin);
  // The timer is the window's child and dies with it; timer_ is a QPointer and then reads null,
  // which is why its users test it first.
  auto* timer = new QTimer(window);
  timer->setObjectName(QStringLiteral("previewTimer"));
  timer->setInterval(kPreviewMillis);
  QObject::connect(timer, &QTimer::timeout, window, [this] { Close(); });
  timer->start();
  timer_ = timer;
  return true;
}

void SkinnedPopup::OnKeyDown() { Close(); }

void SkinnedPopup::Close() {
  if (timer_) timer_->stop();
  DestroyWindow();
}

void SkinnedPopup::DestroyWindow() {
  if (!window_) return;
  // exec() is still on the call stack here, so deleting the window would pull it from under its
  // own running loop.
  if (inModalLoop_) {
    window_->done(QDialog::Rejected);
    return;
  }
  window_->Detach();
  window_.reset();
}

void SkinnedPopup::Paint(QPainter& painter, const QRect& paintArea) const {
  // There is no skin until OnInitDialog has run, and font_ is set there too.
  if (!skin_) return;
  const Skin& s = *skin_;
  PaintSkinBackground(painter, s, paintArea);
  if (s.ShowNumber) DrawSkinText(painter, font_, numberText_, s.NumTextRect, s.NumColor);
  if (s.ShowDescription) {
    DrawSkinText(painter, font_, descriptionText_, s.DesTextRect, s.DesColor);
  }
  if (s.ShowNumberLabel) {
    DrawSkinText(painter, font_, numberLabel_, s.NumLableRect, s.LabelColor);
  }
  if (s.ShowDescriptionLabel) {
    DrawSkinText(painter, font_, descriptionLabel_, s.DesLabelRect, s.LabelColor);
  }
}

}  // namespace zelkova
