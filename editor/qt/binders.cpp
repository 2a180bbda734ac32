// The binders of the kit's controls, one short class per kind, and the one switch that picks
// them.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "forms/caption_room.h"
#include "forms/controls.h"
#include "forms/directory_list.h"
#include "forms/window.h"
#include "qt/binder.h"
#include "qt/model_font.h"
#include "qt/qt_text.h"
#include "qt/widgets.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

// A binder that knows its model and widget types. By default it makes a plain widget of its
// type, and forwards nothing (the kinds a person cannot change).
template <class Model, class Widget>
class TypedBinder : public Binder {
 public:
  // view_ and control_ are kept as references, so both must outlive the binder. The widget does
  // not exist until create() has run.
  TypedBinder(forms::Control& control, WindowView& view) : Binder(control, view) {}
  QWidget* create(QWidget* parent) override { return make(parent); }
  void forward() override {}

 protected:
  // These casts are not checked at run time. They hold because MakeBinder pairs each Kind with the
  // binder written for its model class.
  Model& model() const { return static_cast<Model&>(control_); }
  Widget* w() const { return static_cast<Widget*>(widget_); }
  // W may be a class derived from Widget, as with FocusWheelComboBox and PageTabs. Setting widget_
  // here is what makes w(), the mirroring and the signal connections usable. The binder does not
  // delete the widget; its Qt parent does.
  template <class W = Widget, class... Args>
  W* make(Args&&... args) {
    auto* made = new W(std::forward<Args>(args)...);
    widget_ = made;
    return made;
  }
};

// Rounds to the nearest pixel, halves away from zero: 10 pixels at a scale of 1.25 give 13.
int Scaled(const WindowView& view, int pixels) { return static_cast<int>(std::lround(pixels * view.scale())); }

// The places were laid out for a narrower font. A caption is never cut off: its control grows
// to the right as far as the next control on its rows (or its parent's edge) allows, and only
// beyond that is its font set a little narrower.
void FitCaption(QWidget& w, const forms::Control& control, const WindowView& view, const QRect& r, bool toText) {
  // The base font goes back on first, so that the size hint measures the caption at its normal
  // width and not with a font narrowed by an earlier fit.
  const QFont base = ModelFont(control.font());
  w.setFont(base);
  QSize hint = w.sizeHint();
  // A label may grow downwards too; a check box keeps its height (its text fits it).
  const int height = control.kind() == Kind::Label ? std::max(r.height(), hint.height()) : r.height();
  const int room = forms::CaptionRoom(control, height, view.scale());
  // The measuring function ignores the font it is handed and asks the widget, so its answer is
  // right only while that font is set on w.
  const int needed = NarrowToRoom(w, base, room, hint.width(), [&w](const QFont&) { return w.sizeHint().width(); });
  // With toText the control becomes as wide as its caption, even if that is narrower than its
  // place. Otherwise it never gets narrower than laid out: a place of 100 and a need of 80 give
  // 100, a need of 130 gives 130.
  const int width = toText ? needed : std::max(r.width(), needed);
  w.setGeometry(QRect(r.topLeft(), QSize(width, height)));
}

// Uses the view itself as the widget, so nothing is created here and the parent argument is
// ignored.
class WindowBinder : public TypedBinder<forms::Window, QWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget*) override { return widget_ = &view_; }
  void mirror(Property p) override {
    switch (p) {
      case Property::Caption: view_.setWindowTitle(ToQString(model().caption())); break;
      case Property::Bounds: view_.placeWindow(); break;
      case Property::Enabled:
      case Property::Visible: break;  // a window is shown and hidden through the platform
      default: mirrorCommon(p); break;
    }
  }
};

class ButtonBinder : public TypedBinder<forms::Button, QPushButton> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    make(parent)->setAutoDefault(true);  // Enter presses the button that has the focus, and no other
    return widget_;
  }
  void mirror(Property p) override {
    if (p == Property::Caption)
      w()->setText(ToQString(model().caption()));
    else
      mirrorCommon(p);
  }
  void forward() override {
    // A press leaves no edited value in the widget, so this goes through guarded without a resync.
    // The lambda holds this, so the binder must live as long as the button can send clicks; the
    // same goes for the other connections.
    QObject::connect(w(), &QPushButton::clicked, &view_, [this](bool) { guarded([this] { model().userClick(); }); });
  }
};

