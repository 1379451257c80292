// The call log window tests run in China Standard Time, written so that no
// zone files are needed.
#include <QtGlobal>
#include <ctime>

#include "gui_test_main.h"

int main(int argc, char** argv) {
  qputenv("TZ", "CST-8");
  tzset();
  return zelkova::testing::RunGuiTests(argc, argv);
}
