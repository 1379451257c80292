// The location database: UTF-16LE text files (optionally scrambled) and
// packed record files, loaded into a 20 x 20 index keyed by the total length
// of a number and the length of the prefix that describes it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locdb/chain.h"
#include "locdb/database_lines.h"
#include "locdb/read_only_file.h"

namespace zelkova::locdb {

// Lines longer than this are cut and their remainder read as the next line.
inline constexpr std::size_t MaxLineUnits = 2048;
// An answer (and the joined match list of the main window) holds at most this.
inline constexpr std::size_t MaxAnswerUnits = 259;
// The normalised number is cut to this many units before searching.
inline constexpr std::size_t MaxSearchKeyUnits = 20;
// Rows are total lengths 0..19, columns prefix lengths 0..19.
inline constexpr int IndexSize = 20;

enum class EntryKind : std::int32_t { RecordFile = 0, InlineText = 1, FileText = 2 };

// The user's own file is plain text; a shipped database is scrambled. The
// file does not say which it is: the caller does.
enum class FileKind { Plain, Scrambled };

struct LocationEntry {
  // What a lookup reads of a matching entry comes first, on one cache line.
  EntryKind kind = EntryKind::InlineText;
  std::uint8_t prefixLength = 0;
  std::uint8_t totalLength = 0;
  // FileText: a short description as it was loaded, kept by the database
  // (units from loadedTextAt; none when 0). Answered from there while the
  // file still holds it.
  std::uint8_t loadedTextUnits = 0;
  std::uint32_t loadedTextAt = 0;
  // FileText: byte offset of the description in the database file; none when
  // the line had no third field.
  std::optional<std::int64_t> fileOffset;
  // RecordFile: the open record file (null when it could not be opened).
  std::shared_ptr<const ReadOnlyFile> recordFile;
  std::int32_t baseOffset = 0;
  std::int32_t startValue = 0;
  std::uint8_t recordSize = 0;
  std::uint8_t provinceBits = 0;
  std::uint8_t cityBits = 0;
  std::uint8_t cardBits = 0;
  std::u16string start;
  std::optional<std::u16string> end;  // set for a range "start-end"
  // InlineText: the description (none when the line had no third field).
  std::optional<std::u16string> description;
};

struct MatchItem {
  std::int32_t key;  // total length of the entry that produced the text
  std::u16string text;
};

// The all-matches answers of one typing field, which owns it: one text per
// total length, sorted by total length. It lives from one keystroke to the
// next, so the answers of a number being typed build up digit by digit;
// lookups from anywhere else never touch it.
class MatchList {
 public:
  const std::vector<MatchItem>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }
  // Drops every item whose key is below `minimumKey`; then, given a text,
  // records it under `key` unless that key has one already (the text
  // recorded first stays).
  void AddMatch(const std::u16string* text, std::int32_t minimumKey, std::int32_t key);
  // Whether a text is recorded under `key`.
  bool Has(std::int32_t key) const;

 private:
  std::vector<MatchItem> items_;
};

// Appends every text of `matches` followed by a line feed to `destination`,
// never letting it grow beyond `capacity` units.
void JoinMatches(const MatchList& matches, std::u16string& destination,
                 std::size_t capacity = MaxAnswerUnits);

// The longest prefix (or range end) an entry can have: its length is
// stored in eight bits.
inline constexpr std::size_t MaxPrefixUnits = 255;

// Why a file did not load, in full, as the user is to be told.
struct LoadFailure {
  enum class Reason {
    None,
    CannotOpen,       // missing, not a file, or not readable
    NoByteOrderMark,  // not a UTF-16 little-endian text
    SecondScrambled,  // a scrambled file is loaded already
    ReadError,        // reading stopped part-way
    PrefixTooLong,    // a prefix longer than MaxPrefixUnits
  };
  Reason reason = Reason::None;
  std::string path;
  // The line at fault, from 1; 0 when the file as a whole is.
  std::int64_t line = 0;
};

class LocationDatabase {
 public:
  // `appDirectory` (ending with '/') is where record files named by the
  // database are opened.
  explicit LocationDatabase(std::string appDirectory = {});
  ~LocationDatabase();
  LocationDatabase(const LocationDatabase&) = delete;
  LocationDatabase& operator=(const LocationDatabase&) = delete;

