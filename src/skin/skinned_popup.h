// Skinned popup windows: the skin preview (this class) and, derived from it,
// the caller popup.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <memory>

#include "skin/skin.h"

class QTimer;

namespace zelkova {

class SkinnedPopup;
class SpokenText;

// Texts a popup keeps: the number, the location and the sample texts.
inline constexpr qsizetype kMaxPopupTextUnits = 259;
// How long a skin preview stays up without a key press.
inline constexpr int kPreviewMillis = 2000;

// The popup's window: no caption, border or controls; it hands painting and
// keys to its SkinnedPopup.
class PopupWindow : public QDialog {
  Q_OBJECT
 public:
  PopupWindow(SkinnedPopup* popup, QWidget* parent, Qt::WindowFlags flags);
  // After this the window no longer calls back into the popup.
  void Detach() { popup_ = nullptr; }
  // The texts the popup paints, for screen readers.
  void SetSpokenTexts(const QString& numberText, const QString& descriptionText);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A click or tap counts as a key: a popup shown without the focus never
  // gets a key, but a phone user can still tap it away.
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  SkinnedPopup* popup_;
  SpokenText* const spokenNumber_;
  SpokenText* const spokenDescription_;
};

class SkinnedPopup {
 public:
  // `osMajorVersion` places the built-in popup skin.
  explicit SkinnedPopup(int osMajorVersion);
  virtual ~SkinnedPopup();
  SkinnedPopup(const SkinnedPopup&) = delete;
  SkinnedPopup& operator=(const SkinnedPopup&) = delete;

  // Shows the skin `cfgPath` (empty: the built-in popup skin) with the two
  // sample texts, modal over `owner`, until the first key press or for
  // kPreviewMillis. Returns when the preview window is gone.
  void ShowPreview(const QString& descriptionText, const QString& numberText,
                   const QString& cfgPath, QWidget* owner);

  // Draws the popup: the picture under `paintArea`, then the number, the
  // description, and the labels, each as the skin allows.
  void Paint(QPainter& painter, const QRect& paintArea) const;

  // Stops the preview timer and destroys the window.
  virtual void Close();
  // Set-up of a new window; true when it may be shown.
  virtual bool OnInitDialog(PopupWindow* window);

  // A key reached the window.
  virtual void OnKeyDown();

  PopupWindow* window() const { return window_.get(); }
  Skin* skin() const { return skin_.get(); }
  const QString& numberText() const { return numberText_; }
  const QString& descriptionText() const { return descriptionText_; }
  const QString& numberLabel() const { return numberLabel_; }
  const QString& descriptionLabel() const { return descriptionLabel_; }

 protected:
  // Destroys the window; inside the preview's modal loop it ends the loop
  // instead and ShowPreview destroys the window when the loop returns.
  void DestroyWindow();
  static QString Clipped(const QString& text);

  QString cfgPath_;
  QString numberText_;
  QString descriptionText_;
  QString numberLabel_;
  QString descriptionLabel_;
  std::unique_ptr<PopupWindow> window_;
  QFont font_;
  const int osMajorVersion_;
  std::unique_ptr<Skin> skin_;

 private:
  QPointer<QTimer> timer_;
  bool inModalLoop_ = false;
};

}  // namespace zelkova
