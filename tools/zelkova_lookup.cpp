// zelkova-lookup: answers numbers from the location database, from the
// arguments or one per line from standard input.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_log_listing.h"
#include "locdb/app_directory.h"
#include "locdb/location_database.h"
#include "locdb/number_punctuation.h"
#include "locdb/utf.h"

namespace {

using zelkova::locdb::LocationDatabase;

// Parse fills this from the command line. main later fills an empty db or user from the
// application directory, so an empty string there means "not given".
struct Options {
  std::string appDir, db, user;
  bool all = false;
  bool exact = false;
  bool withNumber = false;
  // Optional, so that an empty FILTER still counts as given: main tests its presence to choose the
  // call log over number lookup.
  std::optional<std::string> callLog;
  std::string history;
  std::vector<std::string> numbers;
};

// One row per option; the usage text is made from the same rows.
struct OptionRow {
  const char* name;
  const char* value;  // what the option takes, or nullptr for a switch
  // May hold line feeds; PrintUsage indents each further line to the help column.
  const char* help;
  // Gets nullptr when the row is a switch, so only rows with a non-null value field may read the
  // argument.
  void (*apply)(Options& o, const char* value);
};

// A new option needs just a row here, since Parse and PrintUsage both walk this table. The lambdas
// capture nothing, which lets them convert to plain function pointers.
const OptionRow OptionRows[] = {
    {"--appdir", "DIR", "the application directory: databases, record files, user.dat",
     [](Options& o, const char* v) { o.appDir = v; }},
    {"--db", "FILE", "the database (default DIR/86.dat)",
     [](Options& o, const char* v) { o.db = v; }},
    {"--user", "FILE", "the user's own entries (default DIR/user.dat)",
     [](Options& o, const char* v) { o.user = v; }},
    {"--all", nullptr,
     "every match, as while typing: LENGTH<TAB>TEXT lines,\n"
     "then an empty line after each number",
     [](Options& o, const char*) { o.all = true; }},
    {"--exact", nullptr,
     "search each number exactly as given; by default blanks,\n"
     "tabs, '(', ')' and '-' are removed first",
     [](Options& o, const char*) { o.exact = true; }},
    {"--with-number", nullptr,
     "print each number as given before its answer:\n"
     "NUMBER<TAB>ANSWER (with --all, NUMBER<TAB>LENGTH<TAB>TEXT)",
     [](Options& o, const char*) { o.withNumber = true; }},
    {"--call-log", "FILTER",
     "print the call log instead (all, missed, received or dialled):\n"
     "NUMBER<TAB>END<TAB>DIRECTION AND PLACE<TAB>DURATION, newest first",
     [](Options& o, const char* v) { o.callLog = v; }},
    {"--history", "FILE",
     "the call history: GNOME Calls' records.db or Plasma's\n"
     "calls.sqlite (default: both, from $XDG_DATA_HOME)",
     [](Options& o, const char* v) { o.history = v; }},
};

void PrintUsage(std::ostream& out) {
  out << "usage: zelkova-lookup [OPTION...] [NUMBER...]\n"
         "Prints where each NUMBER comes from, one line per number; reads numbers one per\n"
         "line from standard input when none are given.\n";
  constexpr std::size_t HelpColumn = 18;
  for (const OptionRow& row : OptionRows) {
    std::string left =
        std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
    // Keeps at least two blanks before the help. "  --appdir DIR" is 14 long and is padded to 18;
    // "  --call-log FILTER" is 19 long, so its first help line starts at 21 and the next ones at
    // 18.
    left.resize(std::max(left.size() + 2, HelpColumn), ' ');
    for (std::string_view help = row.help; !help.empty();) {
      // The last piece has no line feed: find gives npos, which min turns into the size. The same
      // cap below keeps remove_prefix from going past the end.
      const std::size_t end = std::min(help.find('\n'), help.size());
      out << left << help.substr(0, end) << "\n";
      left.assign(HelpColumn, ' ');
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
}

// Returns 0 to go on, or the exit status.
int Parse(int argc, char** argv, Options& o) {
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // "-" and "-123" are numbers someone typed.
    const bool looksLikeOption =
        !optionsDone && a.size() > 1 && a[0] == '-' && (a[1] < '0' || a[1] > '9');
    if (!looksLikeOption) {
      o.numbers.emplace_back(a);
      continue;
    }
    // Everything after "--" is a number, even text that starts with a dash and a letter.
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      PrintUsage(std::cout);
      // Negative means stop with success; main turns it into exit status 0. Arguments after the
      // help option are not looked at.
      return -1;
    }
    const OptionRow* row = nullptr;
    for (const OptionRow& r : OptionRows) {
      if (a == r.name) row = &r;
    }
    if (!row) {
      std::cerr << "zelkova-lookup: unknown option " << a << "\n";
      PrintUsage(std::cerr);
      return 2;
    }
    const char* value = nullptr;
    if (row->value) {
      if (i + 1 >= argc) {
        std::cerr << "zelkova-lookup: " << a << " needs " << row->value << "\n";
        PrintUsage(std::cerr);
        return 2;
      }
      // Takes the next argument whatever it looks like, even one starting with a dash, and steps i
      // so the loop does not read it again.
      value = argv[++i];
    }
    row->apply(o, value);
  }
  return 0;
}

// Explains a failed load for the error message. It checks the path anew and reads errno straight
// after, so no other call may come between the two.
std::string Why(const std::string& path) {
  if (!zelkova::FileExists(path)) return std::string(std::strerror(errno));
  return "not a database file (no UTF-16LE byte-order mark)";
}

// Turns input lines into answer lines.
class Answerer {
 public:
  // Keeps references only, so the database and the options must outlive this object.
  Answerer(const LocationDatabase& db, const Options& o) : db_(db), options_(o) {}