  // Loads one file into the index, adding to what is there. Only one
  // scrambled file may be loaded between two Clear() calls; a second one is
  // refused (false). A load that fails part-way (a read error, a line that
  // cannot be taken) is a failed load: false, and the database answers
  // nothing until the next successful load. `failure` says why.
  bool LoadFile(const std::string& path, FileKind kind, LoadFailure* failure = nullptr);
  // The same for a file opened already; `path` names it in `failure`.
  bool LoadFile(ReadOnlyFile file, const std::string& path, FileKind kind,
                LoadFailure* failure = nullptr);
  // Turns one line into a name or an entry; false when the line cannot be
  // taken (a prefix longer than MaxPrefixUnits) and nothing was added.
  bool ParseLine(std::u16string_view line, Section section, FileKind kind, std::int64_t lineOffset);
  void Clear();
  void Reset();

  // Lookups change nothing in the database, so callers on several threads
  // may share one between two reloads.
  //
  // First-match mode: the answer of the first matching entry; empty when
  // nothing matches, when that entry's answer cannot be read, or before a load.
  std::u16string LookupFirst(std::u16string_view number) const;
  // The same into `answer`, reusing its storage: for batches.
  void LookupFirst(std::u16string_view number, std::u16string& answer) const;
  // All-matches mode: records the answer of every matching entry in
  // `matches` (the first per total length) and drops the items of total
  // lengths below the number's. An empty number, or a database that is not
  // loaded, leaves `matches` as it was.
  void LookupAll(std::u16string_view number, MatchList& matches) const;
  // The answer of one entry found for `searchKey` (the normalised number cut
  // to the entry's prefix length), replacing what `answer` held. False when
  // the entry gives no answer: a description or record that cannot be read, a
  // record file that did not open, an entry line without a description.
  bool ResolveEntry(const LocationEntry& entry, std::u16string_view searchKey,
                    std::u16string& answer) const;

  // A user's entry, searched at once before every other entry of its chain.
  void AddUserEntry(std::u16string_view prefix, int totalLength, std::u16string_view description);

  bool loaded() const { return loaded_; }
  const std::vector<LocationEntry>& entries() const { return entries_; }
  const std::vector<std::optional<std::u16string>>& provinceNames() const {
    return provinceNames_.names();
  }
  const std::vector<std::optional<std::u16string>>& cityNames() const { return cityNames_.names(); }
  const std::vector<std::optional<std::u16string>>& cardNames() const { return cardNames_.names(); }
  const std::string& appDirectory() const { return appDirectory_; }
  void setAppDirectory(std::string dir) { appDirectory_ = std::move(dir); }

  // The key that is searched for `number`, and the length that selects the
  // rows; exposed for tests and tools.
  struct Normalised {
    std::array<char16_t, MaxSearchKeyUnits> units;  // the key, cut to 20 units
    std::size_t keyLength;
    std::size_t length;  // the normalised number's whole length
    std::u16string_view key() const { return {units.data(), keyLength}; }
  };
  static Normalised Normalise(std::u16string_view number);

