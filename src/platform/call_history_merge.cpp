/*
 * Joins several call histories into one list. Each part whose file exists is read into a scratch
 * vector, its ids are tagged with the part's index, and all rows are then sorted together. The
 * caller's vector is swapped in only at the end, so a failed read leaves it alone.
 */
#include "platform/call_history_merge.h"

#include <sys/stat.h>

#include <algorithm>

namespace zelkova::platform {

namespace {

// The low 48 bits hold the row's own id, the bits above them the part's index: id 5 of part 1
// becomes 2^48 + 5 = 281474976710661.
constexpr int kPartShift = 48;

}  // namespace

bool AnyHistoryFileExists(const std::vector<std::string>& paths) {
  return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  });
}

MergedCallHistory::MergedCallHistory(std::vector<std::unique_ptr<CallHistory>> parts)
    : parts_(std::move(parts)) {}

bool MergedCallHistory::Read(std::vector<CallHistoryEntry>& entries, std::string* why) {
  std::vector<CallHistoryEntry> merged, part;
  std::string leftOut, reason;
  bool anyExists = false, anyRead = false;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    // A part that names no files counts as absent too.
    if (!AnyHistoryFileExists(parts_[i]->FilePaths())) continue;
    anyExists = true;
    reason.clear();
    if (!parts_[i]->Read(part, &reason)) {
      leftOut += (leftOut.empty() ? "" : "; ") + reason;
      continue;
    }
    anyRead = true;
    const std::int64_t tag = static_cast<std::int64_t>(i) << kPartShift;
    for (CallHistoryEntry& e : part) {
      e.id = (e.id & ((std::int64_t{1} << kPartShift) - 1)) | tag;
      merged.push_back(std::move(e));
    }
  }
  if (!anyExists) {
    if (why) {
      const std::vector<std::string> paths = FilePaths();
      *why = "no call history: none of ";
      for (std::size_t i = 0; i < paths.size(); ++i) *why += (i ? ", " : "") + paths[i];
      *why += " exists";
    }
    return false;
  }
  if (why) *why = leftOut;
  if (!anyRead) return false;
  // Stable, so calls that start at the same microsecond keep the order of the parts.
  std::stable_sort(
      merged.begin(), merged.end(),
      [](const CallHistoryEntry& a, const CallHistoryEntry& b) { return a.startUtc > b.startUtc; });
  entries.swap(merged);
  return true;
}

std::vector<std::string> MergedCallHistory::FilePaths() const {
  std::vector<std::string> paths;
  for (const auto& part : parts_) {
    for (std::string& path : part->FilePaths()) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace zelkova::platform