class EditBinder : public TypedBinder<forms::Edit, QLineEdit> {
 public:
  using TypedBinder::TypedBinder;
  void mirror(Property p) override {
    switch (p) {
      case Property::Text: {
        const QString t = ToQString(model().text());
        // resync comes through here after every keystroke. Setting an equal text again would move
        // the cursor and drop the undo history, so the widget is touched only when the model holds
        // something else.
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
    // textEdited is sent for a person's edits and not for setText, so mirroring does not come back
    // as an edit.
    QObject::connect(w(), &QLineEdit::textEdited, &view_,
                     [this](const QString& t) { userAction([&] { model().userSetText(ToBytes(t)); }); });
  }
};

class CheckBoxBinder : public TypedBinder<forms::CheckBox, QCheckBox> {
 public:
  using TypedBinder::TypedBinder;
  void mirror(Property p) override {
    switch (p) {
      case Property::Caption:
        w()->setText(ToQString(model().caption()));
        fit();
        break;
      case Property::Checked: w()->setChecked(model().checked()); break;
      case Property::Font:
        mirrorFont();
        fit();
        break;
      case Property::Bounds: fit(); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // The new state that Qt passes is ignored: the model decides what a click does, and the resync
    // then shows the model's state, even if that undoes the tick.
    QObject::connect(w(), &QCheckBox::clicked, &view_, [this](bool) { userAction([this] { model().userClick(); }); });
  }

 private:
  // Runs after each change of caption, font or bounds, as the width needed depends on all three. A
  // box without a caption has nothing to fit and takes its place as laid out.
  void fit() {
    w()->setFont(ModelFont(model().font()));
    if (w()->text().isEmpty())
      w()->setGeometry(place());
    else
      FitCaption(*w(), model(), view_, place(), false);
  }
};

class ComboBoxBinder : public TypedBinder<forms::ComboBox, QComboBox> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* combo = make<FocusWheelComboBox>(parent);
    // The line edit exists only once the box is editable, and the code below relies on it.
    // NoInsert keeps Enter from adding typed text to the list, which has to match the model's
    // items.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);  // what a person types stays as typed
    return combo;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Items: {
        // The line edit is an object of its own and sends its own signals, which blocking the
        // combo box does not stop.
        const QSignalBlocker blockEdit(w()->lineEdit());
        w()->clear();
        for (auto& item : model().items()) w()->addItem(ToQString(item));
        // Clearing and refilling the list disturbs the index and the text, so both are taken from
        // the model again. The font is fitted last because it depends on the items and on the
        // current text.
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
        // The geometry has to be set before fitItems, which measures the text field at the current
        // size of the box.
        w()->setGeometry(place());
        fitItems();
        break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // activated is sent when a person picks an item, not when code sets the index. Typing arrives
    // separately through the line edit.
    QObject::connect(w(), &QComboBox::activated, &view_,
                     [this](int index) { userAction([&] { model().userSelect(index); }); });
    QObject::connect(w()->lineEdit(), &QLineEdit::textEdited, &view_,
                     [this](const QString& t) { userAction([&] { model().userSetText(ToBytes(t)); }); });
  }

 private:
  void mirrorSelection() {
    const QSignalBlocker blockEdit(w()->lineEdit());
    // The text and cursor are noted before anything changes, since setting the index replaces the
    // text and moves the cursor.
    const QString before = w()->currentText();
    const int cursor = w()->lineEdit()->cursorPosition();
    // The index goes first because it overwrites the edit text with that item's text. The model's
    // text, which need not be one of the items, is then put on top.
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
    combo->setFont(base);
    // The option is filled in by hand, as the combo box's own initStyleOption is protected. The
    // style can then tell how much of the box is left for text beside the arrow.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.frame = true;
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() -
        Scaled(view_, 6);
    // The current text is measured along with the items, because it may have been typed and not be
    // in the list.
    auto widest = [combo](const QFont& f) {
      const QFontMetrics fm(f);
      int most = fm.horizontalAdvance(combo->currentText());
      for (int i = 0; i < combo->count(); ++i) most = std::max(most, fm.horizontalAdvance(combo->itemText(i)));
      return most;
    };
    NarrowToRoom(*combo, base, room, widest(base), widest);
  }
};

class RadioGroupBinder : public TypedBinder<forms::RadioGroup, QGroupBox> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* frame = make(parent);
    // Both the group and the radio buttons are children of the frame, which deletes them; the
    // pointers kept in this class own nothing.
    radios_ = new QButtonGroup(frame);
    radios_->setExclusive(true);
    return frame;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Caption: w()->setTitle(ToQString(model().caption())); break;
      case Property::Items: rebuildButtons(); break;
      case Property::ItemIndex: mirrorSelection(); break;
      case Property::Font:
        mirrorFont();
        for (QRadioButton* r : buttons_) r->setFont(ModelFont(model().font()));
        placeButtons();
        break;
      case Property::Bounds: placeButtons(); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // The id is the item's index, as given to each button in rebuildButtons.
    QObject::connect(radios_, &QButtonGroup::idClicked, &view_,
                     [this](int id) { userAction([&] { model().userSelect(id); }); });
  }
  // The buttons take the focus, not the frame. The list changes with each rebuild and is empty
  // while there are no items.
  std::vector<QWidget*> focusStops() const override { return {buttons_.begin(), buttons_.end()}; }

