// Loading: database files, name tables, entries and the index.
#include "locdb/location_database.h"

#include <algorithm>
#include <limits>

#include "locdb/database_lines.h"
#include "locdb/scramble.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t Low8(std::int64_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Calls mark(h) for every value h of a number's first `digits` digits that a
// key of `length` digits between `low` and `high` can start, or be started by.
template <typename Mark>
void ForEachLead(std::uint64_t low, std::uint64_t high, std::size_t length, std::size_t digits,
                 Mark mark) {
  std::uint64_t scale = 1, count = 1;
  for (std::size_t i = std::min(length, digits); i < std::max(length, digits); ++i) scale *= 10;
  for (std::size_t i = 0; i < digits; ++i) count *= 10;
  // A shorter key: every number whose first `length` digits lie between.
  const std::uint64_t from = length >= digits ? low / scale : low * scale;
  const std::uint64_t to = length >= digits ? high / scale : (high + 1) * scale - 1;
  for (std::uint64_t h = from; h <= to && h < count; ++h) mark(static_cast<std::size_t>(h));
}

}  // namespace

LocationDatabase::LocationDatabase(std::string appDirectory)
    : appDirectory_(std::move(appDirectory)) {
  ResetHeads();
}

void LocationDatabase::ResetHeads() {
  std::fill(headColumns_.begin(), headColumns_.end(), 0);
  std::fill(head4Columns_.begin(), head4Columns_.end(), 0);
  std::fill(headRows_.begin(), headRows_.end(), 0);
  // Every four first digits that MakeSearchKey may rewrite: "0086", a '0'
  // before a mobile number (013 to 019), the carrier prefixes 179xx, 12593
  // and 10193.
  head4Columns_[86] = RewrittenHead;
  for (std::size_t h = 130; h < 200; ++h) head4Columns_[h] = RewrittenHead;
  for (std::size_t h = 1790; h < 1800; ++h) head4Columns_[h] = RewrittenHead;
  head4Columns_[1259] = RewrittenHead;
  head4Columns_[1019] = RewrittenHead;
}

LocationDatabase::~LocationDatabase() { Clear(); }

void LocationDatabase::Clear() {
  entries_.clear();
  described_.clear();
  recordFiles_.clear();
  databaseFile_.reset();
  loadedTexts_.clear();
  cityNames_.Clear();
  cardNames_.Clear();
  provinceNames_.Clear();
  for (Chain& chain : buckets_) chain.Clear();
  columnsFromRow_.fill(0);
  ResetHeads();
  looseColumns_ = 0;
  rangeColumns_ = 0;
}

void LocationDatabase::Reset() {
  loaded_ = false;
  cityNames_.Add(std::nullopt);
  cardNames_.Add(std::nullopt);
  provinceNames_.Add(std::nullopt);
}

void LocationDatabase::NameTable::Add(std::optional<std::u16string_view> name) {
  Span span;
  // Index 0 never names anything.
  if (name && !names_.empty()) {
    span.at = static_cast<std::uint32_t>(units_.size() - Slack);
    span.units = static_cast<std::uint32_t>(name->size());
    units_.resize(span.at);
    units_.append(*name);
    units_.append(Slack, u'\0');
  }
  names_.emplace_back(name);
  spans_.push_back(span);
}

void LocationDatabase::NameTable::Clear() {
  names_.clear();
  spans_.clear();
  units_.assign(Slack, u'\0');
}

bool LocationDatabase::LoadFile(const std::string& path, FileKind kind, LoadFailure* failure) {
  const bool secondScrambled = kind == FileKind::Scrambled && databaseFile_;
  return Load(secondScrambled ? std::nullopt : ReadOnlyFile::Open(path), path, kind, failure);
}

bool LocationDatabase::LoadFile(ReadOnlyFile file, const std::string& path, FileKind kind,
                                LoadFailure* failure) {
  return Load(std::move(file), path, kind, failure);
}

bool LocationDatabase::Load(std::optional<ReadOnlyFile> file, const std::string& path,
                            FileKind kind, LoadFailure* failure) {
  LoadFailure local;
  LoadFailure& why = failure ? *failure : local;
  why = LoadFailure{LoadFailure::Reason::None, path, 0};
  const bool plain = kind == FileKind::Plain;
  // One scrambled file at a time: every described entry points into it.
  if (!plain && databaseFile_) {
    why.reason = LoadFailure::Reason::SecondScrambled;
    return false;
  }
  if (!file) {
    why.reason = LoadFailure::Reason::CannotOpen;
    return false;
  }
  unsigned char mark[2];
  if (file->ReadAt(0, mark, 2) != 2 || (mark[0] | (mark[1] << 8)) != ByteOrderMark) {
    why.reason = LoadFailure::Reason::NoByteOrderMark;
    return false;
  }

  bool whole;
  if (plain) {
    whole = LoadPlain(*file, why);
  } else {
    databaseFile_ = std::make_unique<ReadOnlyFile>(std::move(*file));
    whole = LoadScrambled(*databaseFile_, why);
  }
  for (Chain& chain : buckets_) chain.Index();
  // Read by every described answer: no room left over from growing.
  described_.shrink_to_fit();
  // Half a database gives wrong answers as confidently as right ones.
  loaded_ = whole;
  return whole;
}

