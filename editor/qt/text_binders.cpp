// The binders of where a person types: edit boxes, combo boxes and memos.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

#include "forms/controls.h"
#include "qt/model_font.h"
#include "qt/qt_text.h"
#include "qt/typed_binder.h"
#include "qt/widgets.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

// Typing reaches the model through textEdited, which setText() does not emit, so a text mirrored
// from the model is not sent back to it.
class EditBinder : public TypedBinder<Kind::Edit, forms::Edit, QLineEdit> {
 public:
  using TypedBinder::TypedBinder;
  void mirror(Property p) override {
    switch (p) {
      case Property::Text: {
        const QString t = ToQString(model().text());
        // After a keystroke the model usually holds the text already shown; leaving the widget
        // alone then keeps the cursor where the person is typing.
        if (w()->text() != t) {
          w()->setText(t);
          w()->setCursorPosition(0);  // a text set by code shows from its start
        }
        break;
      }
      case Property::ReadOnly: w()->setReadOnly(model().readOnly()); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    QObject::connect(w(), &QLineEdit::textEdited, &view_,
                     [this](const QString& t) { userAction([&] { model().userSetText(ToBytes(t)); }); });
  }
};

// The model's text and index can change by a choice from the list or by typing. Both are shown by
// mirrorSelection(), while fitItems() adapts the font whenever the items, font or bounds change.
class ComboBoxBinder : public TypedBinder<Kind::ComboBox, forms::ComboBox, QComboBox> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* combo = make<FocusWheelComboBox>(parent);
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to the list, and the rows would no longer match the
    // model's items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);  // what a person types stays as typed
    return combo;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Items: {
        // Refilling disturbs the edit text, since the first item added to an empty combo box
        // becomes current. The line edit stays silent until mirrorSelection() has restored the
        // model's state.
        const QSignalBlocker blockEdit(w()->lineEdit());
        w()->clear();
        for (auto& item : model().items()) w()->addItem(ToQString(item));
        mirrorSelection();
        fitItems();
        break;
      }
      case Property::Text:
      case Property::ItemIndex: mirrorSelection(); break;
      case Property::Font:
        mirrorFont();
        w()->setGeometry(place());
        fitItems();
        break;
      case Property::Bounds:
        w()->setGeometry(place());
        fitItems();
        break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // Unlike currentIndexChanged, activated is emitted for a person's choice and not for
    // setCurrentIndex().
    QObject::connect(w(), &QComboBox::activated, &view_,
                     [this](int index) { userAction([&] { model().userSelect(index); }); });
    QObject::connect(w()->lineEdit(), &QLineEdit::textEdited, &view_,
                     [this](const QString& t) { userAction([&] { model().userSetText(ToBytes(t)); }); });
  }

 private:
  void mirrorSelection() {
    const QSignalBlocker blockEdit(w()->lineEdit());
    // The text and cursor are noted first, because the calls below can change both.
    const QString before = w()->currentText();
    const int cursor = w()->lineEdit()->cursorPosition();
    // The index goes before the text, since changing it overwrites the edit text. For a typed text
    // that matches no item, index -1 empties the field and setEditText() then puts the text back.
    if (w()->currentIndex() != model().itemIndex()) w()->setCurrentIndex(model().itemIndex());
    const QString t = ToQString(model().text());
    if (w()->currentText() != t) w()->setEditText(t);
    // A text set by code shows from its start; what a person is typing keeps its cursor.
    w()->lineEdit()->setCursorPosition(t == before ? cursor : 0);
  }
  // A combo box keeps its place; when its longest item does not fit the text field, its font
  // is set a little narrower.
  void fitItems() {
    QComboBox* combo = w();
    const QFont base = ModelFont(model().font());
    // Each fit starts from the full font, so the text widens again once a long item is gone.
    combo->setFont(base);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // The style works out the edit field from these flags, which initFrom() does not take from the
    // combo box.
    option.editable = true;
    option.frame = true;
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() -
        Scaled(view_, 6);
    auto widest = [combo](const QFont& f) {
      const QFontMetrics fm(f);
      // The current text is measured too, as a typed one need not be among the items.
      int most = fm.horizontalAdvance(combo->currentText());
      for (int i = 0; i < combo->count(); ++i) most = std::max(most, fm.horizontalAdvance(combo->itemText(i)));
      return most;
    };
    // With a room of 100 pixels, 125 needed and a base stretch of 100, the first try is 100 * 100
    // / 125 = 80, then 79 and so on down to 75. A text still too wide at that limit keeps the
    // narrowest font tried.
    NarrowToRoom(*combo, base, room, widest(base), widest);
  }
};

// The memo keeps CR LF line breaks; the widget works with "\n".
class MemoBinder : public TypedBinder<Kind::Memo, forms::Memo, QPlainTextEdit> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* memo = make(parent);
    // Tab moves on to the next control instead of putting a tab character into the text.
    memo->setTabChangesFocus(true);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
    // The model's setting is read here once, so it has to be in place before the widget is
    // created.
    memo->setVerticalScrollBarPolicy(model().verticalScrollBar() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    return memo;
  }
  void mirror(Property p) override {
    if (p != Property::Text) return mirrorCommon(p);
    const QString t = ToQString(model().displayText());
    // setPlainText() resets the cursor and the undo history, so an unchanged text is not set
    // again.
    if (w()->toPlainText() != t) w()->setPlainText(t);
  }
  void forward() override {
    // QPlainTextEdit has no signal for typing alone: textChanged also follows setPlainText(). The
    // text is therefore turned back into the model's form and compared, which stops a mirrored
    // text from returning as a person's edit.
    QObject::connect(w(), &QPlainTextEdit::textChanged, &view_, [this] {
      guarded([this] {
        std::string text = forms::Memo::textFromDisplay(ToBytes(w()->toPlainText()));
        if (text == model().text()) return;  // the change came from the model
        model().userSetText(std::move(text));
        resync();
      });
    });
  }
};

}  // namespace

std::unique_ptr<Binder> MakeTextBinder(forms::Control& control, WindowView& view) {
  // A control of another kind matches none of the three, and the result is null.
  return MakeOneOf<EditBinder, ComboBoxBinder, MemoBinder>(control, view);
}

}  // namespace pakmor_qt
