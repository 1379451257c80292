// What pressing the action key in the hotkey dialog costs: the 25 capture
// keys grabbed on the root window (each with its Caps Lock and Num Lock
// variants, every grab checked) and given back; and the main window taking
// one bound key as it goes to the background. Needs an X server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QObject>
#include <cstdio>

#include "dialogs/hotkey_keys.h"
#include "platform/linux/x11_hotkeys.h"

namespace {

zelkova::platform::X11Hotkeys* gHotkeys = nullptr;

void BM_CaptureKeysTakenAndGivenBack(benchmark::State& state) {
  QObject window;
  std::size_t taken = 0;
  for (auto _ : state) {
    taken = zelkova::RegisterCaptureKeys(*gHotkeys, &window).size();
    zelkova::UnregisterCaptureKeys(*gHotkeys, &window);
  }
  state.counters["held_by_others"] = double(taken);
}
BENCHMARK(BM_CaptureKeysTakenAndGivenBack)->Unit(benchmark::kMillisecond);

void BM_OneBoundKeyTakenAndGivenBack(benchmark::State& state) {
  QObject window;
  for (auto _ : state) {
    gHotkeys->Register(&window, 117, 0, 117);
    gHotkeys->Unregister(&window, 117);
  }
}
BENCHMARK(BM_OneBoundKeyTakenAndGivenBack)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  zelkova::platform::X11Hotkeys hotkeys;
  if (!hotkeys.Available()) {
    std::fprintf(stderr, "hotkeys_bench: needs an X server (DISPLAY)\n");
    return 2;
  }
  gHotkeys = &hotkeys;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
