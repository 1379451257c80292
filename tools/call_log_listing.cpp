/*
 * Turns a call history into tab-separated text. A filter name is first parsed into a
 * CallLogFilter; the history is then opened, its rows are read in full, and each is written as one
 * line in the order ReadCallLog gave. The tabs and the final newline are added outside PutField,
 * which blanks any inside a field, so a line always has four columns.
 */
#include "call_log_listing.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "locdb/utf.h"
#include "platform/linux/call_history_sqlite.h"

namespace zelkova {

namespace {

// A field of one line: the tab-separated layout must survive whatever a
// history holds, so line breaks and tabs inside a field become blanks.
void PutField(std::u16string_view text, std::string& line) {
  std::string utf8 = locdb::Utf16ToUtf8(text);
  for (char& c : utf8) {
    // Working byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
    // above.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  line += utf8;
}

}  // namespace

// Names match exactly, case included; on false `filter` keeps its old value.
bool ParseCallLogFilter(std::string_view name, CallLogFilter& filter) {
  struct Named {
    std::string_view name;
    CallLogFilter filter;
  };
  // "all" and "missed" share the number 0 and differ only in the flag.
  static constexpr Named kFilters[] = {
      {"all", {0, true}},
      {"missed", {0, false}},
      {"received", {1, false}},
      {"dialled", {2, false}},
  };
  for (const Named& f : kFilters) {
    if (f.name == name) {
      filter = f.filter;
      return true;
    }
  }
  return false;
}

int PrintCallLog(CallLogFilter filter, const std::string& historyPath,
                 const locdb::LocationDatabase& database, std::FILE* out, std::FILE* err) {
  std::string why;
  const std::unique_ptr<platform::CallHistory> history =
      historyPath.empty() ? platform::DeviceCallHistory()
                          : platform::CallHistoryOfFile(historyPath, &why);
  std::vector<CallLogRow> rows;
  if (!history || !ReadCallLog(*history, database, filter, rows, &why)) {
    std::fprintf(err, "zelkova-lookup: cannot read the call history %s\n", why.c_str());
    return 2;
  }
  // Text in `why` after a successful read is only a warning: the rows are still printed and the
  // status is unaffected by it.
  if (!why.empty()) {
    std::fprintf(err, "zelkova-lookup: left out of the call log: %s\n", why.c_str());
  }
  std::string line;
  for (const CallLogRow& row : rows) {
    line.clear();
    PutField(row.record.number, line);
    line += '\t';
    PutField(FormatEndTime(row.record.endTime), line);
    line += '\t';
    PutField(row.record.directionAndPlace, line);
    line += '\t';
    PutField(row.record.duration, line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // Catches failed fwrite calls too, since the stream's error flag stays set.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "zelkova-lookup: cannot write the call log: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace zelkova
