// The main window tests run in a private application directory holding a
// small database compiled at start, on the windowless platform.
#include "compiled_database.h"
#include "gui_test_main.h"
#include "window_fixture.h"

namespace {

// Entries chosen so that every step of typing 07551 changes the match list
// differently (see the typing table in main_window_test.cpp).
constexpr char kDatabaseSource[] =
    ";Main window test database\n"
    "[content]\n"
    "075:5:短码\n"
    "0755:8:深圳短号\n"
    "0755:12:广东深圳\n"
    "07551:12:深圳南山\n"
    "07551:9:南山九位\n"
    "9999:19:长号\n"
    "0766:12:A&B\n";

}  // namespace

namespace zelkova::testing {
QString gAppDirectory;
}

int main(int argc, char** argv) {
  return zelkova::testing::RunGuiTests(argc, argv, [](const QString& appDirectory) {
    zelkova::testing::gAppDirectory = appDirectory;
    return zelkova::testing::WriteCompiledDatabase(appDirectory + "86.dat", kDatabaseSource);
  });
}
