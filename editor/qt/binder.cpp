// What every binder shares (the properties every kind mirrors alike, resync, the guard), the
// helpers of the families, and the one switch that picks a control's family.
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "forms/caption_room.h"
#include "qt/binder.h"
#include "qt/model_font.h"
#include "qt/qt_text.h"
#include "qt/typed_binder.h"
#include "qt/widgets.h"
#include "qt/window_view.h"

namespace pakmor_qt {

using forms::Kind;
using forms::Property;

// Rounds to the nearest pixel, halves away from zero: 10 at a scale of 1.25 gives 12.5 and so 13.
int Scaled(const WindowView& view, int pixels) { return static_cast<int>(std::lround(pixels * view.scale())); }

// Sizes a captioned widget from its own size hint. With toText the width follows the text;
// otherwise r's width is the minimum, so for r 100 wide a text needing 120 widens the widget and
// one needing 60 leaves it at 100.
void FitCaption(QWidget& w, const forms::Control& control, const WindowView& view, const QRect& r, bool toText) {
  const QFont base = ModelFont(control.font());
  // The model's font must be in place before sizeHint is read, or the hint would measure the
  // previous font.
  w.setFont(base);
  QSize hint = w.sizeHint();
  // A label may grow downwards too; a check box keeps its height (its text fits it).
  const int height = control.kind() == Kind::Label ? std::max(r.height(), hint.height()) : r.height();
  const int room = forms::CaptionRoom(control, height, view.scale());
  // The callback ignores the font it is handed and asks the widget, so it measures whatever font
  // the widget carries at that moment.
  const int needed = NarrowToRoom(w, base, room, hint.width(), [&w](const QFont&) { return w.sizeHint().width(); });
  const int width = toText ? needed : std::max(r.width(), needed);
  w.setGeometry(QRect(r.topLeft(), QSize(width, height)));
}

// Other properties fall through silently, so a binder has to handle those of its own kind before
// calling this.
void Binder::mirrorCommon(Property property) {
  switch (property) {
    case Property::Enabled: widget_->setEnabled(control_.enabled()); break;
    case Property::Visible: widget_->setHidden(!control_.visible()); break;
    case Property::Hint: widget_->setToolTip(ToQString(control_.shownHint())); break;
    case Property::Font: mirrorFont(); break;
    case Property::Bounds: widget_->setGeometry(place()); break;
    default: break;
  }
}

void Binder::mirrorFont() {
  widget_->setFont(ModelFont(control_.font()));
  QColor color;
  switch (control_.font().color) {
    case forms::Color::Black: color = QColor(Qt::black); break;
    case forms::Color::Maroon: color = QColor(128, 0, 0); break;
    case forms::Color::WindowText: return;
  }
  // Starting from the widget's own palette leaves its backgrounds alone. Three roles are set
  // because labels, buttons and edit fields each draw their text with a different one.
  QPalette p = widget_->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  p.setColor(QPalette::Text, color);
  widget_->setPalette(p);
}

// Does nothing for a kind without a property that a person edits. The blocker silences widget_
// alone, so a binder with further signalling objects must block those in its mirror.
void Binder::resync() {
  if (auto edited = forms::UserEditedProperty(control_.kind())) {
    const QSignalBlocker block(widget_);
    mirror(*edited);
  }
}

QRect Binder::place() const { return view_.scaled(control_.bounds()); }

void Binder::guarded(const std::function<void()>& action) { view_.safely(action); }

std::unique_ptr<Binder> MakeBinder(forms::Control& control, WindowView& view) {
  switch (control.kind()) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::RadioGroup: return MakeButtonBinder(control, view);
    case Kind::Edit:
    case Kind::ComboBox:
    case Kind::Memo: return MakeTextBinder(control, view);
    case Kind::DirectoryList: return MakeDirectoryListBinder(control, view);
    case Kind::Window:
    case Kind::Label:
    case Kind::PageControl:
    case Kind::TabSheet:
    case Kind::GroupBox:
    case Kind::StatusBar: return MakeFrameBinder(control, view);
  }
  return nullptr;
}

}  // namespace pakmor_qt
