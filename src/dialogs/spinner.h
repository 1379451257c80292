// A one-line list whose entry the user changes with the Left and Right keys
// (wrapping around) or the arrows at its ends: the phone's spinner control.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace zelkova {

class Spinner : public QWidget {
  Q_OBJECT
 public:
  explicit Spinner(QWidget* parent = nullptr);

  // Adds an entry at the end; returns its index. The first entry added
  // becomes current only through setCurrentIndex.
  int addItem(const QString& text, const QVariant& data = {});
  void clear();
  int count() const { return int(items_.size()); }
  // -1 when no entry is current.
  int currentIndex() const { return current_; }
  // Out-of-range indices (-1 among them) leave no entry current.
  void setCurrentIndex(int index);
  QString itemText(int index) const;
  QVariant itemData(int index) const;
  void setItemData(int index, const QVariant& data);
  QString currentText() const { return itemText(current_); }
  // Turns to the entry delta places on, wrapping around.
  void Step(int delta);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void currentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Item {
    QString text;
    QVariant data;
  };
  QRect LeftArrowRect() const;
  QRect RightArrowRect() const;

  std::vector<Item> items_;
  int current_ = -1;
};

}  // namespace zelkova
