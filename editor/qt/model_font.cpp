#include "qt/model_font.h"

#include <QFontDatabase>
#include <QWidget>

namespace pakmor_qt {
namespace {

QString SansFamily() {
  static const QString family = [] {
    // Liberation Sans has nearly the widths of the layout's original font; DejaVu is wider.
    for (const char* name : {"Liberation Sans", "DejaVu Sans Condensed", "DejaVu Sans"})
      if (QFontDatabase::hasFamily(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QString();
  }();
  return family;
}

}  // namespace

QFont ModelFont(const forms::Font& font) {
  QFont f;
  const QString family = SansFamily();
  if (!family.isEmpty()) f.setFamily(family);
  f.setStyleHint(QFont::SansSerif);
  // Plain DejaVu Sans runs about a sixth wider than the texts were laid out for.
  if (family == QLatin1String("DejaVu Sans")) f.setStretch(QFont::SemiCondensed);
  f.setPointSize(font.pointSize);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

int NarrowToRoom(QWidget& widget, const QFont& base, int room, int needed,
                 const std::function<int(const QFont&)>& measure) {
  if (needed <= room || room <= 0) return needed;
  const int baseStretch = base.stretch() > 0 ? base.stretch() : 100;
  for (int stretch = baseStretch * room / needed; stretch >= baseStretch * 3 / 4; --stretch) {
    QFont narrow = base;
    narrow.setStretch(stretch);
    widget.setFont(narrow);
    needed = measure(narrow);
    if (needed <= room) break;
  }
  return needed;
}

}  // namespace pakmor_qt