namespace {

// Counts the lines of a file as LineReader hands them out: a read that
// filled its capacity stopped inside a line, which the next read goes on with.
class LineCounter {
 public:
  // The line the read just made belongs to.
  std::int64_t line() const { return line_; }
  void Read(std::size_t units) {
    if (!continued_) ++line_;
    continued_ = units >= MaxLineUnits;
  }

 private:
  std::int64_t line_ = 0;
  bool continued_ = false;
};

}  // namespace

bool LocationDatabase::LoadPlain(ReadOnlyFile& file, LoadFailure& failure) {
  LineReader reader(file, 2);
  LineCounter counter;
  while (!reader.done() && reader.position() < file.size()) {
    std::optional<std::u16string> line = reader.ReadLine(MaxLineUnits);
    if (!line) {
      failure.reason = LoadFailure::Reason::ReadError;
      failure.line = counter.line() + 1;
      return false;
    }
    counter.Read(line->size());
    if (!line->empty() && (line->front() == u';' || line->front() == u'[')) continue;
    if (!ParseLine(*line, Section::Content, FileKind::Plain, 0)) {
      failure.reason = LoadFailure::Reason::PrefixTooLong;
      failure.line = counter.line();
      return false;
    }
  }
  return true;
}

bool LocationDatabase::LoadScrambled(const ReadOnlyFile& file, LoadFailure& failure) {
  LineReader reader(file, 2);
  LineCounter counter;
  Section section = Section::Content;
  while (!reader.done() && reader.position() < file.size()) {
    const std::int64_t lineOffset = reader.position();
    std::optional<std::u16string> raw = reader.ReadLine(MaxLineUnits);
    if (!raw) {
      failure.reason = LoadFailure::Reason::ReadError;
      failure.line = counter.line() + 1;
      return false;
    }
    counter.Read(raw->size());
    // Comments (the title among them) are stored plain.
    if (!raw->empty() && raw->front() == u';') continue;
    const std::u16string line = Descramble(*raw);
    if (!line.empty() && line.front() == u'[') {
      // A header that is none of the five leaves the section as it was.
      if (std::optional<Section> header = SectionHeader(line)) section = *header;
      continue;
    }
    if (!ParseLine(line, section, FileKind::Scrambled, lineOffset)) {
      failure.reason = LoadFailure::Reason::PrefixTooLong;
      failure.line = counter.line();
      return false;
    }
  }
  return true;
}

bool LocationDatabase::ParseLine(std::u16string_view line, Section section, FileKind kind,
                                 std::int64_t lineOffset) {
  auto appendName = [&](NameTable& table) {
    // Index 0 is the empty slot, also when a caller forgot Reset().
    if (table.empty()) table.Add(std::nullopt);
    table.Add(line);
    return true;
  };
  switch (section) {
    case Section::Province:
      return appendName(provinceNames_);
    case Section::City:
      return appendName(cityNames_);
    case Section::Card:
      return appendName(cardNames_);
    case Section::BinFile:
    case Section::Content:
      break;
  }

  FieldSplitter fields(line);
  std::optional<Field> prefix = fields.Next();
  if (!prefix) return true;
  const Prefix parts = SplitPrefix(prefix->text);
  // A longer one would wrap its eight-bit length into another chain's.
  if (parts.start.size() > MaxPrefixUnits || (parts.end && parts.end->size() > MaxPrefixUnits)) {
    return false;
  }
  LocationEntry entry;
  entry.start = std::u16string(parts.start);
  if (parts.end) entry.end = std::u16string(*parts.end);
  entry.prefixLength = Low8(static_cast<std::int64_t>(entry.start.size()));

  const std::optional<Field> total = fields.Next();
  if (total) entry.totalLength = Low8(ParseDecimal(total->text));

  if (section == Section::Content) {
    if (kind == FileKind::Plain) {
      entry.kind = EntryKind::InlineText;
      if (std::optional<Field> d = total ? fields.Next() : std::nullopt) {
        entry.description = std::u16string(d->text);
      }
    } else {
      entry.kind = EntryKind::FileText;
      if (std::optional<Field> d = total ? fields.Next() : std::nullopt) {
        entry.fileOffset = lineOffset + 2 * static_cast<std::int64_t>(d->position);
        // The description runs to the end of the line, colons and all.
        const std::u16string_view text = line.substr(d->position);
        if (text.size() <= MaxLoadedTextUnits && loadedTexts_.size() < UINT32_MAX / 2) {
          // Kept texts are compared eight units at a time: padding follows the last.
          if (loadedTexts_.empty()) loadedTexts_.assign(KeptTextPadding, u'\0');
          const std::size_t end = loadedTexts_.size() - KeptTextPadding;
          entry.loadedTextAt = static_cast<std::uint32_t>(end);
          entry.loadedTextUnits = static_cast<std::uint8_t>(text.size());
          loadedTexts_.insert(end, text);
        }
      }
    }
  } else {
    entry.kind = EntryKind::RecordFile;
    entry.startValue = ClampToInt32(ParseDecimal(entry.start));
    std::optional<Field> name = total ? fields.Next() : std::nullopt;
    if (name) entry.recordFile = OpenRecordFile(name->text);
    std::int64_t numbers[5] = {};
    for (std::int64_t& v : numbers) {
      std::optional<Field> f = name ? fields.Next() : std::nullopt;
      if (!f) break;
      v = ParseDecimal(f->text);
    }
    entry.baseOffset = ClampToInt32(numbers[0]);
    entry.recordSize = Low8(numbers[1]);
    entry.provinceBits = Low8(numbers[2]);
    entry.cityBits = Low8(numbers[3]);
    entry.cardBits = Low8(numbers[4]);
  }

  entries_.push_back(std::move(entry));
  described_.push_back(DescribedOf(entries_.back()));
  // A line without a total length is kept but never searched.
  if (total) Place(entries_.size() - 1);
  return true;
}