 private:
  // Replaces all buttons when the items change. Button i, its group id and item i of the model
  // always go together, which selection and clicks rely on.
  void rebuildButtons() {
    for (QRadioButton* r : buttons_) {
      radios_->removeButton(r);
      delete r;
    }
    buttons_.clear();
    for (std::size_t i = 0; i < model().items().size(); ++i) {
      auto* r = new QRadioButton(ToQString(model().items()[i]), w());
      r->setObjectName(ToQString(model().name() + "_" + std::to_string(i)));
      radios_->addButton(r, static_cast<int>(i));
      buttons_.push_back(r);
      // A child made after its parent is on screen stays hidden until it is shown.
      r->show();
    }
    // The font case also places the buttons, so this one call does both. The tab order is rebuilt
    // last, because the old buttons that stood in it are gone.
    mirror(Property::Font);
    mirrorSelection();
    view_.rebuildTabOrder();
  }
  void mirrorSelection() {
    const QSignalBlocker block(radios_);
    const int index = model().itemIndex();
    // An exclusive group cannot show "none selected"; lift the rule while clearing.
    radios_->setExclusive(false);
    // An index of -1 matches no button and leaves them all unchecked.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const QSignalBlocker blockButton(buttons_[i]);
      buttons_[i]->setChecked(static_cast<int>(i) == index);
    }
    radios_->setExclusive(true);
  }
  // Items one below the other, sharing the frame's inside below its caption.
  void placeButtons() {
    w()->setGeometry(place());
    const int count = static_cast<int>(buttons_.size());
    // Leaves before the divisions by count below.
    if (count == 0) return;
    QStyleOptionGroupBox option;
    option.initFrom(w());
    // The style makes room for the caption only if the option carries its text.
    option.text = w()->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inside = w()->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, w());
    // Whole rows are shared out and half of the pixels left over go above the first: 5 buttons in
    // 103 pixels get rows of 20 and start 1 pixel down. A frame too low for its items still gives
    // each a row of 1.
    const int rowHeight = std::max(1, inside.height() / count);
    const int top = inside.top() + (inside.height() % count) / 2;
    const int left = Scaled(view_, 8);
    const int width = w()->width() - Scaled(view_, 10);
    for (int i = 0; i < count; ++i)
      buttons_[static_cast<std::size_t>(i)]->setGeometry(left, top + i * rowHeight, width, rowHeight);
  }

  QButtonGroup* radios_ = nullptr;
  std::vector<QRadioButton*> buttons_;
};

class LabelBinder : public TypedBinder<forms::Label, QLabel> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* label = make(parent);
    // Plain text keeps a caption with angle brackets from being taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Caption:
        w()->setText(ToQString(model().caption()));
        fit();
        break;
      case Property::Font:
        mirrorFont();
        fit();
        break;
      case Property::Bounds: fit(); break;
      default: mirrorCommon(p); break;
    }
  }

 private:
  void fit() {
    const QRect r = place();
    // Has to be set before measuring, since both the size hint and the height for a width depend
    // on it.
    w()->setWordWrap(model().wordWrap());
    if (model().wordWrap()) {
      // A wrapping label grows downwards rather than cut off its last lines.
      const int needed = w()->heightForWidth(r.width());
      // For a place 30 high, a text needing 45 gives 45 in either case; one needing 15 gives 15
      // with autoSize and 30 without.
      w()->setGeometry(
          QRect(r.topLeft(), QSize(r.width(), model().autoSize() ? needed : std::max(r.height(), needed))));
    } else {
      FitCaption(*w(), model(), view_, r, model().autoSize());
    }
  }
};

