// The caller popup: a hidden window that shows an incoming call's number and
// location on top of every other window, without taking the focus.
#pragma once

#include "skin/skinned_popup.h"

namespace zelkova {

class CallerPopup : public SkinnedPopup {
 public:
  // Creates the hidden window and its (not yet loaded) skin.
  explicit CallerPopup(int osMajorVersion);
  ~CallerPopup() override;

  // Loads the popup skin `cfgPath` (empty: built-in); the window is moved,
  // sized and shaped at once, shown or not.
  void LoadSkin(const QString& cfgPath);
  // Copies both texts and shows the window above every other one, at its
  // place and size, without activating it.
  void ShowCall(const QString& locationText, const QString& numberText);
  // Hides the window; nothing when it is hidden or gone.
  void HideCall();

  // Destroys the window.
  void Close() override;
  bool OnInitDialog(PopupWindow* window) override;
  // Any key that reaches the shown popup hides it.
  void OnKeyDown() override;
};

}  // namespace zelkova
