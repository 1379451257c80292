// zelkova-lookup: answers numbers from the location database, from the
// arguments or one per line from standard input.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "locdb/app_directory.h"
#include "locdb/location_database.h"
#include "locdb/utf.h"

namespace {

using zelkova::locdb::LocationDatabase;

constexpr const char* UsageText =
    "usage: zelkova-lookup [--appdir DIR] [--db FILE] [--user FILE] [--all] [NUMBER...]\n"
    "Prints where each NUMBER comes from, one line per number; reads numbers one per\n"
    "line from standard input when none are given. --all prints every match as\n"
    "LENGTH<TAB>TEXT lines followed by an empty line, as while typing.\n";

struct Options {
  std::string appDir, db, user;
  bool all = false;
  std::vector<std::string> numbers;
};

// Returns 0 to go on, or the exit status.
int Parse(int argc, char** argv, Options& o) {
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
      o.numbers.push_back(a);
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "--all") {
      o.all = true;
    } else if (a == "--appdir" || a == "--db" || a == "--user") {
      std::string& target = a == "--appdir" ? o.appDir : a == "--db" ? o.db : o.user;
      if (!value(target)) {
        std::cerr << "zelkova-lookup: " << a << " needs a value\n" << UsageText;
        return 2;
      }
    } else if (a == "-h" || a == "--help") {
      std::cout << UsageText;
      return -1;
    } else if (a.size() > 1 && a[0] == '-' && a[1] != '-' && (a[1] < '0' || a[1] > '9')) {
      std::cerr << "zelkova-lookup: unknown option " << a << "\n" << UsageText;
      return 2;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "zelkova-lookup: unknown option " << a << "\n" << UsageText;
      return 2;
    } else {
      o.numbers.push_back(a);  // "-123" is a number someone typed
    }
  }
  return 0;
}

std::string Why(const std::string& path) {
  if (!zelkova::FileExists(path)) return std::string(std::strerror(errno));
  return "not a database file (no UTF-16LE byte-order mark)";
}

class Answerer {
 public:
  Answerer(LocationDatabase& db, bool all) : db_(db), all_(all) {}
  void Answer(std::string_view number) {
    if (!number.empty() && number.back() == '\r') number.remove_suffix(1);
    const std::u16string n = zelkova::locdb::Utf8ToUtf16Lenient(number);
    const std::u16string& answer = db_.Lookup(n, all_);
    if (!all_) {
      Put(zelkova::locdb::Utf16ToUtf8(answer));
      Put("\n");
      return;
    }
    for (const auto& item : db_.matches()) {
      Put(std::to_string(item.key));
      Put("\t");
      Put(zelkova::locdb::Utf16ToUtf8(item.text));
      Put("\n");
    }
    Put("\n");
  }

 private:
  static void Put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }
  LocationDatabase& db_;
  bool all_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int status = Parse(argc, argv, o); status != 0) return status < 0 ? 0 : status;

  std::string appDir = o.appDir;
  if (appDir.empty()) appDir = zelkova::GetAppDirectory();  // honours $ZELKOVA_HOME
  appDir = zelkova::WithSlash(appDir);
  if (o.db.empty()) o.db = appDir + zelkova::DefaultDatabaseName;
  if (o.user.empty()) o.user = appDir + zelkova::UserFileName;

  LocationDatabase db(appDir);
  db.Clear();
  db.Reset();
  const bool userLoaded = db.LoadFile(o.user, true);
  if (!db.LoadFile(o.db, false)) {
    std::cerr << "zelkova-lookup: cannot load database " << o.db << ": " << Why(o.db) << "\n";
    if (!userLoaded) return 2;
    std::cerr << "zelkova-lookup: answering from " << o.user << " alone\n";
  }

  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  Answerer answerer(db, o.all);
  if (!o.numbers.empty()) {
    for (const std::string& n : o.numbers) answerer.Answer(n);
  } else {
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, stdin)) >= 0) {
      std::string_view text(line, static_cast<std::size_t>(length));
      if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
      answerer.Answer(text);
    }
    std::free(line);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "zelkova-lookup: cannot write the answers: " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
