// For test programs that need nothing more than a private home.
#include "gui_test_main.h"

int main(int argc, char** argv) { return zelkova::testing::RunGuiTests(argc, argv); }
