// The main window's own commands: "确定", "清除", "最小化", "关于", "退出".
#pragma once

namespace zelkova {

class CommandRegistry;
class MainWindow;

// Adds their handlers to `commands`; `window` must outlive them.
void AddWindowCommands(CommandRegistry& commands, MainWindow& window);

}  // namespace zelkova