 private:
  // The key searched for `number` (cut to MaxSearchKeyUnits) and the length
  // that selects the rows. The key is the number's own units where nothing
  // is put in front of them, otherwise a copy in `buffer`.
  struct SearchKey {
    std::u16string_view key;
    std::size_t length;
  };
  static SearchKey MakeSearchKey(std::u16string_view number,
                                 std::array<char16_t, MaxSearchKeyUnits>& buffer);
  // The same with every rule applied, also to numbers no rule changes.
  [[gnu::noinline]] static SearchKey RewriteSearchKey(
      std::u16string_view number, std::array<char16_t, MaxSearchKeyUnits>& buffer);
  // Calls visit(entryIndex, searchKey, keyValue) for every entry that matches the
  // normalised number, in search order, until it returns false; a visit
  // that returns nothing is called for the first match only.
  template <typename Visit>
  void ForEachMatch(const SearchKey& number, Visit visit) const;
  template <typename Visit>
  void WalkColumns(const SearchKey& number, std::uint32_t columns, std::uint32_t head,
                   Visit& visit) const;
  // The columns a key can match by its first digits: by the four-digit table
  // when it starts with four digits, by the three-digit one when with three,
  // with the RewrittenHead bit set but for four digits no rule rewrites; every
  // column when it does not start with three digits. `head` gets the value of
  // the first three (NoHead when they are not digits).
  std::uint32_t LeadColumns(std::u16string_view key, std::uint32_t& head) const;
  bool ResolveEntry(const LocationEntry& entry, std::u16string_view searchKey,
                    std::optional<std::uint64_t> keyValue, std::u16string& answer) const;
  // What the first-match walk reads of an entry described in the database
  // file, sixteen bytes to an entry: the area codes a number can hit share
  // a few cache lines instead of taking one each.
  struct Described {
    std::int64_t fileOffset;  // of the description; -1 for every other entry
    std::uint32_t textAt;     // the kept text: loadedTexts_ from textAt
    std::uint8_t textUnits;
  };
  static Described DescribedOf(const LocationEntry& entry);
  bool ResolveDescribed(const Described& described, std::u16string& answer) const;
  void Place(std::size_t entryIndex);
  std::shared_ptr<const ReadOnlyFile> OpenRecordFile(std::u16string_view name);
  // `file` is none when it could not be opened, or was not for a second
  // scrambled file.
  bool Load(std::optional<ReadOnlyFile> file, const std::string& path, FileKind kind,
            LoadFailure* failure);
  // Both return false, with `failure` filled in, when the load failed part-way.
  bool LoadPlain(ReadOnlyFile& file, LoadFailure& failure);
  bool LoadScrambled(const ReadOnlyFile& file, LoadFailure& failure);
  bool ReadDescription(std::int64_t offset, std::u16string& answer) const;

  std::string appDirectory_;
  std::vector<LocationEntry> entries_;
  std::vector<Described> described_;  // one per entry
  // One table of names, index 0 for no name; besides the names as loaded,
  // their units one after another with room behind the last, so that a
  // record's answer is put together a few units at a time, not by calls.
  class NameTable {
   public:
    // Units that may be read, and written, past the end of a name.
    static constexpr std::size_t Slack = 8;
    const std::vector<std::optional<std::u16string>>& names() const { return names_; }
    // Appends an empty slot (none) or a name.
    void Add(std::optional<std::u16string_view> name);
    void Clear();
    bool empty() const { return names_.empty(); }
    // Where the name at `index` lies among the units (none: zero units).
    struct Span {
      std::uint32_t at = 0;
      std::uint32_t units = 0;
    };
    Span Find(std::uint64_t index) const { return index < spans_.size() ? spans_[index] : Span{}; }
    std::u16string_view View(Span span) const { return {units_.data() + span.at, span.units}; }
    // Copies the name to `to`, which has room for Slack units more; returns
    // its end.
    char16_t* CopyTo(Span span, char16_t* to) const {
      const char16_t* from = units_.data() + span.at;
      for (std::size_t i = 0; i < span.units; i += Slack) {
        std::memcpy(to + i, from + i, Slack * sizeof(char16_t));
      }
      return to + span.units;
    }