void LocationDatabase::Place(std::size_t entryIndex) {
  const LocationEntry& e = entries_[entryIndex];
  // Positions outside the table can never match; such entries stay unindexed.
  if (e.prefixLength >= IndexSize || e.totalLength >= IndexSize) return;
  Chain& chain = buckets_[e.totalLength * IndexSize + e.prefixLength];
  const auto index = static_cast<std::uint32_t>(entryIndex);
  // An empty prefix is never searched for.
  for (int n = e.prefixLength; n <= e.totalLength && e.prefixLength > 0; ++n) {
    columnsFromRow_[n] |= std::uint32_t{1} << e.prefixLength;
  }
  const std::uint32_t column = std::uint32_t{1} << e.prefixLength;
  const std::uint32_t row = std::uint32_t{1} << e.totalLength;
  std::uint32_t* rows = headRows_.data() + e.prefixLength;
  rows[NoHead * IndexSize] |= row;
  // A range of digits holds, even compared as text, only keys that start
  // with the first digits of its bounds or of numbers between them.
  const auto low = DigitValue(e.start);
  const auto high = e.end ? DigitValue(*e.end) : low;
  if (low && high && (!e.end || e.start.size() == e.end->size())) {
    ForEachLead(*low, *high, e.start.size(), HeadDigits, [&](std::size_t h) {
      headColumns_[h] |= column;
      rows[h * IndexSize] |= row;
    });
    ForEachLead(*low, *high, e.start.size(), HeadDigits + 1,
                [&](std::size_t h) { head4Columns_[h] |= column; });
    if (e.end) rangeColumns_ |= column;
  } else {
    looseColumns_ |= column;
    for (std::size_t h = 0; h < NoHead; ++h) rows[h * IndexSize] |= row;
  }
  if (e.end) {
    chain.AddRange(e.start, *e.end, index);
  } else {
    chain.AddExact(e.start, index);
  }
}

LocationDatabase::Described LocationDatabase::DescribedOf(const LocationEntry& entry) {
  if (entry.kind != EntryKind::FileText || !entry.fileOffset) return {-1, 0, 0};
  return {*entry.fileOffset, entry.loadedTextAt, entry.loadedTextUnits};
}

std::shared_ptr<const ReadOnlyFile> LocationDatabase::OpenRecordFile(std::u16string_view name) {
  if (!IsPlainFileName(name)) return nullptr;
  if (auto it = recordFiles_.find(name); it != recordFiles_.end()) return it->second;
  std::shared_ptr<const ReadOnlyFile> file;
  if (std::optional<ReadOnlyFile> opened = ReadOnlyFile::Open(appDirectory_ + Utf16ToUtf8(name))) {
    file = std::make_shared<const ReadOnlyFile>(std::move(*opened));
  }
  // A file that failed to open is remembered too, so it is tried once a load.
  recordFiles_.emplace(std::u16string(name), file);
  return file;
}

void LocationDatabase::AddUserEntry(std::u16string_view prefix, int totalLength,
                                    std::u16string_view description) {
  if (prefix.empty() || prefix.size() > MaxPrefixUnits) return;
  LocationEntry entry;
  entry.start = std::u16string(prefix);
  entry.prefixLength = Low8(static_cast<std::int64_t>(prefix.size()));
  entry.totalLength = Low8(totalLength);
  entry.kind = EntryKind::InlineText;
  entry.description = std::u16string(description);
  entries_.push_back(std::move(entry));
  described_.push_back(DescribedOf(entries_.back()));
  Place(entries_.size() - 1);
}

bool ReloadDatabase(LocationDatabase& db, const std::string& userFilePath,
                    const std::string& databasePath, LoadFailure* failure) {
  db.Clear();
  db.Reset();
  LoadFailure user;
  db.LoadFile(userFilePath, FileKind::Plain, &user);
  LoadFailure database;
  const bool loaded = db.LoadFile(databasePath, FileKind::Scrambled, &database);
  if (failure) {
    const bool userPartWay = user.reason == LoadFailure::Reason::ReadError ||
                             user.reason == LoadFailure::Reason::PrefixTooLong;
    *failure = loaded && userPartWay ? user : database;
  }
  return loaded;
}

}  // namespace zelkova::locdb