// The memo keeps CR LF line breaks; the widget works with "\n".
class MemoBinder : public TypedBinder<forms::Memo, QPlainTextEdit> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* memo = make(parent);
    // Tab moves on to the next control instead of putting a tab character into the text.
    memo->setTabChangesFocus(true);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
    memo->setVerticalScrollBarPolicy(model().verticalScrollBar() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    return memo;
  }
  void mirror(Property p) override {
    if (p != Property::Text) return mirrorCommon(p);
    const QString t = ToQString(model().displayText());
    // setPlainText would reset the cursor and the undo history, so an unchanged text is left alone
    // while a person types.
    if (w()->toPlainText() != t) w()->setPlainText(t);
  }
  void forward() override {
    // This widget has no signal for a person's edits alone: textChanged is also sent when code
    // sets the text. Comparing with the model, after turning the line breaks back into its form,
    // tells the two apart and leaves before any user call.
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

class PageControlBinder : public TypedBinder<forms::PageControl, QTabWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override { return make<PageTabs>(parent); }
  void mirror(Property p) override {
    if (p == Property::ActivePage)
      w()->setCurrentIndex(model().activePage());
    else
      mirrorCommon(p);
  }
  void forward() override {
    // Unlike clicked or textEdited, currentChanged is also sent when code changes the page, so
    // mirroring must run with the tab widget's signals blocked.
    QObject::connect(w(), &QTabWidget::currentChanged, &view_,
                     [this](int index) { userAction([&] { model().userSelectPage(index); }); });
  }
};

// A page: its caption, hint and visibility live on its page control's tab.
class TabSheetBinder : public TypedBinder<forms::TabSheet, QWidget> {
 public:
  using TypedBinder::TypedBinder;
  // The page starts without a parent; addTab in placeInParent hands it to the tab widget, which
  // owns it from then on.
  QWidget* create(QWidget*) override { return make(nullptr); }
  void placeInParent() override {
    // Adding the first tab makes it current and sends currentChanged, which the model would
    // otherwise take for a person's choice.
    const QSignalBlocker block(tabs());
    tabs()->addTab(widget_, ToQString(model().caption()));
  }
  void mirror(Property p) override {
    QTabWidget* t = tabs();
    switch (p) {
      case Property::Caption: {
        // The tab widget belongs to another control's binder, so blocking the signals of this
        // page's own widget does not cover it.
        const QSignalBlocker block(t);
        t->setTabText(t->indexOf(widget_), ToQString(model().caption()));
        break;
      }
      case Property::Visible: {
        // Hiding the current tab makes Qt move to another one, and that move must not reach the
        // model as a person's choice.
        const QSignalBlocker block(t);
        t->setTabVisible(t->indexOf(widget_), model().visible());
        break;
      }
      case Property::Hint:
        t->setTabToolTip(t->indexOf(widget_), ToQString(model().shownHint()));
        mirrorCommon(p);
        break;
      case Property::Bounds: break;  // the page control places its pages
      default: mirrorCommon(p); break;
    }
  }

 private:
  // Needs a parent that is a page control and whose widget has already been made, because neither
  // the dereference nor the cast is checked.
  QTabWidget* tabs() const { return static_cast<QTabWidget*>(view_.widgetFor(*control_.parent())); }
};

class GroupBoxBinder : public TypedBinder<forms::GroupBox, QGroupBox> {
 public:
  using TypedBinder::TypedBinder;
  void mirror(Property p) override {
    if (p == Property::Caption)
      w()->setTitle(ToQString(model().caption()));
    else
      mirrorCommon(p);
  }
};

// A bar along the window's bottom edge, whatever the window's size; the view places it.
class StatusBarBinder : public TypedBinder<forms::StatusBar, QStatusBar> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* bar = make(parent);
    text_ = new QLabel(bar);
    text_->setTextFormat(Qt::PlainText);
    // The stretch of 1 lets the label fill the bar. Text and font changes go to this label, not
    // only to the bar.
    bar->addWidget(text_, 1);
    return bar;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Text: text_->setText(ToQString(model().text())); break;
      case Property::Font:
        mirrorFont();
        text_->setFont(ModelFont(model().font()));
        break;
      case Property::Bounds: view_.placeStatusBars(); break;
      default: mirrorCommon(p); break;
    }
  }

 private:
  QLabel* text_ = nullptr;
};

