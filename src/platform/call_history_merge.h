// Several phone apps' call histories shown as one (a person may have used
// both phone shells on this machine).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/call_history.h"

namespace zelkova::platform {

class MergedCallHistory : public CallHistory {
 public:
  explicit MergedCallHistory(std::vector<std::unique_ptr<CallHistory>> parts);

  // Every call of the parts whose file exists, newest first. A part that
  // cannot be read is left out (named in `why`); the read fails when none
  // exists or none can be read. Ids stay unique: the part's index is kept
  // in the top bits (the first part's ids are its own).
  bool Read(std::vector<CallHistoryEntry>& entries, std::string* why = nullptr) override;
  std::vector<std::string> FilePaths() const override;

 private:
  std::vector<std::unique_ptr<CallHistory>> parts_;
};

// True when one of `paths` is a regular file.
bool AnyHistoryFileExists(const std::vector<std::string>& paths);

}  // namespace zelkova::platform
