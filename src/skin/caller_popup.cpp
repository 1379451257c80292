#include "skin/caller_popup.h"

#include "platform/caller_overlay.h"
#include "platform/log_categories.h"

namespace zelkova {

CallerPopup::CallerPopup(int osMajorVersion, platform::CallerOverlay* overlay, bool windowOnTop)
    : SkinnedPopup(osMajorVersion), overlay_(overlay), windowOnTop_(windowOnTop) {
  // A tap on the overlay counts as a key, as a click on the window does.
  if (overlay_) overlay_->SetTapHandler([this] { OnKeyDown(); });
  window_ = std::make_unique<PopupWindow>(
      this, nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
  window_->setObjectName(QStringLiteral("callerPopup"));
  if (!OnInitDialog(window_.get())) {
    window_.reset();
    return;
  }
  skin_ = std::make_unique<Skin>(window_.get(), osMajorVersion_);
}

CallerPopup::~CallerPopup() {
  if (!overlay_) return;
  overlay_->SetTapHandler({});
  overlay_->Hide();
}

platform::OverlayPicture CallerPopup::OverlayPicture() const {
  const QSize size = window_->size();
  const QRect whole(QPoint(0, 0), size);
  const QRegion mask = window_->mask();
  return platform::OverlayPicture{
      .size = size,
      .shape = mask.isEmpty() ? QRegion(whole) : mask.intersected(whole),
      .topMargin = window_->y(),
      .left = window_->x(),
      .paint = [this, whole](QPainter& painter) { Paint(painter, whole); },
  };
}

bool CallerPopup::OnInitDialog(PopupWindow* window) {
  font_ = window->font();
  // Shown over whatever the user is doing, without taking the keyboard
  // away from it; a click still activates it, so a key can dismiss it.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  return true;
}

void CallerPopup::LoadSkin(const QString& cfgPath) {
  if (skin_) skin_->Load(cfgPath, true, SkinKind::PopupSkin);
  // Picture and colours change at the next paint; ask for it now.
  if (window_) window_->update();
  if (window_ && overlay_ && overlay_->Shown()) overlay_->Show(OverlayPicture());
}

bool CallerPopup::ShowsOnTop() const {
  return window_ && ((overlay_ && overlay_->Available()) || windowOnTop_);
}

bool CallerPopup::ShowCall(const QString& locationText, const QString& numberText) {
  descriptionText_ = Clipped(locationText);
  numberText_ = Clipped(numberText);
  if (!window_) return false;
  window_->SetSpokenTexts(numberText_, descriptionText_);
  if (overlay_ && overlay_->Available() && overlay_->Show(OverlayPicture())) {
    qCInfo(lcOverlay) << "caller shown on the compositor's overlay";
    return true;
  }
  if (!windowOnTop_) {
    qCInfo(lcOverlay) << "no overlay and no window on top: the caller is not shown here";
    return false;
  }
  window_->show();
  window_->raise();
  // A popup already up for an earlier call must not keep its old texts.
  window_->update();
  return true;
}

void CallerPopup::HideCall() {
  if (window_) window_->hide();
  if (overlay_) overlay_->Hide();
}

void CallerPopup::Close() {
  if (overlay_) overlay_->Hide();
  DestroyWindow();
}

void CallerPopup::OnKeyDown() {
  if ((window_ && window_->isVisible()) || (overlay_ && overlay_->Shown())) {
    qCInfo(lcCallMonitor) << "popup hidden because the user dismissed it (a key, click or tap)";
  }
  HideCall();
}

}  // namespace zelkova