class DirectoryListBinder : public TypedBinder<forms::DirectoryList, DirectoryListWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* list = make(parent);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int row = Scaled(view_, 16);
    list->setIconSize(QSize(row - 2, row - 2));
    // setItemDelegate does not take ownership, so the list is passed as the delegate's parent to
    // have it deleted along with the list.
    list->setItemDelegate(new FolderRowDelegate(row, Scaled(view_, 10), list));
    return list;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Directory: mirrorEntries(); break;
      case Property::Highlight: mirrorHighlight(); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // Rows and entries share their numbering, so a row number serves as the entry index; -1 stands
    // for no item.
    auto entryOf = [this](QListWidgetItem* item) { return item ? w()->row(item) : -1; };
    QObject::connect(w(), &QListWidget::currentItemChanged, &view_,
                     [this, entryOf](QListWidgetItem* current, QListWidgetItem*) {
                       guarded([&] {
                         // The current item is null when the list is emptied or its selection is
                         // lifted, and then there is nothing to report.
                         if (current) model().userHighlight(entryOf(current));
                       });
                     });
    QObject::connect(w(), &QListWidget::itemDoubleClicked, &view_, [this, entryOf](QListWidgetItem* item) {
      // The index is taken before the action runs, because opening a folder can rebuild the list
      // and delete the item.
      const int index = entryOf(item);
      userAction([&] { model().userOpen(index); });
    });
    w()->onEnter = [this, entryOf] {
      guarded([&] {
        // Enter opens the entry the model has highlighted and falls back on the widget's current
        // row. With neither, nothing happens.
        int index = model().highlighted();
        if (index < 0) index = entryOf(w()->currentItem());
        if (index < 0) return;
        model().userOpen(index);
        resync();
      });
    };
  }

 private:
  void mirrorEntries() {
    // clear() deletes the items and changes the current one, so this relies on the list's signals
    // being blocked. The highlight can be set only after the new rows are in.
    w()->clear();
    const QIcon open = view_.style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = view_.style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Row i is entry i.
    for (const auto& e : model().entries()) {
      auto* item = new QListWidgetItem(e.open ? open : closed, ToQString(e.label), w());
      item->setData(kDepthRole, std::max(0, e.depth));
      item->setToolTip(ToQString(e.path));
    }
    mirrorHighlight();
  }
  void mirrorHighlight() {
    // An index outside the rows, such as -1 for no highlight, takes the current row away instead
    // of leaving an old one.
    const int index = model().highlighted();
    if (index >= 0 && index < w()->count()) {
      w()->setCurrentRow(index);
      w()->scrollToItem(w()->item(index));
    } else {
      w()->setCurrentItem(nullptr);
    }
  }
};

}  // namespace

// Reached from the default branch of the binders, after each has taken out the properties it
// treats in its own way. A property not listed here is passed over without an error.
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
  QPalette p = widget_->palette();
  // Widgets draw their text with different palette roles: labels use WindowText, buttons
  // ButtonText and edit fields Text. Setting all three lets one function serve every kind.
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  p.setColor(QPalette::Text, color);
  widget_->setPalette(p);
}

void Binder::resync() {
  if (auto edited = forms::UserEditedProperty(control_.kind())) {
    // resync calls mirror directly after a person's action, so it has to block the signals itself.
    // Otherwise the correction could come back as another user action. Kinds without an editable
    // property are left as they are.
    const QSignalBlocker block(widget_);
    mirror(*edited);
  }
}

QRect Binder::place() const { return view_.scaled(control_.bounds()); }

// The actions passed in refer to locals of their callers, so they must have finished by the time
// this returns.
void Binder::guarded(const std::function<void()>& action) { view_.safely(action); }

// The model casts in TypedBinder depend on this pairing, so a new Kind needs a binder whose model
// is that kind's class. The switch has no default, which lets a compiler that checks enum switches
// report a Kind left out; a value outside the enum gives nullptr. The binder returned has no
// widget until create() is called.
std::unique_ptr<Binder> MakeBinder(forms::Control& control, WindowView& view) {
  switch (control.kind()) {
    case Kind::Window: return std::make_unique<WindowBinder>(control, view);
    case Kind::Button: return std::make_unique<ButtonBinder>(control, view);
    case Kind::Edit: return std::make_unique<EditBinder>(control, view);
    case Kind::CheckBox: return std::make_unique<CheckBoxBinder>(control, view);
    case Kind::ComboBox: return std::make_unique<ComboBoxBinder>(control, view);
    case Kind::RadioGroup: return std::make_unique<RadioGroupBinder>(control, view);
    case Kind::Label: return std::make_unique<LabelBinder>(control, view);
    case Kind::Memo: return std::make_unique<MemoBinder>(control, view);
    case Kind::PageControl: return std::make_unique<PageControlBinder>(control, view);
    case Kind::TabSheet: return std::make_unique<TabSheetBinder>(control, view);
    case Kind::GroupBox: return std::make_unique<GroupBoxBinder>(control, view);
    case Kind::StatusBar: return std::make_unique<StatusBarBinder>(control, view);
    case Kind::DirectoryList: return std::make_unique<DirectoryListBinder>(control, view);
  }
  return nullptr;
}

}  // namespace pakmor_qt
