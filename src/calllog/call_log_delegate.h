// Draws one call-log row: on the first line the number (or the contact) and
// the end time, on the second the direction with the place and the length
// of the call, over a background coloured by the call's direction, with a
// line under the row.
#pragma once

#include <QAbstractItemDelegate>
#include <QColor>

#include "calllog/call_log_rows.h"

namespace zelkova {

// The background of unselected rows by colour tag: missed white, dialled
// light blue, received light yellow.
QColor CallLogBackground(int colourTag);

class CallLogDelegate : public QAbstractItemDelegate {
  Q_OBJECT
 public:
  // `showNumber` (owned by the window) puts the number on the first line
  // even for contacts.
  CallLogDelegate(const bool& showNumber, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // Two lines of text and 3 pixels.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The first line's left text for a row of this width and font.
  QString FirstLineText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 private:
  // The same, for a row whose end time is `timeWidth` pixels wide.
  QString FirstLineText(const QStyleOptionViewItem& option, const CallLogRecord& record,
                        int timeWidth) const;

  const bool& showNumber_;
};

}  // namespace zelkova
