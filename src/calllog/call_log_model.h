// The call log's rows as a list model: each row carries its record and the
// colour tag its background is chosen by; the row text itself is empty, the
// delegate draws everything.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "calllog/call_log_rows.h"

namespace zelkova {

class CallLogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit CallLogModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Every row replaced at once; views lose their selection.
  void ReplaceRows(std::vector<CallLogRow> rows);
  // The row at `row`, or null.
  const CallLogRow* Row(int row) const;
  const CallLogRow* Row(const QModelIndex& index) const;
  // The row that shows the history's call `historyId`, or -1.
  int FindHistoryId(qint64 historyId) const;

 private:
  std::vector<CallLogRow> rows_;
};

}  // namespace zelkova
