// The caller popup: a hidden window that shows an incoming call's number and
// location on top of every other window, without taking the focus. Where a
// window cannot put itself on top (Wayland), the same picture goes to the
// compositor's overlay instead, when it offers one.
#pragma once

#include "skin/skinned_popup.h"

namespace zelkova {

namespace platform {
class CallerOverlay;
struct OverlayPicture;
}  // namespace platform

class CallerPopup : public SkinnedPopup {
 public:
  // Creates the hidden window and its (not yet loaded) skin. `overlay` (may
  // be null; must outlive the popup) takes the call where it is available;
  // without `windowOnTop` the window itself is never shown, since it would
  // end up as an ordinary (on a phone: maximized) window over the call.
  explicit CallerPopup(int osMajorVersion, platform::CallerOverlay* overlay = nullptr,
                       bool windowOnTop = true);
  ~CallerPopup() override;

  // Loads the popup skin `cfgPath` (empty: built-in); the window is moved,
  // sized and shaped at once, shown or not.
  void LoadSkin(const QString& cfgPath);
  // Copies both texts and shows them above every other window, at the
  // skin's place and size, without activating anything: on the overlay when
  // there is one, else in the window where it can be on top. False when
  // neither could show them, so the caller must be announced another way.
  bool ShowCall(const QString& locationText, const QString& numberText);
  // Whether ShowCall can put a caller above every other window now.
  bool ShowsOnTop() const;
  // Hides the window and the overlay; nothing when they are hidden or gone.
  void HideCall();

  // Destroys the window.
  void Close() override;
  bool OnInitDialog(PopupWindow* window) override;
  // Any key that reaches the shown popup hides it.
  void OnKeyDown() override;

 private:
  platform::OverlayPicture OverlayPicture() const;

  platform::CallerOverlay* const overlay_;
  const bool windowOnTop_;
};

}  // namespace zelkova
