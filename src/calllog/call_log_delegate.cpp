/*
 * Lays out and paints rows in the two lines that sizeHint makes room for. Both paint and the
 * public FirstLineText find the row through RowOf and take the first line from the private
 * FirstLineText, so a caller of the public one gets the very text that is painted. No layout is
 * kept between calls: widths are measured anew from the option's font.
 */
#include "calllog/call_log_delegate.h"

#include <QPainter>

#include "calllog/call_log_model.h"

namespace zelkova {

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// (left, top, right, bottom), right and bottom outside the box.
void DrawBoxText(QPainter& painter, int left, int top, int right, int bottom, const QString& text) {
  if (right <= left || bottom <= top || text.isEmpty()) return;
  painter.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignLeft | Qt::AlignTop,
                   text);
}

// Null for an invalid index or a model of another class, such as a proxy; callers then draw
// nothing or return an empty text.
const CallLogRow* RowOf(const QModelIndex& index) {
  const auto* model = qobject_cast<const CallLogModel*>(index.model());
  return model ? model->Row(index) : nullptr;
}

}  // namespace

QColor CallLogBackground(int colourTag) {
  switch (colourTag) {
    case 2:
      return QColor(180, 200, 250);
    case 3:
      return QColor(255, 255, 122);
    default:
      return QColor(255, 255, 255);
  }
}

// Only the reference is kept, so the flag must outlive the delegate, and a change to it shows at
// the next repaint.
CallLogDelegate::CallLogDelegate(const bool& showNumber, QObject* parent)
    : QAbstractItemDelegate(parent), showNumber_(showNumber) {}

QSize CallLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFontMetrics metrics(option.font);
  const int lines = metrics
                        .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                                      QStringLiteral("1\n1"))
                        .height();
  // With a 16-pixel font without leading the row is 32 + 3 = 35 high: paint puts the first line at
  // 1, the second at 35 - 16 - 2 = 17 and the separator at 34.
  return QSize(option.rect.width(), lines + 3);
}

QString CallLogDelegate::FirstLineText(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const CallLogRow* row = RowOf(index);
  if (!row) return {};
  const QFontMetrics metrics(option.font);
  return FirstLineText(option, row->record,
                       metrics.horizontalAdvance(Q(FormatEndTime(row->record.endTime))));
}

QString CallLogDelegate::FirstLineText(const QStyleOptionViewItem& option, const CallLogRecord& r,
                                       int timeWidth) const {
  if (r.name.empty() || showNumber_) return Q(r.number);
  if (r.number.empty()) return Q(r.name);
  const QFontMetrics metrics(option.font);
  // One arg call fills all three places, so a "%2" inside a contact's name stays as it is.
  const QString candidate = QStringLiteral("%1(%2 %3)").arg(Q(r.name), Q(r.number), Q(r.nameType));
  // One past the last pixel, which QRect::right() would give. With left 0, width 240 and a
  // 70-pixel time, the candidate may be at most 163 wide: 2 + 163 < 166.
  const int right = option.rect.x() + option.rect.width();
  // The contact with its number only where all of it fits before the time.
  if (option.rect.left() + 2 + metrics.horizontalAdvance(candidate) < right - timeWidth - 4) {
    return candidate;
  }
  return Q(r.name);
}

void CallLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const CallLogRow* row = RowOf(index);
  if (!row) return;
  const CallLogRecord& r = row->record;
  painter->save();
  // Kept before the text colour replaces it, for the line under the row.
  const QPen separator = painter->pen();
  const int left = option.rect.left();
  const int top = option.rect.top();
  const int right = option.rect.x() + option.rect.width();
  const int bottom = option.rect.y() + option.rect.height();

  QColor text;
  if (option.state & QStyle::State_Selected) {
    // Naming the Active group keeps a selected row's colours when the window loses focus.
    painter->fillRect(option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
    text = option.palette.color(QPalette::Active, QPalette::HighlightedText);
  } else {
    painter->fillRect(option.rect, CallLogBackground(row->colourTag));
    text = option.palette.color(QPalette::Active, QPalette::WindowText);
  }
  painter->setFont(option.font);
  painter->setPen(text);
  const QFontMetrics metrics(option.font);

  const QString time = Q(FormatEndTime(r.endTime));
  const int timeWidth = metrics.horizontalAdvance(time);
  DrawBoxText(*painter, left + 2, top + 1, right - timeWidth - 4, bottom,
              FirstLineText(option, r, timeWidth));
  DrawBoxText(*painter, right - timeWidth - 2, top + 1, right, bottom, time);

  const QString duration = Q(r.duration);
  const int durationWidth = metrics.horizontalAdvance(duration);
  const int durationHeight = metrics.height();
  DrawBoxText(*painter, left, bottom - durationHeight - 2, right - durationWidth - 4, bottom,
              Q(r.directionAndPlace));
  DrawBoxText(*painter, right - durationWidth - 2, bottom - durationHeight - 2, right, bottom,
              duration);

  painter->setPen(separator);
  painter->drawLine(left, bottom - 1, right, bottom - 1);
  painter->restore();
}

}  // namespace zelkova
