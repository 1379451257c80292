// The call log over a 10,000-call GNOME Calls history and the shipped
// database: reading the file, making the rows, and the whole way from the
// command to a window that has painted its rows (offscreen, and on a real
// display when QT_QPA_PLATFORM names one).
//   calllog_bench APPDIR [--history-out FILE] [benchmark options]
// BM_LongestStallWhileWriting: the longest time the UI thread does not get
// to run while the history is reread as a writer holds it locked.
// APPDIR holds 86.dat (the build tree's appdir). --history-out also leaves
// the generated history at FILE, for timing `zelkova-lookup --call-log`.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "calllog/call_log_model.h"
#include "calllog/call_log_rows.h"
#include "calllog/call_log_window.h"
#include "locdb/location_database.h"
#include "platform/fake/fake_dialler.h"
#include "platform/linux/call_history_sqlite.h"
#include "resources/command_ids.h"

namespace {

using namespace zelkova;

constexpr int kCalls = 10000;

std::string gHistory;
// The same calls with a rollback journal: a writer's commit locks readers out.
std::string gRollbackHistory;
locdb::LocationDatabase* gDatabase = nullptr;

std::string Iso(std::int64_t seconds) {
  const std::time_t t = seconds;
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return std::string(text) + ".123456Z";
}

// A year of calls as GNOME Calls records them: mobile and fixed-line
// numbers, some written with punctuation, some unknown or withheld.
bool WriteHistory(const std::string& path, bool wal = true) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db, wal ? "PRAGMA journal_mode = WAL;" : "PRAGMA journal_mode = DELETE;",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  const char* schema =
      "CREATE TABLE _gom_version (version INTEGER);"
      "CREATE TABLE  'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT,'target' TEXT,"
      "'inbound' INTEGER,'start' BLOB,'answered' BLOB,'end' BLOB);"
      "ALTER TABLE  'calls'  ADD COLUMN 'protocol' TEXT;"
      "INSERT INTO _gom_version (version) VALUES (1), (2);"
      "BEGIN;";
  ok = ok && sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO calls (target, inbound, start, answered, \"end\", "
                                "protocol) VALUES (?, ?, ?, ?, ?, 'tel')",
                                -1, &insert, nullptr) == SQLITE_OK;
  std::mt19937 random(20240501);
  std::int64_t start = 1704067200;  // 2024-01-01
  static const char* kFixed[] = {"010", "020", "021", "025", "0512", "0755", "0571", "028"};
  for (int i = 0; ok && i < kCalls; ++i) {
    start += 600 + random() % 5000;
    std::string number;
    switch (random() % 8) {
      case 0:
        number = kFixed[random() % 8] + std::to_string(10000000 + random() % 89999999);
        break;
      case 1:
        number = "(" + std::string(kFixed[random() % 8]) + ") " +
                 std::to_string(1000 + random() % 8999) + "-" +
                 std::to_string(1000 + random() % 8999);
        break;
      case 2:
        number = i % 5 ? "+86 " + std::to_string(13000000000LL + random() % 999999999) : "";
        break;
      case 3:
        number = "999" + std::to_string(random() % 100000);
        break;
      default:
        number = std::to_string(13000000000LL + random() % 6999999999LL);
    }
    const int kind = random() % 3;  // missed, received, dialled
    const bool answered = kind != 0 && random() % 4 != 0;
    const std::int64_t length = answered ? random() % 4000 : random() % 40;
    sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, kind == 2 ? 0 : 1);
    sqlite3_bind_text(insert, 3, Iso(start).c_str(), -1, SQLITE_TRANSIENT);
    if (answered)
      sqlite3_bind_text(insert, 4, Iso(start + 5).c_str(), -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(insert, 4);
    sqlite3_bind_text(insert, 5, Iso(start + length).c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void BM_ReadHistory(benchmark::State& state) {
  platform::SqliteCallHistory history(gHistory);
  std::vector<platform::CallHistoryEntry> entries;
  for (auto _ : state) {
    if (!history.Read(entries)) state.SkipWithError("history unreadable");
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["calls"] = double(entries.size());
}
BENCHMARK(BM_ReadHistory)->Unit(benchmark::kMillisecond);

void BM_ReadCallLogAll(benchmark::State& state) {
  platform::SqliteCallHistory history(gHistory);
  std::vector<CallLogRow> rows;
  for (auto _ : state) {
    if (!ReadCallLog(history, *gDatabase, {0, true}, rows)) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ReadCallLogAll)->Unit(benchmark::kMillisecond);

// The command's whole way: the window is made, reads every call, lays out
// and paints its visible rows (grab() renders it at once, as an expose would).
void BM_CommandToRowsShown(benchmark::State& state) {
  platform::SqliteCallHistory history(gHistory);
  platform::FakeDialler dialler;
  int rows = 0;
  for (auto _ : state) {
    CallLogWindow window(*gDatabase, history, dialler);
    window.OnInitDialog();
    window.show();
    // The rows come from the reading thread.
    while (window.Reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    const QPixmap shown = window.grab();
    benchmark::DoNotOptimize(shown.cacheKey());
    rows = window.Model()->rowCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_CommandToRowsShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on a real display (QT_QPA_PLATFORM=xcb under Xvfb): until the
// server has exposed the window and its rows are painted into it.
void BM_CommandToRowsExposed(benchmark::State& state) {
  platform::SqliteCallHistory history(gHistory);
  platform::FakeDialler dialler;
  for (auto _ : state) {
    CallLogWindow window(*gDatabase, history, dialler);
    window.OnInitDialog();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000)) state.SkipWithError("never exposed");
    while (window.Reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    state.PauseTiming();
    window.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// The window is open on the history; another program takes the write lock,
// the window is asked to read again (as a file change asks it), and the
// writer commits a new call 300 ms later. A 1 ms timer on the UI thread
// measures the longest gap between its ticks until the new call is shown.
void BM_LongestStallWhileWriting(benchmark::State& state) {
  platform::SqliteCallHistory history(gRollbackHistory);
  platform::FakeDialler dialler;
  double longestMs = 0, shownMs = 0;
  for (auto _ : state) {
    CallLogWindow window(*gDatabase, history, dialler);
    window.OnInitDialog();
    while (window.Reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int before = window.Model()->rowCount();

    sqlite3* writer = nullptr;
    sqlite3_open(gRollbackHistory.c_str(), &writer);
    sqlite3_exec(writer,
                 "BEGIN EXCLUSIVE; INSERT INTO calls (target, inbound, start, \"end\") VALUES "
                 "('13800138000', 1, '2025-06-01T00:00:00Z', '2025-06-01T00:00:30Z');",
                 nullptr, nullptr, nullptr);
    std::thread commit([writer] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    });

    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    tick.start();
    QTimer::singleShot(10, &window, [&] { window.OnCommand(kCmdFilterAll); });
    while (window.Model()->rowCount() == before && clock.elapsed() < 3000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    shownMs = double(clock.elapsed());
    longestMs = std::max(longestMs, double(std::max(longest, sinceTick.elapsed())));
    commit.join();
    sqlite3_exec(writer,
                 "DELETE FROM calls WHERE target = '13800138000' AND start LIKE '2025-06-01%'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    if (window.Model()->rowCount() == before) state.SkipWithError("the new call never showed");
  }
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["new_call_shown_ms"] = shownMs;
}
BENCHMARK(BM_LongestStallWhileWriting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  std::string historyOut;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--history-out") == 0 && i + 1 < argc) {
      historyOut = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (count < 2) {
    std::fprintf(stderr, "usage: calllog_bench APPDIR [--history-out FILE]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);
  QApplication app(count, args.data());

  const std::string appDir = std::string(args[1]) + "/";
  locdb::LocationDatabase database(appDir);
  if (!locdb::ReloadDatabase(database, appDir + "user.dat", appDir + "86.dat")) {
    std::fprintf(stderr, "calllog_bench: cannot load %s86.dat\n", appDir.c_str());
    return 2;
  }
  gDatabase = &database;

  char dir[] = "/tmp/zelkova-calllog-bench-XXXXXX";
  if (!::mkdtemp(dir)) return 2;
  gHistory = historyOut.empty() ? std::string(dir) + "/records.db" : historyOut;
  if (!WriteHistory(gHistory)) {
    std::fprintf(stderr, "calllog_bench: cannot write %s\n", gHistory.c_str());
    return 2;
  }
  gRollbackHistory = std::string(dir) + "/rollback-records.db";
  if (!WriteHistory(gRollbackHistory, false)) {
    std::fprintf(stderr, "calllog_bench: cannot write %s\n", gRollbackHistory.c_str());
    return 2;
  }
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    benchmark::RegisterBenchmark("BM_CommandToRowsExposed", BM_CommandToRowsExposed)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
