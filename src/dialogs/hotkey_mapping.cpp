#include "dialogs/hotkey_mapping.h"

#include <QStringList>
#include <algorithm>

#include "platform/system_hotkeys.h"
#include "resources/string_table.h"
#include "shell/settings.h"

namespace zelkova {

namespace {

// Hotkey messages that carry no key: the dialog's own and the list's.
constexpr int kIgnoredHotkeyIds[] = {0, 1004};

// A registration made only to learn whether a key can be had.
constexpr int kProbeId = 0x10000;

}  // namespace

HotkeyMapping::HotkeyMapping(Settings& settings, platform::SystemHotkeys& hotkeys,
                             QObject* captureWindow, std::span<const BindableFunction> functions)
    : settings_(settings),
      hotkeys_(hotkeys),
      captureWindow_(captureWindow),
      functions_(functions),
      hintId_(kStrHotkeyHint) {}

HotkeyMapping::~HotkeyMapping() {
  // The capture keys are taken from every other program: never leave them
  // taken after the dialog is gone.
  if (Capturing()) EndCapture();
}

void HotkeyMapping::Init() {
  capturing_ = false;
  hintId_ = kStrHotkeyHint;
  rows_.clear();
  for (const BindableFunction& function : functions_) {
    rows_.push_back({function.command, kNoKey});
  }
  current_ = rows_.empty() ? -1 : 0;
  for (const HotkeyBinding& binding : settings_.Hotkeys) ApplyBinding(kStoredBindingRow, binding);
  CheckBoundKeys();
}

void HotkeyMapping::CheckBoundKeys() {
  unusable_.clear();
  if (!hotkeys_.Available()) return;
  for (const Row& row : rows_) {
    if (row.keyCode == kNoKey) continue;
    // Registered as the main window will register it when it goes to the
    // background.
    switch (hotkeys_.Register(captureWindow_, kProbeId, 0, row.keyCode)) {
      case platform::HotkeyResult::Registered:
        hotkeys_.Unregister(captureWindow_, kProbeId);
        break;
      case platform::HotkeyResult::Taken:
      case platform::HotkeyResult::NoSuchKey:
        unusable_.push_back(row.keyCode);
        break;
      case platform::HotkeyResult::AlreadyRegistered:
      case platform::HotkeyResult::Unavailable:
        break;
    }
  }
}

void HotkeyMapping::ApplyBinding(int row, const HotkeyBinding& binding) {
  if (row == kStoredBindingRow) {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const Row& r) { return r.command == binding.command; });
    if (it != rows_.end()) it->keyCode = binding.keyCode;
    return;
  }
  if (row < 0 || row >= int(rows_.size())) return;
  const auto holder = std::find_if(rows_.begin(), rows_.end(),
                                   [&](const Row& r) { return r.keyCode == binding.keyCode; });
  if (holder != rows_.end()) holder->keyCode = kNoKey;
  rows_[std::size_t(row)].keyCode = binding.keyCode;
}

void HotkeyMapping::SetCurrentRow(int row) {
  current_ = (row >= 0 && row < int(rows_.size())) ? row : -1;
}

void HotkeyMapping::StartCapture() {
  capturing_ = true;
  unusable_ = RegisterCaptureKeys(hotkeys_, captureWindow_);
  hintId_ = kStrCaptureHint;
}

void HotkeyMapping::EndCapture() {
  UnregisterCaptureKeys(hotkeys_, captureWindow_);
  capturing_ = false;
}

void HotkeyMapping::OnListKey(int keyCode) {
  if (keyCode == kActionKeyCode) {
    // A second action key while capturing could only come from a keyboard
    // that bypasses the capture; the capture keys are registered once.
    if (!Capturing()) StartCapture();
    return;
  }
  if (Capturing()) EndCapture();
}

void HotkeyMapping::OnBack() {
  if (Capturing()) {
    EndCapture();
    hintId_ = kStrHotkeyHint;
    return;
  }
  ClearCurrentKey();
}

void HotkeyMapping::OnHotKey(int identifier, int keyCode) {
  if (std::find(std::begin(kIgnoredHotkeyIds), std::end(kIgnoredHotkeyIds), identifier) !=
      std::end(kIgnoredHotkeyIds)) {
    return;
  }
  if (identifier == kBackHotkeyId) {
    OnBack();
    return;
  }
  // With no current row the key has nowhere to go; the capture still ends.
  if (current_ >= 0) {
    ApplyBinding(current_, HotkeyBinding{quint16(keyCode), rows_[std::size_t(current_)].command});
    unusable_.erase(std::remove(unusable_.begin(), unusable_.end(), quint16(keyCode)),
                    unusable_.end());
  }
  if (Capturing()) EndCapture();
  hintId_ = kStrHotkeyHint;
}

void HotkeyMapping::ClearCurrentKey() {
  if (current_ < 0) return;
  rows_[std::size_t(current_)].keyCode = kNoKey;
}

void HotkeyMapping::Reset() {
  settings_.ClearHotkeys();
  for (Row& row : rows_) row.keyCode = kNoKey;
}

void HotkeyMapping::Finish() {
  if (Capturing()) EndCapture();
  settings_.ClearHotkeys();
  for (const Row& row : rows_) {
    if (row.keyCode != kNoKey) settings_.Hotkeys.push_back({row.keyCode, row.command});
  }
}

QString HotkeyMapping::Note() const {
  if (!hotkeys_.Available()) return LoadResString(kStrHotkeysNeedX11);
  if (unusable_.empty()) return {};
  QStringList names;
  for (quint16 keyCode : unusable_) names << KeyName(keyCode);
  names.removeDuplicates();
  return LoadResString(kStrKeysUnusable).arg(names.join(QStringLiteral("、")));
}

}  // namespace zelkova
