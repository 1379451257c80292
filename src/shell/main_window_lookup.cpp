// Typed lookup: the field's text is looked up after every change and the
// matches are drawn on the skin.
#include <QPaintEvent>
#include <QPainter>

#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "skin/skin.h"
#include "skin/skin_painting.h"
#include "skin/text_units.h"

namespace zelkova {

bool MainWindow::LookupInput() {
  const QString text = edit_->text().left(kLookedUpUnits);
  locationDb_.LookupAll(Units(text), matches_);
  std::u16string joined;
  locdb::JoinMatches(matches_, joined, locdb::MaxAnswerUnits);
  resultText_ = QString::fromStdU16String(joined);
  ResultChanged();
  return true;
}

void MainWindow::ClearInput() {
  matches_.Clear();
  // Reports the change at once: the empty text is looked up too.
  edit_->clear();
  resultText_.clear();
  ResultChanged();
  if (mainSkin_) update(ToQRect(mainSkin_->DesLabelRect));
  edit_->setFocus();
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnPaint(painter);
}

void MainWindow::OnPaint(QPainter& painter) {
  if (!mainSkin_) return;
  PaintSkinStretched(painter, *mainSkin_, ClientRect());
  if (mainSkin_->ShowNumberLabel) {
    DrawSkinText(painter, font_, label_, mainSkin_->NumLableRect, mainSkin_->LabelColor);
  }
  DrawSkinText(painter, font_, ShownResult(), mainSkin_->DesTextRect, mainSkin_->DesColor);
}

}  // namespace zelkova
