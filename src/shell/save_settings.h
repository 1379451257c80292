// Saving the options where a user is there to be told when it fails.
#pragma once

class QWidget;

namespace zelkova {

class Settings;

// Saves `settings`; when that fails, a message over `parent` tells the user
// where the options could not be written. Returns what Save returned.
bool SaveSettingsOrTell(const Settings& settings, QWidget* parent);

}  // namespace zelkova
