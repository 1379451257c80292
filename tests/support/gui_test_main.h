// The start of every test program that drives widgets.
#pragma once

#include <QString>
#include <functional>

namespace zelkova::testing {

// Runs the program's tests on the windowless platform (unless the caller
// chose another), without that platform's notes about what it cannot do, in a
// home of their own: HOME, ZELKOVA_HOME (<home>/app), XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR all point into a temporary folder, so
// nothing of the real user's settings, databases or history is read or
// written. `prepare`, when given, gets the application directory (with its
// trailing '/') before the first test and may fill it; false ends the program
// with status 2.
int RunGuiTests(int argc, char** argv,
                const std::function<bool(const QString& appDirectory)>& prepare = {});

}  // namespace zelkova::testing
