// What the hotkey dialog "映射" holds and does, without its widgets: one row
// per bindable function with its key, capturing a new key through the
// system hotkeys, the hint to show, and the settings' bindings on finish.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

#include "dialogs/hotkey_keys.h"

class QObject;

namespace zelkova {

namespace platform {
class SystemHotkeys;
}

class Settings;
struct HotkeyBinding;

// The row argument of ApplyBinding that means "the row of the binding's
// command" (a stored binding).
inline constexpr int kStoredBindingRow = 0xFFFF;

// The identifier of the Back key's hotkey message.
inline constexpr int kBackHotkeyId = 2;

class HotkeyMapping {
 public:
  struct Row {
    quint16 command;
    quint16 keyCode;
  };

  // Capture keys are registered for `captureWindow`, which gets their
  // presses. All must outlive the mapping.
  HotkeyMapping(Settings& settings, platform::SystemHotkeys& hotkeys, QObject* captureWindow,
                std::span<const BindableFunction> functions = BindableFunctions());
  // Gives the capture keys back if a capture is still running.
  ~HotkeyMapping();
  HotkeyMapping(const HotkeyMapping&) = delete;
  HotkeyMapping& operator=(const HotkeyMapping&) = delete;

  // One row per bindable function without a key, the first one current;
  // then the settings' bindings.
  void Init();
  // Puts a binding into the rows; a key is bound to at most one row.
  void ApplyBinding(int row, const HotkeyBinding& binding);

  // A key pressed on the list: the action key starts a capture, any other
  // key cancels one (leaving the hint as it is).
  void OnListKey(int keyCode);
  // Back: cancels a capture, or clears the current row's key.
  void OnBack();
  // A hotkey message: a captured key (or Back).
  void OnHotKey(int identifier, int keyCode);
  // "取消映射".
  void ClearCurrentKey();
  // "重置": the settings lose every binding at once, every row its key.
  void Reset();
  // "完成": the settings' bindings become the rows that have a key.
  void Finish();

  const std::vector<Row>& Rows() const { return rows_; }
  int CurrentRow() const { return current_; }
  // -1: no row holds the selection mark.
  void SetCurrentRow(int row);
  // Between the action key and the key it captures (or a cancel).
  bool Capturing() const { return capturing_; }
  // String id of the hint above the list.
  int HintId() const { return hintId_; }
  // One line about keys this program cannot have, or empty: hotkeys need an
  // X11 session, or keys another program holds.
  QString Note() const;
  // Bound keys that could not be registered when the dialog opened, and
  // capturable keys another program held when the capture started.
  const std::vector<quint16>& UnusableKeys() const { return unusable_; }

 private:
  void StartCapture();
  void EndCapture();
  void CheckBoundKeys();

  Settings& settings_;
  platform::SystemHotkeys& hotkeys_;
  QObject* const captureWindow_;
  const std::span<const BindableFunction> functions_;
  std::vector<Row> rows_;
  int current_ = -1;
  int hintId_;
  bool capturing_ = false;
  std::vector<quint16> unusable_;
};

}  // namespace zelkova
