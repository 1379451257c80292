#include "skin/caller_popup.h"

namespace zelkova {

CallerPopup::CallerPopup(int osMajorVersion) : SkinnedPopup(osMajorVersion) {
  window_ = std::make_unique<PopupWindow>(
      this, nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
  window_->setObjectName(QStringLiteral("callerPopup"));
  if (!OnInitDialog(window_.get())) {
    window_.reset();
    return;
  }
  skin_ = std::make_unique<Skin>(window_.get(), osMajorVersion_);
}

CallerPopup::~CallerPopup() = default;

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
}

void CallerPopup::ShowCall(const QString& locationText, const QString& numberText) {
  descriptionText_ = Clipped(locationText);
  numberText_ = Clipped(numberText);
  if (!window_) return;
  window_->SetSpokenTexts(numberText_, descriptionText_);
  window_->show();
  window_->raise();
  // A popup already up for an earlier call must not keep its old texts.
  window_->update();
}

void CallerPopup::HideCall() {
  if (window_) window_->hide();
}

void CallerPopup::Close() { DestroyWindow(); }

void CallerPopup::OnKeyDown() { HideCall(); }

}  // namespace zelkova
