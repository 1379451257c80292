#include "app/dialog_commands.h"

#include <QCoreApplication>

#include "app/program.h"
#include "dialogs/add_data_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/skin_dialog.h"
#include "resources/command_ids.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"
#include "skin/skin.h"

namespace zelkova {

void AddDialogCommands(Program& program) {
  MainWindow& window = program.Window();

  window.SetCommandHandler(kCmdOptions, [&program, &window] {
    const int result = OptionsDialog::Run(program.GetSettings(), program.Services().autostart,
                                          QCoreApplication::applicationFilePath(), &window);
    if (result == OptionsDialog::kReload) window.ReloadDatabase();
    return true;
  });

  window.SetCommandHandler(kCmdSkins, [&program, &window] {
    Settings& settings = program.GetSettings();
    if (SkinDialog::Run(settings, program.Services().osMajorVersion, &window) ==
        SkinDialog::kAccepted) {
      settings.Save();
      program.Popup().LoadSkin(settings.BubbleSkinName);
      if (Skin* skin = window.MainSkin()) {
        skin->Load(settings.SkinName, false, SkinKind::WindowSkin);
      }
      window.update();
    }
    return true;
  });

  window.SetCommandHandler(kCmdAddData, [&program, &window] {
    const QString number = window.Edit() ? window.Edit()->text().left(kMaxInputUnits) : QString();
    AddDataDialog::DoModal(&window, program.Database(), program.Services().appDirectory, number);
    // The new entries answer at once: show them for what the field holds.
    window.LookupInput();
    return true;
  });
}

}  // namespace zelkova
