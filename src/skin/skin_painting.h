// Drawing with a skin: shared by the popups and the main window.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "skin/cfg_reader.h"

class QPainter;

namespace zelkova {

class Skin;

QColor ToQColor(CfgColor color);
// The pixels the rectangle covers (right and bottom exclusive).
QRect ToQRect(const CfgRect& rect);

// The popup windows' font: "宋体" at the size of a 9-point dialog font on the
// device, with the CJK fonts that stand in for it here.
QFont PopupFont();

// Draws `text` transparently in `color`: left-aligned from the rectangle's
// top, wrapped at word boundaries to its width, line feeds honoured, '&' an
// ordinary character, clipped to the rectangle. With wrapping on there is no
// vertical centring, so every text group starts at its rectangle's top.
void DrawSkinText(QPainter& painter, const QFont& font, const QString& text, const CfgRect& rect,
                  CfgColor color);

// The popups' background: the part of the skin's picture under `area`,
// copied 1:1 to the same place (neither stretched nor tiled). Nothing when
// the skin has no picture.
void PaintSkinBackground(QPainter& painter, const Skin& skin, const QRect& area);

// The main window's background: the whole picture stretched onto the whole
// `client` rectangle. Nothing when the skin has no picture.
void PaintSkinStretched(QPainter& painter, const Skin& skin, const QRect& client);

}  // namespace zelkova
