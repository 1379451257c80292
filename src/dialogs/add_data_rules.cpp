/*
 * Checks an entry's three texts and, when they pass, puts the entry into the running index and
 * appends it to the user file. The storability tests exist because the file is plain text: a
 * separator inside a field would shift the fields when it is read back.
 */
#include "dialogs/add_data_rules.h"

#include <algorithm>

#include "locdb/fields.h"
#include "locdb/location_database.h"
#include "skin/text_units.h"

namespace zelkova {

namespace {

bool HasFieldBreak(const QString& text) {
  return std::ranges::any_of(Units(text), locdb::IsFieldSeparator);
}

}  // namespace

// ';' and '[' matter just at the start, so "01;0" passes while ";010" and "010-020" do not.
// Descriptions may contain '-' or start with ';', as they do not open the line.
bool IsStorablePrefix(const QString& prefix) {
  if (prefix.startsWith(u';') || prefix.startsWith(u'[')) return false;
  return !prefix.contains(u'-') && !HasFieldBreak(prefix);
}

bool IsStorableDescription(const QString& description) { return !HasFieldBreak(description); }

UserEntryAdder::UserEntryAdder(locdb::LocationDatabase& database, std::string userFilePath)
    : database_(database), userFilePath_(std::move(userFilePath)) {}

AddDataResult UserEntryAdder::Add(const QString& prefixText, const QString& lengthText,
                                  const QString& descriptionText) {
  // The first failed check decides the result: length "25" with an empty prefix reports the
  // length. The range test precedes the int casts below, so they lose nothing.
  const std::int64_t length = locdb::ParseDecimal(Units(LeftUnits(lengthText, kMaxLengthUnits)));
  if (length < kMinTotalLength || length > kMaxTotalLength) {
    return AddDataResult::LengthOutOfRange;
  }
  // Cut before checking, so the checks see exactly what is stored.
  const QString prefix = LeftUnits(prefixText, kMaxPrefixUnits);
  const QString description = LeftUnits(descriptionText, kMaxDescriptionUnits);
  if (prefix.isEmpty()) return AddDataResult::PrefixEmpty;
  if (!IsStorablePrefix(prefix)) return AddDataResult::PrefixUnstorable;
  if (!IsStorableDescription(description)) return AddDataResult::DescriptionUnstorable;

  database_.AddUserEntry(Units(prefix), int(length), Units(description));
  // A failed write does not take the entry out of the index again.
  if (!locdb::AppendUserEntry(userFilePath_, Units(prefix), int(length), Units(description))) {
    return AddDataResult::NotSaved;
  }
  return AddDataResult::Added;
}

}  // namespace zelkova
