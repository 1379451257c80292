// Writes skin files (NAME.cfg + NAME.bmp) into a temporary folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace zelkova {
// A kernel of today: the built-in popup sits where systems of version 5 and
// later put it.
inline constexpr int kModernOs = 6;
}  // namespace zelkova

namespace zelkova::test {

class SkinFolder {
 public:
  // Returns the .cfg path. `picture` null: no .bmp is written.
  QString Write(const QString& name, const QString& cfgText, const QImage& picture) {
    const QString cfg = dir_.filePath(name + QStringLiteral(".cfg"));
    QFile file(cfg);
    if (file.open(QIODevice::WriteOnly)) file.write(cfgText.toUtf8());
    if (!picture.isNull()) picture.save(dir_.filePath(name + QStringLiteral(".bmp")), "BMP");
    return cfg;
  }
  QString Path(const QString& file) const { return dir_.filePath(file); }

 private:
  QTemporaryDir dir_;
};

inline QImage SolidPicture(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace zelkova::test