  // Appends to out without clearing it, so a caller can gather many answers into one write.
  void Answer(std::string_view line, std::string& out) {
    // Input with CRLF line ends leaves a carriage return after the split at the line feed; it must
    // reach neither the search nor the echoed number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    zelkova::locdb::Utf8ToUtf16Lenient(line, number_);
    if (!options_.exact) zelkova::locdb::StripNumberPunctuation(number_);
    if (!options_.all) {
      db_.LookupFirst(number_, answer_);
      // Echoes the line, not number_: "(021) 555-01" is searched as "02155501" but printed as it
      // was given.
      Prefix(line, out);
      zelkova::locdb::AppendUtf8(out, answer_);
      out += '\n';
      return;
    }
    // One list for the whole run, as while typing.
    db_.LookupAll(number_, matches_);
    for (const auto& item : matches_.items()) {
      Prefix(line, out);
      out += std::to_string(item.key);
      out += '\t';
      zelkova::locdb::AppendUtf8(out, item.text);
      out += '\n';
    }
    // Written even when nothing matched, so a reader can tell where each number's block ends.
    out += '\n';
  }

  // Answers every line of `lines`; the last needs no line feed.
  void AnswerLines(std::string_view lines, std::string& out) {
    while (!lines.empty()) {
      const std::size_t end = lines.find('\n');
      Answer(lines.substr(0, end), out);
      // Without a line feed end is npos, and end + 1 would wrap to 0 and loop forever; the whole
      // rest is dropped instead.
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
  }

 private:
  void Prefix(std::string_view line, std::string& out) const {
    if (!options_.withNumber) return;
    out += line;
    out += '\t';
  }

  const LocationDatabase& db_;
  const Options& options_;
  zelkova::locdb::MatchList matches_;
  // Members rather than locals, so their storage can be reused from one number to the next.
  std::u16string number_, answer_;
};

bool Write(const std::string& bytes) {
  // The flush matters on a pipe, where stdout is usually fully buffered: a script waiting for its
  // answer would otherwise hang. It also brings out write errors that fwrite alone would not
  // report.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  std::cerr << "zelkova-lookup: cannot write the answers: " << std::strerror(errno) << "\n";
  return false;
}

// Numbers stream through: whatever standard input holds is answered and
// written before more is read, so a million numbers never sit in memory and
// a script that writes one number can read its answer.
bool AnswerStandardInput(Answerer& answerer) {
  constexpr std::size_t ReadSize = 1 << 20;
  std::string pending, out;
  std::vector<char> buffer(ReadSize);
  for (;;) {
    // read returns as soon as some input is there, without waiting for a full buffer as fread
    // would.
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::cerr << "zelkova-lookup: cannot read standard input: " << std::strerror(errno) << "\n";
      return false;
    }
    if (got == 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(got));
    // Only whole lines are answered. After "123\n45" the 123 is answered and "45" stays in pending
    // until "6\n" arrives and makes it 456.
    const std::size_t complete = pending.rfind('\n');
    if (complete == std::string::npos) continue;
    out.clear();
    answerer.AnswerLines(std::string_view(pending).substr(0, complete), out);
    pending.erase(0, complete + 1);
    if (!Write(out)) return false;
  }
  out.clear();
  // At end of input, what is left is a last line without a line feed.
  answerer.AnswerLines(pending, out);
  return Write(out);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int status = Parse(argc, argv, o); status != 0) return status < 0 ? 0 : status;
  // Set only by ParseCallLogFilter below, and read only when --call-log was given.
  zelkova::CallLogFilter callLogFilter;
  if (o.callLog &&
      (!zelkova::ParseCallLogFilter(*o.callLog, callLogFilter) || !o.numbers.empty())) {
    std::cerr
        << "zelkova-lookup: --call-log takes all, missed, received or dialled, and no numbers\n";
    return 2;
  }

  std::string appDir = o.appDir;
  if (appDir.empty()) appDir = zelkova::GetAppDirectory();  // honours $ZELKOVA_HOME
  // The file names are appended directly, so the slash must be there first. Paths given with --db
  // or --user are used as they stand.
  appDir = zelkova::WithSlash(appDir);
  if (o.db.empty()) o.db = appDir + zelkova::DefaultDatabaseName;
  if (o.user.empty()) o.user = appDir + zelkova::UserFileName;

  LocationDatabase db(appDir);
  if (!zelkova::locdb::ReloadDatabase(db, o.user, o.db)) {
    std::cerr << "zelkova-lookup: cannot load database " << o.db << ": " << Why(o.db) << "\n";
    // The user's file alone still answers what it holds.
    if (!db.loaded()) return 2;
    std::cerr << "zelkova-lookup: answering from " << o.user << " alone\n";
  }

  // The output switches such as --all are not passed on, so they have no effect on the call log.
  if (o.callLog) return zelkova::PrintCallLog(callLogFilter, o.history, db, stdout, stderr);

  Answerer answerer(db, o);
  bool written = true;
  if (!o.numbers.empty()) {
    std::string out;
    for (const std::string& n : o.numbers) answerer.Answer(n, out);
    written = Write(out);
  } else {
    written = AnswerStandardInput(answerer);
  }
  // Status 1 means reading or writing failed; 2 is kept for bad usage and for having no database
  // to answer from.
  return written ? 0 : 1;
}
