// What the add-data dialog decides without a window: whether an entry can be
// taken, and taking it into the running index and "user.dat".
#pragma once

#include <QString>
#include <string>

namespace zelkova {

namespace locdb {
class LocationDatabase;
}

// How much of each field is read.
inline constexpr int kMaxPrefixUnits = 49;
inline constexpr int kMaxLengthUnits = 19;
inline constexpr int kMaxDescriptionUnits = 199;
// The total lengths an entry may have.
inline constexpr int kMinTotalLength = 1;
inline constexpr int kMaxTotalLength = 20;

enum class AddDataResult {
  Added,                  // answering at once and stored in "user.dat"
  LengthOutOfRange,       // nothing added: the total length is not 1..20
  PrefixEmpty,            // nothing added: an entry without a prefix answers nothing
  PrefixUnstorable,       // nothing added: the prefix would read back wrong
  DescriptionUnstorable,  // nothing added: the description would read back wrong
  NotSaved,               // answering until the next reload, but "user.dat" was not written
};

// Whether a prefix or description can be written as a "user.dat" record and
// read back the same: ':' and line breaks end a field, a '-' in a prefix
// makes it a range, and a line starting with ';' or '[' is skipped when the
// file is read.
bool IsStorablePrefix(const QString& prefix);
bool IsStorableDescription(const QString& description);

// Adds the user's entries to one database and one user file.
class UserEntryAdder {
 public:
  UserEntryAdder(locdb::LocationDatabase& database, std::string userFilePath);

  // Checks the three field texts; when they pass, enters the entry into the
  // index (ahead of its chain) and then appends it to the user file.
  AddDataResult Add(const QString& prefix, const QString& lengthText, const QString& description);

  const std::string& userFilePath() const { return userFilePath_; }

 private:
  locdb::LocationDatabase& database_;
  const std::string userFilePath_;
};

}  // namespace zelkova