   private:
    std::vector<std::optional<std::u16string>> names_;
    std::vector<Span> spans_;
    std::u16string units_ = std::u16string(Slack, u'\0');
  };
  NameTable cityNames_;
  NameTable cardNames_;
  NameTable provinceNames_;
  // The answer of a record-file entry for a key of `value`.
  bool ResolveRecord(const LocationEntry& entry, std::int64_t value, std::u16string& answer) const;
  // What the first-match walk does with each entry it finds.
  auto FirstMatchVisit(std::u16string& answer) const;
  // The first entry of `chain` that matches `key`: the search of any chain,
  // out of line, so that the walk keeps a light frame for chains of digit
  // prefixes alone.
  [[gnu::noinline]] std::optional<std::uint32_t> FirstInChain(
      const Chain& chain, std::u16string_view key, std::optional<std::uint64_t> keyValue) const;
  // The first match of a number of four digits or more that no rule
  // rewrites, whose first three digits have the value `head`, when the
  // longest prefix length of `columns` holds ranges of digits. Out of line,
  // so that lookups that never come here keep a light frame.
  [[gnu::noinline]] void FirstInSortedRange(std::u16string_view number, std::uint32_t columns,
                                            std::uint32_t head, std::u16string& answer) const;
  // The same when that prefix length holds no ranges of digits: the first
  // chain the walk would try is searched by the value of the number's first
  // digits before the walk is set up.
  [[gnu::noinline]] void FirstOfDigitPrefixes(std::u16string_view number, std::uint32_t columns,
                                              std::uint32_t head, std::u16string& answer) const;
  // Whether prefix length p holds entries that a number of length n whose
  // first three digits are `head` can match in one row alone. Looked up
  // anew, out of line, so that the search before keeps its registers.
  [[gnu::noinline]] bool LonelyRow(std::uint32_t head, std::size_t p, std::size_t n) const;
  // Row = total length, column = prefix length.
  std::array<Chain, IndexSize * IndexSize> buckets_;
  // Per number length n, a bit per column from 1 to n that has a non-empty
  // chain in a row of n or more: the only prefix lengths worth trying.
  std::array<std::uint32_t, IndexSize> columnsFromRow_{};
  // A number's first three digits, as a value; NoHead when they are not digits.
  static constexpr std::size_t HeadDigits = 3;
  static constexpr std::uint32_t NoHead = 1000;
  // Per value of a number's first three (four) digits, a bit per column
  // holding a digit prefix, or a range of digits, that a number starting with
  // them can match: it tries no other column except the loose ones below.
  // Four digits tell apart what three do not (the many prefixes after "00").
  // In the four-digit table, the bit of column 0 (no number tries it) marks
  // the first digits that a normalisation rule can rewrite ("0086", a
  // carrier prefix, a '0' before a mobile number).
  std::vector<std::uint32_t> headColumns_ = std::vector<std::uint32_t>(NoHead);
  std::vector<std::uint32_t> head4Columns_ = std::vector<std::uint32_t>(NoHead * 10);
  // Per value of the first three digits and per column, a bit per row whose
  // chain holds an entry that a number starting with them can match, so a
  // lookup never touches the chains of the same lengths that cannot (an area
  // code beside a country code); at NoHead, every row with entries.
  std::vector<std::uint32_t> headRows_ = std::vector<std::uint32_t>((NoHead + 1) * IndexSize);
  static constexpr std::uint32_t RewrittenHead = 1;
  void ResetHeads();
  // Columns the first digits cannot rule out: those with a prefix or a range
  // bound that is not all digits, or bounds of different lengths.
  std::uint32_t looseColumns_ = 0;
  // Columns with a range of digits, the only ones where a number may be
  // found by the first-match shortcut for sorted ranges.
  std::uint32_t rangeColumns_ = 0;
  bool loaded_ = false;
  std::unique_ptr<ReadOnlyFile> databaseFile_;
  // The short descriptions of the database file as loaded, one after another.
  std::u16string loadedTexts_;
  // Descriptions are read this many bytes at a time; a kept text and the unit
  // that ends it fit in the first read.
  static constexpr std::size_t DescriptionReadBytes = 64;
  static constexpr std::size_t MaxLoadedTextUnits = DescriptionReadBytes / 2 - 1;
  // Units after the last kept text, so that eight units can be read from
  // the start of any.
  static constexpr std::size_t KeptTextPadding = 8;
  // Record files by name, so that many ranges in one file share a descriptor.
  std::map<std::u16string, std::shared_ptr<const ReadOnlyFile>, std::less<>> recordFiles_;
};

// Clears the database and loads the user's plain file, then the scrambled
// database. Returns whether the database itself loaded. `failure` tells why
// the database did not load, or else why the user's file failed part-way (a
// missing user file is no failure).
bool ReloadDatabase(LocationDatabase& db, const std::string& userFilePath,
                    const std::string& databasePath, LoadFailure* failure = nullptr);

// Writes one record to the end of the user's file, creating it with its
// byte-order mark when missing. Returns false, writing nothing, when the file
// cannot be written or is not a file the loader would read (no byte-order
// mark, or torn in the middle of a unit).
bool AppendUserEntry(const std::string& path, std::u16string_view prefix, int totalLength,
                     std::u16string_view description);

}  // namespace zelkova::locdb
