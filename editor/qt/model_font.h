#pragma once
// The fonts of the windows: the sans family closest to the one the windows were laid out for,
// and the one way a caption that does not fit is made to fit.
#include <QFont>

#include <functional>

#include "forms/control.h"

class QWidget;

namespace pakmor_qt {

// The sans font the windows use, at the model's point size and style.
QFont ModelFont(const forms::Font& font);

// The widget shows `base`, with which its text needs `needed` pixels. When that is more than
// the room, the widget gets ever narrower stretches of the font, down to three quarters of the
// base's, until `measure(font)` fits. Returns the width
// needed with the font the widget ends with.
int NarrowToRoom(QWidget& widget, const QFont& base, int room, int needed,
                 const std::function<int(const QFont&)>& measure);

}  // namespace pakmor_qt
