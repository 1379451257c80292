#include "app/dialog_commands.h"

#include "dialogs/add_data_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/skin_dialog.h"
#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/save_settings.h"
#include "shell/settings.h"

namespace zelkova {

void AddDialogCommands(const DialogCommandParts& parts) {
  CommandRegistry& commands = parts.commands;

  commands.Add(kCmdOptions, [parts] {
    OptionsDialog::Run(parts.settings, parts.autostart, parts.programPath, &parts.window);
    return true;
  });

  commands.Add(kCmdSkins, [parts] {
    if (SkinDialog::Run(parts.settings, parts.osMajorVersion, &parts.window) !=
        SkinDialog::kAccepted) {
      return true;
    }
    // The skins apply for this run even when they could not be kept.
    SaveSettingsOrTell(parts.settings, &parts.window);
    return true;
  });

  commands.Add(kCmdAddData, [parts] {
    NumberEdit* edit = parts.window.Edit();
    const QString number = edit ? edit->text() : QString();
    AddDataDialog::DoModal(&parts.window, parts.database, parts.appDirectory, number);
    // The new entries answer at once: show them for what the field holds.
    parts.window.LookupInput();
    return true;
  });
}

}  // namespace zelkova
