/*
 * Keeps the rows in one vector that is only replaced whole, and hands out pointers into it, which
 * hold until the next ReplaceRows.
 */
#include "calllog/call_log_model.h"

#include <algorithm>

namespace zelkova {

CallLogModel::CallLogModel(QObject* parent) : QAbstractListModel(parent) {}

int CallLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CallLogModel::data(const QModelIndex& index, int role) const {
  // An index without a row gives an invalid QVariant, unlike the empty string of a real row.
  if (!Row(index) || role != Qt::DisplayRole) return {};
  return QString();
}

void CallLogModel::ReplaceRows(std::vector<CallLogRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

const CallLogRow* CallLogModel::Row(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
}

const CallLogRow* CallLogModel::Row(const QModelIndex& index) const {
  // An index of another model could carry a row number that happens to fit here.
  return index.isValid() && index.model() == this ? Row(index.row()) : nullptr;
}

int CallLogModel::FindHistoryId(qint64 historyId) const {
  // The first match wins if an id occurs twice.
  const auto it = std::find_if(rows_.begin(), rows_.end(), [historyId](const CallLogRow& r) {
    return r.historyId == historyId;
  });
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

}  // namespace zelkova
