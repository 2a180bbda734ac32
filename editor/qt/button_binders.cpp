// The binders of what a person presses or ticks: buttons, check boxes and radio groups.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "forms/controls.h"
#include "qt/model_font.h"
#include "qt/qt_text.h"
#include "qt/typed_binder.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

class ButtonBinder : public TypedBinder<Kind::Button, forms::Button, QPushButton> {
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
    // A click leaves no state in the widget to put back, so this uses guarded without the resync.
    // With view_ as context the connection ends when the view goes.
    QObject::connect(w(), &QPushButton::clicked, &view_, [this](bool) { guarded([this] { model().userClick(); }); });
  }
};

class CheckBoxBinder : public CaptionBinder<Kind::CheckBox, forms::CheckBox, QCheckBox> {
 public:
  using CaptionBinder::CaptionBinder;
  // mirrorCaption has the first say, and a true result means the property is dealt with.
  void mirror(Property p) override {
    if (mirrorCaption(p)) return;
    if (p == Property::Checked)
      w()->setChecked(model().checked());
    else
      mirrorCommon(p);
  }
  void forward() override {
    // Qt emits clicked for a person's click but not for setChecked. By then the box has already
    // toggled itself, so if the model stays unticked the resync in userAction takes the tick away
    // again.
    QObject::connect(w(), &QCheckBox::clicked, &view_, [this](bool) { userAction([this] { model().userClick(); }); });
  }

 private:
  // Without text there is nothing to measure and the box takes its bounds exactly; with text it
  // may grow wider than them but not narrower.
  void fit() override {
    w()->setFont(ModelFont(model().font()));
    if (w()->text().isEmpty())
      w()->setGeometry(place());
    else
      FitCaption(*w(), model(), view_, place(), false);
  }
};

// Keeps three things in step: the model's items, buttons_ in the same order, and the ids in
// radios_, which equal the item indexes. The radio buttons are children of the frame, so their
// positions are relative to it.
class RadioGroupBinder : public TypedBinder<Kind::RadioGroup, forms::RadioGroup, QGroupBox> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* frame = make(parent);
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
        // mirrorFont reaches only the frame, so each button gets the font separately. The title's
        // height can change with the font, hence the new layout.
        mirrorFont();
        for (QRadioButton* r : buttons_) r->setFont(ModelFont(model().font()));
        placeButtons();
        break;
      case Property::Bounds: placeButtons(); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    // The id is the item index given in rebuildButtons, so it goes to the model unchanged.
    QObject::connect(radios_, &QButtonGroup::idClicked, &view_,
                     [this](int id) { userAction([&] { model().userSelect(id); }); });
  }
  // The frame itself is no stop, and a group without items has none.
  std::vector<QWidget*> focusStops() const override { return {buttons_.begin(), buttons_.end()}; }

 private:
  // Old buttons leave the group before they are deleted, and buttons_ is emptied before new ones
  // enter, so no dangling pointer remains.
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
      // Qt keeps a child added to an already visible parent hidden until it is shown.
      r->show();
    }
    // New buttons start without font, place or tick, so all three are applied here. The tab order
    // comes last because focusStops now returns different widgets.
    mirror(Property::Font);
    mirrorSelection();
    view_.rebuildTabOrder();
  }
  void mirrorSelection() {
    const QSignalBlocker block(radios_);
    const int index = model().itemIndex();
    // An exclusive group cannot show "none selected"; lift the rule while clearing.
    radios_->setExclusive(false);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const QSignalBlocker blockButton(buttons_[i]);
      // An index that matches no button, such as -1, leaves them all unticked.
      buttons_[i]->setChecked(static_cast<int>(i) == index);
    }
    radios_->setExclusive(true);
  }
  // Items one below the other, sharing the frame's inside below its caption.
  void placeButtons() {
    w()->setGeometry(place());
    const int count = static_cast<int>(buttons_.size());
    // An empty group still gets its frame placed, but must stop before the division by count.
    if (count == 0) return;
    QStyleOptionGroupBox option;
    option.initFrom(w());
    option.text = w()->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inside = w()->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, w());
    // Rows are at least one pixel high, even in a frame too small for its items. The pixels left
    // over are halved above the first row: 101 for three items gives rows of 33, starting 1 pixel
    // down.
    const int rowHeight = std::max(1, inside.height() / count);
    const int top = inside.top() + (inside.height() % count) / 2;
    const int left = Scaled(view_, 8);
    // Starting at 8 with a width 10 less than the frame's, rows end 2 unscaled pixels short of its
    // right edge.
    const int width = w()->width() - Scaled(view_, 10);
    for (int i = 0; i < count; ++i)
      buttons_[static_cast<std::size_t>(i)]->setGeometry(left, top + i * rowHeight, width, rowHeight);
  }

  QButtonGroup* radios_ = nullptr;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace

std::unique_ptr<Binder> MakeButtonBinder(forms::Control& control, WindowView& view) {
  return MakeOneOf<ButtonBinder, CheckBoxBinder, RadioGroupBinder>(control, view);
}

}  // namespace pakmor_qt
