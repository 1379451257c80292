// The main window's dialog commands: "首选项", "皮肤" and "增加数据", each
// running its dialog and acting on its result.
#pragma once

namespace zelkova {

class Program;

// Registers the three handlers in the program's main window.
void AddDialogCommands(Program& program);

}  // namespace zelkova
